// The reader's answer in the form of a Qt 6.0 data stream, written by hand so the reader program
// needs no Qt: the callers read it with QDataStream (accessisolate.cpp) into their own types.
#include "shared/dbengine/reader/schema.h"

#include <glib.h>

namespace accessreader {

namespace {

// Builds the answer in `bytes`, and each writer appends at the end, so the order of calls in the
// encoders is the format that QDataStream must read back.
class Out {
public:
    // Most significant byte first, so 0x4D444253 goes out as 4D 44 42 53.
    void u32(std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(char((v >> shift) & 0xFF));
    }
    // Goes through the unsigned cast as two's complement, so -1 goes out as FF FF FF FF.
    void i32(std::int32_t v) { u32(std::uint32_t(v)); }
    // High word, then low word. dbSystemObject, sign-extended to 0xFFFFFFFF80000002, goes out as
    // FF FF FF FF 80 00 00 02.
    void i64(std::int64_t v) {
        u32(std::uint32_t(std::uint64_t(v) >> 32));
        u32(std::uint32_t(std::uint64_t(v) & 0xFFFFFFFFu));
    }
    // One byte, 1 or 0, as QDataStream writes a bool.
    void flag(bool v) { bytes.push_back(v ? '\1' : '\0'); }
    // The byte count, then the bytes unchanged.
    void raw(const std::string& b) {
        u32(std::uint32_t(b.size()));
        bytes += b;
    }
    // A QString: its length in bytes, then UTF-16 big-endian. A byte that is not UTF-8 becomes
    // U+FFFD, as QString::fromUtf8 would make it. Written in place, the length filled in after.
    void str(const std::string& s) {
        // Where the placeholder length sits, so it can be patched once the UTF-16 units are
        // written.
        const std::size_t at = bytes.size();
        u32(0);
        // Each input byte yields at most two output bytes (a four-byte sequence becomes a
        // surrogate pair), so this reserve is always enough.
        bytes.reserve(bytes.size() + 2 * s.size());
        auto unit = [&](std::uint32_t u) {
            bytes.push_back(char(u >> 8));
            bytes.push_back(char(u & 0xFF));
        };
        const char* p = s.data();
        const char* end = p + s.size();
        while (p < end) {
            if (static_cast<unsigned char>(*p) < 0x80) { // most names and all SQL keywords
                unit(static_cast<unsigned char>(*p++));
                continue;
            }
            gunichar c = g_utf8_get_char_validated(p, end - p);
            // -1 marks an invalid sequence and -2 one cut short by the end. Both skip a single
            // byte, so the next byte is tried as a fresh start.
            if (c == gunichar(-1) || c == gunichar(-2)) {
                c = 0xFFFD;
                ++p;
            } else {
                p = g_utf8_next_char(p);
            }
            // A character above U+FFFF becomes a surrogate pair. For U+1F600, subtracting 0x10000
            // gives 0xF600, which yields D83D then DE00.
            if (c >= 0x10000) {
                c -= 0x10000;
                unit(0xD800 + (c >> 10));
                unit(0xDC00 + (c & 0x3FF));
            } else {
                unit(c);
            }
        }
        // Counts the bytes after the placeholder. For example, "é" gives one unit and a length of
        // 2, and an empty string gives 0.
        const std::uint32_t length = std::uint32_t(bytes.size() - at - 4);
        for (int i = 0; i < 4; ++i)
            bytes[at + std::size_t(i)] = char(length >> (24 - 8 * i));
    }
    // The count first, then each item through the caller's writer.
    template <typename T, typename F> void list(const std::vector<T>& items, F each) {
        u32(std::uint32_t(items.size()));
        for (const T& item : items)
            each(item);
    }
    std::string bytes;
};

} // namespace

// The schema payload begins with its own magic, and encodeAnswer adds another when it wraps it.
std::string encodeSchema(const Schema& schema) {
    Out o;
    o.u32(kAnswerMagic);
    o.list(schema.TableDefs, [&](const TableDef& t) {
        o.i64(t.Attributes);
        o.str(t.Name);
        o.str(t.ValidationText);
        o.str(t.ValidationRule);
        o.list(t.Fields, [&](const TableField& f) {
            o.str(f.Name);
            o.i32(f.Type);
            o.i64(f.Size);
            o.i64(f.Attributes);
            o.flag(f.AllowZeroLength);
            o.flag(f.Required);
            o.str(f.DefaultValue);
            o.str(f.ValidationText);
            o.str(f.ValidationRule);
        });
        o.list(t.Indexes, [&](const Index& i) {
            o.str(i.Name);
            o.flag(i.Foreign);
            o.flag(i.IgnoreNulls);
            o.flag(i.Primary);
            o.flag(i.Required);
            o.flag(i.Unique);
            o.list(i.Fields, [&](const IndexField& f) {
                o.str(f.Name);
                o.i64(f.Attributes);
            });
        });
    });
    o.list(schema.Relations, [&](const Relation& r) {
        o.str(r.Name);
        o.str(r.Table);
        o.str(r.ForeignTable);
        o.i64(r.Attributes);
        o.list(r.Fields, [&](const RelationField& f) {
            o.str(f.Name);
            o.str(f.ForeignName);
        });
    });
    o.list(schema.QueryDefs, [&](const QueryDefText& q) {
        o.str(q.Name);
        o.str(q.SQL);
    });
    return std::move(o.bytes);
}

// Writes the magic, then the error number, then the payload as counted bytes.
std::string encodeAnswer(int number, const std::string& payload) {
    Out o;
    o.u32(kAnswerMagic);
    o.i32(number);
    o.raw(payload);
    return std::move(o.bytes);
}

} // namespace accessreader
