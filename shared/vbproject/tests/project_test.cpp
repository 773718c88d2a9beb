/*
 * Exercises the vbproject Project model through gtest by opening projects from the source tree,
 * editing them through the model or the binding, saving, and checking the bytes left on disk. The
 * helpers at the top resolve paths under VBSUITE_SOURCE_DIR, snapshot a folder as a map from
 * relative path to bytes, copy a fixture into a temporary directory so a test can write to it, and
 * turn a raised vb::VbError into its number. Most tests run in the same order: copy a fixture,
 * open it, change it, save, then compare the snapshot with the expected map. The save-whole tests
 * also drive conflict detection, the step hook set by vb::setFileSetFault, and a forked child
 * killed partway through a save.
 */
#include "shared/vbproject/project.h"

#include "platform/core/textfile.h"
#include "platform/core/userfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

// The overload sits in Qt's namespace so gtest finds it by argument-dependent lookup and prints
// QString values as quoted text in failure messages instead of raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace vbproject;

namespace {

// Paths are built on the source root read from the environment; if VBSUITE_SOURCE_DIR is unset the
// result is just "/" followed by the relative path, so the fixture opens fail.
QString source(const QString& relative) {
    return qEnvironmentVariable("VBSUITE_SOURCE_DIR") + QLatin1Char('/') + relative;
}
QString fixture(const QString& relative) {
    return source(QStringLiteral("shared/vbproject/tests/data/") + relative);
}

// A file that cannot be opened yields the marker "<missing>" rather than an empty array, so a
// missing file never compares equal to an empty one.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file below `folder`, by relative path, with its bytes.
QMap<QString, QByteArray> tree(const QString& folder) {
    QMap<QString, QByteArray> files;
    // Hidden files are included so dot files show up in comparisons, and only files are listed, so
    // empty folders never appear as keys; keys are relative paths with forward slashes.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), bytesOf(path));
    }
    return files;
}

// A copy of a fixture folder to work on.
QString copyOf(const QString& folder, QTemporaryDir& temp) {
    // The copy lives in "work" inside the caller's temporary directory, so the returned path is
    // valid only while that QTemporaryDir is alive.
    const QString target = temp.filePath(QStringLiteral("work"));
    const auto files = tree(folder);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = QDir(target).filePath(it.key());
        // Nested entries such as forms/Main.frm need their parent folders created before the file
        // can be opened.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(it.value());
    }
    return target;
}

// Returns 0 when the call completes without raising; exceptions other than vb::VbError are not
// caught and fail the test.
int errorNumber(const std::function<void()>& call) {
    try {
        call();
    } catch (const vb::VbError& e) {
        return e.number();
    }
    return 0;
}

// ---- Reading and writing back --------------------------------------------------------------------

// Saving an untouched project elsewhere writes every file byte for byte: CR LF, lone LF, lone CR,
// ANSI accents, nested frames, control arrays, font blocks, a binary companion, and component paths
// written with backslashes in another letter case.
TEST(RoundTrip, UntouchedProjectsAreWrittenByteForByte) {
    const struct {
        const char* folder;
        const char* project;
    } cases[] = {{"samples/Sample", "Sample.vbp"}, {"shared/vbproject/tests/data/nested", "Nested.vbp"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = source(QString::fromLatin1(c.folder));
        auto project = Project::open(folder + QLatin1Char('/') + QString::fromLatin1(c.project));
        // value(0) gives a default Message when the list is empty, so the streamed text is only
        // meaningful when the expectation fails.
        EXPECT_TRUE(project->messages().isEmpty()) << project->messages().value(0).toString().toStdString();
        QTemporaryDir out;
        project->saveAs(out.filePath(QString::fromLatin1(c.project)));
        QMap<QString, QByteArray> written = tree(out.path());
        QMap<QString, QByteArray> original = tree(folder);
        // The written tree names files as the project file does.
        for (const QString& key : written.keys()) {
            const auto match = std::find_if(original.keyBegin(), original.keyEnd(), [&](const QString& k) {
                return k.compare(key, Qt::CaseInsensitive) == 0;
            });
            ASSERT_NE(match, original.keyEnd()) << key.toStdString();
            EXPECT_EQ(written.value(key), original.value(*match)) << key.toStdString();
        }
        // Together with the per-key loop this proves nothing was dropped and nothing extra was
        // written.
        EXPECT_EQ(written.size(), original.size());
        // saveAs leaves the model clean, so a later save of the same project would have nothing to
        // write.
        EXPECT_FALSE(project->isDirty());
    }
}

TEST(RoundTrip, ComponentsAreFoundAndReadWhateverTheirLineEnds) {
    auto project = Project::open(fixture(QStringLiteral("nested/Nested.vbp")));
    // Components keep the order of their entries in the project file: the form, the module, then
    // the class.
    ASSERT_EQ(project->components().size(), 3);
    const Component* form = project->components()[0];
    // fileEntry keeps the entry exactly as the project file wrote it, while path and companionPath
    // are resolved to the names on disk.
    EXPECT_EQ(form->fileEntry(), QStringLiteral("Forms\\MAIN.FRM"));
    EXPECT_TRUE(form->path().endsWith(QStringLiteral("/forms/Main.frm")));
    EXPECT_TRUE(form->companionPath().endsWith(QStringLiteral("/forms/Main.frx")));
    // Form code is the text after the design section, returned with CR LF line ends.
    EXPECT_EQ(form->code(),
              QStringLiteral("Option Explicit\r\n\r\n' Closes the window.\r\nPrivate Sub cmdOK_Click()\r\n"
                             "    Unload Me\r\nEnd Sub\r\n"));
    // Lookup by name ignores case: "MODTEXT" finds the module named modText.
    const Component* module = project->component(QStringLiteral("MODTEXT"));
    ASSERT_TRUE(module);
    // Text.bas is stored with lone LF line ends, yet code() returns CR LF, and the accented byte
    // of the single-byte code page is read as "à".
    EXPECT_TRUE(module->code().contains(QStringLiteral("\"Bienvenue à bord\"\r\n")));
    // The module file has no line break after its last line, and none is added on read.
    EXPECT_TRUE(module->code().endsWith(QStringLiteral("End Function")));
    const Component* cls = project->components()[2];
    EXPECT_EQ(cls->name(), QStringLiteral("clsOld"));
    EXPECT_TRUE(cls->code().startsWith(QStringLiteral("Option Explicit\r\n\r\nPublic Property Get Age()")));
    EXPECT_EQ(project->name(), QStringLiteral("Nested"));
    EXPECT_EQ(project->type(), QStringLiteral("Exe"));
}

// Only what changed is written: an edited component is rewritten with CR LF, its neighbours and
// the project file keep their bytes.
TEST(RoundTrip, AnEditedComponentIsWrittenAloneAndTheRestKeepsItsBytes) {
    QTemporaryDir temp;
    const QString folder = copyOf(fixture(QStringLiteral("nested")), temp);
    const QMap<QString, QByteArray> before = tree(folder);
    auto project = Project::open(folder + QStringLiteral("/Nested.vbp"));
    // Only this one component is changed; the check below proves the form, the class and the
    // project file are left alone by save().
    Component* module = project->component(QStringLiteral("modText"));
    module->setCode(module->code() + QStringLiteral("\r\n' Done.\r\n"));
    project->save();
    const QMap<QString, QByteArray> after = tree(folder);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        // The key is the name on disk, which differs in case from the project entry.
        if (it.key() != QLatin1String("Text.bas")) {
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        }
    }
    QByteArray expected = before.value(QStringLiteral("Text.bas"));
    // Because the file on disk uses lone LF, the expected bytes gain a CR before each LF; the
    // appended text already uses CR LF and is added after the conversion.
    expected.replace("\n", "\r\n");
    expected += "\r\n' Done.\r\n";
    EXPECT_EQ(after.value(QStringLiteral("Text.bas")), expected);
}

// A design property put through the binding changes its own line; every other line of the form
// file stays as read.
TEST(RoundTrip, ADesignChangeRewritesOnlyItsLines) {
    QTemporaryDir temp;
    const QString folder = copyOf(fixture(QStringLiteral("nested")), temp);
    auto project = Project::open(folder + QStringLiteral("/Nested.vbp"));
    // Components that hold a design part are Designer objects; the cast yields null for modules
    // and classes.
    auto* form = dynamic_cast<Designer*>(project->component(QStringLiteral("frmMain")));
    ASSERT_TRUE(form);
    Control* check = form->control(QStringLiteral("chkVerbose"));
    ASSERT_TRUE(check);
    check->SetProperty(QStringLiteral("Caption"), QStringLiteral("Très bavard"));
    // optMode(0) is the first element of the optMode control array, picked by index; its design
    // block has no Font block before this change.
    form->control(QStringLiteral("optMode"), 0)->SetProperty(QStringLiteral("Font.Bold"), true);
    project->save();
    QByteArray expected = bytesOf(fixture(QStringLiteral("nested/forms/Main.frm")));
    // The file is written in the single-byte code page, so è becomes the single byte E8 in place
    // of the old caption.
    expected.replace("\"Bavard\"", "\"Tr\xE8s bavard\"");
    // A new font block goes where the files put it: among the properties by name.
    expected.replace("         Caption         =   \"Lent\"\r\n",
                     "         Caption         =   \"Lent\"\r\n"
                     "         BeginProperty Font \r\n"
                     "            name            =   \"MS Sans Serif\"\r\n"
                     "            charset         =   0\r\n"
                     "            weight          =   700\r\n"
                     "            size            =   8.25\r\n"
                     "            underline       =   0   'False\r\n"
                     "            italic          =   0   'False\r\n"
                     "            strikethrough   =   0   'False\r\n"
                     "         EndProperty\r\n");
    // Byte equality proves every line of the form other than the two changed spots keeps its
    // spacing and line ends.
    EXPECT_EQ(bytesOf(folder + QStringLiteral("/forms/Main.frm")), expected);

    // Read back, the tree and the font are what was put.
    auto again = Project::open(folder + QStringLiteral("/Nested.vbp"));
    auto* reread = dynamic_cast<Designer*>(again->component(QStringLiteral("frmMain")));
    EXPECT_EQ(reread->control(QStringLiteral("chkVerbose"))->Property(QStringLiteral("Caption")).toString(),
              QStringLiteral("Très bavard"));
    // The bold flag set on one control reads back from the new block, while the form's own font
    // (Tahoma) is untouched.
    EXPECT_EQ(reread->control(QStringLiteral("optMode"), 0)->Property(QStringLiteral("Font.Bold")), QVariant(true));
    EXPECT_EQ(reread->Property(QStringLiteral("Font.Name")).toString(), QStringLiteral("Tahoma"));
}

// A VB 5/6 form gives only its client area: the size follows from it and the border, and a new
// size is kept in those lines.
TEST(DesignProperties, ModernFormsKeepTheirSizeInTheClientArea) {
    QTemporaryDir temp;
    const QString folder = copyOf(fixture(QStringLiteral("nested")), temp);
    auto project = Project::open(folder + QStringLiteral("/Nested.vbp"));
    auto* form = dynamic_cast<Designer*>(project->component(QStringLiteral("frmMain")));
    // The file holds only the client area; for this fixed-dialog border the form's Width is the
    // client width plus 90, so 4680 gives 4770, and Height is 3195 plus 375, giving 3570.
    EXPECT_EQ(form->Property(QStringLiteral("Width")).toInt(), 4680 + 90); // fixed dialog
    EXPECT_EQ(form->Property(QStringLiteral("Height")).toInt(), 3195 + 375);
    EXPECT_EQ(form->Property(QStringLiteral("ScaleWidth")).toInt(), 4680);
    // Setting the outer size goes back through the same border: 6090 minus 90 leaves a client
    // width of 6000, and ScaleWidth follows it.
    form->SetProperty(QStringLiteral("Width"), 6090);
    EXPECT_EQ(form->Property(QStringLiteral("ScaleWidth")).toInt(), 6000);
    project->save();
    const QString text = QString::fromLatin1(bytesOf(folder + QStringLiteral("/forms/Main.frm")));
    EXPECT_TRUE(text.contains(QStringLiteral("   ClientWidth     =   6000\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("   ScaleWidth      =   6000\r\n")));
    // A Width line at the form's three-space indent would mean the outer size had been written;
    // control lines sit deeper and are not matched by this check.
    EXPECT_FALSE(text.contains(QStringLiteral("\r\n   Width ")));
}

TEST(RoundTrip, TextTheCodePageCannotHoldIsRefusedAndNothingIsWritten) {
    QTemporaryDir temp;
    const QString folder = copyOf(fixture(QStringLiteral("nested")), temp);
    auto project = Project::open(folder + QStringLiteral("/Nested.vbp"));
    // Ω has no byte in the code page the file is written in, so the save must fail for this
    // component.
    project->component(QStringLiteral("modText"))->setCode(QStringLiteral("' Ωmega\r\n"));
    try {
        project->save();
        ADD_FAILURE() << "saved";
    } catch (const vb::VbError& e) {
        // The error names the component's file first and the offending code point, here U+03A9, so
        // a user can find the character.
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("Text.bas: "))) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QStringLiteral("(U+03A9)"))) << e.description().toStdString();
    }
    // The refused save left the module file with the fixture's bytes, so the failure came before
    // any write.
    EXPECT_EQ(bytesOf(folder + QStringLiteral("/Text.bas")), bytesOf(fixture(QStringLiteral("nested/Text.bas"))));
}

// ---- Damage ------------------------------------------------------------------------------------------

TEST(Damage, MissingAndDamagedFilesOpenAsFarAsTheyCanWithMessages) {
    QTemporaryDir temp;
    const QString folder = copyOf(fixture(QStringLiteral("damaged")), temp);
    const QMap<QString, QByteArray> before = tree(folder);
    auto project = Project::open(folder + QStringLiteral("/Damaged.vbp"));
    QStringList messages;
    for (const Message& m : project->messages())
        messages << m.toString();
    // Parse problems in the form come first, then the project-file problem; each names the file
    // and the line where the unclosed block began or the entry stood.
    EXPECT_EQ(messages, QStringList({
                            QStringLiteral("broken.frm:8: BeginProperty Font without EndProperty"),
                            QStringLiteral("broken.frm:2: Begin VB.Form frmBroken without End"),
                            QStringLiteral("broken.frm:7: Begin VB.Frame fraCut without End"),
                            QStringLiteral("Damaged.vbp:3: File not found: gone.bas"),
                        }));
    // Everything that could be read is still listed: the broken form keeps the controls read
    // before the damage, and the missing module keeps its entry.
    EXPECT_EQ(describe(*project), QStringLiteral("Damaged Exe\n"
                                                 "Form frmBroken broken.frm\n"
                                                 "  VB.Label lblOne\n"
                                                 "  VB.Frame fraCut\n"
                                                 "Module modGone gone.bas\n"
                                                 "Module modFine fine.bas\n"));
    // A component whose file was not found stays in the list but is marked as not loaded.
    EXPECT_FALSE(project->component(QStringLiteral("modGone"))->isLoaded());
    // Nothing was written, and saving an unchanged project writes nothing either.
    project->save();
    // Saving an unchanged project, even a damaged one, writes no file and creates none.
    EXPECT_EQ(tree(folder), before);
}

TEST(Damage, AnUnreadableProjectFileRaisesTheFileError) {
    // A path that does not exist raises 53, while a folder given as the project file raises 75.
    EXPECT_EQ(errorNumber([] { Project::open(fixture(QStringLiteral("nowhere.vbp"))); }), 53);
    EXPECT_EQ(errorNumber([] { Project::open(fixture(QStringLiteral("nested"))); }), 75);
}

// ---- Command line ------------------------------------------------------------------------------------

TEST(CommandLine, DescribeListsComponentsAndNestedControls) {
    auto sample = Project::open(source(QStringLiteral("samples/Sample/Sample.vbp")));
    // Describe lists the project name (plus its type when the project file gives one), then each
    // component as kind, name and file entry, with controls indented two spaces per nesting level
    // and a control-array index in parentheses.
    EXPECT_EQ(describe(*sample), QStringLiteral("Sample\n"
                                                "Form frmMain frmMain.frm\n"
                                                "  VB.Frame fraCount\n"
                                                "    VB.Label lblCount\n"
                                                "    VB.CommandButton cmdStep(0)\n"
                                                "    VB.CommandButton cmdStep(1)\n"
                                                "  VB.CommandButton cmdAdd\n"
                                                "Module modUtil modUtil.bas\n"
                                                "Class clsCounter clsCounter.cls\n"));
    auto nested = Project::open(fixture(QStringLiteral("nested/Nested.vbp")));
    EXPECT_EQ(describe(*nested), QStringLiteral("Nested Exe\n"
                                                "Form frmMain Forms\\MAIN.FRM\n"
                                                "  VB.Frame fraOptions\n"
                                                "    VB.Frame fraInner\n"
                                                "      VB.CheckBox chkVerbose\n"
                                                "    VB.OptionButton optMode(1)\n"
                                                "    VB.OptionButton optMode(0)\n"
                                                "  MSComctlLib.ProgressBar prgWork\n"
                                                "  VB.CommandButton cmdOK\n"
                                                "Module modText Text.bas\n"
                                                "Class clsOld OLD.CLS\n"));
}

TEST(CommandLine, ResaveWritesIntoANewOrEmptyFolderOnly) {
    QTemporaryDir temp;
    const QString path = fixture(QStringLiteral("nested/Nested.vbp"));
    // Diagnostics for the command line go to a temporary stream that is never read here; it is
    // closed at the end.
    FILE* err = std::tmpfile();
    // The target "new/out" does not exist yet and is created, including its parent, and the binary
    // companion is copied with the rest.
    EXPECT_EQ(resaveProject(path, temp.filePath(QStringLiteral("new/out")), err), 0);
    EXPECT_EQ(bytesOf(temp.filePath(QStringLiteral("new/out/forms/Main.frx"))),
              bytesOf(fixture(QStringLiteral("nested/forms/Main.frx"))));

    QDir().mkpath(temp.filePath(QStringLiteral("full")));
    QFile keep(temp.filePath(QStringLiteral("full/keep.txt")));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    // A folder that already holds a file is refused with status 1, and the only file left in it is
    // the one that was there.
    EXPECT_EQ(resaveProject(path, temp.filePath(QStringLiteral("full")), err), 1);
    EXPECT_EQ(QDir(temp.filePath(QStringLiteral("full"))).entryList(QDir::Files), QStringList{"keep.txt"});

    // A damaged project is saved as far as it goes and reported.
    EXPECT_EQ(resaveProject(fixture(QStringLiteral("damaged/Damaged.vbp")), temp.filePath(QStringLiteral("dmg")), err), 1);
    EXPECT_TRUE(QFileInfo::exists(temp.filePath(QStringLiteral("dmg/fine.bas"))));
    std::fclose(err);
}

// ---- Components --------------------------------------------------------------------------------------

TEST(Components, AddedFormsAndFilesAreListedAndSavedBesideTheProject) {
    QTemporaryDir temp;
    const QString folder = copyOf(source(QStringLiteral("samples/Sample")), temp);
    auto project = Project::open(folder + QStringLiteral("/Sample.vbp"));
    // A new form takes the first default name, Form1, before it is renamed through its Name
    // property.
    Designer* form = project->addForm();
    EXPECT_EQ(form->name(), QStringLiteral("Form1"));
    form->SetProperty(QStringLiteral("Name"), QStringLiteral("frmAbout"));
    // A caption on two lines cannot be one quoted text in a form file: it is kept as an expression.
    const QString caption = QStringLiteral("Hi \"you\"\r\nthere");
    // The label's caption contains quotes and a CR LF, which a quoted value on one line of a form
    // file cannot hold.
    form->ControlTemplates()->Add(QStringLiteral("Label"))->SetProperty(QStringLiteral("Caption"), caption);
    const QString code = temp.filePath(QStringLiteral("code.txt"));
    vb::writeFileAtomically(code, "Sub Main()\r\nEnd Sub\r\n");
    // The text of the file is inserted into the form's code, read back below as containing "Sub
    // Main()".
    form->InsertFile(code);

    const QString extra = temp.filePath(QStringLiteral("Extra.bas"));
    vb::writeFileAtomically(extra, "Attribute VB_Name = \"modExtra\"\r\nSub X()\r\nEnd Sub\r\n");
    // The file sits outside the project's folder, so its entry is written relative to the project
    // as ..\Extra.bas.
    project->addFile(extra);
    project->remove(project->component(QStringLiteral("clsCounter")));
    // A second add of the same file fails because a component named modExtra already exists, and
    // the project is left as it was.
    EXPECT_EQ(errorNumber([&] { project->addFile(extra); }), 380); // the name is taken
    EXPECT_TRUE(project->isDirty());
    project->save();

    auto again = Project::open(folder + QStringLiteral("/Sample.vbp"));
    // clsCounter is gone; the new form and module are listed after the components that stayed, in
    // the order they were added.
    EXPECT_EQ(describe(*again), QStringLiteral("Sample\n"
                                               "Form frmMain frmMain.frm\n"
                                               "  VB.Frame fraCount\n"
                                               "    VB.Label lblCount\n"
                                               "    VB.CommandButton cmdStep(0)\n"
                                               "    VB.CommandButton cmdStep(1)\n"
                                               "  VB.CommandButton cmdAdd\n"
                                               "Module modUtil modUtil.bas\n"
                                               "Form frmAbout frmAbout.frm\n"
                                               "  VB.Label Label1\n"
                                               "Module modExtra ..\\Extra.bas\n"));
    EXPECT_EQ(again->messages().size(), 0);
    // The unchanged module is not rewritten even though the project file was.
    EXPECT_EQ(bytesOf(folder + QStringLiteral("/modUtil.bas")), bytesOf(source(QStringLiteral("samples/Sample/modUtil.bas"))));
    auto* about = dynamic_cast<Designer*>(again->component(QStringLiteral("frmAbout")));
    EXPECT_TRUE(about->code().contains(QStringLiteral("Sub Main()")));
    // valueText returns the expression as written in the form file: quotes doubled and the line
    // break joined with vbCrLf, while Property returns the evaluated caption.
    EXPECT_EQ(about->control(QStringLiteral("Label1"))->valueText(QStringLiteral("Caption")),
              QStringLiteral("\"Hi \"\"you\"\"\" & vbCrLf & \"there\""));
    EXPECT_EQ(about->control(QStringLiteral("Label1"))->Property(QStringLiteral("Caption")).toString(), caption);
}

// A form built through the binding, as the About generator builds one, reads back the same from
// the file the project writes.
TEST(Components, AFormBuiltThroughTheBindingReadsBackTheSame) {
    QTemporaryDir temp;
    // A default-constructed Project has no file of its own; saveAs gives it one.
    Project project;
    Designer* form = project.addForm();
    form->SetProperty(QStringLiteral("Name"), QStringLiteral("FrmAproposA"));
    form->SetProperty(QStringLiteral("Appearance"), 0);
    form->SetProperty(QStringLiteral("Caption"), QStringLiteral("A Propos de..."));
    form->SetProperty(QStringLiteral("BorderStyle"), 3);
    form->SetProperty(QStringLiteral("ControlBox"), true);
    form->SetProperty(QStringLiteral("MaxButton"), false);
    form->SetProperty(QStringLiteral("Height"), 2280);
    form->SetProperty(QStringLiteral("Width"), 4425);
    // Lower-case "top" is accepted; it is compared below as "Top", so property names are matched
    // without regard to case.
    form->SetProperty(QStringLiteral("top"), 1000);
    for (int i = 0; i < 2; ++i) {
        host::HostControlTemplate* label = form->ControlTemplates()->Add(QStringLiteral("Label"));
        label->SetProperty(QStringLiteral("Name"), QStringLiteral("lbltxt"));
        label->SetProperty(QStringLiteral("BackStyle"), 0);
        // Both labels are named lbltxt, so the Index values 0 and 1 make them one control array.
        label->SetProperty(QStringLiteral("Index"), i);
        label->SetProperty(QStringLiteral("AutoSize"), true);
        label->SetProperty(QStringLiteral("Caption"), i ? QStringLiteral("Copyright © 2026 Prénom") : QStringLiteral("Titre"));
        label->SetProperty(QStringLiteral("Font.Bold"), i == 0);
    }
    host::HostControlTemplate* ok = form->ControlTemplates()->Add(QStringLiteral("CommandButton"));
    ok->SetProperty(QStringLiteral("Name"), QStringLiteral("cmdOk"));
    ok->SetProperty(QStringLiteral("Default"), true);
    project.saveAs(temp.filePath(QStringLiteral("About.vbp")));

    auto again = Project::open(temp.filePath(QStringLiteral("About.vbp")));
    EXPECT_TRUE(again->messages().isEmpty());
    auto* read = dynamic_cast<Designer*>(again->component(QStringLiteral("FrmAproposA")));
    ASSERT_TRUE(read);
    // Each form property read back from the saved file must equal what the built form reports,
    // including ScaleWidth and ScaleHeight derived from the size set through Width and Height.
    for (const char* name : {"Appearance", "Caption", "BorderStyle", "ControlBox", "MaxButton", "Height", "Width",
                             "Top", "ScaleWidth", "ScaleHeight"})
        EXPECT_EQ(read->Property(QString::fromLatin1(name)), form->Property(QString::fromLatin1(name))) << name;
    ASSERT_EQ(read->controls().size(), 3);
    for (int c = 0; c < 3; ++c)
        for (const char* name : {"Name", "Index", "Caption", "BackStyle", "AutoSize", "Width", "Height", "Font.Bold",
                                 "Default"}) {
            Control* before = form->controls()[c];
            // Properties the built control does not have are skipped, except Name and Font.Bold,
            // which are compared for every control, including the button.
            if (!before->hasProperty(QString::fromLatin1(name)) &&
                QByteArray(name) != "Name" && QByteArray(name) != "Font.Bold")
                continue;
            EXPECT_EQ(read->controls()[c]->Property(QString::fromLatin1(name)), before->Property(QString::fromLatin1(name)))
                << c << " " << name;
        }
}

// InsertCode and InsertFile put their text at the end of the declarations section: before the
// first procedure and the comment lines right above it, on lines of their own, with one blank line
// before the code that follows.
TEST(Components, CodeIsInsertedAtTheEndOfTheDeclarations) {
    const struct {
        const char* code;
        const char* inserted;
        const char* expected;
    } cases[] = {
        {"", "Dim x", "Dim x\r\n"},
        {"Dim y", "Dim x\r\n", "Dim y\r\nDim x\r\n"},
        {"Option Explicit\r\n\r\nPrivate Sub A()\r\nEnd Sub\r\n", "Dim x\nDim z",
         "Option Explicit\r\n\r\nDim x\r\nDim z\r\n\r\nPrivate Sub A()\r\nEnd Sub\r\n"},
        {"Option Explicit\r\n' Does A\r\n' twice\r\nSub A()\r\nEnd Sub\r\n", "Dim x\r\n",
         "Option Explicit\r\nDim x\r\n\r\n' Does A\r\n' twice\r\nSub A()\r\nEnd Sub\r\n"},
        {"Public Declare Function F Lib \"k\" () As Long\r\nPublic Function G()\r\nEnd Function\r\n",
         "Dim x\r\n",
         "Public Declare Function F Lib \"k\" () As Long\r\nDim x\r\n\r\nPublic Function G()\r\nEnd "
         "Function\r\n"},
        {"Dim a As String, _\r\n    Sub_ As Long\r\nFriend Property Get P()\r\nEnd Property\r\n", "Dim x\r\n",
         "Dim a As String, _\r\n    Sub_ As Long\r\nDim x\r\n\r\nFriend Property Get P()\r\nEnd "
         "Property\r\n"},
        {"Static Sub S()\r\nEnd Sub\r\n", "Dim x\r\n", "Dim x\r\n\r\nStatic Sub S()\r\nEnd Sub\r\n"},
        // A blank line already there, or text that ends in one, gets no second one.
        {"Dim y\r\n\r\nSub S()\r\nEnd Sub\r\n", "Dim x\r\n",
         "Dim y\r\n\r\nDim x\r\n\r\nSub S()\r\nEnd Sub\r\n"},
        {"Sub S()\r\nEnd Sub\r\n", "Dim x\r\n\r\n", "Dim x\r\n\r\nSub S()\r\nEnd Sub\r\n"},
        {"Dim y\r\n\r\n", "Dim x", "Dim y\r\n\r\nDim x\r\n"},
    };
    Project project;
    // The same module is reused for every case, with setCode replacing its text before each
    // insertion.
    Component* module = project.addComponent(QStringLiteral("Module"), QStringLiteral("Module1"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        module->setCode(QString::fromLatin1(c.code));
        insertCode(&project, module, QString::fromLatin1(c.inserted));
        EXPECT_EQ(module->code(), QString::fromLatin1(c.expected));
    }
    // insertions() grows by one per call, so after every case it holds exactly one entry per case.
    EXPECT_EQ(module->insertions().size(), qsizetype(std::size(cases)));

    Project other;
    try {
        // The module belongs to another project, and insertCode refuses it with a HostError
        // numbered 5.
        insertCode(&other, module, QStringLiteral("x"));
        ADD_FAILURE();
    } catch (const host::HostError& e) {
        EXPECT_EQ(e.number(), 5);
    }
}

} // namespace

// ---- Saving whole ------------------------------------------------------------------------------------

// Files from other folders that share a name (without regard to case) are kept apart: the file
// that keeps its place keeps its name, the moved ones take the first free name, in this save and
// on disk, and a form's companion and its references to it follow the form.
TEST(SaveWhole, CollidingFilesAreKeptApartUnderFreeNames) {
    const QString original = fixture(QStringLiteral("collision"));
    // The second form's companion is renamed on save, so every reference to it inside the form
    // file, whatever its letter case, must point to MAIN2.frx.
    QByteArray formB = bytesOf(original + QStringLiteral("/b/Main.frm"));
    formB.replace("\"MAIN.FRX\":0000", "\"MAIN2.frx\":0000").replace("\"Main.frx\":02A2", "\"MAIN2.frx\":02A2");
    struct Case {
        QString name;
        // Files written into the output folder before the save; they must survive untouched and
        // their names count as taken, whatever their case.
        QMap<QString, QByteArray> before; // what the folder holds already
        QString modA, modB;
    };
    const QList<Case> cases = {
        {QStringLiteral("a new folder"), {}, QStringLiteral("Util2.bas"), QStringLiteral("Util3.bas")},
        {QStringLiteral("a folder with a Util2.bas of its own"),
         {{QStringLiteral("util2.BAS"), "someone else's\r\n"}},
         QStringLiteral("Util3.bas"),
         QStringLiteral("Util4.bas")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QTemporaryDir temp;
        const QString out = temp.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        for (auto it = c.before.cbegin(); it != c.before.cend(); ++it)
            vb::writeFileAtomically(QDir(out).filePath(it.key()), it.value());
        auto project = Project::open(original + QStringLiteral("/proj/Col.vbp"));
        ASSERT_TRUE(project->messages().isEmpty());
        project->saveAs(out + QStringLiteral("/Col.vbp"));

        QMap<QString, QByteArray> expected = c.before;
        expected.insert(QStringLiteral("Col.vbp"),
                        ("Type=Exe\r\nForm=Main.frm\r\nForm=MAIN2.FRM\r\nModule=ModA; " + c.modA.toLatin1() +
                         "\r\nModule=ModB; " + c.modB.toLatin1() + "\r\nModule=ModC; Util.bas\r\nStartup=\"FrmA\"\r\nName=\"Col\"\r\n"));
        expected.insert(QStringLiteral("Main.frm"), bytesOf(original + QStringLiteral("/a/Main.frm")));
        expected.insert(QStringLiteral("Main.frx"), bytesOf(original + QStringLiteral("/a/Main.frx")));
        expected.insert(QStringLiteral("MAIN2.FRM"), formB);
        expected.insert(QStringLiteral("MAIN2.frx"), bytesOf(original + QStringLiteral("/b/Main.frx")));
        expected.insert(c.modA, bytesOf(original + QStringLiteral("/a/Util.bas")));
        expected.insert(c.modB, bytesOf(original + QStringLiteral("/b/Util.bas")));
        expected.insert(QStringLiteral("Util.bas"), bytesOf(original + QStringLiteral("/proj/Util.bas")));
        EXPECT_EQ(tree(out), expected);

        // The saved project opens whole, every form with its companion.
        auto again = Project::open(out + QStringLiteral("/Col.vbp"));
        EXPECT_TRUE(again->messages().isEmpty());
        // Each component reopened from the saved folder has the same code as in the model that
        // wrote it.
        for (const QString name : {"ModA", "ModB", "ModC", "FrmA", "FrmB"})
            EXPECT_EQ(again->component(name)->code(), project->component(name)->code()) << name.toStdString();
        EXPECT_EQ(QFileInfo(again->component(QStringLiteral("FrmB"))->companionPath()).fileName(),
                  QStringLiteral("MAIN2.frx"));
        // The model follows what it wrote: saving again changes nothing.
        project->save();
        EXPECT_EQ(tree(out), expected);
    }
}

// Two programs change one project: the save of the one that read it before the other's save is
// refused before anything is written, whether the project file or a component file changed; once
// reloaded, it saves.
TEST(SaveWhole, ASaveOverChangesOnDiskIsRefused) {
    struct Case {
        QString name;
        // Writes to the folder as another program would, between this test's open and its save.
        std::function<void(const QString& folder)> otherWriter;
    };
    const QList<Case> cases = {
        {QStringLiteral("another window added a form"),
         [](const QString& folder) {
             auto other = Project::open(folder + QStringLiteral("/Sample.vbp"));
             // Another Project instance saves a new form, changing the project file on disk.
             other->addForm();
             other->save();
         }},
        {QStringLiteral("an editor changed the module"),
         [](const QString& folder) {
             // Only a component file changes here; the project file is left as it was.
             vb::writeFileAtomically(folder + QStringLiteral("/modUtil.bas"), "Attribute VB_Name = \"modUtil\"\r\n' edited\r\n");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QTemporaryDir temp;
        const QString folder = copyOf(source(QStringLiteral("samples/Sample")), temp);
        auto mine = Project::open(folder + QStringLiteral("/Sample.vbp"));
        mine->addForm()->rename(QStringLiteral("frmMine"));
        mine->component(QStringLiteral("modUtil"))->setCode(QStringLiteral("' mine\r\n"));
        // The other writer runs after mine was opened and edited but before mine is saved.
        c.otherWriter(folder);
        const auto theirs = tree(folder);
        try {
            mine->save();
            ADD_FAILURE() << "the save went through";
        } catch (const ChangedOnDiskError& e) {
            // The error names the project file in both cases, even when only the module changed.
            EXPECT_EQ(e.description(), QStringLiteral("Sample.vbp: changed on disk since it was opened"));
        }
        // Nothing of mine was written: the folder holds exactly what the other writer left.
        EXPECT_EQ(tree(folder), theirs);
        // The refused save keeps the model dirty, so its changes can still be saved elsewhere.
        EXPECT_TRUE(mine->isDirty());

        // Saved elsewhere, or reloaded and changed again, nothing is lost.
        mine->saveAs(temp.filePath(QStringLiteral("elsewhere/Sample.vbp")));
        EXPECT_TRUE(QFileInfo::exists(temp.filePath(QStringLiteral("elsewhere/frmMine.frm"))));
        auto reloaded = Project::open(folder + QStringLiteral("/Sample.vbp"));
        // A fresh open sees the other writer's state, and the same edit then saves over it.
        reloaded->addForm()->rename(QStringLiteral("frmMine"));
        reloaded->save();
        auto all = Project::open(folder + QStringLiteral("/Sample.vbp"));
        EXPECT_NE(all->component(QStringLiteral("frmMine")), nullptr);
    }
}

// A save killed at any step: the next open finishes it or undoes it, so the project lists exactly
// the files that are there, and no temporary file is left.
TEST(SaveWhole, AKilledSaveLeavesTheOldProjectOrTheNew) {
    struct Stop {
        const char* step;
        int index;
        bool finished;
    };
    // The stage step at index 1 is killed before anything is committed, so the old project must
    // remain; kills at commit or rename must be completed by the next open.
    for (const Stop& stop : {Stop{"stage", 1, false}, Stop{"commit", 0, true}, Stop{"rename", 0, true}}) {
        SCOPED_TRACE(stop.step);
        QTemporaryDir temp;
        const QString folder = copyOf(source(QStringLiteral("samples/Sample")), temp);
        const auto before = tree(folder);
        // Buffered output is flushed before fork so the child cannot print the parent's pending
        // text a second time.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(20);
            // The hook is called at each step of the save with the step's name and index, and the
            // child kills itself at the chosen one.
            vb::setFileSetFault([stop](const char* step, int index) {
                if (std::strcmp(step, stop.step) == 0 && index == stop.index)
                    ::raise(SIGKILL);
            });
            auto project = Project::open(folder + QStringLiteral("/Sample.vbp"));
            project->addForm()->rename(QStringLiteral("frmNew"));
            project->component(QStringLiteral("modUtil"))->setCode(QStringLiteral("' new\r\n"));
            project->save();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Only a child killed by SIGKILL proves the save was cut at the chosen step.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        auto project = Project::open(folder + QStringLiteral("/Sample.vbp"));
        // Opening after the kill must report no problems, so the project file and its component
        // files agree.
        EXPECT_TRUE(project->messages().isEmpty());
        auto after = tree(folder);
        if (stop.finished) {
            EXPECT_NE(project->component(QStringLiteral("frmNew")), nullptr);
            EXPECT_TRUE(project->component(QStringLiteral("modUtil"))->code().contains(QStringLiteral("' new")));
            // The completed save adds exactly one file, the new form, so no temporary file is left
            // behind.
            EXPECT_EQ(after.size(), before.size() + 1);
        } else {
            // An undone save leaves every file with its old bytes and no extra file.
            EXPECT_EQ(after, before);
        }
    }
}

// --resave on a full disk: exit status 1, and no folder, no project without its components.
TEST(SaveWhole, ResaveOnAFullDiskLeavesNothing) {
    QTemporaryDir temp;
    // The hook raises a disk-full error at the third stage step, after two files have been staged.
    vb::setFileSetFault([](const char* step, int index) {
        if (std::strcmp(step, "stage") == 0 && index == 2)
            vb::raise(vb::errDiskFull);
    });
    FILE* err = std::tmpfile();
    EXPECT_EQ(resaveProject(fixture(QStringLiteral("nested/Nested.vbp")), temp.filePath(QStringLiteral("out")), err), 1);
    // The hook is cleared so later tests save without it.
    vb::setFileSetFault({});
    std::rewind(err);
    // The zeroed buffer and reading one byte less than its size keep the text terminated for
    // fromUtf8.
    char text[400] = {};
    (void)std::fread(text, 1, sizeof text - 1, err);
    std::fclose(err);
    // The report ends with the error's text after the path it concerns.
    EXPECT_TRUE(QString::fromUtf8(text).endsWith(QStringLiteral(": Disk full\n"))) << text;
    // The output folder was never created or was removed, so the temporary directory is empty.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
}
