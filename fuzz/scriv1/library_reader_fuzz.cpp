// Fuzz target: any bytes as a library file. The readers and the rewrite must end with a result
// or a run-time error, never a crash, and a failed removal must leave the file as it was.
#include "platform/core/vberror.h"
#include "scriv1/library/library_file.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.svl"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
    }
    try {
        (void)scriv1::isLibraryFile(path);
    } catch (const vb::VbError&) {
    }
    QStringList titles;
    try {
        titles = scriv1::readTitles(path);
    } catch (const vb::VbError&) {
    }
    titles.append(QString());
    for (const QString& title : titles.mid(0, 4)) {
        try {
            (void)scriv1::titleUsed(title, path);
            (void)scriv1::findFragment(path, title);
            (void)scriv1::readPreview(path, title);
        } catch (const vb::VbError&) {
        }
    }
    if (!titles.isEmpty()) {
        try {
            scriv1::removeFragment(path, titles.first());
        } catch (const vb::VbError&) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly) || f.readAll() != bytes)
                std::abort(); // a refused removal changed the library
        }
    }
    return 0;
}
