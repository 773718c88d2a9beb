#pragma once
// The host the command lines run add-in code on: no windows, no test records. The open project is
// the project model's, the Add-Ins menu and the file events are the host machinery's (kept, never
// shown), progress goes nowhere. It has no window functions and no forms: Windows() and Forms()
// are null, so add-in code that needs them stops with error 91 instead of drawing nowhere.
#include "shared/host/helpers.h"
#include "shared/host/host.h"
#include "shared/host/machinery.h"
#include "shared/host/path_helper.h"
#include "shared/vbproject/project.h"

#include <memory>

namespace vbproject {

class HeadlessHost final : public host::HostInstance, public host::IdeHelper, public host::PathHelper {
public:
    HeadlessHost();
    ~HeadlessHost() override;
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // Opens a project from disk in place of the one open; raises vb::VbError when the project file
    // cannot be read (then the one open stays). Its messages() tell what was damaged or missing.
    Project* loadProject(const QString& path);
    Project* project() { return project_.get(); } // null when none is open

    // HostInstance
    host::HostSubMenu* AddInMenu() override { return addInMenu_; }
    host::HostProject* ActiveProject() override; // HostError 91 when no project is open
    host::HostFileEvents* FileEventSource() override { return machinery_.fileEvents(); }
    host::HostWindows* Windows() override { return nullptr; }
    host::IdeHelper* Ide() override { return this; }
    host::FormHelper* Forms() override { return nullptr; }
    host::PathHelper* Paths() override { return this; }

    // IdeHelper
    void ProgressBegin() override {}
    void ProgressText(const QString&) override {}
    void ProgressPercent(int) override {}
    void ProgressFinish() override {}
    void ProgressRelease() override {}
    void InsertCode(const QString& code, host::HostComponent* component) override;
    // No window to show: the code is looked up all the same, so a file or header that is not in
    // the project raises the error a host with windows would.
    void ShowCode(const QString& component, const QString& procedureHeader) override;
    host::WindowHandle HostMainWindowHandle() override { return 0; }
    host::WindowHandle LeftToolWindowHandle() override { return 0; }
    host::WindowHandle UpperRightWindowHandle() override { return 0; }
    host::WindowHandle LowerRightWindowHandle() override { return 0; }

    // PathHelper
    QString JoinPath(const QString& folder, const QString& fileName) override;
    QString TempFilePath() override; // in a folder removed with the host

    host::HostMachinery& machinery() { return machinery_; }

private:
    host::HostMachinery machinery_;
    host::SubMenu* addInMenu_ = nullptr;
    std::unique_ptr<Project> project_;
    host::TempFileNames tempFiles_;
};

} // namespace vbproject
