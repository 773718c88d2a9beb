// Finding the host's code window and pasting into it, against the simulated host.
#include "platform/testing/scripted_ports.h"
#include "shared/testing/simulated_host.h"
#include "tallowick32/core/passing.h"

#include "tallowick32/tests/qstring_printer.h"

#include <gtest/gtest.h>

#include <functional>

using host::SimulatedHost;
using host::WindowHandle;

namespace {

// The suffix Pass_Possible looks for, followed by a tag that is neither run tag, so a title
// "<project>" + kDesign is accepted.
const QString kDesign = QStringLiteral(" - Microsoft Visual Basic [design]");

// A host with project `file` open, component Form1 current and its code window open.
struct Fixture {
    // `code` is Form1's code window, the one a pass should find. `main` is the host's main window,
    // whose title the cases rewrite.
    SimulatedHost host;
    WindowHandle code = 0;
    WindowHandle main = 0;
    explicit Fixture(const QString& file) {
        host.openProject(file);
        host.addComponent(QStringLiteral("Form1"), host::ComponentKind::Form);
        // Module1 gets no code window here. So at the start the only window titled after the
        // current component is Form1's.
        host.addComponent(QStringLiteral("Module1"), host::ComponentKind::Module);
        host.setCurrent(QStringLiteral("Form1"));
        code = host.openCodeWindow(QStringLiteral("Form1"));
        main = host.HostMainWindowHandle();
    }
};

TEST(PassPossible, MainWindowTitles) {
    struct Case {
        const char* what;
        const char* projectFile; // "" never saved
        const char* mainTitle;   // null: as the host sets it
        bool accepted;
    };
    // In these cases "Billing2 ..." fails because it does not begin with "Billing - Microsoft
    // Visual Basic". "my.app.vbp" gives "my", since Extract_Name cuts at the first dot. "[break]"
    // passes because only the two run tags refuse a title. A saved project is checked against its
    // own name only, so a "Project1" title fails.
    const Case cases[] = {
        {"saved project, host's own title", "/work/Billing.vbp", nullptr, true},
        {"saved project named exactly", "/work/Billing.vbp", "Billing - Microsoft Visual Basic", true},
        {"another tag after the name", "/work/Billing.vbp", "Billing - Microsoft Visual Basic [break]", true},
        {"letter case differs", "/work/Billing.vbp", "billing - Microsoft Visual Basic [design]", false},
        {"a longer name beginning with the project's", "/work/Billing.vbp",
         "Billing2 - Microsoft Visual Basic [design]", false},
        {"name without the suffix", "/work/Billing.vbp", "Billing [design]", false},
        {"running, English", "/work/Billing.vbp", "Billing - Microsoft Visual Basic [Run]", false},
        {"running, French", "/work/Billing.vbp", "Billing - Microsoft Visual Basic [Exécution]", false},
        {"run tag anywhere", "/work/Billing.vbp", "Billing - Microsoft Visual Basic [design] x[Run]y", false},
        {"dotted project file", "/work/my.app.vbp", "my - Microsoft Visual Basic [design]", true},
        {"never saved, English host", "", nullptr, true},
        {"never saved, French host", "", "Projet1 - Microsoft Visual Basic [création]", true},
        {"never saved, other name", "", "Project2 - Microsoft Visual Basic [design]", false},
        {"never saved, lower case", "", "project1 - Microsoft Visual Basic [design]", false},
        {"never saved but running", "", "Project1 - Microsoft Visual Basic [Run]", false},
        {"saved project, title of a never-saved one", "/work/Billing.vbp",
         "Project1 - Microsoft Visual Basic", false},
    };
    // Each case builds a fresh fixture and fresh PassFields, so no name or title carries over from
    // the previous case.
    for (const Case& c : cases) {
        Fixture f(QString::fromUtf8(c.projectFile));
        if (c.mainTitle)
            f.host.setWindowTitle(f.main, QString::fromUtf8(c.mainTitle));
        tallowick::PassFields fields;
        EXPECT_EQ(tallowick::Pass_Possible(&f.host, fields), c.accepted ? f.code : 0) << c.what;
        // The title is taken from the current component before the window walk, so it is set even
        // when the owner's title is refused.
        EXPECT_EQ(fields.Code_Window_Title, QStringLiteral("Form1")) << c.what;
    }
}

TEST(PassPossible, WalkPassesOverWindowsThatDoNotQualify) {
    struct Case {
        const char* what;
        // The lambda sets up extra windows on the fixture and returns the handle Pass_Possible
        // must give back.
        std::function<WindowHandle(Fixture&)> arrange; // returns the window that must win (0: none)
    };
    const Case cases[] = {
        {"a code window without owner above the right one",
         [](Fixture& f) {
             // A window with no owner fails the `owner != 0` test, so the walk moves on to the
             // next window.
             f.host.addWindow(f.host.CodeWindowClass(), QStringLiteral("Form1"), 0);
             return f.code;
         }},
        {"a window of another class with the same title above",
         [](Fixture& f) {
             // The title matches but the class does not, so the window is passed over.
             f.host.addWindow(QStringLiteral("Notepad"), QStringLiteral("Form1"), f.main);
             return f.code;
         }},
        {"a code window whose title differs in case above",
         [](Fixture& f) {
             f.host.addWindow(f.host.CodeWindowClass(), QStringLiteral("FORM1"), f.main);
             return f.code;
         }},
        {"only a code window whose title differs in case",
         [](Fixture& f) {
             // With Form1's own window closed, only the upper-case title is left, and the exact
             // text comparison refuses it, so nothing is found.
             f.host.closeCodeWindow(QStringLiteral("Form1"));
             f.host.addWindow(f.host.CodeWindowClass(), QStringLiteral("FORM1"), f.main);
             return WindowHandle(0);
         }},
        {"the component's code window is closed",
         [](Fixture& f) {
             // Module1's window is open, but the current component is still Form1, so no window
             // has the sought title.
             f.host.closeCodeWindow(QStringLiteral("Form1"));
             f.host.openCodeWindow(QStringLiteral("Module1"));
             return WindowHandle(0);
         }},
        {"the only code window has no owner",
         [](Fixture& f) {
             f.host.setWindowOwner(f.code, 0);
             return WindowHandle(0);
         }},
        {"a second host session on top wins",
         [](Fixture& f) {
             // This window is owned by a main window whose title names the project and has no run
             // tag. The case expects it to win, so the walk returns the first window that
             // qualifies.
             const WindowHandle main2 =
                 f.host.addWindow(QStringLiteral("VbsMainWindow"), QStringLiteral("Billing") + kDesign);
             return f.host.addWindow(f.host.CodeWindowClass(), QStringLiteral("Form1"), main2);
         }},
        {"a running second session on top is passed over",
         [](Fixture& f) {
             // The run tag in the owner's title refuses this window, and the walk goes on to reach
             // `f.code`.
             const WindowHandle main2 = f.host.addWindow(
                 QStringLiteral("VbsMainWindow"), QStringLiteral("Billing - Microsoft Visual Basic [Run]"));
             f.host.addWindow(f.host.CodeWindowClass(), QStringLiteral("Form1"), main2);
             return f.code;
         }},
        {"a second session of another project on top is passed over",
         [](Fixture& f) {
             // "Ledger" does not begin with the project's name, so this owner is refused.
             const WindowHandle main2 =
                 f.host.addWindow(QStringLiteral("VbsMainWindow"), QStringLiteral("Ledger") + kDesign);
             f.host.addWindow(f.host.CodeWindowClass(), QStringLiteral("Form1"), main2);
             return f.code;
         }},
        {"the right window below the one with the same title of the other session",
         [](Fixture& f) {
             const WindowHandle main2 =
                 f.host.addWindow(QStringLiteral("VbsMainWindow"), QStringLiteral("Billing") + kDesign, 0,
                                  QRect(0, 0, 10, 10), false);
             const WindowHandle lower = f.host.addWindow(f.host.CodeWindowClass(), QStringLiteral("Form1"),
                                                         main2, QRect(0, 0, 10, 10), false);
             // Once `f.code` loses its owner, the only qualifying window is `lower`, owned by the
             // second main window that names Billing.
             f.host.setWindowOwner(f.code, 0);
             return lower;
         }},
    };
    for (const Case& c : cases) {
        Fixture f(QStringLiteral("/work/Billing.vbp"));
        const WindowHandle expected = c.arrange(f);
        tallowick::PassFields fields;
        EXPECT_EQ(tallowick::Pass_Possible(&f.host, fields), expected) << c.what;
    }
}

// Each block stops at an early return before any field is written: no active project, then a
// project with no components, then no host at all. So one PassFields can serve all three.
TEST(PassPossible, NothingToPassInto) {
    tallowick::PassFields fields;
    {
        SimulatedHost noProject;
        EXPECT_EQ(tallowick::Pass_Possible(&noProject, fields), WindowHandle(0)) << "no project open";
    }
    {
        SimulatedHost empty;
        empty.openProject(QStringLiteral("/work/Empty.vbp"));
        EXPECT_EQ(tallowick::Pass_Possible(&empty, fields), WindowHandle(0)) << "empty project";
    }
    EXPECT_EQ(tallowick::Pass_Possible(nullptr, fields), WindowHandle(0)) << "no host";
}

TEST(PassPossible, FollowsTheCurrentComponentAndProject) {
    Fixture f(QStringLiteral("/work/Billing.vbp"));
    tallowick::PassFields fields;
    // The saved file "/work/Billing.vbp" gives the remembered name "Billing".
    ASSERT_EQ(tallowick::Pass_Possible(&f.host, fields), f.code);
    EXPECT_EQ(fields.Project_Names[0], QStringLiteral("Billing"));

    const WindowHandle module = f.host.openCodeWindow(QStringLiteral("Module1"));
    f.host.setCurrent(QStringLiteral("Module1"));
    // The same fields are reused: the new current component replaces the remembered title, and the
    // search follows it to Module1's window.
    EXPECT_EQ(tallowick::Pass_Possible(&f.host, fields), module);
    EXPECT_EQ(fields.Code_Window_Title, QStringLiteral("Module1"));

    // A never-saved project empties the remembered name.
    f.host.openProject(QString());
    f.host.addComponent(QStringLiteral("Form1"), host::ComponentKind::Form);
    const WindowHandle fresh = f.host.openCodeWindow(QStringLiteral("Form1"));
    EXPECT_EQ(tallowick::Pass_Possible(&f.host, fields), fresh);
    EXPECT_EQ(fields.Project_Names[0], QString());
}

TEST(PassComment, SendsOneOrTwoKeysToTheCodeWindow) {
    for (bool stay : {false, true}) {
        vb::testing::ScriptedPorts ports;
        Fixture f(QStringLiteral("/work/Billing.vbp"));
        // The main window is made active first, so `keys[0].activeWindow == f.code` shows that the
        // BringToTop call moved the focus.
        f.host.setActiveWindow(f.main);
        // The records are cleared so that only the calls made by Pass_Comment are counted.
        f.host.clearRecords();
        tallowick::PassFields fields;
        EXPECT_TRUE(tallowick::Pass_Comment(&f.host, fields, stay));

        ASSERT_EQ(f.host.windowCalls().size(), 1);
        EXPECT_EQ(f.host.windowCalls()[0].kind, host::WindowCall::BringToTop);
        EXPECT_EQ(f.host.windowCalls()[0].window, f.code);
        const auto& keys = f.host.keystrokes();
        // With stay set, Home follows Shift+Insert; otherwise Shift+Insert is the only key sent.
        ASSERT_EQ(keys.size(), stay ? 2 : 1);
        EXPECT_EQ(keys[0].keys, QStringLiteral("+{INSERT}"));
        EXPECT_FALSE(keys[0].wait);
        EXPECT_EQ(keys[0].activeWindow, f.code);
        if (stay) {
            EXPECT_EQ(keys[1].keys, QStringLiteral("{Home}"));
            EXPECT_FALSE(keys[1].wait);
        }
        EXPECT_EQ(ports.system.beeps, 0);
        EXPECT_TRUE(ports.messageBox.shown.isEmpty());
    }
}

TEST(PassComment, FailureBeepsAndSaysSo) {
    vb::testing::ScriptedPorts ports;
    Fixture f(QStringLiteral("/work/Billing.vbp"));
    // The run tag makes Pass_Possible return 0, so Pass_Comment takes its failure path.
    f.host.setWindowTitle(f.main, QStringLiteral("Billing - Microsoft Visual Basic [Run]"));
    f.host.clearRecords();
    tallowick::PassFields fields;
    EXPECT_FALSE(tallowick::Pass_Comment(&f.host, fields, true));

    EXPECT_EQ(ports.system.beeps, 1);
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    const vb::MessageRequest& m = ports.messageBox.shown[0];
    // The message box shows the text, title and style given by failureMessage and kFailureTitle.
    EXPECT_EQ(m.text,
              QStringLiteral("You can not pass to your VB Application! No module found in your project\r\n"
                             "The data has been copied to the clipboard."));
    EXPECT_EQ(m.title, QStringLiteral("Error selection"));
    EXPECT_EQ(m.style, vb::vbOKOnly | vb::vbCritical);
    // The failure path neither raises the window nor sends any keys.
    EXPECT_TRUE(f.host.keystrokes().isEmpty());
    EXPECT_TRUE(f.host.windowCalls().isEmpty());
}

} // namespace
