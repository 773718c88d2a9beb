/*
 * Runs the two command-line API commands against the catalogue. runApiCommand dispatches on the
 * first argument to list or declare. Each of those checks its arguments, opens the catalogue
 * read-only, reads the kind's 32-bit list source (vba7 is always false here) and writes its text
 * to standard output. Bad arguments are thrown as UsageError and failures of the catalogue or the
 * output as Failure; runApiCommand turns these into exit status 2 with the usage lines, or 1 with
 * a one-line message.
 */
#include "pendrel10/apidecl/apidecl_cli.h"

#include "pendrel10/apidecl/apidecl.h"
#include "platform/core/paths.h"
#include "platform/core/stdoutput.h"
#include "platform/core/vberror.h"

#include <cstdio>
#include <new>

namespace pendrel {

namespace {

// The lines of the program's usage that name these two commands.
const char kApiUsage[] =
    "usage: pendrel10 --api-list functions|constants|structures [--filter TEXT]\n"
    "       pendrel10 --api-declare functions|constants|structures NAME (--public | --private)\n";

// A wrong command line: runApiCommand prints `why` followed by the usage lines and returns exit
// status 2.
struct UsageError {
    QString why;
};

// A failure: its message after "pendrel10: ", exit status 1.
struct Failure {
    QString message;
};

// Reads the kind word at args[at], with args[0] being the command. A missing or unknown word is a
// usage error.
ApiKind kindArgument(const QStringList& args, qsizetype at) {
    if (at >= args.size())
        throw UsageError{QStringLiteral("%1 needs functions, constants or structures").arg(args[0])};
    const std::optional<ApiKind> kind = apiKindFromWord(args[at]);
    if (!kind)
        throw UsageError{QStringLiteral("\"%1\" is not functions, constants or structures").arg(args[at])};
    return *kind;
}

// The catalogue beside the program, opened only for reading.
std::shared_ptr<dbengine::Database> openCatalogue() {
    // Errors of the engine come back as a Failure that starts with the file's path, so the user
    // sees which catalogue could not be opened.
    const QString path = vb::suiteDataFile(QStringLiteral("pendrel10.dat"));
    try {
        auto ws = dbengine::DBEngine::CreateWorkspace(QStringLiteral("PendrelWk"), QStringLiteral("Admin"),
                                                      QString());
        return ws->OpenDatabase(path, false, true);
    } catch (const vb::VbError& e) {
        throw Failure{path + QStringLiteral(": ") + e.description()};
    }
}

// Writes the text as UTF-8. A failed write becomes a Failure rather than leaving a VbError for the
// caller.
void output(const QString& text) {
    try {
        vb::writeOutput(stdout, text.toUtf8());
    } catch (const vb::VbError& e) {
        throw Failure{QStringLiteral("standard output: ") + e.description()};
    }
}

// Accepts "KIND" alone or "KIND --filter TEXT" and nothing more. An absent or empty filter lists
// every name. Each shown name ends with a newline: for example, "--filter box" prints every name
// containing "box" in any letter case, in the list's order.
int list(const QStringList& args) {
    const ApiKind kind = kindArgument(args, 1);
    QString filter;
    if (args.size() > 2) {
        if (args[2] != u"--filter")
            throw UsageError{QStringLiteral("unknown option \"%1\"").arg(args[2])};
        if (args.size() < 4)
            throw UsageError{QStringLiteral("--filter needs a text")};
        if (args.size() > 4)
            throw UsageError{QStringLiteral("unexpected argument \"%1\"").arg(args[4])};
        filter = args[3];
    }
    auto db = openCatalogue();
    const ApiList rows = ApiList::read(*db, apiListSource(kind, false));
    QString text;
    for (int row : rows.filter(filter))
        text += rows.name(row) + u'\n';
    output(text);
    return 0;
}

// Needs exactly "KIND NAME --public|--private". The name is matched in any letter case, and if it
// matches no entry or several entries the command fails instead of picking one.
int declare(const QStringList& args) {
    const ApiKind kind = kindArgument(args, 1);
    if (args.size() < 3)
        throw UsageError{QStringLiteral("--api-declare needs the entry's NAME")};
    if (args.size() < 4)
        throw UsageError{QStringLiteral("--api-declare needs --public or --private")};
    if (args[3] != u"--public" && args[3] != u"--private")
        throw UsageError{QStringLiteral("\"%1\" is not --public or --private").arg(args[3])};
    if (args.size() > 4)
        throw UsageError{QStringLiteral("unexpected argument \"%1\"").arg(args[4])};
    const QString& name = args[2];
    auto db = openCatalogue();
    const ApiList rows = ApiList::read(*db, apiListSource(kind, false));
    const std::vector<int> found = rows.find(name);
    if (found.empty())
        throw Failure{QStringLiteral("no entry \"%1\" among the %2").arg(name, apiKindWord(kind))};
    if (found.size() > 1)
        throw Failure{
            QStringLiteral("\"%1\" names several entries among the %2").arg(name, apiKindWord(kind))};
    // From here on the catalogue's spelling of the name is used, both for composing the text and
    // in error messages, not the spelling the user typed.
    const int row = found.front();
    QString text;
    // An entry without rows (3021) or a query that cannot be run becomes a Failure prefixed with
    // the entry's name.
    try {
        text = composeDeclaration(*db, apiQueryName(kind, false), rows.id(row), rows.name(row),
                                  args[3] == u"--public");
    } catch (const vb::VbError& e) {
        throw Failure{QStringLiteral("%1: %2").arg(rows.name(row), e.description())};
    }
    output(text);
    return 0;
}

void printError(const QString& message) {
    std::fprintf(stderr, "pendrel10: %s\n", message.toUtf8().constData());
}

} // namespace

// For an empty argument list, args.value(0) yields an empty string, so the message shows an empty
// command name.
int runApiCommand(const QStringList& args) {
    try {
        if (!args.isEmpty() && args[0] == u"--api-list")
            return list(args);
        if (!args.isEmpty() && args[0] == u"--api-declare")
            return declare(args);
        throw UsageError{QStringLiteral("unknown command \"%1\"").arg(args.value(0))};
    } catch (const UsageError& e) {
        std::fprintf(stderr, "pendrel10: %s\n%sTry 'pendrel10 --help' for more.\n",
                     e.why.toUtf8().constData(), kApiUsage);
        return 2;
    } catch (const Failure& e) {
        printError(e.message);
    } catch (const vb::VbError& e) {
        printError(e.description());
    } catch (const std::bad_alloc&) {
        printError(vb::errorDescription(vb::errOutOfMemory));
    } catch (const std::exception& e) {
        printError(QString::fromLocal8Bit(e.what()));
    }
    return 1;
}

} // namespace pendrel
