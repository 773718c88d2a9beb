#pragma once
// The properties that an Access file keeps for a table and its fields (the LvProp blob of the
// table's catalogue row), decoded only for the few the schema carries. libmdb's own decoding
// turns every property of every field into text through printf and a hash table; this reads
// the same blob, as libmdb reads it, and keeps five values.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include <mdbtools.h> // after the C++ headers: it opens an extern "C" block around glib's

namespace accessreader {

enum Property : std::size_t {
    AllowZeroLength,
    Required,
    DefaultValue,
    ValidationText,
    ValidationRule,
    PropertyCount
};

// The values of one block: a missing property reads as empty text. Booleans read "yes" or "no".
using PropertyValues = std::array<std::string, PropertyCount>;

struct ObjectProperties {
    PropertyValues table; // of the table itself
    // The fields' blocks by field name (UTF-8), in the blob's order.
    std::vector<std::pair<std::string, PropertyValues>> fields;

    // The first block that names the field, as libmdb takes it; null when there is none.
    const PropertyValues* field(const char* name) const;
};

// Decodes a blob as read from the catalogue. A blob in no known format gives no properties, as
// libmdb gives none; a damaged one raises ReadError (errCorrupt).
ObjectProperties decodeProperties(MdbHandle* mdb, const unsigned char* blob, std::size_t size);

} // namespace accessreader
