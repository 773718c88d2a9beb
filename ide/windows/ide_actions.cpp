/*
 * Builds the host's QAction objects from the command table, once, in table order. Each action is
 * found again by its object name (the row's name), and setHandler() connects its triggered signal
 * to the owner's function. The actions are children of this object, so they live as long as it
 * does. A second list keeps the actions that attachTo() adds to every window: those marked for
 * everywhere that also have a shortcut.
 */
#include "ide/windows/ide_actions.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QWidget>

namespace ide {

namespace {

// Marks a row with no toolbar icon. It lies outside the StandardPixmap values the table uses, so
// the constructor can test for it before asking the style for an icon.
constexpr int kNoIcon = -1;

// One row of the table, all of it C strings and plain values, so the table needs no construction
// at run time. `enabled` is only the state at start; later updates come from the windows that own
// the commands.
struct Command {
    const char* name;
    const char* caption;
    const char* shortcut; // "" for none
    const char* tip;      // tool tip and status tip; "" for the caption
    int icon;             // a QStyle::StandardPixmap for the toolbar, or kNoIcon
    bool enabled;
    bool everywhere;      // also in the code, form and tool windows
};

// The order of the rows is the order of all(). action() returns the first row with a matching
// name, so each name must appear only once. The Format rows and Tab Order start disabled, and so
// do the Run rows and the Menu Editor row.
const Command kCommands[] = {
    {"mnuFileNew", "&New Project", "", "", kNoIcon, true, true},
    {"mnuFileOpen", "&Open Project...", "Ctrl+O", "Open Project", QStyle::SP_DialogOpenButton, true, true},
    {"mnuFileSave", "&Save Project", "Ctrl+S", "Save Project", QStyle::SP_DialogSaveButton, true, true},
    {"mnuFileSaveAs", "Save Project &As...", "", "", kNoIcon, true, true},
    {"mnuFileAdd", "A&dd File...", "Ctrl+D", "", kNoIcon, true, true},
    {"mnuFileRemove", "&Remove File", "", "", kNoIcon, true, true},
    {"mnuFileExit", "E&xit", "", "", kNoIcon, true, true},
    {"mnuEditUndo", "&Undo", "Ctrl+Z", "", kNoIcon, true, false},
    {"mnuEditRedo", "&Redo", "Ctrl+Y", "", kNoIcon, true, false},
    {"mnuEditCut", "Cu&t", "Ctrl+X", "", kNoIcon, true, false},
    {"mnuEditCopy", "&Copy", "Ctrl+C", "", kNoIcon, true, false},
    {"mnuEditPaste", "&Paste", "Ctrl+V", "", kNoIcon, true, false},
    {"mnuEditBringToFront", "Bring to Fro&nt", "Ctrl+J", "", kNoIcon, false, false},
    {"mnuEditSendToBack", "Send to Bac&k", "Ctrl+K", "", kNoIcon, false, false},
    {"mnuEditAlignLefts", "&Lefts", "", "", kNoIcon, false, false},
    {"mnuEditAlignCenters", "&Centers", "", "", kNoIcon, false, false},
    {"mnuEditAlignRights", "&Rights", "", "", kNoIcon, false, false},
    {"mnuEditAlignTops", "&Tops", "", "", kNoIcon, false, false},
    {"mnuEditAlignMiddles", "&Middles", "", "", kNoIcon, false, false},
    {"mnuEditAlignBottoms", "&Bottoms", "", "", kNoIcon, false, false},
    {"mnuEditSameWidth", "&Width", "", "", kNoIcon, false, false},
    {"mnuEditSameHeight", "&Height", "", "", kNoIcon, false, false},
    {"mnuEditSameBoth", "&Both", "", "", kNoIcon, false, false},
    {"mnuEditCenterHorizontally", "&Horizontally", "", "", kNoIcon, false, false},
    {"mnuEditCenterVertically", "&Vertically", "", "", kNoIcon, false, false},
    {"mnuEditFind", "&Find...", "Ctrl+F", "", kNoIcon, true, true},
    {"mnuEditFindNext", "Find &Next", "F3", "", kNoIcon, true, true},
    {"mnuEditFindPrevious", "Find Pre&vious", "Shift+F3", "", kNoIcon, true, true},
    {"mnuEditReplace", "R&eplace...", "Ctrl+H", "", kNoIcon, true, true},
    {"mnuViewCode", "&Code", "F7", "", kNoIcon, true, true},
    {"mnuViewForm", "&Form", "Shift+F7", "", kNoIcon, true, true},
    {"mnuViewProject", "Pro&ject", "Ctrl+R", "Project", QStyle::SP_FileDialogDetailedView, true, true},
    {"mnuViewProperties", "&Properties", "F4", "Properties", QStyle::SP_FileDialogInfoView, true, true},
    {"mnuViewToolbox", "&Toolbox", "", "", kNoIcon, true, true},
    {"mnuViewTabOrder", "Ta&b Order...", "", "", kNoIcon, false, false},
    {"mnuInsertForm", "&Form", "", "Add Form", QStyle::SP_FileDialogNewFolder, true, true},
    {"mnuInsertModule", "&Module", "", "Add Module", QStyle::SP_FileIcon, true, true},
    {"mnuInsertClass", "&Class Module", "", "Add Class Module", kNoIcon, true, true},
    {"mnuRunStart", "&Start", "F5", kNoRunTip, QStyle::SP_MediaPlay, false, true},
    {"mnuRunBreak", "&Break", "Ctrl+Break", kNoRunTip, QStyle::SP_MediaPause, false, true},
    {"mnuRunEnd", "&End", "", kNoRunTip, QStyle::SP_MediaStop, false, true},
    {"mnuRunRestart", "&Restart", "Shift+F5", kNoRunTip, kNoIcon, false, true},
    {"mnuToolsMenuEditor", "&Menu Editor...", "", "Not available in vbide", kNoIcon, false, true},
    {"mnuToolsOptions", "&Options...", "", "Sets the form design grid and the code editor's options", kNoIcon, true,
     true},
    {"mnuAddInManager", "Add-In &Manager...", "", "", kNoIcon, true, true},
    {"mnuHelpContents", "&Contents", "F1", "", kNoIcon, true, true},
    {"mnuHelpSearch", "&Search For Help On...", "", "", kNoIcon, true, true},
    {"mnuHelpAbout", "&About vbide...", "", "", kNoIcon, true, true},
};

} // namespace

IdeActions::IdeActions(QObject* parent) : QObject(parent) {
    QStyle* style = QApplication::style();
    // Every row becomes one action, even a row with no shortcut or tip.
    for (const Command& c : kCommands) {
        auto* action = new QAction(QString::fromLatin1(c.caption), this);
        action->setObjectName(QString::fromLatin1(c.name));
        if (*c.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(c.shortcut)));
        if (*c.tip) {
            // The status bar says it too while the menu line is under the mouse.
            action->setToolTip(QString::fromLatin1(c.tip));
            action->setStatusTip(QString::fromLatin1(c.tip));
        }
        // With no application style there is no icon to take, so the action simply shows no icon.
        if (c.icon != kNoIcon && style)
            action->setIcon(style->standardIcon(QStyle::StandardPixmap(c.icon)));
        // Icons belong to the toolbar; the menus of the time show captions only.
        action->setIconVisibleInMenu(false);
        action->setEnabled(c.enabled);
        actions_.append(action);
        // An action joins everywhere_ only when it is marked for everywhere and also has a key.
        // For example, mnuFileSave (Ctrl+S) joins, mnuFileNew (no shortcut) does not, and
        // mnuEditCopy (not everywhere) does not.
        if (c.everywhere && *c.shortcut)
            everywhere_.append(action);
    }
}

// A linear, case-sensitive search by object name over the whole list.
QAction* IdeActions::action(const QString& name) const {
    for (QAction* a : actions_)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void IdeActions::setHandler(const char* name, std::function<void()> handler) {
    // An unknown name trips the assertion in a debug build. In a release build the call does
    // nothing.
    QAction* a = (*this)[name];
    Q_ASSERT(a);
    if (a)
        connect(a, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
}

void IdeActions::attachTo(QWidget* window) const {
    // Because each action is added to the window, its shortcut, in the default window context,
    // fires while that window is active.
    window->addActions(everywhere_);
}

} // namespace ide
