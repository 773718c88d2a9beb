// Any bytes as an INI file: the parser and the profile reader must neither crash nor hang, and the
// reader must agree with the parser about which lines are entries.
#include "platform/core/codec.h"
#include "platform/core/profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {
QString scratchFile() {
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("fuzz.ini"));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<vb::IniLine> lines = vb::parseIni(vb::fromAnsi(bytes));

    const QString path = scratchFile();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
    }
    // Look up the first entry of the first section: it must be found.
    QString section;
    bool inSection = false;
    for (const vb::IniLine& l : lines) {
        if (l.kind == vb::IniLine::Section && !inSection) {
            section = l.name;
            inSection = true;
        } else if (l.kind == vb::IniLine::Section) {
            break;
        } else if (l.kind == vb::IniLine::Entry && inSection) {
            const QString marker = QStringLiteral("\x01missing\x01");
            QChar buffer[64];
            const qsizetype n =
                vb::GetPrivateProfileString(section, l.name, marker, buffer, 64, path);
            if (n < 0 || n > 63 || buffer[n] != QChar(0))
                std::abort();
            if (vb::GetPrivateProfileString(section, l.name, marker, path) == marker)
                std::abort();
            break;
        }
    }
    // A write keeps the file readable and the value read back whole.
    if (vb::WritePrivateProfileString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("a=b"), path) &&
        vb::GetPrivateProfileString(QStringLiteral("Fuzz"), QStringLiteral("Key"), {}, path) != QStringLiteral("a=b")) {
        // Only an earlier [Fuzz] section holding an odd "Key" line can shadow the written one.
        bool earlier = false;
        for (const vb::IniLine& l : lines)
            earlier = earlier || (l.kind == vb::IniLine::Section && l.name.compare(QStringLiteral("Fuzz"), Qt::CaseInsensitive) == 0);
        if (!earlier)
            std::abort();
    }
    return 0;
}
