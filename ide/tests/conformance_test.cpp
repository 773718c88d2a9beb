// The binding conformance suite on vbide's real windows (offscreen): the same members behave as
// on the simulated host, so an add-in tested there behaves the same here.
#include "ide/windows/code_window.h"
#include "ide/windows/ide_host.h"
#include "ide/windows/ide_menus.h"
#include "ide/windows/main_window.h"
#include "platform/testing/scripted_modal.h"
#include "platform/testing/scripted_ports.h"
#include "shared/host/tests/conformance/binding_conformance.h"

#include <QAction>
#include <QMenu>

namespace {

using namespace host;
using conformance::BindingConformance;

class IdeUnderTest final : public conformance::HostUnderTest {
public:
    IdeUnderTest() { main_.showAll(); }
    HostInstance* instance() override { return main_.host(); }
    void newProject() override { main_.newProject(); }
    void openProject(const QString& path) override { main_.openProject(path); }
    void activate(HostComponent* component) override {
        main_.openCodeWindow(dynamic_cast<vbproject::Component*>(component));
    }
    // As the user does it: the menu line's action.
    void click(HostMenuLine* line) override {
        if (QAction* action = main_.host()->menus().action(line))
            action->trigger();
    }
    void addFile(const QString& path) override { main_.addFile(path); }
    bool closeProject() override {
        main_.closeProject();
        return true;
    }
    // The host's active window is the top of its Z order.
    ShownCode shownCode() override {
        ide::IdeHost* host = main_.host();
        const QList<host::WindowHandle> order = host->windows().zOrder();
        auto* w = order.isEmpty() ? nullptr : qobject_cast<ide::CodeWindow*>(host->windows().widget(order.first()));
        if (!w)
            return {};
        return {w->component()->name(), w->editor()->textCursor().blockNumber()};
    }

private:
    vb::testing::ScriptedPorts ports_;
    vb::testing::ScriptedModal modal_;
    ide::IdeMainWindow main_;
};

INSTANTIATE_TEST_SUITE_P(Vbide, BindingConformance,
                         ::testing::Values(conformance::HostFactory{
                             "Vbide", [] { return std::make_unique<IdeUnderTest>(); }}),
                         [](const auto& info) { return info.param.name; });

} // namespace
