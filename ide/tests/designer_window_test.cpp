// The form designer's windows under the offscreen platform: the toolbox draws a control on the
// form window, the keyboard moves and sizes it, the Properties window edits it, and all of it
// is undone and saved through the model.
#include "ide/tests/ide_test_support.h"
#include "ide/windows/form_window.h"
#include "ide/windows/ide_actions.h"
#include "ide/windows/properties_window.h"
#include "ide/windows/tab_order_dialog.h"
#include "ide/windows/toolbox_window.h"
#include "platform/core/settings.h"
#include "platform/testing/qt_test_app.h"
#include "shared/vbproject/controlclass.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace ide;
using namespace ide::testing;

namespace {

QTreeWidgetItem* row(PropertiesWindow* window, const QString& name) {
    const QList<QTreeWidgetItem*> found = window->table()->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// Gathers what the form's drawing was asked to draw again, paint by paint.
class PaintWatch final : public QObject {
public:
    int paints = 0;
    QRegion drawn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            drawn += static_cast<QPaintEvent*>(event)->region();
        }
        return QObject::eventFilter(watched, event);
    }
};

// What the screen shows of a window: what its paints left in its backing store.
QImage onScreen(QWidget* w) {
    return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The window drawn whole, anew.
QImage drawnAnew(QWidget* w) {
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST_F(IdeWindowTest, ADrawnButtonIsMovedSizedEditedUndoneAndSaved) {
    const QString path = openNested();
    auto* form = nestedForm();
    FormWindow* w = main->openFormWindow(form);
    ToolboxWindow* toolbox = main->toolbox();
    ASSERT_TRUE(toolbox);
    auto* tool = toolbox->findChild<QToolButton*>(QStringLiteral("toolCommandButton"));
    ASSERT_TRUE(tool);
    // Earlier tests' key clicks can leave Ctrl down in the application's state.
    QTest::keyRelease(w, Qt::Key_Control);
    tool->click();
    EXPECT_EQ(w->tool(), QStringLiteral("CommandButton"));

    // A rectangle drawn on the form's free corner, snapped to the grid.
    QTest::mousePress(w->canvas(), Qt::LeftButton, {}, QPoint(190, 120));
    QTest::mouseMove(w->canvas(), QPoint(240, 140));
    QTest::mouseRelease(w->canvas(), Qt::LeftButton, {}, QPoint(270, 150));
    vbproject::Control* button = form->control(QStringLiteral("Command1"));
    ASSERT_TRUE(button);
    EXPECT_EQ(form->design().geometry(button), QRect(2880, 1800, 1200, 480));
    EXPECT_EQ(button->Property(QStringLiteral("TabIndex")).toInt(), 6);
    EXPECT_TRUE(w->tool().isEmpty()); // back to the pointer after one control
    EXPECT_TRUE(toolbox->findChild<QToolButton*>(QStringLiteral("toolPointer"))->isChecked());
    EXPECT_EQ(w->selection(), QList<vbproject::Control*>{button});
    EXPECT_EQ(main->propertiesWindow()->objectBox()->currentText(), QStringLiteral("Command1 CommandButton"));

    // Ctrl+arrows move by the grid, Shift+arrows size; each key is one undo step.
    QTest::keyClick(w, Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(form->design().geometry(button), QRect(2760, 1800, 1200, 600));
    (*main->actions())["mnuEditUndo"]->trigger();
    EXPECT_EQ(form->design().geometry(button), QRect(2760, 1800, 1200, 480));

    // The Properties window edits in place; a refused value is told and the old one stays.
    QTreeWidgetItem* caption = row(main->propertiesWindow(), QStringLiteral("Caption"));
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text(1), QStringLiteral("Command1"));
    caption->setText(1, QStringLiteral("&Stop"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return button->Property(QStringLiteral("Caption")).toString() == "&Stop"; }, 5000));
    row(main->propertiesWindow(), QStringLiteral("Width"))->setText(1, QStringLiteral("wide"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ports.messageBox.shown.isEmpty(); }, 5000));
    EXPECT_EQ(ports.messageBox.shown.value(0).text,
              QStringLiteral("Invalid property value: Width must be a whole number from 0 to 2147483647"));
    EXPECT_EQ(button->Property(QStringLiteral("Width")).toInt(), 1200);
    EXPECT_EQ(row(main->propertiesWindow(), QStringLiteral("Width"))->text(1), QStringLiteral("1200"));

    main->saveProject();
    const QString file = QString::fromLatin1([&] {
        QFile f(QFileInfo(path).absolutePath() + QStringLiteral("/forms/frmNest.frm"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }());
    EXPECT_TRUE(file.contains(QStringLiteral("   Begin VB.CommandButton Command1 \r\n"
                                             "      Caption         =   \"&Stop\"\r\n"
                                             "      Height          =   480\r\n"
                                             "      Left            =   2760\r\n"
                                             "      TabIndex        =   6\r\n"
                                             "      Top             =   1800\r\n"
                                             "      Width           =   1200\r\n"
                                             "   End\r\n")))
        << file.toStdString();
    // The lines of the controls not touched keep their bytes.
    EXPECT_TRUE(file.contains(QStringLiteral("      Caption         =   \"Caf\u00e9 note\"\r\n")));

    // Delete takes the selection away; the Properties window forgets it.
    QTest::keyClick(w, Qt::Key_Delete);
    EXPECT_FALSE(form->control(QStringLiteral("Command1")));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return main->propertiesWindow()->objectBox()->findText(
                       QStringLiteral("Command1 CommandButton")) == -1;
        },
        5000));
    EXPECT_TRUE(w->selection().isEmpty());
}

// Click, Ctrl+click and a rubber band choose the selection; a drag moves all of it as one step.
TEST_F(IdeWindowTest, TheFormWindowSelectsAndDragsControls) {
    openNested();
    auto* form = nestedForm();
    FormWindow* w = main->openFormWindow(form);
    vbproject::Control* note = form->control(QStringLiteral("lblNote"));
    vbproject::Control* go = form->control(QStringLiteral("cmdGo"));
    const QPoint onNote = w->canvas()->controlRect(note).center();
    const QPoint onGo = w->canvas()->controlRect(go).center();
    QTest::mouseClick(w->canvas(), Qt::LeftButton, {}, onNote);
    QTest::mouseClick(w->canvas(), Qt::LeftButton, Qt::ControlModifier, onGo);
    EXPECT_EQ(w->selection(), (QList<vbproject::Control*>{note, go}));
    // A band over the free right side picks both again.
    QTest::mouseClick(w->canvas(), Qt::LeftButton, {}, QPoint(275, 5));
    EXPECT_TRUE(w->selection().isEmpty());
    QTest::mousePress(w->canvas(), Qt::LeftButton, {}, QPoint(275, 5));
    QTest::mouseMove(w->canvas(), QPoint(180, 110));
    QTest::mouseRelease(w->canvas(), Qt::LeftButton, {}, QPoint(180, 110));
    EXPECT_EQ(w->selection().size(), 2);
    // Dragged 16 pixels (240 twips) to the left: both move, one undo puts both back.
    const QRect noteBefore = form->design().geometry(note);
    QTest::mousePress(w->canvas(), Qt::LeftButton, {}, onGo);
    QTest::mouseMove(w->canvas(), onGo - QPoint(8, 0));
    QTest::mouseMove(w->canvas(), onGo - QPoint(16, 0));
    QTest::mouseRelease(w->canvas(), Qt::LeftButton, {}, onGo - QPoint(16, 0));
    EXPECT_EQ(form->design().geometry(go).left(), 2520);
    EXPECT_EQ(form->design().geometry(note).left(), noteBefore.left() - 240);
    form->design().undo();
    EXPECT_EQ(form->design().geometry(go).left(), 2760);
    EXPECT_EQ(form->design().geometry(note), noteBefore);
    EXPECT_FALSE(form->design().canUndo());
}

// A drag, an arrow key or the rubber band draws again only what changed, and the screen then
// shows what drawing the whole window anew shows: on the form, inside nested frames (the
// controls they hold clipped to them), a frame moved or narrowed over what it holds, a label
// sized by its handle, a line.
TEST_F(IdeWindowTest, ADesignStepDrawsOnlyWhatChanged) {
    openNested();
    auto* form = nestedForm();
    FormWindow* w = main->openFormWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QTest::keyRelease(w, Qt::Key_Control);
    vbproject::Control* line =
        form->design().add(QStringLiteral("Line"), nullptr, QRect(3000, 960, 900, 300));
    const auto named = [&](const char* name, int index = -1) {
        for (vbproject::Control* c : form->controls())
            if (c->name() == QLatin1String(name) && c->index() == index)
                return c;
        return static_cast<vbproject::Control*>(nullptr);
    };
    vbproject::Control* go = named("cmdGo");
    vbproject::Control* two = named("optChoice", 1);
    vbproject::Control* inner = named("fraInner");
    vbproject::Control* outer = named("fraOuter");
    vbproject::Control* note = named("lblNote");
    ASSERT_TRUE(go && two && inner && outer && note && line);
    QWidget* canvas = w->canvas();
    const auto press = [&](const QPoint& at) { QTest::mousePress(canvas, Qt::LeftButton, {}, at); };
    const auto moveTo = [&](const QPoint& at) { QTest::mouseMove(canvas, at); };
    const auto key = [&](Qt::Key k, Qt::KeyboardModifier m) { QTest::keyClick(w, k, m); };
    const QPoint onGo = w->canvas()->controlRect(go).center();
    const QPoint onTwo = w->canvas()->controlRect(two).center();
    const QPoint noteCorner = w->canvas()->controlRect(note).bottomRight();

    struct Case {
        const char* what;
        QList<vbproject::Control*> selection;
        std::function<void()> begin; // drawn whole
        QList<std::function<void()>> steps;
        std::function<void()> end;
    };
    const QList<Case> cases = {
        {"a button dragged on the form, over a label",
         {go},
         [&] { press(onGo); },
         {[&] { moveTo(onGo - QPoint(8, 0)); }, [&] { moveTo(onGo + QPoint(-16, 8)); },
          [&] { moveTo(onGo - QPoint(24, 64)); }},
         [&] { QTest::mouseRelease(canvas, Qt::LeftButton, {}, onGo - QPoint(24, 64)); }},
        {"an option button dragged inside nested frames, partly out of them",
         {two},
         [&] { press(onTwo); },
         {[&] { moveTo(onTwo - QPoint(8, 0)); }, [&] { moveTo(onTwo + QPoint(24, 8)); },
          [&] { moveTo(onTwo + QPoint(40, 16)); }},
         [&] { QTest::mouseRelease(canvas, Qt::LeftButton, {}, onTwo + QPoint(40, 16)); }},
        {"a frame moved by the keyboard with what it holds",
         {inner},
         {},
         {[&] { key(Qt::Key_Right, Qt::ControlModifier); }, [&] { key(Qt::Key_Down, Qt::ControlModifier); },
          [&] { key(Qt::Key_Left, Qt::ControlModifier); }},
         {}},
        {"a frame narrowed over what it holds",
         {outer},
         {},
         {[&] { key(Qt::Key_Left, Qt::ShiftModifier); }, [&] { key(Qt::Key_Left, Qt::ShiftModifier); },
          [&] { key(Qt::Key_Up, Qt::ShiftModifier); }},
         {}},
        {"a label sized by its handle",
         {note},
         [&] { press(noteCorner); },
         {[&] { moveTo(noteCorner + QPoint(-40, 8)); }, [&] { moveTo(noteCorner + QPoint(-64, -8)); }},
         [&] { QTest::mouseRelease(canvas, Qt::LeftButton, {}, noteCorner + QPoint(-64, -8)); }},
        {"a line moved and sized by the keyboard",
         {line},
         {},
         {[&] { key(Qt::Key_Left, Qt::ControlModifier); }, [&] { key(Qt::Key_Up, Qt::ControlModifier); },
          [&] { key(Qt::Key_Right, Qt::ShiftModifier); }},
         {}},
        {"the rubber band grown and shrunk",
         {},
         [&] { press(QPoint(275, 5)); },
         {[&] { moveTo(QPoint(150, 100)); }, [&] { moveTo(QPoint(200, 60)); }},
         [&] { QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(200, 60)); }},
    };
    PaintWatch watch;
    canvas->installEventFilter(&watch);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w->select(c.selection);
        if (c.begin)
            c.begin();
        w->repaint(); // the whole window drawn before the steps
        watch.drawn = QRegion();
        for (const auto& step : c.steps) {
            const int paints = watch.paints;
            step();
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return watch.paints > paints; }, vb::testing::kWindowManagerWaitMs));
        }
        EXPECT_FALSE(watch.drawn.isEmpty());
        EXPECT_FALSE((QRegion(canvas->rect()) - watch.drawn).isEmpty()) << "the whole form was drawn again";
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return onScreen(w) == drawnAnew(w); }, vb::testing::kWindowManagerWaitMs));
        if (c.end)
            c.end();
    }
    // The steps were made: the frame holds its option buttons still, the button left the label.
    EXPECT_EQ(form->design().geometry(go).top(), 1440 - 64 * 15);
    EXPECT_EQ(two->parent(), inner);
}

// What a frame holds shows only inside it: the text of a text box and the caption of a label
// reaching out of nested frames are cut at the inner frame's edge.
TEST_F(IdeWindowTest, AFrameClipsWhatItHolds) {
    openNested();
    auto* form = nestedForm();
    FormWindow* w = main->openFormWindow(form);
    vbproject::Control* inner = form->control(QStringLiteral("fraInner"));
    ASSERT_TRUE(inner);
    const struct {
        const char* cls;
        const char* text;
    } reaching[] = {{"TextBox", "Text"}, {"Label", "Caption"}};
    QList<vbproject::Control*> made;
    for (const auto& r : reaching) {
        made.append(form->design().add(QString::fromLatin1(r.cls), inner, QRect(1500, 120, 1500, 600)));
        form->design().setProperty(made.last(), QString::fromLatin1(r.text),
                                   QStringLiteral("WWWWWWWWWWWWWWWWWWWW"));
    }
    const QImage with = w->canvas()->grab().toImage();
    for (int i = 0; i < made.size(); ++i)
        form->design().setProperty(made[i], QString::fromLatin1(reaching[i].text), QString());
    const QImage without = w->canvas()->grab().toImage();
    ASSERT_EQ(with.size(), without.size());
    const QRect inside = w->canvas()->controlRect(inner).adjusted(1, 1, -1, -1);
    int outside = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            outside += !inside.contains(x, y) && with.pixel(x, y) != without.pixel(x, y);
    EXPECT_EQ(outside, 0);
}

// A double-click steps True/False and the enumerations to their next value; F2 opens the list.
TEST_F(IdeWindowTest, ThePropertiesWindowStepsAndListsValues) {
    openNested();
    auto* form = nestedForm();
    FormWindow* w = main->openFormWindow(form);
    vbproject::Control* go = form->control(QStringLiteral("cmdGo"));
    w->select({go});
    PropertiesWindow* properties = main->propertiesWindow();
    QTreeWidget* table = properties->table();
    auto doubleClick = [&](const char* name) {
        QTreeWidgetItem* item = row(properties, QLatin1String(name));
        ASSERT_TRUE(item);
        table->scrollToItem(item);
        const QRect cell = table->visualItemRect(item);
        const QPoint value(table->columnViewportPosition(1) + 5, cell.center().y());
        // The view takes a double-click on the row it was pressed on, as a real one comes.
        QTest::mousePress(table->viewport(), Qt::LeftButton, {}, value);
        QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, value);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, value);
    };
    doubleClick("Cancel");
    EXPECT_TRUE(QTest::qWaitFor([&] { return go->Property(QStringLiteral("Cancel")).toBool(); }, 5000));
    doubleClick("Style");
    EXPECT_TRUE(QTest::qWaitFor([&] { return go->Property(QStringLiteral("Style")).toInt() == 1; }, 5000));
    EXPECT_EQ(row(properties, QStringLiteral("Style"))->text(1), QStringLiteral("1 - Graphical"));
    // F2 on a list opens its values.
    table->setCurrentItem(row(properties, QStringLiteral("Appearance")), 1);
    table->setFocus();
    QTest::keyClick(table, Qt::Key_F2);
    auto* box = table->findChild<QComboBox*>(QStringLiteral("cboValue"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentText(), QStringLiteral("1 - 3D"));
    // Each step is one undo step.
    form->design().undo();
    EXPECT_EQ(go->Property(QStringLiteral("Style")).toInt(), 0);
    EXPECT_TRUE(go->Property(QStringLiteral("Cancel")).toBool());
}

// Turning back to a form window shows its form, and the control selected on it, in the
// Properties window (it once kept showing the form opened last).
TEST_F(IdeWindowTest, ThePropertiesWindowFollowsTheFormWindowTurnedTo) {
    openNested();
    vbproject::Designer* nest = nestedForm();
    vbproject::Designer* other = main->project()->addForm();
    ASSERT_TRUE(other);
    FormWindow* first = main->openFormWindow(nest);
    first->select({nest->control(QStringLiteral("cmdGo"))});
    FormWindow* second = main->openFormWindow(other);
    PropertiesWindow* properties = main->propertiesWindow();
    EXPECT_EQ(properties->shownDesigner(), other);
    WindowTable& windows = host().windows();
    windows.setActiveWindow(windows.handle(first));
    EXPECT_EQ(properties->shownDesigner(), nest);
    EXPECT_EQ(properties->objectBox()->currentText(), QStringLiteral("cmdGo CommandButton"));
    windows.setActiveWindow(windows.handle(second));
    EXPECT_EQ(properties->shownDesigner(), other);
    EXPECT_TRUE(properties->objectBox()->currentText().startsWith(other->Name()))
        << properties->objectBox()->currentText().toStdString();
}

// Bring to Front and Send to Back re-order the selection among its container's controls.
TEST_F(IdeWindowTest, TheEditMenuReordersTheSelection) {
    openNested();
    auto* form = nestedForm();
    FormWindow* w = main->openFormWindow(form);
    vbproject::Control* note = form->control(QStringLiteral("lblNote"));
    w->select({note});
    w->activateWindow();
    w->sendToBack();
    EXPECT_EQ(form->root()->children().front().get(), note);
    w->bringToFront();
    EXPECT_EQ(form->root()->children().back().get(), note);
    form->design().undo();
    EXPECT_EQ(form->root()->children().front().get(), note);
    EXPECT_TRUE((*main->actions())["mnuEditBringToFront"]);
}

// The Format commands work on the active form window's selection, the control selected last
// leading, one undo step each; their lines are a sub-menu of Edit, so Add-Ins stays the seventh menu.
TEST_F(IdeWindowTest, TheFormatCommandsArrangeTheSelection) {
    openNested();
    auto* form = nestedForm();
    FormWindow* w = main->openFormWindow(form);
    vbproject::Control* note = form->control(QStringLiteral("lblNote"));
    vbproject::Control* go = form->control(QStringLiteral("cmdGo"));
    vbproject::FormDesign& design = form->design();
    const QRect noteWas = design.geometry(note);
    const QRect goWas(2760, 1440, 1215, 375);
    ASSERT_EQ(design.geometry(go), goWas);
    const struct {
        const char* command;
        QRect note;
        int goTop;
    } cases[] = {
        {"mnuEditAlignRights", {2640, 240, 1335, 375}, 1440},
        {"mnuEditAlignBottoms", {2760, 1440, 1335, 375}, 1440},
        {"mnuEditSameBoth", {2760, 240, 1215, 375}, 1440},
        // Both as a group (240 to 1815) in the middle of the form's 2400.
        {"mnuEditCenterVertically", {2760, 412, 1335, 375}, 1612},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        w->select({note, go});
        w->activateWindow();
        (*main->actions())[c.command]->trigger();
        EXPECT_EQ(design.geometry(note), c.note);
        EXPECT_EQ(design.geometry(go).top(), c.goTop);
        (*main->actions())["mnuEditUndo"]->trigger();
        EXPECT_EQ(design.geometry(note), noteWas);
        EXPECT_EQ(design.geometry(go), goWas);
        EXPECT_FALSE(design.canUndo());
    }

    QMenu* format = main->findChild<QMenu*>(QStringLiteral("mnuEditFormat"));
    ASSERT_TRUE(format);
    QStringList lines;
    for (QAction* a : format->actions())
        lines << a->text();
    EXPECT_EQ(lines, (QStringList{"&Align", "&Make Same Size", "&Center in Form", "&Order"}));
    QMenu* order = main->findChild<QMenu*>(QStringLiteral("mnuEditOrder"));
    ASSERT_TRUE(order);
    EXPECT_TRUE(order->actions().contains((*main->actions())["mnuEditBringToFront"]));
    const QList<QAction*> bar = main->menuBar()->actions();
    ASSERT_GT(bar.size(), 6);
    EXPECT_EQ(bar[6]->text(), QStringLiteral("&Add-Ins"));
}

// Each Format command is enabled only where it can act: a form window in front, Align with a
// control of the last selected one's container besides it, Make Same Size with two, Center in
// Form and the order with one; the state follows the selection and the window in front.
TEST_F(IdeWindowTest, TheFormatCommandsAreEnabledWhereTheyCanAct) {
    openNested();
    auto* form = nestedForm();
    IdeActions& actions = *main->actions();
    const auto state = [&] {
        QString s;
        for (const char* name :
             {"mnuEditAlignLefts", "mnuEditAlignBottoms", "mnuEditSameWidth", "mnuEditSameBoth",
              "mnuEditCenterHorizontally", "mnuEditBringToFront", "mnuEditSendToBack", "mnuViewTabOrder"})
            s += actions[name]->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    //                        align size center order tab order
    const QString none = QStringLiteral("00"
                                        "00"
                                        "0"
                                        "00"
                                        "0");
    // Each sub-menu is enabled as its lines are; Format while one of them is.
    const auto menusFollow = [&] {
        bool any = false;
        for (const auto& [menu, line] : {std::pair{"mnuEditAlign", "mnuEditAlignLefts"},
                                         {"mnuEditSameSize", "mnuEditSameWidth"},
                                         {"mnuEditCenter", "mnuEditCenterHorizontally"},
                                         {"mnuEditOrder", "mnuEditBringToFront"}}) {
            auto* sub = main->findChild<QMenu*>(QLatin1String(menu));
            ASSERT_TRUE(sub) << menu;
            EXPECT_EQ(sub->menuAction()->isEnabled(), actions[line]->isEnabled()) << menu;
            any = any || actions[line]->isEnabled();
        }
        EXPECT_EQ(main->findChild<QMenu*>(QStringLiteral("mnuEditFormat"))->menuAction()->isEnabled(), any);
    };
    EXPECT_EQ(state(), none) << "no form window";
    menusFollow();
    FormWindow* w = main->openFormWindow(form);
    vbproject::Control* note = form->control(QStringLiteral("lblNote"));
    vbproject::Control* go = form->control(QStringLiteral("cmdGo"));
    vbproject::Control* inner = form->control(QStringLiteral("optChoice"), 0);
    const struct {
        const char* what;
        QList<vbproject::Control*> selection;
        const char* state;
    } cases[] = {
        {"nothing selected",
         {},
         "00"
         "00"
         "0"
         "00"
         "1"},
        {"one control",
         {go},
         "00"
         "00"
         "1"
         "11"
         "1"},
        {"two of the form",
         {note, go},
         "11"
         "11"
         "1"
         "11"
         "1"},
        {"the last in a frame, the other on the form",
         {go, inner},
         "00"
         "11"
         "1"
         "11"
         "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w->select(c.selection);
        EXPECT_EQ(state(), QLatin1String(c.state));
        menusFollow();
    }
    // A code window in front takes the commands away; the form window back in front gives them back.
    w->select({note, go});
    main->openCodeWindow(form);
    EXPECT_TRUE(QTest::qWaitFor([&] { return state() == none; }, vb::testing::kWindowManagerWaitMs))
        << state().toStdString();
    main->openFormWindow(form);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return state() == QLatin1String("11"
                                            "11"
                                            "1"
                                            "11"
                                            "1");
        },
        vb::testing::kWindowManagerWaitMs))
        << state().toStdString();
    // A selected control undone away leaves the selection, and the commands follow.
    w->addInMiddle(QStringLiteral("CommandButton"));
    EXPECT_EQ(state(), QLatin1String("00"
                                     "00"
                                     "1"
                                     "11"
                                     "1"));
    (*main->actions())["mnuEditUndo"]->trigger();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return state() == QLatin1String("00"
                                            "00"
                                            "0"
                                            "00"
                                            "1");
        },
        vb::testing::kWindowManagerWaitMs))
        << state().toStdString();
    // The form window closed: nothing to act on.
    w->select({note, go});
    w->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return state() == none; }, vb::testing::kWindowManagerWaitMs))
        << state().toStdString();
    // A disabled command does nothing when triggered.
    const QRect noteWas = form->design().geometry(note);
    actions["mnuEditAlignLefts"]->trigger();
    EXPECT_EQ(form->design().geometry(note), noteWas);
}

// The design grid is the host's setting, read by each form window opened: its step moves and
// snaps the controls; a damaged value keeps the default.
TEST_F(IdeWindowTest, TheDesignGridComesFromTheSettings) {
    openNested();
    auto* form = nestedForm();
    vbproject::Control* go = form->control(QStringLiteral("cmdGo"));
    const struct {
        const char* show;
        const char* align;
        const char* size;
        bool shown;
        int step; // twips a Ctrl+Right moves cmdGo
    } cases[] = {
        {"False", "True", "60", false, 60},
        {"True", "False", "60", true, 15}, // no grid to align to: a pixel a key
        {"maybe", "", "-5", true, 120},    // damaged: the defaults
        {"True", "True", "999999", true, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        vb::SaveSetting(QStringLiteral("vbide"), QStringLiteral("Designer"), QStringLiteral("ShowGrid"),
                        QString::fromLatin1(c.show));
        vb::SaveSetting(QStringLiteral("vbide"), QStringLiteral("Designer"), QStringLiteral("AlignToGrid"),
                        QString::fromLatin1(c.align));
        vb::SaveSetting(QStringLiteral("vbide"), QStringLiteral("Designer"), QStringLiteral("GridSize"),
                        QString::fromLatin1(c.size));
        FormWindow w(form, nullptr);
        EXPECT_EQ(w.grid().show, c.shown);
        const int left = form->design().geometry(go).left();
        w.select({go});
        QTest::keyClick(&w, Qt::Key_Right, Qt::ControlModifier);
        EXPECT_EQ(form->design().geometry(go).left(), left + c.step);
    }
    // What the window is given is what the next one takes; the older single size gives way to
    // the width and height written.
    FormWindow::Grid grid;
    grid.width = 240;
    grid.save();
    EXPECT_EQ(FormWindow::Grid::load().width, 240);
    EXPECT_EQ(FormWindow::Grid::load().height, FormWindow::Grid::kDefault);
    EXPECT_TRUE(FormWindow::Grid::load().show);
    vb::DeleteSetting(QStringLiteral("vbide"), QStringLiteral("Designer"));
}

// F2 (or a double-click) on Font opens the font dialog at the control's font; what it gives is
// the control's Font group, one undo step; Cancel changes nothing.
TEST_F(IdeWindowTest, TheFontDialogWritesTheFontGroup) {
    const QString path = openNested();
    auto* form = nestedForm();
    FormWindow* w = main->openFormWindow(form);
    vbproject::Control* note = form->control(QStringLiteral("lblNote"));
    w->select({note});
    PropertiesWindow* properties = main->propertiesWindow();
    QTreeWidget* table = properties->table();
    const auto pressF2OnFont = [&] {
        table->setCurrentItem(row(properties, QStringLiteral("Font")), 1);
        table->setFocus();
        QTest::keyClick(table, Qt::Key_F2);
    };
    QFont started;
    QFont given; // what the dialog gives back (the platform's fonts may lack a style asked for)
    modal.then([&](QDialog* dialog) {
        auto* fonts = qobject_cast<QFontDialog*>(dialog);
        if (!fonts)
            return int(QDialog::Rejected);
        started = fonts->currentFont();
        QFont font = started;
        font.setPointSize(14);
        font.setItalic(true);
        font.setBold(false);
        fonts->setCurrentFont(font);
        given = fonts->currentFont();
        return int(QDialog::Accepted);
    });
    pressF2OnFont();
    EXPECT_TRUE(started.bold()); // the dialog began at the label's bold 12 point
    EXPECT_EQ(started.pointSize(), 12);
    EXPECT_EQ(note->Property(QStringLiteral("Font.Size")).toDouble(), 14.0);
    EXPECT_EQ(note->Property(QStringLiteral("Font.Name")).toString(), given.family());
    EXPECT_EQ(note->Property(QStringLiteral("Font.Italic")).toBool(), given.italic());
    EXPECT_EQ(note->Property(QStringLiteral("Font.Bold")).toBool(), given.bold());
    ASSERT_TRUE(main->saveProject());
    QFile file(QFileInfo(path).absolutePath() + QStringLiteral("/forms/frmNest.frm"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_TRUE(saved.contains("      BeginProperty Font \r\n")) << saved.constData();
    EXPECT_TRUE(saved.contains("         size            =   14\r\n")) << saved.constData();
    EXPECT_TRUE(saved.contains(given.bold() ? "         weight          =   700\r\n"
                                            : "         weight          =   400\r\n"))
        << saved.constData();
    EXPECT_TRUE(saved.contains(given.italic() ? "         italic          =   -1  'True\r\n"
                                              : "         italic          =   0   'False\r\n"))
        << saved.constData();
    form->design().undo();
    EXPECT_EQ(note->Property(QStringLiteral("Font.Size")).toDouble(), 12.0);
    EXPECT_TRUE(note->Property(QStringLiteral("Font.Bold")).toBool());
    EXPECT_FALSE(form->design().canUndo());

    modal.then([](QDialog*) { return int(QDialog::Rejected); });
    pressF2OnFont();
    EXPECT_FALSE(form->design().canUndo());
}

// The Categorized tab lists the properties under their categories' headings, (Name) under Misc;
// a value edited there is applied as on the Alphabetic tab.
TEST_F(IdeWindowTest, ThePropertiesWindowListsByCategory) {
    openNested();
    auto* form = nestedForm();
    FormWindow* w = main->openFormWindow(form);
    vbproject::Control* go = form->control(QStringLiteral("cmdGo"));
    w->select({go});
    PropertiesWindow* properties = main->propertiesWindow();
    QTreeWidget* table = properties->table();
    properties->viewTabs()->setCurrentIndex(1);
    EXPECT_EQ(properties->viewTabs()->tabText(1), QStringLiteral("Categorized"));
    QStringList headings;
    for (int i = 0; i < table->topLevelItemCount(); ++i)
        headings << table->topLevelItem(i)->text(0);
    EXPECT_EQ(headings, (QStringList{"Appearance", "Behavior", "Font", "Misc", "Position"}));
    const auto under = [&](const char* name) {
        const QList<QTreeWidgetItem*> found =
            table->findItems(QLatin1String(name), Qt::MatchExactly | Qt::MatchRecursive);
        for (QTreeWidgetItem* item : found)
            if (item->parent())
                return std::make_pair(item, item->parent()->text(0));
        return std::make_pair(static_cast<QTreeWidgetItem*>(nullptr), QString());
    };
    const struct {
        const char* property;
        const char* category;
    } cases[] = {{"(Name)", "Misc"},       {"Caption", "Appearance"}, {"Left", "Position"},
                 {"TabIndex", "Behavior"}, {"Font", "Font"},          {"Cancel", "Misc"}};
    for (const auto& c : cases)
        EXPECT_EQ(under(c.property).second, QLatin1String(c.category)) << c.property;

    QTreeWidgetItem* caption = under("Caption").first;
    ASSERT_TRUE(caption);
    caption->setText(1, QStringLiteral("Go on"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return go->Property(QStringLiteral("Caption")).toString() == "Go on"; },
                                vb::testing::kWindowManagerWaitMs));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return under("Caption").first && under("Caption").first->text(1) == "Go on"; },
                        vb::testing::kWindowManagerWaitMs));

    properties->viewTabs()->setCurrentIndex(0);
    EXPECT_EQ(table->topLevelItem(0)->text(0), QStringLiteral("(Name)"));
    EXPECT_EQ(table->topLevelItem(0)->childCount(), 0);
}

// The form of the fixture has no scale lines: the Properties window shows VB's twips scale, and a
// row is empty only for a text that is empty, on the form and on a control of each toolbox class.
// Showing them writes nothing.
TEST_F(IdeWindowTest, ThePropertiesWindowShowsVbsDefaults) {
    const QString path = openNested();
    auto* form = nestedForm();
    const QString file = QFileInfo(path).path() + QStringLiteral("/forms/frmNest.frm");
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray original = before.readAll();
    FormWindow* w = main->openFormWindow(form);
    w->select({});
    PropertiesWindow* properties = main->propertiesWindow();
    const struct {
        const char* property;
        const char* shown;
    } cases[] = {{"ScaleLeft", "0"},     {"ScaleTop", "0"},       {"ScaleMode", "1 - Twip"},
                 {"ScaleWidth", "4200"}, {"ScaleHeight", "2400"}, {"ClipControls", "True"}};
    for (const auto& c : cases) {
        QTreeWidgetItem* item = row(properties, QLatin1String(c.property));
        ASSERT_TRUE(item) << c.property;
        EXPECT_EQ(item->text(1), QLatin1String(c.shown)) << c.property;
    }
    const auto noEmptyRows = [&](vbproject::Control* control) {
        const vbproject::ControlClass* cls = vbproject::controlClass(control->className());
        ASSERT_TRUE(cls);
        for (int i = 0; i < properties->table()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = properties->table()->topLevelItem(i);
            const vbproject::PropertySpec* spec = cls->property(item->text(0));
            if (!spec || spec->type != vbproject::PropertyType::Text) {
                EXPECT_FALSE(item->text(1).isEmpty())
                    << (control->name() + QLatin1Char('.') + item->text(0)).toStdString();
            }
        }
    };
    noEmptyRows(form->root());
    for (const vbproject::ControlClass* cls : vbproject::toolboxClasses()) {
        w->addInMiddle(cls->name);
        ASSERT_EQ(w->selection().size(), 1);
        ASSERT_EQ(properties->windowTitle(),
                  QStringLiteral("Properties - ") + w->selection().first()->name());
        noEmptyRows(w->selection().first());
    }
    while (form->design().canUndo())
        form->design().undo();
    (*main->actions())["mnuFileSave"]->trigger();
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), original);
}

// With no control selected, the form's own handles (right, corner, bottom) size it, snapped to
// the grid, as one undo step.
TEST_F(IdeWindowTest, TheFormIsSizedByItsHandles) {
    openNested();
    auto* form = nestedForm();
    FormWindow* w = main->openFormWindow(form);
    w->select({});
    QTest::keyRelease(w, Qt::Key_Control);
    const struct {
        const char* what;
        QPoint handle; // pixels from the drawing's bottom right
        QSize client;  // ClientWidth, ClientHeight afterwards (4200 x 2400 before)
    } cases[] = {
        {"corner", {-3, -3}, {4680, 2640}},
        {"right", {-3, -80}, {4680, 2400}},
        {"bottom", {-140, -3}, {4200, 2640}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint from = QPoint(w->canvas()->width(), w->canvas()->height()) + c.handle;
        QTest::mousePress(w->canvas(), Qt::LeftButton, {}, from);
        QTest::mouseMove(w->canvas(), from + QPoint(16, 8));
        QTest::mouseMove(w->canvas(), from + QPoint(31, 17)); // 465 x 255 twips, snapped to 480 x 240
        QTest::mouseRelease(w->canvas(), Qt::LeftButton, {}, from + QPoint(31, 17));
        EXPECT_EQ(form->root()->valueText(QStringLiteral("ClientWidth")).toInt(), c.client.width());
        EXPECT_EQ(form->root()->valueText(QStringLiteral("ClientHeight")).toInt(), c.client.height());
        EXPECT_EQ(form->root()->valueText(QStringLiteral("Width")).toInt(), c.client.width() + 120);
        EXPECT_EQ(w->canvas()->width(), c.client.width() / 15);
        form->design().undo();
        EXPECT_FALSE(form->design().canUndo());
        EXPECT_EQ(form->root()->valueText(QStringLiteral("ClientWidth")).toInt(), 4200);
        EXPECT_EQ(form->root()->valueText(QStringLiteral("ClientHeight")).toInt(), 2400);
    }
}

// View > Tab Order lists the controls in their tab order; Up and Down re-order them, OK applies
// the order as one step, Cancel leaves it.
TEST_F(IdeWindowTest, TheTabOrderDialogReordersTheControls) {
    openNested();
    auto* form = nestedForm();
    FormWindow* w = main->openFormWindow(form);
    w->activateWindow();
    vbproject::Control* go = form->control(QStringLiteral("cmdGo"));
    const QList<vbproject::Control*> before = form->design().tabOrder();
    ASSERT_EQ(before.last(), go);
    QStringList shown;
    modal.then([&](QDialog* dialog) {
        auto* tabs = qobject_cast<TabOrderDialog*>(dialog);
        if (!tabs)
            return int(QDialog::Rejected);
        for (int i = 0; i < tabs->list()->count(); ++i)
            shown << tabs->list()->item(i)->text();
        tabs->list()->setCurrentRow(tabs->list()->count() - 1);
        QTest::mouseClick(tabs->findChild<QPushButton*>(QStringLiteral("cmdUp")), Qt::LeftButton);
        QTest::mouseClick(tabs->findChild<QPushButton*>(QStringLiteral("cmdUp")), Qt::LeftButton);
        QTest::mouseClick(tabs->findChild<QPushButton*>(QStringLiteral("cmdDown")), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    (*main->actions())["mnuViewTabOrder"]->trigger();
    ASSERT_EQ(shown.size(), before.size());
    EXPECT_EQ(shown.last(), QStringLiteral("%1\tcmdGo").arg(before.size() - 1));
    EXPECT_EQ(go->Property(QStringLiteral("TabIndex")).toInt(), before.size() - 2);
    EXPECT_EQ(before[before.size() - 2]->Property(QStringLiteral("TabIndex")).toInt(), before.size() - 1);
    form->design().undo();
    EXPECT_FALSE(form->design().canUndo());
    EXPECT_EQ(form->design().tabOrder(), before);

    modal.then([](QDialog*) { return int(QDialog::Rejected); });
    (*main->actions())["mnuViewTabOrder"]->trigger();
    EXPECT_FALSE(form->design().canUndo());
}
