// The command-line forms, run in process with captured streams.
#include "platform/testing/scripted_ports.h"
#include "scriv1/library/command_line.h"
#include "scriv1/library/library_file.h"
#include "scriv1/library/settings.h"
#include "test_util.h"

#include <cstdio>

using namespace scriv1;
using namespace scriv1::testing;

namespace {

struct CliResult {
    int status = 0;
    QByteArray out, err;
};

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

CliResult run(const QStringList& args, const QByteArray& input = {}) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::FILE* in = std::tmpfile();
    std::fwrite(input.constData(), 1, size_t(input.size()), in);
    std::rewind(in);
    CliResult r;
    {
        vb::testing::ScriptedPorts ports; // ends of the program are recorded, not taken
        r.status = runCommandLine(args, out, err, in);
    }
    std::fclose(in);
    r.out = drain(out);
    r.err = drain(err);
    return r;
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        lib = dir.path("code.svl");
        writeBytes(lib, kHeader + "Start=beta\r\nb\r\nTime=1/1/96 9:00:00 AM\r\nx = 1   \r\nEnd=beta\r\n"
                                  "Start=Alpha\r\na & b\r\nTime=1/2/96\r\n\r\nEnd=Alpha\r\n"
                                  "Start=alpha\r\n\r\nTime=t\r\nsmall\r\nEnd=alpha\r\n");
    }
    QStringList with(QStringList args) const { return QStringList{"--library", lib} + args; }
    TempFolder dir;
    QString lib;
};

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

TEST_F(CommandLine, MessagesGoToStandardErrorWithStatusOne) {
    const struct {
        QStringList args;
        QByteArray err;
    } cases[] = {
        {{"--retrieve", ""}, "You must select an item to retrieve.\n"},
        {{"--preview", ""}, "You must select an item to preview.\n"},
        {{"--retrieve", "gone"},
         "Sub Retrieve has returned the following error message: Can't find selected code.. Please record "
         "this error "
         "message along with what you were doing when it happened and report it.\n"},
        {{"--preview", "gone"},
         "While finding the code Scrivane has returned the following error message: End of file reached.. "
         "Please "
         "record this error message along with what you were doing when it happened and report it.\n"},
        {{"--store", "  beta "}, "'beta' has already been used. Try another title.\n"},
        {{"--store", "   "}, "You must enter a title\n"},
        {{"--new"}, "This file already exists.\n"},
        {{"--copy", "beta", "--to", "/nonexistent/x.svl"},
         "Sub SeeIfSVL has returned the following error message: Path not found. Please record this error "
         "message "
         "along with what you were doing when it happened and report it.\n"},
    };
    const QByteArray before = readBytes(lib);
    for (const auto& c : cases) {
        const CliResult r = run(with(c.args), "code");
        EXPECT_EQ(r.status, 1) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err) << c.args.join(' ').toStdString();
    }
    EXPECT_EQ(readBytes(lib), before);
}

TEST_F(CommandLine, StoreDeleteCopyMove) {
    CliResult r = run(with({"--store", " New ", "--description", "the desc"}), "line 1\nline 2\n");
    EXPECT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(run(with({"--retrieve", "New"})).out, "line 1\r\nline 2\r\n");
    EXPECT_EQ(run(with({"--preview", "New"})).out.split('\n')[1], "the desc");

    const QString other = dir.path("other.svl");
    EXPECT_EQ(run({"--library", other, "--new"}).status, 0);
    EXPECT_EQ(readBytes(other), kHeader);
    EXPECT_EQ(Code(), other) << "a new library becomes the current one";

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
    r = run(with({"--copy", "Alpha", "--to", notes}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "This file isn't a Scrivane library. Select another flie.\n");
}

TEST_F(CommandLine, WithoutLibraryTheCurrentOneIsUsed) {
    CliResult r = run({"--list"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "There is no file open.\n");
    setCurrentLibrary(lib);
    r = run({"--list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Alpha\nalpha\nbeta\n");
}

TEST_F(CommandLine, BadArgumentsAreRefused) {
    for (const QStringList& args :
         {QStringList{"--library", "x"}, QStringList{"--list", "--new"}, QStringList{"--retrieve"},
          QStringList{"--copy", "a"}, QStringList{"--list", "--move"}, QStringList{"--bogus"}}) {
        const CliResult r = run(args);
        EXPECT_EQ(r.status, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith("scriv1: ")) << r.err.constData();
    }
    EXPECT_FALSE(isCommandLine({}));
    EXPECT_FALSE(isCommandLine({"-Embedding"}));
    EXPECT_TRUE(isCommandLine({"--list"}));
}

} // namespace
