/*
 * Tests the control class tables and the form design model against fixture forms. Each test opens
 * a project, edits a form through FormDesign or the binding, then saves, and either compares the
 * form file's bytes with the original or reopens the project to read the result back.
 * DesignFixture holds a temporary copy of the design fixture, the open project and its form. It
 * also keeps the form file's bytes from before any edit, so a test can check that undo gives back
 * exactly those bytes. errorNumber turns a thrown VbError into its number and description so
 * refusals can be compared, and fixtureProjects lists the projects whose forms the class tables
 * must cover.
 */
#include "shared/vbproject/controlclass.h"
#include "shared/vbproject/designer.h"
#include "shared/vbproject/project.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

// Lets googletest print a QString in failure messages as quoted text; it is declared in Qt's
// namespace so that argument-dependent lookup finds it.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace vbproject;

namespace {

QString fixture(const QString& relative) {
    return qEnvironmentVariable("VBSUITE_SOURCE_DIR") + QStringLiteral("/shared/vbproject/tests/data/") + relative;
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The design fixture copied to a temporary folder, opened.
struct DesignFixture {
    // Removed together with its contents when the fixture is destroyed, so each case works on a
    // fresh, unchanged copy.
    QTemporaryDir temp;
    std::unique_ptr<Project> project;
    Designer* form = nullptr;
    // The form file's bytes as copied, read before the project is opened, for comparison after
    // save, undo and redo.
    QByteArray original;

    // Both the project file and the form file are copied, so the project finds its form in the
    // temporary folder and a save never writes to the fixture.
    DesignFixture() {
        for (const char* name : {"Design.vbp", "Design.frm"})
            QFile::copy(fixture(QStringLiteral("design/") + QLatin1String(name)), temp.filePath(QLatin1String(name)));
        original = bytesOf(temp.filePath(QStringLiteral("Design.frm")));
        project = Project::open(temp.filePath(QStringLiteral("Design.vbp")));
        // nullptr if frmDesign is missing or is not a Designer.
        form = dynamic_cast<Designer*>(project->component(QStringLiteral("frmDesign")));
    }
    // Index -1 looks up a control that is not in an array; cmdGo is an array and is looked up with
    // 0.
    Control* control(const char* name, int index = -1) const {
        return form->control(QString::fromLatin1(name), index);
    }
    // Saves the whole project, then returns the form file exactly as it was written.
    QByteArray saved() {
        project->save();
        return bytesOf(temp.filePath(QStringLiteral("Design.frm")));
    }
};

// The projects of the fixtures and the sample whose forms the tables must know.
QStringList fixtureProjects() {
    // The sample's path is built from the source folder directly, because it lies outside the
    // tests' data folder.
    return {fixture(QStringLiteral("design/Design.vbp")), fixture(QStringLiteral("nested/Nested.vbp")),
            fixture(QStringLiteral("collision/proj/Col.vbp")),
            qEnvironmentVariable("VBSUITE_SOURCE_DIR") + QStringLiteral("/samples/Sample/Sample.vbp")};
}

// When message is given, it receives the error's description, for tests that compare the text of a
// refusal.
int errorNumber(const std::function<void()>& call, QString* message = nullptr) {
    try {
        call();
    } catch (const vb::VbError& e) {
        if (message)
            *message = e.description();
        return e.number();
    }
    return 0;
}

} // namespace

// ---- The tables ------------------------------------------------------------------------------------

// Every property line that the forms of the fixtures and samples give a control of VB's own is a
// property of its class, and VB's order for the class is the order of those lines.
TEST(ControlClasses, KnowEveryLineOfTheFixturesInTheirOrder) {
    for (const QString& path : fixtureProjects()) {
        SCOPED_TRACE(path.toStdString());
        auto project = Project::open(path);
        for (Component* c : project->components()) {
            auto* d = dynamic_cast<Designer*>(c);
            if (!d)
                continue;
            // The form is a Control too, as root(), so its own lines are checked along with those
            // of its controls.
            QList<Control*> all{d->root()};
            all.append(d->controls());
            for (Control* control : all) {
                const ControlClass* cls = controlClass(control->className());
                // A class under VB. must have a table; any other class must have none, and its
                // lines are not checked.
                if (control->className().startsWith(QLatin1String("VB."))) {
                    ASSERT_TRUE(cls) << control->className().toStdString();
                } else {
                    EXPECT_FALSE(cls);
                    continue;
                }
                // Each line's order must be known (at least 0) and above every earlier line's.
                // last keeps the highest order seen, so one misplaced line is reported once
                // instead of failing every line after it.
                int last = -1;
                for (const PropertyLine& line : control->properties()) {
                    const int order = cls->order(line.name);
                    EXPECT_GE(order, 0) << control->name().toStdString() << "." << line.name.toStdString();
                    EXPECT_GT(order, last) << control->name().toStdString() << "." << line.name.toStdString();
                    last = std::max(last, order);
                }
            }
        }
    }
}

TEST(ControlClasses, EachClassHasOnlyItsOwnProperties) {
    // Class names are given without the VB. prefix here, while later lookups use "VB.Frame": the
    // bare name and the prefixed name are both accepted.
    const struct {
        const char* cls;
        const char* property;
        bool has;
    } cases[] = {{"Image", "TabIndex", false}, {"Line", "TabIndex", false}, {"Shape", "TabIndex", false},
                 {"Timer", "TabIndex", false}, {"Timer", "Width", false},   {"Line", "Left", false},
                 {"Label", "TabIndex", true},  {"Label", "TabStop", false}, {"CommandButton", "TabStop", true},
                 {"Form", "TabIndex", false},  {"Frame", "Caption", true},  {"Image", "Stretch", true}};
    for (const auto& c : cases) {
        const ControlClass* cls = controlClass(QLatin1String(c.cls));
        ASSERT_TRUE(cls) << c.cls;
        EXPECT_EQ(cls->has(QLatin1String(c.property)), c.has) << c.cls << "." << c.property;
    }
    EXPECT_TRUE(controlClass(QStringLiteral("VB.Frame"))->container);
    EXPECT_FALSE(controlClass(QStringLiteral("VB.CommandButton"))->container);
    // enumText(1) gives the value together with its name, as the Properties window shows it.
    EXPECT_EQ(controlClass(QStringLiteral("Label"))->property(QStringLiteral("BorderStyle"))->enumText(1),
              QStringLiteral("1 - Fixed Single"));
    EXPECT_FALSE(controlClass(QStringLiteral("MSComctlLib.ProgressBar")));
    // The extension is looked up as "CTL" in upper case; a Form has frx as its companion, and a
    // Module has no designer.
    EXPECT_EQ(componentKindForExtension(QStringLiteral("CTL"))->key, QStringLiteral("UserControl"));
    EXPECT_EQ(componentKind(QStringLiteral("Form"))->companion, QStringLiteral("frx"));
    EXPECT_FALSE(componentKind(QStringLiteral("Module"))->designer());
}

// Every property the Properties window lists reads a value, as VB shows one, on the forms and
// controls of the fixtures and on a new control of each toolbox class: only a control that is not
// in an array has no Index (the window leaves that row and the client area lines out).
TEST(ControlClasses, EveryListedPropertyReadsAValue) {
    // The fixtures, plus one new project whose form gets one control of each toolbox class at the
    // same rectangle, so default values are read too.
    std::vector<std::unique_ptr<Project>> projects;
    for (const QString& path : fixtureProjects())
        projects.push_back(Project::open(path));
    projects.push_back(std::make_unique<Project>());
    Designer* fresh = projects.back()->addForm();
    for (const ControlClass* cls : toolboxClasses())
        fresh->design().add(cls->name, nullptr, QRect(120, 120, 1215, 495));
    for (const auto& project : projects) {
        for (Component* component : project->components()) {
            auto* d = dynamic_cast<Designer*>(component);
            if (!d)
                continue;
            QList<Control*> all{d->root()};
            all.append(d->controls());
            for (Control* control : all) {
                const ControlClass* cls = controlClass(control->className());
                if (!cls)
                    continue;
                for (const PropertySpec& spec : cls->properties) {
                    // Skipped: the Client lines, Index on a control outside an array (index()
                    // below 0), and every property of Font or Picture type.
                    if (spec.name.startsWith(QLatin1String("Client")) ||
                        (spec.name == QLatin1String("Index") && control->index() < 0) ||
                        spec.type == PropertyType::Font || spec.type == PropertyType::Picture)
                        continue;
                    // designProperty must not throw; a VbError fails the case, which is named
                    // component.control.property.
                    EXPECT_EQ(errorNumber([&] { (void)control->designProperty(spec.name); }), 0)
                        << component->name().toStdString() << "." << control->name().toStdString() << "."
                        << spec.name.toStdString();
                }
            }
        }
    }
}

// A form or picture box without its scale lines reads VB's twips scale: from 0, as wide and high as
// its inside; lines the file has are read as they stand.
TEST(ControlClasses, AScaleWithoutItsLinesIsTheInsideInTwips) {
    auto collision = Project::open(fixture(QStringLiteral("collision/proj/Col.vbp")));
    DesignFixture f;
    Project fresh;
    Designer* made = fresh.addForm();
    Control* picture = made->design().add(QStringLiteral("PictureBox"), nullptr, QRect(0, 0, 1215, 975));
    Control* flat = made->design().add(QStringLiteral("PictureBox"), nullptr, QRect(0, 0, 1215, 975));
    made->design().setProperty(flat, QStringLiteral("Appearance"), QStringLiteral("0"));
    Control* bare = made->design().add(QStringLiteral("PictureBox"), nullptr, QRect(0, 0, 1215, 975));
    made->design().setProperty(bare, QStringLiteral("BorderStyle"), QStringLiteral("0"));
    auto* plain = dynamic_cast<Designer*>(collision->component(QStringLiteral("FrmA")));
    ASSERT_TRUE(plain);
    // The 4800 x 3600 form gives 4680 x 3195, that is 120 less in width and 405 less in height. A
    // 1215 x 975 picture box loses 60 each way by default, 30 when Appearance is 0, and none when
    // BorderStyle is 0.
    const struct {
        const char* what;
        Control* control;
        int scaleLeft, scaleTop, scaleWidth, scaleHeight;
    } cases[] = {
        {"a form of no size lines (4800 x 3600, sizable)", plain->root(), 0, 0, 4680, 3195},
        {"a form of the file's lines", f.form->root(), 0, 0, 5910, 3990},
        {"a picture box of the file's lines", f.control("picHolder"), 0, 0, 2715, 1395},
        {"a new 3D picture box", picture, 0, 0, 1155, 915},
        {"a flat one", flat, 0, 0, 1185, 945},
        {"one without a border", bare, 0, 0, 1215, 975},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.control);
        // ScaleMode is 1 in every case; where no line sets the scale, the origin is 0 and the
        // extent is the inside.
        EXPECT_EQ(c.control->designProperty(QStringLiteral("ScaleMode")).toInt(), 1);
        EXPECT_EQ(c.control->designProperty(QStringLiteral("ScaleLeft")).toInt(), c.scaleLeft);
        EXPECT_EQ(c.control->designProperty(QStringLiteral("ScaleTop")).toInt(), c.scaleTop);
        EXPECT_EQ(c.control->designProperty(QStringLiteral("ScaleWidth")).toInt(), c.scaleWidth);
        EXPECT_EQ(c.control->designProperty(QStringLiteral("ScaleHeight")).toInt(), c.scaleHeight);
    }
}

// The scale's defaults change nothing written: an origin away from 0 gets its line in VB's order
// and loses it back at 0; the extent's lines stay, even at the value they would read without them.
TEST(ControlClasses, ScaleDefaultsWriteNoLine) {
    DesignFixture f;
    FormDesign& design = f.form->design();
    // A ScaleLeft of 240 adds its line between ScaleHeight and ScaleWidth, in the class's order.
    design.setProperty(f.form->root(), QStringLiteral("ScaleLeft"), QStringLiteral("240"));
    EXPECT_TRUE(f.saved().contains("   ScaleHeight     =   3990\r\n"
                                   "   ScaleLeft       =   240\r\n"
                                   "   ScaleWidth      =   5910\r\n"));
    // ScaleLeft back at 0 loses its line, ScaleWidth set to its current value keeps its line, and
    // ScaleTop 0 on picHolder writes none, so the file matches the original byte for byte.
    design.setProperty(f.form->root(), QStringLiteral("ScaleLeft"), QStringLiteral("0"));
    design.setProperty(f.form->root(), QStringLiteral("ScaleWidth"), QStringLiteral("5910"));
    design.setProperty(f.control("picHolder"), QStringLiteral("ScaleTop"), QStringLiteral("0"));
    EXPECT_EQ(QString::fromLatin1(f.saved()), QString::fromLatin1(f.original));
}

// A form built through the binding, as the About generator builds one: the image has no TabIndex,
// and the next control's TabIndex counts only the controls that have one.
TEST(ControlClasses, AnImageMadeThroughTheBindingIsWrittenWithoutTabIndex) {
    Project project;
    Designer* form = project.addForm();
    host::HostControlTemplate* icon = form->ControlTemplates()->Add(QStringLiteral("Image"));
    icon->SetProperty(QStringLiteral("Name"), QStringLiteral("picIcon"));
    host::HostControlTemplate* label = form->ControlTemplates()->Add(QStringLiteral("Label"));
    EXPECT_FALSE(form->control(QStringLiteral("picIcon"))->hasProperty(QStringLiteral("TabIndex")));
    // The label is the first control that has a TabIndex, so it gets 0; the image added before it
    // is not counted.
    EXPECT_EQ(label->Property(QStringLiteral("TabIndex")).toInt(), 0);
    // Reading a property the class lacks throws a VbError, numbered 422, rather than giving an
    // empty value.
    EXPECT_EQ(errorNumber([&] { (void)icon->Property(QStringLiteral("TabIndex")); }), 422);
    // The binding's Add result is cast to Control to reach hasProperty: a Timer keeps Left but has
    // no Width.
    Control* timer = dynamic_cast<Control*>(form->ControlTemplates()->Add(QStringLiteral("Timer")));
    EXPECT_FALSE(timer->hasProperty(QStringLiteral("Width")));
    EXPECT_TRUE(timer->hasProperty(QStringLiteral("Left")));
}

// ---- Design edits through the model, saved and read back ---------------------------------------------

// Each edit, saved: the form reads back as edited; one undo gives back the file as it was, byte
// for byte, and one redo the edited file again.
TEST(FormDesign, EditsSaveReadBackAndUndoAndRedoAsOneStepEach) {
    const struct {
        const char* what;
        std::function<void(DesignFixture&)> edit;
        std::function<void(Designer*)> check; // on the form read back
    } cases[] = {
        {"add a button inside the picture box",
         [](DesignFixture& f) {
             // The check expects TabIndex 7 because the fixture's TabIndex values run from 0 to 6
             // (see the renumbering case), so the new button takes the next one.
             f.form->design().add(QStringLiteral("CommandButton"), f.control("picHolder"), QRect(240, 600, 1215, 495));
         },
         [](Designer* d) {
             Control* c = d->control(QStringLiteral("Command1"));
             ASSERT_TRUE(c);
             EXPECT_EQ(c->parent()->name(), QStringLiteral("picHolder"));
             EXPECT_EQ(c->Property(QStringLiteral("Caption")).toString(), QStringLiteral("Command1"));
             EXPECT_EQ(c->Property(QStringLiteral("Left")).toInt(), 240);
             EXPECT_EQ(c->Property(QStringLiteral("TabIndex")).toInt(), 7);
         }},
        {"add an image: no TabIndex",
         [](DesignFixture& f) { f.form->design().add(QStringLiteral("Image"), nullptr, QRect(0, 0, 300, 300)); },
         [](Designer* d) {
             ASSERT_TRUE(d->control(QStringLiteral("Image1")));
             EXPECT_FALSE(d->control(QStringLiteral("Image1"))->hasProperty(QStringLiteral("TabIndex")));
         }},
        {"move two controls",
         [](DesignFixture& f) { f.form->design().moveBy({f.control("lblTitle"), f.control("linRule")}, {120, -120}); },
         [](Designer* d) {
             // moveBy adds 120 to every x and -120 to every y: lblTitle goes from 3120,120 to
             // 3240,0, and the line's end points move in the same way.
             EXPECT_EQ(d->control(QStringLiteral("lblTitle"))->Property(QStringLiteral("Left")).toInt(), 3240);
             EXPECT_EQ(d->control(QStringLiteral("lblTitle"))->Property(QStringLiteral("Top")).toInt(), 0);
             EXPECT_EQ(d->control(QStringLiteral("linRule"))->Property(QStringLiteral("X2")).toInt(), 5880);
             EXPECT_EQ(d->control(QStringLiteral("linRule"))->Property(QStringLiteral("Y1")).toInt(), 3120);
         }},
        {"resize",
         [](DesignFixture& f) { f.form->design().resizeBy({f.control("cmdGo", 0)}, {240, 120}); },
         [](Designer* d) {
             // Width goes from 1215 to 1215 + 240 = 1455; Height grows by 120 to 495.
             EXPECT_EQ(d->control(QStringLiteral("cmdGo"), 0)->Property(QStringLiteral("Width")).toInt(), 1455);
             EXPECT_EQ(d->control(QStringLiteral("cmdGo"), 0)->Property(QStringLiteral("Height")).toInt(), 495);
         }},
        {"delete the picture box with its text box",
         [](DesignFixture& f) { f.form->design().remove({f.control("picHolder")}); },
         [](Designer* d) {
             // Removing picHolder removes the txtName inside it as well: the fixture's 11
             // controls, less 2, leave 9.
             EXPECT_FALSE(d->control(QStringLiteral("txtName")));
             EXPECT_EQ(d->controls().size(), 9);
             // TabIndex closes the gap: 0 1 2 3 4 left.
             EXPECT_EQ(d->control(QStringLiteral("lblTitle"))->Property(QStringLiteral("TabIndex")).toInt(), 0);
             EXPECT_EQ(d->control(QStringLiteral("lstItems"))->Property(QStringLiteral("TabIndex")).toInt(), 4);
         }},
        {"paste a copy of a check box as an array",
         [](DesignFixture& f) {
             FormDesign& design = f.form->design();
             QString asked;
             // The name is already taken, so paste asks the callback; answering true makes the
             // original index 0 and the copy index 1, with TabIndex 7 after the seven values
             // already in use.
             const QList<Control*> pasted = design.paste(design.copy({f.control("chkAll")}), nullptr,
                                                         [&](const QString& name) {
                                                             asked = controlArrayQuestion(name);
                                                             return true;
                                                         });
             EXPECT_EQ(asked, QStringLiteral("You already have a control named 'chkAll'. Do you want to create a "
                                             "control array?"));
             EXPECT_EQ(pasted.size(), 1);
         },
         [](Designer* d) {
             ASSERT_TRUE(d->control(QStringLiteral("chkAll"), 0));
             Control* copy = d->control(QStringLiteral("chkAll"), 1);
             ASSERT_TRUE(copy);
             EXPECT_EQ(copy->Property(QStringLiteral("Caption")).toString(), QStringLiteral("Tout"));
             EXPECT_EQ(copy->Property(QStringLiteral("Left")).toInt(), 0);
             EXPECT_EQ(copy->Property(QStringLiteral("TabIndex")).toInt(), 7);
         }},
        {"paste under a new name",
         [](DesignFixture& f) {
             FormDesign& design = f.form->design();
             // Answering false refuses the array, so the copy is renamed Picture1 and its child
             // becomes Text1, keeping its text and taking TabIndex 8.
             design.paste(design.copy({f.control("picHolder")}), nullptr, [](const QString&) { return false; });
         },
         [](Designer* d) {
             Control* copy = d->control(QStringLiteral("Picture1"));
             ASSERT_TRUE(copy);
             ASSERT_EQ(copy->children().size(), 1u);
             EXPECT_EQ(copy->children()[0]->name(), QStringLiteral("Text1"));
             EXPECT_EQ(copy->children()[0]->Property(QStringLiteral("Text")).toString(), QStringLiteral("Jeanne"));
             EXPECT_EQ(copy->children()[0]->Property(QStringLiteral("TabIndex")).toInt(), 8);
         }},
        {"paste into an array takes the next Index without asking",
         [](DesignFixture& f) {
             FormDesign& design = f.form->design();
             // cmdGo is already an array, so paste must not ask: the callback fails the test if it
             // is called, and the copy becomes index 1.
             design.paste(design.copy({f.control("cmdGo", 0)}), nullptr, [](const QString&) -> bool {
                 ADD_FAILURE() << "asked";
                 return false;
             });
         },
         [](Designer* d) { EXPECT_TRUE(d->control(QStringLiteral("cmdGo"), 1)); }},
        {"re-parent into the picture box",
         [](DesignFixture& f) { f.form->design().reparent(f.control("chkAll"), f.control("picHolder"), {120, 600}); },
         [](Designer* d) {
             EXPECT_EQ(d->control(QStringLiteral("chkAll"))->parent()->name(), QStringLiteral("picHolder"));
             EXPECT_EQ(d->control(QStringLiteral("chkAll"))->Property(QStringLiteral("Top")).toInt(), 600);
         }},
        {"send to back",
         [](DesignFixture& f) { f.form->design().sendToBack(f.control("imgLogo")); },
         [](Designer* d) { EXPECT_EQ(d->root()->children().front()->name(), QStringLiteral("imgLogo")); }},
        {"TabIndex re-numbers the others",
         [](DesignFixture& f) { f.form->design().setProperty(f.control("lstItems"), QStringLiteral("TabIndex"), "1"); },
         [](Designer* d) {
             const char* order[] = {"picHolder", "lstItems", "txtName", "lblTitle", "cmdGo", "chkAll", "cboKind"};
             for (int i = 0; i < 7; ++i)
                 EXPECT_EQ(d->control(QLatin1String(order[i]), i == 4 ? 0 : -1)->Property(QStringLiteral("TabIndex")).toInt(), i)
                     << order[i];
         }},
        {"align rights to the last control",
         [](DesignFixture& f) {
             // Rights: lblTitle's right edge is 3120 + 2655 = 5775; less cboKind's width of 2775,
             // that gives a Left of 3000.
             f.form->design().align({f.control("cboKind"), f.control("lstItems"), f.control("lblTitle")},
                                    FormDesign::Align::Rights);
         },
         [](Designer* d) {
             EXPECT_EQ(d->control(QStringLiteral("cboKind"))->Property(QStringLiteral("Left")).toInt(), 3000);
             EXPECT_EQ(d->control(QStringLiteral("lstItems"))->Property(QStringLiteral("Left")).toInt(), 3000);
             EXPECT_EQ(d->control(QStringLiteral("lblTitle"))->Property(QStringLiteral("Left")).toInt(), 3120);
         }},
        {"the form sized by its handles",
         [](DesignFixture& f) {
             // 480 wider and 240 higher inside: ScaleWidth 5910 + 480 = 6390 and ScaleHeight 3990
             // + 240 = 4230. The outer Width and Height add 120 and 405, giving 6510 and 4635.
             f.form->design().setFormSize(QSize(f.form->scaleWidth() + 480, f.form->scaleHeight() + 240));
         },
         [](Designer* d) {
             const struct {
                 const char* line;
                 int value;
             } lines[] = {{"ClientWidth", 6390}, {"ScaleWidth", 6390}, {"Width", 6510},
                          {"ClientHeight", 4230}, {"ScaleHeight", 4230}, {"Height", 4635}};
             for (const auto& l : lines)
                 EXPECT_EQ(d->root()->valueText(QLatin1String(l.line)).toInt(), l.value) << l.line;
         }},
        {"a property from its enumeration name",
         [](DesignFixture& f) { f.form->design().setProperty(f.control("shpBox"), QStringLiteral("Shape"), "3 - Circle"); },
         [](Designer* d) { EXPECT_EQ(d->control(QStringLiteral("shpBox"))->Property(QStringLiteral("Shape")).toInt(), 3); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fixture for each case, so every edit starts from the original file.
        DesignFixture f;
        ASSERT_TRUE(f.form);
        c.edit(f);
        EXPECT_TRUE(f.form->isDirty());
        EXPECT_TRUE(f.form->setLog().isEmpty());
        for (Control* each : f.form->controls())
            EXPECT_TRUE(each->setLog().isEmpty());
        const QByteArray edited = f.saved();
        // The saved file must differ from the original, and the reopened project must load without
        // messages before the case's own check runs.
        EXPECT_NE(edited, f.original);
        auto again = Project::open(f.temp.filePath(QStringLiteral("Design.vbp")));
        EXPECT_TRUE(again->messages().isEmpty());
        c.check(dynamic_cast<Designer*>(again->component(QStringLiteral("frmDesign"))));
        // The code after the design block is untouched.
        EXPECT_TRUE(edited.endsWith(f.original.mid(f.original.indexOf("Attribute VB_Name"))));

        // One undo must empty the undo stack, which proves the edit was a single step, and must
        // give back the original bytes; redo must give back the edited bytes.
        ASSERT_TRUE(f.form->design().canUndo());
        f.form->design().undo();
        EXPECT_FALSE(f.form->design().canUndo());
        EXPECT_EQ(QString::fromLatin1(f.saved()), QString::fromLatin1(f.original));
        f.form->design().redo();
        EXPECT_EQ(QString::fromLatin1(f.saved()), QString::fromLatin1(edited));
    }
}

// The Format commands: the others follow the last control (lblTitle, 3120 120 2655 255); centring
// moves each container's controls as a group. Each is one step.
TEST(FormDesign, FormatCommandsFollowTheLastControlInOneStep) {
    using A = FormDesign::Align;
    using S = FormDesign::SameSize;
    // Centres: lblTitle's centre is 3120 + 2655/2 = 4447.5, less half of 2775 gives 3060. Middles:
    // 120 + 127.5 - 157.5 = 90. Bottoms: 375 - 315 = 60. Centre horizontally: (5910 - 2775) / 2 =
    // 1567.5, stored as 1567. Centre vertically: the group spans 1320, and (3990 - 1320) / 2 =
    // 1335.
    const struct {
        const char* what;
        std::function<void(FormDesign&, const QList<Control*>&)> command;
        QRect combo; // cboKind (120 1800 2775 315) afterwards
        QRect list;  // lstItems (120 2280 2775 840), when it is in the selection
    } cases[] = {
        {"lefts", [](FormDesign& d, auto& s) { d.align(s, A::Lefts); }, {3120, 1800, 2775, 315}, {}},
        {"centres", [](FormDesign& d, auto& s) { d.align(s, A::Centers); }, {3060, 1800, 2775, 315}, {}},
        {"rights", [](FormDesign& d, auto& s) { d.align(s, A::Rights); }, {3000, 1800, 2775, 315}, {}},
        {"tops", [](FormDesign& d, auto& s) { d.align(s, A::Tops); }, {120, 120, 2775, 315}, {}},
        {"middles", [](FormDesign& d, auto& s) { d.align(s, A::Middles); }, {120, 90, 2775, 315}, {}},
        {"bottoms", [](FormDesign& d, auto& s) { d.align(s, A::Bottoms); }, {120, 60, 2775, 315}, {}},
        {"same width", [](FormDesign& d, auto& s) { d.makeSameSize(s, S::Width); }, {120, 1800, 2655, 315}, {}},
        {"same height", [](FormDesign& d, auto& s) { d.makeSameSize(s, S::Height); }, {120, 1800, 2775, 255}, {}},
        {"same size", [](FormDesign& d, auto& s) { d.makeSameSize(s, S::Both); }, {120, 1800, 2655, 255}, {}},
        {"centre horizontally", [](FormDesign& d, auto& s) { d.centerInForm(s.mid(0, 2), true); },
         {1567, 1800, 2775, 315}, {1567, 2280, 2775, 840}},
        // The two as a group (1800 to 3120) in the middle of the form's 3990.
        {"centre vertically", [](FormDesign& d, auto& s) { d.centerInForm(s.mid(0, 2), false); },
         {120, 1335, 2775, 315}, {120, 1815, 2775, 840}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DesignFixture f;
        ASSERT_TRUE(f.form);
        FormDesign& design = f.form->design();
        // lblTitle comes last, so it is the control the others follow; its own rectangle is
        // checked below to show it never moves.
        const QList<Control*> selection{f.control("cboKind"), f.control("lstItems"), f.control("lblTitle")};
        c.command(design, selection);
        EXPECT_EQ(design.geometry(f.control("cboKind")), c.combo);
        // A null rectangle means lstItems' place is not compared for that command.
        if (!c.list.isNull()) {
            EXPECT_EQ(design.geometry(f.control("lstItems")), c.list);
        }
        EXPECT_EQ(design.geometry(f.control("lblTitle")), QRect(3120, 120, 2655, 255));
        // Undo must leave nothing more to undo and give back the original bytes.
        design.undo();
        EXPECT_FALSE(design.canUndo());
        EXPECT_EQ(f.saved(), f.original);
    }
    // A timer has no size to give or take; one control alone has nothing to follow, nor one of
    // another container (txtName's Left counts from the picture box).
    DesignFixture f;
    FormDesign& design = f.form->design();
    // None of these four calls is an edit. The timer has no size, a single control has nothing to
    // follow, and in both two-control calls the first control lies in another container than the
    // last. So no step is recorded and the file stays unchanged.
    design.makeSameSize({f.control("tmrTick"), f.control("lblTitle")}, S::Both);
    design.align({f.control("cboKind")}, A::Lefts);
    design.align({f.control("txtName"), f.control("lblTitle")}, A::Lefts);
    design.align({f.control("lblTitle"), f.control("txtName")}, A::Tops);
    EXPECT_FALSE(design.canUndo());
    EXPECT_EQ(f.saved(), f.original);
    // With others of its container, those follow and it keeps its place.
    design.align({f.control("txtName"), f.control("cboKind"), f.control("lblTitle")}, A::Lefts);
    EXPECT_EQ(design.geometry(f.control("txtName")), QRect(120, 120, 2415, 285));
    EXPECT_EQ(design.geometry(f.control("cboKind")), QRect(3120, 1800, 2775, 315));
}

// The controls an Align moves: those of the last one's container, the last one left out.
TEST(FormDesign, AlignMovesOnlyTheLastControlsContainer) {
    DesignFixture f;
    Control* inPicture = f.control("txtName");
    Control* picture = f.control("picHolder");
    Control* combo = f.control("cboKind");
    Control* title = f.control("lblTitle");
    const struct {
        const char* what;
        QList<Control*> selection;
        QList<Control*> followers;
    } cases[] = {
        {"none", {}, {}},
        {"one", {title}, {}},
        {"two of the form", {combo, title}, {combo}},
        {"the form's picture box and a control in it", {inPicture, picture}, {}},
        {"one of another container before the last", {inPicture, combo, title}, {combo}},
        {"the last in another container", {combo, title, inPicture}, {}},
        {"the form itself", {combo, f.form->root()}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A static call: the result holds the selected controls of the last control's container,
        // excluding that control, in selection order. A selection that is empty, holds one
        // control, or ends with the form's root gives none.
        EXPECT_EQ(FormDesign::alignFollowers(c.selection), c.followers);
    }
}

// One property of one control changed in a real form changes that line only; a value back at the
// class's default takes its line away, as VB writes none.
TEST(FormDesign, OnePropertyChangesOnlyItsLine) {
    const struct {
        const char* control;
        const char* property;
        const char* text;
        const char* before; // the line in the file ("" for none)
        const char* after;  // "" when the line goes
    } cases[] = {
        {"lblTitle", "Caption", "Nouveau titre", "      Caption         =   \"Titre\"\r\n",
         "      Caption         =   \"Nouveau titre\"\r\n"},
        {"lblTitle", "Alignment", "1 - Right Justify", "      Alignment       =   2  'Center\r\n",
         "      Alignment       =   1  'Right Justify\r\n"},
        {"lblTitle", "Alignment", "0", "      Alignment       =   2  'Center\r\n", ""},
        {"chkAll", "Value", "Unchecked", "      Value           =   1  'Checked\r\n", ""},
        {"lstItems", "Sorted", "False", "      Sorted          =   -1  'True\r\n", ""},
        {"picHolder", "BackColor", "&H8000000F&", "      BackColor       =   &H00FFFFFF&\r\n", ""},
        {"picHolder", "BackColor", "&H000000FF&", "      BackColor       =   &H00FFFFFF&\r\n",
         "      BackColor       =   &H000000FF&\r\n"},
        {"tmrTick", "Interval", "1000", "      Interval        =   500\r\n", "      Interval        =   1000\r\n"},
        {"cmdGo", "Width", "1300", "      Width           =   1215\r\n", "      Width           =   1300\r\n"},
    };
    // expected is the original with the before line replaced by the after line; an empty after
    // drops the line, as happens for values back at the class default.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + "." + c.property);
        DesignFixture f;
        // cmdGo is an array and is looked up as index 0.
        Control* control = f.control(c.control, QByteArray(c.control) == "cmdGo" ? 0 : -1);
        ASSERT_TRUE(control);
        f.form->design().setProperty(control, QLatin1String(c.property), QLatin1String(c.text));
        QByteArray expected = f.original;
        const qsizetype at = expected.indexOf(c.before);
        ASSERT_GE(at, 0);
        expected.replace(at, qstrlen(c.before), c.after);
        EXPECT_EQ(QString::fromLatin1(f.saved()), QString::fromLatin1(expected));
    }
}

// A new line goes where VB writes it for the class.
TEST(FormDesign, ANewLineGoesInVbsOrderForTheClass) {
    DesignFixture f;
    // BorderStyle goes between BackStyle and Caption, and WordWrap goes after Width, as the last
    // line before the label's End.
    f.form->design().setProperty(f.control("lblTitle"), QStringLiteral("BorderStyle"), QStringLiteral("1"));
    f.form->design().setProperty(f.control("lblTitle"), QStringLiteral("WordWrap"), QStringLiteral("True"));
    const QByteArray file = f.saved();
    EXPECT_TRUE(file.contains("      BackStyle       =   0  'Transparent\r\n"
                              "      BorderStyle     =   1  'Fixed Single\r\n"
                              "      Caption         =   \"Titre\"\r\n"));
    EXPECT_TRUE(file.contains("      Width           =   2655\r\n      WordWrap        =   -1  'True\r\n   End\r\n"));
}

TEST(FormDesign, InvalidValuesAreRefusedNamingThePropertyAndWhatIsAllowed) {
    // Each message names the property and what it accepts: Width must be at least 0, while Left
    // may be negative; an Image has no TabIndex, and a Picture can only be cleared.
    const struct {
        const char* control;
        const char* property;
        const char* text;
        const char* message;
    } cases[] = {
        {"lblTitle", "BorderStyle", "7",
         "Invalid property value: BorderStyle must be one of 0 - None, 1 - Fixed Single"},
        {"lblTitle", "Alignment", "Middle",
         "Invalid property value: Alignment must be one of 0 - Left Justify, 1 - Right Justify, 2 - Center"},
        {"lstItems", "Sorted", "Yes", "Invalid property value: Sorted must be True or False"},
        {"cmdGo", "Width", "-5", "Invalid property value: Width must be a whole number from 0 to 2147483647"},
        {"cmdGo", "Left", "12abc",
         "Invalid property value: Left must be a whole number from -2147483648 to 2147483647"},
        {"picHolder", "BackColor", "red",
         "Invalid property value: BackColor must be a colour, &H00BBGGRR& or a system colour &H800000nn&"},
        {"lblTitle", "(Name)", "1abc", "Invalid property value: (Name) must be a letter, then letters, digits or _ (at most 40)"},
        {"imgLogo", "TabIndex", "0", "Invalid property value: Image has no property TabIndex"},
        {"imgLogo", "Picture", "C:\\x.bmp", "Invalid property value: Picture can only be cleared here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + "." + c.property);
        DesignFixture f;
        Control* control = f.control(c.control, QByteArray(c.control) == "cmdGo" ? 0 : -1);
        QString message;
        EXPECT_EQ(errorNumber([&] { f.form->design().setProperty(control, QLatin1String(c.property), QLatin1String(c.text)); },
                              &message),
                  380);
        EXPECT_EQ(message, QLatin1String(c.message));
        // A refused value leaves no undo step and does not mark the form dirty.
        EXPECT_FALSE(f.form->design().canUndo());
        EXPECT_FALSE(f.form->isDirty());
    }
}

// Listeners hear of each edit and of its undo: a window showing the form never goes stale.
TEST(FormDesign, EditsAndTheirUndoAreToldToListeners) {
    // Records each notification as text, so the order of the events heard can be compared with a
    // list.
    struct Recorder : ProjectListener {
        QStringList heard;
        void controlAdded(Control& c) override { heard.append(QStringLiteral("added ") + c.name()); }
        void controlRemoved(Control& c) override { heard.append(QStringLiteral("removed ") + c.name()); }
        void propertyChanged(Control& c, const QString& name) override {
            heard.append(QStringLiteral("changed ") + c.name() + QLatin1Char(' ') + name);
        }
    } recorder;
    DesignFixture f;
    f.project->addListener(&recorder);
    FormDesign& design = f.form->design();
    // The add and its undo are heard as added and removed, followed by the property change.
    design.add(QStringLiteral("Label"), nullptr, QRect(0, 0, 100, 100));
    design.undo();
    design.setProperty(f.control("tmrTick"), QStringLiteral("Interval"), QStringLiteral("20"));
    EXPECT_EQ(recorder.heard, QStringList({"added Label1", "removed Label1", "changed tmrTick Interval"}));
    EXPECT_FALSE(design.canRedo()); // a new edit forgets what was undone
    f.project->removeListener(&recorder);
}

// Whatever the clipboard holds, a paste either puts controls or says the text holds none: it never
// breaks the form or the file.
TEST(FormDesign, PastingDamagedTextIsRefusedAndLosesNothing) {
    QString deep;
    // 150 nested Begin lines with no End between them.
    for (int i = 0; i < 150; ++i)
        deep += QStringLiteral("Begin VB.Frame f%1\r\n").arg(i);
    const QString cases[] = {
        QString(),
        QStringLiteral("just some words\r\n"),
        QStringLiteral("End\r\nEnd\r\nBegin\r\n"),
        deep,
        QStringLiteral("Caption = \"\u4e2d\"\r\n"),
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.left(40).toStdString());
        DesignFixture f;
        QString message;
        // No callback is passed, since none of these texts gets as far as a name clash.
        EXPECT_EQ(errorNumber([&] { f.form->design().paste(text, nullptr, {}); }, &message), 380);
        EXPECT_EQ(message, QStringLiteral("Invalid property value: the clipboard holds no controls"));
        EXPECT_FALSE(f.form->design().canUndo());
        // The fixture's 11 controls are all still there.
        EXPECT_EQ(f.form->controls().size(), 11);
    }
    // A control without its End is still put, closed.
    DesignFixture f;
    // A Begin without its End is closed by paste; the saved file reopens without messages and
    // holds 12 controls.
    const QList<Control*> pasted =
        f.form->design().paste(QStringLiteral("Begin VB.Label lblLoose\r\n   Caption = \"x\"\r\n"), nullptr, {});
    ASSERT_EQ(pasted.size(), 1);
    EXPECT_EQ(pasted[0]->name(), QStringLiteral("lblLoose"));
    // Saves first, then reopens, so the project read back holds the pasted control.
    auto again = [&] {
        f.saved();
        return Project::open(f.temp.filePath(QStringLiteral("Design.vbp")));
    }();
    EXPECT_TRUE(again->messages().isEmpty());
    EXPECT_EQ(dynamic_cast<Designer*>(again->component(QStringLiteral("frmDesign")))->controls().size(), 12);
}
