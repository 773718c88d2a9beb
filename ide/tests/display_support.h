#pragma once
// What the host's display tests share: waiting while the host serves events, and real keys and
// clicks through xdotool on the display the tests run on, and what the desktop tells through xprop.
#include "platform/testing/qt_test_app.h"

#include <QProcess>
#include <QStringList>
#include <QTest>
#include <functional>

namespace ide::testing {

// Serves events until `done` holds or a generous bound passes (a loaded machine is slow).
inline bool waitFor(const std::function<bool()>& done, int ms = vb::testing::kWindowManagerWaitMs) {
    return QTest::qWaitFor(done, ms);
}

// Runs a program of the desktop's tools (xdotool, xprop) while the host serves events; its output.
inline QString runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return QStringLiteral("<no %1>").arg(program);
    waitFor([&] { return p.state() == QProcess::NotRunning; });
    if (p.state() != QProcess::NotRunning)
        p.kill();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Runs xdotool while the host serves events; its output.
inline QString xdo(const QStringList& args) {
    return runTool(QStringLiteral("xdotool"), args);
}

} // namespace ide::testing
