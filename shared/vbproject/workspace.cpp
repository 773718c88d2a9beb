#include "shared/vbproject/workspace.h"

#include "platform/core/codec.h"
#include "platform/core/textfile.h"

#include <QFileInfo>

namespace vbproject {

namespace {

// A workspace lists a line per component; anything this large is not one.
constexpr qint64 kMaxWorkspaceBytes = 4 * 1024 * 1024;

struct StateName {
    WindowPlace::State state;
    const char* text;
};
constexpr StateName kStates[] = {
    {WindowPlace::Open, ""}, {WindowPlace::Closed, "C"}, {WindowPlace::Maximized, "Z"}, {WindowPlace::Minimized, "I"}};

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
    for (const StateName& s : kStates)
        if (fields[from + 4].compare(QLatin1String(s.text), Qt::CaseInsensitive) == 0) {
            place.state = s.state;
            return place;
        }
    return std::nullopt;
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

Workspace Workspace::fromText(const QString& text) {
    Workspace workspace;
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList all = lines.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < all.size(); ++n) {
        const QString line = all[n].trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            workspace.sections = all.mid(n);
            while (!workspace.sections.isEmpty() && workspace.sections.last().isEmpty())
                workspace.sections.removeLast();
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
        if (entry.component.isEmpty() || !code || workspace.entry(entry.component))
            continue;
        entry.code = *code;
        if (fields.size() > 5) {
            entry.designer = readPlace(fields, 5);
            if (!entry.designer)
                continue;
        }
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
    if (!info.isFile() || info.size() > kMaxWorkspaceBytes)
        return std::nullopt;
    try {
        return fromText(vb::fromAnsi(vb::readWholeFile(path)));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace vbproject
