/*
 * Implements the host's menu tree, the event connections on menu lines and file events, a z-order
 * list of window handles, and HostMachinery, which owns every menu object it hands out.
 * MenuItems::Add and AddSubMenu create entries, keep ownership in the machinery's objects_, and
 * record each entry with the active add-in in madeBy_ and on the mirror if one is set. Remove only
 * flags an entry and everything under it as removed, so pointers that add-ins hold stay valid and
 * their later changes fail. Events reach handlers through run, which passes each call to runner_
 * when one is set, and dropLeftovers clears the connections and entries that one add-in left
 * behind.
 */
#include "shared/host/machinery.h"

#include <algorithm>

namespace host {

namespace {
// Every failure in this file raises HostError with a VB error number and a message.
[[noreturn]] void fail(int number, const QString& description) {
    throw HostError(number, description);
}
} // namespace

// Centers the form in the work area. Example: a work area at (0,0) sized 1920x1080 and a form
// sized 800x600 give (560,240). A form larger than the area gets a position before the area's
// top-left corner.
QPoint finishedFormPosition(const QRect& workArea, const QSize& size) {
    return {workArea.left() + (workArea.width() - size.width()) / 2,
            workArea.top() + (workArea.height() - size.height()) / 2};
}

// ---- Event connections -------------------------------------------------------------------------

long EventConnections::connect(EventHandler* handler) {
    // A null handler is refused with errObjectNotSet before any id is used.
    if (!handler)
        fail(vb::errObjectNotSet, QStringLiteral("No handler given to ConnectEvents"));
    // The connection remembers the add-in that was active when it connected, so dropAddIn can
    // remove it when that add-in leaves.
    const long id = machinery_->newConnectionId();
    connections_.append({id, handler, machinery_->activeAddIn()});
    return id;
}

// Removes the first connection with this id. It returns false rather than failing, so each caller
// can raise its own message.
bool EventConnections::disconnect(long connectionId) {
    for (qsizetype i = 0; i < connections_.size(); ++i) {
        if (connections_[i].id == connectionId) {
            connections_.removeAt(i);
            return true;
        }
    }
    return false;
}

void EventConnections::fire(const std::function<void(EventHandler*)>& call) {
    // Handlers run from a copy of the list, so a handler may connect or disconnect while events
    // are firing. A connection that an earlier handler removed is skipped, and one added during
    // firing is not called until the next fire.
    const QList<Connection> snapshot = connections_;
    for (const Connection& c : snapshot) {
        const bool still = std::any_of(connections_.cbegin(), connections_.cend(),
                                       [&](const Connection& e) { return e.id == c.id; });
        if (!still)
            continue;
        EventHandler* handler = c.handler;
        machinery_->run(c.addIn, [&call, handler] { call(handler); });
    }
}

void EventConnections::dropAddIn(const QString& addIn) {
    // The loop walks backwards so that removeAt does not shift entries that are still unchecked.
    // Add-in names compare without regard to case.
    for (qsizetype i = connections_.size() - 1; i >= 0; --i)
        if (connections_[i].addIn.compare(addIn, Qt::CaseInsensitive) == 0)
            connections_.removeAt(i);
}

// ---- Lines -------------------------------------------------------------------------------------

MenuLine::MenuLine(HostMachinery* machinery, MenuItems* parent, const QString& caption)
    : machinery_(machinery), parent_(parent), caption_(caption), events_(machinery) {}

void MenuLine::checkAlive() const {
    // Once a line is removed, the members that change it fail with errInvalidCall. Its getters
    // still answer.
    if (removed_)
        fail(vb::errInvalidCall, QStringLiteral("The menu line \"%1\" was removed").arg(caption_));
}

QString MenuLine::Caption() const {
    return caption_;
}

HostMenuItems* MenuLine::Parent() {
    return parent_;
}

long MenuLine::ConnectEvents(EventHandler* handler) {
    machinery_->memberCalled("ConnectEvents");
    checkAlive();
    return events_.connect(handler);
}

void MenuLine::DisconnectEvents(long connectionId) {
    machinery_->memberCalled("DisconnectEvents");
    // Allowed after Remove too: add-ins disconnect and remove in either order.
    if (!events_.disconnect(connectionId))
        fail(vb::errInvalidCall,
             QStringLiteral("No connection with the id %1 on \"%2\"").arg(connectionId).arg(caption_));
}

QString MenuLine::HelpFilePath() const {
    return helpFilePath_;
}

void MenuLine::SetHelpFilePath(const QString& path) {
    checkAlive();
    helpFilePath_ = path;
}

long MenuLine::HelpContextNumber() const {
    return helpContext_;
}

void MenuLine::SetHelpContextNumber(long topic) {
    checkAlive();
    helpContext_ = topic;
}

// Handlers and ids come back in connection order. Both lists stay in step because they come from
// the same list.
QList<EventHandler*> MenuLine::handlers() const {
    QList<EventHandler*> list;
    for (const auto& c : events_.list())
        list.append(c.handler);
    return list;
}

QList<long> MenuLine::connectionIds() const {
    QList<long> list;
    for (const auto& c : events_.list())
        list.append(c.id);
    return list;
}

// ---- Sub-menus ---------------------------------------------------------------------------------

SubMenu::SubMenu(HostMachinery* machinery, host::MenuItems* parent, const QString& caption)
    : machinery_(machinery), parent_(parent), caption_(caption), items_(new host::MenuItems(machinery, this)) {}

QString SubMenu::Caption() const {
    return caption_;
}

HostMenuItems* SubMenu::Parent() {
    return parent_;
}

HostMenuItems* SubMenu::MenuItems() {
    machinery_->memberCalled("MenuItems");
    return items_.get();
}

// ---- Items -------------------------------------------------------------------------------------

void MenuItems::checkAlive() const {
    // Items fail once the sub-menu that owns them has been removed. Items without an owner never
    // fail this way.
    if (owner_ && owner_->isRemoved())
        fail(vb::errInvalidCall, QStringLiteral("The menu \"%1\" was removed").arg(owner_->Caption()));
}

HostMenuLine* MenuItems::Add(const QString& caption) {
    machinery_->memberCalled("Add");
    checkAlive();
    // The machinery's objects_ owns the new line and entries_ holds only a raw pointer to it. made
    // then records which add-in created it.
    auto* line = new MenuLine(machinery_, this, caption);
    machinery_->objects_.emplace_back(line);
    entries_.append(line);
    machinery_->made(line);
    return line;
}

HostSubMenu* MenuItems::AddSubMenu(const QString& caption) {
    machinery_->memberCalled("AddSubMenu");
    checkAlive();
    auto* menu = new SubMenu(machinery_, this, caption);
    machinery_->objects_.emplace_back(menu);
    entries_.append(menu);
    machinery_->made(menu);
    return menu;
}

void MenuItems::Remove(HostMenuEntry* item) {
    machinery_->memberCalled("Remove");
    // indexOf gives -1 for a null item or for one held in another menu, so both cases fail with
    // the same error.
    const qsizetype at = entries_.indexOf(item);
    if (!item || at < 0)
        fail(vb::errInvalidCall, QStringLiteral("The entry is not in this menu"));
    entries_.removeAt(at);
    // A removed sub-menu takes its entries with it.
    QList<HostMenuEntry*> pending{item};
    while (!pending.isEmpty()) {
        HostMenuEntry* entry = pending.takeLast();
        if (auto* line = dynamic_cast<MenuLine*>(entry)) {
            line->removed_ = true;
        } else if (auto* menu = dynamic_cast<SubMenu*>(entry)) {
            menu->removed_ = true;
            pending.append(menu->items_->entries_);
        }
    }
    // The mirror hears only about the top entry that was removed, not about its descendants.
    if (machinery_->mirror_)
        machinery_->mirror_->entryRemoved(item);
}

long MenuItems::Count() const {
    machinery_->memberCalled("Count");
    return long(entries_.size());
}

HostMenuEntry* MenuItems::Item(long index) {
    machinery_->memberCalled("Item");
    // Indexes are 0-based. An index outside the list raises errSubscript, the VB "subscript out of
    // range".
    if (index < 0 || index >= entries_.size())
        fail(vb::errSubscript, QStringLiteral("Subscript out of range: menu entry %1").arg(index));
    return entries_[index];
}

// ---- File events -------------------------------------------------------------------------------

long FileEvents::ConnectEvents(EventHandler* handler) {
    machinery_->memberCalled("ConnectEvents");
    return events_.connect(handler);
}

void FileEvents::DisconnectEvents(long connectionId) {
    machinery_->memberCalled("DisconnectEvents");
    if (!events_.disconnect(connectionId))
        fail(vb::errInvalidCall, QStringLiteral("No connection with the id %1").arg(connectionId));
}

// Every live file-event connection gets AfterAddFile, each run for its own add-in through
// HostMachinery::run.
void FileEvents::fileAdded(const QString& fileName) {
    events_.fire([&fileName](EventHandler* handler) { handler->AfterAddFile(fileName); });
}

// ---- Z order -----------------------------------------------------------------------------------

void ZOrder::putOnTop(WindowHandle window) {
    // Index 0 is the top of the z-order. Putting a window on top or at the bottom first removes
    // any earlier place it had.
    order_.removeAll(window);
    order_.prepend(window);
}

void ZOrder::putAtBottom(WindowHandle window) {
    order_.removeAll(window);
    order_.append(window);
}

void ZOrder::putAfter(WindowHandle window, WindowHandle after) {
    // Placing a window after itself, or after a window that is not in the list, does nothing.
    if (after == window || !order_.contains(after))
        return;
    order_.removeAll(window);
    order_.insert(order_.indexOf(after) + 1, window);
}

void ZOrder::remove(WindowHandle window) {
    order_.removeAll(window);
}

// Answers like GetWindow: the first or last window, or the neighbor below or above the given one.
// It gives 0 when there is none, or when the window is not listed (for next and previous).
WindowHandle ZOrder::related(WindowHandle window, unsigned relation) const {
    const qsizetype at = order_.indexOf(window);
    switch (relation) {
    case GW_HWNDFIRST:
        return order_.value(0, 0);
    case GW_HWNDLAST:
        return order_.isEmpty() ? 0 : order_.last();
    case GW_HWNDNEXT:
        return at < 0 ? 0 : order_.value(at + 1, 0);
    case GW_HWNDPREV:
        return at > 0 ? order_[at - 1] : 0;
    default:
        return 0;
    }
}

// Searches from the top down and returns the first window that matches, or 0.
WindowHandle ZOrder::find(const std::function<bool(WindowHandle)>& matches) const {
    for (WindowHandle window : order_)
        if (matches(window))
            return window;
    return 0;
}

bool windowMatches(const QString& className, const QString& title, const QString& wantedClass,
                   const QString& wantedTitle) {
    // An empty wanted class or title matches anything. Otherwise the comparison ignores case, so
    // two empty strings match every window.
    return (wantedClass.isEmpty() || className.compare(wantedClass, Qt::CaseInsensitive) == 0) &&
           (wantedTitle.isEmpty() || title.compare(wantedTitle, Qt::CaseInsensitive) == 0);
}

// ---- The machinery -----------------------------------------------------------------------------

HostMachinery::HostMachinery() : fileEvents_(new FileEvents(this)) {}

HostMachinery::~HostMachinery() = default;

// A top-level menu has no parent list and is not recorded in madeBy_, so dropLeftovers never
// removes it.
SubMenu* HostMachinery::addMenu(const QString& caption) {
    auto* menu = new SubMenu(this, nullptr, caption);
    objects_.emplace_back(menu);
    return menu;
}

void HostMachinery::made(HostMenuEntry* entry) {
    madeBy_.append({entry, activeAddIn()});
    if (mirror_)
        mirror_->entryAdded(entry);
}

// With no runner set, the call runs directly on the caller's stack.
void HostMachinery::run(const QString& addIn, const std::function<void()>& call) {
    if (runner_)
        runner_(addIn, call);
    else
        call();
}

bool HostMachinery::click(HostMenuLine* line) {
    auto* menuLine = dynamic_cast<MenuLine*>(line);
    // Clicks on anything that is not a MenuLine, on a removed line or on a separator are ignored,
    // and the caller learns this from the false result.
    if (!menuLine || menuLine->isRemoved() || menuLine->isSeparator())
        return false;
    menuLine->events_.fire([](EventHandler* handler) { handler->AfterClick(); });
    return true;
}

void HostMachinery::dropLeftovers(const QString& addIn) {
    // An empty add-in name is ignored, so entries and connections recorded with no active add-in
    // are never dropped.
    if (addIn.isEmpty())
        return;
    fileEvents_->events_.dropAddIn(addIn);
    for (const auto& object : objects_)
        if (auto* line = dynamic_cast<MenuLine*>(object.get()))
            line->events_.dropAddIn(addIn);
    // Each entry the add-in made that is still live and still in its list goes through Remove.
    // Remove flags its descendants and tells the mirror. Entries inside a sub-menu removed earlier
    // in this loop are already flagged, so they are skipped.
    for (const auto& [entry, maker] : madeBy_) {
        if (maker.compare(addIn, Qt::CaseInsensitive) != 0)
            continue;
        auto* line = dynamic_cast<MenuLine*>(entry);
        auto* menu = dynamic_cast<SubMenu*>(entry);
        MenuItems* items = line ? line->items() : menu->parentItems();
        const bool removed = line ? line->isRemoved() : menu->isRemoved();
        if (items && !removed && items->entries().contains(entry))
            items->Remove(entry);
    }
}

namespace {
// Captions must match exactly, letter case included, and the entry must be of the kind asked for.
// The first match wins.
HostMenuEntry* findEntry(const MenuItems* items, const QString& caption, bool wantSubMenu) {
    for (HostMenuEntry* entry : items->entries()) {
        if (entry->Caption() != caption)
            continue;
        if (wantSubMenu ? dynamic_cast<SubMenu*>(entry) != nullptr : dynamic_cast<MenuLine*>(entry) != nullptr)
            return entry;
    }
    return nullptr;
}
} // namespace

// Follows the captions one sub-menu at a time. An empty path returns menu itself, and a missing
// step returns null.
SubMenu* HostMachinery::findSubMenu(SubMenu* menu, const QStringList& captionPath) const {
    for (const QString& caption : captionPath) {
        if (!menu)
            return nullptr;
        menu = static_cast<SubMenu*>(findEntry(menu->items(), caption, true));
    }
    return menu;
}

// All captions but the last name sub-menus; the last names a line in the final one. Example:
// {"Tools", "Run"} finds the line Run inside the sub-menu Tools.
MenuLine* HostMachinery::findLine(SubMenu* menu, const QStringList& captionPath) const {
    if (captionPath.isEmpty())
        return nullptr;
    SubMenu* parent = findSubMenu(menu, captionPath.mid(0, captionPath.size() - 1));
    return parent ? static_cast<MenuLine*>(findEntry(parent->items(), captionPath.last(), false)) : nullptr;
}

QString HostMachinery::dump(const SubMenu* menu) {
    QString text;
    // Each level indents by two spaces. Separators print as "----", sub-menus print with " >"
    // followed by their own entries, and other entries print their caption.
    const std::function<void(const MenuItems*, int)> walk = [&](const MenuItems* items, int depth) {
        for (HostMenuEntry* entry : items->entries()) {
            const QString indent(depth * 2, QLatin1Char(' '));
            auto* sub = dynamic_cast<SubMenu*>(entry);
            auto* line = dynamic_cast<MenuLine*>(entry);
            const bool separator = (sub && sub->isSeparator()) || (line && line->isSeparator());
            if (separator)
                text += indent + QStringLiteral("----\n");
            else if (sub)
                text += indent + sub->Caption() + QStringLiteral(" >\n");
            else
                text += indent + entry->Caption() + QLatin1Char('\n');
            // The walk does not descend into a sub-menu that is a separator.
            if (sub && !separator)
                walk(sub->items(), depth + 1);
        }
    };
    if (menu)
        walk(menu->items(), 0);
    return text;
}

} // namespace host
