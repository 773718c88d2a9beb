/*
 * Parses help files and checks the model built from them. That model has numbered topics with
 * titles and bodies, a file title and a contents topic. Links in double brackets render as their
 * labels, with offsets into the plain text. A keyword index ignores case and is searched whole or
 * partly. Missing or damaged files raise errors, and resolveHelpPath maps backslashed, differently
 * cased paths onto the real file.
 */
#include "platform/core/helpfile.h"
#include "platform/core/vberror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vb;

namespace {
// Test files sit under help/ in the folder named by the VBSUITE_TESTDATA environment variable.
QString fixture(const char* name) {
    return QDir(qEnvironmentVariable("VBSUITE_TESTDATA"))
        .filePath(QStringLiteral("help/") + QString::fromLatin1(name));
}

// Returns the number of the VbError that f throws, or 0, and copies its description into
// *description when a pointer is given.
int errorOf(const std::function<void()>& f, QString* description = nullptr) {
    try {
        f();
    } catch (const VbError& e) {
        if (description)
            *description = e.description();
        return e.number();
    }
    return 0;
}

TEST(HelpFile, ReadsTopicsTitleAndContents) {
    const HelpFile f = HelpFile::load(fixture("sample.hlp"));
    EXPECT_EQ(f.title(), QStringLiteral("Sample Tool Help"));
    EXPECT_EQ(f.contentsTopic(), 10);
    // topics() keeps the four topics with the first numbered 1, while topic() looks a number up
    // and gives nullptr for an absent one such as 2.
    ASSERT_EQ(f.topics().size(), 4);
    EXPECT_EQ(f.topics()[0].number, 1);
    ASSERT_NE(f.topic(50), nullptr);
    const HelpTopic& t = *f.topic(50);
    EXPECT_EQ(t.title, QStringLiteral("Storing a fragment"));
    // The comment is left out, the blank line inside is kept, surrounding blank lines dropped.
    EXPECT_EQ(t.body,
              QStringLiteral("First line.\n\nThird line after a blank one; [[not a link]] stays text."));
    EXPECT_EQ(f.topic(10008)->body, QStringLiteral("Shows the text that is on the clipboard."));
    EXPECT_EQ(f.topic(2), nullptr);
}

TEST(HelpFile, LinksShowAsTheirLabels) {
    const HelpFile f = HelpFile::load(fixture("sample.hlp"));
    const HelpTopic& t = *f.topic(1);
    // plainText replaces each [[number|label]] link by its label, and links() gives each target
    // with a start and length into that text; a link to an absent topic such as 99 is still
    // reported.
    const QString text = t.plainText();
    EXPECT_EQ(text, QStringLiteral("The tool keeps fragments.\nSee Storing a fragment and a missing topic."));
    const QList<HelpLink> links = t.links();
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0].topic, 50);
    EXPECT_EQ(text.mid(links[0].start, links[0].length), QStringLiteral("Storing a fragment"));
    EXPECT_EQ(links[1].topic, 99);
    EXPECT_EQ(text.mid(links[1].start, links[1].length), QStringLiteral("a missing topic"));
    EXPECT_TRUE(f.topic(50)->links().isEmpty()); // "[[not a link]]" has no number
}

TEST(HelpFile, UnclosedLinksInADamagedBodyStayPlainText) {
    // Each unclosed "[[" once made the reader search to the end of the body: a few hundred
    // kilobytes of them froze the viewer for minutes.
    const QByteArray body = QByteArray("[[").repeated(200000);
    const HelpFile f = HelpFile::parse("@topic 1 T\n" + body + "\n[[7|ok]] [[ 8 ]]\n");
    const HelpTopic& t = *f.topic(1);
    EXPECT_EQ(t.plainText(), QString::fromLatin1(body) + QStringLiteral("\nok 8"));
    const QList<HelpLink> links = t.links();
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0].topic, 7);
    EXPECT_EQ(links[1].topic, 8);
    // Unclosed brackets count as text, so the second link starts after the 400000-character body,
    // the newline, "ok" and a space: body.size() + 4. "[[ 8 ]]" has no label and shows its trimmed
    // number.
    EXPECT_EQ(links[1].start, body.size() + 4);
}

TEST(HelpFile, KeywordSearchWholeAndPartialIgnoresCase) {
    const HelpFile f = HelpFile::load(fixture("sample.hlp"));
    struct Case {
        const char* key;
        bool partial;
        QList<long> topics;
    } cases[] = {
        {"store", false, {50}},       {"STORE", false, {50}}, {"stor", false, {}},
        {"stor", true, {50, 50}}, // "store" and "storing fragments"
        {"fragment", true, {50, 50}}, {"INTRO", true, {1}},   {"", false, {}},
        {"nothing", true, {}},
    };
    for (const Case& c : cases) {
        QList<long> got;
        for (const HelpKeywordHit& h : f.findKeyword(QString::fromLatin1(c.key), c.partial))
            got.append(h.topic);
        EXPECT_EQ(got, c.topics) << c.key << (c.partial ? " partial" : " whole");
    }
    // Only partial search turns an empty key into a match for all six index entries; the
    // whole-word row above finds none.
    EXPECT_EQ(f.findKeyword(QString(), true).size(), 6); // everything
    // The index is sorted without regard to case.
    EXPECT_EQ(f.keywordIndex().first().keyword, QStringLiteral("contents"));
    EXPECT_EQ(f.keywordIndex()[1].keyword, QStringLiteral("Fragment"));
}

TEST(HelpFile, ContentsDefaultsToTheFirstTopicAndAcceptsCrLf) {
    // The UTF-8 byte order mark is skipped, @TOPIC and #k are accepted in any case and CR before
    // LF is dropped; with no #CONTENTS line the contents topic is the first one, 7.
    const HelpFile f = HelpFile::parse("\xEF\xBB\xBF@TOPIC 7 Only\r\n#k one\r\nBody\r\n");
    EXPECT_EQ(f.contentsTopic(), 7);
    EXPECT_EQ(f.topic(7)->keywords, QStringList{QStringLiteral("one")});
    EXPECT_EQ(f.topic(7)->body, QStringLiteral("Body"));
}

TEST(HelpFile, MissingFileRaises53And76) {
    QTemporaryDir dir;
    // A missing file in an existing folder raises 53, and a path through a missing folder raises
    // 76.
    EXPECT_EQ(errorOf([&] { HelpFile::load(dir.filePath(QStringLiteral("none.hlp"))); }), 53);
    EXPECT_EQ(errorOf([&] { HelpFile::load(dir.filePath(QStringLiteral("no/such/none.hlp"))); }), 76);
    EXPECT_NE(errorOf([&] { HelpFile::load(dir.path()); }), 0); // a folder is no help file
}

TEST(HelpFile, DamagedContentRaisesAClearError) {
    struct Case {
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"", "no \"@topic\""},
        {"; only a comment\n#TITLE x\n", "no \"@topic\""},
        {"stray text\n@topic 1 A\n", "line 1"},
        {"#K early\n@topic 1 A\n", "keywords come before"},
        {"@topic x Bad\n", "needs a topic number"},
        {"@topic\n", "needs a topic number"},
        {"@topic 1 A\n@topic 1 B\n", "topic 1 appears twice"},
        {"#CONTENTS 9\n@topic 1 A\n", "contents topic 9"},
        {"#CONTENTS nine\n@topic 1 A\n", "#CONTENTS"},
        {QByteArray("@topic 1 A\nbin\0ary\n", 20), "binary"},
        {"@topic 1 A\n\xff\xfe bad utf-8\n", "UTF-8"},
    };
    // Every damaged input raises 5, and its description must name both the fault and the file name
    // given to parse.
    for (const Case& c : cases) {
        QString description;
        EXPECT_EQ(errorOf([&] { HelpFile::parse(c.bytes, QStringLiteral("bad.hlp")); }, &description), 5)
            << c.says;
        EXPECT_TRUE(description.contains(QString::fromUtf8(c.says))) << description.toStdString();
        EXPECT_TRUE(description.contains(QStringLiteral("bad.hlp"))) << description.toStdString();
    }
}

TEST(HelpFile, ResolvesBackslashesAndLetterCase) {
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("scriv1.hlp")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("@topic 1 A\n");
    f.close();
    const QString expected = dir.filePath(QStringLiteral("scriv1.hlp"));
    // Backslashes become separators and case is matched against the existing file, so both
    // spellings resolve to its real name; with no matching file the path comes back unchanged.
    EXPECT_EQ(resolveHelpPath(dir.path() + QStringLiteral("\\SCRIV1.HLP")), expected);
    EXPECT_EQ(resolveHelpPath(dir.filePath(QStringLiteral("Scriv1.Hlp"))), expected);
    const QString missing = dir.filePath(QStringLiteral("other.hlp"));
    EXPECT_EQ(resolveHelpPath(missing), missing);
    EXPECT_EQ(HelpFile::load(resolveHelpPath(dir.path() + QStringLiteral("\\SCRIV1.HLP"))).topics().size(),
              1);
}

} // namespace
