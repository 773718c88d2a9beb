/*
 * Tests the add-in's life cycle against a simulated host and scripted platform ports. It covers
 * start-up naming the help file and writing the VB.INI entry, and connection building the Pendrel
 * submenu under progress captions and opening the catalogue. It also covers disconnection taking
 * both down, and menu lines working with no project open. The fixture clears window factories,
 * points the add-in folder at the build output and runs Main() before each test, then clears the
 * folder after. The add-in state reached through state() outlives a test, so tests that leave it
 * set reset it themselves.
 */
#include "pendrel10/core/addin.h"
#include "pendrel10/core/state.h"
#include "pendrel10/core/strings.h"
#include "pendrel10/tests/test_support.h"
#include "platform/core/helpfile.h"
#include "platform/core/profile.h"
#include "platform/testing/scripted_ports.h"
#include "shared/testing/simulated_host.h"

#include <QFile>
#include <sqlite3.h>

using namespace pendrel;
using pendrel::testing::errorOf;

namespace {

// The exact sequence of progress captions during connection, repeats of 80% and 100% included; all
// thirteen must appear in this order.
const QStringList kConnectCaptions = {
    "Pendrel - 0%",   "Pendrel - 20%",  "Pendrel - 40%",  "Pendrel - 60%",  "Pendrel - 80%",
    "Pendrel - 80%",  "Pendrel - 87%",  "Pendrel - 93%",  "Pendrel - 100%", "Pendrel - 100%",
    "Pendrel - 100%", "Pendrel - 100%", "Pendrel - 100%",
};

// menuDump writes the submenu, then one indented line per item, with "----" for the separator.
const QString kMenuAfterConnect = QStringLiteral("Pendrel >\n"
                                                 "  &Assistant A Propos de...\n"
                                                 "  &Déclarations des API 32bits...\n"
                                                 "  &Recréer une Base de Données...\n"
                                                 "  Réorganiser les &fenêtres\n"
                                                 "  ----\n"
                                                 "  &Sommaire\n"
                                                 "  A Propos de &Pendrel...\n");

class AddinTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Window factories registered by an earlier test would otherwise be built when the add-in
        // connects.
        clearWindowFactories();
        setAddinFolder(pendrel::testing::binDir());
        Main();
    }
    void TearDown() override { setAddinFolder(QString()); }
    vb::testing::ScriptedPorts ports;
    host::SimulatedHost host;
};

} // namespace

TEST_F(AddinTest, StartUpNamesTheHelpFileAndRegistersInVbIni) {
    EXPECT_EQ(helpFile(), pendrel::testing::binDir() + QStringLiteral("/pendrel10.hlp"));
    EXPECT_TRUE(QFile::exists(helpFile()));
    QChar buffer[64] = {};
    // The "NotFound" default tells a missing entry apart from a stored value; start-up must have
    // written "0".
    const auto n =
        vb::GetPrivateProfileString("Add-Ins32", "Pendrel.clsMain1", "NotFound", buffer, 64, "VB.INI");
    EXPECT_EQ(QString(buffer, n), QStringLiteral("0"));
}

TEST_F(AddinTest, ConnectionBuildsTheSubMenuWithProgress) {
    clsMain1 addin;
    host.connectAddIn(addin);
    EXPECT_EQ(host.progressTexts(), kConnectCaptions);
    // Progress opens with Begin, and Finish must come just before the final Release, after which
    // no progress is left open.
    EXPECT_EQ(host.progressLog().first().kind, host::ProgressEvent::Begin);
    EXPECT_EQ(host.progressLog()[host.progressLog().size() - 2].kind, host::ProgressEvent::Finish);
    EXPECT_EQ(host.progressLog().last().kind, host::ProgressEvent::Release);
    EXPECT_FALSE(host.progressOpen());

    EXPECT_EQ(host.menuDump(), kMenuAfterConnect);
    auto* sub = host.findSubMenu({"Pendrel"});
    ASSERT_TRUE(sub);
    const QList<long> topics = {100, 200, 300, 400, 0, 1, 1};
    // Every line, the separator included, has exactly one handler connected and names the add-in's
    // help file.
    for (int i = 0; i < kMenuLines; ++i) {
        auto* line = dynamic_cast<host::SimulatedMenuLine*>(sub->items()->entries()[i]);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->isSeparator(), i == 4);
        EXPECT_EQ(line->connectionCount(), 1);
        EXPECT_EQ(line->HelpFilePath(), helpFile());
        EXPECT_EQ(line->HelpContextNumber(), topics[i]) << i;
    }
    // Clicking the separator does nothing and reports false.
    EXPECT_FALSE(
        host.click(dynamic_cast<host::HostMenuLine*>(sub->items()->entries()[4]))); // a true separator

    // The catalogue is open with its three list sources.
    ASSERT_TRUE(state().database);
    EXPECT_TRUE(state().database->ReadOnly());
    // Connection opens the catalogue read-only along with its three list recordsets.
    EXPECT_EQ(state().database->Recordsets().size(), 3);
    EXPECT_EQ(state().instance, &host);
    addin.DisconnectAddIn(1);
}

TEST_F(AddinTest, DisconnectionEmptiesTheMenuAndClosesTheCatalogue) {
    clsMain1 addin;
    host.connectAddIn(addin);
    // Handles are kept because disconnection clears the shared state, and the test must still see
    // that they were closed.
    auto db = state().database;
    auto rs = state().lstTypes;
    auto* line = host.findLine({"Pendrel", "&Sommaire"});
    host.clearRecords();
    host.disconnectAddIn(addin, 1);
    // Disconnection shows only two captions, 20% then 100%.
    EXPECT_EQ(host.progressTexts(), (QStringList{"Pendrel - 20%", "Pendrel - 100%"}));
    EXPECT_FALSE(host.progressOpen());
    EXPECT_EQ(host.menuDump(), QString());
    // The line held from before disconnection has lost its handler.
    EXPECT_EQ(line->connectionCount(), 0);
    EXPECT_FALSE(db->IsOpen());
    EXPECT_FALSE(rs->IsOpen());
    EXPECT_EQ(state().instance, nullptr);
    EXPECT_FALSE(state().database);

    // Connecting again rebuilds the menu from scratch.
    host.clearRecords();
    // The same add-in object connected again produces the same menu and captions as the first
    // time.
    host.connectAddIn(addin);
    EXPECT_EQ(host.menuDump(), kMenuAfterConnect);
    EXPECT_EQ(host.progressTexts(), kConnectCaptions);
    host.disconnectAddIn(addin, 0);
}

TEST_F(AddinTest, AFaultyCatalogueEndsTheConnectionWithItsError) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        std::function<void()> prepare;
        int error;
        QStringList captions;
    };
    const QString dat = dir.filePath("pendrel10.dat");
    // Each case builds on the same file, so the order matters: missing, then garbage, then a real
    // catalogue with one view dropped. The captions show how far connection got: file faults stop
    // at 0%, and a missing list source stops after 40%.
    const QList<Case> cases = {
        {"missing", [] {}, dbengine::dbErrFileNotFound, {"Pendrel - 0%"}},
        {"not a database",
         [&] {
             QFile f(dat);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("this is not a catalogue");
         },
         dbengine::dbErrNotDatabase,
         {"Pendrel - 0%"}},
        {"no APIlstTypes",
         [&] {
             QFile::remove(dat);
             ASSERT_TRUE(QFile::copy(pendrel::testing::builtCatalogue(), dat));
             // QFile::copy carries the source's permissions over, so the copy is made writable
             // before SQLite drops the view.
             QFile(dat).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(dat.toUtf8().constData(), &db), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(db, "DROP VIEW APIlstTypes", nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(db);
         },
         dbengine::dbErrNoSuchSource,
         {"Pendrel - 0%", "Pendrel - 20%", "Pendrel - 40%"}},
    };
    // The add-in now looks for pendrel10.dat in the temporary folder.
    setAddinFolder(dir.path());
    for (const Case& c : cases) {
        c.prepare();
        host.clearRecords();
        clsMain1 addin;
        EXPECT_EQ(errorOf([&] { host.connectAddIn(addin); }), c.error) << c.name;
        EXPECT_EQ(host.progressTexts(), c.captions) << c.name;
        EXPECT_EQ(host.menuDump(), QString()) << c.name; // no menu built
    }
}

TEST_F(AddinTest, LinesActWithoutAProject) {
    clsMain1 addin;
    host.connectAddIn(addin);
    // With no project, ActiveProject throws a HostError 91, yet the menu lines below must still
    // work.
    EXPECT_EQ(errorOf<host::HostError>([&] { host.ActiveProject(); }), 91);

    ASSERT_TRUE(host.click({"Pendrel", "&Sommaire"}));
    // The Sommaire line makes one call to the help port, with the exact owner, file, command and
    // data checked here.
    ASSERT_EQ(ports.help.calls.size(), 1);
    EXPECT_EQ(ports.help.calls[0].owner, 0u);
    EXPECT_EQ(ports.help.calls[0].file, helpFile());
    EXPECT_EQ(ports.help.calls[0].command, 15u);
    EXPECT_EQ(ports.help.calls[0].data, 0);
    // The viewer of the add-in's help speaks French, as its other dialogs do.
    const QMap<int, QString>& labels = ports.help.calls[0].labels;
    EXPECT_EQ(labels.value(vb::hvlContents), QStringLiteral("&Sommaire"));
    EXPECT_EQ(labels.value(vb::hvlSearch), QStringLiteral("&Rechercher"));
    EXPECT_EQ(labels.value(vb::hvlBack), QStringLiteral("&Précédent"));
    EXPECT_EQ(labels.value(vb::hvlSearchTab), QStringLiteral("Rechercher"));

    // The left tool window, moved to 500,500, is put back at 0,111 with its size kept.
    host.setWindowRect(host.LeftToolWindowHandle(), QRect(500, 500, 60, 380));
    ASSERT_TRUE(host.click({"Pendrel", "Réorganiser les &fenêtres"}));
    EXPECT_EQ(host.windowRect(host.LeftToolWindowHandle()), QRect(0, 111, 60, 380));
    host.disconnectAddIn(addin, 1);
}

TEST_F(AddinTest, WindowsAreLoadedByInitAndUnloadedWithTheirHandler) {
    struct Log {
        QStringList events;
    } log;
    // Logs load in Load, show in Activate and unload in its destructor, so the log records when
    // the add-in creates, shows and destroys each window.
    class FakeWindow final : public AddinWindow {
    public:
        FakeWindow(Log* log, int line) : log_(log), line_(line) {}
        ~FakeWindow() override { log_->events << QStringLiteral("unload %1").arg(line_); }
        void Load() override { log_->events << QStringLiteral("load %1").arg(line_); }
        void Activate() override { log_->events << QStringLiteral("show %1").arg(line_); }

    private:
        Log* log_;
        int line_;
    };
    for (int line : {0, 1, 2, 6})
        setWindowFactory(line, [&log, line] { return std::make_unique<FakeWindow>(&log, line); });
    clsMain1 addin;
    host.connectAddIn(addin);
    EXPECT_EQ(log.events, (QStringList{"load 0", "load 1", "load 2", "load 6"}));
    host.click({"Pendrel", "&Assistant A Propos de..."});
    host.click({"Pendrel", "A Propos de &Pendrel..."});
    EXPECT_EQ(log.events.mid(4), (QStringList{"show 0", "show 6"}));
    host.disconnectAddIn(addin, 1);
    EXPECT_EQ(log.events.mid(6), (QStringList{"unload 0", "unload 1", "unload 2", "unload 6"}));
    clearWindowFactories();
}

TEST_F(AddinTest, ReleasedWhileConnectedLeavesNoHandlerBehind) {
    host::SimulatedMenuLine* line = nullptr;
    {
        // The add-in is destroyed while still connected at the end of this scope; its handlers
        // must be disconnected then.
        clsMain1 addin;
        host.connectAddIn(addin);
        line = host.findLine({"Pendrel", "&Sommaire"});
        ASSERT_TRUE(line);
        EXPECT_EQ(line->connectionCount(), 1);
    }
    EXPECT_EQ(line->connectionCount(), 0);
    host.click(line); // calls nobody
    EXPECT_TRUE(ports.help.calls.isEmpty());
    // Connection left the shared state set, and no disconnection cleared it.
    state() = AddinState();
}

// Every menu line with a topic must find it in the help file, every link in any topic must
// resolve, and the contents topic and topics 1, 100, 200, 300 and 400 must have text.
TEST(AddinHelpFile, HasTheTopicsTheMenuNames) {
    const vb::HelpFile help =
        vb::HelpFile::load(pendrel::testing::binDir() + QStringLiteral("/pendrel10.hlp"));
    EXPECT_EQ(help.contentsTopic(), 1);
    for (int line = 0; line < kMenuLines; ++line) {
        if (menuHelpTopic(line) != 0) {
            EXPECT_TRUE(help.topic(menuHelpTopic(line))) << line;
        }
    }
    for (const vb::HelpTopic& topic : help.topics()) {
        for (const vb::HelpLink& link : topic.links()) {
            EXPECT_TRUE(help.topic(link.topic)) << topic.number << " links to " << link.topic;
        }
    }
    for (long n : {1, 100, 200, 300, 400}) {
        ASSERT_TRUE(help.topic(n));
        EXPECT_FALSE(help.topic(n)->plainText().isEmpty()) << n;
    }
}

TEST(AddinObjects, LiveObjectsAreCounted) {
    // Counts are taken relative to before, since other objects may already be alive.
    const int before = clsMain1::liveObjects();
    {
        clsMain1 a, b;
        EXPECT_EQ(clsMain1::liveObjects(), before + 2);
    }
    EXPECT_EQ(clsMain1::liveObjects(), before);
}
