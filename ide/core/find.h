#pragma once
// Search and replace in code, as the host's Find and Replace ask it: the text to find, matched
// with or without regard to case, as a whole word only, or as a Basic Like pattern (* ? # [..]
// [!..]), forward or backward from a position, inside a range (a procedure, a module) or across
// the components of a project. It knows no windows and no Basic beyond word characters; the
// windows ask it and show what it finds. A match never runs across a line end.
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <optional>

namespace ide {

struct FindOptions {
    bool matchCase = false;
    bool wholeWord = false;   // letters, digits and "_" make a word
    bool usePattern = false;  // Basic Like wildcards
};

// What the user asked for in the Find or Replace dialog, kept for Find Next (F3) once it is closed.
enum class FindScope { Procedure, Module, Project };
enum class FindDirection { Up, Down, All }; // All goes down and wraps around
struct FindRequest {
    QString what;
    QString with; // the replacement, taken literally
    FindOptions options;
    FindDirection direction = FindDirection::All;
    FindScope scope = FindScope::Module;
};

struct FindMatch {
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const FindMatch&) const = default;
};

// Part of a text to search: [start, end); end -1 is the text's end.
struct FindRange {
    qsizetype start = 0;
    qsizetype end = -1;
};

// One search: what to find and how. An empty text, or a pattern with an unclosed "[", finds
// nothing (isValid() false).
class Finder {
public:
    Finder(const QString& what, const FindOptions& options);
    bool isValid() const { return valid_; }
    // Every match inside `range`, left to right, none overlapping.
    QList<FindMatch> findAll(const QString& text, FindRange range = {}) const;
    // The first match starting at or after `from` (backward: the last one ending at or before
    // `from`) inside `range`; with `wrap`, the search goes on from the other end of the range.
    std::optional<FindMatch> findNext(const QString& text, qsizetype from, bool backward = false,
                                      FindRange range = {}, bool wrap = true) const;
    // Replaces every match inside `range` by `with` (taken literally); the number replaced.
    int replaceAll(QString& text, const QString& with, FindRange range = {}) const;

private:
    QRegularExpression expression_;
    bool valid_ = false;
};

// The regular expression of a Basic Like pattern ("*" any run, "?" one character, "#" one digit,
// "[a-z]" one of, "[!a-z]" none of); no line end is matched. Empty when the pattern is malformed.
QString likePatternExpression(const QString& pattern);

// The procedure that holds `position` in `code`: from its header's line to the next header's line
// (blank and comment lines between two procedures go with the one above); before the first
// procedure, the declarations. A code without procedures is one range.
FindRange procedureRange(const QString& code, qsizetype position);

// The word (letters, digits, "_") at or just before `position` in `text`; empty when there is none.
FindMatch wordAt(const QString& text, qsizetype position);

// A match across a project: the component's name, its 1-based line and that line's text.
struct ProjectMatch {
    QString component;
    int line = 0;
    QString lineText;
    FindMatch match;      // in the component's code
    qsizetype column = 0; // of the match in its line, 0-based
    bool operator==(const ProjectMatch&) const = default;
};
struct SearchedCode {
    QString component;
    QString code; // lines ended by CR LF, a lone CR or LF
};
QList<ProjectMatch> findInProject(const QList<SearchedCode>& components, const Finder& finder);

} // namespace ide

// A project's matches are many (a common word: one for every use); the list grows by moving its
// memory rather than each match's strings.
Q_DECLARE_TYPEINFO(ide::FindMatch, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(ide::ProjectMatch, Q_RELOCATABLE_TYPE);
