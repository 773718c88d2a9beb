/*
 * Runs the add-ins that the host's INI file lists, from start to finish. Each ProgID is looked up
 * in the class registrations. It is then either started as its own program through AddInServers,
 * or loaded from a shared library with dlopen and created through the library's DllGetClassObject.
 * After that, ConnectAddIn is called on it. Live connections are kept in connected_ in connection
 * order. Disconnection, a lost server and a failed connect all end in release, which frees the
 * object, calls the released callback and unloads a library once nothing holds it. CallScope
 * pushes the ProgID onto active_ around each call into add-in code. Failures are shown in a
 * message box and contained.
 */
#include "ide/core/addins.h"

#include "ide/core/servers.h"
#include "shared/host/wire/wire.h"

#include "platform/core/paths.h"
#include "platform/core/ports.h"
#include "platform/core/profile.h"
#include "shared/host/helpers.h"
#include "shared/host/inproc.h"
#include "shared/host/registration.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

namespace ide {

namespace {

// An add-in in a message: its description, in quotes.
QString quotedName(const QString& progId) {
    return QLatin1Char('"') + addInDescription(progId) + QLatin1Char('"');
}

// dlerror returns null when nothing failed since its last call; a fixed text keeps the message
// from ending empty.
QString dlErrorText() {
    const char* text = dlerror();
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
}

// The names VB.INI lists: the sections' with a null section, a section's keys with a null key.
QStringList profileNames(const QString& section) {
    // Each name is ended by a NUL; grow the buffer until the list fits.
    for (qsizetype size = 4096;; size *= 4) {
        // Filled with NULs so that the names can be split on them afterwards.
        QList<QChar> buffer(size, QChar(0));
        // With a null key the call lists names, each ended by a NUL, and returns how many
        // characters it copied.
        const qsizetype count = vb::GetPrivateProfileString(section, QString(), QString(), buffer.data(),
                                                            size, QString::fromLatin1(host::kHostIniFile));
        // A count of size - 2 or more means the list may have been cut off, so the buffer grows:
        // 4096, 16384, 65536 and so on. Past 1 << 24 the list is taken as it stands rather than
        // growing for ever. SkipEmptyParts drops the NULs that pad the end.
        if (count < size - 2 || size > (1 << 24))
            return QString(buffer.constData(), count).split(QChar(0), Qt::SkipEmptyParts);
    }
}

} // namespace

// Falls back to the ProgID when no registration is found or its description is empty, so a message
// always names something.
QString addInDescription(const QString& progId) {
    host::ClassRegistration registration;
    if (host::findClass(progId, &registration) && !registration.description.isEmpty())
        return registration.description;
    return progId;
}

// Paths are resolved in the running installation; only the last entry is served in process, the
// others by their own programs.
QList<BundledAddIn> bundledAddIns() {
    return {{QStringLiteral("Scrivane.Connect"), vb::suiteProgram(QStringLiteral("scriv1")), false},
            {QStringLiteral("Tallowick32.Connector"), vb::suiteProgram(QStringLiteral("tallowick32")), false},
            {QStringLiteral("Ferngate.FernClass"), vb::suiteProgram(QStringLiteral("fern32")), false},
            {QStringLiteral("Pendrel.clsMain1"), vb::suiteLibrary(QStringLiteral("pendrel10.so")), true}};
}

// One loaded shared library, shared by every in-process connection whose path resolves to the same
// absolute file. objects counts the add-in objects made through it that are still alive, and the
// library is only considered for unloading when that count is zero.
struct AddInHosting::Library {
    QString path;
    void* handle = nullptr;
    InProcGetClassObject getClassObject = nullptr;
    InProcCanUnloadNow canUnloadNow = nullptr;
    int objects = 0;
};

// Scopes nest like a stack: the destructor pops the last entry, so scopes must end in reverse
// order of creation, which block scoping gives.
AddInHosting::CallScope::CallScope(AddInHosting* hosting, const QString& progId) : hosting_(hosting) {
    hosting_->active_.append(progId);
}

AddInHosting::CallScope::~CallScope() {
    hosting_->active_.removeLast();
}

AddInHosting::AddInHosting(host::HostInstance* instance) : instance_(instance) {}

// Disconnects while servers_ still exists: releasing a remote add-in calls servers(), which would
// otherwise make a new AddInServers.
AddInHosting::~AddInHosting() {
    disconnectAll(host::vbext_dm_HostShutdown);
    servers_.reset();
}

AddInServers& AddInHosting::servers() {
    // Made on first use, so hosting only in-process add-ins never creates one; the callbacks
    // capture this, and the destructor resets servers_ explicitly.
    if (!servers_) {
        servers_ = std::make_unique<AddInServers>(instance_);
        servers_->setLostCallback([this](host::AddIn* object, const QString& why) { lost(object, why); });
        // An object is busy when its connection's ProgID is anywhere on the active_ stack. An
        // object that is not in connected_ (still connecting, or already taken out) is never busy.
        servers_->setBusyCheck([this](host::AddIn* object) {
            for (const Connected& c : connected_)
                if (c.object == object)
                    return active_.contains(c.progId, Qt::CaseInsensitive);
            return false;
        });
        servers_->setWaitIndicator(waitIndicator_);
    }
    return *servers_;
}

void AddInHosting::setWaitIndicator(host::wire::WaitIndicator* indicator) {
    // Kept even before the servers exist, so that servers() can hand it over when it makes them.
    waitIndicator_ = indicator;
    if (servers_)
        servers_->setWaitIndicator(indicator);
}

host::AddIn* AddInHosting::startServer(const QString& progId, const QString& program) {
    QString why;
    host::AddIn* object = servers().start(progId, program, &why);
    // On failure AddInServers supplies the reason in why, which the message quotes after the
    // description.
    if (!object)
        reportAddIn(progId,
                    QStringLiteral("The add-in %1 could not be started: %2.").arg(quotedName(progId), why));
    return object;
}

// Called by AddInServers when a program goes away. The connection leaves connected_ before
// release, so isConnected and the busy check no longer see it; an object not in the list is
// ignored.
void AddInHosting::lost(host::AddIn* object, const QString& why) {
    for (qsizetype i = 0; i < connected_.size(); ++i) {
        if (connected_[i].object != object)
            continue;
        Connected connection = connected_.takeAt(i);
        // A progress display the add-in left open would stay on the status bar for ever.
        try {
            // Any exception here is swallowed: the add-in is already gone, and the release and
            // report must still follow.
            if (host::IdeHelper* ide = instance_->Ide())
                ide->ProgressFinish();
        } catch (...) {
        }
        release(connection);
        reportAddIn(
            connection.progId,
            QStringLiteral("The add-in %1 has stopped: %2. Its menu entries were removed; check it in the "
                           "Add-In Manager to start it again.")
                .arg(quotedName(connection.progId), why));
        return;
    }
}

// Each key is read with its value, and its registration is looked up at call time. A key without a
// registration keeps kind Unregistered and an empty path, with its ProgID as description.
QList<AddInEntry> AddInHosting::entries() const {
    const QString section = QString::fromLatin1(host::kAddInsSection);
    const QString file = QString::fromLatin1(host::kHostIniFile);
    QList<AddInEntry> list;
    for (const QString& key : profileNames(section)) {
        AddInEntry entry;
        entry.progId = key;
        entry.iniValue = vb::GetPrivateProfileString(section, key, QString(), file);
        host::ClassRegistration registration;
        if (host::findClass(key, &registration)) {
            entry.kind = registration.kind == host::ServerKind::InProcess ? AddInEntry::InProcess
                                                                          : AddInEntry::OutOfProcess;
            entry.path = registration.path;
            entry.description = registration.description.isEmpty() ? key : registration.description;
        } else {
            entry.description = key;
        }
        entry.connected = isConnected(key);
        list.append(entry);
    }
    return list;
}

// ProgIDs match regardless of case, so an INI key in another case still finds its connection.
bool AddInHosting::isConnected(const QString& progId) const {
    for (const Connected& c : connected_)
        if (c.progId.compare(progId, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList AddInHosting::connectedInOrder() const {
    QStringList list;
    for (const Connected& c : connected_)
        list.append(c.progId);
    return list;
}

void AddInHosting::report(const QString& text) const {
    vb::MsgBox(text, vb::vbOKOnly | vb::vbCritical, QString::fromLatin1(kAddInManagerTitle));
}

// With a registered path the detail is a Program line, then the ProgID line, placed after a blank
// line under the text.
void AddInHosting::reportAddIn(const QString& progId, const QString& text) const {
    host::ClassRegistration registration;
    QString detail = QStringLiteral("ProgID: ") + progId;
    if (host::findClass(progId, &registration) && !registration.path.isEmpty())
        detail = QStringLiteral("Program: %1\r\n").arg(registration.path) + detail;
    report(text + QStringLiteral("\r\n\r\n") + detail);
}

bool AddInHosting::registerLibrary(Library* library) {
    // A library lacking the DllRegisterServer symbol counts as a failed registration.
    auto registerServer = reinterpret_cast<InProcRegisterServer>(dlsym(library->handle, "DllRegisterServer"));
    return registerServer && registerServer() == INPROC_S_OK;
}

// Libraries are keyed by absolute path. ProgIDs registered to the same file therefore share one
// handle, and a second load returns the existing entry without any check or message.
AddInHosting::Library* AddInHosting::loadLibrary(const QString& progId, const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    auto found = libraries_.find(absolute);
    if (found != libraries_.end())
        return found->second.get();
    if (!QFileInfo(absolute).isFile()) {
        reportAddIn(progId, QStringLiteral("The add-in %1 could not be loaded: its library %2 was not found.")
                                .arg(quotedName(progId), absolute));
        return nullptr;
    }
    // Clears old error text so that the text read after a failed dlopen describes this call.
    dlerror();
    // RTLD_NOW resolves every symbol now, so an unresolved one fails here and not at a later call.
    // RTLD_LOCAL keeps the library's symbols from resolving those of other libraries.
    void* handle = dlopen(QFile::encodeName(absolute).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        reportAddIn(
            progId,
            QStringLiteral("The add-in %1 could not be loaded: %2").arg(quotedName(progId), dlErrorText()));
        return nullptr;
    }
    auto library = std::make_unique<Library>();
    library->path = absolute;
    library->handle = handle;
    library->getClassObject = reinterpret_cast<InProcGetClassObject>(dlsym(handle, "DllGetClassObject"));
    library->canUnloadNow = reinterpret_cast<InProcCanUnloadNow>(dlsym(handle, "DllCanUnloadNow"));
    // Both entry points are required. The message names DllGetClassObject when it is missing (also
    // when both are), otherwise DllCanUnloadNow. The handle is then closed because nothing will
    // use it.
    if (!library->getClassObject || !library->canUnloadNow) {
        reportAddIn(progId,
                    QStringLiteral("The add-in %1 could not be loaded: the library %2 has no entry point %3.")
                        .arg(quotedName(progId), absolute,
                             library->getClassObject ? QStringLiteral("DllCanUnloadNow")
                                                     : QStringLiteral("DllGetClassObject")));
        dlclose(handle);
        return nullptr;
    }
    // The pointer stays valid while the map owns the entry, that is until release erases it.
    Library* raw = library.get();
    libraries_.emplace(absolute, std::move(library));
    return raw;
}

bool AddInHosting::connect(const QString& progId) {
    // An add-in already connected is not connected twice; this keeps at most one connection per
    // ProgID regardless of case.
    if (isConnected(progId))
        return true;
    host::ClassRegistration registration;
    if (!host::findClass(progId, &registration)) {
        report(QStringLiteral("The add-in %1 is not registered: start its program once so that it registers.")
                   .arg(progId));
        return false;
    }
    // A bundled add-in whose registered file is gone (its installation was moved or replaced) is
    // served by this installation's own, and registered anew: an add-in program renews its own
    // registration only once it has started, and the old path would never start it.
    bool renew = false;
    // Only when the registered file is gone: a bundled entry with the same ProgID in any case, an
    // existing file and the same kind supplies the path for this connection.
    if (!QFileInfo::exists(registration.path)) {
        for (const BundledAddIn& bundled : bundledAddIns()) {
            if (bundled.progId.compare(progId, Qt::CaseInsensitive) == 0 &&
                QFileInfo(bundled.path).isFile() &&
                bundled.inProcess == (registration.kind == host::ServerKind::InProcess)) {
                registration.path = QFileInfo(bundled.path).absoluteFilePath();
                renew = true;
            }
        }
        // A program is re-registered here with the new path; a library is re-registered only after
        // loading, through its own DllRegisterServer. A failed registration is reported, but the
        // connection is still attempted.
        if (renew && registration.kind != host::ServerKind::InProcess && !host::registerClass(registration))
            report(QStringLiteral("The add-in %1 could not be registered.").arg(progId));
    }
    // library starts null and remote false; each branch below fills in its own side.
    Connected connection{progId, nullptr, nullptr};
    if (registration.kind != host::ServerKind::InProcess) {
        connection.object = startServer(progId, registration.path);
        if (!connection.object)
            return false;
        connection.remote = true;
    } else {
        // loadLibrary has already shown its own message when this is null.
        Library* library = loadLibrary(progId, registration.path);
        if (!library)
            return false;
        if (renew && !registerLibrary(library))
            report(QStringLiteral("The add-in %1 could not be registered.").arg(progId));

        // The struct's own size comes first; the modal port is read from its source at each load
        // and is null without one.
        const InProcHostServices services{sizeof(InProcHostServices), &vb::ports(),
                                          modalPort_ ? modalPort_() : nullptr};
        void* object = nullptr;
        const QByteArray id = progId.toUtf8();
        const int result = library->getClassObject(id.constData(), &services, &object);
        if (result != INPROC_S_OK || !object) {
            reportAddIn(progId, QStringLiteral("The add-in %1 could not be created by its library (code %2).")
                                    .arg(quotedName(progId))
                                    .arg(result));
            // Releasing a connection with no object still calls the released callback and runs the
            // unload check, so a library loaded only for this attempt can be closed.
            Connected none{progId, nullptr, library};
            release(none);
            return false;
        }
        // Counted before ConnectAddIn, so that the release after a failed connect can subtract it
        // again.
        ++library->objects;
        connection.object = static_cast<host::AddIn*>(object);
        connection.library = library;
    }
    QString failure;
    {
        // The braces end the scope before the failure handling, so active_ no longer names this
        // add-in when release pushes its own scope.
        CallScope scope(this, progId);
        try {
            connection.object->ConnectAddIn(instance_);
        } catch (...) {
            // Any exception type is turned into text; an empty failure means ConnectAddIn
            // succeeded.
            failure = vb::errorText(std::current_exception());
        }
    }
    if (!failure.isEmpty()) {
        // A progress display the add-in left open would stay on the status bar for ever.
        try {
            if (host::IdeHelper* ide = instance_->Ide())
                ide->ProgressFinish();
        } catch (...) {
        }
        release(connection);
        reportAddIn(progId,
                    QStringLiteral("The add-in %1 failed to connect: %2").arg(quotedName(progId), failure));
        return false;
    }
    // Appended only after ConnectAddIn succeeded, so a failing add-in never appears in connected_.
    connected_.append(connection);
    return true;
}

// Only the first connection with a matching ProgID is handled. It is taken out of the list before
// the call and released whatever the outcome. False means either that none matched or that
// DisconnectAddIn failed.
bool AddInHosting::disconnect(const QString& progId, int mode) {
    for (qsizetype i = 0; i < connected_.size(); ++i) {
        if (connected_[i].progId.compare(progId, Qt::CaseInsensitive) != 0)
            continue;
        Connected connection = connected_.takeAt(i);
        QString failure;
        {
            CallScope scope(this, connection.progId);
            try {
                connection.object->DisconnectAddIn(mode);
            } catch (const host::wire::WireError& error) {
                // A program may end itself when it is disconnected; only one that hangs is a failure.
                if (!connection.remote || !servers().hasEnded(connection.object))
                    failure = vb::errorText(error);
            } catch (...) {
                failure = vb::errorText(std::current_exception());
            }
        }
        // Released even after a failure, so a faulty add-in cannot stay half connected.
        release(connection);
        if (!failure.isEmpty()) {
            reportAddIn(connection.progId, QStringLiteral("The add-in %1 failed to disconnect: %2")
                                               .arg(quotedName(connection.progId), failure));
            return false;
        }
        return true;
    }
    return false;
}

void AddInHosting::disconnectAll(int mode) {
    // Each disconnect removes the matching entry whatever its outcome, and ProgIDs are unique, so
    // the loop ends; it undoes connections last first.
    while (!connected_.isEmpty())
        disconnect(connected_.last().progId, mode);
}

void AddInHosting::apply(const QList<QPair<QString, bool>>& choices) {
    for (const auto& [progId, wanted] : choices) {
        // Choices that are already in effect are skipped and not written again.
        if (wanted == isConnected(progId))
            continue;
        const bool done = wanted ? connect(progId) : disconnect(progId, host::vbext_dm_UserShutdown);
        // A failed disconnection still released the add-in: remember that it is off.
        if (done || !wanted)
            setConnectAtStart(progId, wanted);
    }
}

// Entries are read afresh and connected in INI order. The trimmed value must equal "1" exactly, so
// " 1 " connects but "01" does not.
int AddInHosting::connectAtStart() {
    int count = 0;
    for (const AddInEntry& entry : entries())
        if (entry.iniValue.trimmed() == QLatin1String("1") && connect(entry.progId))
            ++count;
    return count;
}

bool AddInHosting::enterAtFirstStart(const QList<BundledAddIn>& addIns) {
    const QString section = QString::fromLatin1(host::kAddInsSection);
    // Any section whose name matches the add-in section in any case means the list exists.
    for (const QString& name : profileNames(QString()))
        if (name.compare(section, Qt::CaseInsensitive) == 0)
            return false;
    for (const BundledAddIn& addIn : addIns) {
        bool registered = false;
        // The registration's description is the ProgID until the program renews it.
        if (!addIn.inProcess) {
            // Until the program renews it with its own description at its first start.
            registered = host::registerClass({addIn.progId, QFileInfo(addIn.path).absoluteFilePath(),
                                              host::ServerKind::LocalServer, addIn.progId});
        } else if (Library* library = loadLibrary(addIn.progId, addIn.path)) {
            registered = registerLibrary(library);
        } else {
            continue; // loadLibrary said why
        }
        // A failed registration is reported and the add-in is left out of the list; true is still
        // returned.
        if (!registered) {
            report(QStringLiteral("The add-in %1 could not be registered.").arg(addIn.progId));
            continue;
        }
        setConnectAtStart(addIn.progId, true);
    }
    return true;
}

bool AddInHosting::setConnectAtStart(const QString& progId, bool atStart) {
    // Returns whatever the profile write reports.
    return vb::WritePrivateProfileString(QString::fromLatin1(host::kAddInsSection), progId,
                                         atStart ? QStringLiteral("1") : QStringLiteral("0"),
                                         QString::fromLatin1(host::kHostIniFile));
}

// The order differs by kind. For a remote add-in the callback runs before the servers release the
// object. An in-process object is deleted first, inside a CallScope because its destructor is
// add-in code, and the callback follows.
void AddInHosting::release(Connected& connection) {
    if (connection.remote) {
        // The host lets go of the handlers first: they are proxies that go with the connection.
        if (released_)
            released_(connection.progId);
        servers().release(connection.object);
        connection.object = nullptr;
        return;
    }
    if (connection.object) {
        CallScope scope(this, connection.progId);
        delete connection.object;
        connection.object = nullptr;
        // Assumes an in-process connection with an object always has its library set, as connect
        // ensures.
        --connection.library->objects;
    }
    if (released_)
        released_(connection.progId);
    Library* library = connection.library;
    // Remote connections never reach this point; a library with objects still alive stays loaded.
    if (!library || library->objects > 0)
        return;
    // Only the library knows whether objects of its own (not handed to us) are still alive.
    if (library->canUnloadNow() != INPROC_S_OK)
        return;
    // Erasing destroys the Library itself, so library must not be used after this line.
    dlclose(library->handle);
    libraries_.erase(library->path);
}

// Made absolute the same way as in loadLibrary, so the map key matches.
bool AddInHosting::libraryLoaded(const QString& path) const {
    return libraries_.count(QFileInfo(path).absoluteFilePath()) > 0;
}

} // namespace ide
