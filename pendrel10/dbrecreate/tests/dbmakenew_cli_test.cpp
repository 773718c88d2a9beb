// pendrel10 --dbmakenew FILE, run as a program: exactly the function's text on standard output
// (UTF-8, CR LF kept, no final line end), the engine's description and exit 1 for a file it cannot
// read, the usage and exit 2 for wrong arguments.
#include "pendrel10/dbrecreate/dbmakenew.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The built program is found through VBSUITE_BIN_DIR, the fixtures through VBSUITE_SOURCE_DIR.
QString program() {
    return qEnvironmentVariable("VBSUITE_BIN_DIR") + QStringLiteral("/pendrel10");
}

QString accessFile(const char* name) {
    return qEnvironmentVariable("VBSUITE_SOURCE_DIR") + QStringLiteral("/tests/data/access/") +
           QString::fromLatin1(name);
}

// status is the exit code, or -1 when the process did not exit normally.
struct Outcome {
    int status;
    QByteArray out, err;
};

Outcome run(const QStringList& args) {
    QProcess p;
    p.start(program(), args);
    // A run that does not finish within a minute fails the test but still returns whatever output
    // was read.
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

TEST(DbMakeNewCommand, WritesExactlyTheFunctionAsUtf8) {
    // Checked for both an .mdb and an .accdb fixture.
    for (const char* file : {"nwind.mdb", "ASampleDatabase.accdb"}) {
        const Outcome r = run({QStringLiteral("--dbmakenew"), accessFile(file)});
        EXPECT_EQ(r.status, 0) << file;
        EXPECT_EQ(r.err, QByteArray()) << file;
        // The program's output must equal the in-process generator's text encoded as UTF-8, byte
        // for byte.
        EXPECT_EQ(r.out, pendrel::CreateFunctionDBMakeNewMDB(accessFile(file)).toUtf8()) << file;
        // CR LF followed by End Function with nothing after shows the final line gets no line end.
        EXPECT_TRUE(r.out.endsWith("\r\nEnd Function")) << file;
    }
    // The table name with a non-ASCII letter arrives as UTF-8.
    EXPECT_TRUE(run({QStringLiteral("--dbmakenew"), accessFile("nwind.mdb")})
                    .out.contains("set td=DB.createtabledef(\"Ums\xc3\xa4tze\")\r\n"));
}

TEST(DbMakeNewCommand, AFileItCannotReadGivesTheEngineErrorAndNoOutput) {
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.mdb"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A plain text file with an .mdb name exercises the unrecognised-format error.
    f.write("not a database\r\n");
    f.close();
    struct Case {
        QString file;
        QByteArray err;
    };
    const Case cases[] = {
        {dir.filePath(QStringLiteral("missing.mdb")),
         "pendrel10: Could not find file '" + dir.filePath(QStringLiteral("missing.mdb")).toUtf8() + "'.\n"},
        {text, "pendrel10: Unrecognized database format '" + text.toUtf8() + "'.\n"},
        {accessFile("runaway.mdb"),
         "pendrel10: Can't open database 'runaway.mdb'. The file may be damaged.\n"},
        {accessFile("endless-indexes.mdb"),
         "pendrel10: Can't open database 'endless-indexes.mdb'. The file may be damaged.\n"},
    };
    for (const Case& c : cases) {
        const Outcome r = run({QStringLiteral("--dbmakenew"), c.file});
        EXPECT_EQ(r.status, 1) << c.file.toStdString();
        EXPECT_EQ(r.out, QByteArray()) << c.file.toStdString();
        // Standard error is compared whole: the program prefix, the engine's description and one
        // newline.
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(DbMakeNewCommand, WrongArgumentsGiveTheUsage) {
    // The same usage text follows the reason line in every argument error.
    const QByteArray usage = "usage: pendrel10 --dbmakenew FILE\nTry 'pendrel10 --help' for more.\n";
    struct Case {
        QStringList args;
        QByteArray why;
    };
    const Case cases[] = {
        {{QStringLiteral("--dbmakenew")}, "pendrel10: --dbmakenew needs the database FILE\n"},
        {{QStringLiteral("--dbmakenew"), QStringLiteral("a.mdb"), QStringLiteral("b.mdb")},
         "pendrel10: unexpected argument \"b.mdb\"\n"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, QByteArray());
        EXPECT_EQ(r.err, c.why + usage);
    }
}

TEST(DbMakeNewCommand, OutputLostToAFullDiskIsAFailure) {
    QProcess p;
    // Writes to /dev/full fail for lack of space, so only the output step fails, and the run must
    // then exit 1 with the standard-output prefix.
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(program(), {QStringLiteral("--dbmakenew"), accessFile("DateTestDatabase.mdb")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().startsWith("pendrel10: standard output: "));
}

} // namespace
