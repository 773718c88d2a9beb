#pragma once
// Shared pieces of the add-in's tests: the built catalogue, small catalogues made from source
// text, readable QString output.
#include "pendrel10/catalogue/catalogue_source.h"
#include "platform/core/textfile.h"
#include "platform/core/vberror.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace pendrel::testing {

inline QString binDir() {
    return QString::fromLocal8Bit(qgetenv("VBSUITE_BIN_DIR"));
}
inline QString sourceDir() {
    return QString::fromLocal8Bit(qgetenv("VBSUITE_SOURCE_DIR"));
}
inline QString builtCatalogue() {
    return binDir() + QStringLiteral("/pendrel10.dat");
}

// Writes folder/pendrel10.dat from the real schema and the given source text.
inline void makeCatalogue(const QString& folder, const QByteArray& source) {
    const QString schema =
        QString::fromUtf8(vb::readWholeFile(sourceDir() + QStringLiteral("/pendrel10/catalogue/schema.sql")));
    pendrel::catalogue::writeCatalogue(folder + QStringLiteral("/pendrel10.dat"), schema,
                                       pendrel::catalogue::parseSource(source, QStringLiteral("test.cat")));
}

// The real catalogue's sources, for catalogues that differ from it in one place.
inline QByteArray realSources() {
    QByteArray all;
    const QDir dir(sourceDir() + QStringLiteral("/pendrel10/catalogue"));
    for (const QString& name : dir.entryList({QStringLiteral("*.cat")}, QDir::Files, QDir::Name))
        all += vb::readWholeFile(dir.filePath(name)) + "\n";
    return all;
}

// The VB error number a call raises (0 when it raises none).
template <typename Error = vb::VbError> int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.number();
    }
    return 0;
}

} // namespace pendrel::testing
