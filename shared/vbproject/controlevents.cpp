/*
 * Holds the event list of each VB control class, each event with its parameter text, and answers
 * lookups on it. Each class row spells its events as one blank-separated string built from shared
 * macros. parseEvents splits that string, gives each name its common parameters from kSignatures
 * unless the row spells its own in parentheses, and sorts the result by name. A lazily built
 * static Table parses every row once and indexes the rows by lower-cased class name. An unknown
 * class gets a fallback list whose default event is Click.
 */
#include "shared/vbproject/controlevents.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace vbproject {

namespace {

// An event's parameters are the same on every class that has it; the few exceptions are spelled
// in the class's row ("Resize(HeightNew As Single, WidthNew As Single)" on the OLE control).
struct Signature {
    const char* name;
    const char* parameters;
};
// Events not listed here take no parameters: commonParameters returns an empty string for them,
// for example for Click or Load.
constexpr Signature kSignatures[] = {
    {"AccessKeyPress", "KeyAscii As Integer"},
    {"AmbientChanged", "PropertyName As String"},
    {"DragDrop", "Source As Control, X As Single, Y As Single"},
    {"DragOver", "Source As Control, X As Single, Y As Single, State As Integer"},
    {"Error", "DataErr As Integer, Response As Integer"},
    {"KeyDown", "KeyCode As Integer, Shift As Integer"},
    {"KeyPress", "KeyAscii As Integer"},
    {"KeyUp", "KeyCode As Integer, Shift As Integer"},
    {"LinkError", "LinkErr As Integer"},
    {"LinkExecute", "CmdStr As String, Cancel As Integer"},
    {"LinkOpen", "Cancel As Integer"},
    {"MouseDown", "Button As Integer, Shift As Integer, X As Single, Y As Single"},
    {"MouseMove", "Button As Integer, Shift As Integer, X As Single, Y As Single"},
    {"MouseUp", "Button As Integer, Shift As Integer, X As Single, Y As Single"},
    {"ObjectMove", "Left As Single, Top As Single, Width As Single, Height As Single"},
    {"QueryUnload", "Cancel As Integer, UnloadMode As Integer"},
    {"ReadProperties", "PropBag As PropertyBag"},
    {"Unload", "Cancel As Integer"},
    {"Updated", "Code As Integer"},
    {"Validate", "Action As Integer, Save As Integer"},
    {"WriteProperties", "PropBag As PropertyBag"},
};

// Events shared by many classes, so each row reads as what sets it apart.
#define VB_DRAG "DragDrop DragOver "
// Every macro ends in a blank, so adjacent literals join into one list without running two names
// together.
#define VB_FOCUS "GotFocus LostFocus "
#define VB_KEYS "KeyDown KeyPress KeyUp "
#define VB_MOUSE "MouseDown MouseMove MouseUp "
#define VB_LINK "LinkClose LinkError LinkNotify LinkOpen "

struct Row {
    const char* className;
    const char* defaultEvent;
    const char* events; // blank-separated; "Name(parameters)" where a class differs from the rest
};
// Rows are keyed by the name with its "VB." prefix. Shape and Line have rows with no events and an
// empty default, which keeps them off the fallback list.
constexpr Row kRows[] = {
    {"VB.Form", "Load",
     "Activate Click DblClick Deactivate Initialize " VB_DRAG VB_FOCUS VB_KEYS VB_MOUSE
     "LinkClose LinkError LinkExecute LinkOpen Load Paint QueryUnload Resize Terminate Unload"},
    {"VB.MDIForm", "Load",
     "Activate Click DblClick Deactivate Initialize " VB_DRAG VB_MOUSE
     "LinkClose LinkError LinkExecute LinkOpen Load QueryUnload Resize Terminate Unload"},
    {"VB.CommandButton", "Click", "Click " VB_DRAG VB_FOCUS VB_KEYS VB_MOUSE},
    {"VB.TextBox", "Change", "Change Click DblClick " VB_DRAG VB_FOCUS VB_KEYS VB_MOUSE VB_LINK},
    {"VB.Label", "Click", "Change Click DblClick " VB_DRAG VB_MOUSE VB_LINK},
    {"VB.Frame", "DragDrop", "Click DblClick " VB_DRAG VB_MOUSE},
    {"VB.CheckBox", "Click", "Click " VB_DRAG VB_FOCUS VB_KEYS VB_MOUSE},
    {"VB.OptionButton", "Click", "Click DblClick " VB_DRAG VB_FOCUS VB_KEYS VB_MOUSE},
    {"VB.ListBox", "Click", "Click DblClick " VB_DRAG VB_FOCUS VB_KEYS VB_MOUSE},
    {"VB.ComboBox", "Change", "Change Click DblClick DropDown " VB_DRAG VB_FOCUS VB_KEYS},
    {"VB.PictureBox", "Click",
     "Change Click DblClick Paint Resize " VB_DRAG VB_FOCUS VB_KEYS VB_MOUSE VB_LINK},
    {"VB.Image", "Click", "Click DblClick " VB_DRAG VB_MOUSE},
    {"VB.Timer", "Timer", "Timer"},
    {"VB.HScrollBar", "Change", "Change Scroll " VB_DRAG VB_FOCUS VB_KEYS},
    {"VB.VScrollBar", "Change", "Change Scroll " VB_DRAG VB_FOCUS VB_KEYS},
    {"VB.DriveListBox", "Change", "Change " VB_DRAG VB_FOCUS VB_KEYS},
    {"VB.DirListBox", "Change", "Change Click " VB_DRAG VB_FOCUS VB_KEYS VB_MOUSE},
    {"VB.FileListBox", "Click", "Click DblClick PathChange PatternChange " VB_DRAG VB_FOCUS VB_KEYS VB_MOUSE},
    {"VB.Shape", "", ""},
    {"VB.Line", "", ""},
    {"VB.Data", "Validate", "Error Reposition Resize Validate " VB_DRAG VB_MOUSE},
    {"VB.OLE", "Updated",
     "Click DblClick ObjectMove Resize(HeightNew As Single, WidthNew As Single) Updated " VB_DRAG VB_FOCUS
         VB_KEYS VB_MOUSE},
    {"VB.UserControl", "Initialize",
     "AccessKeyPress AmbientChanged Click DblClick EnterFocus ExitFocus Hide Initialize InitProperties "
     "Paint ReadProperties Resize Show Terminate WriteProperties " VB_DRAG VB_FOCUS VB_KEYS VB_MOUSE},
};
// The list given to any class name not in kRows, including a name without the "VB." prefix such as
// "TextBox".
constexpr const char* kFallbackEvents = "Click DblClick " VB_DRAG VB_FOCUS VB_MOUSE;

#undef VB_DRAG
#undef VB_FOCUS
#undef VB_KEYS
#undef VB_MOUSE
#undef VB_LINK

// Exact, case-sensitive match against the signature names.
QString commonParameters(const QString& event) {
    for (const Signature& s : kSignatures)
        if (event == QLatin1String(s.name))
            return QString::fromLatin1(s.parameters);
    return {};
}

// "Click Resize(HeightNew As Single, WidthNew As Single)" -> the events, sorted by name.
QList<ControlEvent> parseEvents(const char* text) {
    QList<ControlEvent> events;
    const QString all = QString::fromLatin1(text);
    qsizetype i = 0;
    // Runs of blanks are skipped, so the doubled or trailing blanks left by the macros yield no
    // empty names.
    while (i < all.size()) {
        while (i < all.size() && all[i] == QLatin1Char(' '))
            ++i;
        if (i >= all.size())
            break;
        qsizetype end = i;
        // A name ends at a blank or at '(', whichever comes first.
        while (end < all.size() && all[end] != QLatin1Char(' ') && all[end] != QLatin1Char('('))
            ++end;
        ControlEvent event{all.mid(i, end - i), {}};
        if (end < all.size() && all[end] == QLatin1Char('(')) {
            // The parameter text runs to the first ')' after '(', and parsing resumes after it.
            // "Resize(HeightNew As Single, WidthNew As Single)" yields "HeightNew As Single,
            // WidthNew As Single".
            const qsizetype close = all.indexOf(QLatin1Char(')'), end);
            event.parameters = all.mid(end + 1, close - end - 1);
            end = close + 1;
        } else {
            event.parameters = commonParameters(event.name);
        }
        events.append(event);
        i = end;
    }
    std::sort(events.begin(), events.end(), [](const ControlEvent& a, const ControlEvent& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return events;
}

struct Table {
    QList<ControlClassEvents> rows;
    QHash<QString, qsizetype> byName; // lower-case class name -> row
    ControlClassEvents fallback;

    // byName is filled before the append, so rows.size() is the index the new row is about to
    // take.
    Table() {
        for (const Row& r : kRows) {
            byName.insert(QString::fromLatin1(r.className).toLower(), rows.size());
            rows.append({QString::fromLatin1(r.className), parseEvents(r.events),
                         QString::fromLatin1(r.defaultEvent), true});
        }
        // Unlike every parsed row, the fallback has no class name and false as its last field.
        fallback = {QString(), parseEvents(kFallbackEvents), QStringLiteral("Click"), false};
    }
};

const Table& table() {
    static const Table t;
    return t;
}

} // namespace

const ControlClassEvents& controlClassEvents(const QString& className) {
    const Table& t = table();
    // The query is lower-cased to match the keys: "vb.textbox" finds the VB.TextBox row. The
    // reference returned points into the static table.
    const auto it = t.byName.constFind(className.toLower());
    return it == t.byName.cend() ? t.fallback : t.rows[*it];
}

const ControlEvent* findControlEvent(const ControlClassEvents& row, const QString& event) {
    // A case-insensitive linear scan; the pointer stays valid as long as the row does, which for
    // table rows is the whole program.
    for (const ControlEvent& e : row.events)
        if (e.name.compare(event, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

QString eventParameters(const ControlEvent& event, bool controlArray) {
    if (!controlArray)
        return event.parameters;
    // For a control array the Index parameter comes first. MouseDown gives "Index As Integer,
    // Button As Integer, ...", while Click gives just "Index As Integer".
    return event.parameters.isEmpty() ? QStringLiteral("Index As Integer")
                                      : QStringLiteral("Index As Integer, ") + event.parameters;
}

QList<QString> knownControlClasses() {
    // Names come in kRows order, each with its "VB." prefix; the fallback is not included.
    QList<QString> names;
    for (const ControlClassEvents& row : table().rows)
        names.append(row.className);
    return names;
}

} // namespace vbproject
