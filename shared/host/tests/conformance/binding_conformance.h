/*
 * A parameterized test suite that drives any host through HostUnderTest and checks the binding it
 * exposes against fixed expectations: Add-Ins menu lines and their event handlers, the real window
 * menu the lines live in, file events, project and component lists, form and control design
 * properties, code insertion and jumping to a procedure. Each test gets a fresh host from the
 * factory in SetUp, reaches the binding only through the HostInstance it returns, and reads
 * failures as HostError numbers through errorNumber. Tests that need a project first call
 * newProject or openProject on the sample, so none depends on another's state.
 */
#pragma once
// The host binding's project and menu members as every host serves them, so an add-in tested on
// one host behaves the same on another. The suite knows hosts only through HostUnderTest: what
// the user does (new and open project, activating a component, clicking a menu line, adding a
// file) is the host's own business.
//
// A test program includes this header in exactly one source file and instantiates the suite:
//   INSTANTIATE_TEST_SUITE_P(MyHost, BindingConformance,
//                            ::testing::Values(host::conformance::HostFactory{"MyHost", make}));
// It needs VBSUITE_SOURCE_DIR (set for every registered test) to find the sample project.
#include "shared/host/helpers.h"
#include "shared/host/host.h"
#include "shared/host/windows.h"
#include "shared/vbproject/project.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace host::conformance {

// The user-action side of the suite: each host implements these so the tests can trigger what a
// user would, while the checks themselves go through the binding returned by instance().
class HostUnderTest {
public:
    virtual ~HostUnderTest() = default;
    virtual HostInstance* instance() = 0;
    // The user starts a new project: empty, never saved.
    virtual void newProject() = 0;
    // The user opens a project from disk.
    virtual void openProject(const QString& path) = 0;
    // The user works on a component (its code or form window becomes active).
    virtual void activate(HostComponent* component) = 0;
    // The user picks a line of the Add-Ins menu.
    virtual void click(HostMenuLine* line) = 0;
    // The user adds a file to the open project.
    virtual void addFile(const QString& path) = 0;
    // Closes the open project; false when the host always keeps one open.
    virtual bool closeProject() = 0;
    // The component's code as the host holds it now.
    virtual QString code(HostComponent* component) {
        // The default only works for hosts whose components are vbproject::Component; any other
        // host must override code() or every code comparison fails against the placeholder text.
        auto* c = dynamic_cast<vbproject::Component*>(component);
        return c ? c->code() : QStringLiteral("<not a project component>");
    }
    // What the user sees: the name of the component whose code window is active and the caret's
    // line in its code (0-based); no name when no code window is active.
    struct ShownCode {
        QString component;
        // Stays -1 when the host reports no caret line.
        int line = -1;
    };
    virtual ShownCode shownCode() = 0;
};

struct HostFactory {
    std::string name;
    // Called once per test, so each test sees a host with no state left by an earlier one.
    std::function<std::unique_ptr<HostUnderTest>()> make;
};
// gtest prints parameters with this, so failure messages name the host instead of dumping the
// struct's bytes.
inline void PrintTo(const HostFactory& factory, std::ostream* out) {
    *out << factory.name;
}

class BindingConformance : public ::testing::TestWithParam<HostFactory> {
protected:
    void SetUp() override {
        // The instance pointer is taken after the host exists and belongs to it; vb_ must not be
        // used once host_ is reset.
        host_ = GetParam().make();
        ASSERT_TRUE(host_);
        vb_ = host_->instance();
    }
    // Destroying the host here also invalidates vb_ and every menu, project and component pointer
    // the test took from it.
    void TearDown() override { host_.reset(); }

    // Returns the number of the HostError the call throws, or 0 when it returns normally;
    // exceptions of any other type propagate and fail the test.
    static int errorNumber(const std::function<void()>& call) {
        try {
            call();
        } catch (const HostError& e) {
            return e.number();
        }
        return 0;
    }
    static QString sampleProject() {
        // When the variable is unset, the path becomes relative ("/samples/..." from the root), so
        // openProject fails.
        return qEnvironmentVariable("VBSUITE_SOURCE_DIR") + QStringLiteral("/samples/Sample/Sample.vbp");
    }
    QString codeOf(HostComponent* component) const { return host_->code(component); }

    struct Recorder : EventHandler {
        QStringList* log;
        QString name;
        Recorder(QStringList* l, QString n) : log(l), name(std::move(n)) {}
        void AfterClick() override { log->append(name + QStringLiteral(" click")); }
        void AfterAddFile(const QString& fileName) override {
            // Only the file name is kept, so the expectation does not depend on the temporary
            // directory's path.
            log->append(name + QStringLiteral(" add ") + QFileInfo(fileName).fileName());
        }
    };

    std::unique_ptr<HostUnderTest> host_;
    HostInstance* vb_ = nullptr;
};

// ---- Menus -----------------------------------------------------------------------------------------

TEST_P(BindingConformance, MenuLinesAreAddedClickedAndRemoved) {
    HostMenuItems* items = vb_->AddInMenu()->MenuItems();
    // Counts are taken relative to whatever the host or earlier add-ins already put in the menu.
    const long before = items->Count();
    HostMenuLine* line = items->Add(QStringLiteral("&Conformance"));
    ASSERT_TRUE(line);
    EXPECT_EQ(items->Count(), before + 1);
    // A new line is appended, so its 0-based index equals the count before adding.
    EXPECT_EQ(items->Item(before), line);
    EXPECT_EQ(line->Caption(), QStringLiteral("&Conformance"));
    EXPECT_EQ(line->Parent(), items);

    QStringList log;
    Recorder first(&log, QStringLiteral("first")), second(&log, QStringLiteral("second"));
    const long id1 = line->ConnectEvents(&first);
    const long id2 = line->ConnectEvents(&second);
    // The two connections must get distinct ids, otherwise the single disconnect below could not
    // tell them apart.
    EXPECT_NE(id1, id2);
    host_->click(line);
    line->DisconnectEvents(id1);
    host_->click(line);
    // Handlers fire in connection order, and after id1 is disconnected only the second still hears
    // clicks.
    EXPECT_EQ(log, QStringList({"first click", "second click", "second click"}));
    // Disconnecting an id that is no longer connected raises error 5 instead of being ignored.
    EXPECT_EQ(errorNumber([&] { line->DisconnectEvents(id1); }), 5);

    line->SetHelpFilePath(QStringLiteral("conf.hlp"));
    line->SetHelpContextNumber(42);
    EXPECT_EQ(line->HelpFilePath(), QStringLiteral("conf.hlp"));
    EXPECT_EQ(line->HelpContextNumber(), 42);

    HostSubMenu* sub = items->AddSubMenu(QStringLiteral("Conformance &Menu"));
    HostMenuLine* inner = sub->MenuItems()->Add(QStringLiteral("&Inner"));
    EXPECT_EQ(inner->Parent(), sub->MenuItems());
    EXPECT_EQ(sub->Parent(), items);
    // A submenu counts as one entry of the outer list, whatever it holds inside.
    EXPECT_EQ(items->Count(), before + 2);
    items->Remove(sub);
    // The remaining handler is disconnected before its line is removed.
    line->DisconnectEvents(id2);
    items->Remove(line);
    EXPECT_EQ(items->Count(), before);
    EXPECT_EQ(errorNumber([&] { items->Remove(line); }), 5);
    // An index past the end raises error 9, while removing an already removed line raises error 5.
    EXPECT_EQ(errorNumber([&] { items->Item(before + 5); }), 9);
}

// Add-ins find their own lines in the host's real menu by position, counting from the end.
TEST_P(BindingConformance, AddInsLinesAreTheLastEntriesOfTheSeventhMenu) {
    HostWindows* windows = vb_->Windows();
    const MenuHandle bar = windows->GetMenu(vb_->Ide()->HostMainWindowHandle());
    ASSERT_NE(bar, 0u);
    // Position 6 is the seventh top-level menu, since GetSubMenu counts from 0.
    const MenuHandle addIns = windows->GetSubMenu(bar, 6);
    ASSERT_NE(addIns, 0u);
    HostMenuItems* items = vb_->AddInMenu()->MenuItems();
    // Whatever entries of the real menu are not add-in lines belong to the host; the add-in lines
    // must follow them, which is why adding lines below keeps this difference fixed.
    const int own = windows->GetMenuItemCount(addIns) - int(items->Count()); // the host's own entries
    EXPECT_GE(own, 0);
    HostMenuLine* line = items->Add(QStringLiteral("&Last"));
    HostMenuLine* dash = items->Add(QStringLiteral("-"));
    EXPECT_EQ(windows->GetMenuItemCount(addIns), own + int(items->Count()));
    // The last real entry is the "-" line just added, so turning it into a separator by position
    // must succeed.
    EXPECT_TRUE(windows->ModifyMenu(addIns, unsigned(windows->GetMenuItemCount(addIns) - 1),
                                    MF_BYPOSITION | MF_SEPARATOR, 0, QString()));
    // A position three past the end must be refused with false rather than an error.
    EXPECT_FALSE(windows->ModifyMenu(addIns, unsigned(windows->GetMenuItemCount(addIns) + 3),
                                     MF_BYPOSITION | MF_SEPARATOR, 0, QString()));
    items->Remove(dash);
    items->Remove(line);
    // Removing both lines must shrink the real menu by the same two entries.
    EXPECT_EQ(windows->GetMenuItemCount(addIns), own + int(items->Count()));
}

TEST_P(BindingConformance, FileEventsReachConnectedHandlers) {
    host_->newProject();
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("Added.bas"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file holds only a name attribute, enough for the host to take it as a module named
    // modAdded.
    file.write("Attribute VB_Name = \"modAdded\"\r\n");
    file.close();

    QStringList log;
    Recorder handler(&log, QStringLiteral("files"));
    HostFileEvents* events = vb_->FileEventSource();
    const long id = events->ConnectEvents(&handler);
    host_->addFile(path);
    // Disconnecting right after the add ensures exactly one event was delivered while connected.
    events->DisconnectEvents(id);
    EXPECT_EQ(log, QStringList{"files add Added.bas"});
    EXPECT_EQ(errorNumber([&] { events->DisconnectEvents(id); }), 5);
}

// ---- Projects and components ---------------------------------------------------------------------------

TEST_P(BindingConformance, ANewProjectIsEmptyAndNeverSaved) {
    // Hosts that always keep a project open return false and skip this check; the others must
    // raise error 91 when no project is active.
    if (host_->closeProject()) {
        EXPECT_EQ(errorNumber([&] { vb_->ActiveProject(); }), 91);
    }
    host_->newProject();
    HostProject* project = vb_->ActiveProject();
    // An empty file name is how a never-saved project shows.
    EXPECT_EQ(project->ProjectFileName(), QString());
    EXPECT_EQ(project->AllComponents()->Count(), 0);
    EXPECT_EQ(project->CurrentComponents()->Count(), 0);
}

TEST_P(BindingConformance, AnOpenedProjectListsItsComponentsInOrder) {
    host_->openProject(sampleProject());
    HostProject* project = vb_->ActiveProject();
    // Both paths are canonicalized, so a host may report the project file through a different but
    // equivalent path.
    EXPECT_EQ(QFileInfo(project->ProjectFileName()).canonicalFilePath(), QFileInfo(sampleProject()).canonicalFilePath());
    HostComponentList* all = project->AllComponents();
    ASSERT_EQ(all->Count(), 3);
    // The long literals pick the index overload of Item; the QString calls below pick lookup by
    // name.
    EXPECT_EQ(all->Item(0l)->Name(), QStringLiteral("frmMain"));
    EXPECT_EQ(all->Item(1l)->Name(), QStringLiteral("modUtil"));
    EXPECT_EQ(all->Item(2l)->Name(), QStringLiteral("clsCounter"));
    // Lookup by name ignores letter case and yields the same object as lookup by position.
    EXPECT_EQ(all->Item(QStringLiteral("MODUTIL")), all->Item(1l));
    // Both an index past the end and an unknown name raise error 9.
    EXPECT_EQ(errorNumber([&] { all->Item(3l); }), 9);
    EXPECT_EQ(errorNumber([&] { all->Item(QStringLiteral("Nothing")); }), 9);

    host_->activate(all->Item(1l));
    // At least one current component is required, with the activated one first; a host may list
    // more.
    ASSERT_GE(project->CurrentComponents()->Count(), 1);
    EXPECT_EQ(project->CurrentComponents()->Item(0l), all->Item(1l));

    auto* form = dynamic_cast<HostFormTemplate*>(all->Item(0l));
    ASSERT_TRUE(form);
    // Only form components expose the form template interface; a module must fail the cast.
    EXPECT_EQ(dynamic_cast<HostFormTemplate*>(all->Item(1l)), nullptr);
    EXPECT_EQ(form->Property(QStringLiteral("Caption")).toString(), QStringLiteral("Counter"));
    // ScaleWidth is the form's width less its border, here 4065 twips minus 120.
    EXPECT_EQ(form->Property(QStringLiteral("ScaleWidth")).toInt(), 4065 - 120);
    HostControlTemplates* controls = form->ControlTemplates();
    ASSERT_EQ(controls->Count(), 5);
    EXPECT_EQ(controls->Item(0)->ClassName(), QStringLiteral("Frame"));
    EXPECT_EQ(controls->Item(3)->Property(QStringLiteral("Name")).toString(), QStringLiteral("cmdStep"));
    EXPECT_EQ(controls->Item(3)->Property(QStringLiteral("Index")).toInt(), 1);
    // Nested font properties are reached with a dotted name.
    EXPECT_EQ(controls->Item(1)->Property(QStringLiteral("Font.Bold")), QVariant(true));
}

TEST_P(BindingConformance, FormTemplatesGetFreeNamesAndRefuseTakenOnes) {
    host_->openProject(sampleProject());
    HostProject* project = vb_->ActiveProject();
    HostFormTemplate* first = project->AddFormTemplate();
    HostFormTemplate* second = project->AddFormTemplate();
    // New forms take the lowest free FormN names in the order they are added.
    EXPECT_EQ(first->Name(), QStringLiteral("Form1"));
    EXPECT_EQ(second->Name(), QStringLiteral("Form2"));
    EXPECT_EQ(project->AllComponents()->Count(), 5);
    // The sample's three components plus the two new forms make five, and name lookup ignores case
    // here too.
    EXPECT_EQ(project->AllComponents()->Item(QStringLiteral("form2")), second);

    const struct {
        const char* name;
        int error;
    } cases[] = {{"modUtil", 380}, {"FORM1", 380}, {"", 380}, {"1Form", 380}, {"Frm Apropos", 380},
                 {"FrmAproposA", 0}, {"Form2", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorNumber([&] { second->SetProperty(QStringLiteral("Name"), QString::fromLatin1(c.name)); }),
                  c.error);
    }
    // Refused renames must leave the name unchanged; the last accepted case reset it to Form2, and
    // reading it back through a lowercase property name gives the same value.
    EXPECT_EQ(second->Name(), QStringLiteral("Form2"));
    EXPECT_EQ(second->Property(QStringLiteral("name")).toString(), QStringLiteral("Form2"));
}

TEST_P(BindingConformance, DesignPropertiesAreInTwipsWithScaleSizesFromTheBorder) {
    host_->newProject();
    HostFormTemplate* form = vb_->ActiveProject()->AddFormTemplate();
    // A new form starts at 4800 by 3600 twips.
    EXPECT_EQ(form->Property(QStringLiteral("Width")).toInt(), 4800);
    EXPECT_EQ(form->Property(QStringLiteral("Height")).toInt(), 3600);
    EXPECT_EQ(form->Property(QStringLiteral("Caption")).toString(), QStringLiteral("Form1"));
    EXPECT_EQ(form->Property(QStringLiteral("MaxButton")), QVariant(true));
    const struct {
        int borderStyle, width, height, scaleWidth, scaleHeight;
    } cases[] = {{0, 4800, 3600, 4800, 3600}, {1, 4800, 3600, 4710, 3225}, {2, 4800, 3600, 4680, 3195},
                 {3, 4425, 2280, 4335, 1905}, {4, 3000, 2000, 2910, 1700}, {5, 3000, 2000, 2880, 1670},
                 {3, 50, 100, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.borderStyle);
        form->SetProperty(QStringLiteral("BorderStyle"), c.borderStyle);
        form->SetProperty(QStringLiteral("Width"), c.width);
        // Height is set as a string and read back through a lowercase name, so property names
        // ignore case and numeric strings are converted.
        form->SetProperty(QStringLiteral("height"), QString::number(c.height));
        EXPECT_EQ(form->Property(QStringLiteral("ScaleWidth")).toInt(), c.scaleWidth);
        EXPECT_EQ(form->Property(QStringLiteral("scaleheight")).toInt(), c.scaleHeight);
    }
    // ScaleWidth is derived and refuses writes with error 383; a misspelt property name raises
    // error 422.
    EXPECT_EQ(errorNumber([&] { form->SetProperty(QStringLiteral("ScaleWidth"), 100); }), 383);
    EXPECT_EQ(errorNumber([&] { form->Property(QStringLiteral("Heigth")); }), 422);
    EXPECT_EQ(errorNumber([&] { form->SetProperty(QStringLiteral("Width"), QStringLiteral("wide")); }), 380);
    EXPECT_EQ(errorNumber([&] { form->SetProperty(QStringLiteral("Height"), -5); }), 380);
    // Error 380 covers a non-numeric string for a number, a negative size and a string that is not
    // a boolean.
    EXPECT_EQ(errorNumber([&] { form->SetProperty(QStringLiteral("ControlBox"), QStringLiteral("maybe")); }), 380);
    // The integer 0 is accepted for a boolean property and read back as false.
    form->SetProperty(QStringLiteral("MaxButton"), 0);
    EXPECT_EQ(form->Property(QStringLiteral("maxbutton")), QVariant(false));
}

TEST_P(BindingConformance, ControlsAreNamedByKindAndLabelsMeasureTheirCaption) {
    host_->newProject();
    HostFormTemplate* form = vb_->ActiveProject()->AddFormTemplate();
    HostControlTemplates* controls = form->ControlTemplates();
    HostControlTemplate* label = controls->Add(QStringLiteral("Label"));
    // The class name is matched ignoring case and stored in its canonical form, and numbering
    // continues across both calls to give Label2.
    HostControlTemplate* other = controls->Add(QStringLiteral("label"));
    HostControlTemplate* button = controls->Add(QStringLiteral("CommandButton"));
    EXPECT_EQ(label->Property(QStringLiteral("Name")).toString(), QStringLiteral("Label1"));
    EXPECT_EQ(other->Property(QStringLiteral("Name")).toString(), QStringLiteral("Label2"));
    EXPECT_EQ(other->ClassName(), QStringLiteral("Label"));
    // Command buttons are named Command1, not CommandButton1, so the name prefix is per kind and
    // not always the class name.
    EXPECT_EQ(button->Property(QStringLiteral("Name")).toString(), QStringLiteral("Command1"));
    EXPECT_EQ(button->Property(QStringLiteral("Height")).toInt(), 495);
    EXPECT_EQ(controls->Count(), 3);
    // An unknown control class raises error 5; the control count stays at three.
    EXPECT_EQ(errorNumber([&] { controls->Add(QStringLiteral("Gizmo")); }), 5);
    EXPECT_EQ(errorNumber([&] { label->SetProperty(QStringLiteral("Name"), QStringLiteral("lbl txt")); }), 380);
    // A control outside a control array has no Index at all, so the property reads as an invalid
    // QVariant.
    EXPECT_FALSE(label->Property(QStringLiteral("Index")).isValid());

    // A control array shares a name; the labels measure with the fixed font model.
    for (HostControlTemplate* l : {label, other}) {
        // Both labels take the same name, which is only legal because each gets a distinct Index
        // right after.
        l->SetProperty(QStringLiteral("Name"), QStringLiteral("lbltxt"));
        l->SetProperty(QStringLiteral("Index"), l == label ? 0 : 1);
        l->SetProperty(QStringLiteral("AutoSize"), true);
    }
    label->SetProperty(QStringLiteral("Caption"), QStringLiteral("Line one\r\nLine two, longer"));
    // With AutoSize the width follows the longest line, "Line two, longer" of 16 characters at 90
    // twips each, and the height is two lines of 195.
    EXPECT_EQ(label->Property(QStringLiteral("Width")).toInt(), 16 * 90);
    EXPECT_EQ(label->Property(QStringLiteral("Height")).toInt(), 2 * 195);
    other->SetProperty(QStringLiteral("Font.Size"), 16.5);
    other->SetProperty(QStringLiteral("Caption"), QStringLiteral("Hi"));
    // At the larger font, the two characters of "Hi" take 180 twips each.
    EXPECT_EQ(other->Property(QStringLiteral("Width")).toInt(), 360);
    other->SetProperty(QStringLiteral("WordWrap"), true);
    other->SetProperty(QStringLiteral("Width"), 900);
    other->SetProperty(QStringLiteral("Font.Size"), 8.25);
    other->SetProperty(QStringLiteral("Caption"), QStringLiteral("aaaa bbbb cccc"));
    // With WordWrap at width 900 and 90 twips per character, ten characters fit on a line, so
    // "aaaa bbbb" fills one line and "cccc" wraps to a second: 2 times 195 gives 390.
    EXPECT_EQ(other->Property(QStringLiteral("Height")).toInt(), 390);
    label->SetProperty(QStringLiteral("Font.Bold"), true);
    // Setting a dotted font property shows up inside the map returned for the whole font.
    EXPECT_EQ(label->Property(QStringLiteral("font")).toMap().value(QStringLiteral("Bold")), QVariant(true));
}

TEST_P(BindingConformance, CodeGoesToTheEndOfTheDeclarations) {
    host_->openProject(sampleProject());
    HostComponentList* all = vb_->ActiveProject()->AllComponents();
    HostComponent* module = all->Item(QStringLiteral("modUtil"));
    vb_->Ide()->InsertCode(QStringLiteral("Public Const EXTRA = 1\r\n"), module);
    // Inserted code lands after the existing declarations and before the first procedure, with a
    // blank line on each side.
    EXPECT_TRUE(codeOf(module).startsWith(
        QStringLiteral("Option Explicit\r\n\r\nPublic Const APP_TITLE = \"Sample\"\r\n\r\nPublic Const EXTRA "
                       "= 1\r\n\r\nSub CenterForm(")))
        << codeOf(module).toStdString();

    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("code.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text's last byte is not ASCII; the check below expects it read back as the accented
    // letter.
    file.write("Private mTitle As String\r\n' Apr\xE8s\r\n");
    file.close();
    auto* form = dynamic_cast<HostFormTemplate*>(all->Item(QStringLiteral("frmMain")));
    ASSERT_TRUE(form);
    form->InsertFile(path);
    // For a form the insertion goes after its declarations in the code part; the designer block is
    // not touched.
    EXPECT_TRUE(codeOf(form).contains(QStringLiteral("Private mCounter As clsCounter\r\n\r\nPrivate mTitle "
                                                     "As String\r\n' Après\r\n\r\nPrivate Sub ShowCount()")))
        << codeOf(form).toStdString();
    // A missing file raises error 53.
    EXPECT_EQ(errorNumber([&] { form->InsertFile(temp.filePath(QStringLiteral("none.txt"))); }), 53);
    // A null component raises error 91, while a component of another project raises error 5.
    EXPECT_EQ(errorNumber([&] { vb_->Ide()->InsertCode(QStringLiteral("x"), nullptr); }), 91);
    // This project belongs to no host, so its component must be refused even though it is a real
    // component.
    vbproject::Project stranger;
    HostComponent* foreign = stranger.addComponent(QStringLiteral("Module"), QStringLiteral("Module1"));
    EXPECT_EQ(errorNumber([&] { vb_->Ide()->InsertCode(QStringLiteral("x"), foreign); }), 5);
}

// An add-in names a procedure by its file and its header line (as a procedure browser shows them);
// the host finds both in the open project as it is now.
TEST_P(BindingConformance, ShowCodeFindsTheFileAmongTheComponentsAndTheHeaderInTheCodeAsItIsNow) {
    host_->openProject(sampleProject());
    HostComponentList* all = vb_->ActiveProject()->AllComponents();
    HostComponent* module = all->Item(QStringLiteral("modUtil"));
    HostComponent* form = all->Item(QStringLiteral("frmMain"));
    // Code inserted above the procedures shifts them: the header is found by its text.
    vb_->Ide()->InsertCode(QStringLiteral("Public Const EXTRA = 1\r\n"), module);
    const QString folder = QFileInfo(sampleProject()).absolutePath();
    auto lineOf = [&](HostComponent* component, const QString& text) {
        // indexOf yields -1 when the text is absent, which the check that the line is above 0 then
        // catches.
        return int(codeOf(component).split(QStringLiteral("\r\n")).indexOf(text));
    };
    const struct {
        QString file;
        const char* header;
        HostComponent* component;
        const char* line;
    } cases[] = {
        {folder + QStringLiteral("/modUtil.bas"), "Function FormatCount(ByVal n As Long) As String", module,
         "Function FormatCount(ByVal n As Long) As String"},
        // Backslashes and another letter case, as add-ins of the original platform give paths.
        {QString(folder + QStringLiteral("/MODUTIL.BAS")).replace(QLatin1Char('/'), QLatin1Char('\\')),
         "  private sub  Unused()\r\n", module, "Private Sub Unused()"},
        // The form's designer block is not part of its code.
        {folder + QStringLiteral("/frmMain.frm"), "Private Sub cmdStep_Click(Index As Integer)", form,
         "Private Sub cmdStep_Click(Index As Integer)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        vb_->Ide()->ShowCode(c.file, QString::fromLatin1(c.header));
        const HostUnderTest::ShownCode shown = host_->shownCode();
        EXPECT_EQ(shown.component, c.component->Name());
        EXPECT_EQ(shown.line, lineOf(c.component, QString::fromLatin1(c.line)));
        EXPECT_GT(shown.line, 0);
    }

    // A file of no component, or a header that is gone: an error, and the user's view stays.
    const HostUnderTest::ShownCode before = host_->shownCode();
    QTemporaryDir temp;
    // The temporary path has the right file name but no component comes from it, so matching must
    // use the full path and not just the name.
    EXPECT_EQ(errorNumber([&] { vb_->Ide()->ShowCode(temp.filePath(QStringLiteral("modUtil.bas")),
                                                     QStringLiteral("Sub CenterForm(frm As Form)")); }),
              5);
    EXPECT_EQ(errorNumber([&] { vb_->Ide()->ShowCode(folder + QStringLiteral("/modUtil.bas"),
                                                     QStringLiteral("Sub Vanished()")); }),
              5);
    // An empty header raises error 5 as well, instead of showing the start of the file.
    EXPECT_EQ(errorNumber([&] { vb_->Ide()->ShowCode(folder + QStringLiteral("/modUtil.bas"), QString()); }), 5);
    const HostUnderTest::ShownCode after = host_->shownCode();
    EXPECT_EQ(after.component, before.component);
    EXPECT_EQ(after.line, before.line);
}

} // namespace host::conformance
