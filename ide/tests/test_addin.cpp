// A small in-process add-in for the host's tests. It serves three ProgIDs: "IdeTest.First" and
// "IdeTest.Second" add a menu line each and log every call; "IdeTest.Throws" raises in
// ConnectAddIn. Calls are appended to the file named by $IDE_TEST_ADDIN_LOG, one per line.
#include "shared/host/inproc.h"
#include "shared/host/host.h"

#include <QFile>
#include <QString>

namespace {

// Counts the TestAddIn objects alive: each constructor adds one and each destructor takes one
// away, and DllCanUnloadNow answers from it.
int liveObjects = 0;

// The log file is opened anew in append mode on every call, so lines from several add-ins and
// processes pile up in call order; if it cannot be opened, the line is dropped silently.
void log(const QString& line) {
    QFile file(qEnvironmentVariable("IDE_TEST_ADDIN_LOG"));
    if (file.open(QIODevice::Append))
        file.write((line + QLatin1Char('\n')).toUtf8());
}

class Handler final : public host::EventHandler {
public:
    explicit Handler(QString name) : name_(std::move(name)) {}
    void AfterClick() override {
        log(name_ + QStringLiteral(" click"));
        // The click is logged before the throw, so the log shows the call even for the failing
        // "Second" line.
        if (name_.endsWith(QLatin1String("Second")))
            throw host::HostError(5, QStringLiteral("the second add-in's line fails"));
    }
    void AfterAddFile(const QString& fileName) override { log(name_ + QStringLiteral(" added ") + fileName); }

private:
    QString name_;
};

class TestAddIn final : public host::AddIn {
public:
    // handler_ is built from progId_ after the move, which works only because progId_ is declared
    // before handler_.
    explicit TestAddIn(QString progId) : progId_(std::move(progId)), handler_(progId_) { ++liveObjects; }
    ~TestAddIn() override {
        log(progId_ + QStringLiteral(" destroyed"));
        --liveObjects;
    }
    void ConnectAddIn(host::HostInstance* instance) override {
        log(progId_ + QStringLiteral(" connect"));
        if (progId_.endsWith(QLatin1String("Throws"))) {
            // A line first, so the host has something left behind to clean up.
            instance->AddInMenu()->MenuItems()->Add(QStringLiteral("Left behind"));
            throw host::HostError(53, QStringLiteral("File not found: throws.dat"));
        }
        instance_ = instance;
        // The caption is the ProgID's text after its first dot: "IdeTest.First" gives "First".
        line_ = instance->AddInMenu()->MenuItems()->Add(progId_.section(QLatin1Char('.'), 1));
        id_ = line_->ConnectEvents(&handler_);
        fileId_ = instance->FileEventSource()->ConnectEvents(&handler_);
    }
    // Undoes ConnectAddIn: both event connections are dropped before the line is removed, and it
    // needs instance_ and line_ set by a successful connect.
    void DisconnectAddIn(int mode) override {
        log(progId_ + QStringLiteral(" disconnect %1").arg(mode));
        line_->DisconnectEvents(id_);
        instance_->FileEventSource()->DisconnectEvents(fileId_);
        instance_->AddInMenu()->MenuItems()->Remove(line_);
    }

private:
    QString progId_;
    Handler handler_;
    host::HostInstance* instance_ = nullptr;
    host::HostMenuLine* line_ = nullptr;
    long id_ = 0;
    long fileId_ = 0;
};

} // namespace

extern "C" {

// An unknown ProgID returns -2 and leaves *object untouched; a known one gets a new TestAddIn
// whose deletion is left to the caller.
__attribute__((visibility("default"))) int DllGetClassObject(const char* progId, const InProcHostServices*,
                                                             void** object) {
    const QString id = QString::fromUtf8(progId);
    if (id != QLatin1String("IdeTest.First") && id != QLatin1String("IdeTest.Second") &&
        id != QLatin1String("IdeTest.Throws"))
        return -2;
    *object = static_cast<host::AddIn*>(new TestAddIn(id));
    return 0;
}

// Answers 0 (may unload) only when no TestAddIn is alive, else 1.
__attribute__((visibility("default"))) int DllCanUnloadNow() {
    return liveObjects == 0 ? 0 : 1;
}
}
