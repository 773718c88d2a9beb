// Where the host's windows go (offscreen): the tool windows inside the work area at start, a
// project's code and form windows back where its workspace file says they were, the startup
// form's window for a project without one, and --goto's code window at its line.
#include "ide/tests/ide_test_support.h"
#include "ide/windows/code_window.h"
#include "ide/windows/form_window.h"
#include "ide/windows/go_to_code.h"
#include "ide/windows/project_window.h"
#include "ide/windows/properties_window.h"
#include "ide/windows/toolbox_window.h"
#include "ide/windows/window_places.h"

#include <QFile>
#include <QMenu>
#include <QStatusBar>
#include <QTextBlock>

using namespace ide;
using ide::testing::IdeWindowTest;

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A code or form window as "modA code", "frmNest form"; empty for any other.
QString windowName(const QWidget* w) {
    if (const auto* code = qobject_cast<const CodeWindow*>(w))
        return code->component()->name() + QStringLiteral(" code");
    if (const auto* form = qobject_cast<const FormWindow*>(w))
        return form->designer()->name() + QStringLiteral(" form");
    return QString();
}

// The open code and form windows as the window table stacks them, top first.
QStringList stacked(IdeHost& host) {
    QStringList names;
    for (host::WindowHandle h : host.windows().zOrder())
        if (const QWidget* w = host.windows().widget(h); w && w->isVisible() && !windowName(w).isEmpty())
            names.append(windowName(w));
    return names;
}

// The frame the desktop puts around a window's client area lies inside `area`.
bool frameInside(const QWidget* window, const QRect& area) {
    return area.contains(window->geometry().adjusted(-kFrameBorder, -kFrameTitleBar, kFrameBorder, kFrameBorder));
}

} // namespace

TEST_F(IdeWindowTest, ToolWindowsStartInsideTheWorkArea) {
    const QRect area = host().WorkArea();
    for (QWidget* w : {static_cast<QWidget*>(main->toolbox()), static_cast<QWidget*>(main->projectWindow()),
                       static_cast<QWidget*>(main->propertiesWindow())}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_TRUE(area.contains(w->frameGeometry()))
            << w->frameGeometry().x() << "," << w->frameGeometry().y() << " " << w->frameGeometry().width() << "x"
            << w->frameGeometry().height() << " in " << area.width() << "x" << area.height();
        EXPECT_GT(w->height(), 50);
    }
    EXPECT_GE(main->toolbox()->width(), main->toolbox()->minimumWidth());
    EXPECT_FALSE(main->toolbox()->geometry().intersects(main->projectWindow()->geometry()));
    EXPECT_FALSE(main->projectWindow()->geometry().intersects(main->propertiesWindow()->geometry()));
}

TEST_F(IdeWindowTest, WithoutAWorkspaceTheStartupFormsWindowOpens) {
    const QString folder = work.filePath(QStringLiteral("nested"));
    ide::testing::copyTree(ide::testing::testData(QStringLiteral("nested")), folder);
    QFile::remove(folder + QStringLiteral("/Nested.vbw"));
    writeFile(folder + QStringLiteral("/Two.vbp"),
              "Type=Exe\r\nModule=Helpers; modA.bas\r\nForm=Forms\\FRMNEST.FRM\r\nForm=Other.frm\r\nStartup=\"frmOther\"\r\n");
    writeFile(folder + QStringLiteral("/Other.frm"),
              "VERSION 4.00\r\nBegin VB.Form frmOther\r\nEnd\r\nAttribute VB_Name = \"frmOther\"\r\n");
    writeFile(folder + QStringLiteral("/NoStart.vbp"),
              "Type=Exe\r\nModule=Helpers; modA.bas\r\nForm=Other.frm\r\nForm=Forms\\FRMNEST.FRM\r\nStartup=\"Sub Main\"\r\n");
    writeFile(folder + QStringLiteral("/NoForm.vbp"), "Type=Exe\r\nModule=Helpers; modA.bas\r\n");
    const struct {
        const char* project;
        const char* shown; // "" for nothing
    } cases[] = {
        {"Nested.vbp", "frmNest"}, {"Two.vbp", "frmOther"}, {"NoStart.vbp", "frmOther"}, {"NoForm.vbp", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.project);
        ASSERT_TRUE(main->openProject(folder + QLatin1Char('/') + QLatin1String(c.project)));
        QStringList open;
        for (vbproject::Component* component : main->project()->components()) {
            if (auto* d = dynamic_cast<vbproject::Designer*>(component); d && main->formWindow(d))
                open.append(component->name());
            if (main->codeWindow(component))
                open.append(component->name() + QStringLiteral(" code"));
        }
        EXPECT_EQ(open, *c.shown ? QStringList{QLatin1String(c.shown)} : QStringList{});
        // It opens beside the toolbox, not under it, and inside the work area.
        if (auto* d = dynamic_cast<vbproject::Designer*>(main->project()->component(QLatin1String(c.shown)))) {
            const QWidget* w = main->formWindow(d);
            ASSERT_NE(w, nullptr);
            EXPECT_FALSE(w->frameGeometry().intersects(main->toolbox()->frameGeometry()));
            EXPECT_TRUE(frameInside(w, host().WorkArea()));
        }
    }
}

TEST_F(IdeWindowTest, WindowsComeBackWhereTheyWereWhenSaved) {
    const QString path = openNested();
    vbproject::Project* project = main->project();
    for (vbproject::Component* c : project->components())
        EXPECT_EQ(main->codeWindow(c), nullptr) << c->name().toStdString(); // the workspace has them closed
    const QRect area = host().WorkArea();
    CodeWindow* code = main->openCodeWindow(project->component(QStringLiteral("modA")));
    code->setGeometry(QRect(area.topLeft() + QPoint(100, 120), QSize(400, 250)));
    auto* form = dynamic_cast<vbproject::Designer*>(project->component(QStringLiteral("frmNest")));
    FormWindow* designer = main->openFormWindow(form);
    designer->move(area.topLeft() + QPoint(200, 150));
    const QRect formPlace = designer->geometry();
    // Nothing else changed: the save writes the places alone.
    ASSERT_TRUE(main->saveProject());
    const QByteArray vbw = bytesOf(vbproject::Workspace::pathFor(path));
    EXPECT_TRUE(vbw.contains("modA = 100, 120, 500, 370, \r\n")) << vbw.constData();
    EXPECT_TRUE(vbw.contains("clsThing = 0, 0, 0, 0, C\r\n")) << vbw.constData();

    main->newProject();
    ASSERT_TRUE(main->openProject(path));
    project = main->project();
    code = main->codeWindow(project->component(QStringLiteral("modA")));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->geometry(), QRect(area.topLeft() + QPoint(100, 120), QSize(400, 250)));
    form = dynamic_cast<vbproject::Designer*>(project->component(QStringLiteral("frmNest")));
    ASSERT_NE(main->formWindow(form), nullptr);
    EXPECT_EQ(main->formWindow(form)->geometry(), formPlace);
    EXPECT_EQ(main->codeWindow(project->component(QStringLiteral("clsThing"))), nullptr);
    EXPECT_EQ(main->codeWindow(form), nullptr);
}

// The window worked in at the save is on top and active after the project opens again, the others
// stacked as they were; a workspace without an order stacks them in project order, as it always
// did, and an order naming a window that is closed or unknown costs only that line.
TEST_F(IdeWindowTest, WindowsComeBackStackedAsTheyWere) {
    const QString path = openNested();
    vbproject::Project* project = main->project();
    main->openCodeWindow(project->component(QStringLiteral("modA")));
    main->openFormWindow(nestedForm());
    main->openCodeWindow(project->component(QStringLiteral("clsThing")));
    host().BringWindowToTop(
        host().windows().handle(main->codeWindow(project->component(QStringLiteral("modA")))));
    const QStringList before{QStringLiteral("modA code"), QStringLiteral("clsThing code"),
                             QStringLiteral("frmNest form")};
    ASSERT_EQ(stacked(host()), before);
    ASSERT_TRUE(main->saveProject());
    const QByteArray vbw = bytesOf(vbproject::Workspace::pathFor(path));
    EXPECT_TRUE(vbw.endsWith("[Z Order]\r\nmodA = Code\r\nclsThing = Code\r\nfrmNest = Form\r\n"))
        << vbw.constData();
    const QByteArray lines = vbw.left(vbw.indexOf("[Z Order]"));

    const struct {
        const char* name;
        QByteArray order;
        QStringList stacked; // top first; the first is active
    } cases[] = {
        {"as saved", vbw.mid(lines.size()), before},
        {"no order: project order, the last on top",
         "",
         {QStringLiteral("clsThing code"), QStringLiteral("modA code"), QStringLiteral("frmNest form")}},
        {"an order naming closed and unknown windows",
         "[Z Order]\r\nnowhere = Code\r\nfrmNest = Code\r\nmodA = Form\r\nfrmNest = Form\r\n",
         {QStringLiteral("frmNest form"), QStringLiteral("clsThing code"), QStringLiteral("modA code")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        main->newProject();
        writeFile(vbproject::Workspace::pathFor(path), lines + c.order);
        ASSERT_TRUE(main->openProject(path));
        EXPECT_EQ(stacked(host()), c.stacked);
        EXPECT_EQ(windowName(host().windows().widget(host().windows().activeWindow())), c.stacked.value(0));
    }
}

// A window closed at the save opens at its place when the user opens it again.
TEST_F(IdeWindowTest, AClosedWindowOpensWhereItWas) {
    const QString path = openNested();
    writeFile(vbproject::Workspace::pathFor(path),
              "frmNest = 0, 0, 0, 0, C, 300, 200, 301, 201, C\r\nclsThing = 50, 60, 450, 360, C\r\n");
    ASSERT_TRUE(main->openProject(path));
    vbproject::Component* cls = main->project()->component(QStringLiteral("clsThing"));
    ASSERT_EQ(main->codeWindow(cls), nullptr);
    const QRect area = host().WorkArea();
    EXPECT_EQ(main->openCodeWindow(cls)->geometry(), QRect(area.topLeft() + QPoint(50, 60), QSize(400, 300)));
    // A form window keeps the form's size.
    auto* form = nestedForm();
    FormWindow* designer = main->openFormWindow(form);
    EXPECT_EQ(designer->geometry().topLeft(), area.topLeft() + QPoint(300, 200));
    EXPECT_EQ(designer->size(), designer->canvas()->size());
}

// A workspace saved on a larger screen (or edited by hand) still shows every window on this one.
TEST_F(IdeWindowTest, PlacesOffTheScreenAreBroughtInside) {
    const QString path = openNested();
    writeFile(vbproject::Workspace::pathFor(path),
              "frmNest = -900, -900, -100, -100, , 0, 0, 0, 0, C\r\n"
              "modA = 5000, 4000, 9000, 9000, \r\n"
              "clsThing = 10, 10, 20000, 20000, \r\n");
    ASSERT_TRUE(main->openProject(path));
    const QRect area = host().WorkArea();
    for (const char* name : {"frmNest", "modA", "clsThing"}) {
        SCOPED_TRACE(name);
        CodeWindow* w = main->codeWindow(main->project()->component(QLatin1String(name)));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(frameInside(w, area));
    }
}

TEST_F(IdeWindowTest, GotoOpensTheCodeWindowAtTheLine) {
    openNested();
    const struct {
        const char* component;
        int line;
        int block; // -1: no window
    } cases[] = {
        {"modA", 3, 2}, {"MODA", 0, 0}, {"modA", 9999, -2}, {"frmNest", 1, 0}, {"nowhere", 1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.component) + ":" + std::to_string(c.line));
        CodeWindow* w = goToCode(*main, QLatin1String(c.component), c.line);
        if (c.block == -1) {
            EXPECT_EQ(w, nullptr);
            EXPECT_EQ(main->statusBar()->currentMessage(), QStringLiteral("Nested.vbp has no component named nowhere"));
            continue;
        }
        ASSERT_NE(w, nullptr);
        const int last = w->editor()->document()->blockCount() - 1;
        EXPECT_EQ(w->editor()->textCursor().blockNumber(), c.block == -2 ? last : c.block);
        EXPECT_EQ(w->editor()->textCursor().positionInBlock(), 0);
        EXPECT_EQ(host().windows().activeWindow(), host().windows().handle(w));
    }
    // The form's code window starts after its designer block and attributes.
    CodeWindow* form = goToCode(*main, QStringLiteral("frmNest"), 1);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->editor()->textCursor().block().text(),
              main->project()->component(QStringLiteral("frmNest"))->code().section(QStringLiteral("\r\n"), 0, 0));
}
