// The command-line form: pendrel10 --about-form PROJECT.vbp --title T --author A --comment C --options N
#include "pendrel10/tests/test_support.h"
#include "platform/core/codec.h"
#include "shared/vbproject/project.h"

#include <QDate>
#include <QDirIterator>
#include <QMap>
#include <QProcess>

#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Result of one run: exitCode stays -1 unless the process ended normally, so a crash or a kill
// never passes for status 0, 1 or 2; out and err hold all that was captured from the two streams.
struct Outcome {
    int exitCode = -1;
    QByteArray out, err;
};

// Runs the program; `stdoutFile` replaces its standard output (/dev/full). A run that does not end
// within 30 s is a failure (and is killed), so a file waited on cannot hang the test.
Outcome run(const QStringList& args, const QString& folder, const QString& stdoutFile = {}) {
    QProcess p;
    p.setWorkingDirectory(folder);
    // With a file given, standard output goes to that file, so the returned out is empty.
    if (!stdoutFile.isEmpty())
        p.setStandardOutputFile(stdoutFile);
    // The binary is found in the test binaries' folder, but relative names in args resolve against
    // `folder`, the test's temporary directory.
    p.start(pendrel::testing::binDir() + QStringLiteral("/pendrel10"), args);
    // On a timeout or a failed start the command line is reported with the failure, and the
    // outcome is still returned with whatever was captured.
    EXPECT_TRUE(p.waitForFinished(30000)) << args.join(' ').toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// Creates or truncates `path` so that it holds exactly `bytes`; a failed open marks the test
// failed and returns from this helper only.
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every file below `folder` (relative path -> bytes), so a run that should change nothing can be
// compared with the folder before it.
QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    // Hidden and system entries and subfolders are included, so any leftover file, even a dotted
    // one in a subfolder, shows up as a difference.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        // Keys are relative to the folder, so snapshots compare by name; a file that cannot be
        // opened is recorded as "?" instead of being left out.
        files.insert(QDir(folder).relativeFilePath(path), f.open(QIODevice::ReadOnly) ? f.readAll() : "?");
    }
    return files;
}

// The files that differ between two snapshots, by name ("" when none).
QString changedFiles(const QMap<QString, QByteArray>& now, const QMap<QString, QByteArray>& expected) {
    QStringList names;
    // First pass: names present now whose bytes differ, or that are new.
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (!expected.contains(it.key()) || expected[it.key()] != it.value())
            names << it.key();
    // Second pass: names that are only in `expected` are marked; for example, a new X.frm and a
    // deleted Y.frm give "X.frm, Y.frm (gone)".
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        if (!now.contains(it.key()))
            names << it.key() + " (gone)";
    return names.join(", ");
}

// An unreadable or missing file gives an empty array, so it compares equal to an empty file.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The four required values, for tests where the form's content does not matter; options 0 sets
// none of the option bits.
const QStringList kValues = {"--title", "T", "--author", "A", "--comment", "C", "--options", "0"};

class CliTest : public ::testing::Test {
protected:
    // Before each test, writes a project that lists one form, FrmAproposA, and one module, with CR
    // LF line endings, so the next free form name is FrmAproposB.
    void SetUp() override {
        write(dir.filePath("Billing.vbp"),
              "Type=Exe\r\nForm=FrmAproposA.frm\r\nModule=Module1; Module1.bas\r\n");
        write(dir.filePath("FrmAproposA.frm"), "VERSION 4.00\r\nAttribute VB_Name = \"FrmAproposA\"\r\n");
        write(dir.filePath("Module1.bas"), "Attribute VB_Name = \"Module1\"\r\n");
    }
    // Deleted with its contents when the fixture is destroyed; every test body runs inside it.
    QTemporaryDir dir;
};

} // namespace

TEST_F(CliTest, AddsTheFormAndPrintsItsFile) {
    // Option 2 is the system-information bit, so the form carries the GlobalMemoryStatus code and
    // none of the centring code checked below.
    const Outcome r = run({"--about-form", "Billing.vbp", "--title", "Facturation 2.0", "--author",
                           "Jeanne Dupont", "--comment", "Gestion des factures", "--options", "2"},
                          dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty());
    const QString text = QString::fromUtf8(r.out);
    // The next free name after the project's own FrmAproposA.
    EXPECT_TRUE(text.startsWith("VERSION 4.00\r\nBegin VB.Form FrmAproposB \r\n"))
        << text.left(80).toStdString();
    // Appearance is 0 (Flat) because bit 1, three-dimensional, is not set in 2.
    EXPECT_TRUE(text.contains("   Appearance      =   0  'Flat\r\n"));
    EXPECT_TRUE(text.contains("      Caption         =   \"Facturation 2.0\"\r\n"));
    EXPECT_TRUE(
        text.contains(QStringLiteral("Copyright © %1 Jeanne Dupont").arg(QDate::currentDate().year())));
    // Nine labels share the name lbltxt, a control array that the sample test reads back by index,
    // 0 to 8.
    EXPECT_EQ(text.count("   Begin VB.Label lbltxt \r\n"), 9);
    EXPECT_TRUE(text.contains("   Begin VB.CommandButton cmdOk \r\n"));
    EXPECT_TRUE(text.contains("\r\nEnd\r\nAttribute VB_Name = \"FrmAproposB\"\r\n"));
    EXPECT_TRUE(text.contains("Private Sub cmdOk_Click()\r\n    Unload Me\r\nEnd Sub\r\n"));
    EXPECT_TRUE(text.contains("    GlobalMemoryStatus etat(0)\r\n"));
    EXPECT_FALSE(text.contains("Move (Screen.Width"));         // not centred
    EXPECT_FALSE(text.contains(u'\n' + QStringLiteral("\n"))); // every line ends CR LF
    // What is printed is the new form file, which is stored in the code page, "©" as one byte.
    const QByteArray file = bytesOf(dir.filePath("FrmAproposB.frm"));
    EXPECT_EQ(vb::fromAnsi(file), text);
    EXPECT_TRUE(file.contains("Copyright \xA9 "));
    // The new Form= line is appended after the project's last line, and the earlier lines stay
    // byte for byte.
    EXPECT_EQ(bytesOf(dir.filePath("Billing.vbp")),
              "Type=Exe\r\nForm=FrmAproposA.frm\r\nModule=Module1; Module1.bas\r\nForm=FrmAproposB.frm\r\n");
}

// Four runs on one project at once take turns: each exits 0 with its own form, every form is
// listed, and nothing else is left in the folder.
TEST_F(CliTest, ParallelRunsOnOneProjectLoseNothing) {
    // Three rounds, each in a fresh folder, give the four competing processes more than one chance
    // to collide.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir work;
        write(work.filePath("Billing.vbp"), "Type=Exe\r\nForm=FrmAproposA.frm\r\nModule=Module1; Module1.bas\r\n");
        write(work.filePath("FrmAproposA.frm"), "VERSION 4.00\r\nAttribute VB_Name = \"FrmAproposA\"\r\n");
        write(work.filePath("Module1.bas"), "Attribute VB_Name = \"Module1\"\r\n");
        std::vector<std::unique_ptr<QProcess>> runs;
        // All four are started before any is waited on, so their runs overlap on the same project
        // file.
        for (int i = 0; i < 4; ++i) {
            runs.push_back(std::make_unique<QProcess>());
            runs.back()->setWorkingDirectory(work.path());
            runs.back()->start(pendrel::testing::binDir() + QStringLiteral("/pendrel10"),
                               QStringList{"--about-form", "Billing.vbp"} + kValues);
        }
        QStringList printed;
        for (const auto& p : runs) {
            // A process that is not finished within 60 s ends the whole test.
            ASSERT_TRUE(p->waitForFinished(60000));
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
            const QByteArray out = p->readAllStandardOutput();
            // The name follows the 14 characters of "Begin VB.Form " and is 11 characters long,
            // the length of FrmAproposX; for example, "Begin VB.Form FrmAproposC " gives
            // FrmAproposC.
            const qsizetype at = out.indexOf("Begin VB.Form ");
            printed << QString::fromLatin1(out.mid(at + 14, 11));
        }
        // Sorting makes the check independent of which process got which name; four distinct
        // names, B to E, mean no two runs took the same one.
        printed.sort();
        EXPECT_EQ(printed, QStringList({"FrmAproposB", "FrmAproposC", "FrmAproposD", "FrmAproposE"}));
        const QMap<QString, QByteArray> files = snapshot(work.path());
        EXPECT_EQ(files.keys(), QStringList({"Billing.vbp", "FrmAproposA.frm", "FrmAproposB.frm", "FrmAproposC.frm",
                                             "FrmAproposD.frm", "FrmAproposE.frm", "Module1.bas"}));
        // Each printed name needs its own Form= line, so no run's project update was overwritten
        // by another's.
        for (const QString& name : printed)
            EXPECT_TRUE(files["Billing.vbp"].contains("Form=" + name.toLatin1() + ".frm\r\n")) << name.toStdString();
    }
}

// The sample project, copied: each run adds one form file beside the project and one line to the
// project file, under the next free name; nothing else in the folder changes.
TEST_F(CliTest, AddsFormsToTheSampleProjectAndLeavesTheRestAlone) {
    QTemporaryDir copy;
    // Only the plain files of the sample folder are copied, so the runs work on the copy and never
    // on the source tree.
    const QDir sample(pendrel::testing::sourceDir() + "/samples/Sample");
    for (const QString& name : sample.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(sample.filePath(name), copy.filePath(name))) << name.toStdString();
    // The untouched copy is the baseline; `expected` then gains each run's changes.
    const QMap<QString, QByteArray> original = snapshot(copy.path());
    ASSERT_TRUE(original.contains("Sample.vbp"));

    // Options 11 is 8 + 2 + 1: a bold title, system information and three-dimensional, but not
    // centred (4).
    const QStringList values = {"--title",   "Compteur", "--author",  "Jeanne Dupont",
                                "--comment", "Essai",    "--options", "11"};
    QMap<QString, QByteArray> expected = original;
    QByteArray vbp = original["Sample.vbp"];
    // A new component is listed after the project's last one.
    const QByteArray lastComponent = "Class=clsCounter; clsCounter.cls\r\n";
    ASSERT_GE(vbp.indexOf(lastComponent), 0);
    // `after` marks where the next Form= line goes; it moves forward by each inserted line, so the
    // second form is listed after the first.
    qsizetype after = vbp.indexOf(lastComponent) + lastComponent.size();
    // The first run takes FrmAproposA and the second FrmAproposB, so the sample holds no component
    // with either name.
    for (const char* name : {"FrmAproposA", "FrmAproposB"}) {
        const Outcome r = run(QStringList{"--about-form", "Sample.vbp"} + values, copy.path());
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty());
        const QString file = QString::fromLatin1(name) + ".frm";
        const QByteArray line = "Form=" + file.toLatin1() + "\r\n";
        vbp.insert(after, line);
        after += line.size();
        expected["Sample.vbp"] = vbp;
        // The new form's bytes are read back from disk into the expectation, so changedFiles then
        // flags only files the run should have left alone.
        expected[file] = bytesOf(copy.filePath(file));
        EXPECT_EQ(vb::fromAnsi(expected[file]), QString::fromUtf8(r.out)) << name;
        // An empty result means the folder equals the baseline plus exactly this run's two
        // changes.
        EXPECT_EQ(changedFiles(snapshot(copy.path()), expected), "") << name;
    }

    // The project opens whole through the model, the two forms after its own components.
    const auto project = vbproject::Project::open(copy.filePath("Sample.vbp"));
    // No messages means the model read every component, the two new forms included, without
    // complaint.
    EXPECT_TRUE(project->messages().isEmpty());
    QString forms;
    // Each new form is described as its picIcon image, then the nine lbltxt labels by index, then
    // the OK button.
    for (const QString name : {"FrmAproposA", "FrmAproposB"}) {
        forms += "Form " + name + " " + name + ".frm\n  VB.Image picIcon\n";
        for (int i = 0; i <= 8; ++i)
            forms += QStringLiteral("  VB.Label lbltxt(%1)\n").arg(i);
        forms += "  VB.CommandButton cmdOk\n";
    }
    // The copy's description must equal the original's followed by the two forms, so the existing
    // components read back unchanged.
    EXPECT_EQ(vbproject::describe(*project),
              vbproject::describe(*vbproject::Project::open(sample.filePath("Sample.vbp"))) + forms);
    auto* b = dynamic_cast<vbproject::Designer*>(project->component("FrmAproposB"));
    ASSERT_NE(b, nullptr);
    // Appearance reads 1 because 11 includes bit 1.
    EXPECT_EQ(b->Property("Appearance").toInt(), 1);
    // Label 0 carries the title and is bold through option bit 8; label 8 is blank.
    EXPECT_EQ(b->control("lbltxt", 0)->Property("Caption").toString(), "Compteur");
    EXPECT_TRUE(b->control("lbltxt", 0)->Property("Font.Bold").toBool());
    EXPECT_EQ(b->control("lbltxt", 8)->Property("Caption").toString(), "");
    EXPECT_NE(b->control("cmdOk"), nullptr);
    EXPECT_TRUE(b->code().contains("Private Sub cmdOk_Click()"));
}

// A project the model cannot read whole, or a form it cannot save, is refused as a whole: exit
// status 1, the messages naming file and line, nothing on standard output, the folder as it was.
TEST_F(CliTest, RefusesADamagedProjectAndWritesNothing) {
    // frmMain.frm is listed on the fourth line, which is the line the missing-file message names.
    const QByteArray vbp =
        "Type=Exe\r\nForm=FrmAproposA.frm\r\nModule=Module1; Module1.bas\r\nForm=frmMain.frm\r\n";
    struct Case {
        const char* what;
        QByteArray project, form; // Billing.vbp and frmMain.frm
        QString title;
        QString err; // the start of standard error
    };
    // The first three cases are read errors, and their expected start is a whole line ending in a
    // newline; the last is a failure to save the new form, and only the start of its message is
    // given.
    const QList<Case> cases = {
        {"a listed component is missing",
         vbp,
         {},
         "T",
         "pendrel10: Billing.vbp:4: File not found: frmMain.frm\n"},
        {"a form block without its End", vbp,
         "VERSION 4.00\r\nBegin VB.Form frmMain\r\n   Caption = \"x\"\r\n", "T",
         "pendrel10: frmMain.frm:2: Begin VB.Form frmMain without End\n"},
        {"a font block without its EndProperty", vbp,
         "VERSION 4.00\r\nBegin VB.Form frmMain\r\n   BeginProperty Font\r\n      name = \"Arial\"\r\nEnd\r\n"
         "Attribute VB_Name = \"frmMain\"\r\n",
         "T", "pendrel10: frmMain.frm:3: BeginProperty Font without EndProperty\n"},
        {"a title the code page cannot hold", vbp, "VERSION 4.00\r\nAttribute VB_Name = \"frmMain\"\r\n",
         QString::fromUtf8("T\xE6\x97\xA5"),
         "pendrel10: Billing.vbp: not changed: FrmAproposB.frm: Text contains a character that the code page "
         "cannot hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(dir.filePath("Billing.vbp"), c.project);
        // frmMain.frm is removed before each case, so an empty `form` leaves it missing instead of
        // keeping the previous case's file.
        QFile::remove(dir.filePath("frmMain.frm"));
        if (!c.form.isEmpty())
            write(dir.filePath("frmMain.frm"), c.form);
        // The baseline is taken after the damage is written, so only changes made by the program
        // count.
        const QMap<QString, QByteArray> before = snapshot(dir.path());
        const Outcome r = run({"--about-form", "Billing.vbp", "--title", c.title, "--author", "A",
                               "--comment", "C", "--options", "0"},
                              dir.path());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.out.isEmpty());
        const QString err = QString::fromUtf8(r.err);
        EXPECT_TRUE(err.startsWith(c.err)) << r.err.toStdString();
        if (c.err.endsWith(u'\n')) { // damage: the last line says the project was left alone
            EXPECT_TRUE(
                err.endsWith("pendrel10: Billing.vbp: not changed: the project could not be read whole\n"))
                << r.err.toStdString();
        }
        EXPECT_EQ(changedFiles(snapshot(dir.path()), before), "");
    }
}

// Neither the project file nor its folder is changed behind the user's back when either may not
// be written. (Permissions do not bind the superuser, so the test needs an ordinary user.)
TEST_F(CliTest, RefusesAProjectItMayNotWrite) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "run as the superuser, whom permissions do not bind";
    const QString vbp = dir.filePath("Billing.vbp");
    const QList<QPair<const char*, QString>> cases = {{"a read-only project file", vbp},
                                                      {"a read-only folder", dir.path()}};
    for (const auto& [what, path] : cases) {
        SCOPED_TRACE(what);
        // The permission is restored straight after the run, so the next case starts from the
        // original state and the temporary folder can be removed.
        const QFileDevice::Permissions old = QFile::permissions(path);
        // Only the write bits are cleared, so the file can still be read and the folder still
        // listed.
        ASSERT_TRUE(QFile::setPermissions(path, old & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser |
                                                        QFileDevice::WriteGroup | QFileDevice::WriteOther)));
        const QMap<QString, QByteArray> before = snapshot(dir.path());
        const Outcome r = run(QStringList{"--about-form", "Billing.vbp"} + kValues, dir.path());
        QFile::setPermissions(path, old);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.out.isEmpty());
        // Both a read-only file and a read-only folder give the same one-line message, naming the
        // project file.
        EXPECT_EQ(r.err.toStdString(), "pendrel10: Billing.vbp: Permission denied\n");
        EXPECT_EQ(changedFiles(snapshot(dir.path()), before), "");
    }
}

TEST_F(CliTest, WrongArgumentsGiveTheUsageHintAndStatus2) {
    // The three text options; each case adds or leaves out arguments to cause one specific
    // argument error.
    const QStringList good = {"--title", "T", "--author", "A", "--comment", "C"};
    // --options accepts 0 to 15, so 16, -1 and a non-number are all refused; with both --author
    // and --comment absent, --author is the one named; --help followed by more arguments counts as
    // an unknown command.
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
    // Each case must exit with 2, print nothing on standard output, and give on standard error the
    // message, the usage line and the hint, in that order.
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
    // Each phrase must appear somewhere in the help; the numbered ones tie each option bit to its
    // meaning, and "from 0 to 15" states the range the usage test enforces.
    for (const char* word :
         {"--about-form PROJECT.vbp", "beside the project file and listed in it", "left unchanged", "--title",
          "--author", "--comment", "--options", "1  three-dimensional", "2  system information",
          "4  the form centres", "8  the title in bold", "from 0 to 15", "standard input", "Exit status"})
        EXPECT_TRUE(help.contains(QLatin1String(word))) << word;
}

// Faults with files and output: exit status 1, "pendrel10: FILE: cause", nothing on standard
// output, never a wait.
TEST_F(CliTest, FileFaultsNameTheFileAndTheCause) {
    // A named pipe: opening it for reading would wait for a writer, so it must be refused as not a
    // regular file, and run's time limit turns a hang into a failure.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("Pipe.vbp")).constData(), 0600), 0);
    // A folder bearing a project file's name.
    QDir(dir.path()).mkdir("Folder.vbp");
    // Twenty bytes of binary content, with an explicit length so that the embedded zero bytes are
    // written too.
    write(dir.filePath("Picture.vbp"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01", 20));
    const QStringList values = {"--title", "T", "--author", "A", "--comment", "C", "--options", "3"};
    struct Case {
        QString project, cause;
    };
    // The folder "nowhere" does not exist, so the cause given is the path and not the file.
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
        // The cause may appear anywhere after the "pendrel10: FILE: " prefix, in any letter case.
        EXPECT_TRUE(err.contains(c.cause, Qt::CaseInsensitive)) << r.err.toStdString();
        EXPECT_TRUE(err.endsWith(u'\n'));
    }
}

TEST_F(CliTest, OutputLostToAFullDiskIsAnError) {
    // The form command and --help both print to standard output, so each must report output that
    // could not be written.
    for (const QStringList& args : {QStringList{"--about-form", "Billing.vbp", "--title", "T", "--author",
                                                "A", "--comment", "C", "--options", "0"},
                                    QStringList{"--help"}}) {
        // /dev/full accepts the open but fails every write for lack of space, so the output can
        // never be delivered.
        const Outcome r = run(args, dir.path(), "/dev/full");
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_EQ(r.err, "pendrel10: standard output: Disk full\n");
    }
}
