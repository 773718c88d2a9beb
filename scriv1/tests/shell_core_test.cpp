// The shell's core: error report text, placement, resize rules, start-up and the add-in class.
#include "platform/core/profile.h"
#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/testing/scripted_ports.h"
#include "scriv1/library/settings.h"
#include "scriv1/shell/connect.h"
#include "scriv1/shell/layout.h"
#include "scriv1/shell/placement.h"
#include "scriv1/shell/report.h"
#include "scriv1/shell/startup.h"
#include "shared/testing/simulated_host.h"
#include "test_util.h"

using namespace scriv1;
using namespace scriv1::testing;

namespace {

// ShowMessage and ReportError both go through the scripted message box with one shared title.
// ReportError also ends the program with code 1, which reaches the caller as a ProgramEnded
// exception.
TEST(Report, TextAndBox) {
    EXPECT_EQ(
        errorReportText("Sub FillList", "File not found"),
        "Sub FillList has returned the following error message: File not found. Please record this error "
        "message along with what you were doing when it happened and report it.");
    // The ports object records each box shown and the end request. Each test builds its own, so
    // the lists start empty.
    vb::testing::ScriptedPorts ports;
    ShowMessage("hello");
    // The throw is what stops the code after ReportError. The end request itself is checked on
    // ports.system below.
    EXPECT_THROW(ReportError("Sub X", "Bad."), vb::ProgramEnded);
    // Index 0 is the plain message with the information style, and index 1 is the error report
    // with the critical style.
    ASSERT_EQ(ports.messageBox.shown.size(), 2);
    EXPECT_EQ(ports.messageBox.shown[0].style, vb::vbOKOnly | vb::vbInformation);
    EXPECT_EQ(ports.messageBox.shown[1].style, vb::vbOKOnly | vb::vbCritical);
    // The description "Bad." already ends in a full stop and the report text adds its own, giving
    // "Bad.." and then a space before the request to record the error.
    EXPECT_TRUE(
        ports.messageBox.shown[1].text.startsWith("Sub X has returned the following error message: Bad.. "));
    for (const auto& m : ports.messageBox.shown)
        EXPECT_EQ(m.title, "Scrivane 1.0");
    // A report ends with code 1. The start-up and disconnect paths below end with 0.
    EXPECT_TRUE(ports.system.ended);
    EXPECT_EQ(ports.system.endCode, 1);
}

TEST(Report, GuardedRoutinesReportRunTimeErrorsUnderTheirName) {
    vb::testing::ScriptedPorts ports;
    // The raise happens inside the inner body, so the inner guarded catches it and reports under
    // "Sub Inner". Its end then passes as ProgramEnded through the outer guarded, which adds no
    // box of its own.
    EXPECT_THROW(guarded("Sub Outer", [] { guarded("Sub Inner", [] { vb::raise(vb::errPathNotFound); }); }),
                 vb::ProgramEnded);
    ASSERT_EQ(ports.messageBox.shown.size(), 1)
        << "the inner report ends the program; the outer one never shows";
    EXPECT_TRUE(ports.messageBox.shown[0].text.startsWith("Sub Inner has returned"));
}

// A PlacedForm over plain fields, so the placement code can be driven without a real window.
class Form : public PlacedForm {
public:
    double top() const override { return t; }
    double left() const override { return l; }
    double width() const override { return w; }
    double height() const override { return h; }
    void setTop(double v) override { t = v; }
    void setLeft(double v) override { l = v; }
    void setWidth(double v) override { w = v; }
    void setHeight(double v) override { h = v; }
    bool isMaximized() const override { return maximized; }
    // Starting geometry. The centring arithmetic below computes from 5490 by 3300.
    double t = 100, l = 200, w = 5490, h = 3300;
    bool maximized = false;
};

QString stored(const QString& key, const QString& name) {
    vb::HKEY k = 0;
    QString v = QStringLiteral("<none>");
    if (vb::RegOpenKeyEx(vb::HKEY_LOCAL_MACHINE, key, 0, vb::KEY_ALL_ACCESS, &k) == vb::ERROR_SUCCESS) {
        if (vb::RegQueryString(k, name, &v) != vb::ERROR_SUCCESS)
            v = QStringLiteral("<none>");
        vb::RegCloseKey(k);
    }
    return v;
}

// Fails the test at once when the key can't be opened. Callers run createSettingsKeys first.
void store(const QString& key, const QString& name, const QString& value) {
    vb::HKEY k = 0;
    ASSERT_EQ(vb::RegOpenKeyEx(vb::HKEY_LOCAL_MACHINE, key, 0, vb::KEY_ALL_ACCESS, &k), vb::ERROR_SUCCESS);
    vb::RegSetString(k, name, value);
    vb::RegCloseKey(k);
}

// The first showing of a form with no loaded mark is centred and writes the mark. After
// SaveFormPosition, a new form is put back at the saved rectangle.
TEST(Placement, FirstShowingCentresThenRestores) {
    TempFolder dir;
    vb::testing::ScriptedPorts ports;
    ports.system.screenWidth = 15360;
    ports.system.screenHeight = 11520;
    createSettingsKeys();
    Form f;
    SetFormPostion(f, "frmMain");
    // Worked: 11520 * 0.85 / 2 - 3300 / 2 = 4896 - 1650 = 3246. The vertical centre is taken over
    // 85% of the screen height.
    EXPECT_DOUBLE_EQ(f.t, 11520 * 0.85 / 2 - 3300 / 2.0);
    // Worked: 15360 / 2 - 5490 / 2 = 7680 - 2745 = 4935, so the horizontal centre uses the whole
    // screen width.
    EXPECT_DOUBLE_EQ(f.l, 15360 / 2.0 - 5490 / 2.0);
    // The pointer shows the hourglass during placement and goes back to the default afterwards.
    EXPECT_EQ(ports.system.pointerHistory, (QList<int>{vb::vbHourglass, vb::vbDefault}));
    // The exact text "True" under the loaded key makes the next SetFormPostion restore the saved
    // rectangle instead of centring.
    EXPECT_EQ(stored(kLoadedKey, "frmMain"), "True");

    f.t = 30;
    f.l = -450;
    f.w = 12000;
    // The height 4000.4 is saved as "4000", so the stored values are whole numbers.
    f.h = 4000.4;
    SaveFormPosition(f, "frmMain");
    EXPECT_EQ(stored(kPositionsKey, "frmMain.Top"), "30");
    EXPECT_EQ(stored(kPositionsKey, "frmMain.Left"), "-450");
    EXPECT_EQ(stored(kPositionsKey, "frmMain.Width"), "12000");
    EXPECT_EQ(stored(kPositionsKey, "frmMain.Height"), "4000");

    // A fresh Form with the default geometry shows that the values come from the stored texts, not
    // from the earlier object.
    Form again;
    SetFormPostion(again, "frmMain");
    EXPECT_EQ(again.t, 30);
    EXPECT_EQ(again.l, -450);
    EXPECT_EQ(again.w, 12000);
    EXPECT_EQ(again.h, 4000);
}

// Saving a maximised form leaves the stored rectangle as it was. The second save, at width 99999,
// keeps the "5490" of the first.
TEST(Placement, MaximisedWindowsKeepTheOldRectangle) {
    TempFolder dir;
    vb::testing::ScriptedPorts ports;
    createSettingsKeys();
    Form f;
    SaveFormPosition(f, "frmStore");
    f.maximized = true;
    f.w = 99999;
    SaveFormPosition(f, "frmStore");
    EXPECT_EQ(stored(kPositionsKey, "frmStore.Width"), "5490");
}

// Each stored text is read by its leading number: "  120abc" gives 120, while "junk" and absent
// values give 0.
TEST(Placement, StoredTextsAreReadLeniently) {
    TempFolder dir;
    vb::testing::ScriptedPorts ports;
    createSettingsKeys();
    store(kLoadedKey, "frmPreview", "True");
    store(kPositionsKey, "frmPreview.Top", "  120abc");
    store(kPositionsKey, "frmPreview.Left", "junk");
    Form f;
    SetFormPostion(f, "frmPreview");
    EXPECT_EQ(f.t, 120);
    EXPECT_EQ(f.l, 0);
    EXPECT_EQ(f.w, 0) << "missing values read as 0; the resize rule raises them";
    EXPECT_EQ(f.h, 0);
    // A 0 by 0 preview is lifted to 5385 by 3380, the same preview minimum as in the layout table.
    EXPECT_EQ(previewLayout({int(f.w), int(f.h)}).window, (Size{5385, 3380}));
    // "true" in other letter case is not the mark: the window is centred again.
    store(kLoadedKey, "frmClipboard", "true");
    Form g;
    SetFormPostion(g, "frmClipboard");
    // A restore would read the absent Top as 0, so a non-zero top shows that the centring ran.
    EXPECT_NE(g.t, 0);
    // Centring writes the mark again in its exact case, "True".
    EXPECT_EQ(stored(kLoadedKey, "frmClipboard"), "True");
}

// Each row feeds one size to all four layouts. Store and preview raise a side below 5445 by 4425
// and 5385 by 3380. Main raises a height below 2985, but its width rule is no plain minimum: 5200
// is kept while 5000, 3625 and 3000 become 5610. Clipboard raises to 3625 by 2625.
TEST(Layout, MinimumsAndControlPlaces) {
    const struct {
        Size given, main, store, preview, clipboard;
    } cases[] = {
        {{5000, 3000}, {5610, 3000}, {5445, 4425}, {5385, 3380}, {5000, 3000}},
        {{5200, 2000}, {5200, 2985}, {5445, 4425}, {5385, 3380}, {5200, 2625}},
        {{3000, 5000}, {5610, 5000}, {5445, 5000}, {5385, 5000}, {3625, 5000}},
        {{3625, 2625}, {5610, 2985}, {5445, 4425}, {5385, 3380}, {3625, 2625}},
        {{8000, 6000}, {8000, 6000}, {8000, 6000}, {8000, 6000}, {8000, 6000}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mainLayout(c.given).window, c.main) << c.given.width;
        EXPECT_EQ(storeLayout(c.given).window, c.store) << c.given.width;
        EXPECT_EQ(previewLayout(c.given).window, c.preview) << c.given.width;
        EXPECT_EQ(clipboardLayout(c.given).window, c.clipboard) << c.given.width;
    }
    // The list is 555 narrower and 1600 lower than the 5490 by 3300 window.
    EXPECT_EQ(mainLayout({5490, 3300}).list, (Size{4935, 1700}));
    // At 6660 by 5220, the code box is 550 narrower and the buttons' top is 5220 - 945. OK and
    // Cancel stand 1380 apart.
    const StoreLayout s = storeLayout({6660, 5220});
    EXPECT_EQ(s.code, (Size{6110, 2925}));
    EXPECT_EQ(s.titleTop, 3330);
    EXPECT_EQ(s.titleWidth, 5585);
    EXPECT_EQ(s.descriptionTop, 3780);
    EXPECT_EQ(s.descriptionWidth, 4925);
    EXPECT_EQ(s.buttonsTop, 4275);
    EXPECT_EQ(s.okLeft, 3765);
    EXPECT_EQ(s.cancelLeft, 5145);
    // At 6675 by 5760, the code box is 375 narrower and 2085 lower. The title, description and
    // date labels stand 360 apart, with OK below them.
    const PreviewLayout p = previewLayout({6675, 5760});
    EXPECT_EQ(p.code, (Size{6300, 3675}));
    EXPECT_EQ(p.titleTop, 3840);
    EXPECT_EQ(p.descriptionTop, 4200);
    EXPECT_EQ(p.dateTop, 4560);
    EXPECT_EQ(p.okTop, 4890);
    EXPECT_EQ(p.okLeft, 5205);
    // At 5370 by 4440, the text is 400 narrower and 1125 lower. OK sits at 5370 - 1525 from the
    // left and 4440 - 850 from the top.
    const ClipboardLayout c = clipboardLayout({5370, 4440});
    EXPECT_EQ(c.text, (Size{4970, 3315}));
    EXPECT_EQ(c.okLeft, 3845);
    EXPECT_EQ(c.okTop, 3590);
}

// The heading is checked, and the disclaimer text is checked at its start, across one CR LF line
// break and at its end. The name occurs five times in it.
TEST(Startup, DisclaimerText) {
    EXPECT_EQ(disclaimerHeading(), "Scrivane Disclaimer");
    const QString t = disclaimerText();
    EXPECT_TRUE(t.startsWith("     Usage of Scrivane is at your own risk.  Running it is at your own will,"));
    EXPECT_TRUE(
        t.contains("you have chosen to run it.\r\n     If you don't understand these  terms, or are"));
    EXPECT_TRUE(t.endsWith("come of using Scrivane, don't use it. You are here forewarned."));
    EXPECT_EQ(t.count("Scrivane"), 5);
}

// Reads the add-in's entry in the Add-Ins32 section and returns "<missing>" when it is absent, so
// an empty value can be told apart.
QString iniValue() {
    return vb::GetPrivateProfileString("Add-Ins32", "Scrivane.Connect", "<missing>", "VB.INI");
}

// Each of the three runs starts without the entry, shows the disclaimer once, asks the question
// and ends with code 0. Only the yes answer writes "1" and shows the follow-up notice. The final
// run then finds the entry and neither asks nor ends.
TEST(Startup, AsksOnceAndWritesOnlyOnYes) {
    TempFolder dir;
    // TempFolder resets only the registry, so the profile file is removed here to make the first
    // run start without the entry.
    QFile::remove(vb::profilePath("VB.INI"));
    for (int answer : {vb::vbNo, vb::vbNo, vb::vbYes}) {
        vb::testing::ScriptedPorts ports;
        int disclaimers = 0;
        // Sets the reply that the next question box receives.
        ports.messageBox.answer(answer);
        // Main takes the disclaimer display as a callable, counted here.
        EXPECT_THROW(Main([&] { ++disclaimers; }), vb::ProgramEnded);
        EXPECT_EQ(disclaimers, 1);
        EXPECT_TRUE(ports.system.ended);
        EXPECT_EQ(ports.system.endCode, 0);
        ASSERT_GE(ports.messageBox.shown.size(), 1);
        EXPECT_EQ(ports.messageBox.shown[0].text, kRegisterQuestion);
        EXPECT_EQ(ports.messageBox.shown[0].style, vb::vbYesNo | vb::vbQuestion);
        EXPECT_EQ(ports.messageBox.shown[0].title, "Scrivane 1.0");
        // On a no answer nothing is written, so the next pass asks again.
        if (answer == vb::vbNo) {
            EXPECT_EQ(ports.messageBox.shown.size(), 1);
            EXPECT_EQ(iniValue(), "<missing>");
        } else {
            ASSERT_EQ(ports.messageBox.shown.size(), 2);
            EXPECT_EQ(
                ports.messageBox.shown[1].text,
                "Scrivane 1.0 has been added to your VB.INI file. The next time you use Visual Basic, select "
                "Add-Ins | Add-In Manager, and click the box beside Scrivane 1.0 to load it. Then select "
                "Add-Ins | Scrivane 1.0 to use it.");
            EXPECT_EQ(ports.messageBox.shown[1].style, vb::vbOKOnly | vb::vbInformation);
            EXPECT_EQ(iniValue(), "1");
        }
    }
    // Registered: nothing is shown and the program goes on.
    vb::testing::ScriptedPorts ports;
    bool shown = false;
    // With the "1" written by the yes run, Main returns normally and never calls the disclaimer.
    Main([&] { shown = true; });
    EXPECT_FALSE(shown);
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());
    EXPECT_FALSE(ports.system.ended);
}

// A present value, even "0" or an empty text, is kept as it is and Main returns without ending.
// Only the text "NotFound" is treated like an absent entry: the question is asked, answered yes,
// and "1" is written.
TEST(Startup, PresentValuesAreLeftAlone) {
    TempFolder dir;
    for (const char* value : {"0", "", "1", "NotFound"}) {
        vb::WritePrivateProfileString("Add-Ins32", "Scrivane.Connect", QString::fromUtf8(value), "VB.INI");
        vb::testing::ScriptedPorts ports;
        ports.messageBox.answer(vb::vbYes);
        const bool missing = QByteArray(value) == "NotFound";
        if (missing)
            EXPECT_THROW(Main({}), vb::ProgramEnded);
        else
            Main({});
        EXPECT_EQ(iniValue(), missing ? "1" : QString::fromUtf8(value));
    }
}

// A WindowSet that only appends each call's name, so the order of calls can be compared.
class RecordingWindows : public WindowSet {
public:
    void loadMain() override { calls << "loadMain"; }
    void showMain() override { calls << "showMain"; }
    void unloadMain() override { calls << "unloadMain"; }
    void unloadAbout() override { calls << "unloadAbout"; }
    void unloadClipboard() override { calls << "unloadClipboard"; }
    void unloadPreview() override { calls << "unloadPreview"; }
    void unloadStore() override { calls << "unloadStore"; }
    QStringList calls;
};

// Entered by the host's first start, scriv1 asked nothing: its disclaimer comes before the main
// window first opens, once on the account; one seen at the program's own first start is not shown
// again.
TEST(Connect, TheDisclaimerComesOnceBeforeTheMainWindow) {
    // Also records showDisclaimer, which RecordingWindows doesn't override.
    class Windows : public RecordingWindows {
    public:
        void showDisclaimer() override { calls << "showDisclaimer"; }
    };
    for (const bool seenAtOwnStart : {false, true}) {
        SCOPED_TRACE(seenAtOwnStart);
        vb::testing::ScriptedPorts ports;
        try {
            // Clears the saved settings so each pass begins afresh. A VbError when there is
            // nothing to delete is ignored.
            vb::DeleteSetting(QStringLiteral("Scrivane"));
        } catch (const vb::VbError&) {
        }
        // Sets the entry to an empty text so both passes start from the same profile.
        vb::WritePrivateProfileString(QStringLiteral("Add-Ins32"), QStringLiteral("Scrivane.Connect"),
                                      QString(), QStringLiteral("VB.INI"));
        // In the second pass, the program's own start shows the disclaimer first and ends on the
        // no answer. The add-in's starts that follow must not show it again.
        if (seenAtOwnStart) {
            ports.messageBox.answer(vb::vbNo);
            int shown = 0;
            EXPECT_THROW(Main([&] { ++shown; }), vb::ProgramEnded);
            EXPECT_EQ(shown, 1);
        }
        // Two host starts in a row. The disclaimer appears only in the first start of the unseen
        // pass, between loading the main window and showing it.
        for (int start = 0; start < 2; ++start) {
            host::SimulatedHost ide;
            Windows windows;
            Connect addIn(&windows);
            ide.connectAddIn(addIn);
            // Two clicks show the main window twice. The disclaimer comes at most once, before the
            // first showing.
            EXPECT_TRUE(ide.click(QStringList{"Scri&vane 1.0"}));
            EXPECT_TRUE(ide.click(QStringList{"Scri&vane 1.0"}));
            const QStringList expected =
                start == 0 && !seenAtOwnStart
                    ? QStringList{"loadMain", "showDisclaimer", "showMain", "showMain"}
                    : QStringList{"loadMain", "showMain", "showMain"};
            EXPECT_EQ(windows.calls, expected) << "start " << start;
        }
    }
}

// Both disconnect modes are checked. Connecting adds one menu line and loads the main window, and
// each click shows it. Disconnecting unloads the five windows in a fixed order, quits help once
// and ends the program with code 0.
TEST(Connect, MenuLineClickAndDisconnect) {
    for (int mode : {host::vbext_dm_HostShutdown, host::vbext_dm_UserShutdown}) {
        vb::testing::ScriptedPorts ports;
        host::SimulatedHost ide;
        RecordingWindows windows;
        Connect addIn(&windows);
        ide.connectAddIn(addIn);
        EXPECT_EQ(ide.menuDump(), "Scri&vane 1.0\n");
        EXPECT_EQ(windows.calls, QStringList{"loadMain"});
        EXPECT_TRUE(ide.click(QStringList{"Scri&vane 1.0"}));
        EXPECT_TRUE(ide.click(QStringList{"Scri&vane 1.0"}));
        EXPECT_EQ(windows.calls, (QStringList{"loadMain", "showMain", "showMain"}));

        windows.calls.clear();
        // Disconnecting ends the program, hence the throw.
        EXPECT_THROW(ide.disconnectAddIn(addIn, mode), vb::ProgramEnded);
        EXPECT_EQ(windows.calls, (QStringList{"unloadMain", "unloadAbout", "unloadClipboard", "unloadPreview",
                                              "unloadStore"}));
        // Only a user shutdown removes the menu line. After a host shutdown it still shows in the
        // dump.
        EXPECT_EQ(ide.menuDump(), mode == host::vbext_dm_UserShutdown ? "" : "Scri&vane 1.0\n");
        ASSERT_EQ(ports.help.calls.size(), 1);
        EXPECT_EQ(ports.help.calls[0].command, unsigned(vb::HELP_QUIT));
        // The help quit names the program's help file by its full path.
        EXPECT_TRUE(ports.help.calls[0].file.endsWith("/SCRIV1.HLP"));
        EXPECT_TRUE(ports.system.ended);
        EXPECT_EQ(ports.system.endCode, 0);
        // The check fails only when the click succeeds and also records a call beyond the five
        // unload calls.
        EXPECT_FALSE(ide.click(QStringList{"Scri&vane 1.0"}) && windows.calls.size() > 5)
            << "the host no longer calls into the ended add-in";
    }
}

class FailingWindows : public RecordingWindows {
public:
    // The raise happens inside ConnectAddIn, which loads the main window first.
    void loadMain() override { vb::raise(vb::errFileNotFound); }
};

TEST(Connect, FailuresReportUnderTheMethodName) {
    vb::testing::ScriptedPorts ports;
    host::SimulatedHost ide;
    FailingWindows windows;
    Connect addIn(&windows);
    // The error from loadMain is reported under "Sub ConnectAddIn", and the program ends before
    // connecting completes.
    EXPECT_THROW(ide.connectAddIn(addIn), vb::ProgramEnded);
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_TRUE(ports.messageBox.shown[0].text.startsWith("Sub ConnectAddIn has returned"));
}

} // namespace
