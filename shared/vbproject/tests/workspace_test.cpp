// The workspace file beside a project: read tolerantly, written as VB writes it, and saved in the
// same set as the project, so a failed save leaves the old pair or the new one.
#include "shared/vbproject/project.h"
#include "shared/vbproject/workspace.h"

#include "platform/core/userfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

// PrintTo sits in the namespace that holds QString, so gtest finds it by argument-dependent lookup
// and prints a failing QString comparison as quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace vbproject;

namespace {

// A file that cannot be opened, including a folder at that path, reads as the text "<missing>". An
// absent file then fails a comparison instead of matching empty content.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Parent folders are made first, so a case may write into a folder that does not exist yet. An
// ASSERT in this void helper returns only from the helper, and the calling test carries on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Each file under the folder, hidden ones and those in subfolders included, is keyed by its
// relative path. QMap keeps its keys sorted, so two snapshots compare equal whatever order the
// iterator visits them in.
QMap<QString, QByteArray> tree(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), bytesOf(path));
    }
    return files;
}

// A small project: a form and a module.
QString smallProject(const QTemporaryDir& temp) {
    // The project names one form and one module and starts on the form. Every line ends in CRLF.
    const QString folder = temp.filePath(QStringLiteral("p"));
    writeFile(folder + QStringLiteral("/P.vbp"), "Type=Exe\r\nForm=Form1.frm\r\nModule=Module1; Module1.bas\r\nStartup=\"Form1\"\r\n");
    writeFile(folder + QStringLiteral("/Form1.frm"),
              "VERSION 4.00\r\nBegin VB.Form Form1\r\n   Caption = \"Form1\"\r\nEnd\r\nAttribute VB_Name = \"Form1\"\r\n");
    writeFile(folder + QStringLiteral("/Module1.bas"), "Attribute VB_Name = \"Module1\"\r\nOption Explicit\r\n");
    return folder + QStringLiteral("/P.vbp");
}

// Builds a WindowPlace field by field, so the case tables stay one line each.
WindowPlace place(int l, int t, int r, int b, WindowPlace::State state) {
    WindowPlace p;
    p.left = l;
    p.top = t;
    p.right = r;
    p.bottom = b;
    p.state = state;
    return p;
}

} // namespace

// ---- Reading and writing ---------------------------------------------------------------------------

TEST(Workspace, LinesReadAsVbWritesThemAndDamagedOnesAreSkipped) {
    // Each case is one workspace line, whether it yields an entry, and the code and designer
    // places expected. In the first line, the empty fifth field is the code window's state (Open)
    // and the final "C" is the designer's (Closed).
    const struct {
        const char* line;
        bool read;
        WindowPlace code;
        std::optional<WindowPlace> designer;
    } cases[] = {
        {"Form1 = 22, 29, 591, 426, , 44, 58, 613, 455, C", true, place(22, 29, 591, 426, WindowPlace::Open),
         place(44, 58, 613, 455, WindowPlace::Closed)},
        {"Module1 = 0, 0, 0, 0, C", true, place(0, 0, 0, 0, WindowPlace::Closed), std::nullopt},
        {"  Class1=1,2,300,400,  ", true, place(1, 2, 300, 400, WindowPlace::Open), std::nullopt},
        {"Form2 = -5, 10, 200, 300, z, 1, 2, 3, 4, I", true, place(-5, 10, 200, 300, WindowPlace::Maximized),
         place(1, 2, 3, 4, WindowPlace::Minimized)},
        {"Form3 = 1, 2, 3, 4", false, {}, std::nullopt},              // no state
        {"Form3 = 1, two, 3, 4, C", false, {}, std::nullopt},         // not a number
        {"Form3 = 1, 2, 3, 4, X", false, {}, std::nullopt},           // unknown state
        {"Form3 = 1, 2, 3, 4, C, 5, 6", false, {}, std::nullopt},     // half a designer
        {"= 1, 2, 3, 4, C", false, {}, std::nullopt},                 // no name
        {"just some words", false, {}, std::nullopt},                 // no "="
        {"", false, {}, std::nullopt},
    };
    // Each line is parsed on its own. A damaged line yields no entry rather than an error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const Workspace w = Workspace::fromText(QString::fromLatin1(c.line));
        ASSERT_EQ(w.entries.size(), c.read ? 1 : 0);
        if (!c.read)
            continue;
        EXPECT_EQ(w.entries[0].code, c.code);
        EXPECT_EQ(w.entries[0].designer, c.designer);
    }
}

TEST(Workspace, AFileReadsPastItsDamageAndWritesBackInVbsForm) {
    // Lone LF and lone CR end lines too; a damaged line between good ones costs only itself; the
    // first line of a name wins; sections after the windows are kept.
    const QString text = QStringLiteral("Form1 = 22, 29, 591, 426, , 44, 58, 613, 455, C\n"
                                        "Module1 = garbage\r"
                                        "module1 = 0, 0, 0, 0, C\r\n"
                                        "MODULE1 = 9, 9, 99, 99, \r\n"
                                        "[MS Transaction Server]\r\n"
                                        "AutoRefresh=1\r\n");
    // "Module1 = garbage" is skipped. "module1" is then the first readable line for that name, so
    // the later "MODULE1" line is dropped as a duplicate because names compare without case.
    const Workspace w = Workspace::fromText(text);
    ASSERT_EQ(w.entries.size(), 2);
    EXPECT_EQ(w.entry(QStringLiteral("FORM1")), &w.entries[0]);
    EXPECT_EQ(w.entry(QStringLiteral("Module1"))->code, place(0, 0, 0, 0, WindowPlace::Closed));
    EXPECT_EQ(w.entry(QStringLiteral("Class1")), nullptr);
    // The text is written with CRLF endings. It keeps the case of the name as first read, leaves
    // out the damaged and duplicate lines, and copies the trailing section through unchanged.
    EXPECT_EQ(w.toText(), QStringLiteral("Form1 = 22, 29, 591, 426, , 44, 58, 613, 455, C\r\n"
                                         "module1 = 0, 0, 0, 0, C\r\n"
                                         "[MS Transaction Server]\r\n"
                                         "AutoRefresh=1\r\n"));
    // Reading the written text back must give the same entries, so writing loses nothing that
    // reading kept.
    EXPECT_EQ(Workspace::fromText(w.toText()).entries, w.entries);
}

// The stacking order and the window worked in (the first) come back from the text written, after
// the window lines, which stay as they were; a workspace written before there was an order has none.
TEST(Workspace, StackingOrderAndActiveWindowRoundTrip) {
    // In the expected lines, an Open state is written as an empty field and Minimized as "I".
    // Form1's two Open places leave both state fields empty.
    const WorkspaceEntry form1{QStringLiteral("Form1"), place(22, 29, 591, 426, WindowPlace::Open),
                               place(44, 58, 613, 455, WindowPlace::Open)};
    const WorkspaceEntry module1{QStringLiteral("Module1"), place(1, 2, 300, 400, WindowPlace::Minimized),
                                 std::nullopt};
    const WorkspaceEntry class1{QStringLiteral("Class1"), place(5, 6, 70, 80, WindowPlace::Open),
                                std::nullopt};
    const QString lines = QStringLiteral("Form1 = 22, 29, 591, 426, , 44, 58, 613, 455, \r\n"
                                         "Module1 = 1, 2, 300, 400, I\r\n"
                                         "Class1 = 5, 6, 70, 80, \r\n");
    using W = WorkspaceWindow;
    // Each case gives a stacking order, any extra sections, and the exact text expected after the
    // three window lines.
    const struct {
        const char* name;
        QList<WorkspaceWindow> stacking;
        QStringList sections;
        QString order; // the text after the window lines
    } cases[] = {
        {"one window",
         {{QStringLiteral("Class1"), W::Code}},
         {},
         QStringLiteral("[Z Order]\r\nClass1 = Code\r\n")},
        {"several, a form between code windows",
         {{QStringLiteral("Form1"), W::Form},
          {QStringLiteral("Class1"), W::Code},
          {QStringLiteral("Form1"), W::Code}},
         {},
         QStringLiteral("[Z Order]\r\nForm1 = Form\r\nClass1 = Code\r\nForm1 = Code\r\n")},
        {"a minimised one keeps its state and its rank",
         {{QStringLiteral("Class1"), W::Code},
          {QStringLiteral("Module1"), W::Code},
          {QStringLiteral("Form1"), W::Form}},
         {},
         QStringLiteral("[Z Order]\r\nClass1 = Code\r\nModule1 = Code\r\nForm1 = Form\r\n")},
        {"other sections follow the order",
         {{QStringLiteral("Module1"), W::Code}},
         {QStringLiteral("[MS Transaction Server]"), QStringLiteral("AutoRefresh=1")},
         QStringLiteral("[Z Order]\r\nModule1 = Code\r\n[MS Transaction Server]\r\nAutoRefresh=1\r\n")},
        {"written before there was an order", {}, {}, QString()},
    };
    // Every case starts from the same three entries, so any difference in the written text comes
    // from the stacking and sections alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace w;
        w.entries = {form1, module1, class1};
        w.stacking = c.stacking;
        w.sections = c.sections;
        EXPECT_EQ(w.toText(), lines + c.order);
        const Workspace read = Workspace::fromText(w.toText());
        EXPECT_EQ(read.entries, w.entries);
        EXPECT_EQ(read.stacking, w.stacking);
        EXPECT_EQ(read.sections, w.sections);
        if (!c.stacking.isEmpty()) {
            // The first window in the stacking order has index 0. The name is passed upper-cased,
            // so the lookup must ignore case.
            EXPECT_EQ(read.stackIndex(c.stacking[0].component.toUpper(), c.stacking[0].kind), 0);
        }
    }
}

TEST(Workspace, DamagedStackingLinesAreSkipped) {
    // Unreadable lines cost only themselves; the first line for a window wins; a second "[Z Order]"
    // adds to the first; the other sections are kept, and the whole writes back as it reads.
    const QString text = QStringLiteral("Form1 = 0, 0, 0, 0, , 0, 0, 0, 0, \r\n"
                                        "[z order]\r\n"
                                        "Form1 = form\r\n"
                                        " = Code\r\n"
                                        "Module1 = Window\r\n"
                                        "Module1 Code\r\n"
                                        "\r\n"
                                        "FORM1 = Form\r\n"
                                        "  Module1=CODE  \r\n"
                                        "[Other]\r\n"
                                        "Class1 = Code\r\n"
                                        "\r\n"
                                        "[Z Order]\r\n"
                                        "Class1 = Code\r\n"
                                        "Form1 = Code\r\n\r\n");
    // Only the line before the first section is a window line. "Class1 = Code" under "[Other]"
    // belongs to that section and not to the stacking order.
    const Workspace w = Workspace::fromText(text);
    EXPECT_EQ(w.entries.size(), 1);
    // Traced through the text: "form" is accepted whatever its case. " = Code" has no name,
    // "Window" is no kind, and "Module1 Code" has no "=". "FORM1 = Form" repeats a window already
    // read. "Form1 = Code" stays because it is a different window of Form1.
    EXPECT_EQ(w.stacking, (QList<WorkspaceWindow>{{QStringLiteral("Form1"), WorkspaceWindow::Form},
                                                  {QStringLiteral("Module1"), WorkspaceWindow::Code},
                                                  {QStringLiteral("Class1"), WorkspaceWindow::Code},
                                                  {QStringLiteral("Form1"), WorkspaceWindow::Code}}));
    EXPECT_EQ(w.sections, (QStringList{QStringLiteral("[Other]"), QStringLiteral("Class1 = Code")}));
    // A lower-case name still finds the window. The same name with the wrong kind gives -1.
    EXPECT_EQ(w.stackIndex(QStringLiteral("class1"), WorkspaceWindow::Code), 2);
    EXPECT_EQ(w.stackIndex(QStringLiteral("Class1"), WorkspaceWindow::Form), -1);
    const Workspace again = Workspace::fromText(w.toText());
    EXPECT_EQ(again.stacking, w.stacking);
    EXPECT_EQ(again.sections, w.sections);
}

TEST(Workspace, PathIsBesideTheProject) {
    // Only the extension is replaced, always with a lower-case ".vbw", and the base name keeps its
    // case. A path with no extension gets ".vbw" appended.
    EXPECT_EQ(Workspace::pathFor(QStringLiteral("/a/b/Proj.vbp")), QStringLiteral("/a/b/Proj.vbw"));
    EXPECT_EQ(Workspace::pathFor(QStringLiteral("/a/b/PROJ.VBP")), QStringLiteral("/a/b/PROJ.vbw"));
    EXPECT_EQ(Workspace::pathFor(QStringLiteral("/a/b/proj")), QStringLiteral("/a/b/proj.vbw"));
}

// ---- With the project --------------------------------------------------------------------------------

TEST(Workspace, AMissingOrDamagedWorkspaceNeverStopsAnOpen) {
    QTemporaryDir temp;
    const QString path = smallProject(temp);
    // With no workspace file beside the project, the project has no workspace at all, not an empty
    // one.
    EXPECT_FALSE(Project::open(path)->workspace().has_value());
    const QString vbw = Workspace::pathFor(path);
    // Each case gives the bytes of the workspace file and how many entries must survive reading
    // them.
    const struct {
        const char* name;
        QByteArray bytes;
        qsizetype entries;
    } cases[] = {
        {"binary garbage", QByteArray("\x00\xff\x01=,,,\x80\r\n", 10), 0},
        {"one good line among bad", "Form1 = 1, 2, 300, 400, \r\n\x01\x02\r\nModule1 = x\r\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(vbw, c.bytes);
        auto project = Project::open(path);
        // Damage in the workspace adds no message to the open, and the workspace exists even when
        // it holds no entries.
        EXPECT_TRUE(project->messages().isEmpty());
        ASSERT_TRUE(project->workspace().has_value());
        EXPECT_EQ(project->workspace()->entries.size(), c.entries);
    }
    // A folder where the file would be is no workspace, and the project still opens and saves.
    QFile::remove(vbw);
    // A folder now stands at the workspace path, so the workspace file can neither be read nor
    // written there.
    QDir().mkpath(vbw);
    auto project = Project::open(path);
    EXPECT_FALSE(project->workspace().has_value());
    // The source is a callable that the save asks for the places to write.
    project->setWorkspaceSource([] { return Workspace::fromText(QStringLiteral("Form1 = 1, 2, 3, 4, ")); });
    project->component(QStringLiteral("Module1"))->setCode(QStringLiteral("' changed\r\n"));
    EXPECT_NO_THROW(project->save());
    // The save left the folder in place instead of replacing it with a file.
    EXPECT_TRUE(QFileInfo(vbw).isDir());
}

TEST(Workspace, EverySaveWritesThePlacesBesideTheProject) {
    QTemporaryDir temp;
    const QString path = smallProject(temp);
    const QString vbw = Workspace::pathFor(path);
    auto project = Project::open(path);
    Workspace places;
    places.entries.append({QStringLiteral("Form1"), place(22, 29, 591, 426, WindowPlace::Open),
                           place(44, 58, 613, 455, WindowPlace::Closed)});
    // The lambda captures by reference, so the places are read when the save runs, not when the
    // source is set.
    project->setWorkspaceSource([&] { return places; });
    // Nothing else changed: the places are written all the same, the project file is not.
    const QByteArray vbp = bytesOf(path);
    project->save();
    // Form1's Open code state is written as an empty field, and its Closed designer as "C".
    EXPECT_EQ(bytesOf(vbw), QByteArray("Form1 = 22, 29, 591, 426, , 44, 58, 613, 455, C\r\n"));
    EXPECT_EQ(bytesOf(path), vbp);
    EXPECT_EQ(Project::open(path)->workspace()->entries, places.entries);

    // Save As takes the places along; a project opened without a host writes back what it read.
    project->saveAs(temp.filePath(QStringLiteral("q/Q.vbp")));
    EXPECT_EQ(bytesOf(temp.filePath(QStringLiteral("q/Q.vbw"))), bytesOf(vbw));
    // "again" has no source set, so its Save As writes the places it read from the file the first
    // project just saved.
    auto again = Project::open(path);
    again->saveAs(temp.filePath(QStringLiteral("r/R.vbp")));
    EXPECT_EQ(bytesOf(temp.filePath(QStringLiteral("r/R.vbw"))), bytesOf(vbw));
}

// A save failing at any step of its set leaves the old project with the old places, or the new
// project with the new places.
TEST(Workspace, AFailedSaveLeavesTheOldPairOrTheNew) {
    // A fault is the step name and the index of the call within that step at which the injected
    // hook raises.
    struct Fault {
        const char* step;
        int index;
    };
    for (const Fault& fault : {Fault{"journal", 0}, Fault{"stage", 0}, Fault{"stage", 1}, Fault{"stage", 2},
                               Fault{"commit", 0}, Fault{"rename", 0}, Fault{"rename", 2}}) {
        SCOPED_TRACE(std::string(fault.step) + " " + std::to_string(fault.index));
        QTemporaryDir temp;
        const QString path = smallProject(temp);
        const QString vbw = Workspace::pathFor(path);
        // The old pair is this workspace and a project without Module2.
        writeFile(vbw, "Form1 = 0, 0, 0, 0, C, 1, 2, 300, 400, \r\nModule1 = 0, 0, 0, 0, C\r\n");
        // A byte-for-byte snapshot of the project folder, taken before the project is opened.
        const auto before = tree(QFileInfo(path).absolutePath());
        auto project = Project::open(path);
        project->setWorkspaceSource(
            [] { return Workspace::fromText(QStringLiteral("Form1 = 5, 5, 500, 500, , 0, 0, 0, 0, C\r\n")); });
        // A new module makes the saved project distinguishable from the old one when it is
        // reopened.
        project->addComponent(QStringLiteral("Module"), QStringLiteral("Module2"));
        // The hook sees every step and index of the save's file set, and raises a disk-full error
        // only at the one this case names.
        vb::setFileSetFault([fault](const char* step, int index) {
            if (std::strcmp(step, fault.step) == 0 && index == fault.index)
                vb::raise(vb::errDiskFull);
        });
        bool failed = false;
        try {
            project->save();
        } catch (const vb::VbError&) {
            failed = true;
        }
        // The hook is cleared before reopening, so reading the result is not faulted too.
        vb::setFileSetFault({});
        auto reopened = Project::open(path);
        // Module2 being present tells whether the new project is on disk, which decides which pair
        // must be there.
        const bool isNew = reopened->component(QStringLiteral("Module2")) != nullptr;
        // A failure that left the old project must leave every file as it was. Otherwise the save
        // went through, and the new places must be beside it.
        if (failed && !isNew)
            EXPECT_EQ(tree(QFileInfo(path).absolutePath()), before);
        else
            EXPECT_EQ(bytesOf(vbw), QByteArray("Form1 = 5, 5, 500, 500, , 0, 0, 0, 0, C\r\n"));
    }
}
