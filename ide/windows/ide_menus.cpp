#include "ide/windows/ide_menus.h"

#include "platform/core/ports.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>

namespace ide {

namespace {
[[noreturn]] void fail(int number, const QString& description) {
    throw host::HostError(number, description);
}
} // namespace

// F1 while a menu is open: the help topic of the highlighted line.
class IdeMenus::F1Filter final : public QObject {
public:
    explicit F1Filter(IdeMenus* menus) : menus_(menus) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
            if (auto* menu = qobject_cast<QMenu*>(watched)) {
                if (IdeMenuLine* line = menus_->lineFor(menu->activeAction())) {
                    if (menus_->showHelp(line)) {
                        // Close the whole menu chain, as choosing a line would.
                        for (QWidget* w = menu; auto* m = qobject_cast<QMenu*>(w); w = w->parentWidget())
                            m->close();
                        return true;
                    }
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    IdeMenus* menus_;
};

// ---- Lines ------------------------------------------------------------------------------------

IdeMenuLine::IdeMenuLine(IdeMenus* menus, IdeMenuItems* parent, const QString& caption, QAction* action)
    : menus_(menus), parent_(parent), caption_(caption), action_(action) {}

void IdeMenuLine::checkAlive() const {
    if (removed_)
        fail(vb::errInvalidCall, QStringLiteral("The menu line \"%1\" was removed").arg(caption_));
}

QString IdeMenuLine::Caption() const {
    return action_ && !removed_ ? action_->text() : caption_;
}

host::HostMenuItems* IdeMenuLine::Parent() {
    return parent_;
}

bool IdeMenuLine::isSeparator() const {
    return action_ && action_->isSeparator();
}

long IdeMenuLine::ConnectEvents(host::EventHandler* handler) {
    checkAlive();
    if (!handler)
        fail(vb::errObjectNotSet, QStringLiteral("No handler given to ConnectEvents"));
    const long id = menus_->nextConnection_++;
    connections_.append({id, handler, menus_->activeAddIn()});
    return id;
}

void IdeMenuLine::DisconnectEvents(long connectionId) {
    // Allowed after Remove too: add-ins disconnect and remove in either order.
    for (qsizetype i = 0; i < connections_.size(); ++i) {
        if (connections_[i].id == connectionId) {
            connections_.removeAt(i);
            return;
        }
    }
    fail(vb::errInvalidCall,
         QStringLiteral("No connection with the id %1 on \"%2\"").arg(connectionId).arg(caption_));
}

QString IdeMenuLine::HelpFilePath() const {
    return helpFile_;
}

void IdeMenuLine::SetHelpFilePath(const QString& path) {
    checkAlive();
    helpFile_ = path;
}

long IdeMenuLine::HelpContextNumber() const {
    return helpContext_;
}

void IdeMenuLine::SetHelpContextNumber(long topic) {
    checkAlive();
    helpContext_ = topic;
}

// ---- Sub-menus --------------------------------------------------------------------------------

IdeSubMenu::IdeSubMenu(IdeMenus* menus, IdeMenuItems* parent, const QString& caption, QMenu* menu)
    : menus_(menus), parent_(parent), caption_(caption), menu_(menu), items_(new IdeMenuItems(menus, this)) {}

QString IdeSubMenu::Caption() const {
    return menu_ && !removed_ ? menu_->title() : caption_;
}

host::HostMenuItems* IdeSubMenu::Parent() {
    return parent_;
}

host::HostMenuItems* IdeSubMenu::MenuItems() {
    return items_.get();
}

// ---- Items ------------------------------------------------------------------------------------

void IdeMenuItems::checkAlive() const {
    if (owner_ && (owner_->isRemoved() || !owner_->menu()))
        fail(vb::errInvalidCall, QStringLiteral("The menu \"%1\" was removed").arg(owner_->Caption()));
}

host::HostMenuLine* IdeMenuItems::Add(const QString& caption) {
    checkAlive();
    QAction* action = owner_->menu()->addAction(caption);
    auto* line = new IdeMenuLine(menus_, this, caption, action);
    menus_->objects_.emplace_back(line);
    menus_->madeBy_.append({line, menus_->activeAddIn()});
    entries_.append(line);
    IdeMenus* menus = menus_;
    QObject::connect(action, &QAction::triggered, action, [menus, line] { menus->click(line); });
    return line;
}

host::HostSubMenu* IdeMenuItems::AddSubMenu(const QString& caption) {
    checkAlive();
    QMenu* menu = owner_->menu()->addMenu(caption);
    auto* sub = new IdeSubMenu(menus_, this, caption, menu);
    menus_->objects_.emplace_back(sub);
    menus_->madeBy_.append({sub, menus_->activeAddIn()});
    menus_->watch(menu);
    entries_.append(sub);
    return sub;
}

void IdeMenuItems::Remove(host::HostMenuEntry* item) {
    const qsizetype at = entries_.indexOf(item);
    if (!item || at < 0)
        fail(vb::errInvalidCall, QStringLiteral("The entry is not in this menu"));
    entries_.removeAt(at);
    // A removed sub-menu takes its entries with it; its QMenu deletes their actions.
    QList<host::HostMenuEntry*> pending{item};
    while (!pending.isEmpty()) {
        host::HostMenuEntry* entry = pending.takeLast();
        if (auto* line = dynamic_cast<IdeMenuLine*>(entry)) {
            line->caption_ = line->Caption();
            line->removed_ = true;
        } else if (auto* sub = dynamic_cast<IdeSubMenu*>(entry)) {
            sub->caption_ = sub->Caption();
            sub->removed_ = true;
            pending.append(sub->items_->entries_);
        }
    }
    if (auto* line = dynamic_cast<IdeMenuLine*>(item)) {
        delete line->action_.data();
    } else if (auto* sub = dynamic_cast<IdeSubMenu*>(item)) {
        if (QMenu* menu = sub->menu_.data()) {
            menu->deleteLater(); // it may be the menu the user is in right now
            if (QMenu* parent = owner_->menu())
                parent->removeAction(menu->menuAction());
        }
    }
}

long IdeMenuItems::Count() const {
    return long(entries_.size());
}

host::HostMenuEntry* IdeMenuItems::Item(long index) {
    if (index < 0 || index >= entries_.size())
        fail(vb::errSubscript, QStringLiteral("Subscript out of range: menu entry %1").arg(index));
    return entries_[index];
}

// ---- The menus --------------------------------------------------------------------------------

IdeMenus::IdeMenus(QMenu* addIns) : f1_(new F1Filter(this)) {
    root_ = new IdeSubMenu(this, nullptr, addIns->title(), addIns);
    objects_.emplace_back(root_);
    watch(addIns);
}

IdeMenus::~IdeMenus() = default;

void IdeMenus::watch(QMenu* menu) {
    menu->installEventFilter(f1_.get());
}

IdeMenuLine* IdeMenus::lineFor(const QAction* action) const {
    if (!action)
        return nullptr;
    for (const auto& object : objects_)
        if (auto* line = dynamic_cast<IdeMenuLine*>(object.get()))
            if (!line->removed_ && line->action_ == action)
                return line;
    return nullptr;
}

bool IdeMenus::click(host::HostMenuLine* line) {
    auto* ideLine = dynamic_cast<IdeMenuLine*>(line);
    if (!ideLine || ideLine->removed_ || ideLine->isSeparator())
        return false;
    // A handler may disconnect itself or others while it runs: call only those still connected.
    QList<long> ids;
    for (const auto& c : ideLine->connections_)
        ids.append(c.id);
    for (long id : ids) {
        for (const auto& c : ideLine->connections_) {
            if (c.id != id)
                continue;
            host::EventHandler* handler = c.handler;
            if (runner_)
                runner_(c.addIn, [handler] { handler->AfterClick(); });
            else
                handler->AfterClick();
            break;
        }
    }
    return true;
}

bool IdeMenus::showHelp(IdeMenuLine* line) {
    if (!line || line->helpFile_.isEmpty())
        return false;
    vb::HelpRequest request;
    request.file = line->helpFile_;
    request.command = line->helpContext_ ? vb::HELP_CONTEXT : vb::HELP_CONTENTS;
    request.data = line->helpContext_;
    if (vb::HelpPort* help = vb::ports().help)
        help->winHelp(request);
    return true;
}

void IdeMenus::dropLeftovers(const QString& addIn) {
    if (addIn.isEmpty())
        return;
    for (const auto& object : objects_) {
        if (auto* line = dynamic_cast<IdeMenuLine*>(object.get())) {
            for (qsizetype i = line->connections_.size() - 1; i >= 0; --i)
                if (line->connections_[i].addIn.compare(addIn, Qt::CaseInsensitive) == 0)
                    line->connections_.removeAt(i);
        }
    }
    for (const auto& [entry, maker] : madeBy_) {
        if (maker.compare(addIn, Qt::CaseInsensitive) != 0)
            continue;
        auto* items = static_cast<IdeMenuItems*>(entry->Parent());
        const bool removed = dynamic_cast<IdeMenuLine*>(entry) ? static_cast<IdeMenuLine*>(entry)->isRemoved()
                                                               : static_cast<IdeSubMenu*>(entry)->isRemoved();
        if (items && !removed && items->entries_.contains(entry))
            items->Remove(entry);
    }
}

QString IdeMenus::dump() const {
    QString text;
    struct Walker {
        QString* text;
        void walk(const IdeMenuItems* items, int depth) {
            for (host::HostMenuEntry* entry : items->entries()) {
                const QString indent(depth * 2, QLatin1Char(' '));
                auto* sub = dynamic_cast<IdeSubMenu*>(entry);
                auto* line = dynamic_cast<IdeMenuLine*>(entry);
                const bool separator = (line && line->isSeparator()) ||
                                       (sub && sub->menu() && sub->menu()->menuAction()->isSeparator());
                if (separator)
                    *text += indent + QStringLiteral("----\n");
                else if (sub)
                    *text += indent + sub->Caption() + QStringLiteral(" >\n");
                else
                    *text += indent + entry->Caption() + QLatin1Char('\n');
                if (sub && !separator)
                    walk(sub->items(), depth + 1);
            }
        }
    } walker{&text};
    walker.walk(root_->items(), 0);
    return text;
}

} // namespace ide
