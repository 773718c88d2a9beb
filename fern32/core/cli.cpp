#include "fern32/core/cli.h"

#include "fern32/core/scan.h"

namespace fern {

namespace {
void fail(CliOutput& result, const vb::VbError& error) {
    result.err = error.description().toUtf8() + '\n';
    result.exitCode = 1;
}
} // namespace

// Both read the file once through LineScanner, with the parser's own line tests, so they print
// what the browser's list and pane show.
CliOutput listEntries(const QString& path, const ParserOptions& options) {
    CliOutput result;
    try {
        result.out = listEntriesUtf8(path, options);
    } catch (const vb::VbError& e) {
        result.out.clear();
        fail(result, e);
    }
    return result;
}

CliOutput listEntries(const QString& path, const ParserOptions& options, const ListSink& write) {
    CliOutput result;
    bool writing = false;
    try {
        listEntriesUtf8(path, options, [&](QByteArrayView bytes) {
            writing = true;
            write(bytes);
        });
    } catch (const vb::VbError& e) {
        if (writing)
            throw;
        fail(result, e);
    }
    return result;
}

CliOutput showEntry(const QString& path, const QString& entry, const ParserOptions& options) {
    CliOutput result;
    try {
        showEntryUtf8(path, entry, options, result.out);
    } catch (const vb::VbError& e) {
        fail(result, e);
    }
    return result;
}

} // namespace fern
