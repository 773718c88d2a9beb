#pragma once
// The events of each control class: their names and parameter lists as VB 4 declares them, and
// the class's default event (the one double-clicking the control opens). One row per class, keyed
// by the class name as the form file writes it ("VB.CommandButton"); the events part of the
// table of control classes. It knows no code and writes none: the host's code windows ask it.
#include <QList>
#include <QString>

namespace vbproject {

struct ControlEvent {
    QString name;       // "KeyDown"
    QString parameters; // "KeyCode As Integer, Shift As Integer"; "" when it has none
    bool operator==(const ControlEvent&) const = default;
};

struct ControlClassEvents {
    QString className;          // as the form file writes it: "VB.CommandButton"
    QList<ControlEvent> events; // in the order the Procedure box lists them (by name)
    QString defaultEvent;       // "" for a class with no events (Line, Shape)
    bool known = false;         // false: the fallback for a class the table does not have
};

// The row of a class (without regard to case). A class the table does not have (another library's
// control, "MSComctlLib.ProgressBar") gets the events that every control has on a form: Click,
// DblClick, DragDrop, DragOver, GotFocus, LostFocus, MouseDown, MouseMove, MouseUp; default Click.
const ControlClassEvents& controlClassEvents(const QString& className);

// The event of a class by name (without regard to case); null when the class has no such event.
const ControlEvent* findControlEvent(const ControlClassEvents& row, const QString& event);

// The parameter list of an event procedure, without parentheses: a member of a control array gets
// "Index As Integer" first ("Index As Integer, KeyCode As Integer, Shift As Integer").
QString eventParameters(const ControlEvent& event, bool controlArray);

// Every class the table has, in its order ("VB.Form", "VB.MDIForm", "VB.CommandButton" ...).
QList<QString> knownControlClasses();

} // namespace vbproject
