// An add-in program for the host's out-of-process tests, started by the host with
// "-Embedding ADDRESS". It adds the menu line $IDE_TEST_SERVER_CAPTION and logs every call to the
// file $IDE_TEST_ADDIN_LOG ("<caption> <what>"). A click does what $IDE_TEST_SERVER_CLICK says, read
// when the program starts:
//   insert  put "' from <caption>" into the current component through IdeHelper.InsertCode
//   crash   abort in the middle of the call
//   hang    never answer
//   end     end the program, as an add-in's fatal error report does
//   ask     one call back to the host (CodeWindowClass), nothing logged: the round trip measured
// With $IDE_TEST_SERVER_CONNECT "hang" it never answers ConnectAddIn (logged "hangs <pid>" at start).
#include "shared/host/helpers.h"
#include "shared/host/wire/addin_end.h"

#include <QApplication>
#include <QFile>
#include <QThread>

#include <cstdlib>
#include <unistd.h>

namespace {

QString caption() {
    const QString c = qEnvironmentVariable("IDE_TEST_SERVER_CAPTION");
    return c.isEmpty() ? QStringLiteral("Remote") : c;
}

void log(const QString& line) {
    QFile file(qEnvironmentVariable("IDE_TEST_ADDIN_LOG"));
    if (file.open(QIODevice::Append))
        file.write((caption() + QLatin1Char(' ') + line + QLatin1Char('\n')).toUtf8());
}

class Server final : public host::AddIn, public host::EventHandler {
public:
    void ConnectAddIn(host::HostInstance* instance) override {
        if (qEnvironmentVariable("IDE_TEST_SERVER_CONNECT") == QLatin1String("hang")) {
            for (;;)
                QThread::sleep(1);
        }
        instance_ = instance;
        line_ = instance->AddInMenu()->MenuItems()->Add(caption());
        id_ = line_->ConnectEvents(this);
        log(QStringLiteral("connect %1").arg(QCoreApplication::applicationPid()));
    }
    void DisconnectAddIn(int mode) override {
        log(QStringLiteral("disconnect %1").arg(mode));
        line_->DisconnectEvents(id_);
        line_->Parent()->Remove(line_);
    }
    void AfterClick() override {
        static const QString action = qEnvironmentVariable("IDE_TEST_SERVER_CLICK");
        if (action == QLatin1String("ask")) {
            instance_->Windows()->CodeWindowClass();
            return;
        }
        log(QStringLiteral("click ") + action);
        if (action == QLatin1String("crash"))
            std::abort();
        if (action == QLatin1String("hang"))
            for (;;)
                QThread::sleep(1);
        if (action == QLatin1String("end"))
            ::_exit(0);
        host::HostComponent* current = instance_->ActiveProject()->CurrentComponents()->Item(0);
        instance_->Ide()->InsertCode(QStringLiteral("' from ") + caption(), current);
        log(QStringLiteral("inserted into ") + current->Name());
    }

private:
    host::HostInstance* instance_ = nullptr;
    host::HostMenuLine* line_ = nullptr;
    long id_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || args[1] != QLatin1String("-Embedding"))
        return 2;
    // Said before the host can call ConnectAddIn, so a test finds the program however late it is.
    if (qEnvironmentVariable("IDE_TEST_SERVER_CONNECT") == QLatin1String("hang"))
        log(QStringLiteral("hangs %1").arg(QCoreApplication::applicationPid()));
    Server server;
    return host::wire::serveAddIn(args[2], &server);
}
