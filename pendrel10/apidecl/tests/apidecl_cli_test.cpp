// pendrel10 --api-list KIND [--filter TEXT] and --api-declare KIND NAME (--public | --private), run
// as the program: over the built catalogue (compared with the composer) and over the small
// fixture catalogue beside a copy of the program (exact bytes).
#include "pendrel10/apidecl/apidecl.h"
#include "pendrel10/apidecl/tests/api_fixture.h"

#include <QProcess>

using namespace pendrel;

namespace {

// The exit code stays -1 unless the program ended normally, so a crash or a killed run can never
// pass an expectation of 0, 1 or 2.
struct Outcome {
    int exitCode = -1;
    QByteArray out, err;
};

// Runs the program and waits up to thirty seconds for it. When stdoutFile is given, standard
// output goes into that file instead of the pipe, so out comes back empty and only the exit code
// and err show what happened.
Outcome run(const QString& program, const QStringList& args, const QString& stdoutFile = {}) {
    QProcess p;
    if (!stdoutFile.isEmpty())
        p.setStandardOutputFile(stdoutFile);
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(30000)) << args.join(' ').toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// The program as built, run in place. The ApiCliBuiltCatalogue tests compare its output with what
// the library reads from builtCatalogue(), so both must read the same catalogue.
QString builtProgram() {
    return pendrel::testing::binDir() + QStringLiteral("/pendrel10");
}

// The three kinds each built-catalogue test walks; apiKindWord turns each into the word the
// command line takes.
const ApiKind kKinds[] = {ApiKind::Functions, ApiKind::Constants, ApiKind::Structures};

// Opens the built catalogue in this process, so the expected output comes from ApiList and
// composeDeclaration rather than from written-out text.
class ApiCliBuiltCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        ws = dbengine::DBEngine::CreateWorkspace("PendrelWk", "Admin", "");
        db = ws->OpenDatabase(pendrel::testing::builtCatalogue(), false, true);
    }
    std::shared_ptr<dbengine::Workspace> ws;
    std::shared_ptr<dbengine::Database> db;
};

// The program copied into a folder of its own, with the fixture catalogue beside it.
class ApiCliFixture : public ::testing::Test {
protected:
    // The copy gets the owner's read, write and execute permissions so it can be run from the
    // temporary folder, next to the pendrel10.dat that makeApiFixture writes.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        pendrel::testing::makeApiFixture(dir.path());
        program = dir.filePath("pendrel10");
        ASSERT_TRUE(QFile::copy(builtProgram(), program));
        QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QTemporaryDir dir;
    QString program;
};

// Every argument error prints "pendrel10: <why>" on one line, followed by exactly these three
// lines on standard error.
const char kUsageTail[] =
    "usage: pendrel10 --api-list functions|constants|structures [--filter TEXT]\n"
    "       pendrel10 --api-declare functions|constants|structures NAME (--public | --private)\n"
    "Try 'pendrel10 --help' for more.\n";

} // namespace

TEST_F(ApiCliBuiltCatalogue, ListsTheNamesInListOrderOnePerLine) {
    for (ApiKind kind : kKinds) {
        SCOPED_TRACE(apiKindWord(kind).toStdString());
        const ApiList list = ApiList::read(*db, apiListSource(kind, false));
        // An empty list would put name(0) out of range below and leave the comparisons with
        // nothing to check.
        ASSERT_GT(list.size(), 0);
        const Outcome all = run(builtProgram(), {"--api-list", apiKindWord(kind)});
        EXPECT_EQ(all.exitCode, 0);
        EXPECT_EQ(all.err, QByteArray());
        // The names come in list order, each ended by '\n' and written as UTF-8, so a list of N
        // names gives N lines with a final newline.
        EXPECT_EQ(all.out, (list.names().join('\n') + '\n').toUtf8());

        // A filter: the names holding the text in any letter case, as the window's filter box.
        const QString text = list.name(0).mid(1, 3).toLower();
        // The text above is letters two to four of the first name, in lower case. For a first name
        // GetTickCount it is "ett". The expected lines come from ApiList::filter, the match the
        // program must apply as well.
        QString expected;
        for (int row : list.filter(text))
            expected += list.name(row) + '\n';
        const Outcome filtered = run(builtProgram(), {"--api-list", apiKindWord(kind), "--filter", text});
        EXPECT_EQ(filtered.exitCode, 0);
        EXPECT_EQ(filtered.out, expected.toUtf8());
        // This holds only if the filter keeps list order and the first name matches its own
        // letters, so the loop can't pass on an empty result.
        EXPECT_TRUE(expected.startsWith(list.name(0) + '\n'));
    }
    // A filter that matches nothing still succeeds: exit code 0 and no output at all.
    const Outcome none = run(builtProgram(), {"--api-list", "constants", "--filter", "no such name at all"});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, QByteArray());
}

TEST_F(ApiCliBuiltCatalogue, DeclaresExactlyWhatTheWindowAppends) {
    for (ApiKind kind : kKinds) {
        const ApiList list = ApiList::read(*db, apiListSource(kind, false));
        // The first and last row of each list, each in both scopes.
        for (qsizetype row : {qsizetype(0), list.size() - 1}) {
            for (bool isPublic : {true, false}) {
                SCOPED_TRACE(list.name(row).toStdString());
                const QString expected = composeDeclaration(*db, apiQueryName(kind, false), list.id(row),
                                                            list.name(row), isPublic);
                // The name as listed, and in another letter case.
                for (const QString& name : {list.name(row), list.name(row).toLower()}) {
                    // The output carries the name as listed even when it is typed in lower case,
                    // because the expected text is composed from list.name(row).
                    const Outcome o = run(builtProgram(), {"--api-declare", apiKindWord(kind), name,
                                                           isPublic ? "--public" : "--private"});
                    EXPECT_EQ(o.exitCode, 0);
                    EXPECT_EQ(o.err, QByteArray());
                    EXPECT_EQ(o.out, expected.toUtf8());
                }
            }
        }
    }
}

TEST_F(ApiCliFixture, DeclarationsAreExactToTheByte) {
    struct Case {
        QStringList args;
        QByteArray out;
    };
    // The declarations end in CRLF and the lists end in LF. "wm_close" comes out as WM_CLOSE.
    // NOMEMBERS is still listed although its member rows were deleted.
    const Case cases[] = {
        {{"--api-declare", "structures", "POINTAPI", "--public"},
         "Public Type POINTAPI\r\n    x As Long\r\n    y As Long\r\n End Type\r\n"},
        {{"--api-declare", "constants", "wm_close", "--private"}, "Private const WM_CLOSE=&H10\r\n"},
        {{"--api-declare", "functions", "GetWindowText", "--private"},
         "Private Declare Function GetWindowText Lib \"user32\" Alias \"GetWindowTextA\" (ByVal hwnd As "
         "Long, "
         "ByVal lpString As String, ByVal cch As Long) As Long\r\n"},
        {{"--api-list", "functions", "--filter", "WINDOW"}, "GetWindow\nGetWindowText\n"},
        {{"--api-list", "structures"}, "NOMEMBERS\nPOINTAPI\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Outcome o = run(program, c.args);
        EXPECT_EQ(o.exitCode, 0);
        EXPECT_EQ(o.out, c.out);
    }
}

// Each failure exits 1 and leaves standard output empty, so no partial declaration is written.
TEST_F(ApiCliFixture, AnEntryThatIsMissingOrCannotBeComposedFails) {
    struct Case {
        QStringList args;
        QByteArray err;
    };
    const Case cases[] = {
        {{"--api-declare", "functions", "NoSuchApi", "--public"},
         "pendrel10: no entry \"NoSuchApi\" among the functions\n"},
        // A name of another list is not found in this one; a part of a name is no name.
        {{"--api-declare", "constants", "POINTAPI", "--public"},
         "pendrel10: no entry \"POINTAPI\" among the constants\n"},
        {{"--api-declare", "functions", "GetWindowT", "--public"},
         "pendrel10: no entry \"GetWindowT\" among the functions\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Outcome o = run(program, c.args);
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_EQ(o.out, QByteArray());
        EXPECT_EQ(o.err, c.err);
    }
    // NOMEMBERS is in the list, but the fixture removed its member rows. Composing it therefore
    // fails, and the message starts with the name.
    const Outcome empty = run(program, {"--api-declare", "structures", "NOMEMBERS", "--private"});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_EQ(empty.out, QByteArray());
    EXPECT_TRUE(empty.err.startsWith("pendrel10: NOMEMBERS: ")) << empty.err.toStdString();

    // Without the catalogue beside the program, even listing fails, and the message names the
    // catalogue's full path.
    QFile::remove(dir.filePath("pendrel10.dat"));
    const Outcome missing = run(program, {"--api-list", "functions"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.startsWith("pendrel10: " + dir.filePath("pendrel10.dat").toUtf8() + ": "))
        << missing.err.toStdString();
}

TEST_F(ApiCliFixture, WrongArgumentsShowTheUsageAndExit2) {
    struct Case {
        QStringList args;
        const char* why;
    };
    // Kind words and the scope options must be given exactly as written ("Functions" and
    // "--Public" are refused), unlike entry names. Anything after a complete command is an
    // unexpected argument.
    const Case cases[] = {
        {{"--api-list"}, "--api-list needs functions, constants or structures"},
        {{"--api-list", "types"}, "\"types\" is not functions, constants or structures"},
        {{"--api-list", "Functions"}, "\"Functions\" is not functions, constants or structures"},
        {{"--api-list", "functions", "--filter"}, "--filter needs a text"},
        {{"--api-list", "functions", "--grep", "x"}, "unknown option \"--grep\""},
        {{"--api-list", "functions", "--filter", "a", "b"}, "unexpected argument \"b\""},
        {{"--api-declare", "functions"}, "--api-declare needs the entry's NAME"},
        {{"--api-declare", "functions", "GetTickCount"}, "--api-declare needs --public or --private"},
        {{"--api-declare", "functions", "GetTickCount", "--Public"},
         "\"--Public\" is not --public or --private"},
        {{"--api-declare", "functions", "GetTickCount", "--public", "--private"},
         "unexpected argument \"--private\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Outcome o = run(program, c.args);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_EQ(o.out, QByteArray());
        EXPECT_EQ(o.err, QByteArray("pendrel10: ") + c.why + "\n" + kUsageTail);
    }
}

TEST_F(ApiCliFixture, OutputThatCannotBeWrittenFails) {
    for (const QStringList& args : {QStringList{"--api-list", "constants"},
                                    QStringList{"--api-declare", "constants", "MAX_PATH", "--public"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        // Writes to /dev/full fail for lack of space, so the program must check its output and
        // exit 1 rather than 0.
        const Outcome o = run(program, args, "/dev/full");
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_TRUE(o.err.startsWith("pendrel10: standard output: ")) << o.err.toStdString();
    }
}
