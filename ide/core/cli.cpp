/*
 * Turns the program's arguments into a CommandLine. The first argument picks --help, --describe or
 * --resave, and each of these must have exactly its own number of arguments. Anything else is read
 * as the windows' form: at most one project and at most one --goto, in any order. A command line
 * that cannot be accepted comes back as a UsageError carrying its message, which the caller can
 * pass to usageError.
 */
#include "ide/core/cli.h"

#include <cstdio>

namespace ide {

// The exit status 2 named here is the one usageError returns.
const char* const kUsage =
    "Usage: vbide [PROJECT.vbp]\n"
    "       vbide PROJECT.vbp --goto COMPONENT[:LINE]\n"
    "       vbide --describe PROJECT.vbp\n"
    "       vbide --resave PROJECT.vbp DIR\n"
    "\n"
    "  PROJECT.vbp            open the project in the windows (alone: a new project)\n"
    "  --goto COMPONENT[:LINE]\n"
    "                         with the project: open the component's code window at LINE\n"
    "                         (1-based; left out, the first line of its code)\n"
    "  --describe PROJECT.vbp print the project's name and type, then each component as\n"
    "                         KIND NAME FILE with its controls indented under it (UTF-8, LF)\n"
    "  --resave PROJECT.vbp DIR\n"
    "                         open the project without windows and save it with all its\n"
    "                         components into the empty folder DIR\n"
    "  --help                 show this text\n"
    "\n"
    "On an error the messages go to standard error and the exit status is 1; a command line\n"
    "that is not understood gives exit status 2.\n";

int usageError(const QString& message) {
    // The temporary QByteArray lives to the end of this statement, so constData stays valid while
    // fprintf writes it.
    std::fprintf(stderr, "vbide: %s\nTry 'vbide --help'.\n", message.toUtf8().constData());
    return 2;
}

namespace {

// "COMPONENT" or "COMPONENT:LINE" (names hold no colon, so the last one parts them).
bool parseGoto(const QString& target, CommandLine& line) {
    // "frmMain:12" parts into "frmMain" and 12; "frmMain" with no colon leaves gotoLine 0, meaning
    // the first line of the code.
    const qsizetype colon = target.lastIndexOf(QLatin1Char(':'));
    line.gotoComponent = colon < 0 ? target : target.left(colon);
    line.gotoLine = 0;
    if (colon >= 0) {
        bool ok = false;
        const QString number = target.mid(colon + 1);
        line.gotoLine = number.toInt(&ok);
        // !ok comes first, so front() is never reached for an empty number such as "frmMain:". The
        // digit check turns away any text toInt reads that does not begin with a digit, such as a
        // leading sign.
        if (!ok || line.gotoLine < 1 || !number.front().isDigit())
            return false;
    }
    // An empty component name, as in ":5", is refused even when the line number is good.
    return !line.gotoComponent.isEmpty();
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine line;
    // Each refusal returns the line built so far with action UsageError, so other fields such as
    // project may already be set; callers should go by action alone.
    auto usage = [&](const QString& error) {
        line.action = CommandLine::UsageError;
        line.error = error;
        return line;
    };
    // No arguments keep the default action Windows with an empty project, which means a new
    // project.
    if (arguments.isEmpty())
        return line;
    const QString first = arguments.first();
    // --help and -h count only as the first argument; further on they reach the loop below as
    // unknown options.
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        if (arguments.size() != 1)
            return usage(QStringLiteral("--help takes no arguments"));
        line.action = CommandLine::Help;
        return line;
    }
    if (first == QLatin1String("--describe")) {
        if (arguments.size() != 2)
            return usage(QStringLiteral("--describe takes one PROJECT.vbp"));
        line.action = CommandLine::Describe;
        line.project = arguments[1];
        return line;
    }
    if (first == QLatin1String("--resave")) {
        if (arguments.size() != 3)
            return usage(QStringLiteral("--resave takes a PROJECT.vbp and a DIR"));
        line.action = CommandLine::Resave;
        line.project = arguments[1];
        line.folder = arguments[2];
        return line;
    }
    // The windows' form: a project and --goto, in any order. Qt's own options (-platform,
    // -style ...) are taken by the application before this.
    bool projectGiven = false;
    bool gotoGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--goto")) {
            if (gotoGiven)
                return usage(QStringLiteral("--goto can be given only once"));
            // ++i consumes the value so the loop does not read it again as a project; --goto as
            // the last argument has no value and is refused.
            if (i + 1 >= arguments.size() || !parseGoto(arguments[++i], line))
                return usage(QStringLiteral("--goto takes COMPONENT[:LINE], LINE a number from 1"));
            gotoGiven = true;
        } else if (argument.startsWith(QLatin1Char('-'))) {
            return usage(QStringLiteral("unknown option '%1'").arg(argument));
        } else if (projectGiven) {
            return usage(QStringLiteral("only one project can be opened"));
        } else {
            line.project = argument;
            projectGiven = true;
        }
    }
    // --goto with no project is refused only after the whole loop, because the project may come
    // after it.
    if (gotoGiven && !projectGiven)
        return usage(QStringLiteral("--goto needs a PROJECT.vbp"));
    return line;
}

} // namespace ide
