/*
 * Turns the program's arguments into a CommandLine and runs the commands that need no window.
 * ParseCommandLine stops at the first bad argument, then checks how the options combine.
 * RunCommand reports such an error with exit 2, prints help, or passes the rest to
 * runSnippetCommand. That function swaps in a quiet message box for its whole run, settles the
 * snippet folder and drives a Snippets object through list, read or save, turning an error number
 * into a message and exit 1. Output goes through printOutput so that a failed write also counts as
 * an error.
 */
#include "sorrelbin/core/commandline.h"

#include "platform/core/codec.h"
#include "platform/core/paths.h"
#include "platform/core/ports.h"
#include "platform/core/stdoutput.h"
#include "platform/core/userfile.h"
#include "platform/core/vberror.h"
#include "sorrelbin/core/programfolder.h"
#include "sorrelbin/core/snippets.h"

#include <QFileInfo>

#include <new>

namespace sorrelbin {

namespace {
// Messages of the snippet commands, kept quiet: the command reports from the error number. The
// overwrite question is answered by --replace.
class CommandMessages final : public vb::MessageBoxPort {
public:
    explicit CommandMessages(bool replace) : replace_(replace) {}
    // Answers every box without showing it: a yes/no question follows --replace, a retry/cancel
    // one cancels, and anything else gets OK.
    int show(const vb::MessageRequest& request) override {
        if (request.buttons() == vb::vbYesNo)
            return replace_ ? vb::vbYes : vb::vbNo;
        if (request.buttons() == vb::vbRetryCancel)
            return vb::vbCancel;
        return vb::vbOK;
    }

private:
    bool replace_;
};

class InstalledMessages {
public:
    // Installs the port for this object's lifetime and puts the previous one back when destroyed.
    // Declared after the port it points at, it is destroyed first, so the global never points at
    // an object that is gone.
    explicit InstalledMessages(vb::MessageBoxPort* port) : previous_(vb::ports().messageBox) {
        vb::ports().messageBox = port;
    }
    ~InstalledMessages() { vb::ports().messageBox = previous_; }

private:
    vb::MessageBoxPort* previous_;
};

// Writes the UTF-8 bytes and flushes at once, so a message is out before the process ends; the
// write's result is not looked at.
void print(std::FILE* f, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    std::fflush(f);
}

// Adds the program's name in front and returns 1, so callers can return fail(...) as the exit
// status.
int fail(std::FILE* err, const QString& message) {
    print(err, QStringLiteral("sorrelbin: ") + message + u'\n');
    return 1;
}

// Output lost to a full disk or a closed pipe is an error, never a silent success.
int printOutput(std::FILE* out, std::FILE* err, const QString& text) {
    try {
        vb::writeOutput(out, text.toUtf8());
        return 0;
    } catch (const vb::VbError& e) {
        return fail(err, QStringLiteral("standard output: ") + e.description());
    }
}

// A snippet path that names a FIFO, device or folder is refused before the snippet code opens it:
// opening a FIFO would wait for ever, and none of them can hold a snippet. `text` also refuses a
// file that is not text (an image named like a snippet). A missing file is left to the snippet
// code, which reports it with its own message.
bool checkSnippetFile(const QString& path, bool text, std::FILE* err) {
    try {
        // Only an existing file is checked for being text; a --save path, or a --read path that
        // does not exist, gets the regular-file check alone.
        if (text && QFileInfo::exists(path))
            vb::requireTextFile(path, QStringLiteral("a snippet file"));
        else
            vb::requireRegularFile(path);
        return true;
    } catch (const vb::VbError& e) {
        fail(err, path + QStringLiteral(": ") + e.description());
        return false;
    }
}

QByteArray readAll(std::FILE* in) {
    QByteArray data;
    char buffer[65536];
    size_t n;
    // fread returning 0 ends the loop, at end of input or on an error; the whole input is held in
    // memory.
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        data.append(buffer, qsizetype(n));
    return data;
}
} // namespace

QString Usage() {
    return QStringLiteral("usage: sorrelbin [--folder DIR] --list\n"
                          "       sorrelbin [--folder DIR] --read NAME\n"
                          "       sorrelbin [--folder DIR] --save NAME [--description TEXT] [--replace]\n"
                          "       sorrelbin [--folder DIR] [--quit-after MS]\n"
                          "       sorrelbin --help\n");
}

QString Help() {
    return Usage() +
           QStringLiteral(
               "\n"
               "Keeps code snippets, one to a text file, in a folder.\n"
               "\n"
               "  --list              print the snippet files of the folder (*.txt sorted by name,\n"
               "                      help.txt and readme.txt left out), one per line (LF)\n"
               "  --read NAME         print the code of the snippet file NAME, CR LF after every line\n"
               "  --save NAME         save the code read from standard input as the snippet NAME; its\n"
               "                      line ends become CR LF. Standard input is UTF-8; input that is\n"
               "                      not UTF-8 is taken in the ANSI code page. An existing file is\n"
               "                      refused unless --replace is given\n"
               "  --description TEXT  with --save: the snippet's one-line description (default: none)\n"
               "  --replace           with --save: replace an existing file\n"
               "  --folder DIR        the folder of the snippet files (default: the program folder,\n"
               "                      $VBSUITE_HOME/data/sorrelbin, else ~/.local/share/vbsuite/sorrelbin)\n"
               "  (no command)        open the main window; while one runs, another start ends at once\n"
               "  --quit-after MS     with the window: close it by itself after MS milliseconds\n"
               "  --help              show this text\n"
               "\n"
               "NAME is a file name in the folder: \".txt\" is added unless it ends in \".txt\" (any\n"
               "case); \"/\", \"*\", \"?\" and control characters are refused. Snippet files are in the\n"
               "ANSI code page (a name, description or code it cannot hold is refused); output is UTF-8.\n"
               "\n"
               "Exit status: 0 done, 1 an error (its message on standard error), 2 a wrong argument.\n");
}

CommandLine ParseCommandLine(const QStringList& args) {
    CommandLine c;
    int actions = 0;
    bool hasDescription = false;
    // Takes the argument after args[i] as the value and moves i onto it; at the end of args it
    // sets the error and leaves i where it is.
    auto value = [&](qsizetype& i, QString& into) {
        if (i + 1 >= args.size()) {
            c.error = args[i] + QStringLiteral(" needs a value");
            return false;
        }
        into = args[++i];
        return true;
    };
    // The loop ends at the first error, so only that one is reported.
    for (qsizetype i = 0; i < args.size() && c.error.isEmpty(); ++i) {
        const QString& a = args[i];
        if (a == QStringLiteral("--folder")) {
            // An empty value is refused, since an empty folder would mean the program folder.
            if (value(i, c.folder) && c.folder.isEmpty())
                c.error = QStringLiteral("--folder needs a folder");
        } else if (a == QStringLiteral("--help") || a == QStringLiteral("-h")) {
            c.action = CommandLine::Action::Help;
            // Each action counts, repeats included: "--list --list" gets the one-action error
            // below.
            ++actions;
        } else if (a == QStringLiteral("--list")) {
            c.action = CommandLine::Action::List;
            ++actions;
        } else if (a == QStringLiteral("--read")) {
            c.action = CommandLine::Action::Read;
            ++actions;
            value(i, c.name);
        } else if (a == QStringLiteral("--save")) {
            c.action = CommandLine::Action::Save;
            ++actions;
            value(i, c.name);
        } else if (a == QStringLiteral("--description")) {
            // An empty description still counts as given, so it too must go with --save.
            hasDescription = value(i, c.description);
        } else if (a == QStringLiteral("--replace")) {
            c.replace = true;
        } else if (a == QStringLiteral("--quit-after")) {
            QString ms;
            if (value(i, ms)) {
                bool ok = false;
                c.quitAfterMs = ms.toInt(&ok);
                // toInt fails on text and on numbers beyond int; 0 is allowed and negatives are
                // not, which keeps -1 meaning not given.
                if (!ok || c.quitAfterMs < 0)
                    c.error = QStringLiteral("--quit-after needs a number of milliseconds");
            }
        } else {
            c.error = QStringLiteral("unknown argument: ") + a;
        }
    }
    if (!c.error.isEmpty())
        return c;
    // The combination checks run in this order and only the first that fails is reported: "--list
    // --replace --save x" reports the action count.
    if (actions > 1)
        c.error = QStringLiteral("give only one of --list, --read, --save and --help");
    else if ((hasDescription || c.replace) && c.action != CommandLine::Action::Save)
        c.error = QStringLiteral("--description and --replace go with --save");
    else if (c.quitAfterMs >= 0 && c.action != CommandLine::Action::Window)
        c.error = QStringLiteral("--quit-after goes with the window only");
    return c;
}

namespace {

int runSnippetCommand(const CommandLine& command, std::FILE* in, std::FILE* out, std::FILE* err) {
    // The port stays installed until this function returns, covering every Snippets call below.
    CommandMessages messages(command.replace);
    InstalledMessages installed(&messages);

    Snippets s;
    try {
        // Without --folder, the default folder is created and seeded with its help and readme
        // files first.
        if (command.folder.isEmpty()) {
            s.ProgramFolder = PrepareProgramFolder();
        } else {
            s.ProgramFolder = FolderWithoutSeparator(command.folder);
        }
    } catch (const vb::VbError& e) {
        return fail(err, vb::dataFolder(QStringLiteral("sorrelbin")) + QStringLiteral(": ") +
                             ErrorText(e.number()));
    }
    // PickerFolder ends in a separator, so a file name can be appended to it directly below.
    s.PickerFolder = FolderWithSeparator(s.ProgramFolder);

    switch (command.action) {
    case CommandLine::Action::List: {
        QStringList names;
        try {
            names = FillQuickOpen(ListFiles(s.ProgramFolder, QStringLiteral("*.txt")));
        } catch (const vb::VbError& e) {
            return fail(err, s.ProgramFolder + QStringLiteral(": ") + ErrorText(e.number()));
        }
        QString text;
        for (const QString& name : names)
            text += name + u'\n';
        return printOutput(out, err, text);
    }
    case CommandLine::Action::Read: {
        // The name is checked before it is joined to the folder, so a refused name never becomes a
        // path.
        if (!IsPlainFileName(command.name))
            return fail(err, command.name + QStringLiteral(": ") + ErrorText(vb::errBadFileName));
        s.SnippetPath = s.PickerFolder + SnippetFileName(command.name);
        // On a failed check the message has already been printed.
        if (!checkSnippetFile(s.SnippetPath, true, err))
            return 1;
        s.ReadSnippet();
        if (!s.succeeded())
            return fail(err, s.SnippetPath + QStringLiteral(": ") + ErrorText(s.LastFileError));
        return printOutput(out, err, s.SnippetCode);
    }
    case CommandLine::Action::Save: {
        if (!IsPlainFileName(command.name))
            return fail(err, command.name + QStringLiteral(": ") + ErrorText(vb::errBadFileName));
        s.SnippetPath = s.PickerFolder + SnippetFileName(command.name);
        if (!checkSnippetFile(s.SnippetPath, false, err))
            return 1;
        s.SnippetName = command.name;
        s.SnippetDescription = command.description;
        // Standard input that is not UTF-8 (a snippet file fed in as it stands) is taken in the
        // code page of the snippet files, so that nothing turns into replacement marks.
        s.SnippetCode = vb::toCrLf(vb::fromUtf8OrAnsi(readAll(in)));
        // Text the snippet file cannot hold is refused naming its first such character, never
        // saved as '?'.
        try {
            // Converting is only a test: the results are dropped, and the first text holding a
            // character the code page cannot hold throws.
            for (const QString* text : {&s.SnippetName, &s.SnippetDescription, &s.SnippetCode})
                vb::toAnsiStrict(*text);
        } catch (const vb::VbError& e) {
            return fail(err, s.SnippetPath + QStringLiteral(": ") + e.description());
        }
        s.WriteSnippet();
        // Error 1 is reported as an existing file, with a hint at --replace; any other failure
        // goes through ErrorText.
        if (s.LastFileError == 1)
            return fail(err, s.SnippetPath + QStringLiteral(" already exists (--replace replaces it)"));
        if (!s.succeeded())
            return fail(err, s.SnippetPath + QStringLiteral(": ") + ErrorText(s.LastFileError));
        return 0;
    }
    // Help is handled in RunCommand before this call; these actions fall through to the usage
    // message with exit 1.
    case CommandLine::Action::Window:
    case CommandLine::Action::Help:
        break;
    }
    return fail(err, Usage().trimmed());
}

} // namespace

int RunCommand(const CommandLine& command, std::FILE* in, std::FILE* out, std::FILE* err) {
    if (!command.error.isEmpty()) {
        // An argument error prints the reason, the usage and the pointer to --help, and exits 2
        // without touching any snippet folder.
        print(err, QStringLiteral("sorrelbin: ") + command.error + u'\n' + Usage() +
                       QStringLiteral("Try 'sorrelbin --help' for more.\n"));
        return 2;
    }
    // Help needs no folder, so it is printed before any folder is prepared.
    if (command.action == CommandLine::Action::Help)
        return printOutput(out, err, Help());
    try {
        return runSnippetCommand(command, in, out, err);
    } catch (const std::bad_alloc&) {
        return fail(err, vb::errorDescription(vb::errOutOfMemory));
    }
}

} // namespace sorrelbin
