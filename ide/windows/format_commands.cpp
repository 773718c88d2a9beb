/*
 * Wires the Format submenus and the Tab Order command to whichever form window is in front.
 * Handlers fetch that window through activeForm_ when triggered and do nothing without one.
 * updateEnabled sets each line's enabled state from kFormatMenus' Needs and that window's
 * selection. addMenu builds the Format menu from the same table, with each submenu tracking its
 * lines through enabledChanged. Nothing here watches the front window or its selection, so
 * updateEnabled must be called again when they change.
 */
#include "ide/windows/format_commands.h"

#include "ide/windows/form_window.h"
#include "ide/windows/ide_actions.h"
#include "ide/windows/tab_order_dialog.h"
#include "platform/qt/modal.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace ide {

namespace {

using Align = vbproject::FormDesign::Align;
using SameSize = vbproject::FormDesign::SameSize;

// What a command needs of the form window in front before it can act.
enum class Needs {
    Form,      // the form window alone
    One,       // a control selected
    Two,       // two controls selected
    // Decided by FormDesign::alignFollowers of the selection being non-empty.
    Followers, // a control selected besides the last one, in its container
};

// One row per Format submenu. An empty string in lines marks a separator: updateEnabled skips it
// and addMenu turns it into addSeparator.
struct SubMenu {
    const char* caption;
    const char* name;
    Needs needs;
    std::initializer_list<const char*> lines;
};

// Also the order of the submenus under Format.
const SubMenu kFormatMenus[] = {
    {"&Align",
     "mnuEditAlign",
     Needs::Followers,
     {"mnuEditAlignLefts", "mnuEditAlignCenters", "mnuEditAlignRights", "", "mnuEditAlignTops",
      "mnuEditAlignMiddles", "mnuEditAlignBottoms"}},
    {"&Make Same Size",
     "mnuEditSameSize",
     Needs::Two,
     {"mnuEditSameWidth", "mnuEditSameHeight", "mnuEditSameBoth"}},
    {"&Center in Form",
     "mnuEditCenter",
     Needs::One,
     {"mnuEditCenterHorizontally", "mnuEditCenterVertically"}},
    {"&Order", "mnuEditOrder", Needs::One, {"mnuEditBringToFront", "mnuEditSendToBack"}},
};

bool canAct(const FormWindow* form, Needs needs) {
    // With no form window, every line is disabled, Tab Order included.
    if (!form)
        return false;
    const QList<vbproject::Control*>& selection = form->selection();
    switch (needs) {
    case Needs::Form:
        return true;
    case Needs::One:
        return !selection.isEmpty();
    case Needs::Two:
        return selection.size() >= 2;
    case Needs::Followers:
        return !vbproject::FormDesign::alignFollowers(selection).isEmpty();
    }
    // Reached only for a value outside the enum.
    return false;
}

// Keeps `menu` enabled while one of `lines` is.
void followLines(QAction* menu, const QList<QAction*>& lines) {
    // Connected with menu as context, so the connections end when the menu action is destroyed.
    // Called once at once for the starting state; an empty list disables the menu.
    const auto update = [menu, lines] {
        menu->setEnabled(
            std::any_of(lines.begin(), lines.end(), [](const QAction* a) { return a->isEnabled(); }));
    };
    for (QAction* line : lines)
        QObject::connect(line, &QAction::enabledChanged, menu, update);
    update();
}

} // namespace

FormatCommands::FormatCommands(IdeActions& commands, std::function<FormWindow*()> activeForm, QObject* parent)
    : QObject(parent), commands_(commands), activeForm_(std::move(activeForm)) {
    // Wraps a call so the front window is looked up when the command runs, not at construction.
    const auto onForm = [this](std::function<void(FormWindow&)> call) {
        return [this, call = std::move(call)] {
            if (FormWindow* form = activeForm_())
                call(*form);
        };
    };
    const struct {
        const char* name;
        Align edge;
    } aligns[] = {{"mnuEditAlignLefts", Align::Lefts},     {"mnuEditAlignCenters", Align::Centers},
                  {"mnuEditAlignRights", Align::Rights},   {"mnuEditAlignTops", Align::Tops},
                  {"mnuEditAlignMiddles", Align::Middles}, {"mnuEditAlignBottoms", Align::Bottoms}};
    for (const auto& a : aligns)
        commands.setHandler(a.name, onForm([edge = a.edge](FormWindow& f) { f.align(edge); }));
    const struct {
        const char* name;
        SameSize which;
    } sizes[] = {{"mnuEditSameWidth", SameSize::Width},
                 {"mnuEditSameHeight", SameSize::Height},
                 {"mnuEditSameBoth", SameSize::Both}};
    for (const auto& s : sizes)
        commands.setHandler(s.name, onForm([which = s.which](FormWindow& f) { f.makeSameSize(which); }));
    commands.setHandler("mnuEditCenterHorizontally", onForm([](FormWindow& f) { f.centerInForm(true); }));
    commands.setHandler("mnuEditCenterVertically", onForm([](FormWindow& f) { f.centerInForm(false); }));
    commands.setHandler("mnuEditBringToFront", onForm([](FormWindow& f) { f.bringToFront(); }));
    commands.setHandler("mnuEditSendToBack", onForm([](FormWindow& f) { f.sendToBack(); }));
    // The Tab Order dialog: the order it gives is one step.
    commands.setHandler("mnuViewTabOrder", onForm([](FormWindow& f) {
                            vbproject::FormDesign& design = f.designer()->design();
                            TabOrderDialog dialog(design.tabOrder(), &f);
                            // Cancel leaves the tab order untouched.
                            if (vb::execModal(&dialog) == QDialog::Accepted)
                                design.setTabOrder(dialog.order());
                        }));
}

// Sets the actions of the set it is given, which addMenu's menus show as the same QAction objects.
void FormatCommands::updateEnabled(IdeActions& commands, const FormWindow* form) {
    for (const SubMenu& sub : kFormatMenus) {
        const bool enabled = canAct(form, sub.needs);
        for (const char* line : sub.lines)
            if (*line)
                commands[line]->setEnabled(enabled);
    }
    commands["mnuViewTabOrder"]->setEnabled(canAct(form, Needs::Form));
}

void FormatCommands::addMenu(QMenu* edit) const {
    QMenu* format = edit->addMenu(QStringLiteral("F&ormat"));
    format->setObjectName(QStringLiteral("mnuEditFormat"));
    QList<QAction*> all;
    for (const SubMenu& sub : kFormatMenus) {
        QMenu* m = format->addMenu(QString::fromLatin1(sub.caption));
        m->setObjectName(QString::fromLatin1(sub.name));
        QList<QAction*> lines;
        for (const char* line : sub.lines) {
            if (*line) {
                m->addAction(commands_[line]);
                lines << commands_[line];
            } else {
                m->addSeparator();
            }
        }
        // A sub-menu whose lines are all disabled is disabled itself, as is Format when all are.
        followLines(m->menuAction(), lines);
        all << lines;
    }
    // Format is enabled while any line of any submenu is.
    followLines(format->menuAction(), all);
}

} // namespace ide
