// Designer blocks nested past the reader's limit: refused with the file and line, the rest of the
// project opened, nothing half-read kept or written.
#include "shared/vbproject/componentio.h"
#include "shared/vbproject/project.h"

#include "platform/core/vberror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vbproject;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A form of `frames` frames each inside the one before (the form itself is one more level), with
// `fontBlocks` BeginProperty blocks nested inside the innermost frame. Frame n is on line 3 + n,
// the font blocks follow the last frame.
QByteArray nestedForm(int frames, int fontBlocks = 0) {
    QByteArray out = "VERSION 5.00\r\nBegin VB.Form frmDeep\r\n   Caption = \"Deep\"\r\n";
    for (int n = 1; n <= frames; ++n)
        out += "Begin VB.Frame fra" + QByteArray::number(n) + "\r\n";
    for (int n = 1; n <= fontBlocks; ++n)
        out += "BeginProperty Font\r\n";
    for (int n = 1; n <= fontBlocks; ++n)
        out += "EndProperty\r\n";
    for (int n = 0; n <= frames; ++n)
        out += "End\r\n";
    out += "Attribute VB_Name = \"frmDeep\"\r\nOption Explicit\r\n";
    return out;
}

// A project of the form above and a module beside it, in `folder`.
QString deepProject(const QString& folder, const QByteArray& form) {
    writeFile(folder + QStringLiteral("/Deep.frm"), form);
    writeFile(folder + QStringLiteral("/Util.bas"), "Attribute VB_Name = \"modUtil\"\r\nSub A()\r\nEnd Sub\r\n");
    writeFile(folder + QStringLiteral("/Deep.vbp"), "Type=Exe\r\nForm=Deep.frm\r\nModule=modUtil; Util.bas\r\n");
    return folder + QStringLiteral("/Deep.vbp");
}

} // namespace

// The limit counts Begin and BeginProperty blocks together, the form itself included; the first
// block past it is named with its line.
TEST(Nesting, BlocksPastTheLimitRefuseTheFileWithItsLine) {
    const int limit = ComponentIo::kMaxNesting;
    const struct {
        int frames;
        int fontBlocks;
        int refusedLine; // 0: read whole
    } cases[] = {
        {limit - 1, 0, 0},             // the form and 99 frames: 100 levels
        {limit, 0, 3 + limit},         // the 100th frame is the 101st level (line 103)
        {40000, 0, 3 + limit},         // far past it: refused as early
        {limit - 3, 2, 0},             // frames and font blocks together at the limit
        {limit - 3, 3, 3 + limit},     // the third font block goes past it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.fontBlocks << " blocks");
        QTemporaryDir temp;
        auto project = Project::open(deepProject(temp.path(), nestedForm(c.frames, c.fontBlocks)));
        ASSERT_EQ(project->components().size(), 2);
        auto* form = dynamic_cast<Designer*>(project->components()[0]);
        ASSERT_TRUE(form);
        EXPECT_TRUE(project->components()[1]->isLoaded());
        EXPECT_EQ(project->components()[1]->name(), QStringLiteral("modUtil"));
        if (c.refusedLine == 0) {
            EXPECT_TRUE(project->messages().isEmpty()) << project->messages().value(0).toString().toStdString();
            EXPECT_TRUE(form->isLoaded());
            EXPECT_EQ(form->controls().size(), c.frames);
            EXPECT_EQ(form->controls().constLast()->name(), QStringLiteral("fra%1").arg(c.frames));
            EXPECT_EQ(form->code(), QStringLiteral("Option Explicit\r\n"));
        } else {
            ASSERT_EQ(project->messages().size(), 1);
            const Message& m = project->messages()[0];
            EXPECT_EQ(m.file, QStringLiteral("Deep.frm"));
            EXPECT_EQ(m.line, c.refusedLine);
            EXPECT_TRUE(m.text.contains(QStringLiteral("nested more than 100 levels deep"))) << m.text.toStdString();
            // Nothing of the file is kept: no tree, no code, the name from the project file.
            EXPECT_FALSE(form->isLoaded());
            EXPECT_TRUE(form->controls().isEmpty());
            EXPECT_TRUE(form->code().isEmpty());
            EXPECT_EQ(form->name(), QStringLiteral("Deep"));
        }
    }
}

// A form at the limit is written back byte for byte: the writer walks the deepest tree allowed.
TEST(Nesting, AFormAtTheLimitIsSavedByteForByte) {
    QTemporaryDir temp;
    const QByteArray form = nestedForm(ComponentIo::kMaxNesting - 3, 2);
    auto project = Project::open(deepProject(temp.path(), form));
    ASSERT_TRUE(project->messages().isEmpty());
    project->components()[0]->touch(); // written from the tree, not from the bytes read
    project->saveAs(temp.filePath(QStringLiteral("out/Deep.vbp")));
    EXPECT_EQ(bytesOf(temp.filePath(QStringLiteral("out/Deep.frm"))), form);
}

// Saving a project whose form was refused leaves that form's file as it was on disk.
TEST(Nesting, ARefusedFormIsNeverWrittenOver) {
    QTemporaryDir temp;
    const QByteArray form = nestedForm(40000);
    const QString path = deepProject(temp.path(), form);
    auto project = Project::open(path);
    ASSERT_FALSE(project->components()[0]->isLoaded());
    project->components()[1]->setCode(QStringLiteral("Sub B()\r\nEnd Sub\r\n"));
    project->save();
    EXPECT_EQ(bytesOf(temp.filePath(QStringLiteral("Deep.frm"))), form);
    EXPECT_TRUE(bytesOf(temp.filePath(QStringLiteral("Util.bas"))).contains("Sub B()"));
}

// Code put into the stand-in of a refused form (by an add-in or the user) would replace the whole
// form: the save is refused before anything is written, and the files stay as they were.
TEST(Nesting, ChangesToARefusedFormAreNotSavedOverIt) {
    QTemporaryDir temp;
    const QByteArray form = nestedForm(40000);
    const QString path = deepProject(temp.path(), form);
    const QByteArray project0 = bytesOf(path);
    auto project = Project::open(path);
    ASSERT_FALSE(project->components()[0]->isLoaded());
    insertCode(project.get(), project->components()[0], QStringLiteral("Dim x As Integer"));
    project->components()[1]->setCode(QStringLiteral("Sub B()\r\nEnd Sub\r\n"));
    try {
        project->save();
        ADD_FAILURE() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("Deep.frm: its file could not be read")))
            << e.description().toStdString();
    }
    EXPECT_EQ(bytesOf(temp.filePath(QStringLiteral("Deep.frm"))), form);
    EXPECT_FALSE(bytesOf(temp.filePath(QStringLiteral("Util.bas"))).contains("Sub B()"));
    EXPECT_EQ(bytesOf(path), project0);
}

// Adding such a file to a project is refused with its line, and the project is left as it was.
TEST(Nesting, AddingADeepFormIsRefused) {
    QTemporaryDir temp;
    writeFile(temp.filePath(QStringLiteral("Deep.frm")), nestedForm(500));
    Project project;
    try {
        project.addFile(temp.filePath(QStringLiteral("Deep.frm")));
        ADD_FAILURE() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("Deep.frm:103: Begin VB.Frame fra100: nested")))
            << e.description().toStdString();
    }
    EXPECT_TRUE(project.components().isEmpty());
    EXPECT_FALSE(project.isDirty());
}
