// The command-line forms, run in process with captured streams.
#include "platform/testing/scripted_ports.h"
#include "scriv1/library/command_line.h"
#include "scriv1/library/library_file.h"
#include "scriv1/library/settings.h"
#include "test_util.h"

#include <cstdio>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace scriv1;
using namespace scriv1::testing;

namespace {

// Holds the exit status and the exact bytes written to standard output and standard error.
struct CliResult {
    int status = 0;
    QByteArray out, err;
};

// Flushes and rewinds the file so reading starts at its beginning, reads it in 4096-byte chunks
// until fread returns 0, then closes it, so each file can be drained only once.
QByteArray drain(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    QByteArray data;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.append(buf, qsizetype(n));
    std::fclose(f);
    return data;
}

// Runs the command with three temporary files as its streams. The input is written and then
// rewound so the command reads it from the start.
CliResult run(const QStringList& args, const QByteArray& input = {}) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::FILE* in = std::tmpfile();
    std::fwrite(input.constData(), 1, size_t(input.size()), in);
    std::rewind(in);
    CliResult r;
    {
        vb::testing::ScriptedPorts ports; // ends of the program are recorded, not taken
        // The ports are destroyed at the end of this block, before any output is read.
        r.status = runCommandLine(args, out, err, in);
    }
    // Only the input is closed here; drain closes the output and error files.
    std::fclose(in);
    r.out = drain(out);
    r.err = drain(err);
    return r;
}

// Every test gets a fresh temporary folder holding a three-block library.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        lib = dir.path("code.svl");
        // Each block runs Start=title, a description line, Time=, the code lines, and End=title.
        // beta's code has trailing spaces, Alpha's code is one empty line, and alpha differs from
        // Alpha only in case and has an empty description.
        writeBytes(lib, kHeader + "Start=beta\r\nb\r\nTime=1/1/96 9:00:00 AM\r\nx = 1   \r\nEnd=beta\r\n"
                                  "Start=Alpha\r\na & b\r\nTime=1/2/96\r\n\r\nEnd=Alpha\r\n"
                                  "Start=alpha\r\n\r\nTime=t\r\nsmall\r\nEnd=alpha\r\n");
    }
    // Prepends --library with the fixture's library to the given arguments.
    QStringList with(QStringList args) const { return QStringList{"--library", lib} + args; }
    TempFolder dir;
    QString lib;
};

// The list ignores case (a later test lists beta before New), with Alpha ahead of alpha. Retrieve
// drops beta's trailing spaces and ends each line with CR LF. Preview prints the title,
// description and time, then the code as stored, followed by a newline.
TEST_F(CommandLine, ListAndRetrieveAndPreview) {
    const struct {
        QStringList args;
        QByteArray out;
    } cases[] = {
        {{"--list"}, "Alpha\nalpha\nbeta\n"},
        {{"--retrieve", "beta"}, "x = 1\r\n"},
        {{"--retrieve", "Alpha"}, "\r\n"},
        {{"--preview", "beta"}, "beta\nb\n1/1/96 9:00:00 AM\nx = 1   \r\n\n"},
        {{"--preview", "Alpha"}, "Alpha\na & b\n1/2/96\n\r\n\n"},
    };
    for (const auto& c : cases) {
        const CliResult r = run(with(c.args));
        EXPECT_EQ(r.status, 0) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.out, c.out) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.err, "");
    }
}

// Every case must fail with status 1 and print nothing on standard output, and the library's bytes
// must stay the same. Messages about a file carry the "scriv1: path: " prefix; the others are
// printed bare.
TEST_F(CommandLine, MessagesGoToStandardErrorWithStatusOne) {
    const struct {
        QStringList args;
        QByteArray err;
    } cases[] = {
        {{"--retrieve", ""}, "You must select an item to retrieve.\n"},
        {{"--preview", ""}, "You must select an item to preview.\n"},
        {{"--retrieve", "gone"}, "scriv1: " + lib.toUtf8() + ": Can't find selected code.\n"},
        {{"--preview", "gone"}, "scriv1: " + lib.toUtf8() + ": End of file reached.\n"},
        {{"--delete", "gone"}, "Can't find selected code.\n"},
        {{"--store", "\u65e5\u672c"}, ""}, // refused: the message names the character (below)
        {{"--store", "  beta "}, "'beta' has already been used. Try another title.\n"},
        {{"--store", "   "}, "You must enter a title\n"},
        {{"--new"}, "This file already exists.\n"},
        {{"--copy", "beta", "--to", "/nonexistent/x.svl"}, "scriv1: /nonexistent/x.svl: Path not found\n"},
        {{"--library", dir.path("none.svl"), "--list"},
         "scriv1: " + dir.path("none.svl").toUtf8() + ": File not found\n"},
    };
    const QByteArray before = readBytes(lib);
    for (const auto& c : cases) {
        // The same input is fed to every case, so store cases fail for their title and not for
        // lack of code.
        const CliResult r = run(with(c.args), "code");
        EXPECT_EQ(r.status, 1) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.out, "");
        // The case with the empty message is the refused title, whose message is checked only for
        // the bytes of its first character.
        if (c.err.isEmpty()) {
            EXPECT_TRUE(r.err.contains("\xe6\x97\xa5")) << r.err.constData();
        } else {
            EXPECT_EQ(r.err, c.err) << c.args.join(' ').toStdString();
        }
    }
    EXPECT_EQ(readBytes(lib), before);
}

TEST_F(CommandLine, StoreDeleteCopyMove) {
    // The title " New " is stored as New, and LF input is stored with CR LF line ends.
    CliResult r = run(with({"--store", " New ", "--description", "the desc"}), "line 1\nline 2\n");
    EXPECT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(run(with({"--retrieve", "New"})).out, "line 1\r\nline 2\r\n");
    EXPECT_EQ(run(with({"--preview", "New"})).out.split('\n')[1], "the desc");

    const QString other = dir.path("other.svl");
    EXPECT_EQ(run({"--library", other, "--new"}).status, 0);
    EXPECT_EQ(readBytes(other), kHeader);
    EXPECT_EQ(Code(), other) << "a new library becomes the current one";

    // The first copy succeeds and the same copy again is refused. With --move, beta leaves the
    // source library.
    EXPECT_EQ(run(with({"--copy", "New", "--to", other})).status, 0);
    r = run(with({"--copy", "New", "--to", other}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "The code already exists in this file.\n");
    EXPECT_EQ(run(with({"--copy", "beta", "--to", other, "--move"})).status, 0);
    EXPECT_EQ(run({"--library", other, "--list"}).out, "beta\nNew\n");
    EXPECT_EQ(run(with({"--list"})).out, "Alpha\nalpha\nNew\n");
    EXPECT_EQ(run(with({"--delete", "New"})).status, 0);
    EXPECT_EQ(run(with({"--list"})).out, "Alpha\nalpha\n");

    const QString notes = dir.path("notes.txt");
    writeBytes(notes, "notes\r\n");
    // A plain text file as the destination is refused with the window's message and status 1.
    r = run(with({"--copy", "Alpha", "--to", notes}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "This file isn't a Scrivane library. Select another flie.\n");
}

TEST_F(CommandLine, WithoutLibraryTheCurrentOneIsUsed) {
    // With no --library and no current library, both --list and --new are refused, each with its
    // own hint; once a current library is set, --list works without --library.
    CliResult r = run({"--list"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "scriv1: There is no file open. Give --library PATH, or create one with --new.\n");
    r = run({"--new"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "scriv1: There is no file open. Give --library PATH.\n");
    setCurrentLibrary(lib);
    r = run({"--list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Alpha\nalpha\nbeta\n");
}

// --help exits 0 and names every option. Each bad call below exits 2, with the prefix, the usage
// and the help hint on standard error: a library with no command, two commands, a retrieve with no
// title, a copy with no --to, --move with no copy, and an unknown option.
TEST_F(CommandLine, HelpListsEveryCommandAndBadArgumentsGiveTheUsage) {
    CliResult r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (const char* command :
         {"--library PATH", "--new", "--list", "--retrieve TITLE", "--preview TITLE", "--store TITLE",
          "--description TEXT", "--delete TITLE", "--copy TITLE", "--to PATH", "--move", "standard input"})
        EXPECT_TRUE(r.out.contains(command)) << command;
    for (const QStringList& args :
         {QStringList{"--library", "x"}, QStringList{"--list", "--new"}, QStringList{"--retrieve"},
          QStringList{"--copy", "a"}, QStringList{"--list", "--move"}, QStringList{"--bogus"}}) {
        r = run(args);
        EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith("scriv1: ")) << r.err.constData();
        EXPECT_TRUE(r.err.contains("\nusage: scriv1 ")) << r.err.constData();
        EXPECT_TRUE(r.err.endsWith("Try 'scriv1 --help' for more information.\n")) << r.err.constData();
        EXPECT_EQ(r.out, "");
    }
    // Empty arguments and -Embedding do not count as a command line.
    EXPECT_FALSE(isCommandLine({}));
    EXPECT_FALSE(isCommandLine({"-Embedding"}));
    EXPECT_TRUE(isCommandLine({"--list"}));
    EXPECT_TRUE(isCommandLine({"--help"}));
}

// A module, a binary picture header and an empty file lack the library header. Every command must
// refuse each of them with status 1 and leave both the file and the destination untouched.
TEST_F(CommandLine, EveryCommandRefusesAFileThatIsNoLibrary) {
    const QString other = dir.path("other.svl");
    writeBytes(other, kHeader);
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"Module1.bas", "Attribute VB_Name = \"Module1\"\r\nOption Explicit\r\n"},
        {"picture.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"empty.svl", ""},
    };
    for (const auto& f : files) {
        const QString path = dir.path(QString::fromLatin1(f.name));
        writeBytes(path, f.bytes);
        for (const QStringList& command :
             {QStringList{"--list"}, QStringList{"--retrieve", "x"}, QStringList{"--preview", "x"},
              QStringList{"--store", "x"}, QStringList{"--delete", "x"},
              QStringList{"--copy", "x", "--to", other}}) {
            const CliResult r = run(QStringList{"--library", path} + command, "code\n");
            EXPECT_EQ(r.status, 1) << f.name << command.join(' ').toStdString();
            EXPECT_EQ(r.err, "scriv1: " + path.toUtf8() + ": This is not a Scrivane Library\n");
            EXPECT_EQ(readBytes(path), f.bytes);
        }
    }
    EXPECT_EQ(readBytes(other), kHeader);
    // A copy to a file that is no library keeps the window's message.
    const CliResult r = run(with({"--copy", "beta", "--to", dir.path("Module1.bas")}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "This file isn't a Scrivane library. Select another flie.\n");
}

// Opening a FIFO for reading blocks until a writer appears, so this test would hang if any command
// opened the file before refusing it.
TEST_F(CommandLine, AFifoIsRefusedWithoutWaiting) {
    const QString fifo = dir.path("pipe.svl");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QStringList& command :
         {QStringList{"--list"}, QStringList{"--store", "x"}, QStringList{"--delete", "x"}}) {
        const CliResult r = run(QStringList{"--library", fifo} + command, "code");
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.startsWith("scriv1: " + fifo.toUtf8() + ": ")) << r.err.constData();
    }
    const CliResult r = run(with({"--copy", "beta", "--to", fifo}));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.startsWith("scriv1: " + fifo.toUtf8() + ": ")) << r.err.constData();
}

// Writes to /dev/full fail as if the disk were full; the lost listing must be reported on standard
// error with status 1.
TEST_F(CommandLine, OutputLostToAFullDeviceIsAnError) {
    std::FILE* full = std::fopen("/dev/full", "w");
    if (!full)
        GTEST_SKIP() << "no /dev/full";
    std::FILE* err = std::tmpfile();
    std::FILE* in = std::tmpfile();
    int status = 0;
    {
        vb::testing::ScriptedPorts ports;
        status = runCommandLine(with({"--list"}), full, err, in);
    }
    std::fclose(full);
    std::fclose(in);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(drain(err), "scriv1: standard output: Disk full\n");
}

// Valid UTF-8 input is taken as UTF-8, and anything else as the ANSI code page; both cases
// retrieve the same UTF-8 text. The library file holds the code-page bytes, and the stored block
// has an empty description.
TEST_F(CommandLine, StandardInputIsUtf8OrElseAnsiAndMustFitTheCodePage) {
    const struct {
        const char* title;
        QByteArray input;
        QByteArray retrieved; // UTF-8
    } cases[] = {
        {"utf8", "caf\xc3\xa9 \xc2\xab\xe2\x82\xac\xc2\xbb\n",
         "caf\xc3\xa9 \xc2\xab\xe2\x82\xac\xc2\xbb\r\n"},
        {"ansi", "caf\xe9 \xab\x80\xbb\r\n", "caf\xc3\xa9 \xc2\xab\xe2\x82\xac\xc2\xbb\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(with({"--store", c.title}), c.input).status, 0) << c.title;
        EXPECT_EQ(run(with({"--retrieve", c.title})).out, c.retrieved) << c.title;
    }
    EXPECT_TRUE(readBytes(lib).contains("Start=ansi\r\n\r\nTime="));
    EXPECT_TRUE(readBytes(lib).contains("\r\ncaf\xe9 \xab\x80\xbb\r\nEnd=ansi\r\n"));

    // Text the page cannot hold is refused, naming its first such character; nothing is written.
    const QByteArray before = readBytes(lib);
    const struct {
        QStringList args;
        QByteArray input, named;
    } refused[] = {
        {{"--store", "\xe4\xb8\xad\xe5\x9b\xbd"}, "x", "\xe4\xb8\xad"},
        {{"--store", "t", "--description", "a \xe2\x86\x92 b"}, "x", "\xe2\x86\x92"},
        {{"--store", "t"}, "ok\n\xf0\x9f\x98\x80 \xe4\xb8\xad\n", "\xf0\x9f\x98\x80"},
    };
    // A title, a description or a code line holding characters the page cannot represent is
    // refused, and the library is left unchanged.
    for (const auto& c : refused) {
        const CliResult r = run(with(c.args), c.input);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(c.named)) << r.err.constData();
    }
    EXPECT_EQ(readBytes(lib), before);
    // "?" in a library is no title the page cannot hold.
    writeBytes(lib, kHeader + "Start=??\r\n\r\nTime=t\r\nother\r\nEnd=??\r\n");
    // The block's title is two question marks, and the requested title is two characters outside
    // the page; the retrieve must fail and print nothing rather than match them.
    CliResult r = run(with({"--retrieve", "\xe4\xb8\xad\xe5\x9b\xbd"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
}

// A terminal as standard input for --store is a usage error with status 2: nothing is printed on
// standard output, the library is unchanged, and the message mentions standard input.
TEST_F(CommandLine, StoreRefusesATerminalOnStandardInput) {
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        GTEST_SKIP() << "no pseudo-terminal";
    // The slave end of the pseudo-terminal is opened as the command's input. The master is closed
    // after the run.
    std::FILE* tty = ::fdopen(slave, "r");
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const QByteArray before = readBytes(lib);
    int status = 0;
    {
        vb::testing::ScriptedPorts ports;
        status = runCommandLine(with({"--store", "typed"}), out, err, tty);
    }
    std::fclose(tty);
    ::close(master);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(drain(out), "");
    EXPECT_TRUE(drain(err).contains("standard input"));
    EXPECT_EQ(readBytes(lib), before);
}

// The library ends partway through a block that has no End line. Retrieving that block fails,
// while deleting it removes the partial block and leaves the earlier block byte for byte.
TEST_F(CommandLine, DeleteRemovesABlockACrashLeftWithoutItsEnd) {
    writeBytes(lib,
               kHeader +
                   "Start=beta\r\nb\r\nTime=t\r\nx = 1\r\nEnd=beta\r\nStart=cut\r\nd\r\nTime=t\r\nhalf a li");
    EXPECT_EQ(run(with({"--retrieve", "cut"})).status, 1);
    const CliResult r = run(with({"--delete", "cut"}));
    EXPECT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(readBytes(lib), kHeader + "Start=beta\r\nb\r\nTime=t\r\nx = 1\r\nEnd=beta\r\n");
}

} // namespace
