/*
 * Gives an out-of-process add-in the host's binding and serves the add-in's own object back to the
 * host. Each Remote subclass turns one host interface into a proxy whose members hand their
 * arguments to forward, keyed by the member pointer. makeProxy picks the subclass from the kind
 * name that arrives with a remote object. AddInEnd serves the add-in object at the fixed add-in
 * path, screens ConnectAddIn and DisconnectAddIn before Peer::dispatch runs them, and reports
 * disconnection only from the outermost event loop. serveAddIn connects, builds the end, announces
 * readiness, then runs the event loop until a disconnection or a lost host ends it.
 */
#include "shared/host/wire/addin_end.h"

#include "shared/host/helpers.h"
#include "shared/host/machinery.h"

#include <QApplication>
#include <QDBusObjectPath>
#include <QRect>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace host::wire {

namespace {

// ---- The host's objects: one forward per member -------------------------------------------------

class RMenuLine final : public Remote<HostMenuLine> {
public:
    using Remote::Remote;
    // Caption and Parent are keyed by HostMenuEntry's member pointers, which a line shares with a
    // submenu, not by HostMenuLine's own.
    QString Caption() const override { return forward<&HostMenuEntry::Caption>(); }
    HostMenuItems* Parent() override { return forward<&HostMenuEntry::Parent>(); }
    // The handler object stays in this process, and the host reaches it through its own
    // EventHandler proxy. The returned id is what DisconnectEvents takes later.
    long ConnectEvents(EventHandler* handler) override { return forward<&HostMenuLine::ConnectEvents>(handler); }
    void DisconnectEvents(long id) override { forward<&HostMenuLine::DisconnectEvents>(id); }
    QString HelpFilePath() const override { return forward<&HostMenuLine::HelpFilePath>(); }
    void SetHelpFilePath(const QString& path) override { forward<&HostMenuLine::SetHelpFilePath>(path); }
    long HelpContextNumber() const override { return forward<&HostMenuLine::HelpContextNumber>(); }
    void SetHelpContextNumber(long topic) override { forward<&HostMenuLine::SetHelpContextNumber>(topic); }
};

class RSubMenu final : public Remote<HostSubMenu> {
public:
    using Remote::Remote;
    QString Caption() const override { return forward<&HostMenuEntry::Caption>(); }
    HostMenuItems* Parent() override { return forward<&HostMenuEntry::Parent>(); }
    HostMenuItems* MenuItems() override { return forward<&HostSubMenu::MenuItems>(); }
};

class RMenuItems final : public Remote<HostMenuItems> {
public:
    using Remote::Remote;
    HostMenuLine* Add(const QString& caption) override { return forward<&HostMenuItems::Add>(caption); }
    HostSubMenu* AddSubMenu(const QString& caption) override { return forward<&HostMenuItems::AddSubMenu>(caption); }
    void Remove(HostMenuEntry* item) override { forward<&HostMenuItems::Remove>(item); }
    long Count() const override { return forward<&HostMenuItems::Count>(); }
    HostMenuEntry* Item(long index) override { return forward<&HostMenuItems::Item>(index); }
};

class RFileEvents final : public Remote<HostFileEvents> {
public:
    using Remote::Remote;
    // Same pattern as a menu line: the handler stays here to receive AfterAddFile from the host,
    // and the returned id is kept for DisconnectEvents.
    long ConnectEvents(EventHandler* handler) override { return forward<&HostFileEvents::ConnectEvents>(handler); }
    void DisconnectEvents(long id) override { forward<&HostFileEvents::DisconnectEvents>(id); }
};

class RComponent final : public Remote<HostComponent> {
public:
    using Remote::Remote;
    QString Name() const override { return forward<&HostComponent::Name>(); }
};

class RControl final : public Remote<HostControlTemplate> {
public:
    using Remote::Remote;
    QString ClassName() const override { return forward<&HostControlTemplate::ClassName>(); }
    QVariant Property(const QString& name) const override { return forward<&HostControlTemplate::Property>(name); }
    void SetProperty(const QString& name, const QVariant& value) override {
        forward<&HostControlTemplate::SetProperty>(name, value);
    }
};

class RControlTemplates final : public Remote<HostControlTemplates> {
public:
    using Remote::Remote;
    HostControlTemplate* Add(const QString& className) override {
        return forward<&HostControlTemplates::Add>(className);
    }
    long Count() const override { return forward<&HostControlTemplates::Count>(); }
    HostControlTemplate* Item(long index) override { return forward<&HostControlTemplates::Item>(index); }
};

class RForm final : public Remote<HostFormTemplate> {
public:
    using Remote::Remote;
    // A form is a component, so its name is asked under HostComponent::Name, the same key
    // RComponent uses.
    QString Name() const override { return forward<&HostComponent::Name>(); }
    void InsertFile(const QString& path) override { forward<&HostFormTemplate::InsertFile>(path); }
    QVariant Property(const QString& name) const override { return forward<&HostFormTemplate::Property>(name); }
    void SetProperty(const QString& name, const QVariant& value) override {
        forward<&HostFormTemplate::SetProperty>(name, value);
    }
    HostControlTemplates* ControlTemplates() override { return forward<&HostFormTemplate::ControlTemplates>(); }
};

class RComponentList final : public Remote<HostComponentList> {
public:
    using Remote::Remote;
    long Count() const override { return forward<&HostComponentList::Count>(); }
    // &HostComponentList::Item alone is ambiguous between the two overloads, so each overload is
    // forwarded through its own constant, one by position and one by name.
    HostComponent* Item(long index) override { return forward<kComponentAt>(index); }
    HostComponent* Item(const QString& name) override { return forward<kComponentNamed>(name); }
};

class RProject final : public Remote<HostProject> {
public:
    using Remote::Remote;
    HostFormTemplate* AddFormTemplate() override { return forward<&HostProject::AddFormTemplate>(); }
    HostComponentList* CurrentComponents() override { return forward<&HostProject::CurrentComponents>(); }
    HostComponentList* AllComponents() override { return forward<&HostProject::AllComponents>(); }
    QString ProjectFileName() const override { return forward<&HostProject::ProjectFileName>(); }
};

class RWindows final : public Remote<HostWindows> {
public:
    using Remote::Remote;
    WindowHandle FindWindow(const QString& className, const QString& title) override {
        return forward<&HostWindows::FindWindow>(className, title);
    }
    WindowHandle GetWindow(WindowHandle window, unsigned relation) override {
        return forward<&HostWindows::GetWindow>(window, relation);
    }
    QString GetWindowText(WindowHandle window, int size) override {
        return forward<&HostWindows::GetWindowText>(window, size);
    }
    QString GetClassName(WindowHandle window, int size) override {
        return forward<&HostWindows::GetClassName>(window, size);
    }
    bool BringWindowToTop(WindowHandle window) override { return forward<&HostWindows::BringWindowToTop>(window); }
    bool ShowWindow(WindowHandle window, int command) override {
        return forward<&HostWindows::ShowWindow>(window, command);
    }
    bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                      unsigned flags) override {
        return forward<&HostWindows::SetWindowPos>(window, insertAfter, x, y, cx, cy, flags);
    }
    bool GetWindowPlacement(WindowHandle window, WindowPlacement* placement) override {
        return forward<&HostWindows::GetWindowPlacement>(window, placement);
    }
    QRect WorkArea() override { return forward<&HostWindows::WorkArea>(); }
    MenuHandle GetMenu(WindowHandle window) override { return forward<&HostWindows::GetMenu>(window); }
    MenuHandle GetSubMenu(MenuHandle menu, int position) override {
        return forward<&HostWindows::GetSubMenu>(menu, position);
    }
    int GetMenuItemCount(MenuHandle menu) override { return forward<&HostWindows::GetMenuItemCount>(menu); }
    bool ModifyMenu(MenuHandle menu, unsigned position, unsigned flags, quint64 newId, const QString& text) override {
        return forward<&HostWindows::ModifyMenu>(menu, position, flags, newId, text);
    }
    void SendKeys(const QString& keys, bool wait) override { forward<&HostWindows::SendKeys>(keys, wait); }
    // Forwarded like the rest, so the add-in gets the value from the host's side, not from
    // codeWindowClass() in this process.
    QString CodeWindowClass() const override { return forward<&HostWindows::CodeWindowClass>(); }
};

class RIde final : public Remote<IdeHelper> {
public:
    using Remote::Remote;
    void ProgressBegin() override { forward<&IdeHelper::ProgressBegin>(); }
    void ProgressText(const QString& text) override { forward<&IdeHelper::ProgressText>(text); }
    void ProgressPercent(int percent) override { forward<&IdeHelper::ProgressPercent>(percent); }
    void ProgressFinish() override { forward<&IdeHelper::ProgressFinish>(); }
    void ProgressRelease() override { forward<&IdeHelper::ProgressRelease>(); }
    void InsertCode(const QString& code, HostComponent* component) override {
        forward<&IdeHelper::InsertCode>(code, component);
    }
    void ShowCode(const QString& component, const QString& procedureHeader) override {
        forward<&IdeHelper::ShowCode>(component, procedureHeader);
    }
    WindowHandle HostMainWindowHandle() override { return forward<&IdeHelper::HostMainWindowHandle>(); }
    WindowHandle LeftToolWindowHandle() override { return forward<&IdeHelper::LeftToolWindowHandle>(); }
    WindowHandle UpperRightWindowHandle() override { return forward<&IdeHelper::UpperRightWindowHandle>(); }
    WindowHandle LowerRightWindowHandle() override { return forward<&IdeHelper::LowerRightWindowHandle>(); }
};

class RPaths final : public Remote<PathHelper> {
public:
    using Remote::Remote;
    QString JoinPath(const QString& folder, const QString& fileName) override {
        return forward<&PathHelper::JoinPath>(folder, fileName);
    }
    QString TempFilePath() override { return forward<&PathHelper::TempFilePath>(); }
};

// The add-in's windows live in its own process: they are prepared here, placed over the middle of
// the host's work area as the host places them.
class LocalForms final : public FormHelper {
public:
    // The window functions are borrowed, not owned.
    explicit LocalForms(HostWindows* windows) : windows_(windows) {}
    // Left empty, because only finishing places the window.
    void FormPrepare(QWidget*) override {}
    // Each call asks the host for its work area, so the position follows the host's current screen
    // layout.
    void FormFinish(QWidget* window) override {
        // A null window is skipped. A window already positioned with move (Qt then sets WA_Moved)
        // also keeps its place.
        if (!window || window->testAttribute(Qt::WA_Moved))
            return;
        // The host's own rule, applied on this side: the window lives in the add-in's process.
        window->move(finishedFormPosition(windows_->WorkArea(), window->size()));
    }
    // Always throws errNoSuchMember, because this preview is not served across processes.
    void PreviewAbout(const QString&, const QString&, const QString&, int, QWidget*) override {
        throw HostError(vb::errNoSuchMember,
                        QStringLiteral("Object doesn't support this property or method (PreviewAbout out of process)"));
    }

private:
    // The RInstance that creates this object passes in its own Windows() proxy.
    HostWindows* windows_;
};

class RInstance final : public Remote<HostInstance> {
public:
    using Remote::Remote;
    HostSubMenu* AddInMenu() override { return forward<&HostInstance::AddInMenu>(); }
    HostProject* ActiveProject() override { return forward<&HostInstance::ActiveProject>(); }
    HostFileEvents* FileEventSource() override { return forward<&HostInstance::FileEventSource>(); }
    HostWindows* Windows() override { return forward<&HostInstance::Windows>(); }
    IdeHelper* Ide() override { return forward<&HostInstance::Ide>(); }
    // Not forwarded. The first call builds a LocalForms over the host's window functions, and
    // later calls return that same object.
    FormHelper* Forms() override {
        if (!forms_)
            forms_ = std::make_unique<LocalForms>(Windows());
        return forms_.get();
    }
    PathHelper* Paths() override { return forward<&HostInstance::Paths>(); }

private:
    // Empty until Forms is first called, and destroyed with this proxy.
    std::unique_ptr<LocalForms> forms_;
};

// Gives one plain function per proxy type, so makeProxy's table can hold them all as the same
// function-pointer type.
template <class P> RemoteObject* make(AddInEnd* end, const QString& path) {
    return new P(end, path);
}

} // namespace

AddInEnd::AddInEnd(const QDBusConnection& connection, AddIn* object)
    : Peer(connection, Side::AddIn, addInToHostTimeoutMs()), object_(object) {
    // lend serves the object and returns its path. HostEnd::addIn looks the add-in up at
    // kAddInObjectPath, so any other path would leave it unreachable, and construction fails
    // instead.
    const QDBusObjectPath path = lend(object_);
    if (path.path() != QLatin1String(kAddInObjectPath))
        throw HostError(kWireErrorNumber, QStringLiteral("The add-in object could not be served"));
}

AddInEnd::~AddInEnd() {
    // Proxies are released here, while this derived end still exists, before Peer's destructor
    // runs.
    releaseProxies();
}

void AddInEnd::notifyDisconnected() {
    // Only from the outermost event loop: quitting inside a nested one (a call still waiting for
    // the host) would end that wait too.
    QTimer::singleShot(0, this, [this] { // not after this end is gone
        // Inside a nested loop (level 2 or more), re-posting retries on each pass until control is
        // back in the outermost exec at level 1.
        if (QThread::currentThread()->loopLevel() > 1) {
            notifyDisconnected();
            return;
        }
        // With no callback set, disconnected() still reports the disconnection, but nothing else
        // happens.
        if (onDisconnected_)
            onDisconnected_();
    });
}

RemoteObject* AddInEnd::makeProxy(const QString& kind, const QString& path) {
    using Maker = RemoteObject* (*)(AddInEnd*, const QString&);
    // Built once on first use. Each kind name the host can send maps to its proxy class; for
    // example, HostWindows' kind name gives an RWindows.
    static const QHash<QString, Maker> makers = {
        {QLatin1String(Kind<HostInstance>::name), &make<RInstance>},
        {QLatin1String(Kind<HostSubMenu>::name), &make<RSubMenu>},
        {QLatin1String(Kind<HostMenuItems>::name), &make<RMenuItems>},
        {QLatin1String(Kind<HostMenuLine>::name), &make<RMenuLine>},
        {QLatin1String(Kind<HostFileEvents>::name), &make<RFileEvents>},
        {QLatin1String(Kind<HostProject>::name), &make<RProject>},
        {QLatin1String(Kind<HostComponentList>::name), &make<RComponentList>},
        {QLatin1String(Kind<HostComponent>::name), &make<RComponent>},
        {QLatin1String(Kind<HostFormTemplate>::name), &make<RForm>},
        {QLatin1String(Kind<HostControlTemplates>::name), &make<RControlTemplates>},
        {QLatin1String(Kind<HostControlTemplate>::name), &make<RControl>},
        {QLatin1String(Kind<HostWindows>::name), &make<RWindows>},
        {QLatin1String(Kind<IdeHelper>::name), &make<RIde>},
        {QLatin1String(Kind<PathHelper>::name), &make<RPaths>},
    };
    // value returns a null Maker for a kind missing from the table, so an unknown kind yields
    // nullptr instead of a proxy.
    const Maker maker = makers.value(kind);
    return maker ? maker(this, path) : nullptr;
}

// Only calls on the add-in object are screened here. Every other kind, and every other add-in
// member, goes straight to Peer::dispatch.
QVariantList AddInEnd::dispatch(const QString& kind, void* object, const QString& member, const QVariantList& args) {
    if (kind == QLatin1String(Kind<AddIn>::name)) {
        // With no argument, args.value(0) is an empty QVariant, which fails the type test and
        // passes through unchecked. Only an object path equal to kNullObjectPath is refused, with
        // errObjectNotSet.
        if (member == QLatin1String(nameOf<AddIn, &AddIn::ConnectAddIn>())) {
            // The add-in's code takes the instance for granted: Nothing is refused before it runs.
            if (args.value(0).userType() == qMetaTypeId<QDBusObjectPath>()
                && args.value(0).value<QDBusObjectPath>().path() == QLatin1String(kNullObjectPath))
                throw vb::VbError(vb::errObjectNotSet, QStringLiteral("%1 (ConnectAddIn was given Nothing)")
                                                           .arg(vb::errorDescription(vb::errObjectNotSet)));
        } else if (member == QLatin1String(nameOf<AddIn, &AddIn::DisconnectAddIn>())) {
            // Set before the call runs, so the flag is true even when DisconnectAddIn throws. From
            // then on, serveAddIn's watch timer no longer treats a lost connection as the host
            // going away.
            disconnected_ = true;
            // Told once the answer has left, whatever DisconnectAddIn did (scheduled afterwards:
            // ending the program while DisconnectAddIn still talks to the host would cut it short).
            struct Later {
                AddInEnd* end;
                // Runs when this branch is left, by return or by exception, after Peer::dispatch
                // has produced its result. It only posts the notice, so the callback runs later
                // from the event loop.
                ~Later() { end->notifyDisconnected(); }
            } later{this};
            return Peer::dispatch(kind, object, member, args);
        }
    }
    // ConnectAddIn with a real instance, and every other call, ends here.
    return Peer::dispatch(kind, object, member, args);
}

// ---- The program's serving loop --------------------------------------------------------------

int serveAddIn(const QString& address, AddIn* object) {
    // A failed connection is printed and replaced by an unnamed connection, which is not
    // connected, so the check below returns 1.
    QDBusConnection connection = [&] {
        try {
            return connectToHost(address, addInToHostTimeoutMs());
        } catch (const HostError& e) {
            std::fprintf(stderr, "%s\n", e.description().toLocal8Bit().constData());
            return QDBusConnection(QString());
        }
    }();
    if (!connection.isConnected())
        return 1;

    // Null when the program runs under a plain QCoreApplication; each use of app below checks for
    // that.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // While connected, closing the add-in's last window does not end the program: the host may
    // open it again from its menu.
    if (app)
        app->setQuitOnLastWindowClosed(false);
    // Without a QApplication there are no widgets, so no window counts as open. Otherwise, any
    // visible top-level widget counts.
    auto anyWindowOpen = [] {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return false;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                return true;
        return false;
    };
    {
        // Scoped so the end, and the proxies it releases, are gone before the connection is
        // dropped below.
        AddInEnd end(connection, object);
        try {
            // Tells the host that the add-in object is served (HostEnd::onReady then sets its
            // ready flag). If this cannot be sent, the program ends with status 1.
            announceReady(connection, QLatin1String(kReadyPath), QLatin1String(kBindingInterface),
                          QStringLiteral("Ready"), addInToHostTimeoutMs());
        } catch (const HostError& e) {
            std::fprintf(stderr, "Cannot reach the host at %s: %s\n", address.toLocal8Bit().constData(),
                         e.description().toLocal8Bit().constData());
            return 1;
        }
        // With no visible window the program quits at once. With windows open, turning Qt's
        // quit-on-last-window rule back on makes it quit when the last one closes.
        end.setOnDisconnected([&] {
            // After disconnection the program lives on only while one of its windows is open.
            if (!anyWindowOpen())
                QCoreApplication::quit();
            else if (app)
                app->setQuitOnLastWindowClosed(true);
        });
        // The host gone (ended or crashed) ends the program; its windows close as at any end.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // A dropped connection with no DisconnectAddIn before it means the host ended or
            // crashed. After a proper disconnection this check does nothing, and the open windows
            // decide when the program ends.
            if (!end.isConnected() && !end.disconnected()) {
                // closeAllWindows needs widgets, so it runs only under a QApplication.
                if (app)
                    QApplication::closeAllWindows();
                QCoreApplication::quit();
            }
        });
        // The 250 ms period bounds how long the program outlives a vanished host.
        watch.start(250);
        // Runs until one of the quit paths above fires.
        QCoreApplication::exec();
    }
    // The end has been destroyed by now, so the peer connection is dropped by its name.
    QDBusConnection::disconnectFromPeer(connection.name());
    // Both normal ends return 0: the host disconnecting the add-in and the host going away.
    return 0;
}

} // namespace host::wire
