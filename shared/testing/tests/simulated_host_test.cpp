/*
 * Unit tests for SimulatedHost covering projects and components, form and control design
 * properties, menus and their events, top-level windows and placements, and the progress, form and
 * path helper services. Host errors arrive as HostError exceptions, and errorNumber turns each
 * call into its error number so cases can compare numbers directly. RecordingHandler appends every
 * callback it receives to a shared QStringList, so a test can check the order in which several
 * handlers were called. Each test builds its own SimulatedHost, and most open a project first
 * because project members raise 91 when none is open.
 */
#include "shared/testing/simulated_host.h"

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

// Readable failure messages for texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
// PrintTo is declared inside Qt's namespace so gtest finds it for QString arguments through
// argument-dependent lookup.
QT_END_NAMESPACE

using namespace host;

namespace {

// Records what the host calls, in order, into a shared log.
class RecordingHandler : public EventHandler {
public:
    // The log is not owned and must outlive the handler; the name prefixes each entry so one log
    // shows which handler fired.
    RecordingHandler(QStringList* log, QString name) : log_(log), name_(std::move(name)) {}
    void AfterClick() override { log_->append(name_ + QStringLiteral(" click")); }
    void AfterAddFile(const QString& fileName) override {
        log_->append(name_ + QStringLiteral(" add ") + fileName);
    }

private:
    QStringList* log_;
    QString name_;
};

// Returns the number of the HostError the call throws, or 0 when it returns normally; other
// exception types propagate and fail the test.
int errorNumber(const std::function<void()>& call) {
    try {
        call();
    } catch (const HostError& e) {
        return e.number();
    }
    return 0;
}

// ---- Projects and components --------------------------------------------------------------------

TEST(SimulatedHostProject, ActiveProjectRaisesWhenNoneIsOpen) {
    SimulatedHost host;
    // With no project open, the host has no active project to return and raises 91.
    EXPECT_EQ(errorNumber([&] { host.ActiveProject(); }), 91);

    // The project opened with a path becomes the active one and starts with no current component.
    SimulatedProject* project = host.openProject(QStringLiteral("C:\\Work\\Billing.vbp"));
    ASSERT_EQ(host.ActiveProject(), project);
    EXPECT_EQ(project->ProjectFileName(), QStringLiteral("C:\\Work\\Billing.vbp"));
    EXPECT_EQ(project->CurrentComponents()->Count(), 0);

    // The project object outlives closeProject, so the later calls through the kept pointer
    // exercise its closed state.
    host.closeProject();
    EXPECT_EQ(errorNumber([&] { host.ActiveProject(); }), 91);
    // An add-in that kept the old project gets an error, not a crash.
    EXPECT_EQ(errorNumber([&] { project->AllComponents(); }), 91);
    // Adding a component also needs an open project.
    EXPECT_EQ(errorNumber([&] { host.addComponent(QStringLiteral("Module1"), ComponentKind::Module); }), 91);
}

// Form templates take the next free "FormN" name: Form1 is already a component, so the first
// template gets Form2 and the next Form3.
TEST(SimulatedHostProject, FormTemplatesAreNamedLikeTheHostAndRefuseTakenNames) {
    SimulatedHost host;
    host.openProject();
    host.addComponent(QStringLiteral("Form1"), ComponentKind::Form);
    host.addComponent(QStringLiteral("FrmAproposA"), ComponentKind::Module);

    HostFormTemplate* form = host.ActiveProject()->AddFormTemplate();
    EXPECT_EQ(form->Name(), QStringLiteral("Form2"));
    EXPECT_EQ(host.ActiveProject()->AddFormTemplate()->Name(), QStringLiteral("Form3"));

    // Cases run in order against the same form, so each one sees the names left by the earlier
    // ones; a rejected name raises 380 and leaves the old name in place.
    struct Case {
        const char* name;
        bool accepted;
    };
    const Case cases[] = {
        {"FrmAproposA", false}, // another component has it
        {"frmaproposa", false}, // names are unique without regard to case
        {"Form3", false},
        {"", false},
        {"1Form", false},
        {"Frm Apropos", false},
        {"A2345678901234567890123456789012345678901", false}, // 41 characters
        {"Form2", true},                                      // its own name
        {"FrmAproposB", true},
        {"frmAPROPOSb", true}, // a new spelling of its own name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = form->Name();
        const int error =
            errorNumber([&] { form->SetProperty(QStringLiteral("Name"), QString::fromLatin1(c.name)); });
        if (c.accepted) {
            EXPECT_EQ(error, 0);
            EXPECT_EQ(form->Name(), QString::fromLatin1(c.name));
            // The lower-case "name" look-up shows that property names are matched without regard
            // to case.
            EXPECT_EQ(form->Property(QStringLiteral("name")).toString(), QString::fromLatin1(c.name));
        } else {
            EXPECT_EQ(error, 380);
            EXPECT_EQ(form->Name(), before);
        }
    }
    // The last accepted case leaves the name "frmAPROPOSb", which the upper-case look-up still
    // finds.
    EXPECT_EQ(host.ActiveProject()->AllComponents()->Item(QStringLiteral("FRMAPROPOSB")), form);
}

// Components are listed in the order added: Module1, Class1, then the form template, which is
// named Form1 because no Form1 exists yet.
TEST(SimulatedHostProject, ComponentListsAndCurrentComponent) {
    SimulatedHost host;
    host.openProject();
    HostProject* project = host.ActiveProject();
    auto* module = host.addComponent(QStringLiteral("Module1"), ComponentKind::Module);
    host.addComponent(QStringLiteral("Class1"), ComponentKind::Class);
    HostFormTemplate* form = project->AddFormTemplate();

    HostComponentList* all = project->AllComponents();
    ASSERT_EQ(all->Count(), 3);
    // Indexes are passed as long values and are zero-based.
    EXPECT_EQ(all->Item(0l), module);
    EXPECT_EQ(all->Item(2l), form);
    EXPECT_EQ(all->Item(QStringLiteral("class1"))->Name(), QStringLiteral("Class1"));
    EXPECT_EQ(dynamic_cast<HostFormTemplate*>(all->Item(QStringLiteral("Form1"))), form);
    // Index 3 is one past the end of three components, and an unknown name fails the same way,
    // both with 9.
    EXPECT_EQ(errorNumber([&] { all->Item(3l); }), 9);
    EXPECT_EQ(errorNumber([&] { all->Item(QStringLiteral("Nothing")); }), 9);

    // The first component added is the one worked on until the test says otherwise.
    HostComponentList* current = project->CurrentComponents();
    ASSERT_EQ(current->Count(), 1);
    EXPECT_EQ(current->Item(0l), module);
    host.setCurrent(QStringLiteral("form1"));
    EXPECT_EQ(current->Item(0l), form);
    host.setCurrent(QString());
    EXPECT_EQ(current->Count(), 0);
    EXPECT_EQ(errorNumber([&] { host.setCurrent(QStringLiteral("Missing")); }), 9);
}

// Inserted code is appended per component, and insertedCode finds the component by name without
// regard to case.
TEST(SimulatedHostProject, InsertedCodeIsRecordedPerComponent) {
    SimulatedHost host;
    host.openProject();
    auto* module = host.addComponent(QStringLiteral("Module1"), ComponentKind::Module);
    auto* form = dynamic_cast<SimulatedFormTemplate*>(host.ActiveProject()->AddFormTemplate());
    ASSERT_TRUE(form);

    host.Ide()->InsertCode(QStringLiteral("Declare Sub A Lib \"x\" ()\r\n"), module);
    host.Ide()->InsertCode(QStringLiteral("Public B As Long\r\n"), module);
    EXPECT_EQ(host.insertedCode(QStringLiteral("module1")),
              QStringLiteral("Declare Sub A Lib \"x\" ()\r\nPublic B As Long\r\n"));

    // The file's text is taken when InsertFile runs (ANSI), so deleting it afterwards loses nothing.
    const QString path = host.Paths()->TempFilePath();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Private Sub Form_Load()\r\n    Caption = \"Apr\xE8s\"\r\nEnd Sub\r\n");
    }
    // InsertFile reads the whole file at once and records one insertion with its source and path.
    form->InsertFile(path);
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(form->code(),
              QStringLiteral("Private Sub Form_Load()\r\n    Caption = \"Après\"\r\nEnd Sub\r\n"));
    ASSERT_EQ(form->insertions().size(), 1);
    EXPECT_EQ(form->insertions()[0].source, CodeInsertion::InsertFile);
    EXPECT_EQ(form->insertions()[0].filePath, path);

    // The file is already deleted, so the second InsertFile raises 53.
    EXPECT_EQ(errorNumber([&] { form->InsertFile(path); }), 53);
    // A null component raises 91, and a component from another host raises 5; the insertion count
    // checked below shows that neither failed call recorded anything.
    EXPECT_EQ(errorNumber([&] { host.Ide()->InsertCode(QStringLiteral("x"), nullptr); }), 91);
    SimulatedHost other;
    other.openProject();
    auto* stranger = other.addComponent(QStringLiteral("Module1"), ComponentKind::Module);
    EXPECT_EQ(errorNumber([&] { host.Ide()->InsertCode(QStringLiteral("x"), stranger); }), 5);
    EXPECT_EQ(form->insertions().size(), 1);
}

// failMember makes later calls to the named member raise; by default the number is 440 and only
// the next call fails.
TEST(SimulatedHostProject, MembersCanBeMadeToFailForErrorPaths) {
    SimulatedHost host;
    host.openProject();
    auto* module = host.addComponent(QStringLiteral("Module1"), ComponentKind::Module);
    HostProject* project = host.ActiveProject();

    host.failMember(QStringLiteral("CurrentComponents"));
    EXPECT_EQ(errorNumber([&] { project->CurrentComponents(); }), 440);
    EXPECT_EQ(errorNumber([&] { project->CurrentComponents(); }), 0); // once only

    // A count of -1 keeps the member failing on every call until clearFailures.
    host.failMember(QStringLiteral("Name"), 91, -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(errorNumber([&] { module->Name(); }), 91);
    // The host's own look-ups are not affected.
    EXPECT_EQ(project->AllComponents()->Item(QStringLiteral("module1")), module);

    // With only a number given, the next Add fails with 7 and adds no line.
    host.failMember(QStringLiteral("Add"), 7);
    EXPECT_EQ(errorNumber([&] { host.AddInMenu()->MenuItems()->Add(QStringLiteral("Ferngate...")); }), 7);
    EXPECT_EQ(host.AddInMenu()->MenuItems()->Count(), 0);
    host.clearFailures();
    EXPECT_EQ(module->Name(), QStringLiteral("Module1"));
}

// A project that cannot be read throws vb::VbError from loadProject rather than a HostError.
TEST(SimulatedHostProject, ProjectsFromDiskTitleTheMainWindowAndMeetScriptedFailures) {
    SimulatedHost host;
    host.openProject();
    SimulatedProject* empty = host.project();
    // A project that cannot be read leaves the open one open.
    EXPECT_THROW(host.loadProject(QStringLiteral("/nonexistent/None.vbp")), vb::VbError);
    EXPECT_EQ(host.project(), empty);

    // The sample project is located through the VBSUITE_SOURCE_DIR environment variable, which
    // this test needs set.
    const QString sample = qEnvironmentVariable("VBSUITE_SOURCE_DIR") + QStringLiteral("/samples/Sample/Sample.vbp");
    host.loadProject(sample);
    // After loading, the main window title names the loaded project.
    EXPECT_EQ(host.GetWindowText(host.HostMainWindowHandle(), 260),
              QStringLiteral("Sample - Microsoft Visual Basic [design]"));
    SimulatedFormTemplate* form = host.form(QStringLiteral("frmMain"));
    ASSERT_TRUE(form);
    // control looks up element 1 of the cmdStep control array by name and index.
    SimulatedControlTemplate* plus = form->control(QStringLiteral("cmdStep"), 1);
    ASSERT_TRUE(plus);
    EXPECT_EQ(plus->Property(QStringLiteral("Caption")).toString(), QStringLiteral("+"));
    // Scripted failures also reach control templates' Property member.
    host.failMember(QStringLiteral("Property"), 7);
    EXPECT_EQ(errorNumber([&] { plus->Property(QStringLiteral("Caption")); }), 7);
    // The load closed the earlier project, so its kept pointer now raises 91.
    EXPECT_EQ(errorNumber([&] { empty->AllComponents(); }), 91); // closed by the load
}

// ---- Design properties ----------------------------------------------------------------------------

TEST(SimulatedHostForms, ScaleSizeFollowsSizeAndBorderStyle) {
    struct Case {
        int borderStyle, width, height, scaleWidth, scaleHeight;
    };
    const Case cases[] = {
        {0, 4800, 3600, 4800, 3600}, {1, 4800, 3600, 4710, 3225}, {2, 4800, 3600, 4680, 3195},
        {3, 4425, 2280, 4335, 1905}, {4, 3000, 2000, 2910, 1700}, {5, 3000, 2000, 2880, 1670},
        {3, 50, 100, 0, 0}, // never below zero
    };
    SimulatedHost host;
    host.openProject();
    HostFormTemplate* form = host.ActiveProject()->AddFormTemplate();
    EXPECT_EQ(form->Property(QStringLiteral("ScaleWidth")).toInt(),
              4680); // the defaults: sizable, 4800 x 3600
    EXPECT_EQ(form->Property(QStringLiteral("ScaleHeight")).toInt(), 3195);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.borderStyle);
        form->SetProperty(QStringLiteral("BorderStyle"), c.borderStyle);
        form->SetProperty(QStringLiteral("Width"), c.width);
        // Height is given as a numeric string to show that text convertible to a number is
        // accepted.
        form->SetProperty(QStringLiteral("height"), QStringLiteral("%1").arg(c.height));
        EXPECT_EQ(form->Property(QStringLiteral("ScaleWidth")).toInt(), c.scaleWidth);
        EXPECT_EQ(form->Property(QStringLiteral("scaleheight")).toInt(), c.scaleHeight);
    }
    // ScaleWidth is derived and cannot be set, so setting it raises 383.
    EXPECT_EQ(errorNumber([&] { form->SetProperty(QStringLiteral("ScaleWidth"), 100); }), 383);
}

// The form's Caption starts as its name, and MaxButton set from 0 is stored as the boolean false.
TEST(SimulatedHostForms, PropertiesAreCheckedAndKeptWithoutRegardToCase) {
    SimulatedHost host;
    host.openProject();
    HostFormTemplate* form = host.ActiveProject()->AddFormTemplate();
    form->SetProperty(QStringLiteral("top"), 1000);
    EXPECT_EQ(form->Property(QStringLiteral("Top")).toInt(), 1000);
    EXPECT_EQ(form->Property(QStringLiteral("Caption")).toString(), QStringLiteral("Form1"));
    EXPECT_EQ(form->Property(QStringLiteral("MaxButton")).toBool(), true);
    form->SetProperty(QStringLiteral("MaxButton"), 0);
    EXPECT_EQ(form->Property(QStringLiteral("MaxButton")), QVariant(false));

    // An unknown property name raises 422, and a value of the wrong kind or a negative size raises
    // 380; none of the failed sets changes Width from its 4800 default.
    EXPECT_EQ(errorNumber([&] { form->Property(QStringLiteral("Heigth")); }), 422);
    EXPECT_EQ(errorNumber([&] { form->SetProperty(QStringLiteral("Width"), QStringLiteral("wide")); }), 380);
    EXPECT_EQ(errorNumber([&] { form->SetProperty(QStringLiteral("Height"), -5); }), 380);
    EXPECT_EQ(errorNumber([&] { form->SetProperty(QStringLiteral("ControlBox"), QStringLiteral("maybe")); }),
              380);
    EXPECT_EQ(form->Property(QStringLiteral("Width")).toInt(), 4800);

    HostControlTemplates* controls = form->ControlTemplates();
    // Controls are named from a per-class prefix and counter, e.g. Label1, Label2 and Command1;
    // the class name is matched without regard to case, and an unknown class raises 5.
    HostControlTemplate* first = controls->Add(QStringLiteral("Label"));
    HostControlTemplate* second = controls->Add(QStringLiteral("label"));
    HostControlTemplate* button = controls->Add(QStringLiteral("CommandButton"));
    EXPECT_EQ(first->Property(QStringLiteral("Name")).toString(), QStringLiteral("Label1"));
    EXPECT_EQ(second->Property(QStringLiteral("Name")).toString(), QStringLiteral("Label2"));
    EXPECT_EQ(second->ClassName(), QStringLiteral("Label"));
    EXPECT_EQ(button->Property(QStringLiteral("Name")).toString(), QStringLiteral("Command1"));
    EXPECT_EQ(controls->Count(), 3);
    EXPECT_EQ(errorNumber([&] { controls->Add(QStringLiteral("Gizmo")); }), 5);
    EXPECT_EQ(errorNumber([&] { first->SetProperty(QStringLiteral("Name"), QStringLiteral("lbl txt")); }),
              380);

    // A control array: two labels share a name and differ by index; the font is reached by member.
    for (int i = 0; i < 2; ++i) {
        HostControlTemplate* label = controls->Item(i);
        label->SetProperty(QStringLiteral("Name"), QStringLiteral("lbltxt"));
        label->SetProperty(QStringLiteral("Index"), i);
    }
    // A dotted name sets one member of a compound property, and reading the compound property
    // returns a map of its members.
    first->SetProperty(QStringLiteral("Font.Bold"), true);
    EXPECT_EQ(first->Property(QStringLiteral("font")).toMap().value(QStringLiteral("Bold")), QVariant(true));
    auto* simulated = host.form(QStringLiteral("Form1"));
    ASSERT_TRUE(simulated);
    // The control array is found by name and index without regard to case, and the name alone
    // finds nothing once the labels carry indexes.
    EXPECT_EQ(simulated->control(QStringLiteral("LBLTXT"), 1), second);
    EXPECT_EQ(simulated->control(QStringLiteral("lbltxt")), nullptr);
}

TEST(SimulatedHostForms, AutoSizedLabelsMeasureTheirCaption) {
    struct Case {
        const char* caption;
        double fontSize;
        bool wordWrap;
        int widthBefore;
        int width, height;
    };
    // CR, LF and CRLF each end a line, and an empty line still counts; with WordWrap the width
    // stays as set and text wraps at spaces, e.g. 900 holds ten characters, so "aaaa bbbb" fits on
    // one line and "cccc" takes a second.
    const Case cases[] = {
        {"Hello", 8.25, false, 0, 450, 195},
        {"Line one\r\nLine two, longer", 8.25, false, 0, 1440, 390},
        {"a\rb\nc", 8.25, false, 0, 90, 585},
        {"", 8.25, false, 0, 0, 195},
        {"Hi", 16.5, false, 0, 360, 390},
        {"aaaa bbbb cccc", 8.25, true, 900, 900, 390},            // "aaaa bbbb" / "cccc"
        {"abcdefghijklmnopqrstuvwxy", 8.25, true, 900, 900, 585}, // a long word is cut: 10 + 10 + 5
        {"one\r\n\r\nthree", 8.25, true, 2000, 2000, 585},
    };
    SimulatedHost host;
    host.openProject();
    HostFormTemplate* form = host.ActiveProject()->AddFormTemplate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        HostControlTemplate* label = form->ControlTemplates()->Add(QStringLiteral("Label"));
        label->SetProperty(QStringLiteral("Font.Size"), c.fontSize);
        label->SetProperty(QStringLiteral("WordWrap"), c.wordWrap);
        if (c.widthBefore)
            label->SetProperty(QStringLiteral("Width"), c.widthBefore);
        // AutoSize is switched on before the caption is set, so setting the caption triggers the
        // measurement.
        label->SetProperty(QStringLiteral("AutoSize"), true);
        label->SetProperty(QStringLiteral("Caption"), QString::fromUtf8(c.caption));
        EXPECT_EQ(label->Property(QStringLiteral("Width")).toInt(), c.width);
        EXPECT_EQ(label->Property(QStringLiteral("Height")).toInt(), c.height);
    }

    // Without AutoSize the caption changes no size; switching it on measures at once.
    HostControlTemplate* fixed = form->ControlTemplates()->Add(QStringLiteral("Label"));
    fixed->SetProperty(QStringLiteral("Caption"), QStringLiteral("A rather long caption"));
    EXPECT_EQ(fixed->Property(QStringLiteral("Height")).toInt(), 255);
    EXPECT_EQ(fixed->Property(QStringLiteral("Width")).toInt(), 1215);
    fixed->SetProperty(QStringLiteral("AutoSize"), true);
    EXPECT_EQ(fixed->Property(QStringLiteral("Width")).toInt(), 21 * 90);
    // With AutoSize off again, a width set by hand survives a caption change.
    fixed->SetProperty(QStringLiteral("AutoSize"), false);
    fixed->SetProperty(QStringLiteral("Width"), 2000);
    fixed->SetProperty(QStringLiteral("Caption"), QStringLiteral("x"));
    EXPECT_EQ(fixed->Property(QStringLiteral("Width")).toInt(), 2000);
}

// ---- Menus ----------------------------------------------------------------------------------------

TEST(SimulatedHostMenus, LinesAreAddedClickedAndRemoved) {
    SimulatedHost host;
    QStringList log;
    RecordingHandler first(&log, QStringLiteral("first")), second(&log, QStringLiteral("second"));

    HostMenuItems* items = host.AddInMenu()->MenuItems();
    HostMenuLine* line = items->Add(QStringLiteral("Scri&vane 1.0"));
    HostSubMenu* sub = items->AddSubMenu(QStringLiteral("Pendrel"));
    HostMenuLine* help = sub->MenuItems()->Add(QStringLiteral("&Sommaire"));
    help->SetHelpFilePath(QStringLiteral("/opt/pendrel10.hlp"));
    help->SetHelpContextNumber(1);
    EXPECT_EQ(line->Parent(), items);
    EXPECT_EQ(items->Count(), 2);
    EXPECT_EQ(items->Item(1l), sub);
    EXPECT_EQ(host.menuDump(), QStringLiteral("Scri&vane 1.0\nPendrel >\n  &Sommaire\n"));

    // Each connection gets its own id, and a click calls handlers in the order they were
    // connected.
    const long id1 = line->ConnectEvents(&first);
    const long id2 = line->ConnectEvents(&second);
    EXPECT_NE(id1, id2);
    // click accepts either a caption path from the add-in menu or a line pointer.
    EXPECT_TRUE(host.click({QStringLiteral("Scri&vane 1.0")}));
    EXPECT_EQ(log, QStringList({QStringLiteral("first click"), QStringLiteral("second click")}));

    log.clear();
    line->DisconnectEvents(id1);
    // An id already disconnected raises 5.
    EXPECT_EQ(errorNumber([&] { line->DisconnectEvents(id1); }), 5);
    EXPECT_TRUE(host.click(line));
    EXPECT_EQ(log, QStringList({QStringLiteral("second click")}));
    EXPECT_EQ(host.findLine({QStringLiteral("Pendrel"), QStringLiteral("&Sommaire")})->HelpContextNumber(),
              1);

    // Removing the sub-menu takes its lines; stale pointers raise instead of crashing.
    items->Remove(sub);
    items->Remove(line);
    EXPECT_EQ(items->Count(), 0);
    EXPECT_EQ(host.findLine({QStringLiteral("Pendrel"), QStringLiteral("&Sommaire")}), nullptr);
    log.clear();
    // A removed line cannot be clicked: click returns false and calls no handler.
    EXPECT_FALSE(host.click(line));
    EXPECT_TRUE(log.isEmpty());
    // Connecting to a removed line, adding to a removed sub-menu or removing a line twice raises
    // 5, while disconnecting an id from a removed line does not throw.
    EXPECT_EQ(errorNumber([&] { help->ConnectEvents(&first); }), 5);
    EXPECT_EQ(errorNumber([&] { sub->MenuItems()->Add(QStringLiteral("late")); }), 5);
    EXPECT_EQ(errorNumber([&] { items->Remove(line); }), 5);
    EXPECT_NO_THROW(line->DisconnectEvents(id2));
}

// Each caption below gets its own line in the Pendrel sub-menu, and all seven share one handler.
TEST(SimulatedHostMenus, WindowMenuFunctionsTurnALineIntoASeparator) {
    SimulatedHost host;
    QStringList log;
    RecordingHandler handler(&log, QStringLiteral("h"));
    host.AddInMenu()->MenuItems()->Add(QStringLiteral("Other add-in"));
    HostMenuItems* items = host.AddInMenu()->MenuItems()->AddSubMenu(QStringLiteral("Pendrel"))->MenuItems();
    for (const char* caption : {"A", "B", "C", "D", "-", "&Sommaire", "About"})
        items->Add(QString::fromUtf8(caption))->ConnectEvents(&handler);

    // The add-in's own way: main window menu, the seventh menu, its last entry, position 4.
    const MenuHandle bar = host.GetMenu(host.Ide()->HostMainWindowHandle());
    ASSERT_NE(bar, 0u);
    // The menu bar holds eight menus; index 6 is the add-in menu, holding the other add-in's line
    // and the Pendrel sub-menu.
    EXPECT_EQ(host.GetMenuItemCount(bar), 8);
    const MenuHandle addIns = host.GetSubMenu(bar, 6);
    ASSERT_EQ(host.GetMenuItemCount(addIns), 2);
    EXPECT_EQ(host.GetSubMenu(addIns, 0), 0u); // a line has no pop-up
    const MenuHandle mine = host.GetSubMenu(addIns, host.GetMenuItemCount(addIns) - 1);
    ASSERT_NE(mine, 0u);
    EXPECT_EQ(host.GetMenuItemCount(mine), 7);

    // ModifyMenu succeeds only when MF_BYPOSITION is set, the position lies within 0..6, and the
    // handle belongs to a menu.
    EXPECT_FALSE(host.ModifyMenu(mine, 4, MF_SEPARATOR, 0, QString())); // not by position
    EXPECT_FALSE(host.ModifyMenu(mine, 7, MF_BYPOSITION | MF_SEPARATOR, 0, QString()));
    EXPECT_FALSE(host.ModifyMenu(0x7777, 4, MF_BYPOSITION | MF_SEPARATOR, 0, QString()));
    ASSERT_TRUE(host.ModifyMenu(mine, 4, MF_BYPOSITION | MF_SEPARATOR, 0, QString()));

    // Only the line at position 4, the "-" line, became a separator; menuDump shows it as "----".
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(dynamic_cast<SimulatedMenuLine*>(items->Item(i))->isSeparator(), i == 4) << i;
    EXPECT_EQ(host.menuDump(),
              QStringLiteral("Other add-in\nPendrel >\n  A\n  B\n  C\n  D\n  ----\n  &Sommaire\n  About\n"));
    // A separator cannot be clicked and calls no handler, while the other lines still reach the
    // handler.
    EXPECT_FALSE(host.click({QStringLiteral("Pendrel"), QStringLiteral("-")}));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(host.click({QStringLiteral("Pendrel"), QStringLiteral("About")}));
    EXPECT_EQ(log.size(), 1);
}

// Each added file reaches every connected handler in connection order; after a is disconnected
// only b receives events, leaving one connection.
TEST(SimulatedHostMenus, FileEventsReachEveryConnectedHandler) {
    SimulatedHost host;
    QStringList log;
    RecordingHandler a(&log, QStringLiteral("a")), b(&log, QStringLiteral("b"));
    HostFileEvents* events = host.FileEventSource();
    const long ida = events->ConnectEvents(&a);
    events->ConnectEvents(&b);
    host.addFile(QStringLiteral("C:\\Work\\Module1.bas"));
    events->DisconnectEvents(ida);
    host.addFile(QStringLiteral("Form2.frm"));
    EXPECT_EQ(
        log, QStringList({QStringLiteral("a add C:\\Work\\Module1.bas"),
                          QStringLiteral("b add C:\\Work\\Module1.bas"), QStringLiteral("b add Form2.frm")}));
    EXPECT_EQ(host.fileEventConnectionCount(), 1);
    // An id already disconnected raises 5.
    EXPECT_EQ(errorNumber([&] { events->DisconnectEvents(ida); }), 5);
}

// ---- Windows --------------------------------------------------------------------------------------

TEST(SimulatedHostWindows, CodeWindowsAreFoundByClassTitleZOrderAndOwner) {
    // openCodeWindow opens a code window for the named component, owned by the host main window.
    SimulatedHost host;
    host.openProject(QStringLiteral("C:\\Work\\Billing.vbp"));
    host.addComponent(QStringLiteral("Module1"), ComponentKind::Module);
    const WindowHandle main = host.Ide()->HostMainWindowHandle();
    const WindowHandle ours = host.openCodeWindow(QStringLiteral("Module1"));
    const QString cls = host.CodeWindowClass();
    EXPECT_EQ(cls, codeWindowClass());

    // A second host session on top, running its project, with a code window of the same title.
    const WindowHandle otherMain = host.addWindow(QStringLiteral("VbsMainWindow"),
                                                  QStringLiteral("Billing - Microsoft Visual Basic [Run]"));
    const WindowHandle decoy = host.addWindow(QStringLiteral("Notepad"), QStringLiteral("Module1"));
    const WindowHandle theirs = host.addWindow(cls, QStringLiteral("Module1"), otherMain);

    // FindWindow matches both class and title without regard to case and returns the topmost
    // match, so theirs wins over ours.
    EXPECT_EQ(host.FindWindow(cls, QStringLiteral("Module1")), theirs);
    EXPECT_EQ(host.FindWindow(cls.toUpper(), QStringLiteral("module1")), theirs); // as the platform compares
    EXPECT_EQ(host.FindWindow(cls, QStringLiteral("Module2")), 0u);
    QList<WindowHandle> walk;
    // The GW_HWNDNEXT walk goes down the z-order from theirs and ends at the host's lower-right
    // window, the bottom of the list.
    for (WindowHandle w = theirs; w; w = host.GetWindow(w, GW_HWNDNEXT))
        walk.append(w);
    ASSERT_GE(walk.size(), 4);
    EXPECT_EQ(walk.mid(0, 4), QList<WindowHandle>({theirs, decoy, otherMain, ours}));
    EXPECT_EQ(walk.last(), host.Ide()->LowerRightWindowHandle());

    // GW_OWNER returns the owner given when the window was added, or 0 when none was given.
    EXPECT_EQ(host.GetWindow(theirs, GW_OWNER), otherMain);
    EXPECT_EQ(host.GetWindow(ours, GW_OWNER), main);
    EXPECT_EQ(host.GetWindow(decoy, GW_OWNER), 0u);
    EXPECT_EQ(host.GetWindowText(main, 1000), QStringLiteral("Billing - Microsoft Visual Basic [design]"));
    // GetWindowText keeps at most one character fewer than the size given, so 8 yields the 7
    // characters "Billing".
    EXPECT_EQ(host.GetWindowText(main, 8), QStringLiteral("Billing"));
    EXPECT_EQ(host.GetClassName(ours, 256), cls);
    // An unknown handle yields an empty title and no next window.
    EXPECT_EQ(host.GetWindowText(0x4242, 256), QString());
    EXPECT_EQ(host.GetWindow(0x4242, GW_HWNDNEXT), 0u);

    // Keystrokes go to the window that is active when they are sent.
    ASSERT_TRUE(host.BringWindowToTop(ours));
    EXPECT_EQ(host.zOrder().first(), ours);
    // SendKeys records each key string together with the window active at that moment.
    host.SendKeys(QStringLiteral("+{INSERT}"), false);
    host.setActiveWindow(decoy);
    host.SendKeys(QStringLiteral("{Home}"), false);
    ASSERT_EQ(host.keystrokes().size(), 2);
    EXPECT_EQ(host.keystrokes()[0].keys, QStringLiteral("+{INSERT}"));
    EXPECT_EQ(host.keystrokes()[0].activeWindow, ours);
    EXPECT_EQ(host.keystrokes()[1].activeWindow, decoy);

    // A renamed form keeps its code window in step; a closed project closes its code windows.
    HostFormTemplate* form = host.ActiveProject()->AddFormTemplate();
    const WindowHandle formWindow = host.openCodeWindow(QStringLiteral("Form1"));
    form->SetProperty(QStringLiteral("Name"), QStringLiteral("frmMain"));
    EXPECT_EQ(host.GetWindowText(formWindow, 256), QStringLiteral("frmMain"));
    // Closing the project closes its code windows and drops the project name from the main title.
    host.closeProject();
    EXPECT_EQ(host.FindWindow(cls, QStringLiteral("frmMain")), 0u);
    EXPECT_EQ(host.GetWindowText(main, 1000), QStringLiteral("Microsoft Visual Basic [design]"));

    // The title names the project by its file name up to the first dot, or "Project1" unsaved.
    for (const auto& [file, title] : {std::pair{"/home/u/my.app.vbp", "my - Microsoft Visual Basic [design]"},
                                      std::pair{"", "Project1 - Microsoft Visual Basic [design]"}}) {
        host.openProject(QString::fromUtf8(file));
        EXPECT_EQ(host.GetWindowText(main, 1000), QString::fromUtf8(title));
    }
}

// Placements use work-area coordinates: with the work area starting at 40, a window top of 200
// reads 160, and its bottom 160 + 300 = 460.
TEST(SimulatedHostWindows, PlacementsAreInWorkAreaCoordinates) {
    SimulatedHost host;
    host.setWorkArea(QRect(0, 40, 1024, 700)); // task bar at the top
    const WindowHandle left = host.Ide()->LeftToolWindowHandle();
    host.setWindowRect(left, QRect(10, 200, 60, 300));
    // The window is set hidden and minimized, so its placement reports SW_SHOWMINIMIZED.
    host.setWindowState(left, false, true);

    WindowPlacement placement;
    ASSERT_TRUE(host.GetWindowPlacement(left, &placement));
    EXPECT_EQ(placement.showCmd, SW_SHOWMINIMIZED);
    EXPECT_EQ(placement.top, 160);
    EXPECT_EQ(placement.bottom, 460);
    EXPECT_EQ(placement.right - placement.left, 60);

    // ShowWindow returns whether the window was visible before, then shows and restores it.
    EXPECT_FALSE(host.ShowWindow(left, SW_SHOWNOACTIVATE)); // it was hidden
    EXPECT_TRUE(host.window(left)->visible);
    EXPECT_FALSE(host.window(left)->minimized);
    // SetWindowPos takes screen coordinates, so y = 40 + 111 reads back as placement top 111;
    // SWP_NOSIZE keeps 60 x 300, insert-after 0 puts the window on top, and SWP_NOACTIVATE leaves
    // the main window active.
    ASSERT_TRUE(host.SetWindowPos(left, 0, 0, 40 + 111, 500, 500, SWP_NOACTIVATE | SWP_NOSIZE));
    EXPECT_EQ(host.windowRect(left), QRect(0, 151, 60, 300));
    EXPECT_EQ(host.zOrder().first(), left);
    EXPECT_EQ(host.activeWindow(), host.Ide()->HostMainWindowHandle());
    ASSERT_TRUE(host.GetWindowPlacement(left, &placement));
    EXPECT_EQ(placement.showCmd, SW_SHOWNORMAL);
    EXPECT_EQ(placement.top, 111);

    // A placement whose length is zero is refused.
    placement.length = 0;
    EXPECT_FALSE(host.GetWindowPlacement(left, &placement));
    EXPECT_FALSE(host.SetWindowPos(0x4242, 0, 0, 0, 1, 1, 0));
    // Only the ShowWindow call and the successful SetWindowPos are recorded; placement reads and
    // the call on an unknown handle add nothing.
    ASSERT_EQ(host.windowCalls().size(), 2);
    EXPECT_EQ(host.windowCalls()[0].kind, WindowCall::Show);
    EXPECT_EQ(host.windowCalls()[1].flags, SWP_NOACTIVATE | SWP_NOSIZE);
    EXPECT_EQ(host.WorkArea(), QRect(0, 40, 1024, 700));
}

// ---- Helper services ------------------------------------------------------------------------------

TEST(SimulatedHostHelpers, ProgressAndFormHelperCallsAreRecordedInOrder) {
    // Each progress call is logged in order with its text or percent; progressOpen is true once
    // progress has begun and false again after Finish and Release.
    SimulatedHost host;
    IdeHelper* ide = host.Ide();
    ide->ProgressBegin();
    ide->ProgressText(QStringLiteral("Pendrel - 0%"));
    ide->ProgressPercent(0);
    EXPECT_TRUE(host.progressOpen());
    ide->ProgressText(QStringLiteral("Pendrel - 100%"));
    ide->ProgressPercent(100);
    ide->ProgressFinish();
    ide->ProgressRelease();
    const QList<ProgressEvent> expected{
        {ProgressEvent::Begin, {}, 0},     {ProgressEvent::Text, QStringLiteral("Pendrel - 0%"), 0},
        {ProgressEvent::Percent, {}, 0},   {ProgressEvent::Text, QStringLiteral("Pendrel - 100%"), 0},
        {ProgressEvent::Percent, {}, 100}, {ProgressEvent::Finish, {}, 0},
        {ProgressEvent::Release, {}, 0},
    };
    EXPECT_EQ(host.progressLog(), expected);
    // progressTexts collects only the texts of Text events.
    EXPECT_EQ(host.progressTexts(),
              QStringList({QStringLiteral("Pendrel - 0%"), QStringLiteral("Pendrel - 100%")}));
    EXPECT_FALSE(host.progressOpen());

    // The test only compares this pointer with the recorded one and never dereferences it.
    auto* window = reinterpret_cast<QWidget*>(0x1000);
    host.Forms()->FormPrepare(window);
    // The options value is recorded as the sum passed, 19.
    host.Forms()->PreviewAbout(QStringLiteral("T"), QStringLiteral("C"), QStringLiteral("D"), 16 + 3,
                               nullptr);
    host.Forms()->FormFinish(window);
    ASSERT_EQ(host.formHelperCalls().size(), 3);
    EXPECT_EQ(host.formHelperCalls()[0].kind, FormHelperCall::Prepare);
    EXPECT_EQ(host.formHelperCalls()[0].window, window);
    EXPECT_EQ(host.formHelperCalls()[1].options, 19);
    EXPECT_EQ(host.formHelperCalls()[1].copyright, QStringLiteral("C"));
    EXPECT_EQ(host.formHelperCalls()[2].kind, FormHelperCall::Finish);

    // clearRecords empties both the progress log and the form helper calls.
    host.clearRecords();
    EXPECT_TRUE(host.progressLog().isEmpty());
    EXPECT_TRUE(host.formHelperCalls().isEmpty());
}

TEST(SimulatedHostHelpers, PathsAreJoinedAndTemporaryPathsAreFresh) {
    SimulatedHost host;
    PathHelper* paths = host.Paths();
    // JoinPath puts exactly one slash between folder and name, adds none after a trailing slash,
    // and returns the name alone for an empty folder.
    EXPECT_EQ(paths->JoinPath(QStringLiteral("/opt/pendrel"), QStringLiteral("pendrel10.dat")),
              QStringLiteral("/opt/pendrel/pendrel10.dat"));
    EXPECT_EQ(paths->JoinPath(QStringLiteral("/opt/pendrel/"), QStringLiteral("x")),
              QStringLiteral("/opt/pendrel/x"));
    EXPECT_EQ(paths->JoinPath(QString(), QStringLiteral("x")), QStringLiteral("x"));

    // TempFilePath returns a path in a writable folder without creating the file.
    const QString first = paths->TempFilePath();
    {
        QFile f(first);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)); // the folder exists and may be written
    }
    // Each call returns a new path, and tempFilePaths lists every path handed out, in order.
    const QString second = paths->TempFilePath();
    EXPECT_NE(first, second);
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_EQ(host.tempFilePaths(), QStringList({first, second}));
}

} // namespace
