/*
 * Gives each registered widget an integer handle, with 0 meaning no window, and keeps maps both
 * ways, a Z order and the active handle. Its event filter keeps these in step with Qt: a shown
 * window goes on top, an activated one goes on top and becomes active. A destroyed widget is
 * forgotten, and if it was active the new top becomes active (0 when none is left) and
 * activeWindowChanged fires.
 */
#include "ide/windows/window_table.h"

#include <QEvent>
#include <QWidget>

namespace ide {

WindowTable::WindowTable(QObject* parent) : QObject(parent) {}

WindowHandle WindowTable::add(QWidget* window, const QString& className) {
    if (!window)
        return 0;
    // Adding a widget twice returns its first handle.
    if (WindowHandle existing = handle(window))
        return existing;
    const WindowHandle h = next_++;
    windows_.insert(h, {window, className});
    handles_.insert(window, h);
    zOrder_.putOnTop(h);
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, &WindowTable::forget);
    return h;
}

void WindowTable::forget(QObject* object) {
    const WindowHandle h = handles_.take(object);
    if (!h)
        return;
    windows_.remove(h);
    zOrder_.remove(h);
    if (active_ == h) {
        // The Z order lists the top first; an empty order gives 0.
        active_ = zOrder_.list().value(0, 0);
        emit activeWindowChanged(active_);
    }
}

WindowHandle WindowTable::handle(const QWidget* window) const {
    return handles_.value(window, 0);
}

QWidget* WindowTable::widget(WindowHandle handle) const {
    auto it = windows_.constFind(handle);
    return it == windows_.cend() ? nullptr : it->window.data();
}

QString WindowTable::className(WindowHandle handle) const {
    // An unknown handle gives an empty class name.
    return windows_.value(handle).className;
}

void WindowTable::setClassName(WindowHandle handle, const QString& className) {
    auto it = windows_.find(handle);
    if (it != windows_.end())
        it->className = className;
}

void WindowTable::raise(WindowHandle handle) {
    if (!windows_.contains(handle))
        return;
    zOrder_.putOnTop(handle);
}

WindowHandle WindowTable::activeWindow() const {
    return active_;
}

void WindowTable::setActiveWindow(WindowHandle handle) {
    // Unknown handles and repeats are ignored, so the signal fires only on a real change.
    if (!windows_.contains(handle) || active_ == handle)
        return;
    active_ = handle;
    emit activeWindowChanged(handle);
}

bool WindowTable::eventFilter(QObject* watched, QEvent* event) {
    const WindowHandle h = handles_.value(watched, 0);
    if (h) {
        switch (event->type()) {
        case QEvent::Show:
            raise(h);
            break;
        case QEvent::WindowActivate:
            raise(h);
            setActiveWindow(h);
            break;
        default:
            break;
        }
    }
    // Events are never consumed; the filter only watches.
    return QObject::eventFilter(watched, event);
}

} // namespace ide
