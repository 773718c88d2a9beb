// The event procedures of a component's objects: which objects and events its code knows, where
// the caret belongs, and the stub written for a missing event (one edit of the buffer).
#include "ide/core/basic_syntax.h"
#include "ide/core/event_procedures.h"
#include "shared/vbproject/project.h"

#include <gtest/gtest.h>

using namespace ide;

namespace {

// Each call opens a new copy of the sample project, so the tests that edit it open one per case
// and no case sees another's edits.
std::unique_ptr<vbproject::Project> openSample() {
    return vbproject::Project::open(qEnvironmentVariable("VBSUITE_SOURCE_DIR") +
                                    QStringLiteral("/samples/Sample/Sample.vbp"));
}

// The names of the events that already have a procedure, in the order objectEvents lists them.
QStringList existing(const QList<ObjectEvent>& events) {
    QStringList names;
    for (const ObjectEvent& e : events)
        if (e.exists)
            names.append(e.name);
    return names;
}

// Counts CRLF pairs only, so a last line without a line end or a lone LF is not counted: "a\r\nb"
// gives 1.
int lineCount(const QString& code) {
    return int(code.count(QStringLiteral("\r\n")));
}

} // namespace

// An object lookup ignores case ("cmdstep" finds cmdStep), a control array is marked here with
// "()", and an unknown object gives an empty list rather than a failure.
TEST(EventProcedures, TheObjectsOfAFormAndTheEventsThatHaveProcedures) {
    auto project = openSample();
    vbproject::Component* form = project->component(QStringLiteral("frmMain"));
    ASSERT_NE(form, nullptr);
    const QList<CodeObject> objects = codeObjects(*form);
    QStringList names;
    for (const CodeObject& o : objects)
        names.append(o.name + (o.controlArray ? QStringLiteral("()") : QString()));
    EXPECT_EQ(names, (QStringList{"Form", "fraCount", "lblCount", "cmdStep()", "cmdAdd"}));
    EXPECT_EQ(existing(objectEvents(*form, QStringLiteral("Form"))), (QStringList{"Load", "Unload"}));
    EXPECT_EQ(existing(objectEvents(*form, QStringLiteral("cmdstep"))), (QStringList{"Click"}));
    EXPECT_TRUE(existing(objectEvents(*form, QStringLiteral("lblCount"))).isEmpty());
    // A label offers its 12 events even though it has no procedure for any of them.
    EXPECT_EQ(objectEvents(*form, QStringLiteral("lblCount")).size(), 12);
    EXPECT_TRUE(objectEvents(*form, QStringLiteral("cmdNone")).isEmpty());
    EXPECT_EQ(defaultEvent(*form, QStringLiteral("Form")), QStringLiteral("Load"));
    EXPECT_EQ(defaultEvent(*form, QStringLiteral("fraCount")), QStringLiteral("DragDrop"));
    // A class module's own events; a standard module has no objects.
    vbproject::Component* counter = project->component(QStringLiteral("clsCounter"));
    ASSERT_NE(counter, nullptr);
    // A class module's object is "Class", with two events.
    EXPECT_EQ(codeObjectNames(*counter), QStringList{"Class"});
    EXPECT_EQ(objectEvents(*counter, QStringLiteral("Class")).size(), 2);
    EXPECT_TRUE(codeObjectNames(*project->component(QStringLiteral("modUtil"))).isEmpty());
}

// Whatever the object's case, the header uses the name as declared ("CMDSTEP" gives cmdStep_...),
// and a control array's procedure takes Index As Integer first.
TEST(EventProcedures, AMissingEventGetsItsStubAfterTheCodeAndTheCaretInside) {
    const QString tail = QStringLiteral("Private Sub Form_Unload(Cancel As Integer)\r\n"
                                        "    Set mCounter = Nothing\r\nEnd Sub\r\n");
    const struct {
        const char* what;
        QString object, event;
        QString stub; // the header written
    } cases[] = {
        {"a control", "cmdAdd", "KeyDown",
         "Private Sub cmdAdd_KeyDown(KeyCode As Integer, Shift As Integer)"},
        {"a control array", "cmdStep", "MouseUp",
         "Private Sub cmdStep_MouseUp(Index As Integer, Button As Integer, Shift As Integer, X As Single, Y "
         "As Single)"},
        {"a control array's event without parameters", "CMDSTEP", "GotFocus",
         "Private Sub cmdStep_GotFocus(Index As Integer)"},
        {"the form", "Form", "QueryUnload",
         "Private Sub Form_QueryUnload(Cancel As Integer, UnloadMode As Integer)"},
    };
    for (const auto& c : cases) {
        // A new project for each case, so every stub is added after the same code and the first
        // call always writes.
        auto project = openSample();
        vbproject::Component* form = project->component(QStringLiteral("frmMain"));
        const QString before = form->code();
        ASSERT_TRUE(before.endsWith(tail));
        const int line = openEventProcedure(*form, c.object, c.event);
        // Since before ends with a line end, the leading CRLF adds exactly one blank line between
        // the old code and the new header.
        EXPECT_EQ(form->code(),
                  before + QStringLiteral("\r\n") + c.stub + QStringLiteral("\r\n\r\nEnd Sub\r\n"))
            << c.what;
        // With N line ends in before, line N is the blank separator, N+1 the header and N+2 the
        // blank line inside, where the caret goes (lines count from 0).
        EXPECT_EQ(line, lineCount(before) + 2) << c.what; // the blank line inside
        EXPECT_TRUE(form->isDirty()) << c.what;
        // Asked again, it goes to the procedure written (its header) and writes nothing.
        EXPECT_EQ(openEventProcedure(*form, c.object, c.event), line - 1) << c.what;
        // The four added lines are the separator, the header, the blank line and End Sub; the
        // second call adds none.
        EXPECT_EQ(lineCount(form->code()), lineCount(before) + 4) << c.what;
    }
}

// An existing procedure gives its header line and the event name is matched ignoring case; 14 and
// 23 are the header lines in the sample file.
TEST(EventProcedures, AnExistingEventIsFoundAndNothingIsWrittenForWhatIsUnknown) {
    auto project = openSample();
    vbproject::Component* form = project->component(QStringLiteral("frmMain"));
    const QString before = form->code();
    EXPECT_EQ(openEventProcedure(*form, QStringLiteral("cmdStep"), QStringLiteral("click")), 14);
    EXPECT_EQ(openEventProcedure(*form, QStringLiteral("Form"), QStringLiteral("Load")), 23);
    EXPECT_EQ(openEventProcedure(*form, QStringLiteral("cmdNone"), QStringLiteral("Click")), -1);
    EXPECT_EQ(openEventProcedure(*form, QStringLiteral("lblCount"), QStringLiteral("KeyDown")),
              -1); // labels have none
    // (General) holds no events, so a procedure name there does not count as one.
    EXPECT_EQ(openEventProcedure(*form, QStringLiteral("(General)"), QStringLiteral("ShowCount")), -1);
    EXPECT_EQ(form->code(), before);
    EXPECT_FALSE(form->isDirty());
}

// The blank line before the stub is added only when the code before it does not end with one
// already; empty code gets none.
TEST(EventProcedures, TheStubKeepsOneBlankLineFromWhatComesBefore) {
    const struct {
        const char* what;
        QString code;
        QString expected;
    } cases[] = {
        {"empty", "", "Private Sub Form_Load()\r\n\r\nEnd Sub\r\n"},
        {"blank lines only", "\r\n", "\r\nPrivate Sub Form_Load()\r\n\r\nEnd Sub\r\n"},
        {"no line end", "Option Explicit",
         "Option Explicit\r\n\r\nPrivate Sub Form_Load()\r\n\r\nEnd Sub\r\n"},
        {"a line end", "Option Explicit\r\n",
         "Option Explicit\r\n\r\nPrivate Sub Form_Load()\r\n\r\nEnd Sub\r\n"},
        {"a blank line already", "Option Explicit\r\n\r\n",
         "Option Explicit\r\n\r\nPrivate Sub Form_Load()\r\n\r\nEnd Sub\r\n"},
    };
    for (const auto& c : cases) {
        vbproject::Project project;
        vbproject::Designer* form = project.addForm();
        form->setCode(c.code);
        const int line = openEventProcedure(*form, QStringLiteral("Form"), QStringLiteral("Load"));
        EXPECT_EQ(form->code(), c.expected) << c.what;
        EXPECT_EQ(line, lineCount(c.expected) - 2) << c.what;
    }
}

TEST(EventProcedures, TheCaretsLineBelongsToItsProcedure) {
    // 0 Option Explicit / 1 / 2 Sub Helper / 3 / 4 End Sub / 5 / 6 ' comment / 7 Sub txt_Name_Change
    // 8 End Sub / 9
    const QString code = QStringLiteral("Option Explicit\r\n\r\nPrivate Sub Helper()\r\n\r\nEnd Sub\r\n\r\n"
                                        "' above\r\nPrivate Sub txt_Name_Change()\r\nEnd Sub\r\n\r\n");
    // The known object names let a name holding "_" be split correctly.
    const QList<ProcedureEntry> list = findProcedures(code, {QStringLiteral("txt_Name")});
    ASSERT_EQ(list.size(), 2);
    // The object is taken up to the last underscore, so "txt_Name_Change" splits into "txt_Name"
    // and "Change".
    EXPECT_EQ(list[1].object, QStringLiteral("txt_Name")); // the object is what comes before the last "_"
    EXPECT_EQ(list[1].procedure, QStringLiteral("Change"));
    EXPECT_EQ(list[0].endLine, 4);
    EXPECT_EQ(list[1].endLine, 8);
    const qsizetype expected[] = {-1, -1, 0, 0, 0, 1, 1, 1, 1, 1};
    for (int line = 0; line < 10; ++line)
        EXPECT_EQ(procedureAtLine(list, line), expected[line]) << "line " << line;
    // An empty list gives -1 for any line.
    EXPECT_EQ(procedureAtLine({}, 3), -1);
}
