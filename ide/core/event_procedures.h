#pragma once
// The event procedures of a component's code: the objects whose events its code handles (the form
// as "Form", each control by name, a control array once), each object's events and which of them
// have a procedure, and the stub of a missing one, written into the component's buffer. The code
// window's boxes and the form window's double-click both come here. It knows procedures only by
// their headers (basic_syntax.h) and events only from the table of control classes.
#include "ide/core/basic_syntax.h"
#include "shared/vbproject/controlevents.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vbproject {
class Component;
class Control;
} // namespace vbproject

namespace ide {

struct CodeObject {
    QString name;      // "Form", "cmdStep", "Class"
    QString className; // "VB.Form", "VB.CommandButton"; "" for a class module's "Class"
    bool controlArray = false;
};

// The objects of the component's code: the designer's root ("Form", "MDIForm", "UserControl" ...)
// then its controls in file order, each name once; controls of a class with no events (Line,
// Shape) are left out. A class module has "Class"; a standard module none.
QList<CodeObject> codeObjects(const vbproject::Component& component);
QStringList codeObjectNames(const vbproject::Component& component);
// The object that stands for a control in the code ("Form" for the form itself, else its name).
QString codeObjectName(const vbproject::Control& control);

struct ObjectEvent {
    QString name;
    bool exists = false; // the code has its procedure
};
// The events of an object by name, with those that have a procedure; a procedure of the object
// whose event the table does not know (a custom control's) is listed too. Empty for an object the
// component does not have.
QList<ObjectEvent> objectEvents(const vbproject::Component& component, const QString& object);
// The same over the code's procedures already found (findProcedures with codeObjectNames()).
QList<ObjectEvent> objectEvents(const vbproject::Component& component, const QString& object,
                                const QList<ProcedureEntry>& procedures);
// The object's default event ("Click" for a button, "Load" for the form); "" when it has none.
QString defaultEvent(const vbproject::Component& component, const QString& object);

// Where the caret goes for an object's event: the 0-based line of its procedure's header when it
// exists; else its stub ("Private Sub cmdStep_Click(Index As Integer)", a blank line, "End Sub")
// is written after the code, one blank line from what comes before, as one edit of the component's
// buffer (one step of undo), and the line is the stub's blank line. -1 (nothing written) for an
// object or an event the component does not have.
int openEventProcedure(vbproject::Component& component, const QString& object, const QString& event);

} // namespace ide
