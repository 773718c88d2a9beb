#pragma once
// The host binding as it crosses the wire, described once: every kind of object (its name on the
// wire and which side lends it) and, per kind, its members. Both ends follow this description: the
// end that lends an object serves exactly the members listed for its kind, and the other end's
// proxies forward through the same entries, with the marshalling of arguments and results deduced
// from the member's own signature. This file knows no D-Bus; it knows the binding's C++ classes.
//
// Adding a member is one entry here plus its implementations (the hosts' and the proxy's one-line
// forward). A proxy that forwards a member not described here does not compile; one that answers a
// described member itself, without forwarding, fails the test that walks this description.
#include "shared/host/helpers.h"
#include "shared/host/host.h"
#include "shared/host/windows.h"
#include "shared/host/wire/peer.h"

#include <QDBusObjectPath>
#include <QRect>

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace host::wire {

// ---- Kinds --------------------------------------------------------------------------------------

template <class... T> struct TypeList {};

// The kind of an object of type T: its name in object paths and the side that lends it.
template <class T> struct Kind;
#define VBSUITE_WIRE_KIND(Type, Name, Lender)                                                                 \
    template <> struct Kind<Type> {                                                                            \
        static constexpr const char* name = Name;                                                              \
        static constexpr Side lentBy = Side::Lender;                                                           \
    }
VBSUITE_WIRE_KIND(AddIn, "AddIn", AddIn);
VBSUITE_WIRE_KIND(EventHandler, "Handler", AddIn);
VBSUITE_WIRE_KIND(HostInstance, "Instance", Host);
VBSUITE_WIRE_KIND(HostSubMenu, "SubMenu", Host);
VBSUITE_WIRE_KIND(HostMenuLine, "MenuLine", Host);
VBSUITE_WIRE_KIND(HostMenuItems, "MenuItems", Host);
VBSUITE_WIRE_KIND(HostFileEvents, "FileEvents", Host);
VBSUITE_WIRE_KIND(HostProject, "Project", Host);
VBSUITE_WIRE_KIND(HostComponentList, "ComponentList", Host);
VBSUITE_WIRE_KIND(HostFormTemplate, "Form", Host);
VBSUITE_WIRE_KIND(HostComponent, "Component", Host);
VBSUITE_WIRE_KIND(HostControlTemplates, "ControlTemplates", Host);
VBSUITE_WIRE_KIND(HostControlTemplate, "Control", Host);
VBSUITE_WIRE_KIND(HostWindows, "Windows", Host);
VBSUITE_WIRE_KIND(IdeHelper, "Ide", Host);
VBSUITE_WIRE_KIND(PathHelper, "Paths", Host);
#undef VBSUITE_WIRE_KIND

// Every kind. An object is lent as the first kind here that it is, so a more derived kind comes
// before its base (a form is lent as "Form", not as "Component"). HostMenuEntry is no kind of its
// own: an entry crosses as the line or sub-menu it is.
using Kinds = TypeList<AddIn, EventHandler, HostInstance, HostSubMenu, HostMenuLine, HostMenuItems, HostFileEvents,
                       HostProject, HostComponentList, HostFormTemplate, HostComponent, HostControlTemplates,
                       HostControlTemplate, HostWindows, IdeHelper, PathHelper>;

template <class F, class... K> void forEachKindIn(TypeList<K...>, F&& f) {
    (f(std::type_identity<K>{}), ...);
}
// Calls f(std::type_identity<K>{}) for every kind K, in the order of Kinds.
template <class F> void forEachKind(F&& f) {
    forEachKindIn(Kinds{}, std::forward<F>(f));
}

// ---- Members ------------------------------------------------------------------------------------

// One entry of the description: the member function M under its name on the wire.
template <auto M> struct Member {
    const char* name;
};

// The two Item members of a component list, told apart on the wire as "Item" and "ItemByName".
inline constexpr auto kComponentAt = static_cast<HostComponent* (HostComponentList::*)(long)>(&HostComponentList::Item);
inline constexpr auto kComponentNamed =
    static_cast<HostComponent* (HostComponentList::*)(const QString&)>(&HostComponentList::Item);

// Members<C>::all: the members of kind C that cross the wire. Members that a side answers by itself
// (HostInstance::Forms, whose windows live in the add-in's own process) are not listed.
template <class C> struct Members;

template <> struct Members<AddIn> {
    static constexpr auto all = std::tuple{Member<&AddIn::ConnectAddIn>{"ConnectAddIn"},
                                           Member<&AddIn::DisconnectAddIn>{"DisconnectAddIn"}};
};
template <> struct Members<EventHandler> {
    static constexpr auto all = std::tuple{Member<&EventHandler::AfterClick>{"AfterClick"},
                                           Member<&EventHandler::AfterAddFile>{"AfterAddFile"}};
};
template <> struct Members<HostInstance> {
    static constexpr auto all = std::tuple{
        Member<&HostInstance::AddInMenu>{"AddInMenu"}, Member<&HostInstance::ActiveProject>{"ActiveProject"},
        Member<&HostInstance::FileEventSource>{"FileEventSource"}, Member<&HostInstance::Windows>{"Windows"},
        Member<&HostInstance::Ide>{"Ide"}, Member<&HostInstance::Paths>{"Paths"}};
};
template <> struct Members<HostSubMenu> {
    static constexpr auto all = std::tuple{Member<&HostMenuEntry::Caption>{"Caption"},
                                           Member<&HostMenuEntry::Parent>{"Parent"},
                                           Member<&HostSubMenu::MenuItems>{"MenuItems"}};
};
template <> struct Members<HostMenuLine> {
    static constexpr auto all = std::tuple{
        Member<&HostMenuEntry::Caption>{"Caption"},
        Member<&HostMenuEntry::Parent>{"Parent"},
        Member<&HostMenuLine::ConnectEvents>{"ConnectEvents"},
        Member<&HostMenuLine::DisconnectEvents>{"DisconnectEvents"},
        Member<&HostMenuLine::HelpFilePath>{"HelpFilePath"},
        Member<&HostMenuLine::SetHelpFilePath>{"SetHelpFilePath"},
        Member<&HostMenuLine::HelpContextNumber>{"HelpContextNumber"},
        Member<&HostMenuLine::SetHelpContextNumber>{"SetHelpContextNumber"}};
};
template <> struct Members<HostMenuItems> {
    static constexpr auto all = std::tuple{
        Member<&HostMenuItems::Add>{"Add"}, Member<&HostMenuItems::AddSubMenu>{"AddSubMenu"},
        Member<&HostMenuItems::Remove>{"Remove"}, Member<&HostMenuItems::Count>{"Count"},
        Member<&HostMenuItems::Item>{"Item"}};
};
template <> struct Members<HostFileEvents> {
    static constexpr auto all = std::tuple{Member<&HostFileEvents::ConnectEvents>{"ConnectEvents"},
                                           Member<&HostFileEvents::DisconnectEvents>{"DisconnectEvents"}};
};
template <> struct Members<HostProject> {
    static constexpr auto all = std::tuple{
        Member<&HostProject::AddFormTemplate>{"AddFormTemplate"},
        Member<&HostProject::CurrentComponents>{"CurrentComponents"},
        Member<&HostProject::AllComponents>{"AllComponents"},
        Member<&HostProject::ProjectFileName>{"ProjectFileName"}};
};
template <> struct Members<HostComponentList> {
    static constexpr auto all = std::tuple{Member<&HostComponentList::Count>{"Count"}, Member<kComponentAt>{"Item"},
                                           Member<kComponentNamed>{"ItemByName"}};
};
template <> struct Members<HostComponent> {
    static constexpr auto all = std::tuple{Member<&HostComponent::Name>{"Name"}};
};
template <> struct Members<HostFormTemplate> {
    static constexpr auto all = std::tuple{
        Member<&HostComponent::Name>{"Name"}, Member<&HostFormTemplate::InsertFile>{"InsertFile"},
        Member<&HostFormTemplate::Property>{"Property"}, Member<&HostFormTemplate::SetProperty>{"SetProperty"},
        Member<&HostFormTemplate::ControlTemplates>{"ControlTemplates"}};
};
template <> struct Members<HostControlTemplates> {
    static constexpr auto all = std::tuple{Member<&HostControlTemplates::Add>{"Add"},
                                           Member<&HostControlTemplates::Count>{"Count"},
                                           Member<&HostControlTemplates::Item>{"Item"}};
};
template <> struct Members<HostControlTemplate> {
    static constexpr auto all = std::tuple{Member<&HostControlTemplate::ClassName>{"ClassName"},
                                           Member<&HostControlTemplate::Property>{"Property"},
                                           Member<&HostControlTemplate::SetProperty>{"SetProperty"}};
};
template <> struct Members<HostWindows> {
    static constexpr auto all = std::tuple{
        Member<&HostWindows::FindWindow>{"FindWindow"},
        Member<&HostWindows::GetWindow>{"GetWindow"},
        Member<&HostWindows::GetWindowText>{"GetWindowText"},
        Member<&HostWindows::GetClassName>{"GetClassName"},
        Member<&HostWindows::BringWindowToTop>{"BringWindowToTop"},
        Member<&HostWindows::ShowWindow>{"ShowWindow"},
        Member<&HostWindows::SetWindowPos>{"SetWindowPos"},
        Member<&HostWindows::GetWindowPlacement>{"GetWindowPlacement"},
        Member<&HostWindows::WorkArea>{"WorkArea"},
        Member<&HostWindows::GetMenu>{"GetMenu"},
        Member<&HostWindows::GetSubMenu>{"GetSubMenu"},
        Member<&HostWindows::GetMenuItemCount>{"GetMenuItemCount"},
        Member<&HostWindows::ModifyMenu>{"ModifyMenu"},
        Member<&HostWindows::SendKeys>{"SendKeys"},
        Member<&HostWindows::CodeWindowClass>{"CodeWindowClass"}};
};
template <> struct Members<IdeHelper> {
    static constexpr auto all = std::tuple{
        Member<&IdeHelper::ProgressBegin>{"ProgressBegin"},
        Member<&IdeHelper::ProgressText>{"ProgressText"},
        Member<&IdeHelper::ProgressPercent>{"ProgressPercent"},
        Member<&IdeHelper::ProgressFinish>{"ProgressFinish"},
        Member<&IdeHelper::ProgressRelease>{"ProgressRelease"},
        Member<&IdeHelper::InsertCode>{"InsertCode"},
        Member<&IdeHelper::ShowCode>{"ShowCode"},
        Member<&IdeHelper::HostMainWindowHandle>{"HostMainWindowHandle"},
        Member<&IdeHelper::LeftToolWindowHandle>{"LeftToolWindowHandle"},
        Member<&IdeHelper::UpperRightWindowHandle>{"UpperRightWindowHandle"},
        Member<&IdeHelper::LowerRightWindowHandle>{"LowerRightWindowHandle"}};
};
template <> struct Members<PathHelper> {
    static constexpr auto all =
        std::tuple{Member<&PathHelper::JoinPath>{"JoinPath"}, Member<&PathHelper::TempFilePath>{"TempFilePath"}};
};

// Calls f(Member<M>) for every member of kind C, in the order of the description.
template <class C, class F> void forEachMember(F&& f) {
    std::apply([&](const auto&... member) { (f(member), ...); }, Members<C>::all);
}

template <class C, auto M> constexpr bool isDescribed() {
    return []<class... E>(std::type_identity<std::tuple<E...>>) {
        return (std::is_same_v<E, Member<M>> || ...);
    }(std::type_identity<std::remove_cvref_t<decltype(Members<C>::all)>>{});
}

// The wire name of member M of kind C; a member not described does not compile.
template <class C, auto M> constexpr const char* nameOf() {
    static_assert(isDescribed<C, M>(), "this member of the binding is not in the wire's description");
    return std::get<Member<M>>(Members<C>::all).name;
}

// ---- Signatures ---------------------------------------------------------------------------------

template <class F> struct Signature;
template <class R, class C, class... P> struct Signature<R (C::*)(P...)> {
    using Result = R;
    using Params = TypeList<P...>;
    static constexpr std::size_t arity = sizeof...(P);
};
template <class R, class C, class... P> struct Signature<R (C::*)(P...) const> : Signature<R (C::*)(P...)> {};

template <class T> using Bare = std::remove_cvref_t<T>;

// ---- Values on the wire -------------------------------------------------------------------------

// The values of a call or of a reply, read in order. What is missing or of the wrong type is the
// caller's error in a call (13) and the wire's in a reply (badReply).
class Values {
public:
    Values(const QVariantList& list, bool reply, const char* member) : list_(list), reply_(reply), member_(member) {}
    const QVariant& next() {
        if (pos_ >= list_.size())
            fail();
        return list_[pos_++];
    }
    [[noreturn]] void fail() const {
        if (reply_)
            badReply(QLatin1String(member_));
        badArgument(pos_);
    }
    // A reply says exactly what the member promises, no more.
    void expectEnd() const {
        if (reply_ && pos_ != list_.size())
            badReply(QLatin1String(member_));
    }
    bool isReply() const { return reply_; }

private:
    const QVariantList& list_;
    bool reply_;
    const char* member_;
    int pos_ = 0;
};

// How one type of argument or result crosses: send/read on the calling side, take/pass/put on the
// serving side; readOut/putOut for arguments that carry a result back (WindowPlacement*).
template <class T, class = void> struct Codec;

template <class T> struct PlainCodec {
    using Stored = T;
    static T take(Peer& peer, Values& in) { return Codec<T>::read(peer, in); }
    static const T& pass(const T& v) { return v; }
    static void putOut(Peer&, QVariantList&, const T&) {}
    static void readOut(Peer&, Values&, const T&) {}
    static void put(Peer& peer, QVariantList& out, const T& v) { Codec<T>::send(peer, out, v); }
};

template <> struct Codec<QString> : PlainCodec<QString> {
    static void send(Peer&, QVariantList& out, const QString& v) { out.append(v); }
    static QString read(Peer&, Values& in) {
        const QVariant& v = in.next();
        if (v.typeId() != QMetaType::QString)
            in.fail();
        return v.toString();
    }
};

template <> struct Codec<bool> : PlainCodec<bool> {
    static void send(Peer&, QVariantList& out, bool v) { out.append(v); }
    static bool read(Peer&, Values& in) {
        const QVariant& v = in.next();
        if (v.typeId() != QMetaType::Bool)
            in.fail();
        return v.toBool();
    }
};

// Every whole number crosses as a 64-bit integer.
template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> : PlainCodec<T> {
    static void send(Peer&, QVariantList& out, T v) { out.append(qint64(v)); }
    static T read(Peer&, Values& in) {
        const QVariant& v = in.next();
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::UChar:
            return T(v.toLongLong());
        default:
            in.fail();
        }
    }
};

// A property value, of whatever type it has.
template <> struct Codec<QVariant> : PlainCodec<QVariant> {
    static void send(Peer&, QVariantList& out, const QVariant& v) { out.append(toWireValue(v)); }
    static QVariant read(Peer&, Values& in) { return fromWireValue(in.next()); }
};

template <> struct Codec<QRect> : PlainCodec<QRect> {
    static void send(Peer& peer, QVariantList& out, const QRect& r) {
        for (const int v : {r.x(), r.y(), r.width(), r.height()})
            Codec<int>::send(peer, out, v);
    }
    static QRect read(Peer& peer, Values& in) {
        const int x = Codec<int>::read(peer, in), y = Codec<int>::read(peer, in);
        const int w = Codec<int>::read(peer, in), h = Codec<int>::read(peer, in);
        return QRect(x, y, w, h);
    }
};

// GetWindowPlacement's structure comes back after the member's result; nothing of it is sent.
template <> struct Codec<WindowPlacement*> {
    using Stored = WindowPlacement;
    static void send(Peer&, QVariantList&, WindowPlacement*) {}
    static WindowPlacement take(Peer&, Values&) { return {}; }
    static WindowPlacement* pass(WindowPlacement& p) { return &p; }
    static void putOut(Peer& peer, QVariantList& out, const WindowPlacement& p) {
        Codec<qint64>::send(peer, out, p.length);
        for (const int v : {p.showCmd, p.left, p.top, p.right, p.bottom})
            Codec<int>::send(peer, out, v);
    }
    static void readOut(Peer& peer, Values& in, WindowPlacement* p) {
        WindowPlacement read;
        read.length = unsigned(Codec<qint64>::read(peer, in));
        read.showCmd = Codec<int>::read(peer, in);
        read.left = Codec<int>::read(peer, in);
        read.top = Codec<int>::read(peer, in);
        read.right = Codec<int>::read(peer, in);
        read.bottom = Codec<int>::read(peer, in);
        if (p)
            *p = read;
    }
};

// An object of the binding crosses as its object path.
template <class T> struct Codec<T*, std::enable_if_t<std::is_polymorphic_v<T>>> : PlainCodec<T*> {
    static void send(Peer& peer, QVariantList& out, T* object) {
        out.append(QVariant::fromValue(peer.pathOf(object)));
    }
    static T* read(Peer& peer, Values& in) {
        const QVariant& v = in.next();
        if (v.userType() != qMetaTypeId<QDBusObjectPath>())
            in.fail();
        return peer.objectAt<T>(v.value<QDBusObjectPath>().path(), in.isReply());
    }
};

// ---- Objects ------------------------------------------------------------------------------------

template <class T> QDBusObjectPath Peer::pathOf(T* object) {
    if (!object)
        return QDBusObjectPath(QLatin1String(kNullObjectPath));
    if (const auto* remote = dynamic_cast<const RemoteObject*>(object); remote && remote->peer() == this)
        return QDBusObjectPath(remote->path());
    QDBusObjectPath path;
    forEachKind([&]<class K>(std::type_identity<K>) {
        if constexpr (std::is_base_of_v<T, K> || std::is_same_v<T, K>) {
            if (!path.path().isEmpty() || Kind<K>::lentBy != side_)
                return;
            if (K* as = dynamic_cast<K*>(object))
                path = lendAs(QLatin1String(Kind<K>::name), static_cast<void*>(as));
        }
    });
    if (path.path().isEmpty())
        throw HostError(vb::errInvalidCall, QStringLiteral("The object does not belong to the %1")
                                                .arg(side_ == Side::Host ? QStringLiteral("add-in")
                                                                         : QStringLiteral("host")));
    return path;
}

template <class T> QDBusObjectPath Peer::lend(T* object) {
    return pathOf(object);
}

template <class T> T* Peer::objectAt(const QString& path, bool inReply) {
    auto refuse = [&](const QString& why) -> T* {
        if (inReply)
            badReply(why);
        throw vb::VbError(vb::errTypeMismatch, why);
    };
    if (path == QLatin1String(kNullObjectPath))
        return nullptr;
    QString kind;
    void* lent = nullptr;
    if (resolveLent(path, &kind, &lent)) {
        T* found = nullptr;
        forEachKind([&]<class K>(std::type_identity<K>) {
            if constexpr (std::is_base_of_v<T, K> || std::is_same_v<T, K>)
                if (!found && kind == QLatin1String(Kind<K>::name))
                    found = static_cast<T*>(static_cast<K*>(lent));
        });
        return found ? found : refuse(QStringLiteral("An object of another kind was given (%1)").arg(path));
    }
    if (isLentBySide(kindOf(path), side_)) {
        // Ours once, forgotten since (or never lent): the caller holds a stale reference.
        if (inReply)
            badReply(path);
        throw vb::VbError(vb::errAutomation, QStringLiteral("The object %1 is no longer available").arg(path));
    }
    RemoteObject* remote = nullptr;
    try {
        remote = proxy(QDBusObjectPath(path));
    } catch (const HostError&) {
        return refuse(QStringLiteral("An unknown object was given (%1)").arg(path));
    }
    T* object = dynamic_cast<T*>(remote);
    return object ? object : refuse(QStringLiteral("An object of another kind was given (%1)").arg(path));
}

// ---- Calling and serving ------------------------------------------------------------------------

template <class C, auto M, class R, class... P, std::size_t... I>
R callWith(Peer& peer, const QString& path, int timeoutMs, TypeList<P...>, std::index_sequence<I...>,
           std::type_identity_t<P>... args) {
    static const QString name = QLatin1String(nameOf<C, M>());
    QVariantList out;
    (Codec<Bare<P>>::send(peer, out, args), ...);
    const QVariantList reply = peer.invoke(path, name, out, timeoutMs);
    try {
        Values in(reply, true, nameOf<C, M>());
        if constexpr (std::is_void_v<R>) {
            (Codec<Bare<P>>::readOut(peer, in, args), ...);
            in.expectEnd();
        } else {
            R result = Codec<Bare<R>>::read(peer, in);
            (Codec<Bare<P>>::readOut(peer, in, args), ...);
            in.expectEnd();
            return result;
        }
    } catch (const WireError& e) {
        peer.reportWireFailure(e.description());
        throw;
    }
}

// Calls member M of kind C on the other side's object at `path` (timeoutMs 0: the peer's bound).
template <class C, auto M, class... A> auto callMember(Peer& peer, const QString& path, int timeoutMs, A&&... args) {
    using S = Signature<decltype(M)>;
    return callWith<C, M, typename S::Result>(peer, path, timeoutMs, typename S::Params{},
                                              std::make_index_sequence<S::arity>{}, std::forward<A>(args)...);
}

template <class C, auto M, class R, class... P, std::size_t... I>
QVariantList serveWith(Peer& peer, C* object, const QVariantList& args, TypeList<P...>, std::index_sequence<I...>) {
    Values in(args, false, nameOf<C, M>());
    // Braced initialisation reads the arguments in order.
    std::tuple<typename Codec<Bare<P>>::Stored...> values{Codec<Bare<P>>::take(peer, in)...};
    QVariantList out;
    if constexpr (std::is_void_v<R>)
        std::invoke(M, object, Codec<Bare<P>>::pass(std::get<I>(values))...);
    else
        Codec<Bare<R>>::put(peer, out, std::invoke(M, object, Codec<Bare<P>>::pass(std::get<I>(values))...));
    (Codec<Bare<P>>::putOut(peer, out, std::get<I>(values)), ...);
    return out;
}

// Serves member M of kind C on a lent object.
template <class C, auto M> QVariantList serveMember(Peer& peer, void* object, const QVariantList& args) {
    using S = Signature<decltype(M)>;
    return serveWith<C, M, typename S::Result>(peer, static_cast<C*>(object), args, typename S::Params{},
                                               std::make_index_sequence<S::arity>{});
}

// What serves one member: the description's entry for a kind lent by `side`; null when the kind
// has no such member.
using ServeMember = QVariantList (*)(Peer& peer, void* object, const QVariantList& args);
ServeMember servedMember(Side side, const QString& kind, const QString& member);

// A proxy of the other side's object of kind C: each member of C it implements is one forward.
template <class C> class Remote : public RemoteObject, public C {
public:
    Remote(Peer* peer, QString path) : RemoteObject(peer, std::move(path)) {}

protected:
    template <auto M, class... A> auto forward(A&&... args) const {
        return callMember<C, M>(*peer(), path(), 0, std::forward<A>(args)...);
    }
    template <auto M, class... A> auto forwardWithin(int timeoutMs, A&&... args) const {
        return callMember<C, M>(*peer(), path(), timeoutMs, std::forward<A>(args)...);
    }
};

} // namespace host::wire
