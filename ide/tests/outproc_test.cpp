// Add-ins served by programs of their own: started on demand, reached over the host's private
// wire, and lost without harm when they crash, hang or end in the middle of a call.
#include "ide/core/addins.h"
#include "ide/core/servers.h"
#include "ide/tests/ide_test_support.h"
#include "ide/windows/addin_wait.h"
#include "ide/windows/ide_menus.h"
#include "platform/core/profile.h"
#include "shared/host/registration.h"
#include "shared/vbproject/project.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <signal.h>

using namespace ide;
using ide::testing::IdeWindowTest;

namespace {

// The user, who presses Stop Waiting once the waiting window shows (and `when` holds), noting
// what it said.
struct StopWhenWaiting {
    // Finds the host's AddInWaitDialog once, here, so that dialog must already exist as a child of
    // `main`; if none is found, `window` stays null and no press is ever made. The timer ticks
    // every 20 ms, but only while an event loop runs, so it acts during the host's own wait inside
    // a blocking click or connect.
    explicit StopWhenWaiting(QWidget* main, std::function<bool()> when = {})
        : window(main->findChild<AddInWaitDialog*>()) {
        // The lambda captures `this`, so the object must stay where it was built for as long as
        // the timer runs.
        QObject::connect(&watch, &QTimer::timeout, [this, when] {
            // Skips each tick until the dialog is visible and `when` holds; an empty `when` adds
            // no condition.
            if (!window || !window->isVisible() || (when && !when()))
                return;
            // Stopped before the press, so exactly one press is made even if the dialog shows
            // again later in the test.
            watch.stop();
            shown = window->message()->text();
            // True only if the dialog is the active modal widget at the moment of the press, which
            // is what tells the test that the host's input was held.
            heldInput = QApplication::activeModalWidget() == window;
            // For a look at the window: IDE_SCREENSHOT_DIR=... ide_outproc_tests
            if (const QString dir = qEnvironmentVariable("IDE_SCREENSHOT_DIR"); !dir.isEmpty())
                window->grab().save(dir + QStringLiteral("/addin_wait.png"));
            // The press ends the host's wait; what the host then does with the add-in is what each
            // test checks.
            window->stopButton()->click();
        });
        watch.start(20);
    }
    AddInWaitDialog* window;
    QTimer watch;
    // Empty until the press; a test that finds it empty learns that the dialog never showed.
    QString shown;
    bool heldInput = false;
};

// Both ProgIDs are served by the one program named in IDE_TEST_SERVER. The environment variables
// set before each connect tell that program its caption, what to do when its line is clicked and
// how to answer ConnectAddIn. It appends lines to the log, which the tests read to learn its pid.
class OutOfProcessTest : public IdeWindowTest {
protected:
    // As the Add-In Manager lists the add-in, which is how messages name it.
    static QString description(const QString& progId) {
        // Any ProgID other than RemoteTest.One gets the second description, so messages about
        // either add-in can be matched by this text.
        return progId == u"RemoteTest.One" ? QStringLiteral("Remote Test Add-In One")
                                           : QStringLiteral("Remote Test Add-In Two");
    }
    void SetUp() override {
        log_ = work.filePath(QStringLiteral("server.log"));
        // The program finds the log through the environment, so the path must be set before any
        // program is started.
        qputenv("IDE_TEST_ADDIN_LOG", log_.toLocal8Bit());
        qputenv("IDE_TEST_SERVER_CLICK", "insert");
        // Cleared so that a bound or connect behaviour set by an earlier test in the same process
        // does not carry over; several tests set these without removing them.
        for (const char* name : {"VBSUITE_WIRE_TIMEOUT_MS", "VBSUITE_WIRE_SHORT_TIMEOUT_MS", "VBSUITE_WIRE_WAIT_NOTICE_MS",
                                 "VBSUITE_ADDIN_START_TIMEOUT_MS", "IDE_TEST_SERVER_CONNECT"})
            qunsetenv(name);
        const QString program = qEnvironmentVariable("IDE_TEST_SERVER");
        for (const char* id : {"RemoteTest.One", "RemoteTest.Two"}) {
            // Both registrations and their VB.INI entries are written before the base fixture
            // builds the host window.
            ASSERT_TRUE(host::registerClass({QString::fromLatin1(id), program, host::ServerKind::LocalServer,
                                             description(QString::fromLatin1(id))}));
            vb::WritePrivateProfileString(QStringLiteral("Add-Ins32"), QString::fromLatin1(id), QStringLiteral("0"),
                                          QStringLiteral("VB.INI"));
        }
        IdeWindowTest::SetUp();
        openNested();
    }
    void TearDown() override {
        // The host is torn down first; the registrations are removed after it, including those the
        // never-connects tests put in place of the test program.
        IdeWindowTest::TearDown();
        for (const char* id : {"RemoteTest.One", "RemoteTest.Two"})
            host::unregisterClass(QString::fromLatin1(id));
    }

    // Connects `progId`, its program showing `caption` and doing `click` when its line is chosen.
    bool connect(const QString& progId, const QString& caption, const char* click = "insert") {
        // Set just before connect, because connect starts the program and a program already
        // running keeps the environment it started with.
        qputenv("IDE_TEST_SERVER_CAPTION", caption.toUtf8());
        qputenv("IDE_TEST_SERVER_CLICK", click);
        return main->addIns()->connect(progId);
    }
    void click(const QString& caption) {
        host::HostMenuLine* l = addInLine(caption);
        // An ASSERT here returns only from this helper; the test goes on, and its later checks
        // fail instead.
        ASSERT_NE(l, nullptr) << caption.toStdString();
        host().menus().click(l);
    }
    // Returns an empty list when the log does not exist yet, so a program that has written nothing
    // reads as no lines; blank lines are dropped.
    QStringList log() const {
        QFile file(log_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Takes the first line of the form "<caption> connect <pid>" and reads its last field, e.g.
    // "Remote One connect 4242" gives 4242. It returns 0 when no line matches, and `running(0)` is
    // false.
    qint64 pidOf(const QString& caption) const {
        for (const QString& l : log())
            if (l.startsWith(caption + QStringLiteral(" connect ")))
                return l.section(QLatin1Char(' '), -1).toLongLong();
        return 0;
    }
    // Lets the event loop run until `done` holds (the host learns of a lost program from its events).
    template <class F> bool waitFor(F done, int ms = 20000) {
        // Polls every 10 ms for up to `ms`; `done` is checked once more at the end, so a condition
        // met during the last slice still counts.
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms) {
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return done();
    }
    // Signal 0 only checks that the process exists. The pid > 0 guard matters because a pid of 0
    // or -1 would address a process group or every process.
    static bool running(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }
    QString codeOfCurrent() {
        auto* c = dynamic_cast<vbproject::Component*>(host().ActiveProject()->CurrentComponents()->Item(0));
        // Empty when the first current component is not a vbproject::Component.
        return c ? c->code() : QString();
    }

    QString log_;
};

TEST_F(OutOfProcessTest, ConnectClickAndDisconnectAcrossTheWire) {
    ASSERT_TRUE(connect(QStringLiteral("RemoteTest.One"), QStringLiteral("Remote One")));
    // The dump lists one caption per line, each followed by a newline, so an empty menu dumps as
    // an empty string.
    EXPECT_EQ(host().menus().dump(), QStringLiteral("Remote One\n"));
    const qint64 pid = pidOf(QStringLiteral("Remote One"));
    EXPECT_TRUE(running(pid));
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());

    // The click reaches the program, which reads the project and inserts code through IdeHelper.
    click(QStringLiteral("Remote One"));
    const QString current = host().ActiveProject()->CurrentComponents()->Item(0)->Name();
    // The program writes this line after it has inserted its code, so the log shows that the call
    // went through IdeHelper.
    EXPECT_TRUE(log().contains(QStringLiteral("Remote One inserted into ") + current)) << log().join('|').toStdString();
    EXPECT_TRUE(codeOfCurrent().contains(QStringLiteral("' from Remote One")));

    // Disconnection (mode 1): the program removes its line and ends, having no window open.
    EXPECT_TRUE(main->addIns()->disconnect(QStringLiteral("RemoteTest.One"), host::vbext_dm_UserShutdown));
    // Mode 1 is vbext_dm_UserShutdown, as the program logs the mode it was given.
    EXPECT_TRUE(log().contains(QStringLiteral("Remote One disconnect 1")));
    EXPECT_EQ(host().menus().dump(), QString());
    // The program ends on its own after disconnecting, so its exit is waited for rather than
    // checked at once.
    EXPECT_TRUE(waitFor([&] { return !running(pid); }));
    for (const auto& m : ports.messageBox.shown)
        ADD_FAILURE() << m.text.toStdString();
}

TEST_F(OutOfProcessTest, TwoProgramsAtOnceAndOneLostLeavesTheOther) {
    struct Case {
        const char* click;
        const char* reason;
    };
    const Case cases[] = {
        {"crash", "its program crashed"},
        {"end", "its program ended (exit code 0)"},
        {"hang", "its program stopped answering"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.click);
        // Each round starts with no messages and no log. pidOf takes the first match, so an old
        // log would return an earlier round's program.
        ports.messageBox.shown.clear();
        QFile::remove(log_);
        // Only the hang round shortens the wire's bound, and only for the two connects of that
        // round; it is removed before the click.
        if (QByteArray(c.click) == "hang")
            qputenv("VBSUITE_WIRE_TIMEOUT_MS", "4000");
        ASSERT_TRUE(connect(QStringLiteral("RemoteTest.One"), QStringLiteral("Remote One"), c.click));
        ASSERT_TRUE(connect(QStringLiteral("RemoteTest.Two"), QStringLiteral("Remote Two")));
        qunsetenv("VBSUITE_WIRE_TIMEOUT_MS");
        EXPECT_EQ(host().menus().dump(), QStringLiteral("Remote One\nRemote Two\n"));
        // Kept to check that a click lost midway leaves the component's code untouched.
        const QString codeBefore = codeOfCurrent();

        click(QStringLiteral("Remote One"));
        // The host learns of the loss from its events, so the test waits for it rather than
        // checking right after the click.
        ASSERT_TRUE(waitFor([&] { return !main->addIns()->isConnected(QStringLiteral("RemoteTest.One")); }));

        // One message names the add-in and why; its line is gone, the other add-in works on.
        ASSERT_EQ(ports.messageBox.shown.size(), 1);
        EXPECT_TRUE(ports.messageBox.shown[0].text.contains(
            QStringLiteral("\"Remote Test Add-In One\" has stopped: ") + QString::fromLatin1(c.reason)))
            << ports.messageBox.shown[0].text.toStdString();
        EXPECT_EQ(host().menus().dump(), QStringLiteral("Remote Two\n"));
        // pidOf still finds this round's first program, because the reconnect below comes later in
        // the log.
        EXPECT_FALSE(running(pidOf(QStringLiteral("Remote One"))));
        EXPECT_EQ(codeOfCurrent(), codeBefore);
        click(QStringLiteral("Remote Two"));
        EXPECT_TRUE(codeOfCurrent().contains(QStringLiteral("' from Remote Two")));

        // Checked again, the add-in starts in a new program.
        ASSERT_TRUE(connect(QStringLiteral("RemoteTest.One"), QStringLiteral("Remote One"), "insert"));
        click(QStringLiteral("Remote One"));
        EXPECT_TRUE(codeOfCurrent().contains(QStringLiteral("' from Remote One")));
        // Leaves the round with nothing connected, so the next round's menu dump starts from
        // empty.
        main->addIns()->disconnectAll(host::vbext_dm_UserShutdown);
        EXPECT_EQ(host().menus().dump(), QString());
    }
}

TEST_F(OutOfProcessTest, AProgramKilledBetweenCallsIsNoticedAtOnce) {
    ASSERT_TRUE(connect(QStringLiteral("RemoteTest.One"), QStringLiteral("Remote One")));
    // Killed between calls: no click follows, so the host must notice the loss from the program's
    // end alone.
    ASSERT_TRUE(::kill(pid_t(pidOf(QStringLiteral("Remote One"))), SIGKILL) == 0);
    ASSERT_TRUE(waitFor([&] { return !main->addIns()->isConnected(QStringLiteral("RemoteTest.One")); }));
    // Named as the Add-In Manager lists it; its program and ProgID only as detail after the text.
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    const QString text = ports.messageBox.shown[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("The add-in \"Remote Test Add-In One\" has stopped: its program crashed.")))
        << text.toStdString();
    // The detail follows a blank line, and its lines are separated by CR LF.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n\r\nProgram: ") + qEnvironmentVariable("IDE_TEST_SERVER") +
                              QStringLiteral("\r\nProgID: RemoteTest.One")))
        << text.toStdString();
    // The ProgID appears only in the detail, never in the sentence that names the add-in.
    EXPECT_EQ(text.count(QStringLiteral("RemoteTest.One")), 1) << text.toStdString();
    EXPECT_EQ(host().menus().dump(), QString());
}

TEST_F(OutOfProcessTest, TheUserStopsWaitingForAStoppedProgramAndTheHostCarriesOn) {
    // A wait longer than 100 ms brings up the waiting window, so it shows soon after the frozen
    // program fails to answer.
    qputenv("VBSUITE_WIRE_WAIT_NOTICE_MS", "100");
    ASSERT_TRUE(connect(QStringLiteral("RemoteTest.One"), QStringLiteral("Remote One")));
    ASSERT_TRUE(connect(QStringLiteral("RemoteTest.Two"), QStringLiteral("Remote Two")));
    const qint64 pid = pidOf(QStringLiteral("Remote One"));
    const QString codeBefore = codeOfCurrent();
    // SIGSTOP freezes the program without ending it, so running(pid) stays true until the host
    // ends it.
    ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);

    // The click waits (the long bound: two minutes); the waiting window names the add-in, holds
    // the host's input, and its button gives up the wait.
    StopWhenWaiting user(main.get());
    click(QStringLiteral("Remote One"));
    EXPECT_TRUE(user.shown.contains(QStringLiteral("Remote Test Add-In One"))) << user.shown.toStdString();
    EXPECT_TRUE(user.heldInput);
    EXPECT_FALSE(user.window->isVisible());

    // Treated as stopped: reported, its line gone, its program ended; the other add-in works on.
    ASSERT_TRUE(waitFor([&] { return !main->addIns()->isConnected(QStringLiteral("RemoteTest.One")); }));
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_TRUE(ports.messageBox.shown[0].text.contains(
        QStringLiteral("\"Remote Test Add-In One\" has stopped: its program stopped answering")))
        << ports.messageBox.shown[0].text.toStdString();
    // The program only stopped and could not exit on its own, so its end here comes from the host.
    EXPECT_TRUE(waitFor([&] { return !running(pid); }));
    EXPECT_EQ(host().menus().dump(), QStringLiteral("Remote Two\n"));
    EXPECT_EQ(codeOfCurrent(), codeBefore);
    click(QStringLiteral("Remote Two"));
    EXPECT_TRUE(codeOfCurrent().contains(QStringLiteral("' from Remote Two")));
}

TEST_F(OutOfProcessTest, AProgramThatNeverAnswersConnectAddInIsGivenUpAfterTheShortBound) {
    // The long bound stays as it is (two minutes): only the short one may end this wait.
    qputenv("VBSUITE_WIRE_SHORT_TIMEOUT_MS", "1500");
    // The test program then logs "Remote One hangs <pid>" and never answers ConnectAddIn.
    qputenv("IDE_TEST_SERVER_CONNECT", "hang");
    EXPECT_FALSE(connect(QStringLiteral("RemoteTest.One"), QStringLiteral("Remote One")));
    // Removed so that the reconnect below answers normally.
    qunsetenv("IDE_TEST_SERVER_CONNECT");
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_TRUE(ports.messageBox.shown[0].text.contains(QStringLiteral("\"Remote Test Add-In One\" failed to connect")))
        << ports.messageBox.shown[0].text.toStdString();
    EXPECT_TRUE(ports.messageBox.shown[0].text.contains(QStringLiteral("within 1500 ms")))
        << ports.messageBox.shown[0].text.toStdString();
    qint64 pid = 0;
    // The loop does not stop at a match, so the last "hangs" line wins.
    for (const QString& l : log())
        if (l.startsWith(QStringLiteral("Remote One hangs ")))
            pid = l.section(QLatin1Char(' '), -1).toLongLong();
    ASSERT_GT(pid, 0) << log().join('|').toStdString();
    EXPECT_TRUE(waitFor([&] { return !running(pid); })) << "the hung program was left running";
    EXPECT_FALSE(main->addIns()->isConnected(QStringLiteral("RemoteTest.One")));
    EXPECT_EQ(host().menus().dump(), QString());

    // The add-in starts again in a new program.
    ASSERT_TRUE(connect(QStringLiteral("RemoteTest.One"), QStringLiteral("Remote One")));
    EXPECT_EQ(host().menus().dump(), QStringLiteral("Remote One\n"));
    main->addIns()->disconnectAll(host::vbext_dm_UserShutdown);
}

TEST_F(OutOfProcessTest, TheUserStopsWaitingForAProgramThatNeverConnects) {
    const QString never = work.filePath(QStringLiteral("never-connects"));
    QFile script(never);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // `$$` is the shell's pid, and `exec` makes sleep take over that same pid, so the logged pid
    // is the process that keeps running.
    script.write("#!/bin/sh\necho \"Remote One hangs $$\" >> \"$IDE_TEST_ADDIN_LOG\"\nexec sleep 60\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Takes the place of the test program's registration for RemoteTest.One; TearDown removes it
    // by ProgID.
    ASSERT_TRUE(host::registerClass(
        {QStringLiteral("RemoteTest.One"), never, host::ServerKind::LocalServer, QStringLiteral("Never Connects")}));
    qputenv("VBSUITE_WIRE_WAIT_NOTICE_MS", "100");
    // Stopped once the program has said who it is (it may be slow to start on a loaded machine).
    StopWhenWaiting user(main.get(), [&] { return !log().isEmpty(); });
    EXPECT_FALSE(main->addIns()->connect(QStringLiteral("RemoteTest.One")));
    EXPECT_TRUE(user.shown.contains(QStringLiteral("Never Connects"))) << user.shown.toStdString();
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_TRUE(ports.messageBox.shown[0].text.contains(
        QStringLiteral("\"Never Connects\" could not be started: the wait for its program was stopped")))
        << ports.messageBox.shown[0].text.toStdString();
    qint64 pid = 0;
    for (const QString& l : log())
        if (l.startsWith(QStringLiteral("Remote One hangs ")))
            pid = l.section(QLatin1Char(' '), -1).toLongLong();
    ASSERT_GT(pid, 0) << log().join('|').toStdString();
    EXPECT_TRUE(waitFor([&] { return !running(pid); }));
    EXPECT_FALSE(main->addIns()->isConnected(QStringLiteral("RemoteTest.One")));
}

TEST_F(OutOfProcessTest, TheNullInstanceIsRefusedBeforeTheAddInsCodeRuns) {
    QString why;
    qputenv("IDE_TEST_SERVER_CAPTION", "Remote Null");
    AddInServers& servers = main->addIns()->servers();
    // Started straight through the servers, bypassing the add-in list, so ConnectAddIn can be
    // called with any instance.
    host::AddIn* object = servers.start(QStringLiteral("RemoteTest.One"), qEnvironmentVariable("IDE_TEST_SERVER"), &why);
    ASSERT_NE(object, nullptr) << why.toStdString();
    try {
        object->ConnectAddIn(nullptr);
        ADD_FAILURE() << "the null instance was taken";
    } catch (const host::HostError& e) {
        // Error 91 comes back from the call; a failure of the wire itself would give another
        // number.
        EXPECT_EQ(e.number(), 91) << e.description().toStdString();
    }
    // Nothing of the add-in ran, and its program still answers: a real instance connects it.
    EXPECT_TRUE(log().isEmpty()) << log().join('|').toStdString();
    EXPECT_FALSE(servers.isLost(object));
    object->ConnectAddIn(&host());
    EXPECT_EQ(host().menus().dump(), QStringLiteral("Remote Null\n"));
    object->DisconnectAddIn(host::vbext_dm_UserShutdown);
    // The program is disconnected before its object is released.
    servers.release(object);
}

TEST_F(OutOfProcessTest, TheSuitesAddInProgramsRefuseTheNullInstanceToo) {
    // Entered in VB.INI, as after their first start: none asks to register itself.
    for (const char* progId : {"Scrivane.Connect"})
        vb::WritePrivateProfileString(QStringLiteral("Add-Ins32"), QString::fromLatin1(progId), QStringLiteral("0"),
                                      QStringLiteral("VB.INI"));
    int tried = 0;
    for (const char* variable : {"IDE_PROGRAM_FERN32", "IDE_PROGRAM_TALLOWICK32", "IDE_PROGRAM_SCRIV1"}) {
        const QString program = qEnvironmentVariable(variable);
        // A program whose variable is unset is not built and is left out; `tried` counts the
        // others.
        if (program.isEmpty())
            continue;
        SCOPED_TRACE(variable);
        ++tried;
        QString why;
        AddInServers& servers = main->addIns()->servers();
        // The variable's name is passed as the ProgID.
        host::AddIn* object = servers.start(QString::fromLatin1(variable), program, &why);
        ASSERT_NE(object, nullptr) << why.toStdString();
        try {
            object->ConnectAddIn(nullptr);
            ADD_FAILURE() << "the null instance was taken";
        } catch (const host::HostError& e) {
            // A program that crashed or stopped answering would be a failure of the wire (440).
            EXPECT_EQ(e.number(), 91) << e.description().toStdString();
        }
        EXPECT_FALSE(servers.isLost(object));
        // Empty because no add-in's ConnectAddIn ever ran.
        EXPECT_EQ(host().menus().dump(), QString());
        servers.release(object);
    }
    // Skipped rather than passed when none of the three programs could be tried.
    if (tried == 0)
        GTEST_SKIP() << "the add-in programs are not built";
}

TEST_F(OutOfProcessTest, AProgramThatCannotServeIsReportedAndLeavesNothing) {
    struct Case {
        const char* program;
        const char* message;
    };
    const Case cases[] = {
        {"/usr/bin/true", "could not be started: its program ended (exit code 0) before it connected"},
        {"/nonexistent/program", "could not be started: its program /nonexistent/program could not be started"},
        {"never-connects", "could not be started: its program did not connect within 0.5 seconds"},
    };
    // A program that starts and waits without ever connecting.
    const QString never = work.filePath(QStringLiteral("never-connects"));
    QFile script(never);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec sleep 30\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The 500 ms start bound is what the third message reports as "0.5 seconds".
    qputenv("VBSUITE_ADDIN_START_TIMEOUT_MS", "500");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // An entry starting with '/' is used as the path itself; any other entry means the script
        // written above.
        const QString program = c.program[0] == '/' ? QString::fromLatin1(c.program) : never;
        // Registered again in each round, so the same ProgID points at that round's program.
        ASSERT_TRUE(host::registerClass(
            {QStringLiteral("RemoteTest.One"), program, host::ServerKind::LocalServer, QStringLiteral("x")}));
        ports.messageBox.shown.clear();
        EXPECT_FALSE(main->addIns()->connect(QStringLiteral("RemoteTest.One")));
        ASSERT_EQ(ports.messageBox.shown.size(), 1);
        EXPECT_TRUE(ports.messageBox.shown[0].text.contains(QString::fromLatin1(c.message)))
            << ports.messageBox.shown[0].text.toStdString();
        EXPECT_FALSE(main->addIns()->isConnected(QStringLiteral("RemoteTest.One")));
        EXPECT_EQ(host().menus().dump(), QString());
    }
    // Removed so that later tests use the default start bound.
    qunsetenv("VBSUITE_ADDIN_START_TIMEOUT_MS");
}

} // namespace
