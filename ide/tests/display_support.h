#pragma once
// What the host's display tests share: waiting while the host serves events, and real keys and
// clicks through xdotool on the display the tests run on.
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

// Runs xdotool while the host serves events; its output.
inline QString xdo(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForStarted(5000))
        return QStringLiteral("<no xdotool>");
    waitFor([&] { return p.state() == QProcess::NotRunning; });
    if (p.state() != QProcess::NotRunning)
        p.kill();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace ide::testing
