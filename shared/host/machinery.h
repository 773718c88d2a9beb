#pragma once
// The part of the host binding that every host serves the same way: the menu tree that add-ins
// build (lines, sub-menus, captions, positions, who made what), the event connections of menu
// lines and of the file events, and the Z order of the host's windows with their class names.
// It knows no windows and no projects: vbide mirrors the tree onto its QActions and QMenus,
// SimulatedHost only records it, the command lines' host keeps it without showing anything.
//
// Objects handed out stay alive as long as the machinery, so a stale pointer in an add-in never
// crashes a host; members of a removed entry raise HostError 5.
#include "shared/host/host.h"
#include "shared/host/windows.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace host {

class HostMachinery;
class MenuItems;
class SubMenu;

// The class names of the host's own windows (the code windows' is codeWindowClass()).
inline constexpr const char* kMainWindowClass = "VbsMainWindow";
inline constexpr const char* kToolboxClass = "VbsToolbox";
inline constexpr const char* kProjectClass = "VbsProject";
inline constexpr const char* kPropertiesClass = "VbsProperties";
inline constexpr const char* kFormWindowClass = "VbsFormDesigner";

// Where FormFinish puts an add-in's window of `size`: over the middle of the work area.
QPoint finishedFormPosition(const QRect& workArea, const QSize& size);

// The handlers connected to one event source, each charged to the add-in that connected it.
class EventConnections {
public:
    struct Connection {
        long id;
        EventHandler* handler;
        QString addIn; // "" when no add-in code was running
    };
    explicit EventConnections(HostMachinery* machinery) : machinery_(machinery) {}
    long connect(EventHandler* handler);
    // False when no connection has this id.
    bool disconnect(long connectionId);
    // Calls `call` for each handler still connected when its turn comes (a handler may disconnect
    // itself or others while it runs), in order of connection, through the host's runner.
    void fire(const std::function<void(EventHandler*)>& call);
    void dropAddIn(const QString& addIn);
    const QList<Connection>& list() const { return connections_; }

private:
    HostMachinery* machinery_;
    QList<Connection> connections_;
};

class MenuLine final : public HostMenuLine {
public:
    QString Caption() const override;
    HostMenuItems* Parent() override;
    long ConnectEvents(EventHandler* handler) override;
    void DisconnectEvents(long connectionId) override;
    QString HelpFilePath() const override;
    void SetHelpFilePath(const QString& path) override;
    long HelpContextNumber() const override;
    void SetHelpContextNumber(long topic) override;

    // Inspection and the host's own changes (ModifyMenu).
    bool isSeparator() const { return separator_; }
    bool isRemoved() const { return removed_; }
    int connectionCount() const { return int(events_.list().size()); }
    QList<EventHandler*> handlers() const;
    QList<long> connectionIds() const;
    MenuItems* items() const { return parent_; }
    void setCaption(const QString& caption) { caption_ = caption; }
    void setSeparator() { separator_ = true; }

private:
    friend class MenuItems;
    friend class HostMachinery;
    MenuLine(HostMachinery* machinery, MenuItems* parent, const QString& caption);
    void checkAlive() const;
    HostMachinery* machinery_;
    MenuItems* parent_;
    QString caption_;
    QString helpFilePath_;
    long helpContext_ = 0;
    bool separator_ = false;
    bool removed_ = false;
    EventConnections events_;
};

class SubMenu final : public HostSubMenu {
public:
    QString Caption() const override;
    HostMenuItems* Parent() override;
    HostMenuItems* MenuItems() override;

    host::MenuItems* items() const { return items_.get(); }
    host::MenuItems* parentItems() const { return parent_; }
    bool isSeparator() const { return separator_; }
    bool isRemoved() const { return removed_; }
    void setCaption(const QString& caption) { caption_ = caption; }
    void setSeparator() { separator_ = true; }

private:
    friend class host::MenuItems;
    friend class HostMachinery;
    SubMenu(HostMachinery* machinery, host::MenuItems* parent, const QString& caption);
    HostMachinery* machinery_;
    host::MenuItems* parent_;
    QString caption_;
    std::unique_ptr<host::MenuItems> items_;
    bool separator_ = false;
    bool removed_ = false;
};

class MenuItems final : public HostMenuItems {
public:
    HostMenuLine* Add(const QString& caption) override;
    HostSubMenu* AddSubMenu(const QString& caption) override;
    void Remove(HostMenuEntry* item) override;
    long Count() const override;
    HostMenuEntry* Item(long index) override; // 0-based

    const QList<HostMenuEntry*>& entries() const { return entries_; }
    SubMenu* owner() const { return owner_; }

private:
    friend class SubMenu;
    friend class HostMachinery;
    MenuItems(HostMachinery* machinery, SubMenu* owner) : machinery_(machinery), owner_(owner) {}
    void checkAlive() const;
    HostMachinery* machinery_;
    SubMenu* owner_;
    QList<HostMenuEntry*> entries_;
};

// What a host shows of the tree: told of every entry added and of every entry removed (a removed
// sub-menu first, then nothing more for the entries it takes with it).
class MenuMirror {
public:
    virtual ~MenuMirror() = default;
    virtual void entryAdded(HostMenuEntry* entry) = 0;
    virtual void entryRemoved(HostMenuEntry* entry) = 0;
};

// The file events' source: AfterAddFile for every connected handler.
class FileEvents final : public HostFileEvents {
public:
    explicit FileEvents(HostMachinery* machinery) : machinery_(machinery), events_(machinery) {}
    long ConnectEvents(EventHandler* handler) override;
    void DisconnectEvents(long connectionId) override;

    void fileAdded(const QString& fileName);
    int connectionCount() const { return int(events_.list().size()); }

private:
    friend class HostMachinery;
    HostMachinery* machinery_;
    EventConnections events_;
};

// The Z order of the host's top-level windows, top first, and the relations GetWindow walks.
class ZOrder {
public:
    void putOnTop(WindowHandle window);
    void putAtBottom(WindowHandle window);
    void putAfter(WindowHandle window, WindowHandle after); // nothing when `after` is not listed
    void remove(WindowHandle window);
    // GW_HWNDFIRST, GW_HWNDLAST, GW_HWNDNEXT, GW_HWNDPREV (0 for none or any other relation).
    WindowHandle related(WindowHandle window, unsigned relation) const;
    // The top-most window for which `matches` holds (FindWindow), or 0.
    WindowHandle find(const std::function<bool(WindowHandle)>& matches) const;
    const QList<WindowHandle>& list() const { return order_; }
    void setList(const QList<WindowHandle>& topFirst) { order_ = topFirst; }

private:
    QList<WindowHandle> order_;
};

// FindWindow's comparison: class and title without regard to case, an empty one matching any.
bool windowMatches(const QString& className, const QString& title, const QString& wantedClass,
                   const QString& wantedTitle);

class HostMachinery {
public:
    HostMachinery();
    ~HostMachinery();
    HostMachinery(const HostMachinery&) = delete;
    HostMachinery& operator=(const HostMachinery&) = delete;

    // A menu of the host's own (a top menu, the Add-Ins menu) that add-ins can fill.
    SubMenu* addMenu(const QString& caption);
    FileEvents* fileEvents() { return fileEvents_.get(); }
    const FileEvents* fileEvents() const { return fileEvents_.get(); }

    void setMirror(MenuMirror* mirror) { mirror_ = mirror; }
    // Who is running add-in code now: charged with the entries and connections it makes.
    void setActiveAddInSource(std::function<QString()> source) { activeAddIn_ = std::move(source); }
    // Runs a handler of `addIn` (the host marks the call and deals with its errors); without one
    // handlers are called directly and their exceptions pass through.
    using Runner = std::function<void(const QString& addIn, const std::function<void()>& call)>;
    void setRunner(Runner runner) { runner_ = std::move(runner); }
    // Called with the member's name before every member of the tree and the file events runs (a
    // test host fails members on request there).
    void setMemberHook(std::function<void(const char*)> hook) { memberHook_ = std::move(hook); }

    // Runs every handler connected to the line, in order of connection (false for a separator,
    // a removed line or a null one).
    bool click(HostMenuLine* line);
    // Removes the entries and connections that `addIn` made and did not remove itself.
    void dropLeftovers(const QString& addIn);
    // An entry reached by captions from `menu`; null when there is none (removed entries are not
    // found).
    SubMenu* findSubMenu(SubMenu* menu, const QStringList& captionPath) const;
    MenuLine* findLine(SubMenu* menu, const QStringList& captionPath) const;
    // A menu's entries as text: every entry followed by "\n", two blanks of indent per level; a
    // line is its caption, a sub-menu its caption and " >", a separator "----".
    static QString dump(const SubMenu* menu);

    long newConnectionId() { return nextConnection_++; }
    QString activeAddIn() const { return activeAddIn_ ? activeAddIn_() : QString(); }
    void run(const QString& addIn, const std::function<void()>& call);
    void memberCalled(const char* member) const {
        if (memberHook_)
            memberHook_(member);
    }

private:
    friend class MenuItems;
    void made(HostMenuEntry* entry);
    std::vector<std::unique_ptr<HostMenuEntry>> objects_; // every entry ever made
    QList<QPair<HostMenuEntry*, QString>> madeBy_;         // entry -> add-in that added it
    std::unique_ptr<FileEvents> fileEvents_;
    MenuMirror* mirror_ = nullptr;
    std::function<QString()> activeAddIn_;
    Runner runner_;
    std::function<void(const char*)> memberHook_;
    long nextConnection_ = 1;
};

} // namespace host
