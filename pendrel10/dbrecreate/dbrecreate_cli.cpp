/*
 * Runs the --dbmakenew command: it requires exactly one non-empty FILE after the option, generates
 * the function text and writes it to standard output. Wrong arguments give the usage and status 2;
 * an engine error, running out of memory or a failed write gives a message on standard error and
 * status 1; success gives 0.
 */
#include "pendrel10/dbrecreate/dbrecreate_cli.h"

#include "pendrel10/dbrecreate/dbmakenew.h"
#include "platform/core/codec.h"
#include "platform/core/stdoutput.h"
#include "platform/core/vberror.h"

#include <cstdio>
#include <new>

namespace pendrel {

namespace {

const char kDbUsage[] = "usage: pendrel10 --dbmakenew FILE\n";

void printError(const QString& message) {
    std::fprintf(stderr, "pendrel10: %s\n", message.toUtf8().constData());
}

int usage(const QString& why) {
    std::fprintf(stderr, "pendrel10: %s\n%sTry 'pendrel10 --help' for more.\n", why.toUtf8().constData(),
                 kDbUsage);
    return 2;
}

} // namespace

int runDbMakeNewCommand(const QStringList& args) {
    if (args.size() < 2 || args[1].isEmpty())
        return usage(QStringLiteral("--dbmakenew needs the database FILE"));
    if (args.size() > 2)
        return usage(QStringLiteral("unexpected argument \"%1\"").arg(args[2]));
    QString text;
    try {
        text = CreateFunctionDBMakeNewMDB(args[1]);
    } catch (const vb::VbError& e) {
        printError(e.description());
        return 1;
    } catch (const std::bad_alloc&) {
        printError(args[1] + QStringLiteral(": out of memory"));
        return 1;
    }
    // The function is ANSI text, as it would go into a module file; it is shown as UTF-8.
    try {
        // The round trip through the ANSI code page gives exactly the characters a module file
        // would keep.
        vb::writeOutput(stdout, vb::fromAnsi(vb::toAnsi(text)).toUtf8());
    } catch (const vb::VbError& e) {
        printError(QStringLiteral("standard output: ") + e.description());
        return 1;
    }
    return 0;
}

} // namespace pendrel
