// The command lines' host: the project model and the host machinery, and nothing that draws.
#include "shared/vbproject/headless_host.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vbproject;

namespace {

// A failed open only returns from this helper, so the test goes on and fails at a later check.
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// With nothing loaded, ActiveProject must throw a HostError numbered errObjectNotSet, while
// Windows and Forms give null because nothing can be shown.
TEST(HeadlessHost, ServesTheLoadedProjectAndRefusesWhatItCannotShow) {
    HeadlessHost h;
    try {
        h.ActiveProject();
        ADD_FAILURE() << "a project without one open";
    } catch (const host::HostError& e) {
        EXPECT_EQ(e.number(), vb::errObjectNotSet);
    }
    EXPECT_EQ(h.Windows(), nullptr);
    EXPECT_EQ(h.Forms(), nullptr);

    QTemporaryDir dir;
    write(dir.filePath(QStringLiteral("p.vbp")), "Module=Mod1; Mod1.bas\r\n");
    write(dir.filePath(QStringLiteral("Mod1.bas")), "Attribute VB_Name = \"Mod1\"\r\nSub A()\r\nEnd Sub\r\n");
    Project* project = h.loadProject(dir.filePath(QStringLiteral("p.vbp")));
    ASSERT_EQ(h.ActiveProject(), project);
    // The lookup uses "mod1" although the module's file names it "Mod1".
    host::HostComponent* mod = project->AllComponents()->Item(QStringLiteral("mod1"));
    h.InsertCode(QStringLiteral("Dim x As Integer\r\n"), mod);
    const QString code = dynamic_cast<Component*>(mod)->code();
    EXPECT_GE(code.indexOf(QStringLiteral("Dim x As Integer")), 0) << code.toStdString();
    // The inserted line must come before the first procedure, not just appear somewhere in the
    // code.
    EXPECT_LT(code.indexOf(QStringLiteral("Dim x As Integer")), code.indexOf(QStringLiteral("Sub A()")));
    // A null component is refused with a HostError.
    EXPECT_THROW(h.InsertCode(QStringLiteral("x"), nullptr), host::HostError);

    // A project file that cannot be read leaves the open one in place.
    EXPECT_THROW(h.loadProject(dir.filePath(QStringLiteral("missing.vbp"))), vb::VbError);
    // project() must still return the earlier project after the failed load.
    EXPECT_EQ(h.project(), project);
}

TEST(HeadlessHost, AddInsMenusAndFileEventsAreKeptWithoutShowing) {
    HeadlessHost h;
    struct Files final : host::EventHandler {
        QStringList seen;
        void AfterAddFile(const QString& file) override { seen.append(file); }
    } files;
    h.FileEventSource()->ConnectEvents(&files);
    // A file event raised through the machinery must reach a handler connected through
    // FileEventSource.
    h.machinery().fileEvents()->fileAdded(QStringLiteral("a.bas"));
    EXPECT_EQ(files.seen, QStringList{QStringLiteral("a.bas")});
    h.AddInMenu()->MenuItems()->Add(QStringLiteral("&Wizard"));
    // The dump is expected to list the one added caption followed by a newline.
    EXPECT_EQ(host::HostMachinery::dump(static_cast<host::SubMenu*>(h.AddInMenu())), QStringLiteral("&Wizard\n"));
    EXPECT_FALSE(h.TempFilePath().isEmpty());
}

} // namespace
