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
// ---- Errors (HostError numbers) -----------------------------------------------------------------
//   ActiveProject with no project open ........................ 91 "No project is open"
//   Item(index) out of range / Item(name) not found ........... 9
//   Remove of an entry not in that menu, unknown connection id,
//   a component of another project, unknown control class ..... 5
//   Name refused (taken by another component, or not a valid
//   name: a letter, then letters, digits or "_", at most 40) ... 380
//   a property value of the wrong kind (text for "Width") ..... 380
//   reading a property the object does not have ............... 422
//   setting ScaleWidth / ScaleHeight (derived, read-only) ..... 383
//   InsertFile of a missing or unreadable file ................ the file error (53, 70, 75 ...)
//   any member named to failMember ............................ the number given there
//
// ---- Design properties (twips) ------------------------------------------------------------------
// Property names compare without regard to case ("top" is "Top"). Any property may be set; reading
// one that was never set and has no default raises 422. Numbers are stored as int (positions and
// sizes rounded), booleans as bool (a number: 0 is False, anything else True). The font is reached
// as "Font.Bold", "Font.Italic", "Font.Underline", "Font.Name", "Font.Size"; "Font" alone reads as a
// QVariantMap of those and accepts a map (its keys merged in).
//
// Form defaults: Name/Caption "FormN" (the first N free in the project), Left 0, Top 0, Width 4800,
// Height 3600, BorderStyle 2, Appearance 1, ControlBox/MaxButton/MinButton True, font
// "MS Sans Serif" 8.25. ScaleWidth/ScaleHeight are derived from Width/Height and BorderStyle:
//   BorderStyle 0 none ............. ScaleWidth = Width        ScaleHeight = Height
//   BorderStyle 1 fixed single ..... Width - 90                Height - 375
//   BorderStyle 2 sizable .......... Width - 120               Height - 405
//   BorderStyle 3 fixed dialog ..... Width - 90                Height - 375
//   BorderStyle 4 fixed tool window  Width - 90                Height - 300
//   BorderStyle 5 sizable tool win.  Width - 120               Height - 330
// (never below 0).
//
// Controls: ControlTemplates.Add(className) accepts Label, CommandButton, PictureBox, Image, TextBox,
// Frame, CheckBox, OptionButton, ComboBox, ListBox, Timer, Line, Shape, HScrollBar, VScrollBar,
// DriveListBox, DirListBox, FileListBox, Data, OLE. A new control is named by its kind and the
// first free number on the form ("Label1", "Command1", "Picture1", "Image1", "Text1" ...), at
// Left 0, Top 0, Width 1215, Height 495 (Label: 255; PictureBox, Image: 1215). Control names are
// checked for form only, not for uniqueness: control arrays share a name and differ by "Index"
// (which reads as an empty QVariant until set; it must be 0 or more).
//
// Label font model (fixed, so sizes are deterministic): with the default font size 8.25 a character
// is 90 twips wide and a line 195 twips high; another "Font.Size" s scales both by s / 8.25 (rounded
// to whole twips); bold, italic and underline change nothing. A caption's lines are split at CR LF,
// a lone CR or a lone LF. With "AutoSize" True the label resizes whenever its Caption, AutoSize,
// WordWrap, font or size changes:
//   WordWrap False: Width = 90 x the longest line's length, Height = 195 x the number of lines;
//   WordWrap True:  Width is kept; each line is wrapped at blanks to at most Width / 90 characters
//                   (a longer word is cut), Height = 195 x the wrapped lines.
// An empty caption counts as one empty line (Width 0, Height 195). With AutoSize False the sizes
// are only what was set.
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
#include "shared/host/windows.h"

#include <QList>
#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class QTemporaryDir;

namespace host {

class SimulatedHost;
class SimulatedMenuItems;
class SimulatedProject;
class SimulatedFormTemplate;

// ---- Menus ---------------------------------------------------------------------------------------
class SimulatedMenuLine final : public HostMenuLine {
public:
    // HostMenuLine
    QString Caption() const override;
    HostMenuItems* Parent() override;
    long ConnectEvents(EventHandler* handler) override;
    void DisconnectEvents(long connectionId) override;
    QString HelpFilePath() const override;
    void SetHelpFilePath(const QString& path) override;
    long HelpContextNumber() const override;
    void SetHelpContextNumber(long topic) override;

    // Inspection
    bool isSeparator() const { return separator_; }
    bool isRemoved() const { return removed_; }
    int connectionCount() const { return int(handlers_.size()); }
    QList<EventHandler*> handlers() const;
    QList<long> connectionIds() const;

private:
    friend class SimulatedHost;
    friend class SimulatedMenuItems;
    SimulatedMenuLine(SimulatedHost* host, SimulatedMenuItems* parent, const QString& caption);
    void checkAlive() const;
    SimulatedHost* host_;
    SimulatedMenuItems* parent_;
    QString caption_;
    QString helpFilePath_;
    long helpContext_ = 0;
    bool separator_ = false;
    bool removed_ = false;
    QList<QPair<long, EventHandler*>> handlers_;
};

class SimulatedSubMenu final : public HostSubMenu {
public:
    QString Caption() const override;
    HostMenuItems* Parent() override;
    HostMenuItems* MenuItems() override;

    // Inspection
    SimulatedMenuItems* items() { return items_.get(); }
    bool isSeparator() const { return separator_; }
    bool isRemoved() const { return removed_; }
    MenuHandle handle() const { return handle_; }

private:
    friend class SimulatedHost;
    friend class SimulatedMenuItems;
    SimulatedSubMenu(SimulatedHost* host, SimulatedMenuItems* parent, const QString& caption);
    SimulatedHost* host_;
    SimulatedMenuItems* parent_;
    QString caption_;
    std::unique_ptr<SimulatedMenuItems> items_;
    MenuHandle handle_ = 0;
    bool separator_ = false;
    bool removed_ = false;
};

class SimulatedMenuItems final : public HostMenuItems {
public:
    HostMenuLine* Add(const QString& caption) override;
    HostSubMenu* AddSubMenu(const QString& caption) override;
    void Remove(HostMenuEntry* item) override;
    long Count() const override;
    HostMenuEntry* Item(long index) override; // 0-based

    // Inspection
    const QList<HostMenuEntry*>& entries() const { return entries_; }

private:
    friend class SimulatedHost;
    friend class SimulatedSubMenu;
    SimulatedMenuItems(SimulatedHost* host, SimulatedSubMenu* owner) : host_(host), owner_(owner) {}
    SimulatedHost* host_;
    SimulatedSubMenu* owner_;
    QList<HostMenuEntry*> entries_;
};

// ---- Projects and components ---------------------------------------------------------------------
// A SimulatedFormTemplate is a SimulatedComponent too (HostComponent is a virtual base), so a form
// found through a component list can be reached with dynamic_cast<HostFormTemplate*>.
enum class ComponentKind { Form, Module, Class };

// What was put into a component's code, in order.
struct CodeInsertion {
    enum Source { InsertCode, InsertFile };
    Source source;
    QString text;     // the inserted text as it was at that moment (a file's text decoded from ANSI)
    QString filePath; // InsertFile only
};

class SimulatedComponent : public virtual HostComponent {
public:
    QString Name() const override;

    // Inspection
    ComponentKind kind() const { return kind_; }
    const QList<CodeInsertion>& insertions() const { return insertions_; }
    QString code() const; // every inserted text joined in order
    bool isRemoved() const { return removed_; }

protected:
    friend class SimulatedHost;
    friend class SimulatedProject;
    friend class SimulatedComponentList;
    SimulatedComponent(SimulatedHost* host, ComponentKind kind, const QString& name);
    SimulatedHost* host_;
    ComponentKind kind_;
    QString name_;
    QList<CodeInsertion> insertions_;
    bool removed_ = false;
};

// Design properties kept by name without regard to case (see the header comment for the model).
class PropertyBag {
public:
    QVariant get(const QString& name) const; // invalid QVariant when absent
    bool has(const QString& name) const;
    void set(const QString& name, const QVariant& value);
    QStringList names() const; // sorted, each in the spelling first used
private:
    QMap<QString, QPair<QString, QVariant>> values_; // lower-cased name -> (name, value)
};

class SimulatedControlTemplate final : public HostControlTemplate {
public:
    QString ClassName() const override;
    QVariant Property(const QString& name) const override;
    void SetProperty(const QString& name, const QVariant& value) override;

    // Inspection
    QString name() const;
    int index() const; // -1 when not part of a control array
    const PropertyBag& properties() const { return props_; }
    // Every property name that was set through SetProperty, in order, with its value.
    const QList<QPair<QString, QVariant>>& setLog() const { return setLog_; }

private:
    friend class SimulatedFormTemplate;
    SimulatedControlTemplate(SimulatedHost* host, const QString& className, const QString& name);
    void autoSize();
    SimulatedHost* host_;
    QString className_;
    PropertyBag props_;
    QList<QPair<QString, QVariant>> setLog_;
};

class SimulatedControlTemplates final : public HostControlTemplates {
public:
    HostControlTemplate* Add(const QString& className) override;
    long Count() const override;
    HostControlTemplate* Item(long index) override; // 0-based

private:
    friend class SimulatedFormTemplate;
    explicit SimulatedControlTemplates(SimulatedFormTemplate* form) : form_(form) {}
    SimulatedFormTemplate* form_;
};

class SimulatedFormTemplate final : public SimulatedComponent, public HostFormTemplate {
public:
    QString Name() const override { return SimulatedComponent::Name(); }
    void InsertFile(const QString& path) override;
    QVariant Property(const QString& name) const override;
    void SetProperty(const QString& name, const QVariant& value) override;
    HostControlTemplates* ControlTemplates() override;

    // Inspection
    const std::vector<std::unique_ptr<SimulatedControlTemplate>>& controls() const { return controls_; }
    // The control with this name (without regard to case) and index (-1: not in an array), or null.
    SimulatedControlTemplate* control(const QString& name, int index = -1) const;
    const PropertyBag& properties() const { return props_; }
    const QList<QPair<QString, QVariant>>& setLog() const { return setLog_; }
    int scaleWidth() const;
    int scaleHeight() const;

private:
    friend class SimulatedHost;
    friend class SimulatedProject;
    friend class SimulatedControlTemplates;
    SimulatedFormTemplate(SimulatedHost* host, const QString& name);
    SimulatedControlTemplate* addControl(const QString& className);
    PropertyBag props_;
    QList<QPair<QString, QVariant>> setLog_;
    std::vector<std::unique_ptr<SimulatedControlTemplate>> controls_;
    std::unique_ptr<SimulatedControlTemplates> templates_;
};

class SimulatedComponentList final : public HostComponentList {
public:
    long Count() const override;
    HostComponent* Item(long index) override;
    HostComponent* Item(const QString& name) override;

private:
    friend class SimulatedProject;
    SimulatedComponentList(SimulatedProject* project, bool currentOnly)
        : project_(project), current_(currentOnly) {}
    QList<SimulatedComponent*> list() const;
    SimulatedProject* project_;
    bool current_;
};

class SimulatedProject final : public HostProject {
public:
    HostFormTemplate* AddFormTemplate() override;
    HostComponentList* CurrentComponents() override;
    HostComponentList* AllComponents() override;
    QString ProjectFileName() const override;

    // Inspection and set-up
    QString name() const; // the file's name up to its first dot, or "Project1"
    const QList<SimulatedComponent*>& components() const { return components_; }
    SimulatedComponent* component(const QString& name) const; // without regard to case, or null
    const QList<SimulatedComponent*>& current() const { return current_; }
    bool isClosed() const { return closed_; }

private:
    friend class SimulatedHost;
    friend class SimulatedComponentList;
    friend class SimulatedFormTemplate;
    SimulatedProject(SimulatedHost* host, const QString& fileName);
    void checkOpen() const;
    // Raises 380 when `name` is not a valid name or another component (not `self`) has it.
    void checkName(const QString& name, const SimulatedComponent* self) const;
    void added(SimulatedComponent* component);
    SimulatedHost* host_;
    QString fileName_;
    QList<SimulatedComponent*> components_;
    QList<SimulatedComponent*> current_;
    std::unique_ptr<SimulatedComponentList> currentList_;
    std::unique_ptr<SimulatedComponentList> allList_;
    bool closed_ = false;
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
    // Opens a new, empty project (closing the one open). fileName "" = never saved.
    SimulatedProject* openProject(const QString& fileName = {});
    void closeProject();
    SimulatedProject* project() { return project_; } // null when none is open
    // Adds a component to the open project (HostError 91 when none; 380 when the name is taken).
    // A form is a SimulatedFormTemplate. The first component added becomes current.
    SimulatedComponent* addComponent(const QString& name, ComponentKind kind);
    // Marks the named components current, the first being Item(0); {} clears (HostError 9 for a
    // name the project does not have).
    void setCurrent(const QString& componentName);
    void setCurrent(const QStringList& componentNames);
    // The component of the open project with this name (without regard to case), or null.
    SimulatedComponent* component(const QString& name);
    SimulatedFormTemplate* form(const QString& name);
    // The code inserted into a component so far ("" when none or no such component).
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
    void setWindowTitle(WindowHandle window, const QString& title);
    void setWindowOwner(WindowHandle window, WindowHandle owner);
    void setWindowState(WindowHandle window, bool visible, bool minimized, bool maximized = false);
    void setWindowRect(WindowHandle window, const QRect& screenRect);
    void setZOrder(const QList<WindowHandle>& topFirst); // windows not listed keep their order below
    QList<WindowHandle> zOrder() const { return zOrder_; }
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
    // "ControlTemplates" "InsertCode" "JoinPath" "TempFilePath". Window functions do not fail this
    // way: give them unknown handles instead.
    void failMember(const QString& member, int number = 440, int count = 1);
    void clearFailures();

private:
    friend class SimulatedMenuLine;
    friend class SimulatedSubMenu;
    friend class SimulatedMenuItems;
    friend class SimulatedComponent;
    friend class SimulatedFormTemplate;
    friend class SimulatedProject;
    friend class SimulatedComponentList;
    friend class SimulatedControlTemplate;
    friend class SimulatedControlTemplates;
    class FileEvents;

    SimulatedWindow* win(WindowHandle handle);
    const SimulatedWindow* win(WindowHandle handle) const;
    void raise(WindowHandle handle);
    MenuHandle newMenuHandle() { return nextMenu_++; }
    long newConnectionId() { return nextConnection_++; }
    void componentRenamed(SimulatedComponent* component, const QString& oldName);
    QString defaultMainTitle() const;
    void checkFailure(const char* member);

    std::vector<std::unique_ptr<HostMenuEntry>> menuObjects_; // every entry ever made
    std::vector<std::unique_ptr<SimulatedProject>> projects_; // every project ever opened
    std::vector<std::unique_ptr<SimulatedComponent>> componentObjects_;
    std::unique_ptr<FileEvents> fileEvents_;
    std::unique_ptr<QTemporaryDir> tempDir_;
    SimulatedSubMenu* addInMenu_ = nullptr;
    QList<SimulatedSubMenu*> topMenus_; // the eight menus of the main window's bar
    MenuHandle menuBar_ = 0;
    QMap<MenuHandle, SimulatedSubMenu*> menusByHandle_;
    SimulatedProject* project_ = nullptr;

    QList<SimulatedWindow> windows_;
    QList<WindowHandle> zOrder_;
    QMap<QString, WindowHandle> codeWindows_; // lower-cased component name -> window
    WindowHandle nextWindow_ = 0x10000;
    MenuHandle nextMenu_ = 0x20000;
    long nextConnection_ = 1;
    WindowHandle mainWindow_ = 0, leftWindow_ = 0, upperRightWindow_ = 0, lowerRightWindow_ = 0;
    WindowHandle activeWindow_ = 0;
    QRect workArea_{0, 0, 1024, 740};
    QString codeWindowClass_;
    int tempCounter_ = 0;

    QList<ProgressEvent> progressLog_;
    bool progressOpen_ = false;
    QList<KeystrokeRecord> keystrokes_;
    QList<FormHelperCall> formHelperCalls_;
    QList<WindowCall> windowCalls_;
    QStringList tempFilePaths_;
    QMap<QString, QPair<int, int>> failures_; // member -> (error number, calls left; -1 always)
};

} // namespace host
