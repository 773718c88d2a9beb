// Fuzz target for the procedure parser: any bytes as a source file. Every view must end cleanly
// (errors are reported, never a crash), and a procedure view must begin with its own header line.
#include "fern32/core/parser.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.bas"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    for (const bool allKinds : {false, true}) {
        fern::ProcedureParser parser;
        parser.setOptions(fern::ParserOptions{allKinds});
        parser.setErrorHandler([](const vb::VbError&) {});
        parser.OpenSourceFile(path);
        if (parser.entries().value(0) != QLatin1String(fern::kDeclarations))
            std::abort();
        parser.ShowDeclarations();
        if (!parser.pane().isEmpty() && !parser.pane().endsWith(QLatin1String("\r\n")))
            std::abort();
        const QStringList entries = parser.sortedEntries();
        if (entries.size() != parser.entries().size())
            std::abort();
        for (qsizetype i = 1; i < entries.size() && i <= 16; ++i) {
            parser.SelectEntry(entries[i]);
            const QString& pane = parser.pane();
            const qsizetype eol = pane.indexOf(QLatin1String("\r\n"));
            if (eol < 0 || pane.left(eol).compare(entries[i], Qt::CaseInsensitive) != 0)
                std::abort();
        }
    }
    return 0;
}

#ifdef FERN32_FUZZ_REPLAY
// Without libFuzzer: runs the target once on each file named on the command line.
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        QFile f(QString::fromLocal8Bit(argv[i]));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        const QByteArray bytes = f.readAll();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    }
    return 0;
}
#endif
