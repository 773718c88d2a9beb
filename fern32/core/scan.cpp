#include "fern32/core/scan.h"

#include "fern32/core/sortkey.h"
#include "platform/core/codec.h"
#include "platform/core/hugearray.h"
#include "platform/core/textfile.h"
#include "platform/core/vberror.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace fern {

namespace {

// Big enough that the reads cost little, small enough to stay in the cache and to fault in once.
constexpr qsizetype kChunk = 256 * 1024;

// The first CR or LF in [p, end), or end.
const char* findLineEnd(const char* p, const char* end) {
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (mask != 0)
            return p + __builtin_ctz(unsigned(mask));
        p += 16;
    }
#endif
    while (p < end && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

// Every header (of either option) begins with S, P or F.
bool mayBeHeader(char first) {
    const char c = char(first | 0x20);
    return c == 's' || c == 'p' || c == 'f';
}

// The first line start in (p, end) that begins with S, P or F: the byte after a CR or LF (never
// the LF of a CR LF, which is no letter). Null when there is none before the last byte.
const char* findSpfLineStart(const char* p, const char* end) {
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i lower = _mm_set1_epi8(0x20);
    const __m128i s = _mm_set1_epi8('s');
    const __m128i pp = _mm_set1_epi8('p');
    const __m128i f = _mm_set1_epi8('f');
    while (end - p >= 17) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i next = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1)), lower);
        const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(here, cr), _mm_cmpeq_epi8(here, lf));
        const __m128i letters = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(next, s), _mm_cmpeq_epi8(next, pp)),
                                             _mm_cmpeq_epi8(next, f));
        const int mask = _mm_movemask_epi8(_mm_and_si128(ends, letters));
        if (mask != 0)
            return p + __builtin_ctz(unsigned(mask)) + 1;
        p += 16;
    }
#endif
    for (; end - p >= 2; ++p) {
        if ((*p == '\r' || *p == '\n') && mayBeHeader(p[1]))
            return p + 1;
    }
    return nullptr;
}

// Per byte of the code page: its character as UTF-8, and folded to one letter case as UTF-8 (the
// list box's sort key). Built from the codec and the parser's own folding, so they agree with it.
struct ByteTables {
    std::array<std::string, 256> utf8;
    std::array<std::string, 256> folded;
    ByteTables() {
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            const QString s = vb::fromAnsi(QByteArrayView(&c, 1));
            const QByteArray u = s.toUtf8();
            utf8[size_t(b)] = std::string(u.constData(), size_t(u.size()));
            appendFoldedUtf8(folded[size_t(b)], s);
        }
    }
    static const ByteTables& get() {
        static const ByteTables tables;
        return tables;
    }
};

template <typename Bytes> void appendUtf8(Bytes& out, QByteArrayView raw, const ByteTables& t) {
    const char* p = raw.data();
    const char* end = p + raw.size();
    while (p < end) {
        // Runs of ASCII go across as they stand.
        const char* run = p;
        while (p < end && (unsigned char)*p < 0x80)
            ++p;
        out.append(run, size_t(p - run));
        if (p < end) {
            const std::string& u = t.utf8[(unsigned char)*p];
            out.append(u.data(), u.size());
            ++p;
        }
    }
}

void appendPaneLine(QByteArray& pane, QByteArrayView raw, const ByteTables& t) {
    appendUtf8(pane, raw, t);
    pane.append("\r\n", 2);
}

} // namespace

LineScanner::LineScanner(const QString& path) : path_(path) {
    fd_ = vb::openRegularFile(path, O_RDONLY);
    struct stat st {};
    if (::fstat(fd_, &st) == 0)
        fileSize_ = qint64(st.st_size);
}

LineScanner::~LineScanner() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool LineScanner::fill() {
    if (eof_)
        return false;
    // Keep only the unread tail, at the front; grow when it fills the buffer (one long line).
    if (cursor_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + cursor_, size_t(size_ - cursor_));
        size_ -= cursor_;
        cursor_ = 0;
    }
    if (capacity_ - size_ < kChunk) {
        try {
            const qsizetype grown = std::max(kChunk, capacity_ * 2);
            std::unique_ptr<char[]> bigger(new char[size_t(grown)]);
            if (size_ > 0)
                std::memcpy(bigger.get(), buffer_.get(), size_t(size_));
            buffer_ = std::move(bigger);
            capacity_ = grown;
        } catch (const std::bad_alloc&) {
            // A line longer than memory holds: the run-time's error, not an abort.
            vb::raise(vb::errOutOfMemory);
        }
    }
    ssize_t n;
    do {
        n = ::read(fd_, buffer_.get() + size_, size_t(capacity_ - size_));
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        vb::raiseFileError(errno, path_);
    if (n == 0) {
        eof_ = true;
        return false;
    }
    size_ += n;
    return true;
}

bool LineScanner::next(QByteArrayView& line) {
    if (cursor_ >= size_ && !fill())
        return false;
    qsizetype scanFrom = cursor_;
    for (;;) {
        const char* base = buffer_.get();
        const char* hit = findLineEnd(base + scanFrom, base + size_);
        const qsizetype i = hit - base;
        if (i < size_) {
            if (*hit == '\r' && i + 1 == size_ && !eof_) {
                // A CR at the end of what was read: the next byte decides whether an LF belongs
                // to this line end.
                const qsizetype rel = i - cursor_;
                fill();
                scanFrom = cursor_ + rel;
                if (scanFrom + 1 >= size_) {
                    line = QByteArrayView(buffer_.get() + cursor_, rel);
                    cursor_ = scanFrom + 1;
                    return true;
                }
                continue;
            }
            line = QByteArrayView(base + cursor_, i - cursor_);
            qsizetype after = i + 1;
            if (*hit == '\r' && after < size_ && base[after] == '\n')
                ++after;
            cursor_ = after;
            return true;
        }
        const qsizetype rel = size_ - cursor_;
        if (!fill()) {
            line = QByteArrayView(buffer_.get() + cursor_, size_ - cursor_);
            cursor_ = size_;
            return true;
        }
        scanFrom = cursor_ + rel;
    }
}

bool LineScanner::nextFromSpf(QByteArrayView& line) {
    // The cursor is at a line start.
    if (cursor_ >= size_ && !fill())
        return false;
    if (mayBeHeader(buffer_[size_t(cursor_)]))
        return next(line);
    for (;;) {
        const char* base = buffer_.get();
        if (const char* start = findSpfLineStart(base + cursor_, base + size_)) {
            cursor_ = start - base;
            return next(line);
        }
        // Only the last byte is kept: whether it ends a line decides about the next one read.
        cursor_ = size_ - 1;
        if (!fill()) {
            cursor_ = size_;
            return false;
        }
    }
}

namespace {

// Eight bytes as one integer that orders as the bytes do; fewer than eight are padded with zeros.
uint64_t loadBigEndian(const unsigned char* p, size_t n = 8) {
    uint64_t w = 0;
    std::memcpy(&w, p, n);
    if constexpr (std::endian::native == std::endian::little)
        w = __builtin_bswap64(w);
    return w;
}

// The ASCII capitals of eight bytes in lower case, all at once; other bytes stay as they are.
uint64_t lowerAscii8(uint64_t w) {
    constexpr uint64_t ones = 0x0101010101010101ULL;
    const uint64_t low7 = w & (0x7F * ones);
    const uint64_t atLeastA = low7 + (0x80 - 'A') * ones;   // bit 7 set where >= 'A'
    const uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * ones; // bit 7 set where > 'Z'
    const uint64_t capital = atLeastA & ~aboveZ & ~w & (0x80 * ones);
    return w | (capital >> 2);
}

// A sort key: the header's own bytes when they are all ASCII (folded here, as compared), else
// its folded UTF-8, which ASCII folding leaves as it is.
uint64_t keyWord(const unsigned char* p, size_t n = 8) {
    return lowerAscii8(loadBigEndian(p, n));
}

// Byte-wise order of two keys (as memcmp, then the shorter first), eight bytes at a time.
int compareKeys(const unsigned char* a, size_t aLen, const unsigned char* b, size_t bLen) {
    const size_t n = std::min(aLen, bLen);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint64_t x = keyWord(a + i);
        const uint64_t y = keyWord(b + i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (i < n) {
        const uint64_t x = keyWord(a + i, n - i);
        const uint64_t y = keyWord(b + i, n - i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return aLen < bLen ? -1 : (aLen > bLen ? 1 : 0);
}

// A header line in the list: its bytes (`raw` in the buffer of header lines) and its sort key.
struct Item {
    uint64_t word; // eight bytes of the key, from the offset being sorted on
    uint32_t more; // bytes of the key from that offset, 0 to 8; 9 when more follow
    const unsigned char* key;
    uint32_t raw;
    uint32_t rawLen;
    uint32_t keyLen;
};

// Sorts items whose keys agree on their first `offset` bytes: by the next eight bytes as one
// integer, then each run that agrees on those and goes on, by the eight after them. Comparisons
// stay on the items, in order in memory, instead of on keys scattered over the buffer. Equal keys
// keep their file order (the items' offsets break ties).
void sortItems(Item* first, Item* last, size_t offset) {
    // Very long equal beginnings: one comparison of the rest of the keys instead of going deeper.
    constexpr size_t kDeepest = 64;
    if (offset >= kDeepest) {
        std::sort(first, last, [offset](const Item& a, const Item& b) {
            const int c = compareKeys(a.key + offset, a.keyLen - offset, b.key + offset, b.keyLen - offset);
            return c < 0 || (c == 0 && a.raw < b.raw);
        });
        return;
    }
    for (Item* it = first; it != last; ++it) {
        const size_t left = it->keyLen - offset;
        it->word = keyWord(it->key + offset, std::min<size_t>(8, left));
        it->more = left > 8 ? 9 : uint32_t(left);
    }
    // Equal words: a key that ends there is a beginning of the longer one, so it comes first.
    std::sort(first, last, [](const Item& a, const Item& b) {
        if (a.word != b.word)
            return a.word < b.word;
        if (a.more != b.more)
            return a.more < b.more;
        return a.raw < b.raw;
    });
    for (Item* run = first; run != last;) {
        Item* end = run + 1;
        while (end != last && end->word == run->word && end->more == run->more)
            ++end;
        if (run->more == 9 && end - run > 1)
            sortItems(run, end, offset + 8);
        run = end;
    }
}

bool isAscii(QByteArrayView bytes) {
    unsigned char any = 0;
    for (const char c : bytes)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

} // namespace

namespace {

// The list goes out in pieces of about this size, from one buffer that stays warm.
constexpr size_t kPiece = 64 * 1024;

} // namespace

void listEntriesUtf8(const QString& path, const ParserOptions& options, const ListSink& write) {
    const ByteTables& t = ByteTables::get();
    // Per header line: its bytes in `raw`; for a line beyond ASCII its folded key in `folded`.
    vb::HugeArray<char> raw;
    std::string folded;
    vb::HugeArray<Item> items;
    std::vector<std::pair<size_t, size_t>> foldedAt; // item index and offset in `folded`
    {
        LineScanner in(path);
        // Room for a header in every fourth byte: reserved, not touched (large arrays are
        // mappings), so a guess too large costs nothing and one too small only grows.
        const size_t guess = size_t(std::min<qint64>(in.fileSize() / 4, qint64(256) << 20));
        raw.reserve(guess);
        items.reserve(guess / 32);
        QByteArrayView line;
        while (in.nextFromSpf(line)) {
            if (!isHeaderLine(line, options))
                continue;
            // Offsets are 32-bit: four gigabytes of header lines are more than memory holds.
            if (raw.size() + size_t(line.size()) > UINT32_MAX)
                vb::raise(vb::errOutOfMemory);
            Item it{0, 0, nullptr, uint32_t(raw.size()), uint32_t(line.size()), uint32_t(line.size())};
            raw.append(line.data(), size_t(line.size()));
            if (!isAscii(line)) {
                const size_t from = folded.size();
                for (const char c : line)
                    folded.append(t.folded[static_cast<unsigned char>(c)]);
                it.keyLen = uint32_t(folded.size() - from);
                foldedAt.emplace_back(items.size(), from);
            }
            items.push_back(it);
        }
    }
    // The buffers no longer move: keys can point into them.
    const auto* rawBytes = reinterpret_cast<const unsigned char*>(raw.data());
    for (Item& it : items)
        it.key = rawBytes + it.raw;
    for (const auto& [index, offset] : foldedAt)
        items[index].key = reinterpret_cast<const unsigned char*>(folded.data()) + offset;
    sortItems(items.begin(), items.end(), 0);
    // Nothing has been written before the whole file was read.
    std::string piece;
    piece.reserve(kPiece + 4096);
    piece.append(kDeclarations);
    piece.push_back('\n');
    for (const Item& it : items) {
        appendUtf8(piece, QByteArrayView(raw.data() + it.raw, it.rawLen), t);
        piece.push_back('\n');
        if (piece.size() >= kPiece) {
            write(QByteArrayView(piece.data(), qsizetype(piece.size())));
            piece.clear();
        }
    }
    if (!piece.empty())
        write(QByteArrayView(piece.data(), qsizetype(piece.size())));
}

QByteArray listEntriesUtf8(const QString& path, const ParserOptions& options) {
    QByteArray out;
    listEntriesUtf8(path, options, [&](QByteArrayView bytes) { out.append(bytes); });
    return out;
}

namespace {

void showDeclarations(LineScanner& in, const ParserOptions& options, QByteArray& pane, const ByteTables& t) {
    walkDeclarations<QByteArrayView>([&](QByteArrayView& line) { return in.next(line); },
                                     [&](QByteArrayView line) { appendPaneLine(pane, line, t); }, options);
}

void showProcedure(LineScanner& in, const QString& entry, const ParserOptions& options, QByteArray& pane,
                   const ByteTables& t) {
    // Lines are single bytes per character, so only lines of the entry's length can match.
    const qsizetype wanted = vb::toAnsi(entry).size();
    // An entry that begins with S, P or F (every header does) can only be on a line whose first
    // byte folds as that letter does: when those bytes are S, P and F alone, the other lines are
    // passed over unread.
    bool onlySpf = false;
    if (!entry.isEmpty()) {
        std::string first;
        appendFoldedUtf8(first, entry.left(1));
        onlySpf = first == "s" || first == "p" || first == "f";
        for (int b = 0; b < 256 && onlySpf; ++b)
            onlySpf = t.folded[size_t(b)] != first || mayBeHeader(char(b));
    }
    QByteArrayView line;
    for (;;) {
        if (!(onlySpf ? in.nextFromSpf(line) : in.next(line)))
            return; // not in the file: the pane stays empty
        if (line.size() == wanted && vb::fromAnsi(line).compare(entry, Qt::CaseInsensitive) == 0)
            break;
    }
    for (;;) {
        appendPaneLine(pane, line, t);
        if (isEndMarkerLine(line, options))
            return;
        if (!in.next(line))
            vb::raise(vb::errInputPastEnd); // no end marker: the pane keeps what it has
    }
}

} // namespace

void showEntryUtf8(const QString& path, const QString& entry, const ParserOptions& options,
                   QByteArray& pane) {
    pane.clear();
    const ByteTables& t = ByteTables::get();
    LineScanner in(path);
    if (entry.compare(QLatin1String(kDeclarations), Qt::CaseInsensitive) == 0)
        showDeclarations(in, options, pane, t);
    else
        showProcedure(in, entry, options, pane, t);
}

} // namespace fern
