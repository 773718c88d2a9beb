#pragma once
// Pictures of windows for display tests: saved into $VBSUITE_SCREENSHOTS (nothing when it is unset),
// so a reviewer can look at what the user would see.
#include <QDir>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QWidget>

namespace vb::testing {

// The window with its frame, as "<name>.png".
inline void saveWindowPicture(QWidget* window, const QString& name) {
    const QString folder = qEnvironmentVariable("VBSUITE_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QTest::qWait(50); // the window manager's frame settles
    QDir().mkpath(folder);
    const QRect frame = window->frameGeometry();
    window->screen()
        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .save(folder + u'/' + name + QStringLiteral(".png"));
}

} // namespace vb::testing
