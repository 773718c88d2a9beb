// The form designer on a real display with a window manager, driven with the real mouse and
// keyboard (xdotool): a command button drawn from the toolbox, moved with the keyboard, its
// Caption typed in the Properties window, the project saved. The screen is saved into
// $IDE_SCREENSHOT_DIR when it is set, for a look at the windows.
#include "ide/tests/ide_test_support.h"
#include "ide/windows/form_window.h"
#include "ide/windows/properties_window.h"
#include "ide/windows/toolbox_window.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

using namespace ide;
using ide::testing::IdeWindowTest;

namespace {

bool waitUntil(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// Runs xdotool while the host serves events.
void xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForStarted(5000))
        return;
    waitUntil([&] { return p.state() == QProcess::NotRunning; });
    if (p.state() != QProcess::NotRunning)
        p.kill();
}

QStringList at(const QPoint& global) {
    return {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())};
}

void activate(QWidget* window) {
    waitUntil([&] {
        if (!window->isActiveWindow()) {
            window->activateWindow();
            window->raise();
        }
        return window->isActiveWindow();
    });
}

} // namespace

TEST_F(IdeWindowTest, AButtonDrawnFromTheToolboxIsMovedCaptionedAndSaved) {
    const QString path = openNested();
    auto* form = dynamic_cast<vbproject::Designer*>(main->project()->component(QStringLiteral("frmNest")));
    FormWindow* w = main->openFormWindow(form);
    ASSERT_TRUE(waitUntil([&] { return w->isVisible() && main->toolbox()->isVisible(); }));
    QToolButton* tool = main->toolbox()->findChild<QToolButton*>(QStringLiteral("toolCommandButton"));
    ASSERT_TRUE(tool);

    // Choose the tool (the toolbox in front: the form window may lie over it), then draw on the
    // form's free bottom right.
    const QString shots = qEnvironmentVariable("IDE_SCREENSHOT_DIR");
    QDir().mkpath(shots);
    activate(main->toolbox());
    xdotool(at(tool->mapToGlobal(tool->rect().center())) << QStringLiteral("click") << QStringLiteral("1"));
    const bool chosen = waitUntil([&] { return w->tool() == QLatin1String("CommandButton"); });
    if (!chosen && !shots.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(shots + QStringLiteral("/designer-toolbox.png"));
    ASSERT_TRUE(chosen);
    activate(w);
    const QPoint from = w->canvas()->mapToGlobal(QPoint(190, 120));
    const QPoint to = w->canvas()->mapToGlobal(QPoint(270, 150));
    xdotool(at(from) << QStringLiteral("mousedown") << QStringLiteral("1"));
    xdotool(at(from + QPoint(20, 10)));
    xdotool(at(to) << QStringLiteral("mouseup") << QStringLiteral("1"));
    ASSERT_TRUE(waitUntil([&] { return form->control(QStringLiteral("Command1")) != nullptr; }));
    vbproject::Control* button = form->control(QStringLiteral("Command1"));
    EXPECT_EQ(form->design().geometry(button), QRect(2880, 1800, 1200, 480));
    EXPECT_TRUE(w->tool().isEmpty());

    // Ctrl+Left moves it one grid step.
    activate(w);
    xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+Left")});
    EXPECT_TRUE(waitUntil([&] { return form->design().geometry(button).left() == 2760; }));

    // Its Caption typed in the Properties window.
    PropertiesWindow* properties = main->propertiesWindow();
    ASSERT_TRUE(waitUntil([&] { return properties->objectBox()->currentText() == "Command1 CommandButton"; }));
    QTreeWidget* table = properties->table();
    const QList<QTreeWidgetItem*> rows = table->findItems(QStringLiteral("Caption"), Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    table->scrollToItem(rows.first());
    activate(properties);
    const QRect cell = table->visualItemRect(rows.first());
    const QPoint value(table->header()->sectionPosition(1) + 10, cell.center().y());
    xdotool(at(table->viewport()->mapToGlobal(value)) << QStringLiteral("click") << QStringLiteral("--repeat")
                                                      << QStringLiteral("2") << QStringLiteral("1"));
    ASSERT_TRUE(waitUntil([&] { return table->findChild<QLineEdit*>() && table->findChild<QLineEdit*>()->isVisible(); }));
    xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a")});
    xdotool({QStringLiteral("type"), QStringLiteral("Stop")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(waitUntil([&] { return button->Property(QStringLiteral("Caption")).toString() == "Stop"; }));

    if (!shots.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(shots + QStringLiteral("/designer.png"));

    activate(w);
    xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+s")});
    ASSERT_TRUE(waitUntil([&] { return !main->isModified(); }));
    QFile file(QFileInfo(path).absolutePath() + QStringLiteral("/forms/frmNest.frm"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("   Begin VB.CommandButton Command1 \r\n"
                                        "      Caption         =   \"Stop\"\r\n"
                                        "      Height          =   480\r\n"
                                        "      Left            =   2760\r\n"
                                        "      TabIndex        =   6\r\n"
                                        "      Top             =   1800\r\n"
                                        "      Width           =   1200\r\n"
                                        "   End\r\n"));
}
