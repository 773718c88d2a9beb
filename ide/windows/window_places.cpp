#include "ide/windows/window_places.h"

#include "ide/windows/code_window.h"
#include "ide/windows/form_window.h"
#include "ide/windows/ide_host.h"
#include "ide/windows/main_window.h"
#include "ide/windows/project_window.h"
#include "ide/windows/properties_window.h"
#include "ide/windows/toolbox_window.h"
#include "shared/vbproject/project.h"

#include <QLayout>

#include <algorithm>

namespace ide {

namespace {

// Gives a tool window the client size `size`, inside `room` (its client area's most), even where
// its layout would ask for more: the window then scrolls or squeezes rather than running off the
// screen.
void fit(QWidget* window, QSize size, const QSize& room) {
    size = size.boundedTo(room);
    if (window->minimumSizeHint().height() > size.height() || window->minimumSizeHint().width() > size.width()) {
        if (window->layout())
            window->layout()->setSizeConstraint(QLayout::SetNoConstraint);
        window->setMinimumSize(window->minimumSize().boundedTo(size));
    }
    window->resize(size);
}

vbproject::WindowPlace placeOf(const QWidget* window, const QRect& area) {
    using State = vbproject::WindowPlace::State;
    const State state = !window->isVisible()      ? State::Closed
                        : window->isMinimized()   ? State::Minimized
                        : window->isMaximized()   ? State::Maximized
                                                  : State::Open;
    const QRect rect = window->isMaximized() || window->isMinimized() ? window->normalGeometry() : window->geometry();
    return vbproject::WindowPlace::of(rect.translated(-area.topLeft()), state);
}

// A place as the workspace had it, closed.
vbproject::WindowPlace closedPlace(const std::optional<vbproject::WindowPlace>& read) {
    vbproject::WindowPlace place = read.value_or(vbproject::WindowPlace());
    place.state = vbproject::WindowPlace::Closed;
    return place;
}

// An open window at its place (placeNewWindow put it there), in the state it was saved in.
void showIn(QWidget* window, const vbproject::WindowPlace& place) {
    if (place.state == vbproject::WindowPlace::Maximized)
        window->showMaximized();
    else if (place.state == vbproject::WindowPlace::Minimized)
        window->showMinimized();
}

// The place the project's workspace has for a code or form window.
std::optional<vbproject::WindowPlace> savedPlace(const QWidget* window) {
    vbproject::Component* component = nullptr;
    if (const auto* code = qobject_cast<const CodeWindow*>(window))
        component = code->component();
    else if (const auto* form = qobject_cast<const FormWindow*>(window))
        component = form->designer();
    if (!component || !component->project() || !component->project()->workspace())
        return std::nullopt;
    const vbproject::WorkspaceEntry* entry = component->project()->workspace()->entry(component->name());
    if (!entry)
        return std::nullopt;
    return qobject_cast<const CodeWindow*>(window) ? std::optional(entry->code) : entry->designer;
}

// The project's open code and form windows, top first, the one worked in first of all.
QList<vbproject::WorkspaceWindow> stackingOf(const IdeMainWindow& main, const vbproject::Project& project) {
    const WindowTable& table = main.host()->windows();
    QList<host::WindowHandle> order = table.zOrder();
    // A window shown without being activated may lie over the active one; the active one is the
    // one the user works in, and comes back on top.
    if (const qsizetype active = order.indexOf(table.activeWindow()); active > 0)
        order.move(active, 0);
    QList<vbproject::WorkspaceWindow> stacking;
    for (host::WindowHandle h : order) {
        const QWidget* w = table.widget(h);
        if (!w || !w->isVisible())
            continue;
        if (const auto* code = qobject_cast<const CodeWindow*>(w);
            code && code->component()->project() == &project)
            stacking.append({code->component()->name(), vbproject::WorkspaceWindow::Code});
        else if (const auto* form = qobject_cast<const FormWindow*>(w);
                 form && form->designer()->project() == &project)
            stacking.append({form->designer()->name(), vbproject::WorkspaceWindow::Form});
    }
    return stacking;
}

// The top of the tool windows' frames, under the main strip's frame.
int belowMainStrip(const IdeMainWindow& main, const QRect& area) {
    return area.top() + main.sizeHint().height() + kFrameTitleBar + kFrameBorder;
}

} // namespace

QRect clampIntoWorkArea(const QRect& rect, const QRect& area) {
    const QRect inner = area.adjusted(kFrameBorder, kFrameTitleBar, -kFrameBorder, -kFrameBorder);
    QRect r(rect.topLeft(), rect.size().boundedTo(inner.size()));
    r.moveLeft(qBound(inner.left(), r.left(), inner.left() + inner.width() - r.width()));
    r.moveTop(qBound(inner.top(), r.top(), inner.top() + inner.height() - r.height()));
    return r;
}

void placeToolWindows(IdeMainWindow& main) {
    // Positions are the frames' (move), sizes the client areas'; the desktop adds its frames
    // around them.
    const QRect area = main.host()->WorkArea();
    const int mainHeight = main.sizeHint().height();
    main.move(area.topLeft());
    main.resize(area.width() - 2 * kFrameBorder, mainHeight);
    const int below = belowMainStrip(main, area);
    const int rest = qMax(0, area.top() + area.height() - below - kFrameTitleBar - kFrameBorder);

    ToolboxWindow* toolbox = main.toolbox();
    toolbox->move(area.left(), below);
    fit(toolbox, QSize(qMax(toolbox->minimumWidth(), toolbox->sizeHint().width()), toolbox->sizeHint().height()),
        QSize(area.width() / 4, rest));

    const int rightWidth = area.width() / 4;
    const int rightX = area.left() + area.width() - rightWidth - 2 * kFrameBorder;
    const int upper = rest * 3 / 10;
    const int lower = qMax(0, rest - upper - kFrameTitleBar - kFrameBorder);
    main.projectWindow()->move(rightX, below);
    fit(main.projectWindow(), QSize(rightWidth, upper), QSize(rightWidth, upper));
    main.propertiesWindow()->move(rightX, below + upper + kFrameTitleBar + kFrameBorder);
    fit(main.propertiesWindow(), QSize(rightWidth, lower), QSize(rightWidth, lower));
}

void placeNewWindow(IdeMainWindow& main, QWidget* window, int index) {
    const QRect area = main.host()->WorkArea();
    // A window the workspace knows opens where it was, even one that was closed.
    if (const std::optional<vbproject::WindowPlace> known = savedPlace(window); known && known->hasSize()) {
        QRect rect = known->rect().translated(area.topLeft());
        if (qobject_cast<FormWindow*>(window))
            rect.setSize(window->size()); // a form window is the form's size
        window->setGeometry(clampIntoWorkArea(rect, area));
        return;
    }
    // From the layout rather than the frames: the windows may not be mapped yet.
    const int left = main.toolbox()->x() + main.toolbox()->width() + 2 * kFrameBorder;
    const int top = belowMainStrip(main, area);
    const int step = (index % 8) * 24;
    const QPoint at(left + kFrameBorder + 12 + step, top + kFrameTitleBar + 12 + step);
    window->setGeometry(clampIntoWorkArea(QRect(at, window->size()), area));
}

void restoreWindows(IdeMainWindow& main, vbproject::Project& project) {
    if (!project.workspace()) {
        vbproject::Designer* first = dynamic_cast<vbproject::Designer*>(project.component(project.startup()));
        for (vbproject::Component* c : project.components())
            if (!first && c->kind() == QLatin1String("Form"))
                first = dynamic_cast<vbproject::Designer*>(c);
        if (first)
            main.openFormWindow(first);
        return;
    }
    const vbproject::Workspace& workspace = *project.workspace();
    struct Saved {
        vbproject::Component* component;
        vbproject::WorkspaceWindow::Kind kind;
        vbproject::WindowPlace place;
        qsizetype stackIndex;
    };
    QList<Saved> open;
    for (vbproject::Component* c : project.components()) {
        const vbproject::WorkspaceEntry* entry = workspace.entry(c->name());
        if (!entry)
            continue;
        using Kind = vbproject::WorkspaceWindow::Kind;
        if (dynamic_cast<vbproject::Designer*>(c) && entry->designer && entry->designer->isOpen())
            open.append({c, Kind::Form, *entry->designer, workspace.stackIndex(c->name(), Kind::Form)});
        if (entry->code.isOpen())
            open.append({c, Kind::Code, entry->code, workspace.stackIndex(c->name(), Kind::Code)});
    }
    // Each window opens on top of those before it: first the windows the stacking does not name,
    // in project order, then the named ones from the bottom up, so that the one worked in at the
    // save ends on top and active.
    std::stable_sort(open.begin(), open.end(), [](const Saved& a, const Saved& b) {
        return (a.stackIndex < 0 ? 0 : 1) < (b.stackIndex < 0 ? 0 : 1) ||
               (a.stackIndex >= 0 && b.stackIndex >= 0 && a.stackIndex > b.stackIndex);
    });
    for (const Saved& s : open) {
        if (s.kind == vbproject::WorkspaceWindow::Form)
            showIn(main.openFormWindow(static_cast<vbproject::Designer*>(s.component)), s.place);
        else
            showIn(main.openCodeWindow(s.component), s.place);
    }
}

vbproject::Workspace windowPlaces(const IdeMainWindow& main, const vbproject::Project& project) {
    const QRect area = main.host()->WorkArea();
    vbproject::Workspace places;
    if (project.workspace())
        places.sections = project.workspace()->sections;
    for (vbproject::Component* c : project.components()) {
        const vbproject::WorkspaceEntry* read = project.workspace() ? project.workspace()->entry(c->name()) : nullptr;
        vbproject::WorkspaceEntry entry;
        entry.component = c->name();
        if (const CodeWindow* w = main.codeWindow(c))
            entry.code = placeOf(w, area);
        else
            entry.code = closedPlace(read ? std::optional(read->code) : std::nullopt);
        if (auto* designer = dynamic_cast<vbproject::Designer*>(c)) {
            if (const FormWindow* w = main.formWindow(designer))
                entry.designer = placeOf(w, area);
            else
                entry.designer = closedPlace(read ? read->designer : std::nullopt);
        }
        places.entries.append(entry);
    }
    places.stacking = stackingOf(main, project);
    return places;
}

} // namespace ide
