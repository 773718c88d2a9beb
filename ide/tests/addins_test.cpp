// The Add-In Manager and the add-in hosting with a small test library: connection at start,
// connect and disconnect modes, VB.INI kept in step, failures reported and contained, disconnection
// at exit in reverse order of connection, unloading when the library allows.
#include "ide/core/addins.h"
#include "ide/tests/ide_test_support.h"
#include "ide/windows/addin_manager.h"
#include "ide/windows/ide_menus.h"
#include "platform/core/profile.h"
#include "platform/core/textfile.h"
#include "shared/host/registration.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>

using namespace ide;
using ide::testing::IdeWindowTest;

namespace {

// Path of the test library; First, Second and Throws are all registered to this one file.
QString testAddIn() {
    return qEnvironmentVariable("IDE_TEST_ADDIN");
}

// In the Add-Ins32 section, "1" makes the add-in connect at start and "0" only lists it.
void enter(const QString& progId, const QString& value) {
    vb::WritePrivateProfileString(QStringLiteral("Add-Ins32"), progId, value, QStringLiteral("VB.INI"));
}

// "NotFound" tells an absent entry apart from a stored "0".
QString iniValue(const QString& progId) {
    return vb::GetPrivateProfileString(QStringLiteral("Add-Ins32"), progId, QStringLiteral("NotFound"),
                                       QStringLiteral("VB.INI"));
}

void registerInProcess(const QString& progId, const QString& path, const QString& description) {
    ASSERT_TRUE(host::registerClass({progId, path, host::ServerKind::InProcess, description}));
}

// Registers six classes: three good ones from the test library, one whose library file does not
// exist, one from a library without the entry point, and one local server that is a program ending
// at once without connecting. Only First is entered with "1".
class AddInTest : public IdeWindowTest {
protected:
    void SetUp() override {
        log_ = work.filePath(QStringLiteral("addin.log"));
        // Exported before any add-in is loaded so that the test library writes to the file that
        // log() reads.
        qputenv("IDE_TEST_ADDIN_LOG", log_.toLocal8Bit());
        registerInProcess(QStringLiteral("IdeTest.First"), testAddIn(), QStringLiteral("First test add-in"));
        registerInProcess(QStringLiteral("IdeTest.Second"), testAddIn(), QStringLiteral("Second test add-in"));
        registerInProcess(QStringLiteral("IdeTest.Throws"), testAddIn(), QStringLiteral("Throwing add-in"));
        registerInProcess(QStringLiteral("IdeTest.Missing"), work.filePath(QStringLiteral("gone.so")),
                          QStringLiteral("Missing library"));
        registerInProcess(QStringLiteral("IdeTest.NoSymbol"), qEnvironmentVariable("IDE_BROKEN_ADDIN"),
                          QStringLiteral("Library without entry point"));
        ASSERT_TRUE(host::registerClass({QStringLiteral("IdeTest.Remote"), QStringLiteral("/usr/bin/true"),
                                         host::ServerKind::LocalServer, QStringLiteral("Remote add-in")}));
        enter(QStringLiteral("IdeTest.First"), QStringLiteral("1"));
        for (const char* id : {"IdeTest.Second", "IdeTest.Throws", "IdeTest.Missing", "IdeTest.NoSymbol",
                               "IdeTest.Remote"})
            enter(QString::fromLatin1(id), QStringLiteral("0"));
        // Runs last, so the registrations and VB.INI entries are already in place when the base
        // fixture's set-up runs.
        IdeWindowTest::SetUp();
    }
    void TearDown() override {
        // The base fixture is torn down before the classes are unregistered, so the host goes
        // while its registrations still exist.
        IdeWindowTest::TearDown();
        // Nothing may be left of the hosting's connections once the host is gone.
        for (const char* id : {"IdeTest.First", "IdeTest.Second", "IdeTest.Throws", "IdeTest.Missing",
                               "IdeTest.NoSymbol", "IdeTest.Remote"})
            host::unregisterClass(QString::fromLatin1(id));
    }

    QStringList log() const {
        QFile file(log_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // A missing file gives an empty list, so calling clearLog() before an action leaves only
        // that action's lines.
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void clearLog() { QFile::remove(log_); }

    // Runs the Add-In Manager, setting the boxes of `changes` and pressing OK.
    void manage(const QList<QPair<QString, bool>>& changes) {
        // Handles the next modal dialog. The returned int becomes the dialog's result, so a
        // missing manager rejects instead of crashing.
        modal.then([&](QDialog* dialog) {
            auto* manager = qobject_cast<AddInManagerDialog*>(dialog);
            EXPECT_NE(manager, nullptr);
            if (!manager)
                return int(QDialog::Rejected);
            for (const auto& [progId, checked] : changes) {
                const int row = manager->rowOf(progId);
                EXPECT_GE(row, 0) << progId.toStdString();
                if (row >= 0)
                    manager->list()->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
            }
            manager->accept();
            return manager->result();
        });
        main->showAddInManager();
    }

    QString log_;
};

} // namespace

TEST_F(AddInTest, ManagerListsEntriesWithDescriptionsAndBoxes) {
    main->addIns()->connectAtStart();
    modal.then([](QDialog* dialog) {
        auto* manager = qobject_cast<AddInManagerDialog*>(dialog);
        QListWidget* list = manager->list();
        // Six rows: one for each entry made in SetUp, including the ones that cannot load.
        EXPECT_EQ(list->count(), 6);
        QListWidgetItem* first = list->item(manager->rowOf(QStringLiteral("IdeTest.First")));
        EXPECT_EQ(first->text(), QStringLiteral("First test add-in"));
        EXPECT_EQ(first->checkState(), Qt::Checked);
        QListWidgetItem* second = list->item(manager->rowOf(QStringLiteral("IdeTest.Second")));
        EXPECT_EQ(second->checkState(), Qt::Unchecked);
        QListWidgetItem* remote = list->item(manager->rowOf(QStringLiteral("IdeTest.Remote")));
        EXPECT_EQ(remote->text(), QStringLiteral("Remote add-in"));
        EXPECT_EQ(remote->checkState(), Qt::Unchecked);
        return int(QDialog::Rejected);
    });
    main->showAddInManager();
    EXPECT_EQ(modal.titles, QStringList{QStringLiteral("Add-In Manager")});
}

TEST_F(AddInTest, ConnectAndDisconnectWithTheirModes) {
    // "1" connects at start.
    EXPECT_EQ(main->addIns()->connectAtStart(), 1);
    EXPECT_EQ(log(), QStringList{QStringLiteral("IdeTest.First connect")});
    EXPECT_EQ(host().menus().dump(), QStringLiteral("First\n"));

    // Checking connects; unchecking disconnects with mode 1 and releases the object.
    clearLog();
    manage({{QStringLiteral("IdeTest.Second"), true}, {QStringLiteral("IdeTest.First"), false}});
    // Although Second is listed first in the changes, the expected log has First disconnected and
    // destroyed before Second connects.
    EXPECT_EQ(log(), (QStringList{"IdeTest.First disconnect 1", "IdeTest.First destroyed", "IdeTest.Second connect"}));
    EXPECT_EQ(host().menus().dump(), QStringLiteral("Second\n"));
    EXPECT_EQ(iniValue(QStringLiteral("IdeTest.First")), QStringLiteral("0"));
    EXPECT_EQ(iniValue(QStringLiteral("IdeTest.Second")), QStringLiteral("1"));
    // The library is shared, so releasing First does not unload it while Second's object lives.
    EXPECT_TRUE(main->addIns()->libraryLoaded(testAddIn())); // Second still lives

    // The file events reach a connected add-in.
    clearLog();
    const QString file = work.filePath(QStringLiteral("extra.bas"));
    vb::writeFileAtomically(file, "Attribute VB_Name = \"Extra\"\r\n");
    ASSERT_TRUE(main->addFile(file));
    EXPECT_EQ(log(), QStringList{QStringLiteral("IdeTest.Second added ") + file});

    // Closing the host disconnects every add-in with mode 0, last connected first.
    manage({{QStringLiteral("IdeTest.First"), true}});
    clearLog();
    // Destroying the window closes the host. First was reconnected after Second, so it is expected
    // to be disconnected first.
    main.reset();
    EXPECT_EQ(log(), (QStringList{"IdeTest.First disconnect 0", "IdeTest.First destroyed",
                                  "IdeTest.Second disconnect 0", "IdeTest.Second destroyed"}));
}

TEST_F(AddInTest, TheLibraryIsUnloadedOnceNothingOfItLives) {
    ASSERT_TRUE(main->addIns()->connect(QStringLiteral("IdeTest.First")));
    ASSERT_TRUE(main->addIns()->libraryLoaded(testAddIn()));
    // With First gone nothing of the library lives, so it is unloaded at once.
    ASSERT_TRUE(main->addIns()->disconnect(QStringLiteral("IdeTest.First"), host::vbext_dm_UserShutdown));
    EXPECT_FALSE(main->addIns()->libraryLoaded(testAddIn()));
    // And loads again.
    ASSERT_TRUE(main->addIns()->connect(QStringLiteral("IdeTest.First")));
    EXPECT_EQ(host().menus().dump(), QStringLiteral("First\n"));
}

// Each failure is told in a message box naming the add-in; the add-in stays unchecked, what it
// left in the menu goes, and the host and the project carry on.
TEST_F(AddInTest, AFailingAddInIsReportedAndLeftUnchecked) {
    openNested();
    struct Case {
        const char* progId;
        const char* message;
    };
    // Remote's program exits with code 0 before connecting, and IdeTest.Unknown was never
    // registered.
    const Case cases[] = {
        {"IdeTest.Missing", "could not be loaded: its library"},
        {"IdeTest.NoSymbol", "has no entry point DllGetClassObject"},
        {"IdeTest.Throws", "failed to connect: Error 53: File not found: throws.dat"},
        {"IdeTest.Remote", "could not be started: its program ended (exit code 0) before it connected"},
        {"IdeTest.Unknown", "is not registered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progId);
        const QString progId = QString::fromLatin1(c.progId);
        ports.messageBox.shown.clear();
        EXPECT_FALSE(main->addIns()->connect(progId));
        // Exactly one box for each failure: a single failed connect must not stack messages.
        ASSERT_EQ(ports.messageBox.shown.size(), 1);
        EXPECT_TRUE(ports.messageBox.shown[0].text.contains(progId));
        EXPECT_TRUE(ports.messageBox.shown[0].text.contains(QString::fromLatin1(c.message)))
            << ports.messageBox.shown[0].text.toStdString();
        EXPECT_EQ(ports.messageBox.shown[0].title, QStringLiteral("Add-In Manager"));
        EXPECT_FALSE(main->addIns()->isConnected(progId));
    }
    // Throws leaves a menu item before failing; the empty dump shows that the item was taken away.
    EXPECT_EQ(host().menus().dump(), QString()); // "Left behind" went with the throwing add-in
    EXPECT_FALSE(main->progressBar()->isVisible());
    // Throws loaded the shared library, and the failure must not keep it loaded.
    EXPECT_FALSE(main->addIns()->libraryLoaded(testAddIn()));

    // Through the manager: the box stays unchecked and VB.INI unchanged.
    ports.messageBox.shown.clear();
    manage({{QStringLiteral("IdeTest.Throws"), true}});
    EXPECT_EQ(ports.messageBox.shown.size(), 1);
    // The failed connect through the manager leaves the entry at its "0" from SetUp.
    EXPECT_EQ(iniValue(QStringLiteral("IdeTest.Throws")), QStringLiteral("0"));
    modal.then([](QDialog* dialog) {
        auto* manager = qobject_cast<AddInManagerDialog*>(dialog);
        EXPECT_EQ(manager->list()->item(manager->rowOf(QStringLiteral("IdeTest.Throws")))->checkState(), Qt::Unchecked);
        return int(QDialog::Rejected);
    });
    main->showAddInManager();

    // The host still serves the project and connects a sound add-in.
    EXPECT_EQ(host().ActiveProject()->AllComponents()->Count(), 3);
    // The same library loads again after the failures above.
    EXPECT_TRUE(main->addIns()->connect(QStringLiteral("IdeTest.First")));
}

TEST_F(AddInTest, AnErrorInAMenuHandlerIsReportedAndTheHostCarriesOn) {
    ASSERT_TRUE(main->addIns()->connect(QStringLiteral("IdeTest.Second")));
    // Item 0 is Second's only menu item, and its handler raises an error. The click is still
    // logged and the add-in stays connected.
    host().menus().action(host().AddInMenu()->MenuItems()->Item(0))->trigger();
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_TRUE(ports.messageBox.shown[0].text.contains(QStringLiteral("the second add-in's line fails")));
    EXPECT_TRUE(main->addIns()->isConnected(QStringLiteral("IdeTest.Second")));
    EXPECT_TRUE(log().contains(QStringLiteral("IdeTest.Second click")));
}
