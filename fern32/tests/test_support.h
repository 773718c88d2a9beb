#pragma once
// Fixture paths and scratch files for the browser's tests.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace fern::testing {

inline QString dataPath(const QString& name) {
    return QDir(QString::fromLocal8Bit(qgetenv("VBSUITE_TESTDATA"))).filePath(name);
}

// A scratch folder whose files the test writes byte for byte.
class Scratch {
public:
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(bytes);
        return path;
    }
    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// Joins lines with the given line end after each one.
inline QByteArray joinLines(std::initializer_list<const char*> lines, const QByteArray& eol) {
    QByteArray out;
    for (const char* l : lines) {
        out += l;
        out += eol;
    }
    return out;
}

} // namespace fern::testing
