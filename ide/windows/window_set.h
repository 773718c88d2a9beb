#pragma once
// The host's code and form windows: one of each per component at most, opened in their places,
// registered with the binding's window table and given the host's commands. Which one is worked
// in follows the table's Z order, and with it the project's current component and the state of
// Undo and Redo.
#include <QList>
#include <QObject>
#include <QPointer>

namespace vbproject {
class Component;
class Designer;
} // namespace vbproject

namespace ide {

struct DesignGrid;
struct EditorOptions;
class CodeWindow;
class FormWindow;
class IdeMainWindow;

class WindowSet final : public QObject {
    Q_OBJECT
public:
    explicit WindowSet(IdeMainWindow& main);

    // Opens (or brings to the top) the component's code window, focused.
    CodeWindow* openCodeWindow(vbproject::Component* component);
    CodeWindow* codeWindow(const vbproject::Component* component) const; // null when not open
    FormWindow* openFormWindow(vbproject::Designer* designer);
    FormWindow* formWindow(const vbproject::Designer* designer) const;
    // The code window worked in: the top-most one; null when none is open.
    CodeWindow* activeCodeWindow() const;
    // The form window in front of every code window, or null.
    FormWindow* activeFormWindow() const;

    // View Code and View Form for the component selected in the project window.
    void viewCode();
    void viewForm();
    // The toolbox's tool for every form window (an empty class name: the pointer).
    void setTool(const QString& className, bool keep = false);
    // Every open form window takes the grid, every open code window the editor's options.
    void applyOptions(const DesignGrid& grid, const EditorOptions& editor);

    // The component's windows go away (it is being removed from the project).
    void discardWindowsOf(vbproject::Component* component);
    // Every code and form window goes away at once (the project is closing).
    void discardAll();
    // Every code and form window is closed as the user would (the host ends).
    void closeAll();

    // The component whose code or form window is active, else the one selected in the project
    // window; it becomes the project's current component.
    void updateCurrentComponent();
    // Undo and Redo are enabled when the window worked in has something to undo or redo; the
    // Format commands when the form window in front has a selection they can act on.
    void updateEditCommands();

private:
    IdeMainWindow& main_;
    QList<QPointer<CodeWindow>> codeWindows_;
    QList<QPointer<FormWindow>> formWindows_;
};

} // namespace ide
