#pragma once
// The whole host binding served by vbide for real: the object model's instance, the window and
// menu functions over the host's own top-level windows, and the helper services. Each member is a
// thin call into the main window, its window table or the project model, so the same interface
// can later be served across the add-in server's wire.
#include "ide/windows/window_table.h"
#include "shared/host/helpers.h"
#include "shared/host/machinery.h"
#include "shared/host/path_helper.h"
#include "shared/host/host.h"
#include "shared/host/windows.h"
#include "shared/vbproject/project.h"

#include <QHash>
#include <QPointer>
#include <memory>

class QMenu;

namespace ide {

class IdeMainWindow;
class IdeMenus;

class IdeHost final : public host::HostInstance,
                      public host::HostWindows,
                      public host::IdeHelper,
                      public host::FormHelper,
                      public host::PathHelper,
                      public vbproject::ProjectHooks {
public:
    explicit IdeHost(IdeMainWindow* main);
    ~IdeHost() override;
    IdeHost(const IdeHost&) = delete;
    IdeHost& operator=(const IdeHost&) = delete;

    IdeMenus& menus() { return *menus_; }
    host::HostMachinery& machinery() { return machinery_; }
    WindowTable& windows() { return *table_; }

    // HostInstance
    host::HostSubMenu* AddInMenu() override;
    host::HostProject* ActiveProject() override; // HostError 91 when no project is open
    host::HostFileEvents* FileEventSource() override;
    host::HostWindows* Windows() override { return this; }
    host::IdeHelper* Ide() override { return this; }
    host::FormHelper* Forms() override { return this; }
    host::PathHelper* Paths() override { return this; }

    // HostWindows
    host::WindowHandle FindWindow(const QString& className, const QString& title) override;
    host::WindowHandle GetWindow(host::WindowHandle window, unsigned relation) override;
    QString GetWindowText(host::WindowHandle window, int size) override;
    QString GetClassName(host::WindowHandle window, int size) override;
    bool BringWindowToTop(host::WindowHandle window) override;
    bool ShowWindow(host::WindowHandle window, int command) override; // true when it was visible
    bool SetWindowPos(host::WindowHandle window, host::WindowHandle insertAfter, int x, int y, int cx, int cy,
                      unsigned flags) override;
    bool GetWindowPlacement(host::WindowHandle window, host::WindowPlacement* placement) override;
    QRect WorkArea() override;
    host::MenuHandle GetMenu(host::WindowHandle window) override;
    host::MenuHandle GetSubMenu(host::MenuHandle menu, int position) override;
    int GetMenuItemCount(host::MenuHandle menu) override; // -1 for an unknown handle
    bool ModifyMenu(host::MenuHandle menu, unsigned position, unsigned flags, quint64 newId,
                    const QString& text) override;
    // The keys go to the focused control of the host's active window, in order, before it returns.
    void SendKeys(const QString& keys, bool wait) override;
    QString CodeWindowClass() const override;

    // IdeHelper
    void ProgressBegin() override;
    void ProgressText(const QString& text) override;
    void ProgressPercent(int percent) override;
    void ProgressFinish() override;
    void ProgressRelease() override;
    void InsertCode(const QString& code, host::HostComponent* component) override;
    // Opens the component's code window, active, with the caret on the header's line.
    void ShowCode(const QString& component, const QString& procedureHeader) override;
    host::WindowHandle HostMainWindowHandle() override;
    host::WindowHandle LeftToolWindowHandle() override;
    host::WindowHandle UpperRightWindowHandle() override;
    host::WindowHandle LowerRightWindowHandle() override;

    // FormHelper
    void FormPrepare(QWidget* window) override;
    void FormFinish(QWidget* window) override;
    void PreviewAbout(const QString& title, const QString& copyright, const QString& comment, int options,
                      QWidget* icon) override;

    // PathHelper
    QString JoinPath(const QString& folder, const QString& fileName) override;
    QString TempFilePath() override;


    // File events: AfterAddFile on every connected handler (errors reported, never raised).
    void fileAdded(const QString& path);
    int fileEventConnections() const;
    // Drops the file-event connections of an add-in that is gone.
    void dropLeftovers(const QString& addIn);

    // Menu handles of the host's menus (for tests).
    host::MenuHandle menuHandle(QObject* menu);

private:
    QObject* menuObject(host::MenuHandle handle) const;

    IdeMainWindow* main_;
    host::HostMachinery machinery_;
    std::unique_ptr<WindowTable> table_;
    std::unique_ptr<IdeMenus> menus_;
    QHash<host::MenuHandle, QPointer<QObject>> menuObjects_;
    host::MenuHandle nextMenu_ = 0x20000;
    host::TempFileNames tempFiles_;
    QPointer<QWidget> preview_;
};

} // namespace ide
