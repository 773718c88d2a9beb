#pragma once
// The suite's help files: plain UTF-8 text, topics by number.
//
//   ; a comment line (anywhere)
//   #TITLE Scrivane 1.0 Help        (before the first topic)
//   #CONTENTS 1                     (the contents topic; else the first topic)
//   @topic 1 Contents               (starts topic 1, titled "Contents")
//   #K first keyword; second keyword
//   Body text, kept as written; blank lines kept.
//   A link to another topic: [[50|Storing a fragment]].
//
// Directive names are read without regard to case. Leading and trailing blank lines of a body are
// dropped; the lines between are kept as written.
#include <QList>
#include <QString>
#include <QStringList>

namespace vb {

struct HelpLink {
    long topic = 0;
    QString label;
    qsizetype start = 0;  // position of the label in HelpTopic::plainText()
    qsizetype length = 0; // length of the label
};

struct HelpTopic {
    long number = 0;
    QString title;
    QStringList keywords;
    QString body; // as written, links in their [[N|label]] form, lines joined with '\n'
    int line = 0; // line of its "@topic" in the file, for messages

    // The body with each link shown as its label.
    QString plainText() const;
    QList<HelpLink> links() const;
};

struct HelpKeywordHit {
    QString keyword;
    long topic = 0;
    QString title; // of the topic
};

class HelpFile {
public:
    // Reads and parses a help file. A missing file raises 53 (76 for a missing folder); a file that
    // is not a help file of this format raises 5 with a description naming the file and line.
    static HelpFile load(const QString& path);
    static HelpFile parse(const QByteArray& bytes, const QString& name = {});

    // The file name as given to load() (or the name given to parse()).
    const QString& path() const { return path_; }
    // "#TITLE"; empty when the file gives none.
    const QString& title() const { return title_; }
    // The contents topic: "#CONTENTS" or the first topic.
    long contentsTopic() const { return contents_; }

    const HelpTopic* topic(long number) const;                 // null when the file has no such topic
    const QList<HelpTopic>& topics() const { return topics_; } // in file order

    // Every keyword with its topic, sorted without regard to case.
    QList<HelpKeywordHit> keywordIndex() const;
    // Keywords equal to `key` (whole) or containing it (partial), without regard to case. An
    // empty key matches nothing whole and everything partially.
    QList<HelpKeywordHit> findKeyword(const QString& key, bool partial) const;

private:
    QString path_;
    QString title_;
    long contents_ = 0;
    QList<HelpTopic> topics_;
};

// Finds a help file the way callers name it: as given, then with '\' taken as the folder separator,
// then with the file name matched without regard to case ("SCRIV1.HLP" finds "scriv1.hlp").
// Returns the path to open (the given one when nothing is found, so the error names it).
QString resolveHelpPath(const QString& path);

} // namespace vb
