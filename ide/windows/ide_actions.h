#pragma once
// The host's commands: each is one QAction, made once here from a row of one table (name, caption,
// shortcut, tip, toolbar icon, enabled at start), its handler given by the window that owns the
// command. The menus, the toolbar and every window of the host show the same action, so text,
// shortcut and enabled state agree everywhere. The host's windows are top-level windows of their
// own, so attachTo() adds the actions to each of them and Ctrl+S, Ctrl+O, Ctrl+F, Ctrl+H, F4, F7
// work wherever the user is. Knows no command logic.
#include <QList>
#include <QObject>
#include <functional>

class QAction;
class QWidget;

namespace ide {

// The tip of the commands that would run Basic code, which this host does not.
inline constexpr const char* kNoRunTip = "Not available: vbide does not run Basic code";

class IdeActions final : public QObject {
    Q_OBJECT
public:
    explicit IdeActions(QObject* parent);

    // The action of this name ("mnuFileSave"); null for a name not in the table.
    QAction* action(const QString& name) const;
    QAction* operator[](const char* name) const { return action(QString::fromLatin1(name)); }
    // What the action does when triggered, from a menu, the toolbar or its shortcut.
    void setHandler(const char* name, std::function<void()> handler);
    QList<QAction*> all() const { return actions_; }
    // Adds the actions that work in every window to `window`, so their shortcuts work there. The
    // editing commands (Undo, Cut, Paste ...) are left to the focused editor's own keys.
    void attachTo(QWidget* window) const;

private:
    QList<QAction*> actions_;
    QList<QAction*> everywhere_;
};

} // namespace ide
