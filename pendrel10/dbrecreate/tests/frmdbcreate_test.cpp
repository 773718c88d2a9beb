// The database wizard's window and Start on the simulated host, with scripted dialogs.
#include "pendrel10/core/state.h"
#include "pendrel10/core/strings.h"
#include "pendrel10/dbrecreate/dbmakenew.h"
#include "pendrel10/dbrecreate/frmdbcreate.h"
#include "platform/testing/qt_test_app.h"
#include "platform/testing/scripted_modal.h"
#include "platform/testing/scripted_ports.h"
#include "shared/dbengine/accessschema.h"
#include "shared/testing/simulated_host.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>

using namespace pendrel;

// PrintTo is declared in Qt's namespace so that googletest finds it by argument lookup and prints
// a failing QString as quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

VBSUITE_QT_TEST_APPLICATION("pendrel10_dbrecreate_window_tests");

// Builds the path of a sample Access file under VBSUITE_SOURCE_DIR.
QString accessFile(const char* name) {
    return QString::fromLocal8Bit(qgetenv("VBSUITE_SOURCE_DIR")) + QStringLiteral("/tests/data/access/") +
           QString::fromLatin1(name);
}

// Looks up a named child and reports a failure with the name if it is missing, but still returns
// the null pointer.
template <typename W> W* child(QWidget* w, const char* name) {
    W* c = w->findChild<W*>(QString::fromLatin1(name));
    EXPECT_TRUE(c) << name;
    return c;
}

class DbWizardTest : public ::testing::Test {
protected:
    // Sets up each test in the same order: the add-in folder, then Main(), then the simulated
    // host, then an open project.
    void SetUp() override {
        setAddinFolder(QString::fromLocal8Bit(qgetenv("VBSUITE_BIN_DIR")));
        Main();
        state().instance = &host;
        host.openProject(QStringLiteral("/tmp/Billing.vbp"));
    }
    // Replaces the global state with a fresh one so no test leaks its host into the next.
    void TearDown() override { state() = AddinState(); }
    // Adds one form and two modules. The wizard lists them in this order, and test cases pick them
    // by row.
    void threeComponents() {
        host.addComponent(QStringLiteral("Form1"), host::ComponentKind::Form);
        host.addComponent(QStringLiteral("Module1"), host::ComponentKind::Module);
        host.addComponent(QStringLiteral("Data"), host::ComponentKind::Module);
    }
    // Runs the wizard as menu line 2 does; `choice` plays the user's part in the module choice.
    void run(const std::function<int(QDialog*)>& choice) {
        // The choice is queued before Activate, because the scripted modal plays it while Activate
        // shows the window.
        modal.then(choice);
        slot.Activate();
    }
    // Joins the code inserted into all three components, so an empty result means nothing was
    // inserted anywhere.
    QString insertedAnywhere() {
        QString all;
        for (const char* name : {"Form1", "Module1", "Data"})
            all += host.insertedCode(QString::fromLatin1(name));
        return all;
    }
    vb::testing::ScriptedPorts ports;
    vb::testing::ScriptedModal modal;
    host::SimulatedHost host;
    // Declared last, slot is destroyed first, while host, modal and ports still exist.
    DbWizardWindow slot;
};

TEST_F(DbWizardTest, WindowLoadsLocalised) {
    frmDbcreate w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Fichiers dans le projet"));
    EXPECT_EQ(child<QLabel>(&w, "Label1")->text(), LoadResString(209));
    EXPECT_EQ(child<QPushButton>(&w, "btn(0)")->text(), QStringLiteral("OK"));
    EXPECT_EQ(child<QPushButton>(&w, "btn(1)")->text(), QStringLiteral("Annuler"));
    EXPECT_TRUE(child<QPushButton>(&w, "btn(0)")->isDefault());
    // The expected size is 3390/15 by 3915/15, that is 226 by 261.
    EXPECT_EQ(w.size(), QSize(3390 / 15, 3915 / 15));
    EXPECT_EQ(child<QListWidget>(&w, "lstCompo")->geometry(), QRect(8, 44, 209, 160));
    // Loading the window calls the host's form helper exactly twice, Prepare and then Finish.
    ASSERT_EQ(host.formHelperCalls().size(), 2);
    EXPECT_EQ(host.formHelperCalls()[0].kind, host::FormHelperCall::Prepare);
    EXPECT_EQ(host.formHelperCalls()[1].kind, host::FormHelperCall::Finish);
}

TEST_F(DbWizardTest, AProjectWithoutComponentsIsRefusedBeforeAnyDialog) {
    // The choice callback is never reached here, because the wizard stops before any dialog.
    run([](QDialog* d) { return d->result(); });
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_EQ(ports.messageBox.shown[0].text, LoadResString(207));
    EXPECT_EQ(ports.messageBox.shown[0].title, LoadResString(1));
    EXPECT_EQ(ports.messageBox.shown[0].style, vb::vbOKOnly | vb::vbExclamation);
    // An empty project is refused before the file dialog and the module choice are shown.
    EXPECT_TRUE(ports.fileDialog.shown.isEmpty());
    EXPECT_TRUE(modal.shown.isEmpty());
}

TEST_F(DbWizardTest, AsksForTheDatabaseAndCancellingEndsSilently) {
    threeComponents();
    // The file dialog is scripted to cancel, so the wizard should stop there without a message.
    ports.fileDialog.cancel();
    run([](QDialog* d) { return d->result(); });
    ASSERT_EQ(ports.fileDialog.shown.size(), 1);
    const vb::FileDialogRequest& r = ports.fileDialog.shown[0];
    EXPECT_EQ(r.kind, vb::FileDialogRequest::Open);
    EXPECT_EQ(r.title, LoadResString(201));
    const QList<vb::FileFilter> filters = vb::parseFilter(r.filter);
    ASSERT_EQ(filters.size(), 1);
    EXPECT_EQ(filters[0].description, LoadResString(202));
    EXPECT_TRUE(filters[0].patterns.contains(QStringLiteral("*.mdb")));
    EXPECT_EQ(r.filterIndex, 0);
    EXPECT_EQ(r.fileName, QStringLiteral("*.mdb"));
    EXPECT_EQ(r.defaultExt, QStringLiteral("mdb"));
    EXPECT_EQ(r.helpFile, helpFile());
    EXPECT_EQ(r.helpCommand, 1);
    EXPECT_EQ(r.helpContext, 300);
    EXPECT_EQ(r.flags, 6164);
    EXPECT_TRUE(r.cancelError);
    EXPECT_TRUE(modal.shown.isEmpty());
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());
    // The pointer is never touched when the user cancels at the file dialog.
    EXPECT_TRUE(ports.system.pointerHistory.isEmpty());
}

// OK and a double click insert the whole function into the chosen component, under the
// hourglass; the choice always opens on its first line, whatever component is current.
TEST_F(DbWizardTest, TheChosenComponentReceivesTheWholeFunction) {
    threeComponents();
    // Data is made current to check that the choice still opens on the first line and does not
    // follow the current component.
    host.setCurrent(QStringLiteral("Data"));
    const QString file = accessFile("nwind.mdb");
    // The expected text comes from the same generator the wizard uses, applied to the same file.
    const QString expected = CreateFunctionDBMakeNewMDB(file);
    struct Case {
        const char* how;
        std::function<void(QDialog*, QListWidget*)> act;
    };
    const Case cases[] = {
        {"OK",
         [](QDialog* d, QListWidget* l) {
             // Row 1 is Module1, the component that should receive the code.
             l->setCurrentRow(1);
             d->findChild<QPushButton*>(QStringLiteral("btn(0)"))->click();
         }},
        {"double click",
         [](QDialog*, QListWidget* l) {
             QListWidgetItem* item = l->item(1);
             const QRect r = l->visualItemRect(item);
             // A double click is a press and release, then the double-click event.
             QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
             QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, r.center());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ports.fileDialog.choose(file);
        QStringList lines;
        // Starts at -1, so a choice that never ran fails the check against 0.
        int selected = -1;
        run([&](QDialog* d) {
            auto* list = d->findChild<QListWidget*>(QStringLiteral("lstCompo"));
            for (int i = 0; i < list->count(); ++i)
                lines << list->item(i)->text();
            // The row is recorded before the action changes it, to check where the choice opens.
            selected = list->currentRow();
            c.act(d, list);
            return d->result();
        });
        EXPECT_EQ(lines, (QStringList{"Form1", "Module1", "Data"}));
        EXPECT_EQ(selected, 0);
        EXPECT_EQ(host.insertedCode(QStringLiteral("Module1")), expected);
        EXPECT_EQ(host.insertedCode(QStringLiteral("Form1")), QString());
        // The hourglass is shown for the generation and the default pointer is restored
        // afterwards.
        EXPECT_EQ(ports.system.pointerHistory, (QList<int>{vb::vbHourglass, vb::vbDefault}));
        EXPECT_TRUE(ports.messageBox.shown.isEmpty());
        EXPECT_EQ(slot.window(), nullptr); // closed by its button: loaded again next time
        // The records are cleared and the project and its components are set up again, so the next
        // case starts from the same state.
        host.clearRecords();
        host.openProject(QStringLiteral("/tmp/Billing.vbp"));
        threeComponents();
        ports.system.pointerHistory.clear();
    }
}

TEST_F(DbWizardTest, CancelEscapeAndTheCloseBoxGenerateNothing) {
    threeComponents();
    struct Case {
        const char* how;
        std::function<void(QDialog*)> act;
        bool unloaded;
    };
    const Case cases[] = {
        {"Cancel", [](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("btn(1)"))->click(); }, true},
        {"Escape", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, true},
        {"close box", [](QDialog* d) { d->close(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ports.fileDialog.choose(accessFile("DateTestDatabase.mdb"));
        run([&](QDialog* d) {
            c.act(d);
            return d->result();
        });
        EXPECT_EQ(insertedAnywhere(), QString());
        EXPECT_TRUE(ports.system.pointerHistory.isEmpty());
        EXPECT_TRUE(ports.messageBox.shown.isEmpty());
        EXPECT_EQ(slot.window() == nullptr, c.unloaded);
    }
}

// OK runs in the window's event loop, which no error may leave: a host that fails to give the
// component leaves the choice at none.
TEST_F(DbWizardTest, AComponentTheHostNoLongerGivesIsNoChoice) {
    threeComponents();
    ports.fileDialog.choose(accessFile("DateTestDatabase.mdb"));
    run([&](QDialog* d) {
        // The failure is set only after the list has been filled, so it hits the lookup that OK
        // makes. Code 91 is simply the error the host raises.
        host.failMember(QStringLiteral("AllComponents"), 91);
        // An exception escaping here would leave the window's event loop, so OK must absorb it.
        EXPECT_NO_THROW(d->findChild<QPushButton*>(QStringLiteral("btn(0)"))->click());
        return d->result();
    });
    EXPECT_EQ(insertedAnywhere(), QString());
    EXPECT_TRUE(ports.system.pointerHistory.isEmpty());
}

TEST_F(DbWizardTest, FailuresOfGenerationAndInsertionAreReportedWithTheDefaultPointer) {
    threeComponents();
    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("damaged.mdb"));
    {
        // The damaged copy keeps the first 4096 bytes of a real database and adds 20000 bytes of
        // 0x5A after them.
        QFile in(accessFile("nwind.mdb"));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(in.read(4096) + QByteArray(20000, '\x5A'));
    }
    const QString notAccess = dir.filePath(QStringLiteral("notes.mdb"));
    {
        QFile out(notAccess);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // A text file given the .mdb extension, so the reader meets something that is not a
        // database at all.
        out.write("just some text\r\n");
    }
    struct Case {
        const char* what;
        QString file;
        bool failInsert;
        const char* inMessage;
    };
    const Case cases[] = {
        {"damaged file", damaged, false,
         "Impossible d'ouvrir la base de données 'damaged.mdb'. Le fichier est peut-être endommagé."},
        {"not an Access file", notAccess, false, "Unrecognized database format"},
        {"insertion refused", accessFile("DateTestDatabase.mdb"), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.failInsert)
            host.failMember(QStringLiteral("InsertCode"), 440);
        ports.fileDialog.choose(c.file);
        // The records are cleared for each case, so every case must show exactly one message of
        // its own.
        ports.messageBox.shown.clear();
        ports.system.pointerHistory.clear();
        EXPECT_NO_THROW(run([](QDialog* d) {
            d->findChild<QPushButton*>(QStringLiteral("btn(0)"))->click();
            return d->result();
        }));
        ASSERT_EQ(ports.messageBox.shown.size(), 1);
        EXPECT_EQ(ports.messageBox.shown[0].style, vb::vbOKOnly | vb::vbCritical);
        EXPECT_EQ(ports.messageBox.shown[0].title, LoadResString(1));
        EXPECT_TRUE(ports.messageBox.shown[0].text.contains(QString::fromUtf8(c.inMessage)))
            << ports.messageBox.shown[0].text.toStdString();
        // The hourglass is shown for the generation and the default pointer is restored even when
        // it fails.
        EXPECT_EQ(ports.system.pointerHistory, (QList<int>{vb::vbHourglass, vb::vbDefault}));
        EXPECT_EQ(insertedAnywhere(), QString());
    }
}

// A reading that takes long shows frmDbReading while the host keeps painting; its Cancel ends the
// reader program, and nothing is inserted or reported.
TEST_F(DbWizardTest, CancelWhileReadingEndsTheReaderAndInsertsNothing) {
    threeComponents();
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    const QString slowReader = dir.filePath(QStringLiteral("slow-reader"));
    {
        QFile script(slowReader);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script writes its process id and then uses exec, so sleep keeps that same id. The
        // recorded id is then the process that the wizard has to end.
        script.write("#!/bin/sh\necho $$ > '" + QFile::encodeName(pidFile) + "'\nexec sleep 600\n");
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Makes the wizard read the database through the slow script, so the reading window appears.
    dbengine::setAccessReaderProgram(slowReader);
    ports.fileDialog.choose(accessFile("nwind.mdb"));
    modal.then([](QDialog* d) {
        d->findChild<QPushButton*>(QStringLiteral("btn(0)"))->click();
        return d->result();
    });
    QString name, text, button;
    // The second queued modal is the reading window, shown after OK in the module choice.
    modal.then([&](QDialog* d) {
        name = d->objectName();
        text = child<QLabel>(d, "lblReading")->text();
        button = child<QPushButton>(d, "btnCancel")->text();
        // Cancel once the reader runs, so that there is one to end.
        QDeadlineTimer started(60000);
        // Waits up to 60000 ms, handling events every 20 ms, until the script has written its id.
        while (!QFile::exists(pidFile) && !started.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        child<QPushButton>(d, "btnCancel")->click();
        return d->result();
    });
    slot.Activate();
    dbengine::setAccessReaderProgram({});

    EXPECT_EQ(name, QStringLiteral("frmDbReading"));
    EXPECT_EQ(text, QStringLiteral("Lecture de la base de données nwind.mdb..."));
    EXPECT_EQ(button, LoadResString(9));
    EXPECT_EQ(insertedAnywhere(), QString());
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());
    EXPECT_EQ(ports.system.pointerHistory, (QList<int>{vb::vbHourglass, vb::vbDefault}));
    using E = host::ProgressEvent;
    // The host's progress is expected to begin, show the reading text, finish and then be
    // released, all in that order.
    EXPECT_EQ(host.progressLog(), (QList<E>{{E::Begin, {}, 0},
                                            {E::Text, QStringLiteral("Lecture de la base de données nwind.mdb..."), 0},
                                            {E::Finish, {}, 0},
                                            {E::Release, {}, 0}}));
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    // Signal 0 only checks whether the process exists, so a nonzero result means the reader has
    // ended.
    EXPECT_NE(::kill(pid_t(pid.readAll().trimmed().toInt()), 0), 0) << "the reader is still running";
}

TEST_F(DbWizardTest, MenuLineTwoGetsTheWizard) {
    clearWindowFactories();
    installDbWizard();
    clsMenu line;
    line.Init(2);
    threeComponents();
    ports.fileDialog.choose(accessFile("DateTestDatabase.mdb"));
    modal.then([](QDialog* d) {
        d->findChild<QPushButton*>(QStringLiteral("btn(0)"))->click();
        return d->result();
    });
    // With no row changed, the choice keeps its first line, so Form1 receives the function.
    line.AfterClick();
    EXPECT_TRUE(
        host.insertedCode(QStringLiteral("Form1")).startsWith(QStringLiteral("public function DBMakeNew(")));
    // Removes the wizard's registration so that later tests start without it.
    clearWindowFactories();
}

} // namespace
