// A project's code and form windows come back stacked as they were on a real display with a window
// manager: the desktop's own stacking order and active window (xprop), not only the host's table.
// The screen is saved into $IDE_SCREENSHOT_DIR when it is set, for a look at the windows.
#include "ide/tests/display_support.h"
#include "ide/tests/ide_test_support.h"
#include "ide/windows/code_window.h"
#include "ide/windows/form_window.h"
#include "shared/vbproject/workspace.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

using namespace ide;
using ide::testing::IdeWindowTest;
using ide::testing::runTool;
using ide::testing::waitFor;

namespace {

// The windows that a property of the root window lists, as X window ids.
QList<WId> rootWindows(const char* property) {
    const QString text = runTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QLatin1String(property)});
    QList<WId> ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(text.section(QLatin1Char('#'), 1)); it.hasNext();)
        ids.append(WId(it.next().captured().toULongLong(nullptr, 16)));
    return ids;
}

} // namespace

TEST_F(IdeWindowTest, WindowsComeBackStackedAsTheDesktopShowedThem) {
    const QString path = openNested();
    vbproject::Project* project = main->project();
    // Opened in one order, then the first one worked in again, as a user clicks into it.
    QWidget* opened[] = {main->openCodeWindow(project->component(QStringLiteral("modA"))),
                         main->openFormWindow(nestedForm()),
                         main->openCodeWindow(project->component(QStringLiteral("clsThing")))};
    ASSERT_TRUE(waitFor([&] {
        for (QWidget* w : opened)
            if (!w->isVisible() || w->frameGeometry() == w->geometry())
                return false;
        return true;
    }));
    ide::testing::xdo(
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(opened[0]->winId())});
    ASSERT_TRUE(waitFor([&] { return opened[0]->isActiveWindow(); }));
    ASSERT_TRUE(main->saveProject());
    const QByteArray vbw = [&] {
        QFile f(vbproject::Workspace::pathFor(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_TRUE(vbw.endsWith("[Z Order]\r\nmodA = Code\r\nclsThing = Code\r\nfrmNest = Form\r\n"))
        << vbw.constData();

    main->newProject();
    ASSERT_TRUE(main->openProject(path));
    project = main->project();
    QWidget* modA = main->codeWindow(project->component(QStringLiteral("modA")));
    QWidget* clsThing = main->codeWindow(project->component(QStringLiteral("clsThing")));
    QWidget* frmNest = main->formWindow(nestedForm());
    ASSERT_TRUE(modA && clsThing && frmNest);
    const QList<WId> expected{frmNest->winId(), clsThing->winId(), modA->winId()}; // bottom up
    QList<WId> stacking;
    const bool stacked = waitFor([&] {
        stacking.clear();
        for (WId id : rootWindows("_NET_CLIENT_LIST_STACKING"))
            if (expected.contains(id))
                stacking.append(id);
        return stacking == expected && rootWindows("_NET_ACTIVE_WINDOW") == QList<WId>{modA->winId()};
    });
    EXPECT_TRUE(stacked) << "stacking " << QDebug::toString(stacking).toStdString() << " of form "
                         << frmNest->winId() << ", clsThing " << clsThing->winId() << ", modA "
                         << modA->winId() << "; active "
                         << QDebug::toString(rootWindows("_NET_ACTIVE_WINDOW")).toStdString();
    EXPECT_TRUE(waitFor([&] { return modA->isActiveWindow(); }));
    EXPECT_EQ(main->activeCodeWindow(), modA);
    if (const QString dir = qEnvironmentVariable("IDE_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QStringLiteral("/stacked.png"));
    }
}
