// The command-line form: pendrel10 --about-form PROJECT.vbp --title T --author A --comment C --options N
#include "pendrel10/tests/test_support.h"

#include <QDate>
#include <QProcess>

namespace {

struct Outcome {
    int exitCode = -1;
    QByteArray out, err;
};

Outcome run(const QStringList& args, const QString& folder) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(pendrel::testing::binDir() + QStringLiteral("/pendrel10"), args);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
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

TEST_F(CliTest, FaultsExitWithTheMessage) {
    const QStringList good = {"--title", "T", "--author", "A", "--comment", "C"};
    const QList<QPair<QStringList, QString>> cases = {
        {QStringList{"--about-form", "Missing.vbp"} + good + QStringList{"--options", "3"},
         "File not found: Missing.vbp"},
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
        {QStringList{}, "unknown command"},
    };
    for (const auto& [args, message] : cases) {
        const Outcome r = run(args, dir.path());
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(QString::fromUtf8(r.err).startsWith(message)) << r.err.toStdString();
    }
}
