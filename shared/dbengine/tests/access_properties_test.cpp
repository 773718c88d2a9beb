// The properties blob of a table's catalogue row, decoded by the reader: well-formed blobs give
// what libmdb gives; damaged ones are refused, never a loop or a read past the blob (a record of
// length zero once made libmdb allocate without end).
#include "shared/dbengine/reader/properties.h"
#include "shared/dbengine/reader/schema.h"

#include <QFile>
#include <gtest/gtest.h>

#include <memory>

using namespace accessreader;

namespace {

// Builds the path from the VBSUITE_SOURCE_DIR environment variable. With that variable unset, the
// path starts at /tests and the fixture's open fails.
QString accessFile(const QString& name) {
    return qEnvironmentVariable("VBSUITE_SOURCE_DIR") + QStringLiteral("/tests/data/access/") + name;
}

// Writes two bytes, low byte first, so le16(0x1234) gives 0x34 then 0x12. Bits above the low 16
// are dropped.
std::string le16(unsigned v) {
    return {char(v & 0xFF), char(v >> 8 & 0xFF)};
}
// Writes four bytes, little-endian, as two le16 halves with the low half first.
std::string le32(std::uint32_t v) {
    return le16(v & 0xFFFF) + le16(v >> 16);
}
// Jet 4 keeps names and texts as UCS-2.
std::string ucs2(const std::string& ascii) {
    // Each byte becomes that byte followed by a zero, so only ASCII input gives correct UCS-2: "@"
    // becomes 0x40 0x00.
    std::string out;
    for (char c : ascii)
        out += std::string{c, '\0'};
    return out;
}
// A record is a four-byte length that counts its own six-byte head, then a two-byte kind, then the
// body. A 10-byte body gives a length of 16.
std::string record(unsigned kind, const std::string& body) {
    return le32(std::uint32_t(6 + body.size())) + le16(kind) + body;
}
// The list of property names is a record of kind 0x80, holding each name as a two-byte byte count
// followed by its UCS-2 text. A value's element number indexes this list, so the order here must
// match the enum below.
std::string names(std::initializer_list<const char*> list) {
    std::string body;
    for (const char* n : list)
        body += le16(unsigned(ucs2(n).size())) + ucs2(n);
    return record(0x80, body);
}
// Builds one value: a two-byte length that counts its own eight-byte head, a zero byte, the type
// byte, the element number into the names list, the data size, then the data. With ucs2("1") the
// length is 10 and the data size is 2.
std::string value(int type, unsigned element, const std::string& data) {
    return le16(unsigned(8 + data.size())) + '\0' + char(type) + le16(element) + le16(unsigned(data.size())) +
           data;
}
// A block is a record of kind 0 holding four zero bytes, the byte count of the UCS-2 name, the
// name, then its values. An empty name holds the table's own properties; a field's name holds that
// field's.
std::string block(const std::string& name, const std::string& values) {
    const std::string n = ucs2(name);
    return record(0, le32(0) + le16(unsigned(n.size())) + n + values);
}

// Each constant is a position in kNames, so it is the element number a value uses to name that
// property.
enum { kAllowZeroLength, kRequired, kDefaultValue, kValidationText, kValidationRule, kFormat };
const std::string kNames =
    names({"AllowZeroLength", "Required", "DefaultValue", "ValidationText", "ValidationRule", "Format"});

class Properties : public ::testing::Test {
protected:
    // Opens a real Jet 4 file only to get a libmdb handle, which decodeProperties takes along with
    // the blob.
    void SetUp() override {
        QFile f(accessFile(QStringLiteral("DateTestDatabase.mdb")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        file = f.readAll();
        mdb.reset(
            mdb_open_buffer(reinterpret_cast<unsigned char*>(file.data()), size_t(file.size()), MDB_NOFLAGS));
        ASSERT_TRUE(mdb);
    }
    // Passes the string's bytes straight to the decoder, so the string must outlive the call.
    ObjectProperties decode(const std::string& blob) {
        return decodeProperties(mdb.get(), reinterpret_cast<const unsigned char*>(blob.data()), blob.size());
    }

    struct Closer {
        void operator()(MdbHandle* h) const { mdb_close(h); }
    };
    // mdb_open_buffer is given a pointer into this buffer, so it is declared before mdb and is
    // therefore destroyed after it. It is never changed while mdb is open.
    QByteArray file;
    std::unique_ptr<MdbHandle, Closer> mdb;
};

TEST_F(Properties, TheTableAndEachFieldGetTheirOwnValues) {
    // The table's properties go in an empty-named block. Name gets two blocks, the second of which
    // must be ignored, and Name's first block carries DefaultValue twice.
    const std::string blob =
        "MR2" + std::string(1, '\0') + kNames +
        block("", value(MDB_MEMO, kValidationRule, ucs2("[Start]<[End]")) +
                      value(MDB_TEXT, kValidationText, ucs2("Start first"))) +
        block("Name",
              value(MDB_BOOL, kRequired, "\1") + value(MDB_BOOL, kAllowZeroLength, std::string(1, '\0')) +
                  value(MDB_TEXT, kFormat, ucs2("@")) + value(MDB_TEXT, kDefaultValue, ucs2("\"a\"")) +
                  value(MDB_TEXT, kDefaultValue, ucs2("\"b\""))) +
        block("Name", value(MDB_TEXT, kDefaultValue, ucs2("\"later\""))) +
        block("Born", value(MDB_LONGINT, kDefaultValue, le32(1996)));
    const ObjectProperties p = decode(blob);
    EXPECT_EQ(p.table[ValidationRule], "[Start]<[End]");
    EXPECT_EQ(p.table[ValidationText], "Start first");
    const PropertyValues* name = p.field("Name");
    ASSERT_NE(name, nullptr);
    // Boolean data 1 reads as yes and 0 as no.
    EXPECT_EQ((*name)[Required], "yes");
    EXPECT_EQ((*name)[AllowZeroLength], "no");
    EXPECT_EQ((*name)[DefaultValue], "\"b\"") << "the last value of a block, from the first block of a field";
    ASSERT_NE(p.field("Born"), nullptr);
    // A four-byte long integer is read back as its decimal text.
    EXPECT_EQ((*p.field("Born"))[DefaultValue], "1996");
    EXPECT_EQ(p.field("Missing"), nullptr);
}

// Where libmdb would loop for ever or read past the blob, the file is refused; what libmdb passes
// over quietly is passed over.
TEST_F(Properties, DamagedBlobsAreRefusedAndOddOnesReadAsLibmdbReadsThem) {
    // Every damaged case below starts with this valid head and list of names.
    const std::string head = "MR2" + std::string(1, '\0') + kNames;
    const std::string good = block("A", value(MDB_TEXT, kDefaultValue, ucs2("1")));
    std::string tooLong = good;
    // The first four bytes are the record length; 100000 runs far past the end of the blob.
    tooLong.replace(0, 4, le32(100000));
    std::string valueTooLong = good;
    // good ends in a value carrying two bytes of data, so that value's data size sits four bytes
    // from the end.
    valueTooLong.replace(valueTooLong.size() - 4, 2, le16(5000)); // its data size
    std::string valueOfLengthZero = good;
    // That value is ten bytes long, so ten bytes from the end is its own length field, set here to
    // zero, which is shorter than its eight-byte head.
    valueOfLengthZero.replace(valueOfLengthZero.size() - 10, 2, le16(0));
    const struct {
        const char* what;
        std::string blob;
    } refused[] = {
        {"a record of length zero", head + good + le32(0) + le16(0) + good},
        {"a record longer than the blob", head + good + tooLong},
        {"a value longer than its record", head + valueTooLong},
        {"a value of length zero", head + valueOfLengthZero},
        {"a blob cut inside a record", head + good + good.substr(0, 5)},
        {"a list of names cut inside a name",
         "MR2" + std::string(1, '\0') + record(0x80, le16(40) + ucs2("Req"))},
    };
    // Each case must throw ReadError with errCorrupt. A normal return is reported as a failure,
    // and any other exception escapes the test.
    for (const auto& c : refused) {
        try {
            decode(c.blob);
            ADD_FAILURE() << c.what << ": read";
        } catch (const ReadError& e) {
            EXPECT_EQ(e.number(), errCorrupt) << c.what;
        }
    }

    const struct {
        const char* what;
        std::string blob;
        const char* a; // field A's default value; null for no block
    } read[] = {
        {"a value naming no listed property ends its block",
         head + block("A", value(MDB_TEXT, 77, ucs2("2")) + value(MDB_TEXT, kDefaultValue, ucs2("1"))), ""},
        {"a record of a kind unknown", head + record(0x33, "xyz") + good, "1"},
        {"values before any list of names", "MR2" + std::string(1, '\0') + good + kNames + good, "1"},
        {"an unknown format", "XYZ" + std::string(1, '\0') + kNames + good, nullptr},
        {"three bytes", "MR2", nullptr},
    };
    // An element number not in the names list stops reading that block, so A exists but its
    // DefaultValue stays empty. A record of unknown kind is skipped. A head other than MR2, or a
    // blob of only three bytes, yields no field and no error.
    for (const auto& c : read) {
        const ObjectProperties p = decode(c.blob);
        const PropertyValues* a = p.field("A");
        ASSERT_EQ(a != nullptr, c.a != nullptr) << c.what;
        if (a) {
            EXPECT_EQ((*a)[DefaultValue], c.a) << c.what;
        }
    }
}

} // namespace
