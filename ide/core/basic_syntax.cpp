/*
 * Scans Basic source for highlighting and navigation. scanLine splits one line into comment,
 * string and keyword spans. Through LineCarry it reports whether a trailing continuation carries a
 * statement or a comment onto the next line, which the caller passes back as in for that line.
 * Keyword tests go through a binary search of a sorted lower-case table, and keywordSpelling gives
 * the canonical capitals. findProcedures lists each procedure header's object, name and End line,
 * and procedureAtLine maps a line number onto that list.
 */
#include "ide/core/basic_syntax.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>
#include <cstring>

namespace ide {

namespace {

// Sorted, lower case, for a binary search without building a string per word.
constexpr std::array<const char*, 115> kKeywords = {
    "alias",    "and",       "any",         "append",   "as",        "attribute", "base",     "binary",
    "boolean",  "byref",     "byte",        "byval",    "call",      "case",      "close",    "compare",
    "const",    "currency",  "date",        "declare",  "defbool",   "defint",    "deflng",   "defstr",
    "dim",      "do",        "double",      "each",     "else",      "elseif",    "empty",    "end",
    "enum",     "eqv",       "erase",       "error",    "event",     "exit",      "explicit", "false",
    "for",      "friend",    "function",    "get",      "global",    "gosub",     "goto",     "if",
    "imp",      "implements","in",          "input",    "integer",   "is",        "let",      "lib",
    "like",     "line",      "lock",        "long",     "loop",      "lset",      "me",       "mod",
    "new",      "next",      "not",         "nothing",  "null",      "object",    "on",       "open",
    "option",   "optional",  "or",          "output",   "paramarray","preserve",  "print",    "private",
    "property", "public",    "put",         "raiseevent","random",   "read",      "redim",    "rem",
    "resume",   "return",    "rset",        "seek",     "select",    "set",       "shared",   "single",
    "static",   "step",      "stop",        "string",   "sub",       "then",      "to",       "true",
    "type",     "typeof",    "unlock",      "until",    "variant",   "wend",      "while",    "with",
    "withevents","write",    "xor"};

// Keywords whose spelling is not their first letter capitalised.
constexpr std::array<const char*, 16> kInnerCapitals = {
    "ByRef", "ByVal", "DefBool", "DefInt", "DefLng", "DefStr", "ElseIf", "GoSub",
    "GoTo",  "LSet",  "ParamArray", "RaiseEvent", "ReDim", "RSet", "TypeOf", "WithEvents"};

// Any Unicode letter can start a name; a digit or underscore cannot.
bool identStart(QChar c) {
    return c.isLetter();
}
bool identPart(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

bool isKeyword(QStringView word) {
    // Words outside 2 to 11 characters are rejected before folding, which also keeps lower (twelve
    // chars, one for the NUL) from overflowing.
    if (word.size() < 2 || word.size() > 11)
        return false;
    char lower[12] = {};
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = word[i].unicode();
        // The table is ASCII, so any wider character rules the word out.
        if (c > 127)
            return false;
        // Only A–Z is folded: 'D' (68) becomes 'd' (100); digits and underscores pass through
        // unchanged.
        lower[i] = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    // Relies on kKeywords being sorted under strcmp; a new keyword must be inserted in its place
    // and the array's size changed.
    return std::binary_search(kKeywords.begin(), kKeywords.end(), lower,
                              [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
}

QString keywordSpelling(QStringView word) {
    if (!isKeyword(word))
        return {};
    // Spellings with inner capitals come from their table; any other keyword gets a leading
    // capital, so "wEnD" becomes "Wend".
    for (const char* spelled : kInnerCapitals)
        if (word.compare(QLatin1String(spelled), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(spelled);
    QString out = word.toString().toLower();
    out[0] = out[0].toUpper();
    return out;
}

// For a line that opens a procedure, returns its closing line: "Private Property Get Name"
// captures "Property" and gives "End Property", and "sub x" gives "End Sub". Any other line gives
// an empty string.
QString procedureEnd(const QString& line) {
    static const QRegularExpression header(
        QStringLiteral("^\\s*(?:(?:Public|Private|Friend|Static)\\s+)*(Sub|Function|Property)\\s+(?:(?:Get|Let|Set)\\s+)?"
                       "[A-Za-z][A-Za-z0-9_]*"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = header.match(line);
    return m.hasMatch() ? QStringLiteral("End ") + keywordSpelling(m.captured(1)) : QString();
}

// True when the last non-blank character is an underscore that starts the line or follows a space
// or tab: "a = b _ " continues, "my_" does not.
bool continuesOnNextLine(QStringView line) {
    qsizetype end = line.size();
    while (end > 0 && (line[end - 1] == QLatin1Char(' ') || line[end - 1] == QLatin1Char('\t')))
        --end;
    return end > 0 && line[end - 1] == QLatin1Char('_') &&
           (end == 1 || line[end - 2] == QLatin1Char(' ') || line[end - 2] == QLatin1Char('\t'));
}

QList<SyntaxSpan> scanLine(QStringView line) {
    return scanLine(line, LineCarry::None);
}

QList<SyntaxSpan> scanLine(QStringView line, LineCarry in, LineCarry* out) {
    QList<SyntaxSpan> spans;
    const int n = int(line.size());
    // Set before scanning; Statement is changed to Comment at the end when the continued line
    // closes in a comment.
    if (out)
        *out = !continuesOnNextLine(line) ? LineCarry::None
               : in == LineCarry::Comment ? LineCarry::Comment
                                          : LineCarry::Statement; // a Comment if the line ends in one
    // A comment continued from the line above covers this whole line.
    if (in == LineCarry::Comment) {
        if (n > 0)
            spans.append({SyntaxSpan::Comment, 0, n});
        return spans;
    }
    bool statementStart = in == LineCarry::None; // Rem is a comment only where a statement begins
    int i = 0;
    while (i < n) {
        const QChar c = line[i];
        if (c == QLatin1Char('\'')) {
            spans.append({SyntaxSpan::Comment, i, n - i});
            break;
        }
        if (c == QLatin1Char('"')) {
            // A doubled quote is an escaped quote inside the string; a string with no closing
            // quote runs to the end of the line.
            int j = i + 1;
            while (j < n) {
                if (line[j] == QLatin1Char('"')) {
                    if (j + 1 < n && line[j + 1] == QLatin1Char('"')) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            spans.append({SyntaxSpan::String, i, j - i});
            i = j;
            statementStart = false;
            continue;
        }
        if (identStart(c)) {
            int j = i + 1;
            while (j < n && identPart(line[j]))
                ++j;
            const QStringView word = line.mid(i, j - i);
            // A name right after a dot is a member ("Me.Print", "rs.Close"), not a keyword.
            const bool member = i > 0 && line[i - 1] == QLatin1Char('.');
            if (!member && isKeyword(word)) {
                // Rem counts as a comment only where a statement begins and when a blank or the
                // line's end follows it.
                if (statementStart && word.compare(QLatin1String("rem"), Qt::CaseInsensitive) == 0 &&
                    (j == n || line[j].isSpace())) {
                    spans.append({SyntaxSpan::Comment, i, n - i});
                    break;
                }
                spans.append({SyntaxSpan::Keyword, i, j - i});
            }
            i = j;
            statementStart = false;
            continue;
        }
        // A colon separates statements, so a Rem after it starts a comment again.
        if (c == QLatin1Char(':'))
            statementStart = true;
        else if (!c.isSpace())
            statementStart = false;
        ++i;
    }
    if (out && *out == LineCarry::Statement && !spans.isEmpty() && spans.last().kind == SyntaxSpan::Comment)
        *out = LineCarry::Comment;
    return spans;
}

QList<ProcedureEntry> findProcedures(const QString& code, const QStringList& objects) {
    static const QRegularExpression header(
        QStringLiteral("^\\s*(?:(?:Public|Private|Friend|Static)\\s+)*"
                       "(?:Sub|Function|Property\\s+(?:Get|Let|Set))\\s+([A-Za-z][A-Za-z0-9_]*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ending(QStringLiteral("^\\s*End\\s+(?:Sub|Function|Property)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    QSet<QString> known;
    for (const QString& o : objects)
        known.insert(o.toLower());
    QList<ProcedureEntry> list;
    int lineNumber = 0;
    qsizetype pos = 0;
    const qsizetype size = code.size();
    // Includes pos == size, so an empty last line after a final newline still gets its number.
    while (pos <= size) {
        qsizetype end = pos;
        while (end < size && code[end] != QLatin1Char('\n') && code[end] != QLatin1Char('\r'))
            ++end;
        const QStringView line = QStringView(code).mid(pos, end - pos);
        const auto match = header.match(line);
        if (match.hasMatch()) {
            const QString name = match.captured(1);
            // Event handlers split at the last underscore: with "Command1" among the objects,
            // "Command1_Click" gives object Command1 and name Click. Any other name goes under the
            // general object.
            const qsizetype underscore = name.lastIndexOf(QLatin1Char('_'));
            if (underscore > 0 && known.contains(name.left(underscore).toLower()))
                list.append({name.left(underscore), name.mid(underscore + 1), lineNumber});
            else
                list.append({QString::fromLatin1(kGeneralObject), name, lineNumber});
        } else if (!list.isEmpty() && list.last().endLine < 0 && ending.match(line).hasMatch()) {
            list.last().endLine = lineNumber;
        }
        if (end >= size)
            break;
        // CR LF, a lone CR or a lone LF each end one line.
        pos = end + (code[end] == QLatin1Char('\r') && end + 1 < size && code[end + 1] == QLatin1Char('\n') ? 2 : 1);
        ++lineNumber;
    }
    return list;
}

// Lines above the first header give -1.
qsizetype procedureAtLine(const QList<ProcedureEntry>& procedures, int line) {
    // Headers come in line order: the last one at or above the line.
    const auto after = std::partition_point(procedures.begin(), procedures.end(),
                                            [line](const ProcedureEntry& p) { return p.line <= line; });
    const qsizetype at = (after - procedures.begin()) - 1;
    if (at < 0)
        return -1;
    const ProcedureEntry& p = procedures[at];
    // A line past a procedure's End and before the next header, such as a blank between
    // procedures, is given to the next procedure.
    if (p.endLine >= 0 && line > p.endLine && at + 1 < procedures.size())
        return at + 1;
    return at;
}

} // namespace ide
