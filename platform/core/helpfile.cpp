/*
 * Parses the suite's line-based help text into numbered topics with titles, keywords and bodies,
 * and answers look-ups over them. load reads the file and hands the bytes to parse, which checks
 * the encoding, splits lines and builds topics in file order, reporting any malformed line through
 * damaged(). Bodies keep their links as written. plainText and links both walk a body with the
 * same walkBody pass, so the offsets links reports match plainText. resolveHelpPath only turns a
 * caller's name into a path to open.
 */
#include "platform/core/helpfile.h"

#include "platform/core/textfile.h"
#include "platform/core/vberror.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringConverter>
#include <algorithm>

namespace vb {

namespace {

[[noreturn]] void damaged(const QString& name, int line, const QString& why) {
    // A line of 0 marks a fault of the whole file and leaves the line part out.
    const QString where = line > 0 ? QStringLiteral(", line %1").arg(line) : QString();
    raise(errInvalidCall, QStringLiteral("The help file \"%1\" is damaged%2: %3").arg(name, where, why));
}

// Walks a topic body once, handing plain characters to `onText` and well-formed "[[N|label]]"
// links to `onLink`. Cursors to the next "]]" and line end keep it linear, so a damaged body full
// of unclosed "[[" cannot stall the viewer.
template <class OnText, class OnLink>
void walkBody(const QString& body, OnText onText, OnLink onLink) {
    const QStringView b(body);
    // -2 means not searched yet and -1 stops all further searches. A cursor is searched again only
    // once the scan has passed it.
    qsizetype nextClose = -2; // next "]]" at or after the scan point; -1 when none is left
    qsizetype nextLineEnd = -2;
    for (qsizetype i = 0; i < b.size();) {
        if (b[i] == u'[' && i + 1 < b.size() && b[i + 1] == u'[') {
            if (nextClose != -1 && nextClose < i + 2)
                nextClose = b.indexOf(u"]]", i + 2);
            if (nextLineEnd != -1 && nextLineEnd < i)
                nextLineEnd = b.indexOf(u'\n', i);
            // A link is a number, blanks allowed around it, then "|label" or the close.
            qsizetype j = i + 2;
            // A link must close on its own line. A "]]" after a line break does not close it, and
            // the "[[" is then passed on as plain text.
            const bool closed = nextClose >= 0 && (nextLineEnd < 0 || nextLineEnd > nextClose);
            while (closed && j < nextClose && b[j].isSpace())
                ++j;
            long n = 0;
            qsizetype digits = 0;
            // Only ASCII digits count, and the loop stops once n reaches 100000000, so at most
            // nine digits are read. A tenth digit then sits where a blank, '|' or the close must
            // be, so the text is not a link.
            while (closed && j < nextClose && b[j].isDigit() && b[j].unicode() < 128 && n < 100000000) {
                n = n * 10 + (b[j].unicode() - u'0');
                ++j;
                ++digits;
            }
            const qsizetype numberEnd = j;
            while (closed && j < nextClose && b[j].isSpace())
                ++j;
            if (closed && digits > 0 && (j == nextClose || b[j] == u'|')) {
                // With '|', the label is everything up to "]]", with its blanks kept. Without '|',
                // the label is the number as written, trimmed, so "[[ 42 ]]" shows "42" and links
                // to topic 42.
                const QStringView label =
                    j == nextClose ? b.mid(i + 2, numberEnd - i - 2).trimmed() : b.mid(j + 1, nextClose - j - 1);
                onLink(n, label);
                i = nextClose + 2;
                continue;
            }
        }
        // When no link starts here, only this one character is passed on, so the second '[' of a
        // failed "[[" is tried again. For example, "[[[5]]" yields the text "[" and then a link to
        // 5.
        onText(b[i]);
        ++i;
    }
}

bool directive(const QString& line, QLatin1String name, QString& rest) {
    // The name matches in any case and must end the line or be followed by a blank, so "@topics"
    // and "#Kx" are no directives.
    if (!line.startsWith(name, Qt::CaseInsensitive))
        return false;
    if (line.size() > name.size() && !line[name.size()].isSpace())
        return false;
    rest = line.mid(name.size()).trimmed();
    return true;
}

} // namespace

QString HelpTopic::plainText() const {
    QString out;
    out.reserve(body.size());
    walkBody(
        body, [&](QChar c) { out += c; }, [&](long, QStringView label) { out += label; });
    return out;
}

QList<HelpLink> HelpTopic::links() const {
    QList<HelpLink> out;
    qsizetype shown = 0; // position in plainText()
    walkBody(
        body, [&](QChar) { ++shown; },
        [&](long n, QStringView label) {
            // Adding one per plain character and the label length per link reproduces the length
            // of plainText at each link.
            out.append(HelpLink{n, label.toString(), shown, label.size()});
            shown += label.size();
        });
    return out;
}

HelpFile HelpFile::load(const QString& path) {
    if (QFileInfo(path).isDir())
        raise(errPathFileAccess,
              QStringLiteral("Path/File access error: \"%1\" is a folder, not a help file").arg(path));
    const QByteArray bytes = readWholeFile(path);
    return parse(bytes, path);
}

HelpFile HelpFile::parse(const QByteArray& bytes, const QString& name) {
    HelpFile f;
    f.path_ = name;
    const QString shownName = name.isEmpty() ? QStringLiteral("(help text)") : name;
    if (bytes.contains('\0'))
        damaged(shownName, 0, QStringLiteral("it holds binary data, not text"));
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        damaged(shownName, 0, QStringLiteral("it is not UTF-8 text"));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // CR LF must become LF before lone CR does; the other order would turn each CR LF into two
    // breaks and add blank lines. Line numbers in messages count lines after this step.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    const QStringList lines = text.split(u'\n');

    QHash<long, qsizetype> byNumber;
    QStringList body;
    bool contentsGiven = false;
    int contentsLine = 0;
    // Moves the gathered lines into the latest topic, with leading and trailing blank lines
    // dropped. Before the first topic there is no topic to receive them.
    auto finishTopic = [&] {
        if (f.topics_.isEmpty())
            return;
        while (!body.isEmpty() && body.first().trimmed().isEmpty())
            body.removeFirst();
        while (!body.isEmpty() && body.last().trimmed().isEmpty())
            body.removeLast();
        f.topics_.last().body = body.join(u'\n');
        body.clear();
    };

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNo = int(i + 1);
        const QString& raw = lines[i];
        // Only a ';' in the first column marks a comment. raw is not trimmed, so an indented ';'
        // line stays body text.
        if (raw.startsWith(u';'))
            continue;
        const QString line = raw.trimmed();
        QString rest;
        if (directive(line, QLatin1String("@topic"), rest)) {
            finishTopic();
            // The number ends at the first space and the rest is the title, so a tab after the
            // number makes the number unreadable. The first-character digit test refuses a sign,
            // so "-0" counts as damage.
            const qsizetype sp = rest.indexOf(u' ');
            const QString number = sp < 0 ? rest : rest.left(sp);
            bool ok = false;
            const long n = number.toLong(&ok);
            if (!ok || n < 0 || number.isEmpty() || !number[0].isDigit())
                damaged(shownName, lineNo,
                        QStringLiteral("\"@topic\" needs a topic number, found \"%1\"").arg(number));
            if (byNumber.contains(n))
                damaged(shownName, lineNo,
                        QStringLiteral("topic %1 appears twice (first at line %2)")
                            .arg(n)
                            .arg(f.topics_[byNumber[n]].line));
            HelpTopic t;
            t.number = n;
            t.title = sp < 0 ? QString() : rest.mid(sp + 1).trimmed();
            t.line = lineNo;
            byNumber.insert(n, f.topics_.size());
            f.topics_.append(t);
            continue;
        }
        // A keyword line may stand anywhere in a topic and is never body text. Repeats within the
        // topic, compared with case, are dropped. Before any topic, it falls through to the
        // specific error below.
        if (directive(line, QLatin1String("#K"), rest) && !f.topics_.isEmpty()) {
            for (const QString& k : rest.split(u';')) {
                const QString kw = k.trimmed();
                if (!kw.isEmpty() && !f.topics_.last().keywords.contains(kw))
                    f.topics_.last().keywords.append(kw);
            }
            continue;
        }
        if (f.topics_.isEmpty()) {
            // Before the first topic only the file's own directives are allowed.
            if (line.isEmpty())
                continue;
            if (directive(line, QLatin1String("#TITLE"), rest)) {
                f.title_ = rest;
                continue;
            }
            if (directive(line, QLatin1String("#CONTENTS"), rest)) {
                bool ok = false;
                f.contents_ = rest.toLong(&ok);
                if (!ok || f.contents_ < 0)
                    damaged(shownName, lineNo,
                            QStringLiteral("\"#CONTENTS\" needs a topic number, found \"%1\"").arg(rest));
                // Whether the topic exists is checked only after all topics are read, so
                // "#CONTENTS" may name a topic further down.
                contentsGiven = true;
                contentsLine = lineNo;
                continue;
            }
            if (line.startsWith(QLatin1String("#K"), Qt::CaseInsensitive))
                damaged(shownName, lineNo, QStringLiteral("keywords come before any \"@topic\""));
            damaged(shownName, lineNo, QStringLiteral("text comes before any \"@topic\""));
        }
        // Body lines are kept raw, with indentation and blank lines. Inside a topic, directives
        // other than "@topic" and "#K" are plain text.
        body.append(raw);
    }
    finishTopic();

    if (f.topics_.isEmpty())
        damaged(shownName, 0, QStringLiteral("it holds no \"@topic\""));
    if (contentsGiven) {
        if (!byNumber.contains(f.contents_))
            damaged(shownName, contentsLine,
                    QStringLiteral("the contents topic %1 does not exist").arg(f.contents_));
    } else {
        f.contents_ = f.topics_.first().number;
    }
    return f;
}

const HelpTopic* HelpFile::topic(long number) const {
    // A linear scan, since byNumber lives only inside parse. The pointer refers into topics_.
    for (const HelpTopic& t : topics_) {
        if (t.number == number)
            return &t;
    }
    return nullptr;
}

QList<HelpKeywordHit> HelpFile::keywordIndex() const {
    QList<HelpKeywordHit> out;
    for (const HelpTopic& t : topics_) {
        for (const QString& k : t.keywords)
            out.append(HelpKeywordHit{k, t.number, t.title});
    }
    // stable_sort keeps keywords that compare equal, including ones differing only in case, in
    // file order.
    std::stable_sort(out.begin(), out.end(), [](const HelpKeywordHit& a, const HelpKeywordHit& b) {
        return QString::compare(a.keyword, b.keyword, Qt::CaseInsensitive) < 0;
    });
    return out;
}

QList<HelpKeywordHit> HelpFile::findKeyword(const QString& key, bool partial) const {
    const QString k = key.trimmed();
    QList<HelpKeywordHit> out;
    // Rebuilds the sorted index on each call, so hits come back in keyword order.
    for (const HelpKeywordHit& h : keywordIndex()) {
        const bool hit = partial ? h.keyword.contains(k, Qt::CaseInsensitive)
                                 : (!k.isEmpty() && QString::compare(h.keyword, k, Qt::CaseInsensitive) == 0);
        if (hit)
            out.append(h);
    }
    return out;
}

QString resolveHelpPath(const QString& path) {
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    QString p = path;
    p.replace(u'\\', u'/');
    if (QFileInfo::exists(p))
        return p;
    // Only the file name is matched without regard to case; the folder must exist as written after
    // the slash change. Hidden files are included, and the first matching name in the listing
    // wins.
    const QFileInfo info(p);
    const QDir dir = info.dir();
    if (dir.exists()) {
        const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
        for (const QString& n : names) {
            if (QString::compare(n, info.fileName(), Qt::CaseInsensitive) == 0)
                return dir.filePath(n);
        }
    }
    // When nothing matches, the path is returned as first given, backslashes included.
    return path;
}

} // namespace vb
