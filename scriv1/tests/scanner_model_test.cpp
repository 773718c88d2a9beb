// The fast readers against a plain model of the format, on many small random libraries read in
// tiny pieces, so that every line and block boundary falls across reads somewhere.
#include "platform/core/vberror.h"
#include "scriv1/library/library_file.h"
#include "scriv1/library/line_scanner.h"
#include "test_util.h"

#include <QRandomGenerator>

#include <optional>

using namespace scriv1;
using namespace scriv1::testing;

namespace {

// Checks the library readers and the remover against a small reference model of the format.
// splitLines breaks the bytes into lines, and model walks those lines to predict the listed
// titles, whether a title's block is found, damaged or removed, its code, and the file left after
// removal. The test compares each reader with that prediction. Random libraries are built from
// pieces that join without separators, and each one is read at several read sizes set on
// LineScanner. The read size is process-wide, so the test puts back the default at the end.
struct Line {
    QByteArray text; // without its end
    QByteArray raw;  // with it
};

// A line ends at a CR, an LF or a CR LF pair, and a last line without an end still counts.
// "a\r\nb\rc" gives "a" (raw "a\r\n"), "b" (raw "b\r") and "c" (raw "c"). Empty input gives no
// lines.
QList<Line> splitLines(const QByteArray& b) {
    QList<Line> out;
    qsizetype i = 0;
    while (i < b.size()) {
        qsizetype j = i;
        while (j < b.size() && b[j] != '\r' && b[j] != '\n')
            ++j;
        qsizetype after = j;
        // Only a CR directly followed by an LF is taken as one end, so "\r\r\n" ends two lines and
        // the first of them is empty.
        if (j < b.size())
            after = (b[j] == '\r' && j + 1 < b.size() && b[j + 1] == '\n') ? j + 2 : j + 1;
        out.append({b.mid(i, j - i), b.mid(i, after - i)});
        i = after;
    }
    return out;
}

// Only spaces are stripped; tabs and other blanks stay.
QByteArray trimmed(QByteArray s) {
    while (s.startsWith(' '))
        s.remove(0, 1);
    while (s.endsWith(' '))
        s.chop(1);
    return s;
}

QByteArray rtrimmed(QByteArray s) {
    while (s.endsWith(' '))
        s.chop(1);
    return s;
}

// The model: the block of a title found at line i ends at the returned line, or nothing.
std::optional<qsizetype> blockEnd(const QList<Line>& lines, qsizetype i, const QByteArray& title) {
    if (i + 2 >= lines.size())
        return std::nullopt;
    for (qsizetype k = i + 3; k < lines.size(); ++k)
        if (rtrimmed(lines[k].text) == "End=" + title)
            return k;
    return std::nullopt;
}

// Predictions for one title. titles is what the list reader should give, found and code are what
// the finders should give, and afterRemove and removed are how the remover should leave the file
// and what it should report.
struct Model {
    QStringList titles;
    bool found = false;
    bool damaged = false; // a block of the title lacks its end line
    QByteArray code;
    QByteArray afterRemove;
    bool removed = false;
};

Model model(const QByteArray& bytes, const QByteArray& title) {
    Model m;
    const QList<Line> lines = splitLines(bytes);
    // Titles are listed only from lines with Start= at column 0, with trailing spaces cut, so "
    // Start=a" is not listed but "Start=a  " is listed as a.
    for (const Line& l : lines)
        if (l.text.startsWith("Start="))
            m.titles << QString::fromLatin1(rtrimmed(l.text).mid(6));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A block is matched with spaces trimmed on both sides, so "  Start=a" opens a block of a
        // here even though the title reader does not list it.
        if (trimmed(lines[i].text) != "Start=" + title) {
            m.afterRemove += lines[i].raw;
            continue;
        }
        const auto e = blockEnd(lines, i, title);
        if (!e) {
            // Removed up to the next line that begins with "Start=", or to the end.
            m.damaged = m.removed = true;
            qsizetype k = i + 1;
            while (k < lines.size() && !lines[k].text.startsWith("Start="))
                ++k;
            // The loop's ++i then lands on the next Start= line, which is checked like any other
            // line.
            i = k - 1;
            continue;
        }
        // The code is the lines between the time line and the end line, each with trailing spaces
        // cut and given a CR LF. Every matching block adds to the code and is removed.
        for (qsizetype k = i + 3; k < *e; ++k)
            m.code += rtrimmed(lines[k].text) + "\r\n";
        m.found = m.removed = true;
        // Jumping to the end line keeps it out of afterRemove as well.
        i = *e;
    }
    return m;
}

QByteArray randomLibrary(QRandomGenerator& rng) {
    // Pieces join with no separator, so lines such as "Start=ax" or "End=aStart=b" arise. "\r\n"
    // is listed three times, so it is drawn three times as often as any single piece.
    static const char* pieces[] = {"Start=a", "Start=b", "End=a",  "End=b", " ",        "  Start=a",
                                   "End=a  ", "x",       "Start=", "End=",  "Start=ab", "\r\n",
                                   "\r\n",    "\n",      "\r",     "\r\n",  "q Start=a"};
    QByteArray b = "Scrivane Library\r\n";
    // Between 0 and 39 pieces follow the header.
    const int n = int(rng.bounded(40));
    for (int i = 0; i < n; ++i)
        b += pieces[rng.bounded(int(std::size(pieces)))];
    return b;
}

TEST(ScannerModel, RandomLibrariesReadInTinyPieces) {
    TempFolder dir;
    const QString path = dir.path("r.svl");
    // A fixed seed makes every run build the same libraries. The generator is shared across read
    // sizes, so each size sees different libraries.
    QRandomGenerator rng(20261216);
    for (qsizetype chunk : {1, 2, 3, 7, 64}) {
        LineScanner::setReadSize(chunk);
        for (int round = 0; round < 400; ++round) {
            const QByteArray bytes = randomLibrary(rng);
            const QByteArray title = rng.bounded(2) ? "a" : "b";
            const Model m = model(bytes, title);
            writeBytes(path, bytes);
            // Printed with any failure, so the failing library and title can be rebuilt.
            const std::string where = bytes.toStdString() + " / " + title.toStdString();
            EXPECT_EQ(readTitles(path), m.titles) << where;
            bool used = false;
            // titleUsed is expected to match a start line only exactly, with no trimming.
            for (const Line& l : splitLines(bytes))
                used = used || l.text == "Start=" + title;
            EXPECT_EQ(titleUsed(QString::fromLatin1(title), path), used) << where;
            // A damaged block makes both finders throw, yet the remover still removes it.
            if (m.damaged) {
                EXPECT_THROW(findFragment(path, QString::fromLatin1(title)), vb::VbError) << where;
                EXPECT_THROW(findFragmentInLibrary(path, QString::fromLatin1(title)), vb::VbError) << where;
            } else {
                const FindResult f = findFragment(path, QString::fromLatin1(title));
                EXPECT_EQ(f.found, m.found) << where;
                EXPECT_EQ(f.fragment.code, QString::fromLatin1(m.code)) << where;
                const LibraryFind onePass = findFragmentInLibrary(path, QString::fromLatin1(title));
                EXPECT_TRUE(onePass.isLibrary) << where;
                EXPECT_EQ(onePass.result.found, m.found) << where;
                EXPECT_EQ(onePass.result.fragment.code, QString::fromLatin1(m.code)) << where;
            }
            EXPECT_EQ(removeFragment(path, QString::fromLatin1(title)), m.removed) << where;
            EXPECT_EQ(readBytes(path), m.removed ? m.afterRemove : bytes) << where;
        }
    }
    LineScanner::setReadSize(LineScanner::kDefaultReadSize);
}

} // namespace
