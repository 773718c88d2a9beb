// The blob holds records, each a 32-bit length and a 16-bit kind: a list of property names
// (kind 0x80), then blocks of values (kinds 0, 1, 2), each block named after its field or
// unnamed for the table. A value names its property by its place in the last list read. Every
// length is checked against its record: where libmdb would loop for ever (a record of length
// zero) or read past the blob, the file is refused as damaged.
#include "shared/dbengine/reader/properties.h"

#include "shared/dbengine/reader/schema.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace accessreader {

namespace {

[[noreturn]] void damaged() {
    throw ReadError(errCorrupt, "the properties of a table are damaged");
}

const char* const kWanted[PropertyCount] = {"AllowZeroLength", "Required", "DefaultValue", "ValidationText",
                                            "ValidationRule"};

unsigned u16(const unsigned char* p) {
    return unsigned(p[0]) | unsigned(p[1]) << 8;
}

std::uint32_t u32(const unsigned char* p) {
    return std::uint32_t(u16(p)) | std::uint32_t(u16(p + 2)) << 16;
}

// Text as libmdb converts it (UCS-2 or the file's code page, to UTF-8), into at most `room`
// bytes with the terminating NUL.
std::string converted(MdbHandle* mdb, const unsigned char* src, std::size_t size, std::size_t room) {
    std::string out(room, '\0');
    mdb_unicode2ascii(mdb, reinterpret_cast<const char*>(src), size, out.data(), room);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Where each name of the list stands among the wanted ones, or PropertyCount.
std::vector<std::size_t> readNames(MdbHandle* mdb, const unsigned char* body, std::size_t size) {
    std::vector<std::size_t> names;
    std::size_t pos = 0;
    while (pos < size) {
        if (size - pos < 2)
            damaged();
        const std::size_t length = u16(body + pos);
        pos += 2;
        if (length > size - pos)
            damaged();
        const std::string name = converted(mdb, body + pos, length, 3 * length + 1);
        std::size_t wanted = 0;
        while (wanted < PropertyCount && name != kWanted[wanted])
            ++wanted;
        names.push_back(wanted);
        pos += length;
    }
    return names;
}

// A value as libmdb gives it as text.
std::string valueText(MdbHandle* mdb, int type, const unsigned char* data, std::size_t size) {
    switch (type) {
    case MDB_BOOL:
        return size > 0 && data[0] ? "yes" : "no";
    case MDB_TEXT:
    case MDB_MEMO:
        // Three bytes of UTF-8 at most for each byte read, and no more than libmdb would keep.
        return converted(mdb, data, size, std::min<std::size_t>(3 * size + 1, mdb->bind_size));
    case MDB_BINARY:
    case MDB_OLE:
        return "(binary data of length " + std::to_string(size) + ")";
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_DATETIME: {
        static const std::size_t width[] = {0, 0, 1, 2, 4, 0, 4, 8, 8};
        if (size < width[type])
            return {}; // a number cut short: libmdb would read past the value
        // libmdb's conversion reads a copy, so that a value at the blob's very end is whole.
        std::vector<unsigned char> copy(data, data + size);
        char* text = mdb_col_to_string(mdb, copy.data(), 0, type, int(size));
        std::string out = text ? text : "";
        g_free(text);
        return out;
    }
    default:
        return {};
    }
}

struct Block {
    bool named = false;
    std::string name;
    PropertyValues values;
};

Block readBlock(MdbHandle* mdb, const std::vector<std::size_t>& names, const unsigned char* body,
                std::size_t size) {
    Block block;
    if (size < 6)
        damaged();
    const std::size_t nameLength = u16(body + 4);
    std::size_t pos = 6;
    if (nameLength > size - pos)
        damaged();
    if (nameLength != 0) {
        block.named = true;
        block.name = converted(mdb, body + pos, nameLength, 3 * nameLength + 1);
    }
    pos += nameLength;
    while (pos < size) {
        if (size - pos < 8)
            damaged();
        const std::size_t length = u16(body + pos);
        const int type = body[pos + 3];
        const std::size_t element = u16(body + pos + 4);
        const std::size_t dataSize = u16(body + pos + 6);
        if (length < 8 + dataSize || length > size - pos)
            damaged();
        if (element >= names.size())
            break; // as libmdb: the rest of the block is left unread
        if (names[element] < PropertyCount)
            block.values[names[element]] = valueText(mdb, type, body + pos + 8, dataSize);
        pos += length;
    }
    return block;
}

} // namespace

const PropertyValues* ObjectProperties::field(const char* name) const {
    for (const auto& [fieldName, values] : fields)
        if (fieldName == name)
            return &values;
    return nullptr;
}

ObjectProperties decodeProperties(MdbHandle* mdb, const unsigned char* blob, std::size_t size) {
    ObjectProperties properties;
    if (size < 4 || (std::memcmp(blob, "KKD", 4) != 0 && std::memcmp(blob, "MR2", 4) != 0))
        return properties;
    std::vector<std::size_t> names;
    bool haveNames = false;
    std::size_t pos = 4;
    while (pos < size) {
        if (size - pos < 6)
            damaged();
        const std::size_t length = u32(blob + pos);
        const unsigned kind = u16(blob + pos + 4);
        if (length < 6 || length > size - pos)
            damaged();
        const unsigned char* body = blob + pos + 6;
        const std::size_t bodySize = length - 6;
        if (kind == 0x80) {
            names = readNames(mdb, body, bodySize);
            haveNames = true;
        } else if (kind <= 2 && haveNames) {
            Block block = readBlock(mdb, names, body, bodySize);
            if (!block.named)
                properties.table = std::move(block.values); // the last unnamed block, as libmdb takes it
            else
                properties.fields.emplace_back(std::move(block.name), std::move(block.values));
        }
        pos += length;
    }
    return properties;
}

} // namespace accessreader
