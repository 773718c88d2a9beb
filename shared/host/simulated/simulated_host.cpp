/*
 * Implements the host binding as a scripted test double: a menu tree under eight top menus,
 * windows with a Z order and window and menu handles, projects from vbproject, and logs that tests
 * read back. Most binding members call checkFailure first, so a test can make any named member
 * raise a chosen error a set number of times. Menu entries are owned by menuObjects_ and projects
 * by projects_ for the host's lifetime; removing an entry or closing a project only marks or
 * detaches it, so pointers held by add-ins stay valid. Window calls change the in-memory windows
 * and Z order, then append to windowCalls_.
 */
#include "shared/host/simulated/simulated_host.h"

#include "platform/core/codec.h"
#include "platform/core/textfile.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

namespace host {

namespace {

[[noreturn]] void fail(int number, const QString& description) {
    throw HostError(number, description);
}

// Every lookup miss raises errSubscript, the same number that Item uses for an index out of range.
[[noreturn]] void failNotFound(const QString& what) {
    fail(vb::errSubscript, QStringLiteral("Subscript out of range: %1").arg(what));
}

// Positions in this array are the positions GetSubMenu answers for the menu bar.
const char* const kTopMenus[] = {"&File", "&Edit", "&View", "&Insert", "&Run", "&Tools", "&Add-Ins", "&Help"};
// Must stay the 0-based index of "&Add-Ins" in kTopMenus; the constructor takes the add-in menu
// from it.
constexpr int kAddInsPosition = 6;

const QString kHostTitleTail = QStringLiteral(" - Microsoft Visual Basic [design]");

} // namespace

// ---- File events ---------------------------------------------------------------------------------

class SimulatedHost::FileEvents final : public HostFileEvents {
public:
    explicit FileEvents(SimulatedHost* host) : host_(host) {}
    // Ids come from the host's single counter, so an id is unique across file events and every
    // menu line.
    long ConnectEvents(EventHandler* handler) override {
        host_->checkFailure("ConnectEvents");
        // Checked after checkFailure, so a scripted failure wins over a null handler.
        if (!handler)
            fail(vb::errObjectNotSet, QStringLiteral("No handler given to ConnectEvents"));
        const long id = host_->newConnectionId();
        handlers_.append({id, handler});
        return id;
    }
    void DisconnectEvents(long connectionId) override {
        host_->checkFailure("DisconnectEvents");
        for (qsizetype i = 0; i < handlers_.size(); ++i) {
            if (handlers_[i].first == connectionId) {
                handlers_.removeAt(i);
                return;
            }
        }
        // Reached for an unknown id or one already disconnected, so a second DisconnectEvents with
        // the same id raises.
        fail(vb::errInvalidCall, QStringLiteral("No connection with the id %1").arg(connectionId));
    }
    // Public so that addFile and fileEventConnectionCount can read it; pairs are (connection id,
    // handler) in order of connection.
    QList<QPair<long, EventHandler*>> handlers_;

private:
    SimulatedHost* host_;
};

// The test host's own components: forms are SimulatedFormTemplates with SimulatedControlTemplates,
// and every binding member first meets the scripted failures.
class SimulatedHost::Hooks final : public vbproject::ProjectHooks, public vbproject::ProjectListener {
public:
    explicit Hooks(SimulatedHost* host) : host_(host) {}
    void memberCalled(const char* member) override { host_->checkFailure(member); }
    // The base decides what kind of component to make. Designers it makes are dropped and replaced
    // by a SimulatedFormTemplate of the same kind, and all other components are kept as made.
    std::unique_ptr<vbproject::Component> createComponent(vbproject::Project* project, const QString& kind) override {
        std::unique_ptr<vbproject::Component> made = ProjectHooks::createComponent(project, kind);
        if (!dynamic_cast<vbproject::Designer*>(made.get()))
            return made;
        return std::unique_ptr<vbproject::Component>(new SimulatedFormTemplate(project, kind));
    }
    // Every control becomes a SimulatedControlTemplate, which the static_casts in
    // SimulatedFormTemplate::controls and control rely on.
    std::unique_ptr<vbproject::Control> createControl(vbproject::Designer* designer, const QString& className) override {
        return std::unique_ptr<vbproject::Control>(new SimulatedControlTemplate(designer, className));
    }
    // Forwarded so the code window keyed by the old name follows the rename.
    void componentRenamed(vbproject::Component& component, const QString& oldName) override {
        host_->componentRenamed(&component, oldName);
    }

private:
    SimulatedHost* host_;
};

// ---- Menus ---------------------------------------------------------------------------------------

SimulatedMenuLine::SimulatedMenuLine(SimulatedHost* host, SimulatedMenuItems* parent, const QString& caption)
    : host_(host), parent_(parent), caption_(caption) {}

// Only members that change a line check this. Caption and the help getters still answer on a
// removed line.
void SimulatedMenuLine::checkAlive() const {
    if (removed_)
        fail(vb::errInvalidCall, QStringLiteral("The menu line \"%1\" was removed").arg(caption_));
}

QString SimulatedMenuLine::Caption() const {
    return caption_;
}
HostMenuItems* SimulatedMenuLine::Parent() {
    return parent_;
}

// Checks run in this order: scripted failure, then removed line (errInvalidCall), then null
// handler (errObjectNotSet).
long SimulatedMenuLine::ConnectEvents(EventHandler* handler) {
    host_->checkFailure("ConnectEvents");
    checkAlive();
    if (!handler)
        fail(vb::errObjectNotSet, QStringLiteral("No handler given to ConnectEvents"));
    const long id = host_->newConnectionId();
    handlers_.append({id, handler});
    return id;
}

void SimulatedMenuLine::DisconnectEvents(long connectionId) {
    host_->checkFailure("DisconnectEvents");
    // Allowed after Remove too: add-ins disconnect and remove in either order.
    for (qsizetype i = 0; i < handlers_.size(); ++i) {
        if (handlers_[i].first == connectionId) {
            handlers_.removeAt(i);
            return;
        }
    }
    fail(vb::errInvalidCall,
         QStringLiteral("No connection with the id %1 on \"%2\"").arg(connectionId).arg(caption_));
}

QString SimulatedMenuLine::HelpFilePath() const {
    return helpFilePath_;
}

void SimulatedMenuLine::SetHelpFilePath(const QString& path) {
    checkAlive();
    helpFilePath_ = path;
}

long SimulatedMenuLine::HelpContextNumber() const {
    return helpContext_;
}

void SimulatedMenuLine::SetHelpContextNumber(long topic) {
    checkAlive();
    helpContext_ = topic;
}

// handlers and connectionIds walk the same list, so the two results line up index by index in
// order of connection.
QList<EventHandler*> SimulatedMenuLine::handlers() const {
    QList<EventHandler*> list;
    for (const auto& entry : handlers_)
        list.append(entry.second);
    return list;
}

QList<long> SimulatedMenuLine::connectionIds() const {
    QList<long> list;
    for (const auto& entry : handlers_)
        list.append(entry.first);
    return list;
}

// Each sub-menu, the top menus included, gets a new handle that is mapped in menusByHandle_ for
// GetSubMenu, GetMenuItemCount and ModifyMenu. The mapping stays after removal, so those calls
// check isRemoved.
SimulatedSubMenu::SimulatedSubMenu(SimulatedHost* host, SimulatedMenuItems* parent, const QString& caption)
    : host_(host), parent_(parent), caption_(caption), items_(new SimulatedMenuItems(host, this)),
      handle_(host->newMenuHandle()) {
    host->menusByHandle_.insert(handle_, this);
}

QString SimulatedSubMenu::Caption() const {
    return caption_;
}
HostMenuItems* SimulatedSubMenu::Parent() {
    return parent_;
}
// Answers on a removed sub-menu too; only Add and AddSubMenu on the returned items then raise.
HostMenuItems* SimulatedSubMenu::MenuItems() {
    host_->checkFailure("MenuItems");
    return items_.get();
}

// The new line is owned by menuObjects_, not by this list, so it outlives its own removal.
// entries_ holds display order.
HostMenuLine* SimulatedMenuItems::Add(const QString& caption) {
    host_->checkFailure("Add");
    if (owner_ && owner_->isRemoved())
        fail(vb::errInvalidCall, QStringLiteral("The menu \"%1\" was removed").arg(owner_->Caption()));
    auto* line = new SimulatedMenuLine(host_, this, caption);
    host_->menuObjects_.emplace_back(line);
    entries_.append(line);
    return line;
}

HostSubMenu* SimulatedMenuItems::AddSubMenu(const QString& caption) {
    host_->checkFailure("AddSubMenu");
    if (owner_ && owner_->isRemoved())
        fail(vb::errInvalidCall, QStringLiteral("The menu \"%1\" was removed").arg(owner_->Caption()));
    auto* menu = new SimulatedSubMenu(host_, this, caption);
    host_->menuObjects_.emplace_back(menu);
    entries_.append(menu);
    return menu;
}

// Only an entry of this very list can be removed; null or an entry of another menu raises
// errInvalidCall. Nothing is deleted: entries are only marked removed.
void SimulatedMenuItems::Remove(HostMenuEntry* item) {
    host_->checkFailure("Remove");
    const qsizetype at = entries_.indexOf(item);
    if (!item || at < 0)
        fail(vb::errInvalidCall, QStringLiteral("The entry is not in this menu"));
    entries_.removeAt(at);
    // A removed sub-menu takes its entries with it.
    QList<HostMenuEntry*> pending{item};
    while (!pending.isEmpty()) {
        HostMenuEntry* entry = pending.takeLast();
        if (auto* line = dynamic_cast<SimulatedMenuLine*>(entry)) {
            line->removed_ = true;
        } else if (auto* menu = dynamic_cast<SimulatedSubMenu*>(entry)) {
            menu->removed_ = true;
            // Nested entries stay listed in their removed sub-menu. They are never reached again,
            // because the sub-menu itself has left its parent's list.
            pending.append(menu->items_->entries_);
        }
    }
}

long SimulatedMenuItems::Count() const {
    host_->checkFailure("Count");
    return long(entries_.size());
}

// 0-based. With Count 3, indexes 0 to 2 answer and 3 or -1 raise errSubscript.
HostMenuEntry* SimulatedMenuItems::Item(long index) {
    host_->checkFailure("Item");
    if (index < 0 || index >= entries_.size())
        failNotFound(QStringLiteral("menu entry %1").arg(index));
    return entries_[index];
}

// ---- The host ------------------------------------------------------------------------------------

SimulatedHost::SimulatedHost()
    : hooks_(new Hooks(this)), fileEvents_(new FileEvents(this)), codeWindowClass_(codeWindowClass()) {
    // The menu bar handle is not in menusByHandle_. GetSubMenu and GetMenuItemCount answer it from
    // topMenus_ by position. Top menus have no parent items, so their Parent() is null.
    menuBar_ = newMenuHandle();
    for (const char* caption : kTopMenus) {
        auto* menu = new SimulatedSubMenu(this, nullptr, QString::fromLatin1(caption));
        menuObjects_.emplace_back(menu);
        topMenus_.append(menu);
    }
    addInMenu_ = topMenus_[kAddInsPosition];

    // atTop is false for all four windows, so the starting Z order, top first, is main window,
    // toolbox, project, properties. The last three are owned by the main window.
    mainWindow_ = addWindow(QStringLiteral("VbsMainWindow"), QString(), 0, QRect(0, 0, 1024, 110), false);
    leftWindow_ = addWindow(QStringLiteral("VbsToolbox"), QStringLiteral("General"), mainWindow_,
                            QRect(0, 111, 60, 380), false);
    upperRightWindow_ = addWindow(QStringLiteral("VbsProject"), QStringLiteral("Project"), mainWindow_,
                                  QRect(768, 111, 256, 222), false);
    lowerRightWindow_ = addWindow(QStringLiteral("VbsProperties"), QStringLiteral("Properties"), mainWindow_,
                                  QRect(768, 334, 256, 406), false);
    // The main window carries the bar handle, which lets GetMenu(main) followed by GetSubMenu
    // reach every menu.
    win(mainWindow_)->menu = menuBar_;
    win(mainWindow_)->title = defaultMainTitle();
    // The main window is active from the start, so SendKeys before any activation records the main
    // window.
    activeWindow_ = mainWindow_;
}

SimulatedHost::~SimulatedHost() = default;

HostSubMenu* SimulatedHost::AddInMenu() {
    checkFailure("AddInMenu");
    return addInMenu_;
}

HostProject* SimulatedHost::ActiveProject() {
    checkFailure("ActiveProject");
    if (!project_)
        fail(vb::errObjectNotSet, QStringLiteral("No project is open"));
    return project_;
}

HostFileEvents* SimulatedHost::FileEventSource() {
    checkFailure("FileEventSource");
    return fileEvents_.get();
}

// -- windows

SimulatedWindow* SimulatedHost::win(WindowHandle handle) {
    // A linear search. Null for an unknown handle, which window calls turn into 0, false or an
    // empty string.
    for (SimulatedWindow& w : windows_)
        if (w.handle == handle)
            return &w;
    return nullptr;
}

const SimulatedWindow* SimulatedHost::win(WindowHandle handle) const {
    for (const SimulatedWindow& w : windows_)
        if (w.handle == handle)
            return &w;
    return nullptr;
}

// removeAll before prepend keeps each handle in the Z order at most once.
void SimulatedHost::raise(WindowHandle handle) {
    zOrder_.removeAll(handle);
    zOrder_.prepend(handle);
}

// Walks the Z order top first, so the top-most match wins. An empty class or title matches any,
// comparison ignores case, both empty give the top window, and no match gives 0.
WindowHandle SimulatedHost::FindWindow(const QString& className, const QString& title) {
    for (WindowHandle handle : zOrder_) {
        const SimulatedWindow* w = win(handle);
        if (!className.isEmpty() && w->className.compare(className, Qt::CaseInsensitive) != 0)
            continue;
        if (!title.isEmpty() && w->title.compare(title, Qt::CaseInsensitive) != 0)
            continue;
        return handle;
    }
    return 0;
}

// An unknown window gives 0 for every relation, GW_HWNDFIRST and GW_HWNDLAST included. NEXT from
// the last window and PREV from the first also give 0.
WindowHandle SimulatedHost::GetWindow(WindowHandle window, unsigned relation) {
    const SimulatedWindow* w = win(window);
    if (!w)
        return 0;
    const qsizetype at = zOrder_.indexOf(window);
    switch (relation) {
    case GW_HWNDFIRST:
        return zOrder_.value(0, 0);
    case GW_HWNDLAST:
        return zOrder_.isEmpty() ? 0 : zOrder_.last();
    case GW_HWNDNEXT:
        return zOrder_.value(at + 1, 0);
    case GW_HWNDPREV:
        return at > 0 ? zOrder_[at - 1] : 0;
    case GW_OWNER:
        // An owner that has since been removed reads as no owner. The main window's owner 0 gives
        // 0 as well.
        return win(w->owner) ? w->owner : 0;
    default:
        return 0;
    }
}

// size counts a terminator, so size 5 yields at most 4 characters. size 0 or less gives an empty
// string.
QString SimulatedHost::GetWindowText(WindowHandle window, int size) {
    const SimulatedWindow* w = win(window);
    if (!w || size <= 0)
        return {};
    return w->title.left(size - 1);
}

QString SimulatedHost::GetClassName(WindowHandle window, int size) {
    const SimulatedWindow* w = win(window);
    if (!w || size <= 0)
        return {};
    return w->className.left(size - 1);
}

// Raises, activates and logs in one step; false and no log entry for an unknown window.
bool SimulatedHost::BringWindowToTop(WindowHandle window) {
    if (!win(window))
        return false;
    raise(window);
    activeWindow_ = window;
    windowCalls_.append({WindowCall::BringToTop, window});
    return true;
}

// Returns visibility before the call, not success, so an unknown window and a hidden one both give
// false. Minimizing and the no-activate commands leave the active window as it was. Unknown
// commands change nothing but are still logged.
bool SimulatedHost::ShowWindow(WindowHandle window, int command) {
    SimulatedWindow* w = win(window);
    if (!w)
        return false;
    const bool wasVisible = w->visible;
    switch (command) {
    case SW_HIDE:
        w->visible = false;
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        w->visible = true;
        w->minimized = w->maximized = false;
        activeWindow_ = window;
        break;
    case SW_SHOWNOACTIVATE:
        w->visible = true;
        w->minimized = w->maximized = false;
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case 7: // SW_SHOWMINNOACTIVE
        w->visible = true;
        w->minimized = true;
        w->maximized = false;
        break;
    case SW_SHOWMAXIMIZED:
        w->visible = true;
        w->maximized = true;
        w->minimized = false;
        activeWindow_ = window;
        break;
    case SW_SHOW:
        w->visible = true;
        activeWindow_ = window;
        break;
    case 8: // SW_SHOWNA
        w->visible = true;
        break;
    default:
        break;
    }
    WindowCall call{WindowCall::Show, window};
    call.command = command;
    windowCalls_.append(call);
    return wasVisible;
}

bool SimulatedHost::SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                                 unsigned flags) {
    SimulatedWindow* w = win(window);
    if (!w)
        return false;
    // Each part runs unless its SWP_NO flag is set. A negative size is stored as 0, but the log
    // keeps the values as passed.
    if (!(flags & SWP_NOMOVE))
        w->rect.moveTo(x, y);
    if (!(flags & SWP_NOSIZE))
        w->rect.setSize(QSize(qMax(0, cx), qMax(0, cy)));
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == 0) { // HWND_TOP
            raise(window);
        } else if (insertAfter == 1) { // HWND_BOTTOM
            zOrder_.removeAll(window);
            zOrder_.append(window);
        } else if (insertAfter != window && win(insertAfter)) {
            zOrder_.removeAll(window);
            // The window is removed before the index is taken. From [A,B,C], A placed after C
            // gives [B,C] with C at 1, then A inserted at 2: [B,C,A].
            zOrder_.insert(zOrder_.indexOf(insertAfter) + 1, window);
        }
    }
    if (!(flags & SWP_NOACTIVATE))
        activeWindow_ = window;
    WindowCall call{WindowCall::SetPos, window};
    call.insertAfter = insertAfter;
    call.x = x;
    call.y = y;
    call.cx = cx;
    call.cy = cy;
    call.flags = flags;
    windowCalls_.append(call);
    return true;
}

// The caller must preset length. Coordinates are relative to the work area: work area at (0,30)
// and rect (80,140) 600x400 give left 80, top 110, right 680, bottom 510. Minimized wins over
// maximized.
bool SimulatedHost::GetWindowPlacement(WindowHandle window, WindowPlacement* placement) {
    const SimulatedWindow* w = win(window);
    if (!w || !placement || placement->length != 44)
        return false;
    placement->showCmd = w->minimized ? SW_SHOWMINIMIZED : w->maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    placement->left = w->rect.x() - workArea_.x();
    placement->top = w->rect.y() - workArea_.y();
    placement->right = placement->left + w->rect.width();
    placement->bottom = placement->top + w->rect.height();
    return true;
}

QRect SimulatedHost::WorkArea() {
    return workArea_;
}

MenuHandle SimulatedHost::GetMenu(WindowHandle window) {
    const SimulatedWindow* w = win(window);
    return w ? w->menu : 0;
}

// For a sub-menu, position counts all entries, lines included. Only a sub-menu entry that is not a
// separator gives a handle; a line, a separator, a removed menu or an out-of-range position gives
// 0.
MenuHandle SimulatedHost::GetSubMenu(MenuHandle menu, int position) {
    if (menu == 0)
        return 0;
    if (menu == menuBar_)
        return position >= 0 && position < topMenus_.size() ? topMenus_[position]->handle() : 0;
    SimulatedSubMenu* sub = menusByHandle_.value(menu);
    if (!sub || sub->isRemoved())
        return 0;
    const QList<HostMenuEntry*>& entries = sub->items()->entries();
    if (position < 0 || position >= entries.size())
        return 0;
    auto* child = dynamic_cast<SimulatedSubMenu*>(entries[position]);
    return child && !child->isSeparator() ? child->handle() : 0;
}

// -1 for handle 0, an unknown handle or a removed sub-menu. The bar answers the number of top
// menus. Separators and lines both count.
int SimulatedHost::GetMenuItemCount(MenuHandle menu) {
    if (menu == 0)
        return -1;
    if (menu == menuBar_)
        return int(topMenus_.size());
    SimulatedSubMenu* sub = menusByHandle_.value(menu);
    if (!sub || sub->isRemoved())
        return -1;
    return int(sub->items()->entries().size());
}

// Works only by position and never on the bar; newId is ignored. MF_SEPARATOR turns the entry into
// a separator but keeps its caption. Otherwise text becomes the caption, and a sub-menu keeps its
// items either way.
bool SimulatedHost::ModifyMenu(MenuHandle menu, unsigned position, unsigned flags, quint64 newId,
                               const QString& text) {
    (void)newId;
    if (!(flags & MF_BYPOSITION) || menu == 0 || menu == menuBar_)
        return false;
    SimulatedSubMenu* sub = menusByHandle_.value(menu);
    if (!sub || sub->isRemoved())
        return false;
    const QList<HostMenuEntry*>& entries = sub->items()->entries();
    // position is unsigned, so an out-of-range value, whatever its size, fails this one check.
    if (position >= unsigned(entries.size()))
        return false;
    HostMenuEntry* entry = entries[qsizetype(position)];
    const bool separator = flags & MF_SEPARATOR;
    if (auto* line = dynamic_cast<SimulatedMenuLine*>(entry)) {
        if (separator)
            line->separator_ = true;
        else
            line->caption_ = text;
    } else if (auto* child = dynamic_cast<SimulatedSubMenu*>(entry)) {
        if (separator)
            child->separator_ = true;
        else
            child->caption_ = text;
    }
    return true;
}

// Keys are only recorded, together with the window active at the moment of the call.
void SimulatedHost::SendKeys(const QString& keys, bool wait) {
    keystrokes_.append({keys, wait, activeWindow_});
}

QString SimulatedHost::CodeWindowClass() const {
    return codeWindowClass_;
}

// -- IdeHelper

void SimulatedHost::ProgressBegin() {
    progressLog_.append({ProgressEvent::Begin, {}, 0});
    progressOpen_ = true;
}

void SimulatedHost::ProgressText(const QString& text) {
    progressLog_.append({ProgressEvent::Text, text, 0});
}

void SimulatedHost::ProgressPercent(int percent) {
    progressLog_.append({ProgressEvent::Percent, {}, percent});
}

void SimulatedHost::ProgressFinish() {
    progressLog_.append({ProgressEvent::Finish, {}, 0});
    progressOpen_ = false;
}

void SimulatedHost::ProgressRelease() {
    progressLog_.append({ProgressEvent::Release, {}, 0});
}

void SimulatedHost::InsertCode(const QString& code, HostComponent* component) {
    checkFailure("InsertCode");
    vbproject::insertCode(project_, component, code);
}

// Opens or raises the located component's code window and records the caret line under the
// lower-cased name, as codeWindows_ is keyed.
void SimulatedHost::ShowCode(const QString& component, const QString& procedureHeader) {
    checkFailure("ShowCode");
    const vbproject::CodeLocation where = vbproject::locateCode(project_, component, procedureHeader);
    openCodeWindow(where.component->name());
    caretLines_.insert(where.component->name().toLower(), where.line);
}

// -- FormHelper

void SimulatedHost::FormPrepare(QWidget* window) {
    // Form helper calls are only recorded; the widgets passed are not touched.
    FormHelperCall call{FormHelperCall::Prepare};
    call.window = window;
    formHelperCalls_.append(call);
}

void SimulatedHost::FormFinish(QWidget* window) {
    FormHelperCall call{FormHelperCall::Finish};
    call.window = window;
    formHelperCalls_.append(call);
}

void SimulatedHost::PreviewAbout(const QString& title, const QString& copyright, const QString& comment,
                                 int options, QWidget* icon) {
    FormHelperCall call{FormHelperCall::PreviewAbout};
    call.title = title;
    call.copyright = copyright;
    call.comment = comment;
    call.options = options;
    call.icon = icon;
    formHelperCalls_.append(call);
}

// -- PathHelper

QString SimulatedHost::JoinPath(const QString& folder, const QString& fileName) {
    checkFailure("JoinPath");
    return host::joinPath(folder, fileName);
}

// Each path handed out is kept so a test can check which files were made.
QString SimulatedHost::TempFilePath() {
    checkFailure("TempFilePath");
    const QString path = tempFiles_.next();
    tempFilePaths_.append(path);
    return path;
}

// -- menus, inspection

namespace {
// Captions match exactly, case and "&" included, and the first entry of the wanted kind wins. A
// line and a sub-menu may share a caption.
HostMenuEntry* findEntry(SimulatedMenuItems* items, const QString& caption, bool wantSubMenu) {
    for (HostMenuEntry* entry : items->entries()) {
        if (entry->Caption() != caption)
            continue;
        if (wantSubMenu ? dynamic_cast<SimulatedSubMenu*>(entry) != nullptr
                        : dynamic_cast<SimulatedMenuLine*>(entry) != nullptr)
            return entry;
    }
    return nullptr;
}
} // namespace

// Paths start at the Add-Ins menu, and an empty path gives that menu itself. Removed sub-menus are
// out of their parents' lists, so nothing under them is found.
SimulatedSubMenu* SimulatedHost::findSubMenu(const QStringList& captionPath) {
    SimulatedSubMenu* menu = addInMenu_;
    for (const QString& caption : captionPath) {
        menu = static_cast<SimulatedSubMenu*>(findEntry(menu->items(), caption, true));
        if (!menu)
            return nullptr;
    }
    return menu;
}

// ["Tools","Run"] looks up sub-menu "Tools" under Add-Ins, then a line "Run" in it.
SimulatedMenuLine* SimulatedHost::findLine(const QStringList& captionPath) {
    if (captionPath.isEmpty())
        return nullptr;
    SimulatedSubMenu* menu = findSubMenu(captionPath.mid(0, captionPath.size() - 1));
    if (!menu)
        return nullptr;
    return static_cast<SimulatedMenuLine*>(findEntry(menu->items(), captionPath.last(), false));
}

// The dynamic_cast also turns a null line into false. Handlers are called directly, so an
// exception from one ends the click and skips the rest.
bool SimulatedHost::click(HostMenuLine* line) {
    auto* simulated = dynamic_cast<SimulatedMenuLine*>(line);
    if (!simulated || simulated->isRemoved() || simulated->isSeparator())
        return false;
    // A handler may disconnect itself or others while it runs: call only those still connected.
    const QList<long> ids = simulated->connectionIds();
    for (long id : ids) {
        for (const auto& entry : simulated->handlers_) {
            if (entry.first == id) {
                entry.second->AfterClick();
                break;
            }
        }
    }
    return true;
}

bool SimulatedHost::click(const QStringList& captionPath) {
    return click(findLine(captionPath));
}

// Dumps only the Add-Ins menu, and separator sub-menus are not descended. Line "A" then sub-menu
// "B" holding line "C" gives "A\nB >\n  C\n".
QString SimulatedHost::menuDump() const {
    QString text;
    struct Walker {
        QString* text;
        void walk(const SimulatedMenuItems* items, int depth) {
            for (HostMenuEntry* entry : items->entries()) {
                const QString indent(depth * 2, QLatin1Char(' '));
                auto* menu = dynamic_cast<SimulatedSubMenu*>(entry);
                auto* line = dynamic_cast<SimulatedMenuLine*>(entry);
                if ((menu && menu->isSeparator()) || (line && line->isSeparator()))
                    *text += indent + QStringLiteral("----\n");
                else if (menu)
                    *text += indent + menu->Caption() + QStringLiteral(" >\n");
                else
                    *text += indent + entry->Caption() + QLatin1Char('\n');
                if (menu && !menu->isSeparator())
                    walk(menu->items(), depth + 1);
            }
        }
    } walker{&text};
    walker.walk(addInMenu_->items(), 0);
    return text;
}

// -- file events

void SimulatedHost::addFile(const QString& fileName) {
    // Iterates over a copy and re-checks each id against the live list, with the same rule as
    // click: handlers disconnected meanwhile are skipped and new ones wait.
    const auto handlers = fileEvents_->handlers_;
    for (const auto& entry : handlers) {
        const bool stillConnected =
            std::any_of(fileEvents_->handlers_.cbegin(), fileEvents_->handlers_.cend(),
                        [&](const auto& e) { return e.first == entry.first; });
        if (stillConnected)
            entry.second->AfterAddFile(fileName);
    }
}

int SimulatedHost::fileEventConnectionCount() const {
    return int(fileEvents_->handlers_.size());
}

// -- projects

std::vector<SimulatedControlRef> SimulatedFormTemplate::controls() const {
    std::vector<SimulatedControlRef> list;
    // The static_cast holds because Hooks::createControl makes every control of these designers.
    for (vbproject::Control* c : Designer::controls())
        list.push_back({static_cast<SimulatedControlTemplate*>(c)});
    return list;
}

SimulatedControlTemplate* SimulatedFormTemplate::control(const QString& name, int index) const {
    return static_cast<SimulatedControlTemplate*>(Designer::control(name, index));
}

namespace {
// The name the main window's title shows: the project's Name=, else its file's name up to the
// first dot, else "Project1".
QString titleName(const SimulatedProject& project) {
    // When a Name= line exists the project's own name() is used; the line's text is not read here.
    for (const QString& line : project.projectLines())
        if (line.startsWith(QLatin1String("Name="), Qt::CaseInsensitive))
            return project.name();
    const QString file = project.filePath();
    if (file.isEmpty())
        return QStringLiteral("Project1");
    const QString base = file.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    const qsizetype dot = base.indexOf(QLatin1Char('.'));
    // "C:\\work\\Demo.app.vbp" gives "Demo". A base starting with a dot, or one without a dot, is
    // kept whole.
    return dot > 0 ? base.left(dot) : base;
}
} // namespace

QString SimulatedHost::defaultMainTitle() const {
    return project_ ? titleName(*project_) + kHostTitleTail : QStringLiteral("Microsoft Visual Basic [design]");
}

// The new project is given a file path but not loaded from it. projects_ keeps every project ever
// opened, so pointers to closed ones stay valid.
SimulatedProject* SimulatedHost::openProject(const QString& fileName) {
    closeProject();
    auto* project = new SimulatedProject(hooks_.get());
    project->addListener(hooks_.get());
    project->setFilePath(fileName);
    projects_.emplace_back(project);
    project_ = project;
    win(mainWindow_)->title = defaultMainTitle();
    return project;
}

// The project is loaded before the current one is closed, so a load that throws leaves the open
// project as it was and frees the new one.
SimulatedProject* SimulatedHost::loadProject(const QString& path) {
    auto project = std::make_unique<SimulatedProject>(hooks_.get());
    project->addListener(hooks_.get());
    project->load(path);
    closeProject();
    project_ = project.get();
    projects_.push_back(std::move(project));
    win(mainWindow_)->title = defaultMainTitle();
    return project_;
}

void SimulatedHost::closeProject() {
    if (!project_)
        return;
    // Code windows are closed while the components still answer their names.
    for (vbproject::Component* component : project_->components())
        closeCodeWindow(component->name());
    project_->close();
    project_ = nullptr;
    win(mainWindow_)->title = defaultMainTitle();
}

SimulatedComponent* SimulatedHost::addComponent(const QString& name, ComponentKind kind) {
    // Any kind other than Form or Module maps to "Class".
    return addComponent(name, kind == ComponentKind::Form     ? QStringLiteral("Form")
                              : kind == ComponentKind::Module ? QStringLiteral("Module")
                                                              : QStringLiteral("Class"));
}

SimulatedComponent* SimulatedHost::addComponent(const QString& name, const QString& kind) {
    if (!project_)
        fail(vb::errObjectNotSet, QStringLiteral("No project is open"));
    return project_->addComponent(kind, name);
}

void SimulatedHost::setCurrent(const QString& componentName) {
    setCurrent(componentName.isEmpty() ? QStringList() : QStringList{componentName});
}

// All names are resolved first, so an unknown one raises errSubscript and leaves the selection
// unchanged. An empty list clears the selection.
void SimulatedHost::setCurrent(const QStringList& componentNames) {
    if (!project_)
        fail(vb::errObjectNotSet, QStringLiteral("No project is open"));
    QList<vbproject::Component*> current;
    for (const QString& name : componentNames) {
        vbproject::Component* c = project_->component(name);
        if (!c)
            failNotFound(QStringLiteral("component \"%1\"").arg(name));
        current.append(c);
    }
    project_->setCurrent(current);
}

SimulatedComponent* SimulatedHost::component(const QString& name) {
    return project_ ? project_->component(name) : nullptr;
}

SimulatedFormTemplate* SimulatedHost::form(const QString& name) {
    return dynamic_cast<SimulatedFormTemplate*>(component(name));
}

// The component's insertions are joined in order; an unknown component gives an empty string.
QString SimulatedHost::insertedCode(const QString& componentName) {
    const SimulatedComponent* c = component(componentName);
    QString text;
    if (c)
        for (const CodeInsertion& insertion : c->insertions())
            text += insertion.text;
    return text;
}

void SimulatedHost::componentRenamed(SimulatedComponent* component, const QString& oldName) {
    // The code window is re-keyed and retitled under the new name, so openCodeWindow and
    // closeCodeWindow keep finding it after a rename.
    const WindowHandle handle = codeWindows_.take(oldName.toLower());
    if (SimulatedWindow* w = win(handle)) {
        w->title = component->name();
        codeWindows_.insert(component->name().toLower(), handle);
    }
}

// -- windows, set-up

WindowHandle SimulatedHost::addWindow(const QString& className, const QString& title, WindowHandle owner,
                                      const QRect& rect, bool atTop) {
    // Handles come from a counter that only grows, so a removed window's handle is never reused.
    SimulatedWindow w;
    w.handle = nextWindow_++;
    w.className = className;
    w.title = title;
    w.owner = owner;
    w.rect = rect;
    windows_.append(w);
    if (atTop)
        zOrder_.prepend(w.handle);
    else
        zOrder_.append(w.handle);
    return w.handle;
}

// Also forgets the window as a code window. The active window falls back to the main window, or to
// the top of the Z order if the main window is gone.
void SimulatedHost::removeWindow(WindowHandle window) {
    for (qsizetype i = 0; i < windows_.size(); ++i) {
        if (windows_[i].handle == window) {
            windows_.removeAt(i);
            break;
        }
    }
    zOrder_.removeAll(window);
    for (auto it = codeWindows_.begin(); it != codeWindows_.end();) {
        if (it.value() == window)
            it = codeWindows_.erase(it);
        else
            ++it;
    }
    if (activeWindow_ == window)
        activeWindow_ = win(mainWindow_) ? mainWindow_ : zOrder_.value(0, 0);
}

// An open code window is reused and only raised and activated. New ones cascade by 24 per open
// code window, modulo 8: with two open, the rect is (128,188) 600x400, and the ninth starts over
// at (80,140).
WindowHandle SimulatedHost::openCodeWindow(const QString& componentName) {
    SimulatedComponent* c = component(componentName);
    if (!c)
        failNotFound(QStringLiteral("component \"%1\"").arg(componentName));
    WindowHandle handle = codeWindows_.value(c->name().toLower());
    if (!handle) {
        const int offset = int(codeWindows_.size() % 8) * 24;
        handle =
            addWindow(codeWindowClass_, c->name(), mainWindow_, QRect(80 + offset, 140 + offset, 600, 400));
        codeWindows_.insert(c->name().toLower(), handle);
    }
    raise(handle);
    activeWindow_ = handle;
    return handle;
}

void SimulatedHost::closeCodeWindow(const QString& componentName) {
    const WindowHandle handle = codeWindows_.value(componentName.toLower());
    if (handle)
        removeWindow(handle);
}

WindowHandle SimulatedHost::codeWindow(const QString& componentName) const {
    return codeWindows_.value(componentName.toLower());
}

void SimulatedHost::setWindowTitle(WindowHandle window, const QString& title) {
    if (SimulatedWindow* w = win(window))
        w->title = title;
}

void SimulatedHost::setWindowOwner(WindowHandle window, WindowHandle owner) {
    if (SimulatedWindow* w = win(window))
        w->owner = owner;
}

// A minimized window is never also maximized.
void SimulatedHost::setWindowState(WindowHandle window, bool visible, bool minimized, bool maximized) {
    if (SimulatedWindow* w = win(window)) {
        w->visible = visible;
        w->minimized = minimized;
        w->maximized = maximized && !minimized;
    }
}

void SimulatedHost::setWindowRect(WindowHandle window, const QRect& screenRect) {
    if (SimulatedWindow* w = win(window))
        w->rect = screenRect;
}

// Listed known handles come first, with unknown ones and repeats dropped, and the rest keep their
// old relative order. [A,B,C,D] with [C,X,A,C] gives [C,A,B,D].
void SimulatedHost::setZOrder(const QList<WindowHandle>& topFirst) {
    QList<WindowHandle> order;
    for (WindowHandle handle : topFirst)
        if (win(handle) && !order.contains(handle))
            order.append(handle);
    for (WindowHandle handle : zOrder_)
        if (!order.contains(handle))
            order.append(handle);
    zOrder_ = order;
}

const SimulatedWindow* SimulatedHost::window(WindowHandle handle) const {
    return win(handle);
}

QRect SimulatedHost::windowRect(WindowHandle handle) const {
    const SimulatedWindow* w = win(handle);
    return w ? w->rect : QRect();
}

void SimulatedHost::setWorkArea(const QRect& area) {
    workArea_ = area;
}

// The handle is not checked, so tests can set a window that does not exist.
void SimulatedHost::setActiveWindow(WindowHandle window) {
    activeWindow_ = window;
}

// Open code windows take the new class too, so FindWindow by class keeps finding them.
void SimulatedHost::setCodeWindowClass(const QString& className) {
    for (WindowHandle handle : codeWindows_)
        if (SimulatedWindow* w = win(handle))
            w->className = className;
    codeWindowClass_ = className;
}

QStringList SimulatedHost::progressTexts() const {
    QStringList texts;
    for (const ProgressEvent& event : progressLog_)
        if (event.kind == ProgressEvent::Text)
            texts.append(event.text);
    return texts;
}

// count 0 clears the member. A positive count fails that many calls and then stops, and a negative
// count never runs out: failMember("Add", 5, 2) fails the next two Add calls.
void SimulatedHost::failMember(const QString& member, int number, int count) {
    if (count == 0)
        failures_.remove(member);
    else
        failures_.insert(member, {number, count});
}

void SimulatedHost::clearFailures() {
    failures_.clear();
}

void SimulatedHost::checkFailure(const char* member) {
    if (failures_.isEmpty())
        return;
    auto it = failures_.find(QString::fromLatin1(member));
    if (it == failures_.end())
        return;
    // The number is read before the erase, which invalidates it.
    const int number = it->first;
    if (it->second > 0 && --it->second == 0)
        failures_.erase(it);
    fail(number, QStringLiteral("%1 failed (simulated)").arg(QString::fromLatin1(member)));
}

// Clears only the logs; failures, temporary paths, caret lines, windows and menus are kept.
void SimulatedHost::clearRecords() {
    progressLog_.clear();
    keystrokes_.clear();
    formHelperCalls_.clear();
    windowCalls_.clear();
}

} // namespace host
