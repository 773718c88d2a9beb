/*
 * Implements the form-design window. A FormCanvas draws the form, and an Overlay child on top of
 * it draws the handles and the rubber band; the window filters the canvas's mouse events to
 * select, move, size and draw controls. A press picks a Drag kind and records the selection's
 * starting geometry in before_. Each later move sets geometry to that start plus the pixel delta
 * in twips, snapped, inside one FormDesign gesture opened on the first real move; release resets
 * it. Every edit goes through the designer's FormDesign, and the window redraws from the project's
 * listener notices about its own designer.
 */
#include "ide/windows/form_window.h"

#include "ide/core/event_procedures.h"
#include "ide/windows/main_window.h"
#include "platform/core/ports.h"
#include "shared/vbproject/controlclass.h"
#include "shared/vbproject/designer.h"
#include "shared/vbproject/project.h"
#include "shared/vbproject/windows/form_canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace ide {

namespace {

// Pixel distances are multiplied by this to get model twips: a 4-pixel drag moves a control 60
// twips.
constexpr int kTwipsPerPixel = 15;
constexpr int kHandle = 6; // a sizing handle's side, in pixels
// A press that moves less than this is a click, not a drag (pixels).
constexpr int kDragStart = 3;

// The form's caption, "" when it has none.
QString caption(const vbproject::Designer* designer) {
    // A caption that cannot be read gives "" too, so the window title falls back to the designer's
    // name.
    try {
        return designer->root()->designProperty(QStringLiteral("Caption")).toString();
    } catch (const std::exception&) {
        return {};
    }
}

// A control whose class is unknown counts as no container. containerAt uses this to walk up to the
// control a point falls in, and paste uses it to decide where pasted controls go.
bool holds(const vbproject::Control* control) {
    const vbproject::ControlClass* cls = vbproject::controlClass(control->className());
    return cls && cls->container;
}

// The properties that only place or size a control: a change of one draws again only where the
// control was and is (a drag step on a crowded form stays cheap), not the whole form.
bool placesOnly(const QString& property) {
    // Built once; matched case-insensitively, so "left" takes the cheap redraw path as well.
    static const QStringList names = {QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Width"),
                                      QStringLiteral("Height"), QStringLiteral("X1"), QStringLiteral("Y1"),
                                      QStringLiteral("X2"), QStringLiteral("Y2")};
    return names.contains(property, Qt::CaseInsensitive);
}

// The pixels a rubber band's dotted outline covers (none for no band).
QRegion bandOutline(const QRect& band) {
    // An empty band gives an empty region, so setBand(QRect()) repaints only the old outline.
    if (band.isEmpty())
        return {};
    // A ring one pixel wide. For a 10x10 band this is 100 - 64 = 36 pixels.
    return QRegion(band) - QRegion(band.adjusted(1, 1, -1, -1));
}

// Reports an edit the model refused (an invalid value, a class that cannot hold controls).
void refused(const vb::VbError& error) {
    // Modal, with OK only and an exclamation icon, under the host's title.
    vb::MsgBox(error.description(), vb::vbOKOnly | vb::vbExclamation, QString::fromLatin1(kHostTitle));
}

} // namespace

// Draws the selection's handles, the rubber band and the rectangle of a control being drawn over
// the form's drawing; the mouse goes through it to the canvas.
class FormWindow::Overlay final : public QWidget {
public:
    // A child of the canvas, so its coordinates are the canvas pixels that controlRect and handles
    // use. Mouse events pass through it to the canvas and its event filter. Having no system
    // background lets the canvas drawing show under it.
    explicit Overlay(FormWindow* window) : QWidget(window->canvas_), window_(window) {
        setObjectName(QStringLiteral("DesignOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    // The rubber band or the rectangle being drawn, in pixels (empty when none); draws again only
    // the outlines of the old and the new one.
    void setBand(const QRect& band) {
        // Only the union of the old and new outlines is repainted, so dragging a large band
        // touches two thin rings rather than its whole inside.
        update(bandOutline(band_) + bandOutline(band));
        band_ = band;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const bool one = window_->selection_.size() == 1;
        // This matches handleAt, which offers the form's handles only when nothing is selected.
        // The pointer tool is also required here so the handles do not show while drawing.
        if (window_->selection_.isEmpty() && window_->tool_.isEmpty()) {
            // The form's own handles, hollow as VB draws them for the form.
            p.setPen(Qt::black);
            p.setBrush(Qt::white);
            // Null entries are skipped: the form has handles only at indices 3, 4 and 5. Shrinking
            // by one pixel keeps the pen's outline inside the 6x6 square.
            for (const QRect& h : window_->formHandles())
                if (!h.isNull())
                    p.drawRect(h.adjusted(0, 0, -1, -1));
        }
        for (vbproject::Control* c : window_->selection_) {
            for (const QRect& h : window_->handles(c)) {
                // The handles of a single selection are filled, of a group hollow, as VB draws them.
                p.setPen(Qt::black);
                p.setBrush(one ? QBrush(Qt::black) : QBrush(Qt::white));
                p.drawRect(h.adjusted(0, 0, -1, -1));
            }
        }
        // The same band shows both rubber-band selection and the rectangle of a control being
        // drawn.
        if (!band_.isEmpty()) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(Qt::black, 1, Qt::DotLine));
            p.drawRect(band_.adjusted(0, 0, -1, -1));
        }
    }

private:
    // Reads FormWindow's private selection, tool and handle geometry, which a nested class may do.
    FormWindow* window_;
    QRect band_;
};

// Listening starts here and stops in the destructor. WA_DeleteOnClose means closing the window
// destroys it, and so unregisters it. StrongFocus lets arrows and Delete reach keyPressEvent.
// Mouse tracking delivers button-less moves so the cursor can change over handles. The Overlay
// must exist before refresh(), which sizes and raises it.
FormWindow::FormWindow(vbproject::Designer* designer, QWidget* owner)
    : QWidget(owner, Qt::Window), designer_(designer), project_(designer->project()),
      canvas_(new vbproject::FormCanvas(designer, this)) {
    setObjectName(QStringLiteral("FormWindow"));
    project_->addListener(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(canvas_);
    overlay_ = new Overlay(this);
    canvas_->installEventFilter(this);
    canvas_->setMouseTracking(true);
    setGrid(Grid::load());
    refresh();
}

// Stops the project from calling into a destroyed window.
FormWindow::~FormWindow() {
    project_->removeListener(this);
}

// Notices about other designers in the same project are ignored here and in the other listener
// methods.
void FormWindow::controlAdded(vbproject::Control& control) {
    if (control.designer() == designer_)
        refresh();
}

void FormWindow::controlRemoved(vbproject::Control& control) {
    if (control.designer() != designer_)
        return;
    refresh();
    // A control taken out only to be put back (a re-order, a move into a frame) stays selected:
    // what is still out of the form once the edit is over leaves the selection.
    QTimer::singleShot(0, this, [this] {
        // Deferred with `this` as context, so it never runs after the window is gone. Pruning
        // before_ too keeps a drag in progress from setting the geometry of a removed control.
        const QList<vbproject::Control*> all = designer_->controls();
        const qsizetype before = selection_.size();
        selection_.removeIf([&](vbproject::Control* c) { return !all.contains(c); });
        before_.removeIf([&](auto it) { return !all.contains(it.key()); });
        refresh();
        // controlSelected is signalled only when something actually left the selection.
        if (selection_.size() != before)
            tell();
    });
}

void FormWindow::propertyChanged(vbproject::Control& control, const QString& name) {
    if (control.designer() != designer_)
        return;
    // The root (the form's size or caption) and any non-placement property need the full refresh.
    // Moving or sizing one control repaints only the overlay area that canvas_->moved reports.
    if (&control == designer_->root() || !placesOnly(name)) {
        refresh();
        return;
    }
    // The handles over the canvas go with the control.
    overlay_->update(canvas_->moved(&control));
    // designEdited fires on both paths, since refresh() emits it too.
    emit designEdited();
}

// Undo and Redo follow once the step is recorded, not only at the notices made inside it.
void FormWindow::designStepped(vbproject::Designer& designer) {
    if (&designer == designer_)
        emit designEdited();
}

// The title may show the component's name, so a rename refreshes it.
void FormWindow::componentRenamed(vbproject::Component& component, const QString& oldName) {
    (void)oldName;
    if (&component == designer_)
        refresh();
}

// Emitted first so Undo and Redo follow every redraw-worthy change.
void FormWindow::refresh() {
    emit designEdited();
    const QString title = caption(designer_);
    setWindowTitle(title.isEmpty() ? designer_->name() : title);
    const QSize size = canvas_->sizeHint();
    // The window is fixed to the canvas's hint, so the form's size changes only through the model,
    // for example by dragging its handles.
    canvas_->setFixedSize(size);
    setFixedSize(size);
    overlay_->setGeometry(canvas_->rect());
    // Kept above whatever the canvas draws so the handles stay visible.
    overlay_->raise();
    canvas_->setSelected(selection_.size() == 1 ? selection_.first() : nullptr);
    canvas_->update();
    overlay_->update();
}

// Drops nulls, the form's root and duplicates, keeping order. For example, {a, root, a, b} gives
// [a, b]. The first entry is the one whose handles size and whose position snaps during a move.
void FormWindow::select(const QList<vbproject::Control*>& controls) {
    selection_.clear();
    for (vbproject::Control* c : controls)
        if (c && c != designer_->root() && !selection_.contains(c))
            selection_.append(c);
    refresh();
    // Signals even when the selection is unchanged.
    tell();
}

void FormWindow::tell() {
    // Sends null for zero or several controls, as for the form itself.
    emit controlSelected(selection_.size() == 1 ? selection_.first() : nullptr);
}

void FormWindow::setTool(const QString& className, bool keep) {
    tool_ = className;
    keepTool_ = keep;
    canvas_->setCursor(tool_.isEmpty() ? Qt::ArrowCursor : Qt::CrossCursor);
}

// Without align, positions pass through unsnapped; snapY does the same.
int FormWindow::snapX(int twips) const {
    return grid_.align ? snapTo(twips, grid_.width) : twips;
}

int FormWindow::snapY(int twips) const {
    return grid_.align ? snapTo(twips, grid_.height) : twips;
}

int FormWindow::snapTo(int twips, int step) {
    // Rounds to the nearest multiple, halves away from zero. With step 120: 170 gives 120, 180
    // gives 240, and -60 gives -120.
    return int(std::lround(double(twips) / step)) * step;
}

void FormWindow::setGrid(const Grid& grid) {
    grid_ = grid;
    canvas_->setDesignGrid(grid_.show, grid_.width, grid_.height);
}

// The root draws at the canvas origin, so its children's twips start at (0,0).
QPoint FormWindow::canvasOrigin(const vbproject::Control* container) const {
    if (!container || container == designer_->root())
        return {};
    return canvas_->controlRect(container).topLeft();
}

// Climbs from the control hit up to the first container, else the root. For example, point
// (100,50) inside a frame drawn at (20,10) gives twips (80,40)*15 = (1200,600).
vbproject::Control* FormWindow::containerAt(const QPoint& point, QPoint* twips) const {
    vbproject::Control* c = canvas_->controlAt(point);
    while (c && c != designer_->root() && !holds(c))
        c = c->parent();
    if (!c)
        c = designer_->root();
    if (twips)
        *twips = (point - canvasOrigin(c)) * kTwipsPerPixel;
    return c;
}

// The eight squares are indexed 0 top-left clockwise to 7 left-middle, each centred on a corner or
// edge midpoint. QRect::right() is left+width-1, hence +1. For r=(10,10,100,50): l=t=7, rx=107,
// by=57, cx=56.
QList<QRect> FormWindow::handles(const vbproject::Control* control) const {
    const QRect r = canvas_->controlRect(control);
    const int h = kHandle;
    const int l = r.left() - h / 2, t = r.top() - h / 2;
    const int cx = r.center().x() - h / 2, cy = r.center().y() - h / 2;
    const int rx = r.right() - h / 2 + 1, by = r.bottom() - h / 2 + 1;
    return {QRect(l, t, h, h),   QRect(cx, t, h, h),  QRect(rx, t, h, h), QRect(rx, cy, h, h),
            QRect(rx, by, h, h), QRect(cx, by, h, h), QRect(l, by, h, h), QRect(l, cy, h, h)};
}

// These sit inside the canvas, flush with its right and bottom edges, since nothing is drawn past
// them. The null entries keep indices equal to handles(), so the cursor shapes and moveTo's handle
// tests apply.
QList<QRect> FormWindow::formHandles() const {
    const int h = kHandle;
    const int rx = canvas_->width() - h, by = canvas_->height() - h;
    const int cx = canvas_->width() / 2 - h / 2, cy = canvas_->height() / 2 - h / 2;
    return {QRect(), QRect(), QRect(), QRect(rx, cy, h, h), QRect(rx, by, h, h), QRect(cx, by, h, h), QRect(),
            QRect()};
}

// A group has no live handles: only a single control, or the form, can be sized by its handles.
int FormWindow::handleAt(const QPoint& point) const {
    if (selection_.size() > 1)
        return -1;
    const QList<QRect> list = selection_.isEmpty() ? formHandles() : handles(selection_.first());
    for (int i = 0; i < list.size(); ++i)
        if (!list[i].isNull() && list[i].adjusted(-1, -1, 1, 1).contains(point))
            return i;
    return -1;
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != canvas_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick: {
        // A double-click asks for the code of the control under it (the form on empty area).
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Other buttons go on to the canvas.
        if (mouse->button() != Qt::LeftButton)
            return false;
        const vbproject::Control* control = canvas_->controlAt(mouse->position().toPoint());
        if (!control)
            control = designer_->root();
        if (control)
            emit codeRequested(codeObjectName(*control));
        // A double-click is consumed even when there was no control to report.
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Focus lets arrows and Delete reach keyPressEvent.
        setFocus(Qt::MouseFocusReason);
        press(mouse);
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        // When not dragging, only the cursor changes, indexed by handle number. Corners 0 and 4
        // get the falling diagonal, 2 and 6 the rising one, 1 and 5 vertical, and 3 and 7
        // horizontal. Returning false lets the canvas see the move too.
        if (drag_ == Drag::None) {
            static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                     Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                     Qt::SizeBDiagCursor, Qt::SizeHorCursor};
            const int h = tool_.isEmpty() ? handleAt(at) : -1;
            canvas_->setCursor(h >= 0 ? shapes[h] : tool_.isEmpty() ? Qt::ArrowCursor : Qt::CrossCursor);
            return false;
        }
        moveTo(at);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A release with no drag, such as after a Ctrl+click, is left to the canvas.
        if (mouse->button() != Qt::LeftButton || drag_ == Drag::None)
            return false;
        release(mouse->position().toPoint(), mouse->modifiers());
        return true;
    }
    default:
        return false;
    }
}

// Every path sets drag_. before_ is cleared and refilled only for Move and Size.
void FormWindow::press(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    pressAt_ = lastAt_ = at;
    before_.clear();
    if (!tool_.isEmpty()) {
        drag_ = Drag::Draw;
        return;
    }
    handle_ = handleAt(at);
    // With an empty selection, handleAt tested the form's handles, so this hit is on the form.
    if (handle_ >= 0 && selection_.isEmpty()) {
        drag_ = Drag::FormSize;
        // The form's inside is recorded in its scale units, the start moveTo adds to.
        formBefore_ = QSize(designer_->scaleWidth(), designer_->scaleHeight());
        return;
    }
    if (handle_ >= 0) {
        drag_ = Drag::Size;
    } else {
        vbproject::Control* hit = canvas_->controlAt(at);
        if (!hit || hit == designer_->root()) {
            drag_ = Drag::Band;
            // Ctrl keeps the current selection so the band adds to it.
            if (!(event->modifiers() & Qt::ControlModifier))
                select({});
            return;
        }
        // Ctrl+click toggles the control in or out and starts no drag.
        if (event->modifiers() & Qt::ControlModifier) {
            QList<vbproject::Control*> list = selection_;
            if (!list.removeOne(hit))
                list.append(hit);
            select(list);
            drag_ = Drag::None;
            return;
        }
        // Pressing on an already selected control keeps the whole group, so all of it moves.
        if (!selection_.contains(hit))
            select({hit});
        drag_ = Drag::Move;
    }
    // Size uses only the first entry; Move shifts every entry.
    for (vbproject::Control* c : selection_)
        before_.insert(c, designer_->design().geometry(c));
}

void FormWindow::moveTo(const QPoint& point) {
    lastAt_ = point;
    // A press that wobbles less than kDragStart neither moves anything nor opens an undo step.
    // Once the gesture is open, returning near the start still moves.
    if ((point - pressAt_).manhattanLength() < kDragStart && !gesture_)
        return;
    // The delta is from the press, not the last move, so every step recomputes from before_ and
    // rounding never accumulates.
    const QPoint delta = (point - pressAt_) * kTwipsPerPixel;
    vbproject::FormDesign& design = designer_->design();
    switch (drag_) {
    case Drag::Move:
    case Drag::Size: {
        // Empty if the selection's controls were removed mid-drag.
        if (before_.isEmpty())
            return;
        if (!gesture_)
            gesture_.emplace(design, drag_ == Drag::Move ? QStringLiteral("Move") : QStringLiteral("Size"));
        if (drag_ == Drag::Move) {
            // The first control snaps to the grid; the others keep their places beside it.
            const QRect first = before_.value(selection_.first());
            const QPoint snapped(snapX(first.left() + delta.x()) - first.left(),
                                 snapY(first.top() + delta.y()) - first.top());
            for (auto it = before_.cbegin(); it != before_.cend(); ++it)
                design.setGeometry(it.key(), it.value().translated(snapped));
        } else {
            const QRect r = before_.value(selection_.first());
            int left = r.left(), top = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();
            // Handles 0, 6 and 7 move the left edge; 2, 3 and 4 the right; 0, 1 and 2 the top; 4,
            // 5 and 6 the bottom. Clamping stops an edge at the opposite one, so size never goes
            // negative but can reach zero.
            if (handle_ == 0 || handle_ == 6 || handle_ == 7)
                left = std::min(snapX(left + delta.x()), right);
            if (handle_ == 2 || handle_ == 3 || handle_ == 4)
                right = std::max(snapX(right + delta.x()), left);
            if (handle_ == 0 || handle_ == 1 || handle_ == 2)
                top = std::min(snapY(top + delta.y()), bottom);
            if (handle_ == 4 || handle_ == 5 || handle_ == 6)
                bottom = std::max(snapY(bottom + delta.y()), top);
            design.setGeometry(selection_.first(), QRect(left, top, right - left, bottom - top));
        }
        break;
    }
    case Drag::FormSize: {
        if (!gesture_)
            gesture_.emplace(design, QStringLiteral("Size"));
        // Never smaller than one grid step.
        const int leastWidth = grid_.align ? grid_.width : kTwipsPerPixel;
        const int leastHeight = grid_.align ? grid_.height : kTwipsPerPixel;
        // Handle 5 changes only the height, handle 3 only the width, and corner 4 both. For
        // example, 4800 plus 10 pixels is 4950, which snaps to 4920 on a 120 grid.
        const int width = handle_ == 5 ? formBefore_.width() : snapX(formBefore_.width() + delta.x());
        const int height = handle_ == 3 ? formBefore_.height() : snapY(formBefore_.height() + delta.y());
        design.setFormSize(QSize(std::max(leastWidth, width), std::max(leastHeight, height)));
        break;
    }
    case Drag::Band:
    case Drag::Draw:
        // The model is untouched until release.
        overlay_->setBand(QRect(pressAt_, point).normalized());
        break;
    case Drag::None:
        break;
    }
}

void FormWindow::release(const QPoint& point, Qt::KeyboardModifiers modifiers) {
    // The drag is cleared and the band erased before any edit, so a refused edit leaves no stale
    // drag.
    const Drag drag = drag_;
    drag_ = Drag::None;
    overlay_->setBand(QRect());
    try {
        if (drag == Drag::Draw) {
            QPoint start;
            // Twips are relative to the container under the press point, and the end comes from
            // the pixel delta. Both corners are snapped separately.
            vbproject::Control* container = containerAt(pressAt_, &start);
            const QPoint end = start + (point - pressAt_) * kTwipsPerPixel;
            const int left = snapX(std::min(start.x(), end.x())), top = snapY(std::min(start.y(), end.y()));
            QRect twips(left, top, snapX(std::max(start.x(), end.x())) - left,
                        snapY(std::max(start.y(), end.y())) - top);
            if ((point - pressAt_).manhattanLength() < kDragStart || twips.width() <= 0 || twips.height() <= 0)
                twips = QRect(QPoint(snapX(start.x()), snapY(start.y())), vbproject::controlClass(tool_)->size);
            vbproject::Control* made =
                designer_->design().add(tool_, container == designer_->root() ? nullptr : container, twips);
            select({made});
            // The tool stays for another control if it was kept or Ctrl is held.
            if (!keepTool_ && !(modifiers & Qt::ControlModifier)) {
                setTool(QString());
                emit toolDone();
            }
        } else if (drag == Drag::Band) {
            const QRect band = QRect(pressAt_, point).normalized();
            QList<vbproject::Control*> picked = (modifiers & Qt::ControlModifier) ? selection_ : QList<vbproject::Control*>();
            vbproject::Control* container = containerAt(pressAt_, nullptr);
            // Only direct children of the container under the press point are picked, by any
            // overlap with the band.
            for (const auto& child : container->children())
                if (canvas_->controlRect(child.get()).intersects(band) && !picked.contains(child.get()))
                    picked.append(child.get());
            // A band under kDragStart on both sides counts as a click: the selection press left is
            // just signalled again.
            if (band.width() >= kDragStart || band.height() >= kDragStart)
                select(picked);
            else
                tell();
        }
    } catch (const vb::VbError& error) {
        refused(error);
    }
    // Runs after a refused edit too, since the catch does not return.
    gesture_.reset(); // the drag is one step
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    QPoint step;
    switch (event->key()) {
    case Qt::Key_Left: step = {-1, 0}; break;
    case Qt::Key_Right: step = {1, 0}; break;
    case Qt::Key_Up: step = {0, -1}; break;
    case Qt::Key_Down: step = {0, 1}; break;
    case Qt::Key_Delete:
        deleteSelection();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Arrows act only with a selection and Ctrl (move) or Shift (size); otherwise they go to the
    // base class. Shift wins when both are held.
    if (selection_.isEmpty() || !(ctrl || shift)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // One grid step a key (a twip's pixel when the grid is off), one undo step a key.
    const QPoint by = grid_.align ? QPoint(grid_.width, grid_.height) : QPoint(kTwipsPerPixel, kTwipsPerPixel);
    try {
        if (shift)
            designer_->design().resizeBy(selection_, QSize(step.x() * by.x(), step.y() * by.y()));
        else
            designer_->design().moveBy(selection_, QPoint(step.x() * by.x(), step.y() * by.y()));
    } catch (const vb::VbError& error) {
        refused(error);
    }
}

void FormWindow::addInMiddle(const QString& className) {
    // An unknown class adds nothing.
    const vbproject::ControlClass* cls = vbproject::controlClass(className);
    if (!cls)
        return;
    // For a 4800-wide form and a 1215-wide control, (4800-1215)/2=1792, which snaps to 1800. A
    // control larger than the form is clamped to 0.
    const QPoint middle((designer_->scaleWidth() - cls->size.width()) / 2,
                        (designer_->scaleHeight() - cls->size.height()) / 2);
    try {
        select({designer_->design().add(className, nullptr,
                                        QRect(QPoint(snapX(std::max(0, middle.x())), snapY(std::max(0, middle.y()))),
                                              cls->size))});
    } catch (const vb::VbError& error) {
        refused(error);
    }
}

void FormWindow::undo() {
    designer_->design().undo();
}

void FormWindow::redo() {
    designer_->design().redo();
}

void FormWindow::deleteSelection() {
    if (selection_.isEmpty())
        return;
    // Removed controls leave the selection through controlRemoved's deferred pruning.
    designer_->design().remove(selection_);
}

void FormWindow::bringToFront() {
    // The Gesture lives until return, grouping every control's change into one step.
    const vbproject::FormDesign::Gesture gesture(designer_->design(), QStringLiteral("Bring to Front"));
    for (vbproject::Control* c : selection_)
        designer_->design().bringToFront(c);
}

void FormWindow::sendToBack() {
    const vbproject::FormDesign::Gesture gesture(designer_->design(), QStringLiteral("Send to Back"));
    // Sent one by one to the back, the last first, so they keep their order among themselves.
    for (auto it = selection_.crbegin(); it != selection_.crend(); ++it)
        designer_->design().sendToBack(*it);
}

void FormWindow::align(vbproject::FormDesign::Align edge) {
    designer_->design().align(selection_, edge);
}

void FormWindow::makeSameSize(vbproject::FormDesign::SameSize which) {
    designer_->design().makeSameSize(selection_, which);
}

void FormWindow::centerInForm(bool horizontally) {
    designer_->design().centerInForm(selection_, horizontally);
}

void FormWindow::copy() {
    if (selection_.isEmpty())
        return;
    try {
        // Without a clipboard port, nothing is copied.
        if (vb::ClipboardPort* clipboard = vb::ports().clipboard)
            clipboard->setText(designer_->design().copy(selection_));
    } catch (const vb::VbError&) {
        vb::Beep(); // the clipboard could not be opened
    }
}

void FormWindow::cut() {
    copy();
    deleteSelection();
}

void FormWindow::paste() {
    QString text;
    try {
        text = vb::ClipboardGetText();
    } catch (const vb::VbError&) {
        vb::Beep(); // the clipboard could not be opened: nothing is pasted
        return;
    }
    // A single selected container receives the paste; otherwise it goes on the form (nullptr, as
    // in release).
    vbproject::Control* container =
        selection_.size() == 1 && holds(selection_.first()) ? selection_.first() : nullptr;
    try {
        // The callback asks, per name, a yes/no question built by controlArrayQuestion, and passes
        // on whether the user chose Yes. The pasted controls become the selection.
        select(designer_->design().paste(text, container, [](const QString& name) {
            return vb::MsgBox(vbproject::controlArrayQuestion(name), vb::vbYesNo | vb::vbQuestion,
                              QString::fromLatin1(kHostTitle)) == vb::vbYes;
        }));
    } catch (const vb::VbError& error) {
        refused(error);
    }
}

} // namespace ide
