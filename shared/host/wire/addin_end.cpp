#include "shared/host/wire/addin_end.h"

#include "shared/host/helpers.h"

#include <QApplication>
#include <QDBusObjectPath>
#include <QRect>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace host::wire {

namespace {

// ---- Reading replies --------------------------------------------------------------------------

qint64 intAt(const QVariantList& r, int i, const char* member) {
    bool ok = false;
    const qint64 v = r.value(i).toLongLong(&ok);
    if (!ok)
        badReply(QLatin1String(member));
    return v;
}

QString stringAt(const QVariantList& r, int i, const char* member) {
    if (i >= r.size() || r[i].typeId() != QMetaType::QString)
        badReply(QLatin1String(member));
    return r[i].toString();
}

bool boolAt(const QVariantList& r, int i, const char* member) {
    if (i >= r.size() || r[i].typeId() != QMetaType::Bool)
        badReply(QLatin1String(member));
    return r[i].toBool();
}

QDBusObjectPath pathAt(const QVariantList& r, int i, const char* member) {
    if (i >= r.size() || r[i].userType() != qMetaTypeId<QDBusObjectPath>())
        badReply(QLatin1String(member));
    return r[i].value<QDBusObjectPath>();
}

// The proxy for an object reference in a reply, as the interface the member promises.
template <class T> T* objectAt(AddInEnd* end, const QVariantList& r, int i, const char* member) {
    const QDBusObjectPath path = pathAt(r, i, member);
    void* p = end->proxy(path);
    if (!p)
        return nullptr;
    // Proxies are stored as RemoteObject*; the cross-cast finds the interface asked for.
    T* object = dynamic_cast<T*>(static_cast<RemoteObject*>(p));
    if (!object)
        badReply(QLatin1String(member));
    return object;
}

QVariant refArg(AddInEnd* end, const void* object, const QString& path) {
    if (object && path.isEmpty())
        throw vb::VbError(vb::errTypeMismatch, QStringLiteral("The object does not belong to the host"));
    (void)end;
    return QVariant::fromValue(QDBusObjectPath(path));
}

// ---- The host's objects -----------------------------------------------------------------------

class RMenuItems;

class RMenuLine final : public RemoteObject, public HostMenuLine {
public:
    using RemoteObject::RemoteObject;
    QString Caption() const override { return stringAt(call(QStringLiteral("Caption")), 0, "Caption"); }
    HostMenuItems* Parent() override;
    long ConnectEvents(EventHandler* handler) override {
        const QDBusObjectPath path = end()->lend(QStringLiteral("Handler"), handler);
        return long(intAt(call(QStringLiteral("ConnectEvents"), {QVariant::fromValue(path)}), 0, "ConnectEvents"));
    }
    void DisconnectEvents(long id) override { call(QStringLiteral("DisconnectEvents"), {qint64(id)}); }
    QString HelpFilePath() const override {
        return stringAt(call(QStringLiteral("HelpFilePath")), 0, "HelpFilePath");
    }
    void SetHelpFilePath(const QString& path) override { call(QStringLiteral("SetHelpFilePath"), {path}); }
    long HelpContextNumber() const override {
        return long(intAt(call(QStringLiteral("HelpContextNumber")), 0, "HelpContextNumber"));
    }
    void SetHelpContextNumber(long topic) override { call(QStringLiteral("SetHelpContextNumber"), {qint64(topic)}); }
};

class RSubMenu final : public RemoteObject, public HostSubMenu {
public:
    using RemoteObject::RemoteObject;
    QString Caption() const override { return stringAt(call(QStringLiteral("Caption")), 0, "Caption"); }
    HostMenuItems* Parent() override {
        return objectAt<HostMenuItems>(end(), call(QStringLiteral("Parent")), 0, "Parent");
    }
    HostMenuItems* MenuItems() override {
        return objectAt<HostMenuItems>(end(), call(QStringLiteral("MenuItems")), 0, "MenuItems");
    }
};

class RMenuItems final : public RemoteObject, public HostMenuItems {
public:
    using RemoteObject::RemoteObject;
    HostMenuLine* Add(const QString& caption) override {
        return objectAt<HostMenuLine>(end(), call(QStringLiteral("Add"), {caption}), 0, "Add");
    }
    HostSubMenu* AddSubMenu(const QString& caption) override {
        return objectAt<HostSubMenu>(end(), call(QStringLiteral("AddSubMenu"), {caption}), 0, "AddSubMenu");
    }
    void Remove(HostMenuEntry* item) override {
        call(QStringLiteral("Remove"), {refArg(end(), item, end()->pathOf(item))});
    }
    long Count() const override { return long(intAt(call(QStringLiteral("Count")), 0, "Count")); }
    HostMenuEntry* Item(long index) override {
        return objectAt<HostMenuEntry>(end(), call(QStringLiteral("Item"), {qint64(index)}), 0, "Item");
    }
};

HostMenuItems* RMenuLine::Parent() {
    return objectAt<HostMenuItems>(end(), call(QStringLiteral("Parent")), 0, "Parent");
}

class RFileEvents final : public RemoteObject, public HostFileEvents {
public:
    using RemoteObject::RemoteObject;
    long ConnectEvents(EventHandler* handler) override {
        const QDBusObjectPath path = end()->lend(QStringLiteral("Handler"), handler);
        return long(intAt(call(QStringLiteral("ConnectEvents"), {QVariant::fromValue(path)}), 0, "ConnectEvents"));
    }
    void DisconnectEvents(long id) override { call(QStringLiteral("DisconnectEvents"), {qint64(id)}); }
};

class RComponent : public RemoteObject, public virtual HostComponent {
public:
    using RemoteObject::RemoteObject;
    QString Name() const override { return stringAt(call(QStringLiteral("Name")), 0, "Name"); }
};

class RControl final : public RemoteObject, public HostControlTemplate {
public:
    using RemoteObject::RemoteObject;
    QString ClassName() const override { return stringAt(call(QStringLiteral("ClassName")), 0, "ClassName"); }
    QVariant Property(const QString& name) const override {
        return fromWireValue(call(QStringLiteral("Property"), {name}).value(0));
    }
    void SetProperty(const QString& name, const QVariant& value) override {
        call(QStringLiteral("SetProperty"), {name, toWireValue(value)});
    }
};

class RControlTemplates final : public RemoteObject, public HostControlTemplates {
public:
    using RemoteObject::RemoteObject;
    HostControlTemplate* Add(const QString& className) override {
        return objectAt<HostControlTemplate>(end(), call(QStringLiteral("Add"), {className}), 0, "Add");
    }
    long Count() const override { return long(intAt(call(QStringLiteral("Count")), 0, "Count")); }
    HostControlTemplate* Item(long index) override {
        return objectAt<HostControlTemplate>(end(), call(QStringLiteral("Item"), {qint64(index)}), 0, "Item");
    }
};

class RForm final : public RComponent, public HostFormTemplate {
public:
    using RComponent::RComponent;
    QString Name() const override { return RComponent::Name(); }
    void InsertFile(const QString& path) override { call(QStringLiteral("InsertFile"), {path}); }
    QVariant Property(const QString& name) const override {
        return fromWireValue(call(QStringLiteral("Property"), {name}).value(0));
    }
    void SetProperty(const QString& name, const QVariant& value) override {
        call(QStringLiteral("SetProperty"), {name, toWireValue(value)});
    }
    HostControlTemplates* ControlTemplates() override {
        return objectAt<HostControlTemplates>(end(), call(QStringLiteral("ControlTemplates")), 0, "ControlTemplates");
    }
};

class RComponentList final : public RemoteObject, public HostComponentList {
public:
    using RemoteObject::RemoteObject;
    long Count() const override { return long(intAt(call(QStringLiteral("Count")), 0, "Count")); }
    HostComponent* Item(long index) override {
        return objectAt<HostComponent>(end(), call(QStringLiteral("Item"), {qint64(index)}), 0, "Item");
    }
    HostComponent* Item(const QString& name) override {
        return objectAt<HostComponent>(end(), call(QStringLiteral("ItemByName"), {name}), 0, "Item");
    }
};

class RProject final : public RemoteObject, public HostProject {
public:
    using RemoteObject::RemoteObject;
    HostFormTemplate* AddFormTemplate() override {
        return objectAt<HostFormTemplate>(end(), call(QStringLiteral("AddFormTemplate")), 0, "AddFormTemplate");
    }
    HostComponentList* CurrentComponents() override {
        return objectAt<HostComponentList>(end(), call(QStringLiteral("CurrentComponents")), 0, "CurrentComponents");
    }
    HostComponentList* AllComponents() override {
        return objectAt<HostComponentList>(end(), call(QStringLiteral("AllComponents")), 0, "AllComponents");
    }
    QString ProjectFileName() const override {
        return stringAt(call(QStringLiteral("ProjectFileName")), 0, "ProjectFileName");
    }
};

class RWindows final : public RemoteObject, public HostWindows {
public:
    using RemoteObject::RemoteObject;
    WindowHandle FindWindow(const QString& className, const QString& title) override {
        return WindowHandle(intAt(call(QStringLiteral("FindWindow"), {className, title}), 0, "FindWindow"));
    }
    WindowHandle GetWindow(WindowHandle window, unsigned relation) override {
        return WindowHandle(
            intAt(call(QStringLiteral("GetWindow"), {qint64(window), qint64(relation)}), 0, "GetWindow"));
    }
    QString GetWindowText(WindowHandle window, int size) override {
        return stringAt(call(QStringLiteral("GetWindowText"), {qint64(window), qint64(size)}), 0, "GetWindowText");
    }
    QString GetClassName(WindowHandle window, int size) override {
        return stringAt(call(QStringLiteral("GetClassName"), {qint64(window), qint64(size)}), 0, "GetClassName");
    }
    bool BringWindowToTop(WindowHandle window) override {
        return boolAt(call(QStringLiteral("BringWindowToTop"), {qint64(window)}), 0, "BringWindowToTop");
    }
    bool ShowWindow(WindowHandle window, int command) override {
        return boolAt(call(QStringLiteral("ShowWindow"), {qint64(window), qint64(command)}), 0, "ShowWindow");
    }
    bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                      unsigned flags) override {
        return boolAt(call(QStringLiteral("SetWindowPos"), {qint64(window), qint64(insertAfter), qint64(x), qint64(y),
                                                            qint64(cx), qint64(cy), qint64(flags)}),
                      0, "SetWindowPos");
    }
    bool GetWindowPlacement(WindowHandle window, WindowPlacement* placement) override {
        const QVariantList r = call(QStringLiteral("GetWindowPlacement"), {qint64(window)});
        const bool ok = boolAt(r, 0, "GetWindowPlacement");
        if (placement) {
            placement->length = unsigned(intAt(r, 1, "GetWindowPlacement"));
            placement->showCmd = int(intAt(r, 2, "GetWindowPlacement"));
            placement->left = int(intAt(r, 3, "GetWindowPlacement"));
            placement->top = int(intAt(r, 4, "GetWindowPlacement"));
            placement->right = int(intAt(r, 5, "GetWindowPlacement"));
            placement->bottom = int(intAt(r, 6, "GetWindowPlacement"));
        }
        return ok;
    }
    QRect WorkArea() override {
        const QVariantList r = call(QStringLiteral("WorkArea"));
        return QRect(int(intAt(r, 0, "WorkArea")), int(intAt(r, 1, "WorkArea")), int(intAt(r, 2, "WorkArea")),
                     int(intAt(r, 3, "WorkArea")));
    }
    MenuHandle GetMenu(WindowHandle window) override {
        return MenuHandle(intAt(call(QStringLiteral("GetMenu"), {qint64(window)}), 0, "GetMenu"));
    }
    MenuHandle GetSubMenu(MenuHandle menu, int position) override {
        return MenuHandle(
            intAt(call(QStringLiteral("GetSubMenu"), {qint64(menu), qint64(position)}), 0, "GetSubMenu"));
    }
    int GetMenuItemCount(MenuHandle menu) override {
        return int(intAt(call(QStringLiteral("GetMenuItemCount"), {qint64(menu)}), 0, "GetMenuItemCount"));
    }
    bool ModifyMenu(MenuHandle menu, unsigned position, unsigned flags, quint64 newId, const QString& text) override {
        return boolAt(call(QStringLiteral("ModifyMenu"),
                           {qint64(menu), qint64(position), qint64(flags), qint64(newId), text}),
                      0, "ModifyMenu");
    }
    void SendKeys(const QString& keys, bool wait) override { call(QStringLiteral("SendKeys"), {keys, wait}); }
    QString CodeWindowClass() const override {
        return stringAt(call(QStringLiteral("CodeWindowClass")), 0, "CodeWindowClass");
    }
};

class RIde final : public RemoteObject, public IdeHelper {
public:
    using RemoteObject::RemoteObject;
    void ProgressBegin() override { call(QStringLiteral("ProgressBegin")); }
    void ProgressText(const QString& text) override { call(QStringLiteral("ProgressText"), {text}); }
    void ProgressPercent(int percent) override { call(QStringLiteral("ProgressPercent"), {qint64(percent)}); }
    void ProgressFinish() override { call(QStringLiteral("ProgressFinish")); }
    void ProgressRelease() override { call(QStringLiteral("ProgressRelease")); }
    void InsertCode(const QString& code, HostComponent* component) override {
        call(QStringLiteral("InsertCode"), {code, refArg(end(), component, end()->pathOf(component))});
    }
    WindowHandle HostMainWindowHandle() override { return handle("HostMainWindowHandle"); }
    WindowHandle LeftToolWindowHandle() override { return handle("LeftToolWindowHandle"); }
    WindowHandle UpperRightWindowHandle() override { return handle("UpperRightWindowHandle"); }
    WindowHandle LowerRightWindowHandle() override { return handle("LowerRightWindowHandle"); }

private:
    WindowHandle handle(const char* member) const {
        return WindowHandle(intAt(call(QLatin1String(member)), 0, member));
    }
};

class RPaths final : public RemoteObject, public PathHelper {
public:
    using RemoteObject::RemoteObject;
    QString JoinPath(const QString& folder, const QString& fileName) override {
        return stringAt(call(QStringLiteral("JoinPath"), {folder, fileName}), 0, "JoinPath");
    }
    QString TempFilePath() override { return stringAt(call(QStringLiteral("TempFilePath")), 0, "TempFilePath"); }
};

// The add-in's windows live in its own process: they are prepared here, placed over the middle of
// the host's work area as the host places them.
class LocalForms final : public FormHelper {
public:
    explicit LocalForms(HostWindows* windows) : windows_(windows) {}
    void FormPrepare(QWidget*) override {}
    void FormFinish(QWidget* window) override {
        if (!window || window->testAttribute(Qt::WA_Moved))
            return;
        const QRect area = windows_->WorkArea();
        const QSize size = window->size();
        window->move(area.left() + (area.width() - size.width()) / 2,
                     area.top() + (area.height() - size.height()) / 2);
    }
    void PreviewAbout(const QString&, const QString&, const QString&, int, QWidget*) override {
        throw HostError(vb::errNoSuchMember,
                        QStringLiteral("Object doesn't support this property or method (PreviewAbout out of process)"));
    }

private:
    HostWindows* windows_;
};

class RInstance final : public RemoteObject, public HostInstance {
public:
    using RemoteObject::RemoteObject;
    HostSubMenu* AddInMenu() override {
        return objectAt<HostSubMenu>(end(), call(QStringLiteral("AddInMenu")), 0, "AddInMenu");
    }
    HostProject* ActiveProject() override {
        return objectAt<HostProject>(end(), call(QStringLiteral("ActiveProject")), 0, "ActiveProject");
    }
    HostFileEvents* FileEventSource() override {
        return objectAt<HostFileEvents>(end(), call(QStringLiteral("FileEventSource")), 0, "FileEventSource");
    }
    HostWindows* Windows() override {
        return objectAt<HostWindows>(end(), call(QStringLiteral("Windows")), 0, "Windows");
    }
    IdeHelper* Ide() override { return objectAt<IdeHelper>(end(), call(QStringLiteral("Ide")), 0, "Ide"); }
    FormHelper* Forms() override {
        if (!forms_)
            forms_ = std::make_unique<LocalForms>(Windows());
        return forms_.get();
    }
    PathHelper* Paths() override { return objectAt<PathHelper>(end(), call(QStringLiteral("Paths")), 0, "Paths"); }

private:
    std::unique_ptr<LocalForms> forms_;
};

template <class P> RemoteObject* make(AddInEnd* end, const QString& path, std::function<void()>* release) {
    auto* p = new P(end, path);
    *release = [p] { delete p; };
    return p;
}

} // namespace

AddInEnd::AddInEnd(const QDBusConnection& connection, AddIn* object)
    : Peer(connection, addInToHostTimeoutMs()), object_(object) {
    const QDBusObjectPath path = lend(QStringLiteral("AddIn"), object_);
    if (path.path() != QLatin1String(kAddInObjectPath))
        throw HostError(kWireErrorNumber, QStringLiteral("The add-in object could not be served"));
}

AddInEnd::~AddInEnd() {
    releaseProxies();
}

void AddInEnd::notifyDisconnected() {
    // Only from the outermost event loop: quitting inside a nested one (a call still waiting for
    // the host) would end that wait too.
    QTimer::singleShot(0, this, [this] { // not after this end is gone
        if (QThread::currentThread()->loopLevel() > 1) {
            notifyDisconnected();
            return;
        }
        if (onDisconnected_)
            onDisconnected_();
    });
}

template <class T> T* AddInEnd::requiredObject(const QVariantList& args, int index, const char* member) {
    // The add-in's code takes an object here for granted: the null object is refused before it runs.
    void* p = proxy(argPath(args, index));
    if (!p)
        throw vb::VbError(vb::errObjectNotSet,
                          QStringLiteral("%1 (%2 was given Nothing)")
                              .arg(vb::errorDescription(vb::errObjectNotSet), QLatin1String(member)));
    auto* object = dynamic_cast<T*>(static_cast<RemoteObject*>(p));
    if (!object)
        throw vb::VbError(vb::errTypeMismatch, QStringLiteral("The host's object of another kind was given to %1")
                                                   .arg(QLatin1String(member)));
    return object;
}

void* AddInEnd::makeProxy(const QString& kind, const QString& path, std::function<void()>* release) {
    // Stored as RemoteObject*; objectAt() cross-casts to the interface a member promises.
    static const QHash<QString, RemoteObject* (*)(AddInEnd*, const QString&, std::function<void()>*)> makers = {
        {QStringLiteral("Instance"), &make<RInstance>},
        {QStringLiteral("SubMenu"), &make<RSubMenu>},
        {QStringLiteral("MenuItems"), &make<RMenuItems>},
        {QStringLiteral("MenuLine"), &make<RMenuLine>},
        {QStringLiteral("FileEvents"), &make<RFileEvents>},
        {QStringLiteral("Project"), &make<RProject>},
        {QStringLiteral("ComponentList"), &make<RComponentList>},
        {QStringLiteral("Component"), &make<RComponent>},
        {QStringLiteral("Form"), &make<RForm>},
        {QStringLiteral("ControlTemplates"), &make<RControlTemplates>},
        {QStringLiteral("Control"), &make<RControl>},
        {QStringLiteral("Windows"), &make<RWindows>},
        {QStringLiteral("Ide"), &make<RIde>},
        {QStringLiteral("Paths"), &make<RPaths>},
    };
    const auto maker = makers.value(kind);
    return maker ? static_cast<void*>(maker(this, path, release)) : nullptr;
}

QVariantList AddInEnd::dispatch(const QString& kind, void* object, const QString& member, const QVariantList& args) {
    if (kind == QLatin1String("AddIn")) {
        auto* addIn = static_cast<AddIn*>(object);
        if (member == QLatin1String("ConnectAddIn")) {
            auto* instance = requiredObject<HostInstance>(args, 0, "ConnectAddIn");
            addIn->ConnectAddIn(instance);
            return {};
        }
        if (member == QLatin1String("DisconnectAddIn")) {
            const int mode = int(argInt(args, 0));
            disconnected_ = true;
            // Told once the answer has left, whatever DisconnectAddIn did (scheduled afterwards:
            // ending the program while DisconnectAddIn still talks to the host would cut it short).
            struct Later {
                AddInEnd* end;
                ~Later() { end->notifyDisconnected(); }
            } later{this};
            addIn->DisconnectAddIn(mode);
            return {};
        }
    } else if (kind == QLatin1String("Handler")) {
        auto* handler = static_cast<EventHandler*>(object);
        if (member == QLatin1String("AfterClick")) {
            handler->AfterClick();
            return {};
        }
        if (member == QLatin1String("AfterAddFile")) {
            handler->AfterAddFile(argString(args, 0));
            return {};
        }
    }
    throw vb::VbError(vb::errNoSuchMember,
                      QStringLiteral("Object doesn't support this property or method (%1.%2)").arg(kind, member));
}

// ---- The program's serving loop --------------------------------------------------------------

int serveAddIn(const QString& address, AddIn* object) {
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

    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // While connected, closing the add-in's last window does not end the program: the host may
    // open it again from its menu.
    if (app)
        app->setQuitOnLastWindowClosed(false);
    auto anyWindowOpen = [] {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return false;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                return true;
        return false;
    };
    {
        AddInEnd end(connection, object);
        try {
            announceReady(connection, QLatin1String(kReadyPath), QLatin1String(kBindingInterface),
                          QStringLiteral("Ready"), addInToHostTimeoutMs());
        } catch (const HostError& e) {
            std::fprintf(stderr, "Cannot reach the host at %s: %s\n", address.toLocal8Bit().constData(),
                         e.description().toLocal8Bit().constData());
            return 1;
        }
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
            if (!end.isConnected() && !end.disconnected()) {
                if (app)
                    QApplication::closeAllWindows();
                QCoreApplication::quit();
            }
        });
        watch.start(250);
        QCoreApplication::exec();
    }
    QDBusConnection::disconnectFromPeer(connection.name());
    return 0;
}

} // namespace host::wire
