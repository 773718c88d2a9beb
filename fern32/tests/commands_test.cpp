/*
 * Tests for the Open and Copy commands and for the output of the command-line forms, run against
 * scripted ports that record the dialogs, message boxes, beeps and clipboard calls the commands
 * make. Each test builds its ScriptedPorts before anything else and then checks what was recorded.
 * FailingDialog stands in for a file dialog that raises an error other than a cancel. FernCli runs
 * listEntries and showEntry on data files and compares the UTF-8 output, the exit status and the
 * error text.
 */
#include "fern32/core/cli.h"
#include "fern32/core/commands.h"

#include "fern32/tests/test_support.h"
#include "platform/core/vberror.h"
#include "platform/testing/scripted_ports.h"

#include <gtest/gtest.h>

using fern::testing::dataPath;
using fern::testing::Scratch;

namespace {

// ---- Open ------------------------------------------------------------------------------------

TEST(FernOpenCommand, AsksWithTheVbFilterAndOpensTheChosenFile) {
    vb::testing::ScriptedPorts ports;
    fern::ProcedureParser parser;
    // The dialog is scripted to pick form1.frm, so OpenCommand opens it without a real dialog.
    ports.fileDialog.choose(dataPath("form1.frm"));
    EXPECT_TRUE(fern::OpenCommand(parser));
    ASSERT_EQ(ports.fileDialog.shown.size(), 1);
    const vb::FileDialogRequest& r = ports.fileDialog.shown[0];
    EXPECT_EQ(r.kind, vb::FileDialogRequest::Open);
    EXPECT_EQ(r.filter, "VB Files (*.frm;*.bas;*.cls)|*.frm; *.bas; *.cls|All Files (*.*)|*.*");
    EXPECT_EQ(r.filterIndex, 1);
    EXPECT_EQ(r.title, "Open VB file");
    EXPECT_TRUE(r.fileName.isEmpty());
    EXPECT_TRUE(r.flags & vb::cdlOFNHideReadOnly);
    EXPECT_TRUE(r.cancelError);
    // There are three entries: Declarations and the two subs, the same ones the FernCli list case
    // prints for form1.frm.
    EXPECT_EQ(parser.entries().size(), 3);
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());
}

TEST(FernOpenCommand, CancelKeepsTheOpenFileSilently) {
    vb::testing::ScriptedPorts ports;
    fern::ProcedureParser parser;
    parser.OpenSourceFile(dataPath("form1.frm"));
    parser.SelectEntry("Declarations");
    const QString pane = parser.pane();
    ports.fileDialog.cancel();
    // A cancel returns false and leaves the entries, the pane and the open file as they were, with
    // no box and no beep.
    EXPECT_FALSE(fern::OpenCommand(parser));
    EXPECT_EQ(parser.entries().size(), 3);
    EXPECT_EQ(parser.pane(), pane);
    EXPECT_TRUE(parser.isOpen());
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());
    EXPECT_EQ(ports.system.beeps, 0);
}

// A dialog that fails for another reason.
class FailingDialog final : public vb::FileDialogPort {
public:
    // Every request raises path-not-found, an error that is not a cancel.
    vb::FileDialogResult show(const vb::FileDialogRequest&) override { vb::raise(vb::errPathNotFound); }
};

TEST(FernOpenCommand, OtherDialogErrorsShowTheStopBoxWithoutBeep) {
    vb::testing::ScriptedPorts ports;
    FailingDialog failing;
    // Only the file dialog is replaced here; the message box and the beeps are still read from
    // `ports`.
    vb::Ports p;
    p.fileDialog = &failing;
    vb::installPorts(p);
    fern::ProcedureParser parser;
    EXPECT_FALSE(fern::OpenCommand(parser));
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_EQ(ports.messageBox.shown[0].text, vb::errorDescription(vb::errPathNotFound));
    // The stop box has OK only, a critical icon and the Ferngate title, and there is no beep. An
    // unreadable file beeps instead.
    EXPECT_EQ(ports.messageBox.shown[0].style, vb::vbOKOnly | vb::vbCritical);
    EXPECT_EQ(ports.messageBox.shown[0].title, "Ferngate");
    EXPECT_EQ(ports.system.beeps, 0);
}

TEST(FernOpenCommand, AnUnreadableChoiceIsReportedByTheParser) {
    vb::testing::ScriptedPorts ports;
    fern::ProcedureParser parser;
    ports.fileDialog.choose(dataPath("does-not-exist.bas"));
    // OpenCommand returns true because a file was chosen. The parser then reports the missing file
    // itself, with one beep, and keeps only Declarations.
    EXPECT_TRUE(fern::OpenCommand(parser));
    EXPECT_EQ(parser.entries(), QStringList{"Declarations"});
    EXPECT_EQ(ports.system.beeps, 1);
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_EQ(ports.messageBox.shown[0].text, vb::errorDescription(vb::errFileNotFound));
}

// ---- Copy ------------------------------------------------------------------------------------

TEST(FernCopyCommand, PutsThePaneTextOnTheClipboardAndSaysSo) {
    // Both an empty pane and a multi-line pane must reach the clipboard unchanged.
    const QString texts[] = {QString(), QStringLiteral("Sub A()\r\n  ' edited\r\nEnd Sub\r\n")};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        vb::testing::ScriptedPorts ports;
        ports.clipboard.contents = "old";
        fern::CopyCommand(text);
        // The clipboard is cleared once, then set once, so the history holds only `text`.
        EXPECT_EQ(ports.clipboard.clears, 1);
        EXPECT_EQ(ports.clipboard.contents, text);
        EXPECT_EQ(ports.clipboard.history, QStringList{text});
        ASSERT_EQ(ports.messageBox.shown.size(), 1);
        const vb::MessageRequest& m = ports.messageBox.shown[0];
        EXPECT_EQ(m.text,
                  "The selected procedure has been placed in the clipboard. Paste it in the desired place "
                  "in your project.");
        EXPECT_EQ(m.style, vb::vbOKOnly | vb::vbInformation | vb::vbSystemModal);
        EXPECT_EQ(m.title, "Ferngate");
    }
}

TEST(FernCopyCommand, ClipboardFailureShowsTheErrorBox) {
    vb::testing::ScriptedPorts ports;
    // With failEmpty set to 1, the clipboard call fails and the error box shows the
    // clipboard-empty description after one beep.
    ports.clipboard.failEmpty = 1;
    fern::CopyCommand("x");
    EXPECT_EQ(ports.system.beeps, 1);
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_EQ(ports.messageBox.shown[0].text, vb::errorDescription(vb::errClipboardEmpty));
    EXPECT_EQ(ports.messageBox.shown[0].style, vb::vbOKOnly | vb::vbCritical);
}

// ---- Command-line forms ----------------------------------------------------------------------

TEST(FernCli, ListAndShowOutput) {
    // A null `entry` runs the list form. An `error` of zero expects success; any other value
    // expects exit status 1 and that error's description followed by LF in `err`.
    struct Case {
        const char* file;
        const char* entry; // null: --list
        bool allKinds;
        const char* out;
        int error;
    };
    // Entry names match in any case. An entry that is absent prints nothing and succeeds. Function
    // Unfinished keeps the two lines shown before input-past-end. cp1252.bas checks that é and ï
    // come out as UTF-8.
    const Case cases[] = {
        {"form1.frm", nullptr, false, "Declarations\nPrivate Sub Command1_Click()\nPrivate Sub Form_Load()\n",
         0},
        {"cp1252.bas", nullptr, false, "Declarations\nSub Café()\n", 0},
        {"class1.cls", nullptr, true,
         "Declarations\nFriend Function Shown() As String\nPrivate Sub Class_Initialize()\n"
         "Public Property Get Name() As String\nPublic Property Let Name(ByVal v As String)\n",
         0},
        {"missing.bas", nullptr, false, "", vb::errFileNotFound},
        {"form1.frm", "dEcLaRaTiOnS", false, "Option Explicit\r\nDim Counter As Integer\r\n\r\n", 0},
        {"cp1252.bas", "Sub Café()", false, "Sub Café()\r\n    s = \"naïve\"\r\nEnd Sub\r\n", 0},
        {"module1.bas", "Sub Absent()", false, "", 0},
        {"module1.bas", "Function Unfinished()", false, "Function Unfinished()\r\n    Unfinished = 0\r\n",
         vb::errInputPastEnd},
        {"attrlast.bas", "Declarations", false, "", 0},
        {"missing.bas", "Declarations", false, "", vb::errFileNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + (c.entry ? c.entry : "--list"));
        const QString path = dataPath(QString::fromLatin1(c.file));
        const fern::CliOutput r =
            c.entry ? fern::showEntry(path, QString::fromUtf8(c.entry), fern::ParserOptions{c.allKinds})
                    : fern::listEntries(path, fern::ParserOptions{c.allKinds});
        EXPECT_EQ(r.out, QByteArray(c.out));
        if (c.error) {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.err, vb::errorDescription(c.error).toUtf8() + '\n');
        } else {
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_TRUE(r.err.isEmpty());
        }
    }
}

} // namespace
