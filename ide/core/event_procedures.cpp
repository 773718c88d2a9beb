/*
 * Lists the objects of a component's code and the events each one can handle, and writes the stub
 * of a missing event procedure. codeObjects builds the object list from a designer's root and
 * controls, or gives a class module its "Class". Each entry point finds the named object in that
 * list case-insensitively, then takes its events from the control class table, or from
 * classModuleEvents when the object has no class name. Procedures that findProcedures finds under
 * the same object names mark which events already exist. openEventProcedure returns an existing
 * header's line, or appends a stub through the component's buffer.
 */
#include "ide/core/event_procedures.h"

#include "ide/core/basic_syntax.h"
#include "shared/vbproject/project.h"

#include <algorithm>

namespace ide {

namespace {

// A class module's own events; no control class has them, so they are kept here.
const vbproject::ControlClassEvents& classModuleEvents() {
    // Built on the first call and shared by every caller after that. Its fields are, in order: no
    // class name, the two events with no parameters, the default event Initialize, and a final
    // flag set to true.
    static const vbproject::ControlClassEvents row{
        QString(),
        {{QStringLiteral("Initialize"), {}}, {QStringLiteral("Terminate"), {}}},
        QStringLiteral("Initialize"),
        true};
    return row;
}

const CodeObject* findObject(const QList<CodeObject>& objects, const QString& name) {
    // Names compare without regard to case. The result points into `objects`, so each caller keeps
    // its list in a local that outlives the pointer.
    for (const CodeObject& o : objects)
        if (o.name.compare(name, Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

const vbproject::ControlClassEvents& eventsOf(const CodeObject& object) {
    // The class module's "Class" object has an empty class name, which selects the class module's
    // own events instead of a lookup in the table.
    return object.className.isEmpty() ? classModuleEvents() : vbproject::controlClassEvents(object.className);
}

// Counts line ends, not lines. CR LF counts once, and a lone CR or LF counts once each, so
// "a\r\nb" gives 1 and "a\r\nb\r\n" gives 2.
int countLines(const QString& text) {
    int lines = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r')) {
            ++lines;
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (text[i] == QLatin1Char('\n')) {
            ++lines;
        }
    }
    return lines;
}

// What goes between the code and a procedure added after it: the last line ended, then one
// blank line (none when the code is blank).
QString separatorAfter(const QString& code) {
    if (code.trimmed().isEmpty())
        return {};
    QString separator;
    QString ended = code;
    // Code "Dim x" first gets "\r\n" to end its line. Its last line "Dim x" is not blank, so a
    // second "\r\n" follows. Code "Dim x\r\n" gets only the second one, and code ending "End
    // Sub\r\n\r\n" already ends in a blank line and gets nothing.
    if (!ended.endsWith(QLatin1Char('\n')) && !ended.endsWith(QLatin1Char('\r'))) {
        separator = QStringLiteral("\r\n");
        ended += separator;
    }
    // The last line, without its line end.
    qsizetype end = ended.size() - 1;
    // end is left on the first character of the last line end, so the last line is [start, end).
    if (end > 0 && ended[end] == QLatin1Char('\n') && ended[end - 1] == QLatin1Char('\r'))
        --end;
    qsizetype start = end;
    while (start > 0 && ended[start - 1] != QLatin1Char('\n') && ended[start - 1] != QLatin1Char('\r'))
        --start;
    if (!QStringView(ended).mid(start, end - start).trimmed().isEmpty())
        separator += QStringLiteral("\r\n");
    return separator;
}

} // namespace

QString codeObjectName(const vbproject::Control& control) {
    // Only the designer's root has no parent; every other control is named by its own name.
    if (control.parent())
        return control.name();
    const QString cls = control.className();
    // The form's procedures are "Form_Load", an MDI form's "MDIForm_Load" ...
    if (cls.startsWith(QLatin1String("VB."), Qt::CaseInsensitive))
        return cls.mid(3);
    return control.designer() ? control.designer()->kind() : cls;
}

QList<CodeObject> codeObjects(const vbproject::Component& component) {
    QList<CodeObject> objects;
    // Only a Designer has controls. Of the other components, only the kind "Class" gets an object,
    // so a standard module lists none.
    if (const auto* designer = dynamic_cast<const vbproject::Designer*>(&component)) {
        if (const vbproject::Control* root = designer->root())
            objects.append({codeObjectName(*root), root->className(), false});
        for (const vbproject::Control* control : designer->controls()) {
            if (vbproject::controlClassEvents(control->className()).events.isEmpty())
                continue;
            // Members of a control array share one name. The first member adds the object, and
            // later ones only OR in controlArray, so any indexed member marks it.
            const bool array = control->index() >= 0;
            bool seen = false;
            for (CodeObject& o : objects) {
                if (o.name.compare(control->name(), Qt::CaseInsensitive) == 0) {
                    o.controlArray = o.controlArray || array;
                    seen = true;
                    break;
                }
            }
            if (!seen)
                objects.append({control->name(), control->className(), array});
        }
    } else if (component.kind() == QLatin1String("Class")) {
        objects.append({QStringLiteral("Class"), QString(), false});
    }
    return objects;
}

QStringList codeObjectNames(const vbproject::Component& component) {
    QStringList names;
    for (const CodeObject& o : codeObjects(component))
        names.append(o.name);
    return names;
}

QList<ObjectEvent> objectEvents(const vbproject::Component& component, const QString& object) {
    // Scans the code on every call; a caller asking about many objects can run findProcedures once
    // and use the overload below.
    return objectEvents(component, object, findProcedures(component.code(), codeObjectNames(component)));
}

QList<ObjectEvent> objectEvents(const vbproject::Component& component, const QString& object,
                                const QList<ProcedureEntry>& procedures) {
    const QList<CodeObject> objects = codeObjects(component);
    const CodeObject* found = findObject(objects, object);
    if (!found)
        return {};
    QList<ObjectEvent> events;
    // Starts from the table's events in table order, none marked as existing.
    for (const vbproject::ControlEvent& e : eventsOf(*found).events)
        events.append({e.name, false});
    bool added = false;
    for (const ProcedureEntry& p : procedures) {
        if (p.object.compare(found->name, Qt::CaseInsensitive) != 0)
            continue;
        const auto it = std::find_if(events.begin(), events.end(), [&](const ObjectEvent& e) {
            return e.name.compare(p.procedure, Qt::CaseInsensitive) == 0;
        });
        if (it != events.end()) {
            it->exists = true;
        } else {
            // A procedure for an event the table does not know is listed as existing. Only then is
            // the list sorted by name, case-insensitively; otherwise the table's order is kept.
            events.append({p.procedure, true});
            added = true;
        }
    }
    if (added)
        std::sort(events.begin(), events.end(), [](const ObjectEvent& a, const ObjectEvent& b) {
            return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
        });
    return events;
}

QString defaultEvent(const vbproject::Component& component, const QString& object) {
    const QList<CodeObject> objects = codeObjects(component);
    const CodeObject* found = findObject(objects, object);
    return found ? eventsOf(*found).defaultEvent : QString();
}

int openEventProcedure(vbproject::Component& component, const QString& object, const QString& event) {
    const QList<CodeObject> objects = codeObjects(component);
    const CodeObject* found = findObject(objects, object);
    if (!found)
        return -1;
    // The same names codeObjectNames gives, built from the list already at hand, so codeObjects
    // runs only once here.
    QStringList names;
    for (const CodeObject& o : objects)
        names.append(o.name);
    const QString code = component.code();
    // An existing procedure returns its header's 0-based line, and nothing is written.
    for (const ProcedureEntry& p : findProcedures(code, names))
        if (p.object.compare(found->name, Qt::CaseInsensitive) == 0 &&
            p.procedure.compare(event, Qt::CaseInsensitive) == 0)
            return p.line;
    const vbproject::ControlEvent* known = vbproject::findControlEvent(eventsOf(*found), event);
    // A stub is written only for an event the table knows; an unknown event name returns -1 when
    // no procedure for it was found above.
    if (!known)
        return -1;
    const QString separator = separatorAfter(code);
    const QString stub =
        QStringLiteral("Private Sub %1_%2(%3)\r\n\r\nEnd Sub\r\n")
            .arg(found->name, known->name, vbproject::eventParameters(*known, found->controlArray));
    {
        // The group lives only in this block, so it closes before the return. Replacing zero
        // characters at code.size() appends.
        vbproject::CodeBuffer::EditGroup group(component.buffer());
        component.buffer().replace(code.size(), 0, separator + stub);
    }
    return countLines(code + separator) + 1;
}

} // namespace ide
