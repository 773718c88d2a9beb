// The help engine stand-in: the viewer window per help file, its commands and the pop-up.
#include "platform/qt/helpviewer.h"
#include "platform/qt/qt_ports.h"
#include "platform/testing/scripted_ports.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace vb;
using namespace vb::testing;

namespace {

QString fixture() {
    return QDir(qEnvironmentVariable("VBSUITE_TESTDATA")).filePath(QStringLiteral("help/sample.hlp"));
}

void deliverDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class HelpEngineTest : public ::testing::Test {
protected:
    void TearDown() override {
        help.winHelp(HelpRequest{0, QString(), HELP_QUIT, 0, {}});
        deliverDeletes();
    }
    bool call(unsigned command, qint64 data = 0, const QString& key = {}, const QString& file = fixture()) {
        return help.winHelp(HelpRequest{0, file, command, data, key});
    }
    ScriptedPorts scripted; // the message boxes the engine shows
    QtHelp help;
};

TEST_F(HelpEngineTest, ContextShowsTheTopicInOneReusedWindow) {
    ASSERT_TRUE(call(HELP_CONTEXT, 50));
    QPointer<HelpViewer> v = help.viewerFor(fixture());
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Sample Tool Help"));
    EXPECT_EQ(v->currentTopic(), 50);
    EXPECT_EQ(v->currentTitle(), QStringLiteral("Storing a fragment"));
    EXPECT_TRUE(v->browser()->toPlainText().contains(QStringLiteral("Storing a fragment")));
    EXPECT_TRUE(v->browser()->toPlainText().contains(QStringLiteral("Third line after a blank one")));

    ASSERT_TRUE(call(HELP_CONTENTS));
    EXPECT_EQ(help.viewerFor(fixture()), v.data()); // the same window
    EXPECT_EQ(v->currentTopic(), 10);
    EXPECT_EQ(help.viewers().size(), 1);

    // A link goes to its topic; Back returns.
    emit v->browser()->anchorClicked(QUrl(QStringLiteral("topic:1")));
    EXPECT_EQ(v->currentTopic(), 1);
    EXPECT_TRUE(v->backAction()->isEnabled());
    v->backAction()->trigger();
    EXPECT_EQ(v->currentTopic(), 10);
    v->backAction()->trigger();
    EXPECT_EQ(v->currentTopic(), 50);
    EXPECT_FALSE(v->backAction()->isEnabled());

    // A topic the file lacks: the window says so, the call reports failure, nothing crashes.
    EXPECT_FALSE(call(HELP_CONTEXT, 4242));
    EXPECT_TRUE(v->browser()->toPlainText().contains(QStringLiteral("no topic 4242")));
    EXPECT_TRUE(scripted.messageBox.shown.isEmpty());
}

TEST_F(HelpEngineTest, FinderTabAndKeywordCommands) {
    ASSERT_TRUE(call(HELP_TAB, 1));
    HelpViewer* v = help.viewerFor(fixture());
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->tabs()->isHidden());
    EXPECT_EQ(v->tabs()->currentIndex(), 1);
    EXPECT_EQ(v->currentTopic(), 10); // the contents topic beside it

    ASSERT_TRUE(call(HELP_FINDER));
    EXPECT_EQ(v->tabs()->currentIndex(), 0);
    EXPECT_EQ(v->contentsList()->count(), 4);

    ASSERT_TRUE(call(HELP_PARTIALKEY, 0, QStringLiteral("stor")));
    EXPECT_EQ(v->tabs()->currentIndex(), 1);
    EXPECT_EQ(v->searchEdit()->text(), QStringLiteral("stor"));
    EXPECT_EQ(v->searchResults()->count(), 2);

    ASSERT_TRUE(call(HELP_PARTIALKEY)); // the search tab with every keyword
    EXPECT_EQ(v->searchResults()->count(), 6);

    ASSERT_TRUE(call(HELP_KEY, 0, QStringLiteral("STORE"))); // one topic: shown at once
    EXPECT_EQ(v->currentTopic(), 50);

    ASSERT_TRUE(call(HELP_SETCONTENTS, 1)); // Contents shows topic 1 from now on
    ASSERT_TRUE(call(HELP_CONTENTS));
    EXPECT_EQ(v->currentTopic(), 1);

    // Typing in the search box narrows the list; picking a hit shows its topic.
    v->searchEdit()->clear();
    QTest::keyClicks(v->searchEdit(), QStringLiteral("intro"));
    ASSERT_EQ(v->searchResults()->count(), 1);
    QTest::keyClick(v->searchEdit(), Qt::Key_Return);
    EXPECT_EQ(v->currentTopic(), 1);
}

TEST_F(HelpEngineTest, QuitClosesTheFilesViewer) {
    ASSERT_TRUE(call(HELP_CONTEXT, 1));
    QPointer<HelpViewer> v = help.viewerFor(fixture());
    ASSERT_TRUE(v);
    ASSERT_TRUE(call(HELP_QUIT));
    deliverDeletes();
    EXPECT_FALSE(v);
    EXPECT_EQ(help.viewerFor(fixture()), nullptr);
    ASSERT_TRUE(call(HELP_CONTEXT, 1)); // opens again afterwards
    EXPECT_NE(help.viewerFor(fixture()), nullptr);
}

TEST_F(HelpEngineTest, MissingOrDamagedFileShowsAClearMessage) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("SCRIV1.HLP"));
    EXPECT_FALSE(call(HELP_CONTENTS, 0, {}, missing));
    ASSERT_EQ(scripted.messageBox.shown.size(), 1);
    EXPECT_EQ(scripted.messageBox.shown[0].text,
              QStringLiteral("Cannot find the help file \"%1\".").arg(missing));
    EXPECT_TRUE(help.viewers().isEmpty());

    QFile bad(dir.filePath(QStringLiteral("bad.hlp")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a help file\n");
    bad.close();
    EXPECT_FALSE(call(HELP_CONTEXT, 1, {}, bad.fileName()));
    EXPECT_FALSE(call(HELP_CONTEXTPOPUP, 1, {}, bad.fileName()));
    ASSERT_EQ(scripted.messageBox.shown.size(), 3);
    EXPECT_TRUE(scripted.messageBox.shown[1].text.contains(QStringLiteral("damaged")));
}

TEST_F(HelpEngineTest, FileNamedWithBackslashAndOtherCaseIsFound) {
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(fixture(), dir.filePath(QStringLiteral("scriv1.hlp"))));
    EXPECT_TRUE(call(HELP_CONTEXT, 50, {}, dir.path() + QStringLiteral("\\SCRIV1.HLP")));
    EXPECT_TRUE(scripted.messageBox.shown.isEmpty());
}

TEST_F(HelpEngineTest, PopupShowsTheTopicTextAndClosesOnEscOrClick) {
    ASSERT_TRUE(call(HELP_CONTEXTPOPUP, 10008));
    QPointer<HelpPopup> p = help.popup();
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->text(), QStringLiteral("Shows the text that is on the clipboard."));
    EXPECT_TRUE(help.viewers().isEmpty()); // a pop-up opens no viewer
    QTest::keyClick(p.data(), Qt::Key_Escape);
    deliverDeletes();
    EXPECT_FALSE(p);

    ASSERT_TRUE(call(HELP_CONTEXTPOPUP, 0)); // no topic set for the control
    p = help.popup();
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->text().isEmpty());
    QTest::mouseClick(p.data(), Qt::LeftButton);
    deliverDeletes();
    EXPECT_FALSE(p);
}

TEST_F(HelpEngineTest, TopicsKeepTheirLineBreaksAndOpenOverTheAskingWindow) {
    // Lines wrapped by hand at 76 columns, as the suite's help files are.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("wrapped.hlp"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray line = QByteArray("Scrivane keeps libraries of code fragments: pieces of Basic code that you ");
    f.write("@topic 1 Contents\n" + line + "\n" + line + "\n\n" + line + "\nshort\n");
    f.close();

    QWidget owner;
    owner.setGeometry(0, 0, 300, 200);
    owner.show();
    ASSERT_TRUE(help.winHelp(HelpRequest{WindowHandle(owner.winId()), file, HELP_CONTENTS, 0, {}}));
    HelpViewer* v = help.viewerFor(file);
    ASSERT_TRUE(v);
    QApplication::processEvents();

    // Each line of the file is one line on screen: none is wrapped again.
    QTextDocument* doc = v->browser()->document();
    doc->adjustSize();
    int shownLines = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        ASSERT_TRUE(b.layout());
        EXPECT_EQ(b.layout()->lineCount(), b.text().count(QChar::LineSeparator) + 1) << qPrintable(b.text());
        shownLines += b.layout()->lineCount();
    }
    EXPECT_GE(shownLines, 6); // the title and the five lines of the body
    EXPECT_EQ(v->browser()->horizontalScrollBar()->maximum(), 0) << "the window is wide enough for a line";

    // Nearer the window that asked than the middle of the screen.
    const QPoint asked = owner.frameGeometry().center();
    const QPoint middle = v->screen()->availableGeometry().center();
    EXPECT_LT((v->frameGeometry().center() - asked).manhattanLength(), (middle - asked).manhattanLength());
}

TEST_F(HelpEngineTest, HelpOnHelpNeedsNoFile) {
    ASSERT_TRUE(help.winHelp(HelpRequest{0, QString(), HELP_HELPONHELP, 0, {}}));
    ASSERT_EQ(help.viewers().size(), 1);
    EXPECT_EQ(help.viewers().first()->windowTitle(), QStringLiteral("How to Use Help"));
    EXPECT_TRUE(help.viewers().first()->currentText().contains(QStringLiteral("Back")));
    EXPECT_TRUE(scripted.messageBox.shown.isEmpty());
}

// A module that speaks another language hands its texts with each request: its viewer shows
// them, a viewer of another file keeps the platform's, and a request without texts changes none.
TEST_F(HelpEngineTest, ViewerSpeaksTheLanguageOfTheModuleThatAsks) {
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("other.hlp"));
    ASSERT_TRUE(QFile::copy(fixture(), other));
    const QMap<int, QString> french = {{hvlContents, QStringLiteral("&Sommaire")},
                                       {hvlSearch, QStringLiteral("&Rechercher")},
                                       {hvlBack, QStringLiteral("&Précédent")},
                                       {hvlContentsTab, QStringLiteral("Sommaire")},
                                       {hvlSearchTab, QStringLiteral("Rechercher")},
                                       {hvlSearchPrompt, QStringLiteral("Tapez les premières lettres :")},
                                       {hvlTopicNotFound, QStringLiteral("Pas de rubrique %2 dans « %1 ».")}};
    HelpRequest asked{0, fixture(), HELP_TAB, 1, {}};
    asked.labels = french;
    ASSERT_TRUE(help.winHelp(asked));
    ASSERT_TRUE(help.winHelp(HelpRequest{0, other, HELP_TAB, 1, {}}));
    HelpViewer* fr = help.viewerFor(fixture());
    HelpViewer* en = help.viewerFor(other);
    ASSERT_TRUE(fr && en);

    struct Shown {
        QString contents, search, back, contentsTab, searchTab, prompt;
    };
    const auto shown = [](HelpViewer* v) {
        return Shown{v->contentsAction()->text(), v->searchAction()->text(), v->backAction()->text(),
                     v->tabs()->tabText(0),       v->tabs()->tabText(1),      v->searchPrompt()->text()};
    };
    const Shown f = shown(fr);
    EXPECT_EQ(f.contents, QStringLiteral("&Sommaire"));
    EXPECT_EQ(f.search, QStringLiteral("&Rechercher"));
    EXPECT_EQ(f.back, QStringLiteral("&Précédent"));
    EXPECT_EQ(f.contentsTab, QStringLiteral("Sommaire"));
    EXPECT_EQ(f.searchTab, QStringLiteral("Rechercher"));
    EXPECT_EQ(f.prompt, QStringLiteral("Tapez les premières lettres :"));
    const Shown e = shown(en);
    EXPECT_EQ(e.contents, QStringLiteral("&Contents"));
    EXPECT_EQ(e.back, QStringLiteral("&Back"));
    EXPECT_EQ(e.searchTab, QStringLiteral("Search"));

    // A text the module does not give is the platform's; the note of a missing topic is its own.
    EXPECT_EQ(fr->label(hvlHelp), QStringLiteral("Help"));
    EXPECT_FALSE(call(HELP_CONTEXT, 4242));
    EXPECT_TRUE(fr->browser()->toPlainText().contains(QStringLiteral("Pas de rubrique 4242")));

    // The host's own request for the same file (F1 on the add-in's menu line) keeps the French.
    EXPECT_TRUE(call(HELP_CONTEXT, 50));
    EXPECT_EQ(fr->contentsAction()->text(), QStringLiteral("&Sommaire"));
}

} // namespace
