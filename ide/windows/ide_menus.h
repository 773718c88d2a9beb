#pragma once
// The host's real Add-Ins menu as a mirror of the binding's menu tree (shared/host/machinery.h):
// each line of the tree is a QAction, each sub-menu a QMenu; the add-in entries follow
// "Add-In &Manager..." and its separator. The tree keeps captions, connections and who made
// what; this class only shows it, runs a chosen line and opens a line's help topic on F1.
#include "shared/host/machinery.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace ide {

class IdeMenus final : public host::MenuMirror {
public:
    // `addIns` is the host's real Add-Ins menu; entries are appended to it.
    IdeMenus(host::HostMachinery& machinery, QMenu* addIns);
    ~IdeMenus() override;
    IdeMenus(const IdeMenus&) = delete;
    IdeMenus& operator=(const IdeMenus&) = delete;

    host::SubMenu* root() { return root_; }
    void setActiveAddInSource(std::function<QString()> source) {
        machinery_.setActiveAddInSource(std::move(source));
    }
    void setRunner(host::HostMachinery::Runner runner) { machinery_.setRunner(std::move(runner)); }
    // Runs every handler connected to the line, in order of connection (false for a separator,
    // a removed line or a null one).
    bool click(host::HostMenuLine* line) { return machinery_.click(line); }
    // The QAction that shows a line, the QMenu that shows a sub-menu (null when removed).
    QAction* action(const host::HostMenuEntry* line) const;
    QMenu* menu(const host::HostMenuEntry* subMenu) const;
    // The line or sub-menu a QAction shows, or null.
    host::HostMenuEntry* entryFor(const QAction* action) const;
    host::MenuLine* lineFor(const QAction* action) const;
    // Opens the help topic of a line (F1 on it). False when the line has no help file.
    bool showHelp(host::MenuLine* line);
    // Removes the entries and connections that `addIn` made and did not remove itself.
    void dropLeftovers(const QString& addIn) { machinery_.dropLeftovers(addIn); }
    // The binding's entries as text, as the simulated host dumps them (for tests).
    QString dump() const { return host::HostMachinery::dump(root_); }

    // host::MenuMirror
    void entryAdded(host::HostMenuEntry* entry) override;
    void entryRemoved(host::HostMenuEntry* entry) override;

private:
    class F1Filter;
    void watch(QMenu* menu);
    host::HostMachinery& machinery_;
    host::SubMenu* root_ = nullptr;
    QHash<const host::HostMenuEntry*, QPointer<QAction>> actions_; // a sub-menu's: its menuAction()
    QHash<const host::HostMenuEntry*, QPointer<QMenu>> menus_;
    std::unique_ptr<F1Filter> f1_;
};

} // namespace ide
