#pragma once
// The binding's menu objects over the host's real Add-Ins menu. Each HostMenuLine is a QAction,
// each HostSubMenu a QMenu; the add-in entries follow "Add-In &Manager..." and its separator.
// Objects handed out stay alive as long as the host, so a stale pointer in an add-in never
// crashes it: members of a removed entry raise HostError 5.
#include "shared/host/host.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;

namespace ide {

class IdeMenuItems;
class IdeMenus;

class IdeMenuLine final : public host::HostMenuLine {
public:
    QString Caption() const override;
    host::HostMenuItems* Parent() override;
    long ConnectEvents(host::EventHandler* handler) override;
    void DisconnectEvents(long connectionId) override;
    QString HelpFilePath() const override;
    void SetHelpFilePath(const QString& path) override;
    long HelpContextNumber() const override;
    void SetHelpContextNumber(long topic) override;

    QAction* action() const { return action_; }
    bool isRemoved() const { return removed_; }
    bool isSeparator() const;
    int connectionCount() const { return int(connections_.size()); }

private:
    friend class IdeMenuItems;
    friend class IdeMenus;
    IdeMenuLine(IdeMenus* menus, IdeMenuItems* parent, const QString& caption, QAction* action);
    void checkAlive() const;
    struct Connection {
        long id;
        host::EventHandler* handler;
        QString addIn; // the add-in that made it ("" when none was running)
    };
    IdeMenus* menus_;
    IdeMenuItems* parent_;
    QString caption_;
    QPointer<QAction> action_;
    QString helpFile_;
    long helpContext_ = 0;
    bool removed_ = false;
    QList<Connection> connections_;
};

class IdeSubMenu final : public host::HostSubMenu {
public:
    QString Caption() const override;
    host::HostMenuItems* Parent() override;
    host::HostMenuItems* MenuItems() override;

    QMenu* menu() const { return menu_; }
    bool isRemoved() const { return removed_; }
    IdeMenuItems* items() const { return items_.get(); }

private:
    friend class IdeMenuItems;
    friend class IdeMenus;
    IdeSubMenu(IdeMenus* menus, IdeMenuItems* parent, const QString& caption, QMenu* menu);
    IdeMenus* menus_;
    IdeMenuItems* parent_;
    QString caption_;
    QPointer<QMenu> menu_;
    std::unique_ptr<IdeMenuItems> items_;
    bool removed_ = false;
};

class IdeMenuItems final : public host::HostMenuItems {
public:
    host::HostMenuLine* Add(const QString& caption) override;
    host::HostSubMenu* AddSubMenu(const QString& caption) override;
    void Remove(host::HostMenuEntry* item) override;
    long Count() const override;
    host::HostMenuEntry* Item(long index) override;

    const QList<host::HostMenuEntry*>& entries() const { return entries_; }

private:
    friend class IdeSubMenu;
    friend class IdeMenus;
    IdeMenuItems(IdeMenus* menus, IdeSubMenu* owner) : menus_(menus), owner_(owner) {}
    void checkAlive() const;
    IdeMenus* menus_;
    IdeSubMenu* owner_;
    QList<host::HostMenuEntry*> entries_;
};

// The Add-Ins menu's binding side: owns every entry ever made, runs the handlers of a chosen
// line, opens a line's help topic on F1, and drops what an add-in leaves behind.
class IdeMenus final {
public:
    // `addIns` is the host's real Add-Ins menu; entries are appended to it.
    explicit IdeMenus(QMenu* addIns);
    ~IdeMenus();
    IdeMenus(const IdeMenus&) = delete;
    IdeMenus& operator=(const IdeMenus&) = delete;

    IdeSubMenu* root() { return root_; }
    // Who is running add-in code now (charged with the lines and connections it makes).
    void setActiveAddInSource(std::function<QString()> source) { activeAddIn_ = std::move(source); }
    // Runs a handler of `addIn` (the host marks the call; errors are the runner's concern).
    using Runner = std::function<void(const QString& addIn, const std::function<void()>& call)>;
    void setRunner(Runner runner) { runner_ = std::move(runner); }
    // Runs every handler connected to the line, in order of connection (false for a separator,
    // a removed line or a null one).
    bool click(host::HostMenuLine* line);
    // The line a QAction belongs to, or null.
    IdeMenuLine* lineFor(const QAction* action) const;
    // Opens the help topic of a line (F1 on it). False when the line has no help file.
    bool showHelp(IdeMenuLine* line);
    // Removes the entries and connections that `addIn` made and did not remove itself.
    void dropLeftovers(const QString& addIn);
    // The binding's entries as text, as the simulated host dumps them (for tests).
    QString dump() const;

private:
    friend class IdeMenuLine;
    friend class IdeSubMenu;
    friend class IdeMenuItems;
    class F1Filter;
    QString activeAddIn() const { return activeAddIn_ ? activeAddIn_() : QString(); }
    void watch(QMenu* menu);
    long nextConnection_ = 1;
    std::vector<std::unique_ptr<host::HostMenuEntry>> objects_;
    QList<QPair<host::HostMenuEntry*, QString>> madeBy_; // entry -> add-in that added it
    IdeSubMenu* root_ = nullptr;
    std::unique_ptr<F1Filter> f1_;
    std::function<QString()> activeAddIn_;
    Runner runner_;
};

} // namespace ide
