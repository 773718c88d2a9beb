#pragma once
// An in-memory host for the tests of every add-in. It serves the whole host binding (object model,
// window and menu functions, helper services) and records what an add-in does with it, so a test
// can connect an add-in, "click" its menu lines and look at menus, progress captions, inserted
// code, generated forms, window placements and keystrokes.
//
// Objects handed out (menu lines, sub-menus, components, controls) stay alive until the host is
// destroyed, even after Remove or closeProject, so a stale pointer in an add-in never crashes a
// test; members of a removed menu entry raise HostError.
//
// Projects, components, forms, controls and their design properties are the project model's
// (shared/vbproject/project.h, which lists their errors, defaults, the font model behind AutoSize
// and ScaleWidth/ScaleHeight); this host adds scripted failures and records on top.
//
// ---- Errors (HostError numbers) -----------------------------------------------------------------
//   ActiveProject with no project open ........................ 91 "No project is open"
//   Item(index) out of range / Item(name) not found ........... 9
//   Remove of an entry not in that menu, unknown connection id,
//   a component of another project ........................... 5
//   any member named to failMember ............................ the number given there
//
// ---- Windows ------------------------------------------------------------------------------------
// Window handles start at 0x10000; menu handles at 0x20000. The Z order lists top-level windows,
// top first; FindWindow and GetWindow(GW_HWNDNEXT) walk it (hidden windows included). FindWindow
// compares class and title without regard to case, as the platform does; an empty class or title
// matches any. Placements: rectangles are kept in screen pixels; GetWindowPlacement reports the
// normal rectangle in work-area coordinates (screen minus the work area's top left). SetWindowPos
// takes screen coordinates; insert-after 0 (without SWP_NOZORDER) brings the window to the top.
// The active window (where SendKeys goes) is the main window at first; BringWindowToTop,
// ShowWindow(SW_SHOWNORMAL) and SetWindowPos without SWP_NOACTIVATE make a window active.
//
// The host's own windows at start (screen pixels, work area 0,0 - 1024 x 740):
//   main window   class "VbsMainWindow"  title "Microsoft Visual Basic [design]"  (0,0) 1024 x 110
//   left tool     class "VbsToolbox"     title "General"        owner main   (0,111) 60 x 380
//   upper right   class "VbsProject"     title "Project"        owner main   (768,111) 256 x 222
//   lower right   class "VbsProperties"  title "Properties"     owner main   (768,334) 256 x 406
// Z order: main, left, upper right, lower right. openProject sets the main title to
// "<project> - Microsoft Visual Basic [design]" (<project> = the file's name without its folder, up
// to its first dot, or "Project1" for a project never saved); closeProject resets it; setWindowTitle changes
// any title (e.g. a
// "[Run]" tag) until the next openProject/closeProject.
//
// The main window's menu bar has eight menus "&File" "&Edit" "&View" "&Insert" "&Run" "&Tools"
// "&Add-Ins" "&Help"; position 6 is the Add-Ins menu, whose entries are exactly AddInMenu's
// MenuItems (each sub-menu being a pop-up with its own handle). ModifyMenu by position with
// MF_SEPARATOR turns that entry into a separator (it cannot be clicked any more); without
// MF_SEPARATOR it replaces the entry's caption by `text`. ModifyMenu without MF_BYPOSITION fails.
#include "shared/host/helpers.h"
#include "shared/host/host.h"
#include "shared/host/machinery.h"
#include "shared/host/path_helper.h"
#include "shared/host/windows.h"
#include "shared/vbproject/project.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>


namespace host {

class SimulatedHost;
class SimulatedFormTemplate;

// ---- Menus ---------------------------------------------------------------------------------------
// The host machinery's menu tree (shared/host/machinery.h), recorded and nothing more.
using SimulatedMenuLine = MenuLine;
using SimulatedSubMenu = SubMenu;
using SimulatedMenuItems = MenuItems;

// ---- Projects and components ---------------------------------------------------------------------
// The project model of shared/vbproject serves every project member; these classes add only what a
// test looks at. A SimulatedFormTemplate is a SimulatedComponent too (HostComponent is a virtual
// base), so a form found through a component list can be reached with dynamic_cast.
enum class ComponentKind { Form, Module, Class };

using CodeInsertion = vbproject::CodeInsertion;

class SimulatedControlTemplate final : public vbproject::Control {
public:
    SimulatedControlTemplate(vbproject::Designer* designer, const QString& className)
        : vbproject::Control(designer, className) {}
};

// A form's controls in file order, each reached as a SimulatedControlTemplate.
struct SimulatedControlRef {
    SimulatedControlTemplate* control;
    SimulatedControlTemplate* get() const { return control; }
    SimulatedControlTemplate* operator->() const { return control; }
    SimulatedControlTemplate& operator*() const { return *control; }
};

using SimulatedComponent = vbproject::Component;
using SimulatedProject = vbproject::Project;

class SimulatedFormTemplate final : public vbproject::Designer {
public:
    SimulatedFormTemplate(vbproject::Project* project, const QString& kind) : vbproject::Designer(project, kind) {}
    std::vector<SimulatedControlRef> controls() const;
    // The control with this name (without regard to case) and index (-1: not in an array), or null.
    SimulatedControlTemplate* control(const QString& name, int index = -1) const;
};


// ---- Records -------------------------------------------------------------------------------------
struct ProgressEvent {
    enum Kind { Begin, Text, Percent, Finish, Release };
    Kind kind;
    QString text; // Text only
    int percent;  // Percent only
    bool operator==(const ProgressEvent&) const = default;
};

struct FormHelperCall {
    enum Kind { Prepare, Finish, PreviewAbout };
    Kind kind;
    QWidget* window = nullptr;               // Prepare, Finish
    QString title{}, copyright{}, comment{}; // PreviewAbout
    int options = 0;                         // PreviewAbout
    QWidget* icon = nullptr;                 // PreviewAbout
};

struct KeystrokeRecord {
    QString keys;
    bool wait;
    WindowHandle activeWindow; // the host's active window when the keys were sent
};

// One call of the window functions that changes something, for tests of the re-arrangement.
struct WindowCall {
    enum Kind { Show, SetPos, BringToTop };
    Kind kind;
    WindowHandle window;
    int command = 0; // Show: the SW_ command
    WindowHandle insertAfter = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    unsigned flags = 0;
};

struct SimulatedWindow {
    WindowHandle handle = 0;
    QString className;
    QString title;
    WindowHandle owner = 0;
    bool visible = true;
    bool minimized = false;
    bool maximized = false;
    QRect rect; // the normal rectangle, screen pixels
    MenuHandle menu = 0;
};

// ---- The host ------------------------------------------------------------------------------------
class SimulatedHost final : public HostInstance,
                            public HostWindows,
                            public IdeHelper,
                            public FormHelper,
                            public PathHelper {
public:
    SimulatedHost();
    ~SimulatedHost() override;
    SimulatedHost(const SimulatedHost&) = delete;
    SimulatedHost& operator=(const SimulatedHost&) = delete;

    // HostInstance
    HostSubMenu* AddInMenu() override;
    HostProject* ActiveProject() override; // HostError 91 when no project is open
    HostFileEvents* FileEventSource() override;
    HostWindows* Windows() override { return this; }
    IdeHelper* Ide() override { return this; }
    FormHelper* Forms() override { return this; }
    PathHelper* Paths() override { return this; }

    // HostWindows
    WindowHandle FindWindow(const QString& className, const QString& title) override;
    WindowHandle GetWindow(WindowHandle window, unsigned relation) override;
    QString GetWindowText(WindowHandle window, int size) override;
    QString GetClassName(WindowHandle window, int size) override;
    bool BringWindowToTop(WindowHandle window) override;
    // True when the window was visible before (false for an unknown handle).
    bool ShowWindow(WindowHandle window, int command) override;
    bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                      unsigned flags) override;
    // False for an unknown handle or a length field other than 44. showCmd: SW_SHOWMINIMIZED,
    // SW_SHOWMAXIMIZED or SW_SHOWNORMAL.
    bool GetWindowPlacement(WindowHandle window, WindowPlacement* placement) override;
    QRect WorkArea() override;
    MenuHandle GetMenu(WindowHandle window) override;
    MenuHandle GetSubMenu(MenuHandle menu, int position) override;
    int GetMenuItemCount(MenuHandle menu) override; // -1 for an unknown handle
    bool ModifyMenu(MenuHandle menu, unsigned position, unsigned flags, quint64 newId,
                    const QString& text) override;
    void SendKeys(const QString& keys, bool wait) override;
    QString CodeWindowClass() const override;

    // IdeHelper
    void ProgressBegin() override;
    void ProgressText(const QString& text) override;
    void ProgressPercent(int percent) override;
    void ProgressFinish() override;
    void ProgressRelease() override;
    // HostError 91 for a null component, 5 for one not in the open project.
    void InsertCode(const QString& code, HostComponent* component) override;
    // Opens the component's code window (openCodeWindow) and records the caret's line there;
    // HostError 5 as the model's locateCode says.
    void ShowCode(const QString& component, const QString& procedureHeader) override;
    WindowHandle HostMainWindowHandle() override { return mainWindow_; }
    WindowHandle LeftToolWindowHandle() override { return leftWindow_; }
    WindowHandle UpperRightWindowHandle() override { return upperRightWindow_; }
    WindowHandle LowerRightWindowHandle() override { return lowerRightWindow_; }

    // FormHelper (recorded only)
    void FormPrepare(QWidget* window) override;
    void FormFinish(QWidget* window) override;
    void PreviewAbout(const QString& title, const QString& copyright, const QString& comment, int options,
                      QWidget* icon) override;

    // PathHelper
    // folder + "/" + name (no second separator when the folder ends in "/" or "\"; the name alone
    // when the folder is empty).
    QString JoinPath(const QString& folder, const QString& fileName) override;
    // A path that does not exist yet, in a temporary folder of this host (removed with the host).
    QString TempFilePath() override;

    // ---- Add-ins ----
    void connectAddIn(AddIn& addIn) { addIn.ConnectAddIn(this); }
    void disconnectAddIn(AddIn& addIn, int mode) { addIn.DisconnectAddIn(mode); }

    // ---- Menus (inspection and clicks) ----
    SimulatedSubMenu* addInMenu() { return addInMenu_; }
    // An entry reached by captions from the Add-Ins menu, e.g. {"Pendrel", "&Sommaire"}; null when
    // there is none (removed entries are not found).
    SimulatedMenuLine* findLine(const QStringList& captionPath);
    SimulatedSubMenu* findSubMenu(const QStringList& captionPath);
    // Calls AfterClick on every handler connected to the line, in connection order (exceptions
    // pass through to the test). Returns false, calling nothing, for a separator, a removed line
    // or a path that finds no line.
    bool click(HostMenuLine* line);
    bool click(const QStringList& captionPath);
    // The Add-Ins menu as text: every entry followed by "\n" (the last one too; "" for an empty
    // menu), two blanks of indent per level; a line is its caption, a sub-menu its caption and " >",
    // a separator "----". E.g. "Ferngate...\n" or "Pendrel >\n  &Assistant A Propos de...\n  ...".
    QString menuDump() const;

    // ---- File events ----
    // Calls AfterAddFile(fileName) on every handler connected to the file events.
    void addFile(const QString& fileName);
    int fileEventConnectionCount() const;

    // ---- Projects ----
    // Opens a new, empty project (closing the one open). fileName "" = never saved; it is not read.
    SimulatedProject* openProject(const QString& fileName = {});
    // Opens a project from disk (closing the one open); raises vb::VbError when the project file
    // cannot be read. Its messages() tell what was damaged or missing.
    SimulatedProject* loadProject(const QString& path);
    void closeProject();
    SimulatedProject* project() { return project_; } // null when none is open
    // Adds a component to the open project (HostError 91 when none; 380 when the name is taken).
    // A form is a SimulatedFormTemplate. The first component added becomes current.
    SimulatedComponent* addComponent(const QString& name, ComponentKind kind);
    SimulatedComponent* addComponent(const QString& name, const QString& kind); // the .vbp key
    // Marks the named components current, the first being Item(0); {} clears (HostError 9 for a
    // name the project does not have).
    void setCurrent(const QString& componentName);
    void setCurrent(const QStringList& componentNames);
    // The component of the open project with this name (without regard to case), or null.
    SimulatedComponent* component(const QString& name);
    SimulatedFormTemplate* form(const QString& name);
    // The texts put into a component's code through InsertCode and InsertFile, joined in order
    // ("" when none or no such component).
    QString insertedCode(const QString& componentName);

    // ---- Windows ----
    // A top-level window placed at the top of the Z order (or at the bottom when atTop is false).
    WindowHandle addWindow(const QString& className, const QString& title, WindowHandle owner = 0,
                           const QRect& rect = QRect(100, 100, 400, 300), bool atTop = true);
    void removeWindow(WindowHandle window);
    // A code window for a component: the code-window class, titled with the component's name
    // (kept in step when the component is renamed), owned by the main window, placed on top and
    // made active. Returns the existing one when already open.
    WindowHandle openCodeWindow(const QString& componentName);
    void closeCodeWindow(const QString& componentName);
    WindowHandle codeWindow(const QString& componentName) const; // 0 when not open
    // The line (0-based, in the component's code) where ShowCode last put a code window's caret;
    // -1 when it never did.
    int caretLine(const QString& componentName) const { return caretLines_.value(componentName.toLower(), -1); }
    void setWindowTitle(WindowHandle window, const QString& title);
    void setWindowOwner(WindowHandle window, WindowHandle owner);
    void setWindowState(WindowHandle window, bool visible, bool minimized, bool maximized = false);
    void setWindowRect(WindowHandle window, const QRect& screenRect);
    void setZOrder(const QList<WindowHandle>& topFirst); // windows not listed keep their order below
    QList<WindowHandle> zOrder() const { return zOrder_.list(); }
    const SimulatedWindow* window(WindowHandle handle) const; // null when unknown
    QRect windowRect(WindowHandle handle) const;              // screen pixels; null rect when unknown
    void setWorkArea(const QRect& area);
    void setActiveWindow(WindowHandle window);
    WindowHandle activeWindow() const { return activeWindow_; }
    void setCodeWindowClass(const QString& className); // default: codeWindowClass()
    const QList<WindowCall>& windowCalls() const { return windowCalls_; }

    // ---- Records ----
    const QList<ProgressEvent>& progressLog() const { return progressLog_; }
    QStringList progressTexts() const;                  // the ProgressText captions only, in order
    bool progressOpen() const { return progressOpen_; } // between Begin and Finish
    const QList<KeystrokeRecord>& keystrokes() const { return keystrokes_; }
    const QList<FormHelperCall>& formHelperCalls() const { return formHelperCalls_; }
    const QStringList& tempFilePaths() const { return tempFilePaths_; }
    void clearRecords(); // progress, keystrokes, form-helper calls, window calls

    // ---- Failures, to test an add-in's error paths ----
    // Makes the next `count` calls (-1: every call) of a member raise HostError(number). Members, by
    // their name on any object: "AddInMenu" "ActiveProject" "FileEventSource" "MenuItems" "Add"
    // "AddSubMenu" "Remove" "ConnectEvents" "DisconnectEvents" "AddFormTemplate" "CurrentComponents"
    // "AllComponents" "ProjectFileName" "Count" "Item" "Name" "InsertFile" "Property" "SetProperty"
    // "ControlTemplates" "InsertCode" "ShowCode" "JoinPath" "TempFilePath". Window functions do not fail this
    // way: give them unknown handles instead.
    void failMember(const QString& member, int number = 440, int count = 1);
    void clearFailures();

private:
    class Hooks;
    class Mirror;

    SimulatedWindow* win(WindowHandle handle);
    const SimulatedWindow* win(WindowHandle handle) const;
    void raise(WindowHandle handle);
    MenuHandle newMenuHandle() { return nextMenu_++; }
    SimulatedSubMenu* menuOf(MenuHandle handle) const; // null when unknown or removed
    void addMenuHandle(SimulatedSubMenu* menu);
    void componentRenamed(SimulatedComponent* component, const QString& oldName);
    QString defaultMainTitle() const;
    void checkFailure(const char* member);

    HostMachinery machinery_;
    std::unique_ptr<Mirror> mirror_;
    std::unique_ptr<Hooks> hooks_;
    std::vector<std::unique_ptr<SimulatedProject>> projects_; // every project ever opened
    TempFileNames tempFiles_;
    SimulatedSubMenu* addInMenu_ = nullptr;
    QList<SimulatedSubMenu*> topMenus_; // the eight menus of the main window's bar
    MenuHandle menuBar_ = 0;
    QMap<MenuHandle, SimulatedSubMenu*> menusByHandle_;
    QHash<const SimulatedSubMenu*, MenuHandle> menuHandles_;
    SimulatedProject* project_ = nullptr;

    QList<SimulatedWindow> windows_;
    ZOrder zOrder_;
    QMap<QString, WindowHandle> codeWindows_; // lower-cased component name -> window
    QMap<QString, int> caretLines_;           // lower-cased component name -> ShowCode's line
    WindowHandle nextWindow_ = 0x10000;
    MenuHandle nextMenu_ = 0x20000;
    WindowHandle mainWindow_ = 0, leftWindow_ = 0, upperRightWindow_ = 0, lowerRightWindow_ = 0;
    WindowHandle activeWindow_ = 0;
    QRect workArea_{0, 0, 1024, 740};
    QString codeWindowClass_;

    QList<ProgressEvent> progressLog_;
    bool progressOpen_ = false;
    QList<KeystrokeRecord> keystrokes_;
    QList<FormHelperCall> formHelperCalls_;
    QList<WindowCall> windowCalls_;
    QStringList tempFilePaths_;
    QMap<QString, QPair<int, int>> failures_; // member -> (error number, calls left; -1 always)
};

} // namespace host
