// The code buffer (its own text, or a document's while a window shows it) and the notices a
// project sends to its listeners.
#include "shared/vbproject/codebuffer.h"
#include "shared/vbproject/project.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace vbproject;

namespace {

// A document as a window holds it, recording how the buffer drives it.
class FakeDocument final : public CodeDocument {
public:
    QString text() const override { return content; }
    void replace(qsizetype position, qsizetype length, const QString& text) override {
        log.append(QStringLiteral("replace %1 %2 %3").arg(position).arg(length).arg(text));
        content.replace(position, length, text);
    }
    void beginEdit() override { log.append(QStringLiteral("begin")); }
    void endEdit() override { log.append(QStringLiteral("end")); }
    void bufferGone() override { gone = true; }
    QString content;
    QStringList log;
    bool gone = false;
};

} // namespace

TEST(CodeBuffer, ReplaceClampsItsRangeAndWritesCrLf) {
    const struct {
        const char* before;
        qsizetype position;
        qsizetype length;
        const char* text;
        const char* after;
    } cases[] = {
        {"a\r\nb\r\n", 3, 0, "x\ny\r", "a\r\nx\r\ny\r\nb\r\n"}, // lone LF and CR made CR LF
        {"a\r\nb\r\n", 0, 1, "Dim", "Dim\r\nb\r\n"},
        {"abc", 2, 99, "Z", "abZ"},  // a length past the end stops there
        {"abc", 99, 0, "Z", "abcZ"}, // a position past the end appends
        {"abc", -5, 1, "", "bc"},    // a negative position is the start
        {"", 0, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        CodeBuffer buffer;
        int told = 0;
        buffer.load(QString::fromLatin1(c.before));
        buffer.setChangeHandler([&] { ++told; });
        buffer.replace(c.position, c.length, QString::fromLatin1(c.text));
        EXPECT_EQ(buffer.text(), QString::fromLatin1(c.after));
        EXPECT_EQ(told, 1);
    }
}

// While a document holds the text, every change is an edit of the document (grouped when asked),
// an edit made in the document is told once, and detaching keeps what the document held.
TEST(CodeBuffer, AnAttachedDocumentHoldsTheText) {
    CodeBuffer buffer;
    buffer.load(QStringLiteral("Option Explicit\n"));
    int told = 0;
    buffer.setChangeHandler([&] { ++told; });
    FakeDocument document;
    document.content = buffer.text();
    buffer.attach(&document);
    {
        const CodeBuffer::EditGroup group(buffer);
        buffer.replace(17, 0, QStringLiteral("Dim a\n"));
    }
    EXPECT_EQ(document.log, (QStringList{QStringLiteral("begin"), QStringLiteral("replace 17 0 Dim a\r\n"),
                                         QStringLiteral("end")}));
    EXPECT_EQ(buffer.text(), QStringLiteral("Option Explicit\r\nDim a\r\n"));
    EXPECT_EQ(told, 1);
    document.content += QStringLiteral("' typed\r\n");
    buffer.documentEdited();
    EXPECT_EQ(told, 2);
    buffer.detach();
    document.content.clear();
    EXPECT_EQ(buffer.text(), QStringLiteral("Option Explicit\r\nDim a\r\n' typed\r\n"));

    // A buffer that goes away first lets its document know.
    FakeDocument orphan;
    {
        CodeBuffer gone;
        gone.attach(&orphan);
    }
    EXPECT_TRUE(orphan.gone);
}

// Changes made while no document holds the text are kept, each one step; the next document to
// attach shows the text before them and makes them again, a step of its undo each, told to nobody.
// Only what changed is kept, and a text read anew has no steps before it.
TEST(CodeBuffer, ChangesWithoutADocumentAreStepsForTheNextOne) {
    const QString before = QStringLiteral("Dim count\r\nSub A()\r\n    count = 1\r\nEnd Sub\r\n");
    CodeBuffer buffer;
    buffer.load(before);
    int told = 0;
    buffer.setChangeHandler([&] { ++told; });
    {
        const CodeBuffer::EditGroup group(buffer); // a Replace All: one step
        buffer.replace(24, 5, QStringLiteral("tally"));
        buffer.replace(4, 5, QStringLiteral("tally"));
    }
    buffer.replace(0, 0, QStringLiteral("' top\n"));
    QString replaced = buffer.text();
    replaced.replace(QStringLiteral("Sub A()"), QStringLiteral("Sub B()"));
    buffer.setText(replaced); // the whole text given: only "A" -> "B" is kept
    buffer.setText(replaced); // no change: no step
    const QString after = QStringLiteral("' top\r\nDim tally\r\nSub B()\r\n    tally = 1\r\nEnd Sub\r\n");
    ASSERT_EQ(buffer.text(), after);
    EXPECT_EQ(buffer.baseText(), before);
    EXPECT_EQ(told, 5);

    FakeDocument document;
    document.content = buffer.baseText();
    buffer.attach(&document);
    EXPECT_EQ(
        document.log,
        (QStringList{QStringLiteral("begin"), QStringLiteral("replace 4 25 tally\r\nSub A()\r\n    tally"),
                     QStringLiteral("end"), QStringLiteral("begin"), QStringLiteral("replace 0 0 ' top\r\n"),
                     QStringLiteral("end"), QStringLiteral("begin"), QStringLiteral("replace 22 1 B"),
                     QStringLiteral("end")}));
    EXPECT_EQ(document.content, after);
    EXPECT_EQ(buffer.text(), after);
    EXPECT_EQ(told, 5);
    // Detached again, it starts afresh from the document's text.
    buffer.detach();
    EXPECT_EQ(buffer.baseText(), after);
    buffer.replace(0, 7, QString());
    EXPECT_EQ(buffer.baseText(), after);
    buffer.load(QStringLiteral("' read\r\n"));
    EXPECT_EQ(buffer.baseText(), QStringLiteral("' read\r\n"));
}

namespace {
// Every notice as a line: "code modText", "renamed clsOld>clsNew" ...
class Recorder final : public ProjectListener {
public:
    void componentAdded(Component& c) override { log.append(QStringLiteral("added ") + c.name()); }
    void componentRemoved(Component& c) override { log.append(QStringLiteral("removed ") + c.name()); }
    void componentRenamed(Component& c, const QString& old) override {
        log.append(QStringLiteral("renamed %1>%2").arg(old, c.name()));
    }
    void codeChanged(Component& c) override { log.append(QStringLiteral("code ") + c.name()); }
    void controlAdded(Control& c) override { log.append(QStringLiteral("control ") + c.name()); }
    void propertyChanged(Control& c, const QString& name) override {
        log.append(QStringLiteral("property %1.%2").arg(c.name(), name));
    }
    void modifiedChanged() override { log.append(QStringLiteral("modified")); }
    QStringList log;
};
} // namespace

// Each kind of change reaches a listener once, after it was made; the unsaved state is told when
// it first changes and when a save clears it.
TEST(ProjectNotices, EachChangeIsToldToTheListeners) {
    auto project = Project::open(qEnvironmentVariable("VBSUITE_SOURCE_DIR") +
                                 QStringLiteral("/shared/vbproject/tests/data/nested/Nested.vbp"));
    Recorder recorder;
    project->addListener(&recorder);
    auto* form = dynamic_cast<Designer*>(project->component(QStringLiteral("frmMain")));
    ASSERT_NE(form, nullptr);
    Component* module = project->component(QStringLiteral("modText"));
    QTemporaryDir out;
    const struct {
        const char* what;
        std::function<void()> change;
        QStringList told;
    } cases[] = {
        {"setCode", [&] { module->setCode(QStringLiteral("' one\r\n")); },
         {QStringLiteral("modified"), QStringLiteral("code modText")}},
        {"InsertCode", [&] { insertCode(project.get(), module, QStringLiteral("Dim x")); },
         {QStringLiteral("code modText")}},
        {"rename", [&] { project->component(QStringLiteral("clsOld"))->rename(QStringLiteral("clsNew")); },
         {QStringLiteral("modified"), QStringLiteral("renamed clsOld>clsNew")}},
        {"add", [&] { project->addComponent(QStringLiteral("Module"), QStringLiteral("modNew")); },
         {QStringLiteral("added modNew")}},
        {"control", [&] { form->ControlTemplates()->Add(QStringLiteral("Label")); },
         {QStringLiteral("modified"), QStringLiteral("control Label1")}},
        {"property", [&] { form->SetProperty(QStringLiteral("Caption"), QStringLiteral("Hi")); },
         {QStringLiteral("property frmMain.Caption")}},
        {"remove", [&] { project->remove(project->component(QStringLiteral("modNew"))); },
         {QStringLiteral("removed modNew"), QStringLiteral("modified")}},
        {"save", [&] { project->saveAs(out.filePath(QStringLiteral("Nested.vbp"))); },
         {QStringLiteral("modified")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.log.clear();
        c.change();
        EXPECT_EQ(recorder.log, c.told);
    }
    EXPECT_FALSE(project->isDirty());
    // A removed listener hears nothing more.
    project->removeListener(&recorder);
    recorder.log.clear();
    module->setCode(QStringLiteral("' two\r\n"));
    EXPECT_TRUE(recorder.log.isEmpty());
}
