#pragma once
// The host's Find, Replace, Find Next (F3) and Find Previous (Shift+F3): it owns the Find dialog
// and the results pane, keeps the last search (and the last searches in the host's settings), asks
// the core to match and edits the components' code, so Undo takes every change back: Replace All
// is one step of undo per component, in its window; across the project it opens no window, as the
// code of a component without one keeps the step for the window opened later. The main window only
// gives it the command table's rows.
#include "ide/core/find.h"

#include <QObject>
#include <QPointer>

namespace vbproject {
class Component;
}

namespace ide {

class CodeWindow;
class FindDialog;
class FindResults;
class IdeMainWindow;

class FindCommands final : public QObject {
    Q_OBJECT
public:
    // Sets the handlers of the Find, Replace, Find Next and Find Previous commands.
    explicit FindCommands(IdeMainWindow* main);

    // Opens the dialog as Find or Replace, with the selection or the word at the caret to find.
    void showDialog(bool replace);
    // The next match of the last search (backward: the other way); false when there is none.
    bool findNext(bool backward = false);
    // Replaces the selected match, if the selection is one, and goes on to the next match.
    bool replaceOne();
    // Replaces every match in the scope; the number replaced.
    int replaceAll();

    FindDialog* dialog() const { return dialog_; }
    FindResults* results() const { return results_; }
    const FindRequest& lastRequest() const { return last_; }
    // The last searches, most recent first, as the host's settings keep them.
    QStringList history(const char* kind) const;

private:
    // The dialog's boxes become the last search, remembered in the history.
    void takeRequest();
    bool findInCode(CodeWindow* window, const Finder& finder, bool backward);
    bool findInProject(const Finder& finder, bool backward);
    // Replaces the matches inside `range` of the window's document in one edit block.
    int replaceIn(CodeWindow* window, const Finder& finder, FindRange range);
    FindRange scopeRange(CodeWindow* window, const QString& text) const;
    void select(CodeWindow* window, int line, qsizetype column, qsizetype length);
    void tell(const QString& text);
    // A replacement's count in the status bar, taken away by the next change of the code (in the
    // windows changed, or those opened later for the components changed without one) or a save.
    void showReplaced(int count, const QList<CodeWindow*>& changed,
                      const QList<const vbproject::Component*>& unopened = {});
    void remember(const char* kind, const QString& text);

    IdeMainWindow* main_;
    FindDialog* dialog_;
    FindResults* results_;
    FindRequest last_;
    QPointer<QObject> statusWatch_;
};

} // namespace ide
