// The three add-in programs working inside the host, end to end on a real display: the host runs
// here, each add-in in its own program started by the host; the add-ins' windows are driven as a
// user drives them (keys and window activation through xdotool). Each test saves a screenshot into
// $IDE_SCREENSHOT_DIR when it is set.
#include "ide/core/addins.h"
#include "ide/tests/ide_test_support.h"
#include "ide/windows/code_window.h"
#include "ide/windows/ide_menus.h"
#include "platform/core/profile.h"
#include "platform/core/settings.h"
#include "platform/qt/qt_ports.h"
#include "scriv1/library/settings.h"
#include "shared/host/registration.h"
#include "shared/vbproject/project.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QTextBlock>
#include <QTimer>

using namespace ide;
using ide::testing::IdeWindowTest;

namespace {

QString program(const char* name) {
    return qEnvironmentVariable("VBSUITE_BIN_DIR") + QLatin1Char('/') + QLatin1String(name);
}

class EndToEnd : public IdeWindowTest {
protected:
    void SetUp() override {
        // Registered as each program registers itself when it starts; scriv1's VB.INI entry is
        // there, so its start-up asks nothing.
        const struct {
            const char* progId;
            const char* name;
        } programs[] = {{"Scrivane.Connect", "scriv1"},
                        {"Tallowick32.Connector", "tallowick32"},
                        {"Ferngate.FernClass", "fern32"}};
        for (const auto& p : programs) {
            ASSERT_TRUE(host::registerClass({QString::fromLatin1(p.progId), program(p.name),
                                             host::ServerKind::LocalServer, QString::fromLatin1(p.name)}));
            vb::WritePrivateProfileString(QStringLiteral("Add-Ins32"), QString::fromLatin1(p.progId),
                                          QStringLiteral("0"), QStringLiteral("VB.INI"));
        }
        // scriv1's disclaimer was seen, as at its first start on its own.
        vb::SaveSetting(QStringLiteral("Scrivane"), QStringLiteral("Startup"),
                        QStringLiteral("Disclaimer Seen"), QStringLiteral("1"));
        IdeWindowTest::SetUp();
        // The host's clipboard is the desktop's: the add-ins' programs read and fill it.
        vb::Ports real;
        real.clipboard = &clipboard_;
        vb::installPorts(real);
        openNested();
        wait(300);
    }
    void TearDown() override {
        shot(::testing::UnitTest::GetInstance()->current_test_info()->name());
        for (const auto& m : ports.messageBox.shown)
            std::fprintf(stderr, "host message: %s\n", m.text.toUtf8().constData());
        main->addIns()->disconnectAll(host::vbext_dm_UserShutdown);
        IdeWindowTest::TearDown();
    }

    // Runs the event loop for `ms` (the add-in programs call back into the host meanwhile).
    static void wait(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    template <class F> static bool waitFor(F done, int ms = 20000) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms)
            wait(20);
        return done();
    }
    // xdotool, with the host serving events while it runs; returns its output.
    static QString xdo(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("xdotool"), args);
        if (!p.waitForStarted(5000))
            return QStringLiteral("<no xdotool>");
        waitFor([&] { return p.state() == QProcess::NotRunning; }, 15000);
        if (p.state() != QProcess::NotRunning)
            p.kill();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // The X windows named exactly `name` that are visible.
    static QStringList windows(const QString& name) {
        return xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QLatin1Char('^') + name + QLatin1Char('$')})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    static bool appears(const QString& name, qsizetype count = 1) {
        return waitFor([&] { return windows(name).size() >= count; });
    }
    // Activates the window and sends it keys ("ctrl+a", "Return" ...) or text.
    static void keys(const QString& window, const QStringList& keys) {
        xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        wait(150);
        xdo(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"),
                        QStringLiteral("60")} +
            keys);
        wait(300);
    }
    static void type(const QString& window, const QString& text) {
        xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        wait(150);
        xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
        wait(300);
    }
    // A click at a point of the window (pixels from its top left corner inside the frame).
    static void clickAt(const QString& window, int x, int y) {
        xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        wait(150);
        xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x), QString::number(y),
             QStringLiteral("click"), QStringLiteral("1")});
        wait(200);
    }
    void shot(const QString& name) {
        const QString dir = qEnvironmentVariable("IDE_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // The user picks the line in the Add-Ins menu.
    void choose(const QString& caption) {
        host::HostMenuLine* l = addInLine(caption);
        ASSERT_NE(l, nullptr) << caption.toStdString() << " in " << host().menus().dump().toStdString();
        host().menus().click(l);
    }

    vb::QtClipboard clipboard_;
};

TEST_F(EndToEnd, TallowickPastesAFramedCommentIntoTheCodeWindow) {
    ASSERT_TRUE(main->addIns()->connect(QStringLiteral("Tallowick32.Connector")));
    ASSERT_NE(addInLine(QStringLiteral("&Tallowick...")), nullptr);

    // Without a code window the comment is refused with the add-in's own message.
    choose(QStringLiteral("&Tallowick..."));
    ASSERT_TRUE(appears(QStringLiteral("Comments")));
    const QString comments = windows(QStringLiteral("Comments")).value(0);
    // Into the comment box (Alt+C is also the Close button's key), the text, then Pass to VB.
    clickAt(comments, 216, 110);
    type(comments, QStringLiteral("Checked by the end-to-end test"));
    keys(comments, {QStringLiteral("alt+p")});
    ASSERT_TRUE(appears(QStringLiteral("Error selection"))) << "no message for a missing code window";
    shot(QStringLiteral("tallowick-no-code-window"));
    keys(windows(QStringLiteral("Error selection")).value(0), {QStringLiteral("Return")});
    ASSERT_TRUE(waitFor([&] { return windows(QStringLiteral("Error selection")).isEmpty(); }));

    // With the component's code window open the block lands at its caret.
    vbproject::Component* target = host().ActiveProject()->CurrentComponents()->Count() > 0
                                       ? dynamic_cast<vbproject::Component*>(
                                             host().ActiveProject()->CurrentComponents()->Item(0))
                                       : nullptr;
    ASSERT_NE(target, nullptr);
    CodeWindow* code = main->openCodeWindow(target);
    ASSERT_NE(code, nullptr);
    QTextCursor caret = code->editor()->textCursor();
    caret.movePosition(QTextCursor::End);
    code->editor()->setTextCursor(caret);
    wait(300);
    keys(comments, {QStringLiteral("alt+p")});
    EXPECT_TRUE(waitFor([&] { return code->editor()->toPlainText().contains(QStringLiteral("Checked by the end-to-end test")); }))
        << code->editor()->toPlainText().right(400).toStdString() << "\nclipboard: "
        << QGuiApplication::clipboard()->text().toStdString();
    // "Stay on the same line" is set (the first-start value): Home follows the paste.
    EXPECT_EQ(code->editor()->textCursor().positionInBlock(), 0);
    shot(QStringLiteral("tallowick-pasted"));

    // Disconnection closes the Comments window and takes the line away.
    EXPECT_TRUE(main->addIns()->disconnect(QStringLiteral("Tallowick32.Connector"), host::vbext_dm_UserShutdown));
    EXPECT_EQ(addInLine(QStringLiteral("&Tallowick...")), nullptr);
    EXPECT_TRUE(waitFor([&] { return windows(QStringLiteral("Comments")).isEmpty(); }));
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());
}

TEST_F(EndToEnd, FernBrowsesTheCurrentComponentsFile) {
    ASSERT_TRUE(main->addIns()->connect(QStringLiteral("Ferngate.FernClass")));
    choose(QStringLiteral("Ferngate..."));
    ASSERT_TRUE(appears(QStringLiteral("Ferngate")));
    const QString fern = windows(QStringLiteral("Ferngate")).value(0);

    // File | Open, the component's file typed into the dialog.
    auto* current = dynamic_cast<vbproject::Component*>(host().ActiveProject()->CurrentComponents()->Item(0));
    ASSERT_NE(current, nullptr);
    keys(fern, {QStringLiteral("alt+f"), QStringLiteral("o")});
    ASSERT_TRUE(appears(QStringLiteral("Open VB file")));
    const QString dialog = windows(QStringLiteral("Open VB file")).value(0);
    type(dialog, current->path());
    keys(dialog, {QStringLiteral("Return")});
    EXPECT_TRUE(waitFor([&] { return windows(QStringLiteral("Open VB file")).isEmpty(); }));
    // The first entry shows its text in the pane.
    keys(fern, {QStringLiteral("Tab"), QStringLiteral("Home")});
    shot(QStringLiteral("fern-browsing"));

    // Disconnected, the add-in's line goes; the browser window stays open for the user.
    EXPECT_TRUE(main->addIns()->disconnect(QStringLiteral("Ferngate.FernClass"), host::vbext_dm_UserShutdown));
    EXPECT_EQ(addInLine(QStringLiteral("Ferngate...")), nullptr);
    EXPECT_EQ(windows(QStringLiteral("Ferngate")).size(), 1);
    keys(fern, {QStringLiteral("alt+F4")});
    EXPECT_TRUE(waitFor([&] { return windows(QStringLiteral("Ferngate")).isEmpty(); }));
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());
}

// Hosted, fern32's Go to Code brings up the host's code window with the caret on the procedure
// picked in the browser.
TEST_F(EndToEnd, FernGoesToTheCodeOfThePickedProcedure) {
    const QString folder = work.path() + QStringLiteral("/sample");
    ide::testing::copyTree(qEnvironmentVariable("VBSUITE_SOURCE_DIR") + QStringLiteral("/samples/Sample"), folder);
    ASSERT_TRUE(main->openProject(folder + QStringLiteral("/Sample.vbp")));
    auto* module = dynamic_cast<vbproject::Component*>(
        host().ActiveProject()->AllComponents()->Item(QStringLiteral("modUtil")));
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(main->addIns()->connect(QStringLiteral("Ferngate.FernClass")));
    choose(QStringLiteral("Ferngate..."));
    ASSERT_TRUE(appears(QStringLiteral("Ferngate")));
    const QString fern = windows(QStringLiteral("Ferngate")).value(0);
    keys(fern, {QStringLiteral("alt+f"), QStringLiteral("o")});
    ASSERT_TRUE(appears(QStringLiteral("Open VB file")));
    const QString dialog = windows(QStringLiteral("Open VB file")).value(0);
    type(dialog, module->path());
    keys(dialog, {QStringLiteral("Return")});
    EXPECT_TRUE(waitFor([&] { return windows(QStringLiteral("Open VB file")).isEmpty(); }));

    // The list sorts its headers without regard to case after "Declarations": the user clicks the
    // first one (the list's second row, below the menu bar; rows are about 13 pixels high).
    clickAt(fern, 60, 55);
    shot(QStringLiteral("fern-picked"));
    keys(fern, {QStringLiteral("alt+g")});
    CodeWindow* shown = nullptr;
    EXPECT_TRUE(waitFor([&] {
        shown = qobject_cast<CodeWindow*>(QApplication::activeWindow());
        return shown && shown->component() == module;
    }));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->editor()->textCursor().block().text(),
              QStringLiteral("Function FormatCount(ByVal n As Long) As String"));
    EXPECT_EQ(xdo({QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")}), QStringLiteral("modUtil"));
    shot(QStringLiteral("fern-go-to-code"));
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());
}

TEST_F(EndToEnd, ScrivaneStoresACopiedSelectionAndRetrievesIt) {
    // A library of the user's, current for the add-in.
    const QString library = work.filePath(QStringLiteral("Fragments.svl"));
    ASSERT_EQ(QProcess::execute(program("scriv1"), {QStringLiteral("--library"), library, QStringLiteral("--new")}), 0);
    scriv1::setCurrentLibrary(library);

    // The user copies a selection from a code window.
    auto* current = dynamic_cast<vbproject::Component*>(host().ActiveProject()->CurrentComponents()->Item(0));
    ASSERT_NE(current, nullptr);
    CodeWindow* code = main->openCodeWindow(current);
    ASSERT_NE(code, nullptr);
    code->editor()->selectAll();
    code->editor()->copy();
    const QString copied = QGuiApplication::clipboard()->text();
    ASSERT_FALSE(copied.trimmed().isEmpty());

    ASSERT_TRUE(main->addIns()->connect(QStringLiteral("Scrivane.Connect")));
    choose(QStringLiteral("Scri&vane 1.0"));
    ASSERT_TRUE(appears(QStringLiteral("Scrivane 1.0")));
    const QString scrivane = windows(QStringLiteral("Scrivane 1.0")).value(0);

    // Code | Add: the store window takes the clipboard; a title and OK store it.
    keys(scrivane, {QStringLiteral("ctrl+a")});
    ASSERT_TRUE(appears(QStringLiteral("Store Code")));
    const QString store = windows(QStringLiteral("Store Code")).value(0);
    clickAt(store, 241, 233); // the Title box, below the code
    type(store, QStringLiteral("From the code window"));
    shot(QStringLiteral("scrivane-store"));
    clickAt(store, 291, 298); // OK
    ASSERT_TRUE(waitFor([&] {
        QFile file(library);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("Start=From the code window");
    })) << "the fragment was not stored";

    // The title chosen in the list, Code Fragments | Retrieve puts the fragment on the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    wait(200);
    clickAt(scrivane, 70, 57);
    keys(scrivane, {QStringLiteral("ctrl+r")});
    EXPECT_TRUE(waitFor([&] {
        // The fragment comes back with CR LF line ends.
        QString text = QGuiApplication::clipboard()->text();
        text.remove(QLatin1Char('\r'));
        QString expected = copied;
        expected.remove(QLatin1Char('\r'));
        return text.trimmed() == expected.trimmed();
    })) << QGuiApplication::clipboard()->text().toStdString();
    shot(QStringLiteral("scrivane-retrieved"));

    // Disconnection ends the program, as the add-in does; the host carries on without a message.
    EXPECT_TRUE(main->addIns()->disconnect(QStringLiteral("Scrivane.Connect"), host::vbext_dm_UserShutdown));
    EXPECT_EQ(addInLine(QStringLiteral("Scri&vane 1.0")), nullptr);
    EXPECT_TRUE(waitFor([&] { return windows(QStringLiteral("Scrivane 1.0")).isEmpty(); }));
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());
}

} // namespace
