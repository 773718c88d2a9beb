/*
 * Carries out the search behind Find and Replace. Finder turns the text sought into one regular
 * expression, escaped literally or translated from a Like pattern, with word-boundary lookarounds
 * and case folding as the options ask. findAll is the base for the other searches: findNext picks
 * one of its matches around a position, replaceAll rewrites them from last to first, and
 * findInProject runs it over each component and works out each match's line. procedureRange and
 * wordAt give the windows the range and the word to start a search from.
 */
#include "ide/core/find.h"

#include "ide/core/basic_syntax.h"

#include <algorithm>

namespace ide {

QString likePatternExpression(const QString& pattern) {
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('*')) {
            // "*" and "?" exclude CR and LF, so "a*b" becomes a[^\r\n]*b and never spans lines.
            out += QStringLiteral("[^\\r\\n]*");
        } else if (c == QLatin1Char('?')) {
            out += QStringLiteral("[^\\r\\n]");
        } else if (c == QLatin1Char('#')) {
            out += QStringLiteral("[0-9]");
        } else if (c == QLatin1Char('[')) {
            // A list runs to the first "]" after its "[". With no "]", the whole pattern gives an
            // empty expression, which the Finder treats as invalid.
            const qsizetype close = pattern.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                return {};
            QString list = pattern.mid(i + 1, close - i - 1);
            const bool negated = list.startsWith(QLatin1Char('!'));
            if (negated)
                list.remove(0, 1);
            QString members;
            for (const QChar m : list)
                members += m == QLatin1Char('-') ? QString(m) : QRegularExpression::escape(QString(m));
            if (members.isEmpty()) // "[]" matches nothing in Like: an empty text
                out += QString();
            else
                out += (negated ? QStringLiteral("[^\\r\\n") : QStringLiteral("[")) + members + QLatin1Char(']');
            // i lands on the "]", and the loop's ++i moves past it.
            i = close;
        } else {
            out += QRegularExpression::escape(QString(c));
        }
    }
    return out;
}

Finder::Finder(const QString& what, const FindOptions& options) {
    if (what.isEmpty())
        return;
    QString body = options.usePattern ? likePatternExpression(what) : QRegularExpression::escape(what);
    // An empty body comes from an unclosed "[" or from a pattern of only "[]". valid_ then stays
    // false, and every search finds nothing.
    if (body.isEmpty())
        return;
    // With Unicode properties, \w counts letters beyond ASCII as word characters. The group keeps
    // the lookarounds around the whole body.
    if (options.wholeWord)
        body = QStringLiteral("(?<![\\w])(?:") + body + QStringLiteral(")(?![\\w])");
    QRegularExpression::PatternOptions flags = QRegularExpression::UseUnicodePropertiesOption;
    if (!options.matchCase)
        flags |= QRegularExpression::CaseInsensitiveOption;
    expression_ = QRegularExpression(body, flags);
    valid_ = expression_.isValid();
}

namespace {
FindRange clamp(const QString& text, FindRange range) {
    // An end of -1, or one past the text, becomes the text's size; start is then clamped into [0,
    // end]. For example, {5, -1} on a 3-character text gives {3, 3}.
    const qsizetype end = range.end < 0 ? text.size() : std::min(range.end, text.size());
    return {std::clamp<qsizetype>(range.start, 0, end), end};
}
} // namespace

QList<FindMatch> Finder::findAll(const QString& text, FindRange range) const {
    QList<FindMatch> matches;
    if (!valid_)
        return matches;
    range = clamp(text, range);
    // Matched in the whole text, so a whole word at the range's edge sees its neighbours.
    auto it = expression_.globalMatch(text, range.start);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Matches come in order, so the first one ending past range.end ends the search. A match
        // that starts inside the range but ends outside it is dropped.
        if (m.capturedEnd() > range.end)
            break;
        // Zero-length matches, such as "*" on an empty line, are not reported.
        if (m.capturedLength() > 0)
            matches.append({m.capturedStart(), m.capturedLength()});
    }
    return matches;
}

std::optional<FindMatch> Finder::findNext(const QString& text, qsizetype from, bool backward, FindRange range,
                                          bool wrap) const {
    const QList<FindMatch> all = findAll(text, range);
    if (all.isEmpty())
        return std::nullopt;
    if (!backward) {
        for (const FindMatch& m : all)
            if (m.start >= from)
                return m;
        return wrap ? std::optional<FindMatch>(all.first()) : std::nullopt;
    }
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if (it->start + it->length <= from)
            return *it;
    return wrap ? std::optional<FindMatch>(all.last()) : std::nullopt;
}

int Finder::replaceAll(QString& text, const QString& with, FindRange range) const {
    const QList<FindMatch> all = findAll(text, range);
    // Works from last to first, so replacements that change the length leave the offsets of
    // earlier matches valid.
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        text.replace(it->start, it->length, with);
    return int(all.size());
}

namespace {
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Where each line of `text` starts (CR LF, a lone CR or LF end a line).
QList<qsizetype> lineStarts(const QString& text) {
    QList<qsizetype> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // CR LF ends a line once, at its LF; a lone CR or LF ends one each. "a\r\nb\rc" gives
        // starts 0, 3 and 5.
        if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && (i + 1 >= text.size() || text[i + 1] != QLatin1Char('\n'))))
            starts.append(i + 1);
    }
    return starts;
}
} // namespace

FindRange procedureRange(const QString& code, qsizetype position) {
    const QList<qsizetype> starts = lineStarts(code);
    FindRange range{0, code.size()};
    // With no object names, every procedure is taken alone. Headers at or before the position move
    // the start forward, and the first header after the position ends the range; a position before
    // the first header keeps start 0, the declarations.
    for (const ProcedureEntry& p : findProcedures(code, {})) {
        // A header line beyond the last line start maps to the code's end.
        const qsizetype header = starts.value(p.line, code.size());
        if (header <= position) {
            range.start = header;
        } else {
            range.end = header;
            break;
        }
    }
    return range;
}

FindMatch wordAt(const QString& text, qsizetype position) {
    position = std::clamp<qsizetype>(position, 0, text.size());
    qsizetype start = position;
    // Walks back, then forward, from the position. In "Dim x", position 5 gives {4, 1}, and
    // position 3, just after "Dim", gives {0, 3}.
    while (start > 0 && isWordChar(text[start - 1]))
        --start;
    qsizetype end = position;
    while (end < text.size() && isWordChar(text[end]))
        ++end;
    return {start, end - start};
}

namespace {
// Where the line starting at `from` ends: its CR or LF, else the text's end.
qsizetype endOfLine(const QChar* text, qsizetype size, qsizetype from) {
    while (from < size && text[from] != QLatin1Char('\r') && text[from] != QLatin1Char('\n'))
        ++from;
    return from;
}
} // namespace

QList<ProjectMatch> findInProject(const QList<SearchedCode>& components, const Finder& finder) {
    QList<ProjectMatch> found;
    for (const SearchedCode& c : components) {
        const QList<FindMatch> matches = finder.findAll(c.code);
        if (matches.isEmpty())
            continue;
        // Lines walked once, as the matches go left to right.
        const QChar* text = c.code.constData();
        const qsizetype size = c.code.size();
        int line = 1;
        qsizetype lineStart = 0;
        qsizetype lineEnd = endOfLine(text, size, 0);
        QString lineText; // shared by the matches of one line
        qsizetype textStart = -1;
        for (const FindMatch& m : matches) {
            // Moves forward a line until the match starts before the next line's start. Matches
            // and lines both only go forward, so each component's text is walked once.
            while (lineEnd < size) {
                const bool crLf = text[lineEnd] == QLatin1Char('\r') && lineEnd + 1 < size &&
                                  text[lineEnd + 1] == QLatin1Char('\n');
                const qsizetype next = lineEnd + (crLf ? 2 : 1);
                if (m.start < next)
                    break;
                ++line;
                lineStart = next;
                lineEnd = endOfLine(text, size, next);
            }
            // The line's text is cut once and shared by all its matches, through QString's
            // implicit sharing.
            if (textStart != lineStart) {
                lineText = c.code.mid(lineStart, lineEnd - lineStart);
                textStart = lineStart;
            }
            // column is the match's offset from its line's start, 0-based.
            found.append({c.component, line, lineText, m, m.start - lineStart});
        }
    }
    return found;
}

} // namespace ide
