// The wizard add-in pendrel10.so loaded for real: registered through its DllRegisterServer,
// connected from VB.INI's entry, its menu built in the real Add-Ins menu (a true separator), its
// About wizard run against the open project, and disconnected. On a real display
// ($IDE_SCREENSHOT_DIR set) the generated form is shown and the screen saved as a PNG.
#include "ide/tests/ide_test_support.h"
#include "ide/windows/form_window.h"
#include "ide/windows/ide_help.h"
#include "ide/windows/ide_menus.h"
#include "ide/windows/project_window.h"
#include "platform/core/textfile.h"
#include "platform/testing/qt_test_app.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <dlfcn.h>

using namespace ide;
using ide::testing::IdeWindowTest;

namespace {

const QString kPendrel = QStringLiteral("Pendrel.clsMain1");

QString pendrelLibrary() {
    return qEnvironmentVariable("VBSUITE_BIN_DIR") + QStringLiteral("/pendrel10.so");
}

// What the set-up does for an in-process add-in: load the library once and let it register.
bool registerPendrel() {
    void* lib = dlopen(QFile::encodeName(pendrelLibrary()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return false;
    auto reg = reinterpret_cast<int (*)()>(dlsym(lib, "DllRegisterServer"));
    const bool ok = reg && reg() == 0;
    dlclose(lib);
    return ok;
}

void settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QTest::qWait(20);
}

class PendrelTest : public IdeWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(registerPendrel()) << dlerror();
        IdeWindowTest::SetUp();
        // Screens of a real display are filled for the look, not for the checks.
        main->showAll();
    }
};

} // namespace

// At start the host's windows lie whole on the screen, frames included, and the toolbox is wide
// enough for its title. Only a real display has frames.
TEST_F(PendrelTest, TheHostsWindowsOpenWholeOnTheScreen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "frames exist on a real display only";
    const QRect area = main->screen()->availableGeometry();
    QWidget* toolbox = host().windows().widget(host().LeftToolWindowHandle());
    const QList<QWidget*> windows = {main.get(), toolbox,
                                     host().windows().widget(host().UpperRightWindowHandle()),
                                     host().windows().widget(host().LowerRightWindowHandle())};
    for (QWidget* w : windows) {
        SCOPED_TRACE(w->objectName().toStdString());
        // The window manager frames each window soon after it is shown, and on a loaded machine
        // the frame's place can lag its size for a moment: what counts is where it settles.
        ASSERT_TRUE(QTest::qWaitFor([w] { return w->frameGeometry() != w->geometry(); },
                                    vb::testing::kWindowManagerWaitMs));
        const bool settled =
            QTest::qWaitFor([&] { return area.contains(w->frameGeometry()); }, vb::testing::kWindowManagerWaitMs);
        EXPECT_TRUE(settled)
            << w->frameGeometry().x() << "," << w->frameGeometry().y() << " " << w->frameGeometry().width()
            << "x" << w->frameGeometry().height();
    }
    QFont bold = toolbox->font();
    bold.setBold(true);
    EXPECT_GE(toolbox->width(), QFontMetrics(bold).horizontalAdvance(toolbox->windowTitle()) + 110);
}

TEST_F(PendrelTest, ConnectsBuildsItsMenuGeneratesAnAboutFormAndDisconnects) {
    // The copy of the sample project this test may write into.
    ide::testing::copyTree(qEnvironmentVariable("VBSUITE_SOURCE_DIR") + QStringLiteral("/samples/Sample"),
                           work.filePath(QStringLiteral("Sample")));
    ASSERT_TRUE(main->openProject(work.filePath(QStringLiteral("Sample/Sample.vbp"))));

    ASSERT_TRUE(main->addIns()->connect(kPendrel)) << (ports.messageBox.shown.isEmpty()
                                                           ? std::string()
                                                           : ports.messageBox.shown.last().text.toStdString());
    // Seven lines, the fifth a true separator made through the window menu functions.
    const QString dump = host().menus().dump();
    EXPECT_TRUE(dump.startsWith(QStringLiteral("Pendrel >\n"))) << dump.toStdString();
    EXPECT_EQ(dump.count(QLatin1Char('\n')), 8) << dump.toStdString();
    EXPECT_EQ(dump.section(QLatin1Char('\n'), 5, 5), QStringLiteral("  ----"));
    auto* sub = static_cast<host::HostSubMenu*>(host().AddInMenu()->MenuItems()->Item(0));
    EXPECT_TRUE(host().menus().menu(sub)->actions().value(4)->isSeparator());
    EXPECT_FALSE(main->progressBar()->isVisible());

    // "Réorganiser les fenêtres" lays the host's four windows over the work area (once the desktop
    // has framed them, as it has by the time a user picks the line).
    settle(500);
    host().menus().action(sub->MenuItems()->Item(3))->trigger();
    settle(200);
    const QRect area = host().WorkArea();
    host::WindowPlacement upper, lower, mainPlace;
    ASSERT_TRUE(host().GetWindowPlacement(host().UpperRightWindowHandle(), &upper));
    ASSERT_TRUE(host().GetWindowPlacement(host().LowerRightWindowHandle(), &lower));
    ASSERT_TRUE(host().GetWindowPlacement(host().HostMainWindowHandle(), &mainPlace));
    EXPECT_EQ(mainPlace.left, 0);
    EXPECT_EQ(mainPlace.top, 0);
    EXPECT_EQ(mainPlace.right, area.width());
    EXPECT_EQ(upper.left, qRound(area.width() * 0.75));
    EXPECT_EQ(upper.top, mainPlace.bottom + 1);
    EXPECT_EQ(lower.top, upper.bottom + 1);
    EXPECT_EQ(lower.bottom, area.height());

    // The About wizard: the user fills it in and creates the form.
    modal.then([](QDialog* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("frmAbout"));
        dialog->findChild<QLineEdit*>(QStringLiteral("txtTitre"))->setText(QStringLiteral("Sample"));
        dialog->findChild<QLineEdit*>(QStringLiteral("txtCopy"))->setText(QStringLiteral("Example Works"));
        dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtRem"))->setPlainText(QStringLiteral("A sample project."));
        dialog->findChild<QPushButton*>(QStringLiteral("btn(0)"))->click();
        return int(QDialog::Accepted);
    });
    host().menus().action(sub->MenuItems()->Item(0))->trigger();
    EXPECT_EQ(modal.titles.size(), 1);
    for (const vb::MessageRequest& m : ports.messageBox.shown)
        ADD_FAILURE() << "message: " << m.text.toStdString();

    vbproject::Designer* about = nullptr;
    for (vbproject::Component* c : main->project()->components())
        if (c->name().startsWith(QStringLiteral("FrmApropos")))
            about = dynamic_cast<vbproject::Designer*>(c);
    ASSERT_NE(about, nullptr);
    EXPECT_GT(about->controls().size(), 3);
    EXPECT_FALSE(about->code().isEmpty());
    FormWindow* window = main->openFormWindow(about);
    ASSERT_NE(window, nullptr);

    const QString shots = qEnvironmentVariable("IDE_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        main->openCodeWindow(main->project()->component(QStringLiteral("frmMain")));
        main->openFormWindow(dynamic_cast<vbproject::Designer*>(main->project()->component(QStringLiteral("frmMain"))));
        settle(500); // the desktop maps the new windows on top first
        window = main->openFormWindow(about);
        settle(1500);
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        EXPECT_TRUE(screen.save(shots + QStringLiteral("/vbide-about-form.png")));
        EXPECT_TRUE(window->grab().save(shots + QStringLiteral("/about-form-window.png")));
        main->addInsMenu()->popup(main->mapToGlobal(QPoint(300, 20)));
        host().menus().menu(sub)->popup(main->mapToGlobal(QPoint(500, 40)));
        settle(800);
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(shots + QStringLiteral("/vbide-addins-menu.png")));
        host().menus().menu(sub)->hide();
        main->addInsMenu()->hide();
    }

    // Saved beside the project and listed in it.
    ports.fileDialog.choose(work.filePath(QStringLiteral("Sample/Sample.vbp")));
    ASSERT_TRUE(main->saveProject());
    const QString vbp = QString::fromLatin1(vb::readWholeFile(work.filePath(QStringLiteral("Sample/Sample.vbp"))));
    EXPECT_TRUE(vbp.contains(QStringLiteral("Form=") + about->name())) << vbp.toStdString();

    // Unchecking disconnects: the menu goes, and the library when it allows.
    EXPECT_TRUE(main->addIns()->disconnect(kPendrel, host::vbext_dm_UserShutdown));
    EXPECT_EQ(host().menus().dump(), QString());
    const bool unloaded = !main->addIns()->libraryLoaded(pendrelLibrary());
    // Connecting again loads it again (when it was unloaded) and builds the menu from scratch.
    ASSERT_TRUE(main->addIns()->connect(kPendrel)) << "unloaded before: " << unloaded;
    EXPECT_EQ(host().menus().dump(), dump);
}

// The add-in's help speaks French, as its other dialogs do, while the host's own help keeps the
// platform's texts; and where its help names a menu of the host, the host has that menu.
TEST_F(PendrelTest, ItsHelpSpeaksFrenchAndNamesTheHostsMenus) {
    ASSERT_TRUE(main->addIns()->connect(kPendrel));
    auto* sub = static_cast<host::HostSubMenu*>(host().AddInMenu()->MenuItems()->Item(0));
    auto* contents = static_cast<host::HostMenuLine*>(sub->MenuItems()->Item(5));
    ASSERT_EQ(contents->Caption(), QStringLiteral("&Sommaire"));
    host().menus().action(contents)->trigger();
    ASSERT_EQ(ports.help.calls.size(), 1);
    EXPECT_TRUE(ports.help.calls[0].file.endsWith(QStringLiteral("pendrel10.hlp")));
    EXPECT_EQ(ports.help.calls[0].labels.value(vb::hvlContents), QStringLiteral("&Sommaire"));
    EXPECT_EQ(ports.help.calls[0].labels.value(vb::hvlBack), QStringLiteral("&Précédent"));

    auto* ideHelp = dynamic_cast<IdeHelp*>(main->findChild<QObject*>(QStringLiteral("ideHelp")));
    ASSERT_TRUE(ideHelp);
    ideHelp->contents(main.get());
    ASSERT_EQ(ports.help.calls.size(), 2);
    EXPECT_TRUE(ports.help.calls[1].file.endsWith(QStringLiteral("vbide.hlp")));
    EXPECT_TRUE(ports.help.calls[1].labels.isEmpty());

    QStringList hostMenus;
    for (QAction* a : main->menuBar()->actions())
        hostMenus << QString(a->text()).remove(u'&');
    const vb::HelpFile help = vb::HelpFile::load(ports.help.calls[0].file);
    const QRegularExpression named(QStringLiteral("\\bmenu ([A-Z][\\w-]*)"));
    int seen = 0;
    for (const vb::HelpTopic& t : help.topics())
        for (auto it = named.globalMatch(t.plainText()); it.hasNext(); ++seen) {
            const QString menu = it.next().captured(1);
            EXPECT_TRUE(hostMenus.contains(menu))
                << "topic " << t.number << " names the menu " << qPrintable(menu);
        }
    EXPECT_GT(seen, 0);
}
