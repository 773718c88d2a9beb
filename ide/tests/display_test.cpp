// The host's command shortcuts on a real display with a window manager: the code and form windows
// are activated by the desktop and get real key presses (xdotool), as a user's keyboard sends them.
// The screen is saved into $IDE_SCREENSHOT_DIR when it is set, for a look at the windows.
#include "ide/tests/display_support.h"
#include "ide/tests/ide_test_support.h"
#include "ide/windows/code_window.h"
#include "ide/windows/form_window.h"
#include "ide/windows/project_window.h"
#include "ide/windows/properties_window.h"
#include "ide/windows/toolbox_window.h"
#include "platform/testing/qt_test_app.h"

#include <QElapsedTimer>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace ide;
using ide::testing::IdeWindowTest;
using ide::testing::waitFor;
using ide::testing::xdo;


TEST_F(IdeWindowTest, ShortcutsReachTheCommandsFromCodeAndFormWindows) {
    openNested();
    vbproject::Component* module = main->project()->component(QStringLiteral("modA"));
    vbproject::Component* cls = main->project()->component(QStringLiteral("clsThing"));
    auto* form = nestedForm();
    ASSERT_TRUE(module && cls && form);
    CodeWindow* code = main->openCodeWindow(module);
    FormWindow* designer = main->openFormWindow(form);
    ASSERT_TRUE(waitFor([&] { return code->isVisible() && designer->isVisible(); }));
    const struct {
        const char* key;
        std::function<void()> before;
        std::function<bool()> done;
    } cases[] = {
        {"ctrl+s", [&] { module->setCode(module->code() + QStringLiteral("' edited\r\n")); },
         [&] { return !main->isModified(); }},
        {"F4", [&] { main->propertiesWindow()->hide(); }, [&] { return main->propertiesWindow()->isVisible(); }},
        {"F7",
         [&] {
             delete main->codeWindow(cls);
             main->projectWindow()->select(cls);
         },
         [&] { return main->codeWindow(cls) != nullptr; }},
        {"ctrl+f",
         [&] {
             if (auto* d = main->findChild<QDialog*>(QStringLiteral("FindDialog")))
                 d->hide();
         },
         [&] {
             auto* d = main->findChild<QDialog*>(QStringLiteral("FindDialog"));
             return d && d->isVisible() && d->windowTitle() == QStringLiteral("Find");
         }},
        {"F1", [&] { ports.help.calls.clear(); }, [&] { return ports.help.calls.size() == 1; }},
    };
    for (QWidget* window : {static_cast<QWidget*>(code), static_cast<QWidget*>(designer)}) {
        // The desktop maps the window a little after Qt shows it.
        QString id;
        ASSERT_TRUE(waitFor([&] {
            id = xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                      QLatin1Char('^') + window->windowTitle() + QLatin1Char('$')})
                     .section(QLatin1Char('\n'), 0, 0);
            return !id.isEmpty();
        })) << window->windowTitle().toStdString();
        for (const auto& c : cases) {
            SCOPED_TRACE(window->objectName().toStdString() + " " + c.key);
            c.before();
            xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
            // A window that the case before opened may be mapped, and take the focus, after this
            // one was activated on a loaded machine: ask again until this one has it.
            ASSERT_TRUE(waitFor([&] {
                if (!window->isActiveWindow())
                    xdo({QStringLiteral("windowactivate"), id});
                return window->isActiveWindow();
            }));
            if (window == code)
                code->editor()->setFocus();
            xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QString::fromLatin1(c.key)});
            EXPECT_TRUE(waitFor(c.done));
        }
    }
    if (const QString dir = qEnvironmentVariable("IDE_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        module->setCode(module->code() + QStringLiteral("' unsaved\r\n"));
        // The desktop shows the marked title once it has the new name.
        const QString id = xdo({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Nested - ")})
                               .section(QLatin1Char('\n'), 0, 0);
        EXPECT_TRUE(waitFor([&] { return xdo({QStringLiteral("getwindowname"), id}).endsWith(QStringLiteral(" *")); }));
        QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QStringLiteral("/shortcuts.png"));
    }
}

// The tool windows start with their whole frames inside the screen's work area, however large
// their contents would make them, once the desktop has put its frames around them.
TEST_F(IdeWindowTest, ToolWindowsStartWithTheirFramesInsideTheWorkArea) {
    QWidget* const tools[] = {main->toolbox(), main->projectWindow(), main->propertiesWindow()};
    const auto framed = [&] {
        for (QWidget* w : tools)
            if (!w->isVisible() || w->frameGeometry() == w->geometry())
                return false;
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(framed, vb::testing::kWindowManagerWaitMs));
    const QRect area = main->screen()->availableGeometry();
    for (QWidget* w : tools) {
        SCOPED_TRACE(w->objectName().toStdString());
        // The desktop may still move a frame once after mapping it: ask until it settles inside.
        EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(w->frameGeometry()); }, vb::testing::kWindowManagerWaitMs))
            << "frame " << w->frameGeometry().x() << "," << w->frameGeometry().y() << " "
            << w->frameGeometry().width() << "x" << w->frameGeometry().height() << " in " << area.width() << "x"
            << area.height();
    }
    EXPECT_TRUE(area.contains(main->frameGeometry()));
    if (const QString dir = qEnvironmentVariable("IDE_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QStringLiteral("/start.png"));
    }
}
