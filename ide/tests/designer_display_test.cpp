// The form designer on a real display with a window manager, driven with the real mouse and
// keyboard (xdotool): a command button drawn from the toolbox, moved with the keyboard, its
// Caption typed in the Properties window, the project saved. The screen is saved into
// $IDE_SCREENSHOT_DIR when it is set, for a look at the windows.
#include "ide/tests/display_support.h"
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
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <functional>

using namespace ide;
using ide::testing::IdeWindowTest;
using ide::testing::waitFor;
using ide::testing::xdo;

namespace {

// Builds the xdotool words that move the pointer to a global screen point, for example (300, 200)
// gives "mousemove 300 200"; callers append a button step so one xdo call moves and acts.
QStringList at(const QPoint& global) {
    return {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())};
}

// Real input from xdotool goes to the window in front, so each step aimed at a window calls this
// first; activation is asked again on every check because the window manager may ignore or delay a
// request, and the waitFor result is dropped, so a window that never comes forward shows up as a
// later wait failing.
void activate(QWidget* window) {
    waitFor([&] {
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
    auto* form = nestedForm();
    FormWindow* w = main->openFormWindow(form);
    ASSERT_TRUE(waitFor([&] { return w->isVisible() && main->toolbox()->isVisible(); }));
    QToolButton* tool = main->toolbox()->findChild<QToolButton*>(QStringLiteral("toolCommandButton"));
    ASSERT_TRUE(tool);

    // Choose the tool (the toolbox in front: the form window may lie over it), then draw on the
    // form's free bottom right.
    const QString shots = qEnvironmentVariable("IDE_SCREENSHOT_DIR");
    QDir().mkpath(shots);
    activate(main->toolbox());
    // "click 1" is the left button, pressed at the tool's centre.
    xdo(at(tool->mapToGlobal(tool->rect().center())) << QStringLiteral("click") << QStringLiteral("1"));
    const bool chosen = waitFor([&] { return w->tool() == QLatin1String("CommandButton"); });
    // The screen is saved before the assertion so a tool that did not take can be looked at.
    if (!chosen && !shots.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(shots + QStringLiteral("/designer-toolbox.png"));
    ASSERT_TRUE(chosen);
    activate(w);
    // Canvas pixels are 15 twips, so from (190, 120) to (270, 150) is 2850,1800 to 4050,2250 in
    // twips before the grid snaps it.
    const QPoint from = w->canvas()->mapToGlobal(QPoint(190, 120));
    const QPoint to = w->canvas()->mapToGlobal(QPoint(270, 150));
    xdo(at(from) << QStringLiteral("mousedown") << QStringLiteral("1"));
    // A motion between press and release makes the canvas see a drag rather than a click.
    xdo(at(from + QPoint(20, 10)));
    xdo(at(to) << QStringLiteral("mouseup") << QStringLiteral("1"));
    ASSERT_TRUE(waitFor([&] { return form->control(QStringLiteral("Command1")) != nullptr; }));
    vbproject::Control* button = form->control(QStringLiteral("Command1"));
    // Snapped to the 120-twip grid: left 2850 becomes 2880, height 450 becomes 480, width 80
    // pixels stays 1200.
    EXPECT_EQ(form->design().geometry(button), QRect(2880, 1800, 1200, 480));
    EXPECT_TRUE(w->tool().isEmpty());

    // Ctrl+Left moves it one grid step.
    activate(w);
    // --clearmodifiers lifts any modifier xdotool finds held so only Ctrl goes with Left; one grid
    // step takes left from 2880 to 2760.
    xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+Left")});
    EXPECT_TRUE(waitFor([&] { return form->design().geometry(button).left() == 2760; }));

    // Its Caption typed in the Properties window.
    PropertiesWindow* properties = main->propertiesWindow();
    // The new button being selected is what brings its rows into the table.
    ASSERT_TRUE(waitFor([&] { return properties->objectBox()->currentText() == "Command1 CommandButton"; }));
    QTreeWidget* table = properties->table();
    const QList<QTreeWidgetItem*> rows = table->findItems(QStringLiteral("Caption"), Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    // The row must be scrolled into view, or its visual rect gives no point on screen to click.
    table->scrollToItem(rows.first());
    activate(properties);
    const QRect cell = table->visualItemRect(rows.first());
    // Ten pixels into the value column, on the row's vertical centre.
    const QPoint value(table->header()->sectionPosition(1) + 10, cell.center().y());
    // "click --repeat 2 1" double-clicks the left button, which opens the in-place editor.
    xdo(at(table->viewport()->mapToGlobal(value)) << QStringLiteral("click") << QStringLiteral("--repeat")
                                                      << QStringLiteral("2") << QStringLiteral("1"));
    // Typing before the line edit is shown would send the keys to the table instead.
    ASSERT_TRUE(waitFor([&] { return table->findChild<QLineEdit*>() && table->findChild<QLineEdit*>()->isVisible(); }));
    // Ctrl+A selects the old caption so the typed text replaces it; Return commits it to the
    // control.
    xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a")});
    xdo({QStringLiteral("type"), QStringLiteral("Stop")});
    xdo({QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(waitFor([&] { return button->Property(QStringLiteral("Caption")).toString() == "Stop"; }));

    if (!shots.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(shots + QStringLiteral("/designer.png"));

    activate(w);
    // The form window is brought forward first so Ctrl+S reaches the main window's shortcut; the
    // cleared modified flag marks the save as done.
    xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+s")});
    ASSERT_TRUE(waitFor([&] { return !main->isModified(); }));
    QFile file(QFileInfo(path).absolutePath() + QStringLiteral("/forms/frmNest.frm"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The saved block carries the keyboard-moved left of 2760 and the next free TabIndex, 6.
    EXPECT_TRUE(file.readAll().contains("   Begin VB.CommandButton Command1 \r\n"
                                        "      Caption         =   \"Stop\"\r\n"
                                        "      Height          =   480\r\n"
                                        "      Left            =   2760\r\n"
                                        "      TabIndex        =   6\r\n"
                                        "      Top             =   1800\r\n"
                                        "      Width           =   1200\r\n"
                                        "   End\r\n"));
}

// The Format sub-menu of Edit and the Properties window's Categorized tab, on a real display.
TEST_F(IdeWindowTest, TheFormatMenuAndTheCategorizedTabShow) {
    openNested();
    auto* form = nestedForm();
    FormWindow* w = main->openFormWindow(form);
    ASSERT_TRUE(waitFor([&] { return w->isVisible(); }));
    w->select({form->control(QStringLiteral("lblNote")), form->control(QStringLiteral("cmdGo"))});
    const QString shots = qEnvironmentVariable("IDE_SCREENSHOT_DIR");
    QDir().mkpath(shots);
    // The picture only: the server draws what was just shown a moment later.
    const auto picture = [](const QString& file) {
        QTest::qWait(300);
        QGuiApplication::primaryScreen()->grabWindow(0).save(file);
    };

    // The menus are found by object name, so renaming them breaks this test.
    auto* edit = main->findChild<QMenu*>(QStringLiteral("mnuEdit"));
    auto* format = main->findChild<QMenu*>(QStringLiteral("mnuEditFormat"));
    auto* align = main->findChild<QMenu*>(QStringLiteral("mnuEditAlign"));
    ASSERT_TRUE(edit && format && align);
    activate(main.get());
    // Each menu is opened at its parent line's top right, as a sub-menu opens, and that line is
    // made active so it shows highlighted in the picture.
    edit->popup(main->mapToGlobal(QPoint(40, 20)));
    ASSERT_TRUE(waitFor([&] { return edit->isVisible(); }));
    edit->setActiveAction(format->menuAction());
    format->popup(edit->mapToGlobal(edit->actionGeometry(format->menuAction()).topRight()));
    ASSERT_TRUE(waitFor([&] { return format->isVisible(); }));
    format->setActiveAction(align->menuAction());
    align->popup(format->mapToGlobal(format->actionGeometry(align->menuAction()).topRight()));
    EXPECT_TRUE(waitFor([&] { return align->isVisible(); }));
    if (!shots.isEmpty())
        picture(shots + QStringLiteral("/format-menu.png"));
    // Closed innermost first, the reverse of the order they were opened in.
    align->close();
    format->close();
    edit->close();

    // A single control selected gives the Properties window one control's rows to group.
    w->select({form->control(QStringLiteral("cmdGo"))});
    PropertiesWindow* properties = main->propertiesWindow();
    activate(properties);
    // Tab 1 is Categorized, whose first heading is Appearance; tab 0 is Alphabetic, whose first
    // row is (Name).
    properties->viewTabs()->setCurrentIndex(1);
    EXPECT_TRUE(waitFor([&] { return properties->table()->topLevelItemCount() > 0 &&
                                       properties->table()->topLevelItem(0)->text(0) == "Appearance"; }));
    if (!shots.isEmpty())
        picture(shots + QStringLiteral("/properties-categorized.png"));
    properties->viewTabs()->setCurrentIndex(0);
    EXPECT_TRUE(waitFor([&] { return properties->table()->topLevelItem(0)->text(0) == "(Name)"; }));
    if (!shots.isEmpty())
        picture(shots + QStringLiteral("/properties-alphabetic.png"));

    // The form's own rows: its scale, which the file leaves out, shows VB's defaults.
    w->select({});
    EXPECT_TRUE(waitFor([&] { return properties->windowTitle() == QStringLiteral("Properties - frmNest"); }));
    const QList<QTreeWidgetItem*> scale = properties->table()->findItems(QStringLiteral("ScaleLeft"), Qt::MatchExactly);
    ASSERT_EQ(scale.size(), 1);
    // The file has no ScaleLeft line, so the row shows the default of 0.
    EXPECT_EQ(scale.first()->text(1), QStringLiteral("0"));
    // Centred so the scale rows are in the saved picture.
    properties->table()->scrollToItem(scale.first(), QAbstractItemView::PositionAtCenter);
    if (!shots.isEmpty())
        picture(shots + QStringLiteral("/properties-form.png"));
}
