// The host's first start on a new account: the suite's four add-ins (the build's own programs and
// pendrel10.so) are entered in VB.INI and connected without a question, once; a later start keeps
// what the user chose in the Add-In Manager.
#include "ide/core/addins.h"
#include "ide/tests/ide_test_support.h"
#include "platform/core/paths.h"
#include "platform/core/profile.h"
#include "shared/host/registration.h"

#include <QFile>
#include <QMenu>

using namespace ide;
using ide::testing::IdeWindowTest;

namespace {

const QStringList kFour = {QStringLiteral("Scrivane.Connect"), QStringLiteral("Tallowick32.Connector"),
                           QStringLiteral("Ferngate.FernClass"), QStringLiteral("Pendrel.clsMain1")};

QString iniValue(const QString& progId) {
    return vb::GetPrivateProfileString(QStringLiteral("Add-Ins32"), progId, QStringLiteral("NotFound"),
                                       QStringLiteral("VB.INI"));
}

class FirstStartTest : public IdeWindowTest {
protected:
    void SetUp() override {
        // The suite's files are found from the programs' folder, as vbide finds them.
        vb::setProgramFolder(qEnvironmentVariable("VBSUITE_BIN_DIR"));
        IdeWindowTest::SetUp();
    }
    void TearDown() override {
        IdeWindowTest::TearDown();
        vb::setProgramFolder(QString());
    }
    QStringList shownMessages() const {
        QStringList texts;
        for (const vb::MessageRequest& r : ports.messageBox.shown)
            texts << r.text;
        return texts;
    }
};

} // namespace

TEST_F(FirstStartTest, ANewAccountGetsTheFourAddInsConnectedThenKeepsTheUsersChoice) {
    ASSERT_TRUE(main->addIns()->enterAtFirstStart());
    QStringList listed;
    for (const AddInEntry& entry : main->addIns()->entries()) {
        listed << entry.progId;
        EXPECT_EQ(entry.iniValue, QStringLiteral("1")) << entry.progId.toStdString();
        EXPECT_EQ(entry.kind, entry.progId == kFour.last() ? AddInEntry::InProcess : AddInEntry::OutOfProcess)
            << entry.progId.toStdString();
        EXPECT_TRUE(QFileInfo(entry.path).isFile()) << entry.path.toStdString();
    }
    EXPECT_EQ(listed, kFour);
    EXPECT_EQ(main->addIns()->connectAtStart(), 4);
    EXPECT_EQ(main->addIns()->connectedInOrder(), kFour);
    // Not one question, not one complaint: scriv1 finds itself entered and asks nothing.
    EXPECT_EQ(shownMessages(), QStringList());

    // The user unloads the procedure browser; the host ends and starts again.
    main->addIns()->apply({{QStringLiteral("Ferngate.FernClass"), false}});
    EXPECT_EQ(iniValue(QStringLiteral("Ferngate.FernClass")), QStringLiteral("0"));
    main.reset();
    main = std::make_unique<IdeMainWindow>();
    main->showAll();
    EXPECT_FALSE(main->addIns()->enterAtFirstStart());
    EXPECT_EQ(iniValue(QStringLiteral("Ferngate.FernClass")), QStringLiteral("0"));
    EXPECT_EQ(main->addIns()->connectAtStart(), 3);
    EXPECT_FALSE(main->addIns()->isConnected(QStringLiteral("Ferngate.FernClass")));
    EXPECT_EQ(shownMessages(), QStringList());
}

// Only a list that was never written makes a first start; once the section is there, even empty,
// it is the user's.
TEST_F(FirstStartTest, OnlyAnAccountWithoutAnAddInListIsNew) {
    const QList<BundledAddIn> one = {
        {QStringLiteral("FirstStart.Test"), QStringLiteral("/usr/bin/true"), false}};
    const QString ini = vb::profilePath(QStringLiteral("VB.INI"));
    struct Case {
        const char* name;
        const char* before; // VB.INI's text, or null for no file
        bool first;
        const char* after; // the add-in's entry afterwards
    } cases[] = {
        {"no VB.INI", nullptr, true, "1"},
        {"other sections only", "[Options]\r\nFont=Arial\r\n", true, "1"},
        {"an empty add-in list", "[Options]\r\nFont=Arial\r\n[add-ins32]\r\n", false, "NotFound"},
        {"an add-in unchecked", "[Add-Ins32]\r\nFirstStart.Test=0\r\n", false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(ini);
        if (c.before) {
            vb::makePath(QFileInfo(ini).absolutePath());
            QFile file(ini);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.before);
        }
        EXPECT_EQ(main->addIns()->enterAtFirstStart(one), c.first);
        EXPECT_EQ(iniValue(QStringLiteral("FirstStart.Test")), QLatin1String(c.after));
        host::ClassRegistration registration;
        EXPECT_EQ(host::findClass(QStringLiteral("FirstStart.Test"), &registration), c.first);
        host::unregisterClass(QStringLiteral("FirstStart.Test"));
    }
    EXPECT_EQ(shownMessages(), QStringList());
}

// The installation moved after the add-ins were registered: each registration names a file that
// is gone. The host connects all four from its own installation and registers them anew.
TEST_F(FirstStartTest, AddInsRegisteredByAMovedInstallationStillConnect) {
    for (const BundledAddIn& addIn : bundledAddIns()) {
        ASSERT_TRUE(host::registerClass(
            {addIn.progId, QStringLiteral("/opt/vbsuite-gone/") + QFileInfo(addIn.path).fileName(),
             addIn.inProcess ? host::ServerKind::InProcess : host::ServerKind::LocalServer, addIn.progId}));
        vb::WritePrivateProfileString(QStringLiteral("Add-Ins32"), addIn.progId, QStringLiteral("1"),
                                      QStringLiteral("VB.INI"));
    }
    main.reset();
    main = std::make_unique<IdeMainWindow>();
    main->showAll();
    EXPECT_EQ(main->addIns()->connectAtStart(), 4);
    EXPECT_EQ(main->addIns()->connectedInOrder(), kFour);
    EXPECT_EQ(shownMessages(), QStringList());
    for (const QString& progId : kFour) {
        host::ClassRegistration renewed;
        ASSERT_TRUE(host::findClass(progId, &renewed));
        EXPECT_TRUE(QFileInfo(renewed.path).isFile()) << renewed.path.toStdString();
    }
}
