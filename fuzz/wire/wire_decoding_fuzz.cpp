// Whatever the other side of the wire sends: the VB error text, object paths, and calls of any
// member with any arguments on any object an end has lent, sent for real over a connection of the
// wire in this process, so D-Bus's own marshalling and the ends' decoding both run. No message may
// crash either end or hang it; every call is answered with a reply or an error.
#include "shared/testing/simulated_host.h"
#include "shared/host/wire/addin_end.h"
#include "shared/host/wire/host_end.h"
#include "shared/host/wire/wire.h"

#include <QCoreApplication>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// The binding's members as the ends know them, and a few they do not.
const char* const kMembers[] = {
    "AddInMenu", "ActiveProject", "FileEventSource", "Windows", "Ide", "Paths", "Add", "AddSubMenu", "Remove",
    "Count", "Item", "ItemByName", "Caption", "Parent", "MenuItems", "ConnectEvents", "DisconnectEvents",
    "HelpFilePath", "SetHelpFilePath", "HelpContextNumber", "SetHelpContextNumber", "AddFormTemplate",
    "CurrentComponents", "AllComponents", "ProjectFileName", "Name", "Property", "SetProperty",
    "ControlTemplates", "ClassName", "FindWindow", "GetWindow", "GetWindowText", "GetClassName",
    "BringWindowToTop", "ShowWindow", "SetWindowPos", "GetWindowPlacement", "WorkArea", "GetMenu", "GetSubMenu",
    "GetMenuItemCount", "ModifyMenu", "CodeWindowClass", "ProgressBegin", "ProgressText", "ProgressPercent",
    "ProgressFinish", "ProgressRelease", "InsertCode", "HostMainWindowHandle", "JoinPath", "ConnectAddIn",
    "DisconnectAddIn", "AfterClick", "AfterAddFile", "Ready", "Nothing"};

const char* const kKinds[] = {"Instance", "SubMenu", "MenuItems", "MenuLine", "FileEvents", "Project",
                              "ComponentList", "Component", "Form", "ControlTemplates", "Control", "Windows",
                              "Ide", "Paths", "AddIn", "Handler", "null", "Other"};

class QuietAddIn final : public host::AddIn {
public:
    void ConnectAddIn(host::HostInstance*) override {}
    void DisconnectAddIn(int) override {}
};

struct Link {
    std::optional<host::wire::Endpoint> endpoint;
    std::optional<QDBusConnection> hostSide;
    std::optional<QDBusConnection> addInSide;
};

template <class F> bool spinUntil(F done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

Link& link() {
    static Link* made = [] {
        static int argc = 1;
        static char name[] = "fuzz_wire_decoding";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        auto* l = new Link;
        l->endpoint.emplace([l](QDBusConnection c) { l->hostSide = c; });
        l->addInSide = host::wire::connectToHost(l->endpoint->address(), 20000);
        if (!spinUntil([l] { return l->hostSide.has_value(); }, 20000))
            std::abort();
        return l;
    }();
    return *made;
}

QString objectPath(FuzzedDataProvider& in, const QList<QString>& seen) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        if (!seen.isEmpty())
            return seen[in.ConsumeIntegralInRange<qsizetype>(0, seen.size() - 1)];
        [[fallthrough]];
    case 1:
        return QStringLiteral("/o/null");
    case 2:
        return QStringLiteral("/o/%1/%2")
            .arg(QLatin1String(kKinds[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kKinds) - 1)]))
            .arg(in.ConsumeIntegralInRange(0, 40));
    default: {
        // Only valid object paths can be sent; anything else is refused before it leaves.
        QString path = QStringLiteral("/o");
        for (const QChar c : QString::fromStdString(in.ConsumeRandomLengthString(24)))
            path += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('_') ? QString(c) : QStringLiteral("/x");
        return path;
    }
    }
}

QVariant value(FuzzedDataProvider& in, const QList<QString>& seen, int depth = 0) {
    switch (in.ConsumeIntegralInRange(0, depth < 2 ? 9 : 6)) {
    case 0:
        return QString::fromUtf8(in.ConsumeRandomLengthString(64));
    case 1:
        return in.ConsumeBool();
    case 2:
        return qint64(in.ConsumeIntegral<qint64>());
    case 3:
        return int(in.ConsumeIntegral<int>());
    case 4:
        return in.ConsumeFloatingPoint<double>();
    case 5:
        return QVariant::fromValue(QDBusObjectPath(objectPath(in, seen)));
    case 6:
        return QStringList{QString::fromUtf8(in.ConsumeRandomLengthString(16))};
    case 7:
        return QVariant::fromValue(QDBusVariant(value(in, seen, depth + 1)));
    case 8: {
        QVariantMap map;
        const int n = in.ConsumeIntegralInRange(0, 4);
        for (int i = 0; i < n; ++i)
            map.insert(QString::fromUtf8(in.ConsumeRandomLengthString(12)),
                       QVariant::fromValue(QDBusVariant(value(in, seen, depth + 1))));
        return QVariant::fromValue(QDBusVariant(QVariant(map)));
    }
    default:
        return host::wire::toWireValue(value(in, seen, depth + 1));
    }
}

void checkErrorText(const QString& text) {
    int number = 0;
    QString description;
    if (host::wire::parseVbErrorText(text, &number, &description)
        && (number == 0 || !text.endsWith(description) || !text.startsWith(QString::number(number))))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Link& l = link();
    FuzzedDataProvider in(data, size);

    checkErrorText(QString::fromUtf8(in.ConsumeRandomLengthString(64)));
    const QString kind = host::wire::Peer::kindOf(QString::fromUtf8(in.ConsumeRandomLengthString(32)));
    if (kind.contains(QLatin1Char('/')))
        std::abort();

    // Fresh ends for each input: what one input lent does not leak into the next.
    host::SimulatedHost simulated;
    host::wire::HostEnd hostEnd(*l.hostSide, &simulated);
    QuietAddIn addIn;
    host::wire::AddInEnd addInEnd(*l.addInSide, &addIn);
    QList<QString> seen{hostEnd.lend<host::HostInstance>(&simulated).path(),
                        QString::fromLatin1(host::wire::kAddInObjectPath)};

    for (int step = 0; step < 12 && in.remaining_bytes() > 0; ++step) {
        // Either side may be the one that sends garbage.
        const bool toHost = in.ConsumeBool();
        QDBusConnection& from = toHost ? *l.addInSide : *l.hostSide;
        const QString path = objectPath(in, seen);
        const QString member =
            QLatin1String(kMembers[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kMembers) - 1)]);
        QVariantList args;
        const int count = in.ConsumeIntegralInRange(0, 7);
        for (int i = 0; i < count; ++i)
            args.append(value(in, seen));
        QDBusMessage message =
            QDBusMessage::createMethodCall(QString(), path, QLatin1String(host::wire::kBindingInterface), member);
        message.setArguments(args);
        try {
            const QDBusMessage reply = host::wire::call(from, message, 20000);
            for (const QVariant& v : reply.arguments()) {
                if (v.userType() == qMetaTypeId<QDBusObjectPath>())
                    seen.append(v.value<QDBusObjectPath>().path());
                host::wire::fromWireValue(v);
            }
        } catch (const host::wire::WireError& e) {
            // A wire error here is a hang or a lost connection: neither may come of a message.
            if (e.description().contains(QLatin1String("did not answer")) || !from.isConnected())
                std::abort();
        } catch (const host::HostError&) {
            // The VB error the member raised: the expected answer to garbage.
        }
    }
    return 0;
}
