#include "scriv1/library/library_file.h"

#include "platform/core/codec.h"
#include "platform/core/textfile.h"
#include "platform/core/vberror.h"
#include "scriv1/library/line_scanner.h"
#include "scriv1/library/safe_rewrite.h"
#include "scriv1/shell/report.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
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

QByteArray startKey(const QString& title) {
    return vb::toAnsi(QString(QStringLiteral("Start=") + title));
}
QByteArray endKey(const QString& title) {
    return vb::toAnsi(QString(QStringLiteral("End=") + title));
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

// Opens for appending, creating the file (with its header) when it does not exist.
int openForAppend(const QString& path, bool* created) {
    const QByteArray native = QFile::encodeName(path);
    int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    *created = false;
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        *created = fd >= 0;
    }
    if (fd < 0)
        vb::raiseFileError(errno, path);
    return fd;
}

void writeAll(int fd, const QByteArray& bytes, const QString& path) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            vb::raiseFileError(errno, path);
        }
        p += n;
        left -= n;
    }
}

// True when the file is not empty and its last byte ends no line.
bool lacksFinalLineEnd(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() == 0)
        return false;
    if (!f.seek(f.size() - 1))
        return false;
    char c = 0;
    if (!f.getChar(&c))
        return false;
    return c != '\n' && c != '\r';
}

// Copies the library to `out` without the blocks of `title`, every other byte as it was.
// Returns whether a block was dropped; `endsWithLineEnd` tells whether the copy ends a line.
bool copyWithout(LineScanner& r, const QString& title, SafeRewrite& out, bool* endsWithLineEnd) {
    const QByteArray start = startKey(title);
    const QByteArray end = endKey(title);
    bool removed = false;
    bool lineEnded = true;
    auto keep = [&](QByteArrayView bytes) {
        if (bytes.isEmpty())
            return;
        out.write(bytes);
        lineEnded = bytes.back() == '\n' || bytes.back() == '\r';
    };
    QByteArrayView line, raw;
    while (r.seek(
        start, [&](QByteArrayView l, qsizetype) { return trimBytes(l) == start; }, keep, line, raw)) {
        readBlockBody(r, end, nullptr, nullptr, [](QByteArrayView) {});
        removed = true;
    }
    if (endsWithLineEnd)
        *endsWithLineEnd = lineEnded;
    return removed;
}

void skipNothing(QByteArrayView) {}

} // namespace

bool isLibraryFile(const QString& path) {
    LineScanner r(path);
    return trimBlanks(vb::fromAnsi(r.require())) == kLibraryHeader;
}

bool titleUsed(const QString& title, const QString& path) {
    LineScanner r(path);
    const QByteArray start = startKey(title);
    QByteArrayView line, raw;
    return r.seek(
        start, [&](QByteArrayView l, qsizetype) { return l == start; }, skipNothing, line, raw);
}

QStringList readTitles(const QString& path) {
    LineScanner r(path);
    QStringList titles;
    QByteArrayView line, raw;
    const auto atLineStart = [](QByteArrayView, qsizetype offset) { return offset == 0; };
    while (r.seek("Start=", atLineStart, skipNothing, line, raw))
        titles.append(vb::fromAnsi(trimTrailingBytes(line).sliced(6)));
    return titles;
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

FindResult findFragment(const QString& path, const QString& title) {
    FindResult result;
    result.fragment.title = title;
    LineScanner r(path);
    const QByteArray start = startKey(title);
    const QByteArray end = endKey(title);
    QByteArray description, timeLine, code;
    QByteArrayView line, raw;
    const auto matches = [&](QByteArrayView l, qsizetype) { return trimBytes(l) == start; };
    while (r.seek(start, matches, skipNothing, line, raw)) {
        readBlockBody(r, end, &description, &timeLine, [&](QByteArrayView l) {
            code += trimTrailingBytes(l);
            code += kCrLf;
        });
        result.found = true;
    }
    if (result.found) {
        result.fragment.description = vb::fromAnsi(description);
        result.fragment.timeLine = vb::fromAnsi(timeLine);
        result.fragment.code = vb::fromAnsi(code);
    }
    return result;
}

PreviewBlock readPreview(const QString& path, const QString& title) {
    PreviewBlock block;
    LineScanner r(path);
    const QByteArray start = startKey(title);
    const QByteArray end = endKey(title);
    QByteArray description, timeLine, code;
    QByteArrayView line, raw;
    const auto matches = [&](QByteArrayView l, qsizetype) { return trimBytes(l) == start; };
    while (r.seek(start, matches, skipNothing, line, raw)) {
        readBlockBody(r, end, &description, &timeLine, [&](QByteArrayView l) {
            code += l;
            code += kCrLf;
        });
        block.found = true;
        block.title = title;
        block.description = vb::fromAnsi(description);
        block.date = vb::fromAnsi(timeLine).mid(5);
        block.code = vb::fromAnsi(code);
        break;
    }
    return block;
}

QByteArray blockBytes(const QString& title, const QString& description, const QString& timeLine,
                      const QString& code) {
    QByteArray out;
    const QByteArray codeBytes = vb::toAnsi(vb::toCrLf(code));
    out.reserve(codeBytes.size() + title.size() * 2 + description.size() + timeLine.size() + 32);
    out += vb::toAnsi(QString(QStringLiteral("Start=") + title));
    out += kCrLf;
    out += vb::toAnsi(description);
    out += kCrLf;
    out += vb::toAnsi(timeLine);
    out += kCrLf;
    out += codeBytes;
    if (!codeBytes.endsWith(kCrLf))
        out += kCrLf;
    out += vb::toAnsi(QString(QStringLiteral("End=") + title));
    out += kCrLf;
    return out;
}

void appendFragment(const QString& path, const QString& title, const QString& description,
                    const QString& timeLine, const QString& code) {
    QByteArray bytes = blockBytes(title, description, timeLine, code);
    if (lacksFinalLineEnd(path))
        bytes.prepend(kCrLf); // a hand-edited last line must not swallow the new "Start=" line
    bool created = false;
    const int fd = openForAppend(path, &created);
    if (created)
        bytes.prepend(vb::toAnsi(kLibraryHeader) + kCrLf);
    struct stat st {};
    const off_t before = ::fstat(fd, &st) == 0 ? st.st_size : -1;
    try {
        writeAll(fd, bytes, path);
        if (::fsync(fd) != 0 && errno != EINVAL)
            vb::raiseFileError(errno, path);
    } catch (...) {
        // Take back a half-written block, so that the library never ends in a block without its end.
        if (before >= 0 && ::ftruncate(fd, before) != 0) {
        }
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0)
        vb::raiseFileError(errno, path);
}

bool removeFragment(const QString& path, const QString& title) {
    LineScanner r(path); // a missing library is reported as such, before anything is made
    SafeRewrite out(path);
    if (!copyWithout(r, title, out, nullptr)) {
        out.discard();
        return false;
    }
    out.commit();
    return true;
}

void replaceFragment(const QString& path, const QString& oldTitle, const QString& title,
                     const QString& description, const QString& timeLine, const QString& code) {
    LineScanner r(path);
    SafeRewrite out(path);
    bool lineEnded = true;
    copyWithout(r, oldTitle, out, &lineEnded);
    if (!lineEnded)
        out.write(kCrLf);
    out.write(blockBytes(title, description, timeLine, code));
    out.commit();
}

void createLibrary(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST)
            vb::raise(vb::errFileExists);
        vb::raiseFileError(errno, path);
    }
    try {
        writeAll(fd, vb::toAnsi(kLibraryHeader) + kCrLf, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0)
        vb::raiseFileError(errno, path);
}

bool SeeIfSVL(const QString& path) {
    return guarded(QStringLiteral("Sub SeeIfSVL"), [&] { return isLibraryFile(path); });
}

bool SeeIfUsed(const QString& title, const QString& path) {
    return guarded(QStringLiteral("Function SeeIfUsed"), [&] { return titleUsed(title, path); });
}

} // namespace scriv1
