#pragma once
// The ANSI code page of the files the suite reads and writes. Windows-1252 unless the setting
// VBSUITE_CODEPAGE names another single-byte page (for example "windows-1250" or "ISO-8859-15").
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace vb {

class AnsiCodec {
public:
    // The process-wide codec, chosen from VBSUITE_CODEPAGE on first use.
    static const AnsiCodec& system();

    explicit AnsiCodec(const QByteArray& name = "windows-1252");
    QString decode(QByteArrayView bytes) const;
    // Characters the page cannot hold become '?'.
    QByteArray encode(QStringView text) const;
    const QByteArray& name() const { return name_; }

private:
    QByteArray name_;
    char16_t toUnicode_[256];
};

inline QString fromAnsi(QByteArrayView bytes) { return AnsiCodec::system().decode(bytes); }
// Lenient: characters the page cannot hold become '?'. For display and look-ups only; what goes
// into a file goes through toAnsiStrict.
inline QByteArray toAnsi(QStringView text) { return AnsiCodec::system().encode(text); }
// Text for a file: raises 5 ("Text contains a character that the code page cannot hold: '日'
// (U+65E5)") naming the first character the page cannot hold, so nothing is written as '?'.
QByteArray toAnsiStrict(QStringView text);
// Text that came from outside (standard input, a pasted file): UTF-8 when it is valid UTF-8,
// else the bytes of a file in the ANSI code page, so no byte turns into a replacement mark.
QString fromUtf8OrAnsi(QByteArrayView bytes);

} // namespace vb
