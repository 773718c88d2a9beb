/*
 * Keeps the code and form windows in two lists of QPointer, so a window deleted anywhere reads as
 * null and is skipped. Opening first looks for the component's existing window, giving at most one
 * of each kind; a new one is placed by placeNewWindow, registered in the host's window table,
 * given the host's actions and wired so its edits, selection and destruction call
 * updateEditCommands. Which window is worked in is read from the table's Z order, not from Qt's
 * focus. Deleting windows removes them from the table through their destroyed signal.
 */
#include "ide/windows/window_set.h"

#include "ide/windows/code_window.h"
#include "ide/windows/form_window.h"
#include "ide/windows/format_commands.h"
#include "ide/windows/ide_actions.h"
#include "ide/windows/ide_host.h"
#include "ide/windows/main_window.h"
#include "ide/windows/project_window.h"
#include "ide/windows/properties_window.h"
#include "ide/windows/toolbox_window.h"
#include "ide/windows/window_places.h"

#include <QAction>
#include <QTextDocument>

namespace ide {

WindowSet::WindowSet(IdeMainWindow& main) : main_(main) {}

// Linear search; entries whose windows are gone are skipped.
CodeWindow* WindowSet::codeWindow(const vbproject::Component* component) const {
    for (const QPointer<CodeWindow>& w : codeWindows_)
        if (w && w->component() == component)
            return w;
    return nullptr;
}

CodeWindow* WindowSet::openCodeWindow(vbproject::Component* component) {
    if (!component)
        return nullptr;
    IdeHost& host = *main_.host();
    CodeWindow* w = codeWindow(component);
    if (!w) {
        w = new CodeWindow(component, &main_);
        const QRect area = host.WorkArea();
        // Half the work area, capped at 640 by 420: a 1024 by 768 area gives 512 by 384. The size
        // is set before placing, since placeNewWindow clamps the window's current size into the
        // area.
        w->resize(qMin(640, area.width() / 2), qMin(420, area.height() / 2));
        placeNewWindow(main_, w, int(codeWindows_.size()));
        host.windows().add(w, host.CodeWindowClass());
        main_.actions()->attachTo(w);
        connect(w->editor(), &QPlainTextEdit::undoAvailable, this, [this] { updateEditCommands(); });
        connect(w->editor(), &QPlainTextEdit::redoAvailable, this, [this] { updateEditCommands(); });
        // A destroyed window may have been the one worked in, so the commands are recomputed.
        connect(w, &QObject::destroyed, this, [this] { updateEditCommands(); });
        codeWindows_.append(w);
    }
    // Runs for existing windows too, bringing them to the top with the editor focused.
    w->show();
    host.BringWindowToTop(host.windows().handle(w));
    w->editor()->setFocus();
    return w;
}

void WindowSet::applyOptions(const DesignGrid& grid, const EditorOptions& editor) {
    for (const QPointer<FormWindow>& w : formWindows_)
        if (w)
            w->setGrid(grid);
    for (const QPointer<CodeWindow>& w : codeWindows_)
        if (w)
            w->editor()->setOptions(editor);
}

FormWindow* WindowSet::formWindow(const vbproject::Designer* designer) const {
    for (const QPointer<FormWindow>& w : formWindows_)
        if (w && w->designer() == designer)
            return w;
    return nullptr;
}

FormWindow* WindowSet::openFormWindow(vbproject::Designer* designer) {
    if (!designer)
        return nullptr;
    IdeHost& host = *main_.host();
    FormWindow* w = formWindow(designer);
    if (!w) {
        w = new FormWindow(designer, &main_);
        // No resize here: placement keeps the form window's own size.
        placeNewWindow(main_, w, int(formWindows_.size()));
        // A selection on the form shows that control in the Properties window.
        connect(w, &FormWindow::controlSelected, this, [this, designer](vbproject::Control* control) {
            main_.propertiesWindow()->showDesigner(designer, control);
            updateEditCommands();
        });
        connect(w, &FormWindow::designEdited, this, [this] { updateEditCommands(); });
        connect(w, &QObject::destroyed, this, [this] { updateEditCommands(); });
        // When a control has been drawn, the toolbox returns to the pointer and every form window
        // is disarmed.
        connect(w, &FormWindow::toolDone, main_.toolbox(), &ToolboxWindow::resetToPointer);
        connect(w, &FormWindow::toolDone, this, [this] { setTool(QString()); });
        // Opens, or brings up, the designer's code window, then goes to the default event of the
        // named object.
        connect(w, &FormWindow::codeRequested, this, [this, designer](const QString& object) {
            if (CodeWindow* code = openCodeWindow(designer))
                code->openDefaultEvent(object);
        });
        host.windows().add(w, QString::fromLatin1(kFormWindowClass));
        main_.actions()->attachTo(w);
        formWindows_.append(w);
    } else {
        // An existing window is refreshed before being shown again.
        w->refresh();
    }
    w->show();
    host.BringWindowToTop(host.windows().handle(w));
    main_.propertiesWindow()->showDesigner(designer);
    return w;
}

// The table's Z order is read top first; windows of other kinds are passed over.
CodeWindow* WindowSet::activeCodeWindow() const {
    const WindowTable& table = main_.host()->windows();
    for (host::WindowHandle h : table.zOrder())
        if (auto* w = qobject_cast<CodeWindow*>(table.widget(h)))
            return w;
    return nullptr;
}

// Stops at the first code window, so a form window counts only when it lies above every code
// window.
FormWindow* WindowSet::activeFormWindow() const {
    const WindowTable& table = main_.host()->windows();
    for (host::WindowHandle h : table.zOrder()) {
        QWidget* w = table.widget(h);
        if (auto* form = qobject_cast<FormWindow*>(w))
            return form;
        if (qobject_cast<CodeWindow*>(w))
            return nullptr;
    }
    return nullptr;
}

void WindowSet::viewCode() {
    if (vbproject::Component* c = main_.projectWindow()->selectedComponent())
        openCodeWindow(c);
}

void WindowSet::viewForm() {
    if (auto* d = dynamic_cast<vbproject::Designer*>(main_.projectWindow()->selectedComponent()))
        openFormWindow(d);
}

void WindowSet::setTool(const QString& className, bool keep) {
    for (const QPointer<FormWindow>& w : formWindows_)
        if (w)
            w->setTool(className, keep);
}

void WindowSet::discardWindowsOf(vbproject::Component* component) {
    // Deleting a null pointer does nothing, so a component without a window is fine.
    delete codeWindow(component);
    if (auto* d = dynamic_cast<vbproject::Designer*>(component))
        delete formWindow(d);
}

void WindowSet::discardAll() {
    for (const QPointer<CodeWindow>& w : codeWindows_)
        delete w.data();
    for (const QPointer<FormWindow>& w : formWindows_)
        delete w.data();
    // Clearing after the deletes also drops the null entries of windows already gone.
    codeWindows_.clear();
    formWindows_.clear();
}

void WindowSet::closeAll() {
    // close() sends close events, unlike discardAll's deletes.
    for (const QPointer<CodeWindow>& w : codeWindows_)
        if (w)
            w->close();
    for (const QPointer<FormWindow>& w : formWindows_)
        if (w)
            w->close();
}

void WindowSet::updateEditCommands() {
    IdeActions& actions = *main_.actions();
    FormatCommands::updateEnabled(actions, activeFormWindow());
    // A form window in front decides Undo and Redo through its design; otherwise the top code
    // window's document does, and with none both are disabled.
    if (FormWindow* form = activeFormWindow()) {
        actions["mnuEditUndo"]->setEnabled(form->designer()->design().canUndo());
        actions["mnuEditRedo"]->setEnabled(form->designer()->design().canRedo());
        return;
    }
    CodeWindow* w = activeCodeWindow();
    QTextDocument* document = w ? w->editor()->document() : nullptr;
    actions["mnuEditUndo"]->setEnabled(document && document->isUndoAvailable());
    actions["mnuEditRedo"]->setEnabled(document && document->isRedoAvailable());
}

void WindowSet::updateCurrentComponent() {
    vbproject::Project* project = main_.project();
    // Nothing changes while there is no project or it is closed.
    if (!project || project->isClosed())
        return;
    const WindowTable& table = main_.host()->windows();
    vbproject::Component* current = nullptr;
    QWidget* active = table.widget(table.activeWindow());
    if (auto* code = qobject_cast<CodeWindow*>(active))
        current = code->component();
    else if (auto* form = qobject_cast<FormWindow*>(active)) {
        current = form->designer();
        // The Properties window follows the form window turned to, with its selection.
        if (main_.propertiesWindow()->shownDesigner() != form->designer())
            form->tell();
    }
    if (!current)
        current = main_.projectWindow()->selectedComponent();
    // A removed component is never made current; the project gets an empty current set instead.
    if (current && !current->isRemoved())
        project->setCurrent({current});
    else
        project->setCurrent({});
}

} // namespace ide
