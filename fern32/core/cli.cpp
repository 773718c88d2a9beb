#include "fern32/core/cli.h"

#include <optional>

namespace fern {

namespace {
// Keeps the first error a parser operation reports instead of showing it.
struct ErrorCatcher {
    std::optional<vb::VbError> error;
    void attach(ProcedureParser& parser) {
        parser.setErrorHandler([this](const vb::VbError& e) {
            if (!error)
                error = e;
        });
    }
    void fail(CliOutput& result) const {
        result.err = error->description().toUtf8() + '\n';
        result.exitCode = 1;
    }
};
} // namespace

CliOutput listEntries(const QString& path, const ParserOptions& options) {
    CliOutput result;
    ProcedureParser parser;
    parser.setOptions(options);
    ErrorCatcher catcher;
    catcher.attach(parser);
    parser.OpenSourceFile(path);
    if (catcher.error) {
        catcher.fail(result);
        return result;
    }
    const QStringList entries = parser.sortedEntries();
    qsizetype total = 0;
    for (const QString& e : entries)
        total += e.size() + 1;
    result.out.reserve(total);
    for (const QString& e : entries) {
        result.out += e.toUtf8();
        result.out += '\n';
    }
    return result;
}

CliOutput showEntry(const QString& path, const QString& entry, const ParserOptions& options) {
    CliOutput result;
    ProcedureParser parser;
    parser.setOptions(options);
    ErrorCatcher catcher;
    catcher.attach(parser);
    parser.OpenSourceFile(path);
    if (!catcher.error)
        parser.SelectEntry(entry);
    result.out = parser.pane().toUtf8();
    if (catcher.error)
        catcher.fail(result);
    return result;
}

} // namespace fern
