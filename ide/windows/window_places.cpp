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
    for (vbproject::Component* c : project.components()) {
        const vbproject::WorkspaceEntry* entry = project.workspace()->entry(c->name());
        if (!entry)
            continue;
        auto* designer = dynamic_cast<vbproject::Designer*>(c);
        if (designer && entry->designer && entry->designer->isOpen())
            showIn(main.openFormWindow(designer), *entry->designer);
        if (entry->code.isOpen())
            showIn(main.openCodeWindow(c), entry->code);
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
    return places;
}

} // namespace ide
