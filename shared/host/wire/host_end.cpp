#include "shared/host/wire/host_end.h"

#include "shared/host/helpers.h"

#include <QDBusObjectPath>
#include <QRect>

namespace host::wire {

namespace {

const QString kAddInPath = QLatin1String(kAddInObjectPath);

[[noreturn]] void noSuchMember(const QString& kind, const QString& member) {
    throw vb::VbError(vb::errNoSuchMember,
                      QStringLiteral("Object doesn't support this property or method (%1.%2)").arg(kind, member));
}

// The add-in program's object, called as the host calls any add-in.
class RemoteAddIn final : public AddIn {
public:
    explicit RemoteAddIn(HostEnd* end) : end_(end) {}
    void ConnectAddIn(HostInstance* instance) override {
        end_->invoke(kAddInPath, QStringLiteral("ConnectAddIn"),
                     {QVariant::fromValue(end_->lend(QStringLiteral("Instance"), instance))},
                     hostToAddInShortTimeoutMs());
    }
    void DisconnectAddIn(int mode) override {
        end_->invoke(kAddInPath, QStringLiteral("DisconnectAddIn"), {mode}, hostToAddInShortTimeoutMs());
    }

private:
    HostEnd* end_;
};

// A handler the add-in connected to a menu line or to the file events.
class RemoteEventHandler final : public EventHandler {
public:
    RemoteEventHandler(HostEnd* end, QString path) : end_(end), path_(std::move(path)) {}
    void AfterClick() override { end_->invoke(path_, QStringLiteral("AfterClick")); }
    void AfterAddFile(const QString& fileName) override {
        end_->invoke(path_, QStringLiteral("AfterAddFile"), {fileName});
    }

private:
    HostEnd* end_;
    QString path_;
};

} // namespace

HostEnd::HostEnd(const QDBusConnection& connection, HostInstance* instance)
    : Peer(connection, hostToAddInTimeoutMs()), instance_(instance) {}

HostEnd::~HostEnd() {
    releaseProxies();
}

AddIn* HostEnd::addIn() {
    if (!addIn_)
        addIn_ = static_cast<AddIn*>(proxy(QDBusObjectPath(kAddInPath)));
    return addIn_;
}

void HostEnd::onReady() {
    ready_ = true;
    if (onReady_)
        onReady_();
}

void* HostEnd::makeProxy(const QString& kind, const QString& path, std::function<void()>* release) {
    if (kind == QLatin1String("AddIn")) {
        auto* p = new RemoteAddIn(this);
        *release = [p] { delete p; };
        return static_cast<AddIn*>(p);
    }
    if (kind == QLatin1String("Handler")) {
        auto* p = new RemoteEventHandler(this, path);
        *release = [p] { delete p; };
        return static_cast<EventHandler*>(p);
    }
    return nullptr;
}

QVariant HostEnd::componentRef(HostComponent* component) {
    if (auto* form = dynamic_cast<HostFormTemplate*>(component))
        return ref(QStringLiteral("Form"), form);
    return ref(QStringLiteral("Component"), component);
}

QVariant HostEnd::entryRef(HostMenuEntry* entry) {
    if (auto* line = dynamic_cast<HostMenuLine*>(entry))
        return ref(QStringLiteral("MenuLine"), line);
    if (auto* sub = dynamic_cast<HostSubMenu*>(entry))
        return ref(QStringLiteral("SubMenu"), sub);
    return ref(QStringLiteral("MenuLine"), nullptr);
}

EventHandler* HostEnd::handlerArg(const QVariantList& args, int index) {
    const QDBusObjectPath path = argPath(args, index);
    if (path.path() == QLatin1String("/o/null"))
        return nullptr; // the host's member refuses it as it does in process (91)
    if (kindOf(path.path()) != QLatin1String("Handler"))
        throw vb::VbError(vb::errTypeMismatch, QStringLiteral("An event handler was expected"));
    return static_cast<EventHandler*>(proxy(path));
}

HostComponent* HostEnd::componentArg(const QVariantList& args, int index) {
    const QDBusObjectPath path = argPath(args, index);
    if (path.path() == QLatin1String("/o/null"))
        return nullptr;
    QString kind;
    void* object = nullptr;
    if (!resolveLent(path.path(), &kind, &object))
        throw vb::VbError(vb::errAutomation, QStringLiteral("The object %1 is no longer available").arg(path.path()));
    if (kind == QLatin1String("Form"))
        return static_cast<HostFormTemplate*>(object);
    if (kind == QLatin1String("Component"))
        return static_cast<HostComponent*>(object);
    throw vb::VbError(vb::errTypeMismatch, QStringLiteral("A component was expected"));
}

QVariantList HostEnd::dispatch(const QString& kind, void* object, const QString& member, const QVariantList& args) {
    if (kind == QLatin1String("Instance"))
        return instanceCall(static_cast<HostInstance*>(object), member, args);
    if (kind == QLatin1String("SubMenu") || kind == QLatin1String("MenuLine") || kind == QLatin1String("MenuItems")
        || kind == QLatin1String("FileEvents"))
        return menuCall(kind, object, member, args);
    if (kind == QLatin1String("Windows"))
        return windowsCall(static_cast<HostWindows*>(object), member, args);
    if (kind == QLatin1String("Ide"))
        return ideCall(static_cast<IdeHelper*>(object), member, args);
    if (kind == QLatin1String("Paths"))
        return pathsCall(static_cast<PathHelper*>(object), member, args);
    return projectCall(kind, object, member, args);
}

QVariantList HostEnd::instanceCall(HostInstance* o, const QString& m, const QVariantList&) {
    if (m == QLatin1String("AddInMenu"))
        return out(QStringLiteral("SubMenu"), o->AddInMenu());
    if (m == QLatin1String("ActiveProject"))
        return out(QStringLiteral("Project"), o->ActiveProject());
    if (m == QLatin1String("FileEventSource"))
        return out(QStringLiteral("FileEvents"), o->FileEventSource());
    if (m == QLatin1String("Windows"))
        return out(QStringLiteral("Windows"), o->Windows());
    if (m == QLatin1String("Ide"))
        return out(QStringLiteral("Ide"), o->Ide());
    if (m == QLatin1String("Paths"))
        return out(QStringLiteral("Paths"), o->Paths());
    noSuchMember(QStringLiteral("Instance"), m);
}

QVariantList HostEnd::menuCall(const QString& kind, void* object, const QString& m, const QVariantList& a) {
    if (kind == QLatin1String("MenuItems")) {
        auto* o = static_cast<HostMenuItems*>(object);
        if (m == QLatin1String("Add"))
            return out(QStringLiteral("MenuLine"), o->Add(argString(a, 0)));
        if (m == QLatin1String("AddSubMenu"))
            return out(QStringLiteral("SubMenu"), o->AddSubMenu(argString(a, 0)));
        if (m == QLatin1String("Remove")) {
            const QDBusObjectPath path = argPath(a, 0);
            QString itemKind;
            void* item = nullptr;
            HostMenuEntry* entry = nullptr;
            if (resolveLent(path.path(), &itemKind, &item)) {
                if (itemKind == QLatin1String("MenuLine"))
                    entry = static_cast<HostMenuLine*>(item);
                else if (itemKind == QLatin1String("SubMenu"))
                    entry = static_cast<HostSubMenu*>(item);
            }
            if (!entry && path.path() != QLatin1String("/o/null"))
                throw vb::VbError(vb::errTypeMismatch, QStringLiteral("A menu entry was expected"));
            o->Remove(entry);
            return {};
        }
        if (m == QLatin1String("Count"))
            return {qint64(o->Count())};
        if (m == QLatin1String("Item"))
            return {entryRef(o->Item(long(argInt(a, 0))))};
    } else if (kind == QLatin1String("SubMenu")) {
        auto* o = static_cast<HostSubMenu*>(object);
        if (m == QLatin1String("Caption"))
            return {o->Caption()};
        if (m == QLatin1String("Parent"))
            return out(QStringLiteral("MenuItems"), o->Parent());
        if (m == QLatin1String("MenuItems"))
            return out(QStringLiteral("MenuItems"), o->MenuItems());
    } else if (kind == QLatin1String("MenuLine")) {
        auto* o = static_cast<HostMenuLine*>(object);
        if (m == QLatin1String("Caption"))
            return {o->Caption()};
        if (m == QLatin1String("Parent"))
            return out(QStringLiteral("MenuItems"), o->Parent());
        if (m == QLatin1String("ConnectEvents"))
            return {qint64(o->ConnectEvents(handlerArg(a, 0)))};
        if (m == QLatin1String("DisconnectEvents")) {
            o->DisconnectEvents(long(argInt(a, 0)));
            return {};
        }
        if (m == QLatin1String("HelpFilePath"))
            return {o->HelpFilePath()};
        if (m == QLatin1String("SetHelpFilePath")) {
            o->SetHelpFilePath(argString(a, 0));
            return {};
        }
        if (m == QLatin1String("HelpContextNumber"))
            return {qint64(o->HelpContextNumber())};
        if (m == QLatin1String("SetHelpContextNumber")) {
            o->SetHelpContextNumber(long(argInt(a, 0)));
            return {};
        }
    } else { // FileEvents
        auto* o = static_cast<HostFileEvents*>(object);
        if (m == QLatin1String("ConnectEvents"))
            return {qint64(o->ConnectEvents(handlerArg(a, 0)))};
        if (m == QLatin1String("DisconnectEvents")) {
            o->DisconnectEvents(long(argInt(a, 0)));
            return {};
        }
    }
    noSuchMember(kind, m);
}

QVariantList HostEnd::projectCall(const QString& kind, void* object, const QString& m, const QVariantList& a) {
    if (kind == QLatin1String("Project")) {
        auto* o = static_cast<HostProject*>(object);
        if (m == QLatin1String("AddFormTemplate"))
            return out(QStringLiteral("Form"), o->AddFormTemplate());
        if (m == QLatin1String("CurrentComponents"))
            return out(QStringLiteral("ComponentList"), o->CurrentComponents());
        if (m == QLatin1String("AllComponents"))
            return out(QStringLiteral("ComponentList"), o->AllComponents());
        if (m == QLatin1String("ProjectFileName"))
            return {o->ProjectFileName()};
    } else if (kind == QLatin1String("ComponentList")) {
        auto* o = static_cast<HostComponentList*>(object);
        if (m == QLatin1String("Count"))
            return {qint64(o->Count())};
        if (m == QLatin1String("Item"))
            return {componentRef(o->Item(long(argInt(a, 0))))};
        if (m == QLatin1String("ItemByName"))
            return {componentRef(o->Item(argString(a, 0)))};
    } else if (kind == QLatin1String("Component") || kind == QLatin1String("Form")) {
        HostComponent* component = kind == QLatin1String("Form")
                                        ? static_cast<HostComponent*>(static_cast<HostFormTemplate*>(object))
                                        : static_cast<HostComponent*>(object);
        if (m == QLatin1String("Name"))
            return {component->Name()};
        if (kind == QLatin1String("Form")) {
            auto* o = static_cast<HostFormTemplate*>(object);
            if (m == QLatin1String("InsertFile")) {
                o->InsertFile(argString(a, 0));
                return {};
            }
            if (m == QLatin1String("Property"))
                return {toWireValue(o->Property(argString(a, 0)))};
            if (m == QLatin1String("SetProperty")) {
                o->SetProperty(argString(a, 0), fromWireValue(a.value(1)));
                return {};
            }
            if (m == QLatin1String("ControlTemplates"))
                return out(QStringLiteral("ControlTemplates"), o->ControlTemplates());
        }
    } else if (kind == QLatin1String("ControlTemplates")) {
        auto* o = static_cast<HostControlTemplates*>(object);
        if (m == QLatin1String("Add"))
            return out(QStringLiteral("Control"), o->Add(argString(a, 0)));
        if (m == QLatin1String("Count"))
            return {qint64(o->Count())};
        if (m == QLatin1String("Item"))
            return out(QStringLiteral("Control"), o->Item(long(argInt(a, 0))));
    } else if (kind == QLatin1String("Control")) {
        auto* o = static_cast<HostControlTemplate*>(object);
        if (m == QLatin1String("ClassName"))
            return {o->ClassName()};
        if (m == QLatin1String("Property"))
            return {toWireValue(o->Property(argString(a, 0)))};
        if (m == QLatin1String("SetProperty")) {
            o->SetProperty(argString(a, 0), fromWireValue(a.value(1)));
            return {};
        }
    }
    noSuchMember(kind, m);
}

QVariantList HostEnd::windowsCall(HostWindows* o, const QString& m, const QVariantList& a) {
    auto handle = [&](int i) { return WindowHandle(argInt(a, i)); };
    if (m == QLatin1String("FindWindow"))
        return {qint64(o->FindWindow(argString(a, 0), argString(a, 1)))};
    if (m == QLatin1String("GetWindow"))
        return {qint64(o->GetWindow(handle(0), unsigned(argInt(a, 1))))};
    if (m == QLatin1String("GetWindowText"))
        return {o->GetWindowText(handle(0), int(argInt(a, 1)))};
    if (m == QLatin1String("GetClassName"))
        return {o->GetClassName(handle(0), int(argInt(a, 1)))};
    if (m == QLatin1String("BringWindowToTop"))
        return {o->BringWindowToTop(handle(0))};
    if (m == QLatin1String("ShowWindow"))
        return {o->ShowWindow(handle(0), int(argInt(a, 1)))};
    if (m == QLatin1String("SetWindowPos"))
        return {o->SetWindowPos(handle(0), handle(1), int(argInt(a, 2)), int(argInt(a, 3)), int(argInt(a, 4)),
                                int(argInt(a, 5)), unsigned(argInt(a, 6)))};
    if (m == QLatin1String("GetWindowPlacement")) {
        WindowPlacement p;
        const bool ok = o->GetWindowPlacement(handle(0), &p);
        return {ok, qint64(p.length), qint64(p.showCmd), qint64(p.left), qint64(p.top), qint64(p.right),
                qint64(p.bottom)};
    }
    if (m == QLatin1String("WorkArea")) {
        const QRect r = o->WorkArea();
        return {qint64(r.x()), qint64(r.y()), qint64(r.width()), qint64(r.height())};
    }
    if (m == QLatin1String("GetMenu"))
        return {qint64(o->GetMenu(handle(0)))};
    if (m == QLatin1String("GetSubMenu"))
        return {qint64(o->GetSubMenu(MenuHandle(argInt(a, 0)), int(argInt(a, 1))))};
    if (m == QLatin1String("GetMenuItemCount"))
        return {qint64(o->GetMenuItemCount(MenuHandle(argInt(a, 0))))};
    if (m == QLatin1String("ModifyMenu"))
        return {o->ModifyMenu(MenuHandle(argInt(a, 0)), unsigned(argInt(a, 1)), unsigned(argInt(a, 2)),
                              quint64(argInt(a, 3)), argString(a, 4))};
    if (m == QLatin1String("SendKeys")) {
        o->SendKeys(argString(a, 0), argBool(a, 1));
        return {};
    }
    if (m == QLatin1String("CodeWindowClass"))
        return {o->CodeWindowClass()};
    noSuchMember(QStringLiteral("Windows"), m);
}

QVariantList HostEnd::ideCall(IdeHelper* o, const QString& m, const QVariantList& a) {
    if (m == QLatin1String("ProgressBegin")) {
        o->ProgressBegin();
        return {};
    }
    if (m == QLatin1String("ProgressText")) {
        o->ProgressText(argString(a, 0));
        return {};
    }
    if (m == QLatin1String("ProgressPercent")) {
        o->ProgressPercent(int(argInt(a, 0)));
        return {};
    }
    if (m == QLatin1String("ProgressFinish")) {
        o->ProgressFinish();
        return {};
    }
    if (m == QLatin1String("ProgressRelease")) {
        o->ProgressRelease();
        return {};
    }
    if (m == QLatin1String("InsertCode")) {
        o->InsertCode(argString(a, 0), componentArg(a, 1));
        return {};
    }
    if (m == QLatin1String("HostMainWindowHandle"))
        return {qint64(o->HostMainWindowHandle())};
    if (m == QLatin1String("LeftToolWindowHandle"))
        return {qint64(o->LeftToolWindowHandle())};
    if (m == QLatin1String("UpperRightWindowHandle"))
        return {qint64(o->UpperRightWindowHandle())};
    if (m == QLatin1String("LowerRightWindowHandle"))
        return {qint64(o->LowerRightWindowHandle())};
    noSuchMember(QStringLiteral("Ide"), m);
}

QVariantList HostEnd::pathsCall(PathHelper* o, const QString& m, const QVariantList& a) {
    if (m == QLatin1String("JoinPath"))
        return {o->JoinPath(argString(a, 0), argString(a, 1))};
    if (m == QLatin1String("TempFilePath"))
        return {o->TempFilePath()};
    noSuchMember(QStringLiteral("Paths"), m);
}

} // namespace host::wire
