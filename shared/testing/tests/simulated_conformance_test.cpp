// The binding conformance suite on the test host.
#include "shared/testing/simulated_host.h"
#include "shared/host/tests/conformance/binding_conformance.h"

namespace {

using namespace host;
using conformance::BindingConformance;

// Adapts a SimulatedHost to the conformance suite's HostUnderTest interface, so every suite test
// drives the simulated host through the same calls it would make on a real host.
class SimulatedUnderTest final : public conformance::HostUnderTest {
public:
    HostInstance* instance() override { return &host_; }
    void newProject() override { host_.openProject(); }
    void openProject(const QString& path) override { host_.loadProject(path); }
    void activate(HostComponent* component) override {
        // The suite's component is cast to vbproject::Component to reach its name, and the host
        // then makes the component with that name current.
        host_.setCurrent(dynamic_cast<vbproject::Component*>(component)->name());
    }
    void click(HostMenuLine* line) override { host_.click(line); }
    // The project records the file before the host's addFile raises the file event to connected
    // handlers.
    void addFile(const QString& path) override {
        host_.project()->addFile(path);
        host_.addFile(path);
    }
    // Closing the simulated host reports no failure, so success is always returned.
    bool closeProject() override {
        host_.closeProject();
        return true;
    }
    // Code counts as shown only when the active window has the code window class; its title is the
    // component name, which also keys the caret line look-up.
    ShownCode shownCode() override {
        const WindowHandle active = host_.activeWindow();
        if (host_.GetClassName(active, 256) != host_.CodeWindowClass())
            return {};
        const QString name = host_.GetWindowText(active, 256);
        return {name, host_.caretLine(name)};
    }

private:
    SimulatedHost host_;
};

// Registers the suite with one factory named "SimulatedHost", which also becomes the test-name
// suffix; each test gets a fresh host from the lambda.
INSTANTIATE_TEST_SUITE_P(SimulatedHost, BindingConformance,
                         ::testing::Values(conformance::HostFactory{
                             "SimulatedHost", [] { return std::make_unique<SimulatedUnderTest>(); }}),
                         [](const auto& info) { return info.param.name; });

} // namespace
