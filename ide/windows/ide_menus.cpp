/*
 * Mirrors the binding's menu tree in Qt. The constructor registers the given QMenu as the tree's
 * root sub-menu and then installs this object as the machinery's mirror; from then on entryAdded
 * and entryRemoved keep one QAction per line and one QMenu per sub-menu in step with the tree. Two
 * hashes map tree entries to those widgets and back. A nested event filter watches the root and
 * every sub-menu's QMenu and turns F1 on a highlighted line into a help request, while a triggered
 * action calls back into the machinery through click.
 */
#include "ide/windows/ide_menus.h"

#include "platform/core/ports.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>

namespace ide {

// F1 while a menu is open: the help topic of the highlighted line.
class IdeMenus::F1Filter final : public QObject {
public:
    explicit F1Filter(IdeMenus* menus) : menus_(menus) {}

protected:
    // The key is consumed only when it is F1 on a QMenu whose highlighted action maps to a live
    // line with a help file; every other event passes on unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
            if (auto* menu = qobject_cast<QMenu*>(watched)) {
                if (host::MenuLine* line = menus_->lineFor(menu->activeAction())) {
                    if (menus_->showHelp(line)) {
                        // Close the whole menu chain, as choosing a line would.
                        for (QWidget* w = menu; auto* m = qobject_cast<QMenu*>(w); w = w->parentWidget())
                            m->close();
                        // Returning true keeps the F1 press from reaching the menu itself.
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

// The root's action is its menuAction, so entryFor finds the root like any other sub-menu; the
// root's QMenu is in menus_ before setMirror, so entries added under the root find their parent
// menu.
IdeMenus::IdeMenus(host::HostMachinery& machinery, QMenu* addIns) : machinery_(machinery), f1_(new F1Filter(this)) {
    root_ = machinery_.addMenu(addIns->title());
    menus_.insert(root_, addIns);
    actions_.insert(root_, addIns->menuAction());
    watch(addIns);
    machinery_.setMirror(this);
}

IdeMenus::~IdeMenus() {
    // Unregisters so the machinery makes no further calls into this object once it is destroyed.
    machinery_.setMirror(nullptr);
}

void IdeMenus::watch(QMenu* menu) {
    menu->installEventFilter(f1_.get());
}

QAction* IdeMenus::action(const host::HostMenuEntry* line) const {
    return actions_.value(line).data();
}

QMenu* IdeMenus::menu(const host::HostMenuEntry* subMenu) const {
    return menus_.value(subMenu).data();
}

// A linear scan over every mapped action; a sub-menu's menuAction also matches here, so the result
// may be a sub-menu rather than a line.
host::HostMenuEntry* IdeMenus::entryFor(const QAction* action) const {
    if (!action)
        return nullptr;
    for (auto it = actions_.cbegin(); it != actions_.cend(); ++it)
        if (it.value() == action)
            return const_cast<host::HostMenuEntry*>(it.key());
    return nullptr;
}

host::MenuLine* IdeMenus::lineFor(const QAction* action) const {
    // Narrows the result to lines, and returns null for a line the tree marks removed, so F1 on a
    // stale action does nothing.
    auto* line = dynamic_cast<host::MenuLine*>(entryFor(action));
    return line && !line->isRemoved() ? line : nullptr;
}

void IdeMenus::entryAdded(host::HostMenuEntry* entry) {
    // The entry's parent is taken to be a MenuItems list; its owner is the sub-menu whose QMenu
    // receives the new action or menu.
    auto* parentItems = static_cast<host::MenuItems*>(entry->Parent());
    QMenu* parent = parentItems ? menu(parentItems->owner()) : nullptr;
    if (!parent)
        return; // its menu is gone with a removed parent
    if (auto* line = dynamic_cast<host::MenuLine*>(entry)) {
        QAction* action = parent->addAction(line->Caption());
        actions_.insert(line, action);
        IdeMenus* self = this;
        // The action is the connection's context, so the connection goes away when entryRemoved
        // deletes the action.
        QObject::connect(action, &QAction::triggered, action, [self, line] { self->click(line); });
    } else if (auto* sub = dynamic_cast<host::SubMenu*>(entry)) {
        QMenu* child = parent->addMenu(sub->Caption());
        menus_.insert(sub, child);
        actions_.insert(sub, child->menuAction());
        watch(child);
    }
}

void IdeMenus::entryRemoved(host::HostMenuEntry* entry) {
    if (dynamic_cast<host::MenuLine*>(entry)) {
        // take drops the mapping, and deleting the QAction takes it off its parent menu.
        delete actions_.take(entry).data();
        return;
    }
    // A removed sub-menu takes its entries with it; its QMenu deletes their actions.
    QMenu* child = menus_.take(entry).data();
    // The sub-menu's menuAction belongs to its QMenu, so only the mapping is dropped here, not the
    // action.
    actions_.remove(entry);
    if (child) {
        auto* parentItems = static_cast<host::MenuItems*>(entry->Parent());
        if (QMenu* parent = parentItems ? menu(parentItems->owner()) : nullptr)
            parent->removeAction(child->menuAction());
        child->deleteLater(); // it may be the menu the user is in right now
    }
}

bool IdeMenus::showHelp(host::MenuLine* line) {
    if (!line || line->HelpFilePath().isEmpty())
        return false;
    vb::HelpRequest request;
    request.file = line->HelpFilePath();
    // A context number of zero opens the file's contents, with 0 as the data; any other number
    // opens that context.
    request.command = line->HelpContextNumber() ? vb::HELP_CONTEXT : vb::HELP_CONTENTS;
    request.data = line->HelpContextNumber();
    // Still returns true when no help port is set, so F1 is consumed either way.
    if (vb::HelpPort* help = vb::ports().help)
        help->winHelp(request);
    return true;
}

} // namespace ide
