#pragma once
// The project's workspace file (PROJECT.vbw beside PROJECT.vbp): where each component's windows
// were when the project was saved, so that opening it shows where the user left off. This unit
// reads and writes the text; it knows no windows and never decides where one goes.
//
// One line per component, in project order, as VB writes it:
//   Form1 = 22, 29, 591, 426, , 44, 58, 613, 455, C
//   Module1 = 0, 0, 0, 0, C
// The first group is the code window, the second (designers only) the form window: left, top,
// right and bottom in pixels from the top left of the screen's work area, then the window's
// state: empty while open, "C" when closed, "Z" maximized, "I" minimized. A window never opened
// is written as 0, 0, 0, 0, C.
//
// How the open windows were stacked is a section of its own after those lines, top first; its first
// line is the window the user was working in (the active one):
//   [Z Order]
//   Form1 = Form
//   Module1 = Code
//   Form1 = Code
// The window lines stay as they always were, so a reader that knows no "[Z Order]" reads them as
// before and keeps the section as one of the sections it does not know. A workspace without one
// (written before it existed) stacks its windows in project order.
//
// Reading is tolerant: blanks around names and numbers do not count, names compare without regard
// to case (the first line for a name wins), and a line that does not read (no "=", a number that is
// not one, too few fields, an unknown state or window) is skipped; the rest of the file still
// counts. From the first "[Section]" line on, the lines of other sections are kept as they were and
// written back after the windows and their order.
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

namespace vbproject {

struct WindowPlace {
    enum State { Open, Closed, Maximized, Minimized };
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom just outside, as Windows has it
    State state = Closed;

    bool isOpen() const { return state != Closed; }
    // A place worth restoring: some width and height.
    bool hasSize() const { return right > left && bottom > top; }
    QRect rect() const { return QRect(left, top, right - left, bottom - top); }
    static WindowPlace of(const QRect& rect, State state);
    bool operator==(const WindowPlace&) const = default;
};

struct WorkspaceEntry {
    QString component;
    WindowPlace code;
    std::optional<WindowPlace> designer; // designers only
    bool operator==(const WorkspaceEntry&) const = default;
};

// One of a component's windows, as the stacking order names it.
struct WorkspaceWindow {
    enum Kind { Code, Form };
    QString component;
    Kind kind = Code;
    bool operator==(const WorkspaceWindow&) const = default;
};

class Workspace {
public:
    QList<WorkspaceEntry> entries;
    // The open windows, top first: the first is the one worked in. Empty: as the project lists them.
    QList<WorkspaceWindow> stacking;
    QStringList sections; // lines from the first "[Section]" on, as read, but for the stacking

    // The entry of a component (without regard to case), null when none.
    const WorkspaceEntry* entry(const QString& component) const;
    // Where a window is in the stacking (0 on top, the component without regard to case), -1 when
    // the stacking does not name it.
    qsizetype stackIndex(const QString& component, WorkspaceWindow::Kind kind) const;
    static Workspace fromText(const QString& text);
    QString toText() const; // CR LF line ends

    // "Dir/Proj.vbp" -> "Dir/Proj.vbw" (a name without ".vbp" gets ".vbw" added).
    static QString pathFor(const QString& projectPath);
    // The workspace beside a project file; nothing when it is missing, unreadable, not a regular
    // file or too large to be one. Never raises: the workspace never stops a project opening.
    static std::optional<Workspace> read(const QString& projectPath);
};

} // namespace vbproject
