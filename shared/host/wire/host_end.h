#pragma once
// The host's end of an out-of-process add-in: serves the host's whole binding (the instance, its
// menus, projects and components, the window and menu functions, IdeHelper and PathHelper) to
// the add-in program, and gives the host an AddIn it calls as if the add-in were in process.
#include "shared/host/wire/peer.h"

namespace host::wire {

class HostEnd final : public Peer {
public:
    HostEnd(const QDBusConnection& connection, HostInstance* instance);
    ~HostEnd() override;

    // The add-in program's object. Owned by this end; valid while it lives.
    AddIn* addIn();

    // True once the add-in program has said that it serves its object.
    bool isReady() const { return ready_; }
    void setOnReady(std::function<void()> callback) { onReady_ = std::move(callback); }

protected:
    QVariantList dispatch(const QString& kind, void* object, const QString& member,
                          const QVariantList& args) override;
    void* makeProxy(const QString& kind, const QString& path, std::function<void()>* release) override;
    void onReady() override;

private:
    QVariantList out(const QString& kind, void* object) { return {QVariant::fromValue(lend(kind, object))}; }
    QVariant ref(const QString& kind, void* object) { return QVariant::fromValue(lend(kind, object)); }
    QVariant componentRef(HostComponent* component);
    QVariant entryRef(HostMenuEntry* entry);
    EventHandler* handlerArg(const QVariantList& args, int index);
    HostComponent* componentArg(const QVariantList& args, int index);

    QVariantList instanceCall(HostInstance* o, const QString& m, const QVariantList& a);
    QVariantList menuCall(const QString& kind, void* o, const QString& m, const QVariantList& a);
    QVariantList projectCall(const QString& kind, void* o, const QString& m, const QVariantList& a);
    QVariantList windowsCall(HostWindows* o, const QString& m, const QVariantList& a);
    QVariantList ideCall(IdeHelper* o, const QString& m, const QVariantList& a);
    QVariantList pathsCall(PathHelper* o, const QString& m, const QVariantList& a);

    HostInstance* instance_;
    AddIn* addIn_ = nullptr;
    bool ready_ = false;
    std::function<void()> onReady_;
};

} // namespace host::wire
