// The strict encoder has an object file of its own: the linker takes it from the library only
// where no other definition is linked already.
#include "platform/core/codec.h"
#include "platform/core/vberror.h"

namespace vb {

QByteArray toAnsiStrict(QStringView text) {
    QByteArray bytes = toAnsi(text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (bytes[i] != '?' || text[i] == u'?')
            continue;
        char32_t ch = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ch = QChar::surrogateToUcs4(text[i], text[i + 1]);
        const QString hex = QString::number(quint32(ch), 16).toUpper().rightJustified(4, u'0');
        raise(errInvalidCall, QStringLiteral("Text contains a character that the code page cannot hold: '") +
                                  QString::fromUcs4(&ch, 1) + QStringLiteral("' (U+") + hex + QStringLiteral(")"));
    }
    return bytes;
}

} // namespace vb
