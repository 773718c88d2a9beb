/*
 * Tests the About form generator against a simulated host and the built catalogue. It checks how
 * option bits map to code blocks and name suffixes, and the generated form's name, properties,
 * control layout and inserted code. It also checks how failures from the host or the catalogue
 * come back. The fixture opens a workspace, the catalogue and a project for each test. make() runs
 * the generator and takes the project's last component as the new form, so forms pile up within
 * one test and each call gets the next suffix. block() reads the expected code straight from the
 * GenCode query so insertions can be compared whole.
 */
#include "pendrel10/aboutgen/aboutgen.h"
#include "pendrel10/core/strings.h"
#include "pendrel10/tests/test_support.h"
#include "shared/testing/simulated_host.h"

#include <QDate>
#include <QFileInfo>

using namespace pendrel;
using pendrel::testing::errorOf;

namespace {

class AboutGenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ws = dbengine::DBEngine::CreateWorkspace("PendrelWk", "Admin", "");
        db = ws->OpenDatabase(pendrel::testing::builtCatalogue(), false, true);
        // The generator adds its form to the active project; with no project open, make() fails
        // with the host's error 91, as NoProjectIsAHostError shows.
        host.openProject(QStringLiteral("/tmp/Billing.vbp"));
    }
    host::SimulatedFormTemplate*
    make(int opt, const QString& title = QStringLiteral("Votre Application 1.0VF"),
         const QString& author = QStringLiteral("Prénom Nom"),
         const QString& comment = QStringLiteral("Création avec PENDREL - ADDIN VB4")) {
        ideMakeAboutfrm(host, title, author, comment, nullptr, opt, *db, host);
        // dynamic_cast yields nullptr if the last component is not a simulated form, so callers
        // that dereference the result assume the generator appended a form.
        return dynamic_cast<host::SimulatedFormTemplate*>(host.project()->components().last());
    }
    // Rebuilds a code block as the insertion should carry it: each row's first field followed by
    // CR LF, the last row included. Rows "a" and "b" give "a\r\nb\r\n", and a block with no rows
    // gives an empty string.
    QString block(const QString& number) {
        auto q = db->QueryDefs("GenCode");
        q->Parameters("App").Value = "WAB";
        q->Parameters("Param").Value = number;
        auto rs = q->OpenRecordset();
        QString text;
        for (; !rs->Eof(); rs->MoveNext())
            text += rs->Fields(0).Value.toString() + QStringLiteral("\r\n");
        return text;
    }
    static int prop(const host::SimulatedControlTemplate* c, const char* name) {
        return c->Property(QString::fromLatin1(name)).toInt();
    }
    static QStringList controlNames(const host::SimulatedFormTemplate* f) {
        QStringList names;
        for (const auto& c : f->controls())
            names << (c->index() >= 0 ? QStringLiteral("%1(%2)").arg(c->name()).arg(c->index()) : c->name());
        return names;
    }
    // Every file path the host was handed during generation must be gone once make() returns,
    // whether it succeeded or failed.
    void expectNoTempFiles() {
        for (const QString& path : host.tempFilePaths())
            EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    }

    host::SimulatedHost host;
    std::shared_ptr<dbengine::Workspace> ws;
    std::shared_ptr<dbengine::Database> db;
};

} // namespace

// aboutOptionBits packs its four flags into 1, 2, 4 and 8 in argument order.
TEST(AboutOptions, BitsBlocksAndSuffixes) {
    EXPECT_EQ(aboutOptionBits(true, true, true, true), 15);
    EXPECT_EQ(aboutOptionBits(false, false, false, false), 0);
    EXPECT_EQ(aboutOptionBits(true, false, false, false), 1);
    EXPECT_EQ(aboutOptionBits(false, true, false, false), 2);
    EXPECT_EQ(aboutOptionBits(false, false, true, false), 4);
    EXPECT_EQ(aboutOptionBits(false, false, false, true), 8);
    // Only bits 2 and 4 choose the block: neither gives 104, 4 alone 101, 2 alone 102, both 103.
    // 15 gives 103 and 9 (bits 1 and 8) gives 104, so bits 1 and 8 have no effect on it.
    const QList<QPair<int, QString>> blocks = {{0, "104"}, {4, "101"},  {2, "102"},
                                               {6, "103"}, {15, "103"}, {9, "104"}};
    for (const auto& [opt, expected] : blocks)
        EXPECT_EQ(aboutCodeBlock(opt), expected) << opt;
    // Suffixes advance the last letter, but Y rolls to ZA rather than Z, and ZY to ZZA, so a
    // suffix made this way never ends in Z.
    const QList<QPair<QString, QString>> suffixes = {{"A", "B"},   {"X", "Y"},    {"Y", "ZA"},
                                                     {"ZA", "ZB"}, {"ZY", "ZZA"}, {"ZZA", "ZZB"}};
    for (const auto& [from, to] : suffixes)
        EXPECT_EQ(nextAboutSuffix(from), to) << from.toStdString();
}

TEST_F(AboutGenTest, NamesTheFormAfterThoseTaken) {
    EXPECT_EQ(make(0)->Name(), QStringLiteral("FrmAproposA"));
    EXPECT_EQ(make(0)->Name(), QStringLiteral("FrmAproposB"));
    // A fresh project with FrmAproposA to FrmAproposY already taken forces the next suffix after
    // Y, which is ZA.
    host.openProject();
    for (char c = 'A'; c <= 'Y'; ++c)
        host.addComponent(QStringLiteral("FrmApropos") + QChar(c), host::ComponentKind::Form);
    EXPECT_EQ(make(0)->Name(), QStringLiteral("FrmAproposZA"));
}

TEST_F(AboutGenTest, NamingGivesUpAfterABoundedNumberOfRefusals) {
    // SetProperty is made to fail with 380; the naming loop must stop and return the host's error
    // rather than keep trying suffixes.
    host.failMember(QStringLiteral("SetProperty"), 380, -1);
    const int n = errorOf([&] { make(0); });
    EXPECT_EQ(n, vb::errInvalidPropertyValue);
    // Clears the failure so the fixture's teardown runs without it.
    host.clearFailures();
}

TEST_F(AboutGenTest, PlainFormPropertiesLabelsAndButton) {
    const host::SimulatedFormTemplate* f = make(0);
    EXPECT_EQ(controlNames(f), (QStringList{"picIcon", "lbltxt(0)", "lbltxt(1)", "lbltxt(2)", "cmdOk"}));
    // Properties in the order given.
    QStringList order;
    for (const auto& [name, value] : f->setLog())
        order << name;
    // Name is set first, so the properties that follow are set on the form under its final name.
    EXPECT_EQ(order.mid(0, 11), (QStringList{"Name", "Appearance", "Caption", "BorderStyle", "ControlBox",
                                             "MaxButton", "MinButton", "Height", "Width", "top", "left"}));
    EXPECT_EQ(f->Property("Appearance").toInt(), 0);
    EXPECT_EQ(f->Property("Caption").toString(), QStringLiteral("A Propos de..."));
    EXPECT_EQ(f->Property("BorderStyle").toInt(), 3);
    EXPECT_FALSE(f->Property("MaxButton").toBool());

    const auto* icon = f->control("picIcon");
    EXPECT_EQ(QRect(prop(icon, "Left"), prop(icon, "Top"), prop(icon, "Width"), prop(icon, "Height")),
              QRect(240, 240, 515, 515));

    const auto* title = f->control("lbltxt", 0);
    const auto* copyright = f->control("lbltxt", 1);
    const auto* comment = f->control("lbltxt", 2);
    EXPECT_FALSE(title->Property("Font.Bold").toBool());
    EXPECT_EQ(copyright->Property("Caption").toString(),
              QStringLiteral("Copyright © %1 Prénom Nom").arg(QDate::currentDate().year()));
    EXPECT_EQ(comment->Property("Caption").toString(),
              LoadResString(122) + QStringLiteral("\r\nCréation avec PENDREL - ADDIN VB4"));
    for (const auto* l : {title, copyright, comment}) {
        EXPECT_EQ(prop(l, "Left"), 960);
        EXPECT_EQ(prop(l, "BackStyle"), 0);
        EXPECT_TRUE(l->Property("AutoSize").toBool());
    }
    // Tops: 180, then + height + 45, the copyright adds 120 and the comment 480.
    EXPECT_EQ(prop(title, "Top"), 180);
    EXPECT_EQ(prop(copyright, "Top"), 180 + prop(title, "Height") + 45);
    EXPECT_EQ(prop(comment, "Top"), prop(copyright, "Top") + 120 + prop(copyright, "Height") + 45);
    // The labels' block ends 45 below the comment's bottom, plus the extra 480 the comment adds.
    const int labelsEnd = prop(comment, "Top") + 480 + prop(comment, "Height") + 45;
    // Height counts the fixed dialog's 375 of frame on top of the 520 left for the button row;
    // scaleHeight below leaves the frame out.
    EXPECT_EQ(f->Property("Height").toInt(), labelsEnd + 375 + 520); // fixed dialog: 375 of frame
    EXPECT_EQ(f->scaleHeight(), labelsEnd + 520);

    // The form grows to the widest label plus 180.
    int widest = 0;
    for (const auto* l : {title, copyright, comment})
        widest = qMax(widest, prop(l, "Left") + prop(l, "Width"));
    // A right edge of 4000 keeps the minimum 4425, while 5000 passes 4335 and gives 5000 + 180 =
    // 5180.
    EXPECT_EQ(f->Property("Width").toInt(), widest > 4425 - 90 ? widest + 180 : 4425);

    const auto* ok = f->control("cmdOk");
    EXPECT_TRUE(ok->Property("Default").toBool());
    EXPECT_EQ(ok->Property("Caption").toString(), QStringLiteral("OK"));
    // The 1035 by 375 OK button sits 90 in from the client area's bottom and right edges.
    EXPECT_EQ(prop(ok, "Top"), f->scaleHeight() - 375 - 90);
    EXPECT_EQ(prop(ok, "Left"), f->scaleWidth() - 1035 - 90);
}

TEST_F(AboutGenTest, SystemInformationAddsTheMemoryLabels) {
    // Bits 1, 2 and 8 set: bit 2 adds six labels, lbltxt(3) to lbltxt(8). The form is 3D and the
    // title bold here, unlike the plain form.
    const host::SimulatedFormTemplate* f = make(2 | 8 | 1);
    EXPECT_EQ(controlNames(f),
              (QStringList{"picIcon", "lbltxt(0)", "lbltxt(1)", "lbltxt(2)", "lbltxt(3)", "lbltxt(4)",
                           "lbltxt(5)", "lbltxt(6)", "lbltxt(7)", "lbltxt(8)", "cmdOk"}));
    EXPECT_EQ(f->Property("Appearance").toInt(), 1);
    EXPECT_TRUE(f->control("lbltxt", 0)->Property("Font.Bold").toBool());
    // Only odd i read this list, so the empty entries just keep headings[i - 3] aligned for i = 3,
    // 5 and 7.
    const QStringList headings = {LoadResString(124), QString(), LoadResString(125), QString(),
                                  LoadResString(126)};
    for (int i = 3; i <= 8; ++i) {
        const auto* l = f->control("lbltxt", i);
        SCOPED_TRACE(i);
        EXPECT_FALSE(l->Property("AutoSize").toBool());
        if (i % 2 == 1) {
            EXPECT_EQ(l->Property("Caption").toString(), headings[i - 3]);
            EXPECT_EQ(prop(l, "Width"), 2000);
            EXPECT_EQ(prop(l, "Left"), 960);
            EXPECT_EQ(prop(l, "Alignment"), 1);
            EXPECT_TRUE(l->Property("Font.Bold").toBool());
            // Only the first heading, lbltxt(3), is underlined.
            EXPECT_EQ(l->Property("Font.Underline").toBool(), i == 3);
        } else {
            const auto* before = f->control("lbltxt", i - 1);
            // The value labels are left empty here; the variant code blocks set their captions at
            // run time.
            EXPECT_EQ(l->Property("Caption").toString(), QString());
            EXPECT_EQ(prop(l, "Top"), prop(before, "Top")); // on the row of the label before it
            EXPECT_EQ(prop(l, "Width"), 1200);
            EXPECT_EQ(prop(l, "Left"), 3050);
            EXPECT_EQ(prop(l, "Alignment"), 0);
            EXPECT_FALSE(l->Property("Font.Bold").toBool());
        }
    }
    const auto* last = f->control("lbltxt", 8);
    // With the memory rows present, the client height follows the last row, not the comment label.
    EXPECT_EQ(f->scaleHeight(), prop(last, "Top") + prop(last, "Height") + 45 + 520);
}

TEST_F(AboutGenTest, ALongTitleWidensTheForm) {
    // Sixty W give a title 60 * 90 = 5400 wide; its right edge at 6360 passes the 4335 limit, so
    // the form is 960 + 5400 + 180 = 6540.
    const QString title(60, u'W');
    const host::SimulatedFormTemplate* f = make(0, title);
    const auto* l = f->control("lbltxt", 0);
    EXPECT_EQ(prop(l, "Width"), 60 * 90);
    EXPECT_EQ(f->Property("Width").toInt(), 960 + 60 * 90 + 180);
    EXPECT_EQ(prop(f->control("cmdOk"), "Left"), f->scaleWidth() - 1035 - 90);
}

TEST_F(AboutGenTest, CodeBlocksChosenByBitsOneAndTwo) {
    // Every make() inserts two blocks: the common 100 first through InsertFile, then the variant
    // that bits 2 and 4 choose.
    const QList<QPair<int, QString>> cases = {{0, "104"}, {4, "101"}, {2, "102"}, {6, "103"}};
    for (const auto& [opt, second] : cases) {
        const host::SimulatedFormTemplate* f = make(opt);
        ASSERT_EQ(f->insertions().size(), 2) << opt;
        EXPECT_EQ(f->insertions()[0].source, host::CodeInsertion::InsertFile);
        EXPECT_EQ(f->insertions()[0].text, block("100"));
        EXPECT_EQ(f->insertions()[1].text, block(second)) << opt;
    }
    expectNoTempFiles();
}

// Bit 4 only changes which code block is inserted (101 rather than 104), so every property set on
// the form and its controls must match the plain form's. Name is left out because the suffix
// differs.
TEST_F(AboutGenTest, CentringAloneChangesNoPropertyOrControl) {
    const host::SimulatedFormTemplate* plain = make(0);
    const host::SimulatedFormTemplate* centred = make(4);
    auto log = [](const host::SimulatedFormTemplate* f) {
        QStringList out;
        for (const auto& [n, v] : f->setLog())
            if (n != u"Name")
                out << n + u'=' + v.toString();
        for (const auto& c : f->controls())
            for (const auto& [n, v] : c->setLog())
                out << c->name() + u'.' + n + u'=' + v.toString();
        return out;
    };
    EXPECT_EQ(log(plain), log(centred));
}

TEST_F(AboutGenTest, AnEmptyBlockIsInsertedEmptyAndTempFilesNeverStay) {
    QTemporaryDir dir;
    // A minimal catalogue holding just the GenCode query, block 100 with three lines and an empty
    // block 104.
    pendrel::testing::makeCatalogue(dir.path(),
                                    "@query GenCode App Text, Param Text\n"
                                    "SELECT line FROM gen_code WHERE app = :App AND block = :Param "
                                    "ORDER BY seq\n"
                                    "@code WAB 100\nPrivate Sub cmdOk_Click()\n    Unload Me\nEnd Sub\n"
                                    "@code WAB 104\n\n");
    db = ws->OpenDatabase(dir.filePath("pendrel10.dat"), false, true);
    const host::SimulatedFormTemplate* f = make(0);
    ASSERT_EQ(f->insertions().size(), 2);
    EXPECT_EQ(f->insertions()[0].text,
              QStringLiteral("Private Sub cmdOk_Click()\r\n    Unload Me\r\nEnd Sub\r\n"));
    // An empty block is still inserted, as an empty text.
    EXPECT_EQ(f->insertions()[1].text, QString());
    expectNoTempFiles();

    // An insertion the host refuses: the error comes back, the file is gone all the same, and
    // the form built so far stays in the project.
    host.failMember(QStringLiteral("InsertFile"), 75, 1);
    const int before = host.project()->components().size();
    EXPECT_EQ(errorOf([&] { make(0); }), 75);
    // The half-built form stays: it is the second form of this project, hence the suffix B, and it
    // already has its controls.
    EXPECT_EQ(host.project()->components().size(), before + 1);
    EXPECT_TRUE(host.form("FrmAproposB")->control("cmdOk"));
    expectNoTempFiles();
    // The two successful insertions plus the failed one each handled a file, so at least three
    // were recorded, and none is left on disk.
    EXPECT_GE(host.tempFilePaths().size(), 3);

    // A catalogue without the query: the error comes back before any file is made.
    QTemporaryDir other;
    pendrel::testing::makeCatalogue(other.path(), "@code WAB 100\nx\n");
    db = ws->OpenDatabase(other.filePath("pendrel10.dat"), false, true);
    const auto files = host.tempFilePaths().size();
    // Without GenCode the query lookup fails with dbErrItemNotFound, and the unchanged count shows
    // no file was made before it.
    EXPECT_EQ(errorOf([&] { make(0); }), dbengine::dbErrItemNotFound);
    EXPECT_EQ(host.tempFilePaths().size(), files);
}

TEST_F(AboutGenTest, NoProjectIsAHostError) {
    host.closeProject();
    // The host's error 91 comes back from make() unchanged.
    EXPECT_EQ(errorOf([&] { make(0); }), 91);
}
