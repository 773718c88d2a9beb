/*
 * Parses and writes the workspace text. fromText turns each line before the first "[" into a
 * WorkspaceEntry through readPlace, then hands the rest to readSections, which pulls the "[Z
 * Order]" lines into the stacking and keeps every other line as it stands. toText writes entries,
 * then the stacking section, then the kept lines. The name tables kStates and kKinds serve reading
 * and writing alike, so a state or kind reads back as the text it was written with. read adds the
 * file checks and turns any failure into nothing.
 */
#include "shared/vbproject/workspace.h"

#include "platform/core/codec.h"
#include "platform/core/textfile.h"

#include <QFileInfo>
#include <QSet>

namespace vbproject {

namespace {

// A workspace lists a line per component; anything this large is not one.
constexpr qint64 kMaxWorkspaceBytes = 4 * 1024 * 1024;

// Each state with its text in the file; the empty text is an open window, so "..., 426, " reads
// back Open.
struct StateName {
    WindowPlace::State state;
    const char* text;
};
constexpr StateName kStates[] = {
    {WindowPlace::Open, ""}, {WindowPlace::Closed, "C"}, {WindowPlace::Maximized, "Z"}, {WindowPlace::Minimized, "I"}};

// Reads left, top, right, bottom and state from fields[from] on. It needs five fields there and
// leaves any after them to the caller; the fields come already trimmed.
std::optional<WindowPlace> readPlace(const QStringList& fields, qsizetype from) {
    if (fields.size() < from + 5)
        return std::nullopt;
    WindowPlace place;
    int* numbers[] = {&place.left, &place.top, &place.right, &place.bottom};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        *numbers[i] = fields[from + i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // States compare without regard to case, so "c" is Closed; a state not in the table fails the
    // whole place.
    for (const StateName& s : kStates)
        if (fields[from + 4].compare(QLatin1String(s.text), Qt::CaseInsensitive) == 0) {
            place.state = s.state;
            return place;
        }
    return std::nullopt;
}

// The section that holds the stacking order; its lines name a window each, top first.
constexpr QLatin1StringView kStackingSection("[Z Order]");

struct KindName {
    WorkspaceWindow::Kind kind;
    const char* text;
};
constexpr KindName kKinds[] = {{WorkspaceWindow::Code, "Code"}, {WorkspaceWindow::Form, "Form"}};

// A line of the stacking ("Form1 = Form"), nothing when it does not read.
std::optional<WorkspaceWindow> readWindow(const QString& line) {
    // equals <= 0 rejects both a line with no "=" and one that starts with it.
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return std::nullopt;
    WorkspaceWindow window;
    window.component = line.left(equals).trimmed();
    const QString kind = line.mid(equals + 1).trimmed();
    if (window.component.isEmpty())
        return std::nullopt;
    for (const KindName& k : kKinds)
        if (kind.compare(QLatin1String(k.text), Qt::CaseInsensitive) == 0) {
            window.kind = k.kind;
            return window;
        }
    return std::nullopt;
}

QString windowText(const WorkspaceWindow& window) {
    for (const KindName& k : kKinds)
        if (k.kind == window.kind)
            return window.component + QStringLiteral(" = ") + QLatin1String(k.text);
    return QString();
}

// The lines from the first "[Section]" on: the stacking read out of them, the rest kept.
void readSections(Workspace& workspace, const QStringList& lines) {
    bool inStacking = false;
    QSet<QString> named; // the windows read so far, to keep the first of each in a large file

    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Every section of that name counts, as one.
            inStacking = line.compare(kStackingSection, Qt::CaseInsensitive) == 0;
            // The "[Z Order]" header itself is never kept, so toText can write it once.
            if (inStacking)
                continue;
        }
        if (!inStacking) {
            // Kept untrimmed, as read, so other sections go back out unchanged.
            workspace.sections.append(raw);
            continue;
        }
        const std::optional<WorkspaceWindow> window = readWindow(line);
        // The key is the written form, case folded: "form1 = form" repeats "Form1 = Form", while
        // Form1's Code and Form windows are two keys. A stacking line that does not read is
        // dropped.
        if (window && !named.contains(windowText(*window).toCaseFolded())) {
            named.insert(windowText(*window).toCaseFolded());
            workspace.stacking.append(*window);
        }
    }
    // toText ends every kept line with CR LF, so without this a file ending in a line break would
    // gain a blank line at each save.
    while (!workspace.sections.isEmpty() && workspace.sections.last().isEmpty())
        workspace.sections.removeLast();
}

QString placeText(const WindowPlace& place) {
    QString state;
    for (const StateName& s : kStates)
        if (s.state == place.state)
            state = QLatin1String(s.text);
    return QStringLiteral("%1, %2, %3, %4, %5").arg(place.left).arg(place.top).arg(place.right).arg(place.bottom).arg(state);
}

} // namespace

WindowPlace WindowPlace::of(const QRect& rect, State state) {
    WindowPlace place;
    place.left = rect.left();
    place.top = rect.top();
    // right and bottom lie one past the last pixel, unlike QRect::right(): a 100 by 50 rect at
    // (10, 20) gives right 110 and bottom 70, and rect() gives the same QRect back.
    place.right = rect.left() + rect.width();
    place.bottom = rect.top() + rect.height();
    place.state = state;
    return place;
}

const WorkspaceEntry* Workspace::entry(const QString& component) const {
    for (const WorkspaceEntry& e : entries)
        if (e.component.compare(component, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

qsizetype Workspace::stackIndex(const QString& component, WorkspaceWindow::Kind kind) const {
    for (qsizetype i = 0; i < stacking.size(); ++i)
        if (stacking[i].kind == kind && stacking[i].component.compare(component, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Workspace Workspace::fromText(const QString& text) {
    Workspace workspace;
    // The names read so far, case folded: looking each one up in the entries would make a large
    // damaged file take minutes.
    QSet<QString> named;
    // CR LF becomes LF first, then any lone CR, so files from any system split into the same
    // lines.
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList all = lines.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < all.size(); ++n) {
        const QString line = all[n].trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Everything from the first "[" line on, that line included, goes to readSections; no
            // component line after it is read.
            readSections(workspace, all.mid(n));
            break;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        WorkspaceEntry entry;
        entry.component = line.left(equals).trimmed();
        QStringList fields = line.mid(equals + 1).split(QLatin1Char(','));
        for (QString& field : fields)
            field = field.trimmed();
        const std::optional<WindowPlace> code = readPlace(fields, 0);
        // The duplicate check comes only after the code place reads, and a name is claimed only
        // once the whole line reads, so a damaged first line does not hide a good later one.
        if (entry.component.isEmpty() || !code || named.contains(entry.component.toCaseFolded()))
            continue;
        entry.code = *code;
        // A sixth field means a designer place at index 5. If it does not read (six to nine
        // fields, a bad number or state), the whole line is skipped; fields past the tenth are
        // ignored.
        if (fields.size() > 5) {
            entry.designer = readPlace(fields, 5);
            if (!entry.designer)
                continue;
        }
        named.insert(entry.component.toCaseFolded());
        workspace.entries.append(entry);
    }
    return workspace;
}

QString Workspace::toText() const {
    QString text;
    for (const WorkspaceEntry& e : entries) {
        text += e.component + QStringLiteral(" = ") + placeText(e.code);
        if (e.designer)
            text += QStringLiteral(", ") + placeText(*e.designer);
        text += QStringLiteral("\r\n");
    }
    // The stacking section is written only when there is a stacking, and always before the kept
    // sections, wherever it stood in the file read.
    if (!stacking.isEmpty()) {
        text += kStackingSection + QStringLiteral("\r\n");
        for (const WorkspaceWindow& w : stacking)
            text += windowText(w) + QStringLiteral("\r\n");
    }
    for (const QString& line : sections)
        text += line + QStringLiteral("\r\n");
    return text;
}

QString Workspace::pathFor(const QString& projectPath) {
    if (projectPath.endsWith(QLatin1String(".vbp"), Qt::CaseInsensitive))
        return projectPath.chopped(4) + QStringLiteral(".vbw");
    return projectPath + QStringLiteral(".vbw");
}

std::optional<Workspace> Workspace::read(const QString& projectPath) {
    const QString path = pathFor(projectPath);
    const QFileInfo info(path);
    // The size limit is checked before reading, so an oversized file is never loaded.
    if (!info.isFile() || info.size() > kMaxWorkspaceBytes)
        return std::nullopt;
    try {
        // The bytes are decoded as ANSI; any std::exception from reading or decoding becomes
        // nothing.
        return fromText(vb::fromAnsi(vb::readWholeFile(path)));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace vbproject
