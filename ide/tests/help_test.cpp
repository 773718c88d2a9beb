// The host's Help menu: its help file against the command table and the command line, and F1 in a
// code window picking the topic of the keyword at the caret.
#include "ide/core/cli.h"
#include "ide/tests/ide_test_support.h"
#include "ide/windows/code_window.h"
#include "ide/windows/ide_actions.h"
#include "ide/windows/ide_help.h"
#include "ide/windows/options_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QKeySequence>
#include <QMenu>
#include <QRegularExpression>
#include <QTextBlock>

using namespace ide;
using ide::testing::IdeWindowTest;

namespace {

vb::HelpFile hostHelp() {
    return vb::HelpFile::load(qEnvironmentVariable("IDE_HELP_FILE"));
}

} // namespace

// Every command of the table is explained, with its caption and its key, in its menu's topic; every
// link leads somewhere; the command-line topic names every option that --help names.
TEST_F(IdeWindowTest, HelpFileExplainsEveryCommandAndOption) {
    const vb::HelpFile help = hostHelp();
    EXPECT_EQ(help.title(), QStringLiteral("vbide Help"));
    for (QAction* action : main->actions()->all()) {
        const QString name = action->objectName();
        const long topic = commandTopic(name);
        ASSERT_GT(topic, 0) << qPrintable(name);
        const vb::HelpTopic* t = help.topic(topic);
        ASSERT_TRUE(t) << qPrintable(name);
        const QString text = t->plainText();
        EXPECT_TRUE(text.contains(QString(action->text()).remove(u'&'))) << qPrintable(name);
        const QString keys = action->shortcut().toString(QKeySequence::PortableText);
        EXPECT_TRUE(text.contains(keys)) << qPrintable(name) << " " << qPrintable(keys);
    }
    for (const vb::HelpTopic& t : help.topics()) {
        for (const vb::HelpLink& link : t.links()) {
            EXPECT_TRUE(help.topic(link.topic)) << t.number << " links to " << link.topic;
        }
    }

    const vb::HelpTopic* commandLine =
        help.findKeyword(QStringLiteral("command line"), false).isEmpty()
            ? nullptr
            : help.topic(help.findKeyword(QStringLiteral("command line"), false)[0].topic);
    ASSERT_TRUE(commandLine);
    const QRegularExpression option(QStringLiteral("--[a-z-]+"));
    for (auto it = option.globalMatch(QString::fromLatin1(kUsage)); it.hasNext();) {
        const QString o = it.next().captured();
        EXPECT_TRUE(commandLine->plainText().contains(o)) << qPrintable(o);
    }

    // The Help menu shows the commands, F1 on Contents.
    QMenu* menu = main->findChild<QMenu*>(QStringLiteral("mnuHelp"));
    ASSERT_TRUE(menu);
    QStringList lines;
    for (QAction* a : menu->actions())
        lines << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(lines, (QStringList{"&Contents", "&Search For Help On...", "-", "&About vbide..."}));
    EXPECT_EQ((*main->actions())["mnuHelpContents"]->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST(IdeHelpKeywords, TheWordAtTheCaretPicksItsTopic) {
    const vb::HelpFile help = hostHelp();
    const auto topicOf = [&](const char* keyword) { // its language topic ("Exit" is a menu's too)
        for (const vb::HelpKeywordHit& hit : help.findKeyword(QString::fromLatin1(keyword), false))
            if (hit.topic >= kLanguageTopics)
                return hit.topic;
        return -1L;
    };
    struct Case {
        const char* line;
        const char* caretBefore;  // the caret stands just before the first occurrence of this text
        int offset;               // characters further on
        const char* topicKeyword; // "" for none
    };
    const Case cases[] = {
        {"    Dim total As Long", "Dim", 0, "Dim"},
        {"    Dim total As Long", "Dim", 3, "Dim"}, // just after the word
        {"    dim total As Long", "dim", 1, "Dim"}, // any case
        {"    Select Case n", "Case", 2, "Select Case"},
        {"    Case Else", "Else", 0, "Select Case"}, // "Case Else" before "Else" alone
        {"    End If", "End", 0, "If"},
        {"End Sub", "Sub", 0, "Sub"},
        {"    Exit Sub", "Sub", 1, "Exit"},
        {"On Error Resume Next", "Error", 0, "On Error"},
        {"On Error Resume Next", "Next", 0, "Resume"},
        {"Private Declare Function GetTickCount Lib \"kernel32\" () As Long", "Function", 0, "Declare"},
        {"    For i = 1 To 10", "For", 0, "For"},
        {"Private Sub cmdOK_Click()", "Sub", 0, "Sub"},
        {"    total = total + 1", "total", 0, ""},   // not a keyword
        {"    MsgBox \"If you Dim\"", "Dim", 0, ""}, // in a string
        {"    x = 1 ' Dim it first", "Dim", 0, ""},  // in a comment
        {"    Dim total As Long", "    ", 0, ""},    // on blanks
        {"    Load Form", "Form", 0, ""},            // a menu's keyword is no language topic
    };
    for (const Case& c : cases) {
        const QString line = QString::fromLatin1(c.line);
        const int column = int(line.indexOf(QString::fromLatin1(c.caretBefore))) + c.offset;
        const long expected = *c.topicKeyword ? topicOf(c.topicKeyword) : 0;
        ASSERT_NE(expected, -1) << c.topicKeyword;
        EXPECT_EQ(keywordTopic(help, line, column), expected) << c.line << " @" << column;
    }
    EXPECT_EQ(keywordTopic(help, QStringLiteral("Dim"), 99), 0); // beyond the line
}

// F1 (the Contents command) in a code window asks the viewer for the keyword's topic; on a word with
// none, or from another window, for the contents.
TEST_F(IdeWindowTest, F1InACodeWindowOpensTheKeywordsTopic) {
    openNested();
    auto* help = dynamic_cast<IdeHelp*>(main->findChild<QObject*>(QStringLiteral("ideHelp")));
    ASSERT_TRUE(help);
    help->setHelpFile(qEnvironmentVariable("IDE_HELP_FILE"));
    CodeWindow* w = main->openCodeWindow(main->project()->component(QStringLiteral("modA")));
    ASSERT_TRUE(w);
    QTextCursor caret(w->editor()->document()->findBlockByNumber(2)); // "Public Sub Main()"
    caret.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 8);
    w->editor()->setTextCursor(caret);

    help->contents(w->editor());
    ASSERT_EQ(ports.help.calls.size(), 1);
    EXPECT_EQ(ports.help.calls[0].file, qEnvironmentVariable("IDE_HELP_FILE"));
    EXPECT_EQ(ports.help.calls[0].command, unsigned(vb::HELP_CONTEXT));
    EXPECT_EQ(ports.help.calls[0].data, hostHelp().findKeyword(QStringLiteral("Sub"), false).value(0).topic);
    EXPECT_TRUE(ports.help.calls[0].labels.isEmpty()); // the host's viewer speaks the platform's language

    caret.movePosition(QTextCursor::EndOfBlock); // after "Main()": no word
    w->editor()->setTextCursor(caret);
    help->contents(w->editor());
    help->contents(main.get());
    ASSERT_EQ(ports.help.calls.size(), 3);
    for (int i : {1, 2})
        EXPECT_EQ(ports.help.calls[i].command, unsigned(vb::HELP_FINDER)) << i;

    (*main->actions())["mnuHelpSearch"]->trigger();
    ASSERT_EQ(ports.help.calls.size(), 4);
    EXPECT_EQ(ports.help.calls[3].command, unsigned(vb::HELP_PARTIALKEY));
    EXPECT_TRUE(ports.help.calls[3].key.isEmpty());
}

// The Options dialog's Help button opens its topic, which explains each tab and each check box of
// the dialog by its caption.
TEST_F(IdeWindowTest, TheOptionsDialogsHelpButtonOpensItsTopic) {
    auto* help = dynamic_cast<IdeHelp*>(main->findChild<QObject*>(QStringLiteral("ideHelp")));
    ASSERT_TRUE(help);
    help->setHelpFile(qEnvironmentVariable("IDE_HELP_FILE"));
    const vb::HelpFile file = hostHelp();
    const vb::HelpTopic* topic = file.topic(kOptionsTopic);
    ASSERT_TRUE(topic);
    QStringList captions;
    modal.then([&](QDialog* dialog) {
        auto* options = qobject_cast<OptionsDialog*>(dialog);
        if (!options)
            return int(QDialog::Rejected);
        for (int i = 0; i < options->tabs()->count(); ++i)
            captions << options->tabs()->tabText(i);
        for (QAbstractButton* box : options->findChildren<QCheckBox*>())
            captions << box->text();
        QTest::mouseClick(options->findChild<QPushButton*>(QStringLiteral("cmdHelp")), Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    ports.help.calls.clear();
    (*main->actions())["mnuToolsOptions"]->trigger();
    ASSERT_EQ(ports.help.calls.size(), 1);
    EXPECT_EQ(ports.help.calls[0].command, unsigned(vb::HELP_CONTEXT));
    EXPECT_EQ(ports.help.calls[0].data, kOptionsTopic);
    ASSERT_EQ(captions.size(), 5); // two tabs, three check boxes
    for (const QString& caption : captions)
        EXPECT_TRUE(topic->plainText().contains(QString(caption).remove(u'&'))) << qPrintable(caption);
}
