#pragma once
// The host's top-level windows as the binding's window functions see them: a handle, a class
// name and a place in the Z order for each. Qt keeps no Z order of its own that we can read, so
// the table keeps one: a window goes to the top when it is created, shown, activated or brought
// to the top. The table's active window is where keystrokes of the binding go; it follows the
// desktop's activation and the binding's own calls, whichever came last.
#include "shared/host/machinery.h"
#include "shared/host/windows.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace ide {

using host::WindowHandle;

class WindowTable final : public QObject {
    Q_OBJECT
public:
    explicit WindowTable(QObject* parent = nullptr);

    // Registers a top-level window of the host (placed on top of the Z order). The window keeps
    // its handle until it is destroyed.
    WindowHandle add(QWidget* window, const QString& className);
    WindowHandle handle(const QWidget* window) const; // 0 when not registered
    QWidget* widget(WindowHandle handle) const;       // null when unknown or destroyed
    QString className(WindowHandle handle) const;
    void setClassName(WindowHandle handle, const QString& className);
    QList<WindowHandle> zOrder() const { return zOrder_.list(); } // top first
    const host::ZOrder& order() const { return zOrder_; }
    void raise(WindowHandle handle);

    WindowHandle activeWindow() const;
    void setActiveWindow(WindowHandle handle);

signals:
    // The active window changed (by the desktop or by a call of the binding).
    void activeWindowChanged(WindowHandle handle);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void forget(QObject* object);
    struct Entry {
        QPointer<QWidget> window;
        QString className;
    };
    QHash<WindowHandle, Entry> windows_;
    QHash<const QObject*, WindowHandle> handles_;
    host::ZOrder zOrder_;
    WindowHandle next_ = 0x10000;
    WindowHandle active_ = 0;
};

} // namespace ide
