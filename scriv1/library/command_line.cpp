/*
 * Parses the arguments into one Options value, resolves which library to use, checks its header,
 * and runs a single command through the library-file functions, writing results as UTF-8 to `out`
 * and messages to `err`. runCommandLine answers wrong arguments (status 2), --help and a terminal
 * on standard input for --store before anything else; only then does it install ConsoleMessages as
 * the message-box port and call runCommand. The previous ports are put back after runCommand
 * returns or any of the listed exceptions is caught. Console turns every refusal or failure into
 * status 1, and OutputLost carries a failed write of standard output up to runCommandLine.
 */
#include "scriv1/library/command_line.h"

#include "platform/core/codec.h"
#include "platform/core/ports.h"
#include "platform/core/registry.h"
#include "platform/core/stdoutput.h"
#include "platform/core/vbconv.h"
#include "platform/core/vberror.h"
#include "scriv1/library/library_file.h"
#include "scriv1/library/session.h"
#include "scriv1/library/settings.h"
#include "scriv1/shell/report.h"

#include <QFileInfo>

#include <new>
#include <optional>
#include <unistd.h>

namespace scriv1 {

namespace {

// `command` holds the flag itself, such as "--store", and the other commands compare against that
// text.
struct Options {
    QString command;
    QString library; // null when not given
    QString title;
    // Starts empty rather than null, so a --store without --description writes an empty
    // description line.
    QString description = QStringLiteral("");
    // Left null unless --to is given; parse tests isNull, so an empty value after --to still
    // counts as given.
    QString to;
    bool move = false;
};

// The boxes that routines shared with the windows still show (the registry's error messages before
// the program ends) go to standard error.
class ConsoleMessages final : public vb::MessageBoxPort {
public:
    explicit ConsoleMessages(std::FILE* err) : err_(err) {}
    // The text is flushed at once, so it reaches standard error before any later output or exit.
    int show(const vb::MessageRequest& request) override {
        const QByteArray text = request.text.toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), err_);
        std::fputc('\n', err_);
        std::fflush(err_);
        // Questions are never asked here; the answer that changes nothing is given.
        switch (request.buttons()) {
        case vb::vbYesNo:
            return vb::vbNo;
        case vb::vbYesNoCancel:
            return vb::vbCancel;
        case vb::vbOKCancel:
        case vb::vbRetryCancel:
            return vb::vbCancel;
        default:
            return vb::vbOK;
        }
    }

private:
    std::FILE* err_;
};

// Reads in 64 KiB chunks until a read comes back short, which is either end of file or an error;
// ferror then tells the two apart and turns an error into errDeviceIO.
QByteArray readAll(std::FILE* in) {
    QByteArray data;
    char buf[65536];
    for (;;) {
        const size_t n = std::fread(buf, 1, sizeof buf, in);
        if (n > 0)
            data.append(buf, qsizetype(n));
        if (n < sizeof buf)
            break;
    }
    if (std::ferror(in))
        vb::raise(vb::errDeviceIO);
    return data;
}

// Returns nullopt with `error` set for the first problem found. A value is whatever argument
// follows, so "--store --list" stores under the title "--list".
std::optional<Options> parse(const QStringList& args, QString* error) {
    Options o;
    auto value = [&](qsizetype& i, QString* into) {
        // Example: args {"--delete"} gives i = 0 and size 1, so 1 >= 1 and the error reads
        // "--delete needs a value".
        if (i + 1 >= args.size()) {
            *error = args[i] + QStringLiteral(" needs a value");
            return false;
        }
        *into = args[++i];
        return true;
    };
    auto setCommand = [&](const QString& c) {
        if (!o.command.isEmpty()) {
            *error = QStringLiteral("give one command only (") + o.command + QStringLiteral(", ") + c +
                     QStringLiteral(")");
            return false;
        }
        o.command = c;
        return true;
    };
    // Checked before the loop, so "--help --bogus" prints the help rather than an unknown-argument
    // error.
    if (args.contains(QLatin1String("--help"))) {
        o.command = QStringLiteral("--help");
        return o;
    }
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--library")) {
            if (!value(i, &o.library))
                return std::nullopt;
        } else if (a == QLatin1String("--new") || a == QLatin1String("--list")) {
            if (!setCommand(a))
                return std::nullopt;
        } else if (a == QLatin1String("--retrieve") || a == QLatin1String("--preview") ||
                   a == QLatin1String("--store") || a == QLatin1String("--delete") ||
                   a == QLatin1String("--copy")) {
            // setCommand runs first, so "--list --delete X" reports two commands instead of only
            // consuming X.
            if (!setCommand(a) || !value(i, &o.title))
                return std::nullopt;
        } else if (a == QLatin1String("--description")) {
            if (!value(i, &o.description))
                return std::nullopt;
        } else if (a == QLatin1String("--to")) {
            if (!value(i, &o.to))
                return std::nullopt;
        } else if (a == QLatin1String("--move")) {
            o.move = true;
        } else {
            *error = QStringLiteral("unknown argument: ") + a;
            return std::nullopt;
        }
    }
    if (o.command.isEmpty()) {
        *error = QStringLiteral("no command given");
        return std::nullopt;
    }
    if (o.command == QLatin1String("--copy") && o.to.isNull()) {
        *error = QStringLiteral("--copy needs --to PATH");
        return std::nullopt;
    }
    // --move on its own, or --to with any other command, is refused here rather than ignored.
    if ((o.move || !o.to.isNull()) && o.command != QLatin1String("--copy")) {
        *error = QStringLiteral("--to and --move go with --copy");
        return std::nullopt;
    }
    return o;
}

const char kUsage[] = "usage: scriv1 [--library PATH] (--new | --list | --retrieve TITLE | --preview TITLE |"
                      " --store TITLE [--description TEXT] | --delete TITLE |"
                      " --copy TITLE --to PATH [--move])\n";

const char kHelp[] =
    "Keeps code fragments in a library file (.svl) without opening a window.\n"
    "\n"
    "  --library PATH       the library to work on; without it, the current library (the one\n"
    "                       last opened or created, also by the windows)\n"
    "\n"
    "Commands (give one):\n"
    "  --new                create the library, holding its header alone; it becomes the\n"
    "                       current library\n"
    "  --list               print the titles, sorted without regard to letter case\n"
    "  --retrieve TITLE     print the fragment's code\n"
    "  --preview TITLE      print the title, description, date saved and code as stored\n"
    "  --store TITLE [--description TEXT]\n"
    "                       store a fragment; its code is read from standard input (UTF-8,\n"
    "                       or the ANSI code page when it is not valid UTF-8); a terminal\n"
    "                       is refused: redirect a file or pipe the code in\n"
    "  --delete TITLE       remove the fragment\n"
    "  --copy TITLE --to PATH [--move]\n"
    "                       copy the fragment to another library, keeping its date;\n"
    "                       --move then removes it from this one\n"
    "  --help               print this text\n"
    "\n"
    "Only --store reads standard input. Output is UTF-8. Titles, descriptions and code must\n"
    "fit the ANSI code page. Messages go to standard error.\n"
    "Exit status: 0 done, 1 refused or failed, 2 wrong arguments.\n";

const char kTerminalHint[] =
    "scriv1: --store reads the fragment's code from standard input, which is a terminal here;\n"
    "redirect a file or pipe the code in, for example: scriv1 --store TITLE < code.bas\n";

// Lets a failed write of standard output leave runCommand and be reported against "standard
// output", not against the library path.
struct OutputLost {
    QString cause;
};

// Says on standard error what went wrong: a message of the commands as it stands, or a failure
// as "scriv1: subject: cause". Every one makes the exit status 1.
class Console {
public:
    Console(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}
    // Returns the exit status so callers can write `return console.message(...)`.
    int message(const QString& text) {
        put(err_, text + u'\n');
        return 1;
    }
    int fail(const QString& subject, const QString& cause) {
        put(err_, QStringLiteral("scriv1: ") + subject + QStringLiteral(": ") + cause + u'\n');
        return 1;
    }
    // Output that cannot be written (a full disk, /dev/full) raises OutputLost, so it is never
    // taken for a success.
    void print(const QString& text) {
        try {
            vb::writeOutput(out_, text.toUtf8());
        } catch (const vb::VbError& e) {
            throw OutputLost{e.description()};
        }
    }

private:
    static void put(std::FILE* f, const QString& text) {
        const QByteArray bytes = text.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
        std::fflush(f);
    }
    std::FILE* out_;
    std::FILE* err_;
};

// A file that is no library is refused before any command reads or changes it, as the window's
// open does; an empty file is none either.
bool isLibrary(const QString& path) {
    try {
        return isLibraryFile(path);
    } catch (const vb::VbError& e) {
        if (e.number() == vb::errInputPastEnd)
            return false;
        throw;
    }
}

// `path` is an out-parameter so runCommandLine can name the library in a failure even when an
// exception leaves this function midway.
int runCommand(const Options& o, Console& console, std::FILE* in, QString& path) {
    if (!o.library.isNull()) {
        path = o.library;
    } else {
        createSettingsKeys(); // as the main window does before it reads the current library
        path = Code();
    }
    if (path.isEmpty()) {
        // The windows' words, with what a user of the command line can do about it.
        const QString hint = o.command == QLatin1String("--new")
                                 ? QStringLiteral(" Give --library PATH.")
                                 : QStringLiteral(" Give --library PATH, or create one with --new.");
        return console.message(QStringLiteral("scriv1: There is no file open.") + hint);
    }

    if (o.command == QLatin1String("--new")) {
        // Refused here, before createLibrary, which would also raise errFileExists under the lock.
        if (QFileInfo::exists(path))
            return console.message(QStringLiteral("This file already exists."));
        // Current only once it exists: a library that could not be made is never recorded.
        createLibrary(path);
        // The absolute path is recorded, so the current library does not depend on the working
        // directory of a later run.
        const QString made = QFileInfo(path).absoluteFilePath();
        const long rc = setCurrentLibrary(made);
        // The new file stays in place when recording fails, and the message says so.
        if (rc != vb::ERROR_SUCCESS)
            return console.fail(
                vb::registryFile(vb::HKEY_LOCAL_MACHINE),
                regErrorMessage(rc) +
                    QStringLiteral(" %1 was created but is not the current library.").arg(made));
        return 0;
    }
    const auto notLibrary = [&] {
        return console.fail(path, QStringLiteral("This is not a Scrivane Library"));
    };
    // A fragment is read in the same pass as the header check: a large library is read once.
    if (o.command == QLatin1String("--retrieve") && !o.title.isEmpty()) {
        // Only a non-empty title takes this path; an empty one falls through to the header check
        // and then the "must select" message below.
        const LibraryFind found = findFragmentInLibrary(path, o.title);
        if (!found.isLibrary)
            return notLibrary();
        if (!found.result.found)
            return console.fail(path, QStringLiteral("Can't find selected code."));
        console.print(found.result.fragment.code);
        return 0;
    }
    if (o.command == QLatin1String("--preview") && !o.title.isEmpty()) {
        const LibraryPreview read = readPreviewInLibrary(path, o.title);
        if (!read.isLibrary)
            return notLibrary();
        const PreviewBlock& b = read.block;
        if (!b.found)
            return console.fail(path, QStringLiteral("End of file reached."));
        // The date comes from previewIn, which drops the first five characters of the stored time
        // line ("Time=").
        console.print(b.title + u'\n' + b.description + u'\n' + b.date + u'\n' + b.code + u'\n');
        return 0;
    }
    // The commands below check the header in a pass of their own and then read the file again.
    if (!isLibrary(path))
        return notLibrary();

    if (o.command == QLatin1String("--list")) {
        QStringList titles = readTitles(path);
        sortTitles(titles);
        QString text;
        for (const QString& t : titles) {
            text += t;
            text += u'\n';
        }
        console.print(text);
        return 0;
    }
    if (o.command == QLatin1String("--retrieve")) // with an empty title
        return console.message(QStringLiteral("You must select an item to retrieve."));
    if (o.command == QLatin1String("--preview"))
        return console.message(QStringLiteral("You must select an item to preview."));
    if (o.command == QLatin1String("--store")) {
        QString code;
        try {
            // Standard input is decoded as UTF-8, or as the ANSI code page when it is not valid
            // UTF-8, and line ends become CR LF as stored blocks use. Running out of memory on a
            // huge input is reported against standard input, not the library.
            code = vb::toCrLf(vb::fromUtf8OrAnsi(readAll(in)));
        } catch (const vb::VbError& e) {
            return console.fail(QStringLiteral("standard input"), e.description());
        } catch (const std::bad_alloc&) {
            return console.fail(QStringLiteral("standard input"), vb::errorDescription(vb::errOutOfMemory));
        }
        // Only the title is trimmed; the description is stored as given.
        const QString title = trimBlanks(o.title);
        const QString refusal = storeRefusal(title, o.description, code);
        if (!refusal.isEmpty())
            return console.message(refusal);
        // With IfTitleUsed::Refuse, a false result means the title is already in the library, and
        // nothing is written.
        if (!appendFragment(path, title, o.description, QStringLiteral("Time=") + vb::Now(), code,
                            IfTitleUsed::Refuse))
            return console.message(titleUsedMessage(title));
        return 0;
    }
    if (o.command == QLatin1String("--delete")) {
        // An empty title is never looked up, and it gets the same message as a title with no
        // block.
        if (o.title.isEmpty() || !removeFragment(path, o.title))
            return console.message(QStringLiteral("Can't find selected code."));
        return 0;
    }
    // --copy
    if (o.title.isEmpty())
        return console.message(QStringLiteral("You must select an item to copy."));
    // Only the input-past-end error of an empty file means "not a library" here; any other error
    // propagates to runCommandLine.
    if (!isLibrary(o.to))
        return console.message(QStringLiteral("This file isn't a Scrivane library. Select another flie."));
    // Copying into the same file yields AlreadyThere, so --move can never remove the only copy.
    switch (copyFragment(path, o.to, o.title)) {
    case CopyOutcome::NotFound:
        return console.message(QStringLiteral("Can't find selected code."));
    case CopyOutcome::AlreadyThere:
        return console.message(QStringLiteral("The code already exists in this file."));
    case CopyOutcome::Copied:
        break;
    }
    // Reached only after Copied, because both other outcomes have already returned.
    if (o.move)
        removeFragment(path, o.title);
    return 0;
}

} // namespace

// An argument list of plain arguments, with none starting "--", returns false.
bool isCommandLine(const QStringList& args) {
    for (const QString& a : args) {
        // Every "--" argument belongs to the command line, so a mistyped one gets the usage text.
        if (a.startsWith(QLatin1String("--")))
            return true;
    }
    return false;
}

int runCommandLine(const QStringList& args, std::FILE* out, std::FILE* err, std::FILE* in) {
    QString error;
    const std::optional<Options> options = parse(args, &error);
    Console console(out, err);
    if (!options) {
        // message adds its own newline, so the text ends after the "Try" line.
        console.message(QStringLiteral("scriv1: ") + error + u'\n' + QLatin1String(kUsage) +
                        QStringLiteral("Try 'scriv1 --help' for more information."));
        return 2;
    }
    if (options->command == QLatin1String("--help")) {
        try {
            // This print lies outside the try below, so its OutputLost is caught here.
            console.print(QLatin1String(kUsage) + u'\n' + QLatin1String(kHelp));
        } catch (const OutputLost& e) {
            return console.fail(QStringLiteral("standard output"), e.cause);
        }
        return 0;
    }
    // Checked before any library or setting is touched, and answered with status 2, as wrong
    // arguments are.
    if (options->command == QLatin1String("--store") && ::isatty(::fileno(in))) {
        std::fputs(kTerminalHint, err);
        return 2;
    }
    // Messages of the registry stand-in (a damaged registry file) are shown on standard error.
    ConsoleMessages messages(err);
    // Only the message-box slot is filled for this run; the ports that were in place are restored
    // after the try.
    const vb::Ports previous =
        vb::installPorts(vb::Ports{&messages, nullptr, nullptr, nullptr, nullptr, nullptr});
    // Stays 1 when a caught exception leaves runCommand before it returns.
    int rc = 1;
    QString path;
    try {
        rc = runCommand(*options, console, in, path);
    } catch (const vb::ProgramEnded&) {
        rc = 1;
    } catch (const LibraryFileError& e) {
        // Caught ahead of vb::VbError, so the failure names the file the error came from, such as
        // the --to library, rather than `path`.
        rc = console.fail(e.path(), e.description());
    } catch (const OutputLost& e) {
        rc = console.fail(QStringLiteral("standard output"), e.cause);
    } catch (const vb::VbError& e) {
        // `path` can still be empty when the error came before the library was resolved.
        rc = console.fail(path, e.description());
    } catch (const std::bad_alloc&) {
        rc = console.fail(path, vb::errorDescription(vb::errOutOfMemory));
    }
    vb::installPorts(previous);
    return rc;
}

} // namespace scriv1
