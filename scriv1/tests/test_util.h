#pragma once
// Small helpers shared by the scriv1 tests: a temporary folder and whole-file access.
#include "platform/core/registry.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace scriv1::testing {

inline QString dataFile(const QString& name) {
    return QString::fromLocal8Bit(qgetenv("VBSUITE_TESTDATA")) + u'/' + name;
}

inline QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A fresh folder per test; the registry stand-in is re-read so each test starts clean.
class TempFolder {
public:
    TempFolder() {
        vb::registryReload();
        QFile::remove(vb::registryFile(vb::HKEY_LOCAL_MACHINE));
        vb::registryReload();
    }
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString copyOf(const QString& fixture) const {
        const QString p = path(fixture);
        QFile::remove(p);
        QFile::copy(dataFile(fixture), p);
        QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner);
        return p;
    }
    // Files in the folder (temporary files of a rewrite would show here).
    QStringList entries() const {
        return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

private:
    QTemporaryDir dir_;
};

inline const QByteArray kHeader("Scrivane Library\r\n");

} // namespace scriv1::testing
