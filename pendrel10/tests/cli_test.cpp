// The command-line form: pendrel10 --about-form PROJECT.vbp --title T --author A --comment C --options N
#include "pendrel10/tests/test_support.h"

#include <QDate>
#include <QProcess>

#include <sys/stat.h>

namespace {

struct Outcome {
    int exitCode = -1;
    QByteArray out, err;
};

// Runs the program; `stdoutFile` replaces its standard output (/dev/full). A run that does not end
// within 30 s is a failure (and is killed), so a file waited on cannot hang the test.
Outcome run(const QStringList& args, const QString& folder, const QString& stdoutFile = {}) {
    QProcess p;
    p.setWorkingDirectory(folder);
    if (!stdoutFile.isEmpty())
        p.setStandardOutputFile(stdoutFile);
    p.start(pendrel::testing::binDir() + QStringLiteral("/pendrel10"), args);
    EXPECT_TRUE(p.waitForFinished(30000)) << args.join(' ').toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        write(dir.filePath("Billing.vbp"),
              "Type=Exe\r\nForm=FrmAproposA.frm\r\nModule=Module1; Module1.bas\r\n");
        write(dir.filePath("FrmAproposA.frm"), "VERSION 4.00\r\nAttribute VB_Name = \"FrmAproposA\"\r\n");
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(CliTest, PrintsTheGeneratedFormAsFormFileText) {
    const Outcome r = run({"--about-form", "Billing.vbp", "--title", "Facturation 2.0", "--author",
                           "Jeanne Dupont", "--comment", "Gestion des factures", "--options", "2"},
                          dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty());
    const QString text = QString::fromUtf8(r.out);
    // The next free name after the project's own FrmAproposA.
    EXPECT_TRUE(text.startsWith("VERSION 4.00\r\nBegin VB.Form FrmAproposB \r\n"))
        << text.left(80).toStdString();
    EXPECT_TRUE(text.contains("   Appearance      =   0  'Flat\r\n"));
    EXPECT_TRUE(text.contains("      Caption         =   \"Facturation 2.0\"\r\n"));
    EXPECT_TRUE(
        text.contains(QStringLiteral("Copyright © %1 Jeanne Dupont").arg(QDate::currentDate().year())));
    EXPECT_EQ(text.count("   Begin VB.Label lbltxt \r\n"), 9);
    EXPECT_TRUE(text.contains("   Begin VB.CommandButton cmdOk \r\n"));
    EXPECT_TRUE(text.contains("\r\nEnd\r\nAttribute VB_Name = \"FrmAproposB\"\r\n"));
    EXPECT_TRUE(text.contains("Private Sub cmdOk_Click()\r\n    Unload Me\r\nEnd Sub\r\n"));
    EXPECT_TRUE(text.contains("    GlobalMemoryStatus etat(0)\r\n"));
    EXPECT_FALSE(text.contains("Move (Screen.Width"));         // not centred
    EXPECT_FALSE(text.contains(u'\n' + QStringLiteral("\n"))); // every line ends CR LF
    // Nothing is written beside the project yet.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(CliTest, WrongArgumentsGiveTheUsageHintAndStatus2) {
    const QStringList good = {"--title", "T", "--author", "A", "--comment", "C"};
    const QList<QPair<QStringList, QString>> cases = {
        {QStringList{"--about-form", "Billing.vbp"} + good + QStringList{"--options", "16"},
         "--options must be"},
        {QStringList{"--about-form", "Billing.vbp"} + good + QStringList{"--options", "x"},
         "--options must be"},
        {QStringList{"--about-form", "Billing.vbp"} + good + QStringList{"--options", "-1"},
         "--options must be"},
        {QStringList{"--about-form", "Billing.vbp", "--title", "T", "--options", "1"}, "--author is missing"},
        {QStringList{"--about-form", "Billing.vbp", "--colour", "red"}, "unknown option \"--colour\""},
        {QStringList{"--about-form", "Billing.vbp"} + good + QStringList{"--options"},
         "--options needs a value"},
        {QStringList{"--about-form"}, "--about-form needs the project file"},
        {QStringList{"--frobnicate"}, "unknown command \"--frobnicate\""},
        {QStringList{"--help", "--about-form"}, "unknown command \"--help\""},
        {QStringList{}, "no command given"},
    };
    for (const auto& [args, message] : cases) {
        const Outcome r = run(args, dir.path());
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        const QString err = QString::fromUtf8(r.err);
        EXPECT_TRUE(err.startsWith("pendrel10: " + message)) << r.err.toStdString();
        EXPECT_TRUE(err.contains("\nusage: pendrel10 --about-form PROJECT.vbp")) << r.err.toStdString();
        EXPECT_TRUE(err.endsWith("Try 'pendrel10 --help' for more.\n")) << r.err.toStdString();
    }
}

TEST_F(CliTest, HelpExplainsEveryValueAndOptionBit) {
    const Outcome r = run({"--help"}, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.isEmpty());
    const QString help = QString::fromUtf8(r.out);
    for (const char* word : {"--about-form PROJECT.vbp", "--title", "--author", "--comment", "--options",
                             "1  three-dimensional", "2  system information", "4  the form centres",
                             "8  the title in bold", "from 0 to 15", "standard input", "Exit status"})
        EXPECT_TRUE(help.contains(QLatin1String(word))) << word;
}

// Faults with files and output: exit status 1, "pendrel10: FILE: cause", nothing on standard
// output, never a wait.
TEST_F(CliTest, FileFaultsNameTheFileAndTheCause) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("Pipe.vbp")).constData(), 0600), 0);
    QDir(dir.path()).mkdir("Folder.vbp");
    write(dir.filePath("Picture.vbp"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01", 20));
    const QStringList values = {"--title", "T", "--author", "A", "--comment", "C", "--options", "3"};
    struct Case {
        QString project, cause;
    };
    const QList<Case> cases = {
        {"Missing.vbp", "File not found"},
        {"nowhere/Missing.vbp", "Path not found"},
        {"Pipe.vbp", "not a regular file"},
        {"Folder.vbp", "Path/File access error"},
        {"Picture.vbp", "Not a text file (a project file (.vbp) is expected)"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(QStringList{"--about-form", c.project} + values, dir.path());
        EXPECT_EQ(r.exitCode, 1) << c.project.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        const QString err = QString::fromUtf8(r.err);
        EXPECT_TRUE(err.startsWith("pendrel10: " + c.project + ": ")) << r.err.toStdString();
        EXPECT_TRUE(err.contains(c.cause, Qt::CaseInsensitive)) << r.err.toStdString();
        EXPECT_TRUE(err.endsWith(u'\n'));
    }
}

TEST_F(CliTest, OutputLostToAFullDiskIsAnError) {
    for (const QStringList& args : {QStringList{"--about-form", "Billing.vbp", "--title", "T", "--author",
                                                "A", "--comment", "C", "--options", "0"},
                                    QStringList{"--help"}}) {
        const Outcome r = run(args, dir.path(), "/dev/full");
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_EQ(r.err, "pendrel10: standard output: Disk full\n");
    }
}
