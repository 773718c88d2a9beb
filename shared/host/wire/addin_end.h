#pragma once
// The add-in program's end of the wire: serves its add-in object (and the event handlers it
// connects) to the host, and gives the add-in the host's binding through proxies, so the add-in's
// own code is the same in process and out of process.
#include "shared/host/wire/peer.h"

namespace host::wire {

class AddInEnd final : public Peer {
public:
    AddInEnd(const QDBusConnection& connection, AddIn* object);
    ~AddInEnd() override;

    // True once DisconnectAddIn has run (whether it succeeded or not).
    bool disconnected() const { return disconnected_; }
    // Called after DisconnectAddIn has been answered, from the outermost event loop.
    void setOnDisconnected(std::function<void()> callback) { onDisconnected_ = std::move(callback); }
    void notifyDisconnected();

    // The path of one of this end's proxies reached through any of its interfaces; empty for an
    // object that is not a proxy of ours.
    template <class T> QString pathOf(T* object) const;

protected:
    QVariantList dispatch(const QString& kind, void* object, const QString& member,
                          const QVariantList& args) override;
    void* makeProxy(const QString& kind, const QString& path, std::function<void()>* release) override;

private:
    // The proxy for the object argument at `index` as T: error 91 for the null object, 13 for an
    // object of another kind.
    template <class T> T* requiredObject(const QVariantList& args, int index, const char* member);

    AddIn* object_;
    bool disconnected_ = false;
    std::function<void()> onDisconnected_;
};

// Every proxy of the host's objects derives from this, so the path of any of them can be found
// from whichever binding interface the add-in holds.
class RemoteObject {
public:
    RemoteObject(AddInEnd* end, QString path) : end_(end), path_(std::move(path)) {}
    virtual ~RemoteObject() = default;
    const QString& path() const { return path_; }

protected:
    QVariantList call(const QString& member, const QVariantList& args = {}) const {
        return end_->invoke(path_, member, args);
    }
    AddInEnd* end() const { return end_; }

private:
    AddInEnd* end_;
    QString path_;
};

template <class T> QString AddInEnd::pathOf(T* object) const {
    if (!object)
        return QStringLiteral("/o/null");
    const auto* remote = dynamic_cast<const RemoteObject*>(object);
    return remote ? remote->path() : QString();
}

// The body of an add-in program started with -Embedding ADDRESS, after its Main: connects to the
// host, serves `object` until the host has disconnected it and the program's last window has
// closed, or until the host goes away. Returns the exit status (0; 1 when the host could not be
// reached, after saying so on standard error). Needs a running QApplication.
int serveAddIn(const QString& address, AddIn* object);

} // namespace host::wire
