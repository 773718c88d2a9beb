#include "scriv1/library/library_file.h"

#include "platform/core/codec.h"
#include "platform/core/textfile.h"
#include "platform/core/userfile.h"
#include "platform/core/vberror.h"
#include "scriv1/library/line_scanner.h"
#include "scriv1/shell/report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <numeric>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace scriv1 {

namespace {

const QByteArray kCrLf("\r\n", 2);

QByteArrayView trimBytes(QByteArrayView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == ' ')
        ++b;
    while (e > b && s[e - 1] == ' ')
        --e;
    return s.sliced(b, e - b);
}

QByteArrayView trimTrailingBytes(QByteArrayView s) {
    qsizetype e = s.size();
    while (e > 0 && s[e - 1] == ' ')
        --e;
    return s.first(e);
}

// Text for the file in the code page; text that the page cannot hold is refused (5), naming its
// first such character, so that two titles never meet as "?".
QByteArray ansi(QStringView text) {
    return vb::toAnsiStrict(text);
}

// A title that the code page cannot hold is in no library: looking it up finds nothing.
bool inCodePage(const QString& title) {
    try {
        (void)ansi(title);
        return true;
    } catch (const vb::VbError&) {
        return false;
    }
}

// The lines that start and end a block of `title` (a title in the code page).
QByteArray startKey(const QString& title) {
    return "Start=" + ansi(title);
}
QByteArray endKey(const QString& title) {
    return "End=" + ansi(title);
}

// Runs `body`, giving a run-time error the path of the file it concerns.
template <class F> decltype(auto) onFile(const QString& path, F&& body) {
    try {
        return std::forward<F>(body)();
    } catch (const LibraryFileError&) {
        throw;
    } catch (const vb::VbError& e) {
        throw LibraryFileError(e, path);
    }
}

// Earlier versions of this program rewrote a library through ".<name>.XXXXXX" beside it
// (mkostemp's six letters and digits); a kill left that hidden copy behind. Cleared as the
// platform's own leftovers are, under the lock.
void removeEarlierLeftovers(const QString& path) {
    const QFileInfo info(QFileInfo(path).isSymLink() ? QFileInfo(path).canonicalFilePath() : path);
    const QString prefix = u'.' + info.fileName() + u'.';
    QDir folder = info.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
            continue;
        const QStringView random = QStringView(name).sliced(prefix.size());
        if (std::all_of(random.begin(), random.end(), [](QChar c) {
                return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
            }))
            folder.remove(name);
    }
}

// One read-check-write of a library under its lock, after the leftovers of a killed rewrite
// are cleared away.
template <class F> decltype(auto) changeLibrary(const QString& path, F&& change) {
    return onFile(path, [&]() -> decltype(auto) {
        if (path.isEmpty())
            vb::raise(vb::errBadFileName);
        vb::requireRegularFile(path);
        vb::FileLock lock(path);
        vb::removeRewriteLeftovers(path);
        removeEarlierLeftovers(path);
        return std::forward<F>(change)();
    });
}

// Walks the lines of a block after its "Start=" line up to its end line; `onCode` receives each
// code line. The match on the end line ignores its trailing blanks. A block that runs to the end
// of the file raises 62 (input past end of file).
template <class OnCode>
void readBlockBody(LineScanner& r, const QByteArray& endLine, QByteArray* description, QByteArray* timeLine,
                   OnCode&& onCode) {
    QByteArrayView line = r.require();
    if (description)
        *description = line.toByteArray();
    line = r.require();
    if (timeLine)
        *timeLine = line.toByteArray();
    for (;;) {
        line = r.require();
        if (trimTrailingBytes(line) == endLine)
            return;
        onCode(line);
    }
}

void skipNothing(QByteArrayView) {}

// A span of the file's bytes, [from, to).
struct Range {
    qint64 from;
    qint64 to;
};

// Where the blocks of `title` lie in the file, in order. A block ends at its end line; one
// without it (a crash of an older program, a hand edit) runs from its title line to the next
// line that begins with "Start=", or to the end of the file, so that it can still be removed.
std::vector<Range> blockRanges(const QString& path, const QString& title) {
    std::vector<Range> ranges;
    if (!inCodePage(title))
        return ranges;
    const QByteArray start = startKey(title);
    const QByteArray end = endKey(title);
    const auto isStart = [&](QByteArrayView l, qsizetype) { return trimBytes(l) == start; };
    const auto isEnd = [&](QByteArrayView l, qsizetype at) { return at == 0 && trimTrailingBytes(l) == end; };
    const auto atLineStart = [](QByteArrayView, qsizetype at) { return at == 0; };
    auto r = std::make_unique<LineScanner>(path);
    QByteArrayView line, raw;
    while (r->seek(start, isStart, skipNothing, line, raw)) {
        const qint64 from = r->position() - raw.size();
        const qint64 body = r->position();
        // Lines 2 and 3 are taken by position; the end is looked for from line 4 on.
        if (r->next(line) && r->next(line) && r->seek(end, isEnd, skipNothing, line, raw)) {
            ranges.push_back({from, r->position()});
            continue;
        }
        r = std::make_unique<LineScanner>(path, body);
        const qint64 to = r->seek("Start=", atLineStart, skipNothing, line, raw) ? r->position() - raw.size()
                                                                                 : r->position();
        ranges.push_back({from, to});
        r = std::make_unique<LineScanner>(path, to);
    }
    return ranges;
}

// Writes the library's bytes, but those of `drop`, to `out`, every kept byte as it was. Returns
// whether what was written ends a line (true when nothing was), so that an appended block never
// runs on from a hand-edited last line.
bool copyExcept(const QString& path, const std::vector<Range>& drop, vb::FileRewrite& out) {
    const int fd = openLibraryForReading(path);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 pos = 0;
    size_t k = 0;
    char last = '\n';
    try {
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), size_t(buffer.size()));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                vb::raiseFileError(errno, path);
            }
            if (n == 0)
                break;
            const qint64 stop = pos + n;
            qint64 cur = pos;
            while (cur < stop) {
                while (k < drop.size() && drop[k].to <= cur)
                    ++k;
                if (k < drop.size() && drop[k].from <= cur) {
                    cur = std::min(stop, drop[k].to);
                    continue;
                }
                const qint64 keepTo = k < drop.size() ? std::min(stop, drop[k].from) : stop;
                out.write(QByteArrayView(buffer.constData() + (cur - pos), keepTo - cur));
                last = buffer[qsizetype(keepTo - pos - 1)];
                cur = keepTo;
            }
            pos = stop;
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return last == '\n' || last == '\r';
}

bool exists(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

// Rewrites the library without `drop` and with `block` at its end; a missing library is made
// with its header.
void rewrite(const QString& path, const std::vector<Range>& drop, const QByteArray& block) {
    vb::FileRewrite out(path);
    bool lineEnded = true;
    if (exists(path))
        lineEnded = copyExcept(path, drop, out);
    else
        out.write(ansi(kLibraryHeader) + kCrLf);
    if (!block.isEmpty() && !lineEnded)
        out.write(kCrLf);
    out.write(block);
    out.commit();
}

} // namespace

namespace {

// Whether the scanner's first line is the header; raises 62 for a file with no line.
bool readHeader(LineScanner& r) {
    return trimBlanks(vb::fromAnsi(r.require())) == kLibraryHeader;
}

} // namespace

bool isLibraryFile(const QString& path) {
    return onFile(path, [&] {
        LineScanner r(path);
        return readHeader(r);
    });
}

bool titleUsed(const QString& title, const QString& path) {
    return onFile(path, [&] {
        LineScanner r(path); // a missing library is reported, also for a title it cannot hold
        if (!inCodePage(title))
            return false;
        const QByteArray start = startKey(title);
        QByteArrayView line, raw;
        return r.seek(
            start, [&](QByteArrayView l, qsizetype) { return l == start; }, skipNothing, line, raw);
    });
}

QStringList readTitles(const QString& path) {
    return onFile(path, [&] {
        LineScanner r(path);
        QStringList titles;
        QByteArrayView line, raw;
        const auto atLineStart = [](QByteArrayView, qsizetype offset) { return offset == 0; };
        while (r.seek("Start=", atLineStart, skipNothing, line, raw))
            titles.append(vb::fromAnsi(trimTrailingBytes(line).sliced(6)));
        return titles;
    });
}

namespace {

// Sorts positions by keys laid side by side in one buffer; equal keys keep their order.
template <class Char, class Compare>
std::vector<qsizetype> sortedOrder(const std::vector<std::pair<qsizetype, qsizetype>>& spans, const Char* all,
                                   Compare compare) {
    std::vector<qsizetype> order(spans.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const auto& sa = spans[size_t(a)];
        const auto& sb = spans[size_t(b)];
        const int c = compare(all + sa.first, sa.second, all + sb.first, sb.second);
        return c < 0 || (c == 0 && a < b);
    });
    return order;
}

// The order of titles whose folded characters all fit in a byte, or an empty order when one does
// not. Each key carries its first eight bytes after the prefix that all keys share, so that most
// keys are placed by those bytes alone: a large library sorts without stalling the window.
std::vector<qsizetype> byteOrder(const QStringList& titles) {
    QByteArray folded(std::accumulate(titles.begin(), titles.end(), qsizetype(0),
                                      [](qsizetype n, const QString& t) { return n + t.size(); }),
                      Qt::Uninitialized);
    char* out = folded.data();
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    spans.reserve(size_t(titles.size()));
    qsizetype at = 0;
    for (const QString& t : titles) {
        const char16_t* u = reinterpret_cast<const char16_t*>(t.constData());
        const qsizetype n = t.size();
        for (qsizetype k = 0; k < n; ++k) {
            char16_t c = u[k];
            if (c >= 'A' && c <= 'Z')
                c = char16_t(c + ('a' - 'A'));
            else if (c >= 0x80)
                c = QChar(c).toCaseFolded().unicode(); // simple folding, as the wide comparison does
            if (c > 0xFF)
                return {};
            out[at + k] = char(c);
        }
        spans.emplace_back(at, n);
        at += n;
    }
    const char* all = folded.constData();
    qsizetype common = spans.empty() ? 0 : spans.front().second;
    for (const auto& [from, length] : spans) {
        common = std::min(common, length);
        qsizetype k = 0;
        while (k < common && all[from + k] == all[spans.front().first + k])
            ++k;
        common = k;
    }
    // Small keys move quickly; the rest of a key is looked up only when two heads are equal.
    struct Key {
        std::uint64_t head; // the next eight bytes after the shared prefix, big-endian, zero-padded
        qsizetype index;
    };
    std::vector<Key> keys;
    keys.reserve(spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
        const char* rest = all + spans[i].first + common;
        const qsizetype length = spans[i].second - common;
        std::uint64_t head = 0;
        for (qsizetype k = 0; k < 8; ++k)
            head = (head << 8) | (k < length ? std::uint8_t(rest[k]) : 0u);
        keys.push_back({head, qsizetype(i)});
    }
    // A stable radix sort on the heads, a byte at a time from the last; a byte that every key
    // shares needs no pass.
    std::vector<Key> spare(keys.size());
    for (int shift = 0; shift < 64; shift += 8) {
        std::array<size_t, 257> count{};
        for (const Key& k : keys)
            ++count[((k.head >> shift) & 0xFF) + 1];
        if (std::find(count.begin() + 1, count.end(), keys.size()) != count.end())
            continue;
        std::partial_sum(count.begin(), count.end(), count.begin());
        for (const Key& k : keys)
            spare[count[(k.head >> shift) & 0xFF]++] = k;
        keys.swap(spare);
    }
    // Keys with equal heads are still in list order: order them by all their bytes.
    const auto restLess = [&](const Key& a, const Key& b) {
        const auto& sa = spans[size_t(a.index)];
        const auto& sb = spans[size_t(b.index)];
        const qsizetype la = sa.second - common;
        const qsizetype lb = sb.second - common;
        const int c = std::memcmp(all + sa.first + common, all + sb.first + common, size_t(std::min(la, lb)));
        return c != 0 ? c < 0 : la < lb;
    };
    for (size_t i = 0; i < keys.size();) {
        size_t j = i + 1;
        while (j < keys.size() && keys[j].head == keys[i].head)
            ++j;
        if (j - i > 1)
            std::stable_sort(keys.begin() + qsizetype(i), keys.begin() + qsizetype(j), restLess);
        i = j;
    }
    std::vector<qsizetype> order;
    order.reserve(keys.size());
    for (const Key& k : keys)
        order.push_back(k.index);
    return order;
}

} // namespace

void sortTitles(QStringList& titles) {
    // Folded keys compared as bytes order titles as their UTF-16 units would; titles read from a
    // single-byte code page nearly always fold to characters under 256.
    std::vector<qsizetype> order = titles.isEmpty() ? std::vector<qsizetype>{} : byteOrder(titles);
    if (order.empty() && !titles.isEmpty()) {
        std::vector<std::pair<qsizetype, qsizetype>> spans;
        spans.reserve(size_t(titles.size()));
        QString wide;
        for (const QString& t : titles) {
            const qsizetype at = wide.size();
            wide += t;
            spans.emplace_back(at, wide.size() - at);
        }
        wide = std::move(wide).toCaseFolded(); // simple folding keeps every key's length
        order = sortedOrder(spans, wide.constData(),
                            [](const QChar* a, qsizetype la, const QChar* b, qsizetype lb) {
                                return QStringView(a, la).compare(QStringView(b, lb));
                            });
    }
    QStringList sorted;
    sorted.reserve(titles.size());
    for (qsizetype i : order)
        sorted.append(std::move(titles[i]));
    titles = std::move(sorted);
}

namespace {

// Calls `onStart()` with the scanner just past each line from its position on that is `start`
// with blanks around it, until `onStart` returns false. A large file is searched in two halves at
// once first, and only the lines found are read.
template <class OnStart> void forEachStartLine(LineScanner& r, const QByteArray& start, OnStart&& onStart) {
    QByteArrayView line, raw;
    if (!r.worthSplitting()) {
        const auto matches = [&](QByteArrayView l, qsizetype) { return trimBytes(l) == start; };
        while (r.seek(start, matches, skipNothing, line, raw)) {
            if (!onStart())
                return;
        }
        return;
    }
    for (const qint64 offset : r.occurrences(start)) {
        if (offset < r.position()) // within a line or block already read
            continue;
        r.moveToLineOf(offset);
        if (r.next(line, raw) && trimBytes(line) == start && !onStart())
            return;
    }
}

// The blocks of `title` from the scanner's position on, as findFragment reads them.
FindResult findIn(LineScanner& r, const QString& title) {
    FindResult result;
    result.fragment.title = title;
    if (!inCodePage(title))
        return result;
    const QByteArray start = startKey(title);
    const QByteArray end = endKey(title);
    QByteArray description, timeLine, code;
    forEachStartLine(r, start, [&] {
        readBlockBody(r, end, &description, &timeLine, [&](QByteArrayView l) {
            code += trimTrailingBytes(l);
            code += kCrLf;
        });
        result.found = true;
        return true;
    });
    if (result.found) {
        result.fragment.description = vb::fromAnsi(description);
        result.fragment.timeLine = vb::fromAnsi(timeLine);
        result.fragment.code = vb::fromAnsi(code);
    }
    return result;
}

// The first block of `title` from the scanner's position on, as readPreview reads it.
PreviewBlock previewIn(LineScanner& r, const QString& title) {
    PreviewBlock block;
    if (!inCodePage(title))
        return block;
    const QByteArray start = startKey(title);
    const QByteArray end = endKey(title);
    QByteArray description, timeLine, code;
    forEachStartLine(r, start, [&] {
        readBlockBody(r, end, &description, &timeLine, [&](QByteArrayView l) {
            code += l;
            code += kCrLf;
        });
        block.found = true;
        return false;
    });
    if (block.found) {
        block.title = title;
        block.description = vb::fromAnsi(description);
        block.date = vb::fromAnsi(timeLine).mid(5);
        block.code = vb::fromAnsi(code);
    }
    return block;
}

// Checks the header, then reads on from the line after it with `read`.
template <class Result, class Read> Result inLibrary(const QString& path, Read&& read) {
    return onFile(path, [&] {
        Result out;
        LineScanner r(path);
        try {
            out.isLibrary = readHeader(r);
        } catch (const vb::VbError& e) {
            if (e.number() != vb::errInputPastEnd)
                throw;
        }
        if (out.isLibrary)
            read(r, out);
        return out;
    });
}

} // namespace

FindResult findFragment(const QString& path, const QString& title) {
    return onFile(path, [&] {
        LineScanner r(path); // a missing library is reported, also for a title it cannot hold
        return findIn(r, title);
    });
}

PreviewBlock readPreview(const QString& path, const QString& title) {
    return onFile(path, [&] {
        LineScanner r(path);
        return previewIn(r, title);
    });
}

// The header line cannot be taken for a block's "Start=" line, so reading on after it finds what
// a read from the first line finds.
LibraryFind findFragmentInLibrary(const QString& path, const QString& title) {
    return inLibrary<LibraryFind>(path,
                                  [&](LineScanner& r, LibraryFind& out) { out.result = findIn(r, title); });
}

LibraryPreview readPreviewInLibrary(const QString& path, const QString& title) {
    return inLibrary<LibraryPreview>(
        path, [&](LineScanner& r, LibraryPreview& out) { out.block = previewIn(r, title); });
}

QByteArray blockBytes(const QString& title, const QString& description, const QString& timeLine,
                      const QString& code) {
    QByteArray out;
    const QByteArray codeBytes = ansi(vb::toCrLf(code));
    out.reserve(codeBytes.size() + title.size() * 2 + description.size() + timeLine.size() + 32);
    out += startKey(title);
    out += kCrLf;
    out += ansi(description);
    out += kCrLf;
    out += ansi(timeLine);
    out += kCrLf;
    out += codeBytes;
    if (!codeBytes.endsWith(kCrLf))
        out += kCrLf;
    out += endKey(title);
    out += kCrLf;
    return out;
}

// The whole file is written anew rather than appended to: an append cut short by a kill or a
// file-size limit would leave a block without its end line, which no truncation can take back
// after a kill.
bool appendFragment(const QString& path, const QString& title, const QString& description,
                    const QString& timeLine, const QString& code, IfTitleUsed ifUsed) {
    const QByteArray block = blockBytes(title, description, timeLine, code);
    return changeLibrary(path, [&] {
        if (ifUsed == IfTitleUsed::Refuse && exists(path) && titleUsed(title, path))
            return false;
        rewrite(path, {}, block);
        return true;
    });
}

bool removeFragment(const QString& path, const QString& title) {
    return changeLibrary(path, [&] {
        const std::vector<Range> blocks = blockRanges(path, title); // a missing library is reported
        if (blocks.empty())
            return false;
        rewrite(path, blocks, {});
        return true;
    });
}

bool replaceFragment(const QString& path, const QString& oldTitle, const QString& title,
                     const QString& description, const QString& timeLine, const QString& code) {
    const QByteArray block = blockBytes(title, description, timeLine, code);
    return changeLibrary(path, [&] {
        const std::vector<Range> blocks = blockRanges(path, oldTitle);
        if (title != oldTitle && titleUsed(title, path))
            return false;
        rewrite(path, blocks, block);
        return true;
    });
}

bool sameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    if (!fa.exists() || !fb.exists())
        return fa.absoluteFilePath() == fb.absoluteFilePath();
    return fa.canonicalFilePath() == fb.canonicalFilePath();
}

CopyOutcome copyFragment(const QString& from, const QString& to, const QString& title) {
    const FindResult found = findFragment(from, title);
    if (!found.found)
        return CopyOutcome::NotFound;
    // The current library itself always counts as holding the fragment, also when its start
    // line carries blanks that the exact test would miss.
    if (sameFile(to, from))
        return CopyOutcome::AlreadyThere;
    const Fragment& f = found.fragment;
    return appendFragment(to, title, f.description, f.timeLine, f.code, IfTitleUsed::Refuse)
               ? CopyOutcome::Copied
               : CopyOutcome::AlreadyThere;
}

void createLibrary(const QString& path) {
    changeLibrary(path, [&] {
        if (exists(path))
            vb::raise(vb::errFileExists);
        vb::FileRewrite out(path); // nothing is left behind when the header cannot be written
        out.write(ansi(kLibraryHeader) + kCrLf);
        out.commit();
    });
}

bool SeeIfSVL(const QString& path) {
    return guarded(QStringLiteral("Sub SeeIfSVL"), [&] { return isLibraryFile(path); });
}

bool SeeIfUsed(const QString& title, const QString& path) {
    return guarded(QStringLiteral("Function SeeIfUsed"), [&] { return titleUsed(title, path); });
}

} // namespace scriv1
