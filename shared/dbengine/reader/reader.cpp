// Reading an Access schema with libmdb from a file held in memory. Only the reader program and
// the fuzz target call this: libmdb may crash or run away on a damaged file.
#include "shared/dbengine/reader/schema.h"

#include "shared/dbengine/reader/properties.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mdbtools.h>
#include <memory>
#include <unordered_map>

namespace accessreader {

namespace {

std::u32string folded(const std::string& s);

[[noreturn]] void damaged(const std::string& why) {
    throw ReadError(errCorrupt, why);
}

struct HandleCloser {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
using Handle = std::unique_ptr<MdbHandle, HandleCloser>;

struct TableCloser {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
using Table = std::unique_ptr<MdbTableDef, TableCloser>;

std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

// A whole decimal number, else 0.
long long toNumber(const std::string& s) {
    const std::string t = trimmed(s);
    if (t.empty())
        return 0;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    return (errno == 0 && end && *end == '\0') ? v : 0;
}

bool yes(const std::string& s) {
    // Boolean properties come back as "yes"/"no" (or a number from older files).
    std::string v = trimmed(s);
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return v == "yes" || v == "true" || toNumber(v) != 0;
}

// Rows of a system table, each value taken from where libmdb found it on the page. Bound
// columns would cost far more: libmdb turns every bound number into text through printf and
// takes a buffer of its bind size for every text value.
class RowReader {
public:
    // Reads the table by its catalogue entry; without one, or when the table or its columns
    // cannot be read, there are no rows.
    RowReader(MdbHandle* mdb, MdbCatalogEntry* entry, const std::vector<const char*>& columns)
        : mdb_(mdb), text_(std::size_t(mdb->bind_size) + 1) {
        if (entry)
            table_.reset(mdb_read_table(entry));
        if (!table_ || !mdb_read_columns(table_.get())) {
            table_.reset();
            return;
        }
        mdb_rewind_table(table_.get());
        for (const char* name : columns) {
            MdbColumn* found = nullptr;
            for (guint i = 0; i < table_->columns->len && !found; ++i) {
                auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table_->columns, i));
                if (g_ascii_strcasecmp(col->name, name) == 0)
                    found = col;
            }
            columns_.push_back(found); // null: a column this version does not have
        }
    }
    RowReader(MdbHandle* mdb, const char* name, const std::vector<const char*>& columns)
        : RowReader(mdb, entryOf(mdb, name), columns) {}

    bool readable() const { return table_ != nullptr; }
    MdbColumn* column(std::size_t i) const { return columns_[i]; }
    bool next() { return table_ && mdb_fetch_row(table_.get()); }

    // A value as text, as libmdb would bind it; empty when null or missing.
    std::string value(std::size_t i) {
        const MdbColumn* col = columns_[i];
        if (!col || !present(col, 1))
            return {};
        switch (col->col_type) {
        case MDB_BOOL: // kept in the row's null mask, not where the value would be
            return {};
        case MDB_BYTE:
        case MDB_INT:
        case MDB_LONGINT:
            return std::to_string(number(i));
        case MDB_TEXT:
            mdb_unicode2ascii(mdb_, reinterpret_cast<const char*>(mdb_->pg_buf) + col->cur_value_start,
                              std::size_t(col->cur_value_len), text_.data(), text_.size() - 1);
            return std::string(text_.data(), strnlen(text_.data(), text_.size() - 1));
        default: {
            char* s = mdb_col_to_string(mdb_, mdb_->pg_buf, col->cur_value_start, col->col_type,
                                        col->cur_value_len);
            std::string out = s ? std::string(s, strnlen(s, text_.size() - 1)) : std::string();
            g_free(s);
            return out;
        }
        }
    }

    // A whole number, as libmdb would write it and toNumber read it back; 0 when null or missing.
    long long number(std::size_t i) {
        const MdbColumn* col = columns_[i];
        if (!col)
            return 0;
        const auto* at = static_cast<const unsigned char*>(mdb_->pg_buf) + col->cur_value_start;
        switch (col->col_type) {
        case MDB_BYTE:
            return present(col, 1) ? at[0] : 0;
        case MDB_INT:
            return present(col, 2) ? std::int16_t(at[0] | at[1] << 8) : 0;
        case MDB_LONGINT:
            return present(col, 4) ? std::int32_t(std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 |
                                                  std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24)
                                   : 0;
        default:
            return toNumber(value(i));
        }
    }

private:
    static MdbCatalogEntry* entryOf(MdbHandle* mdb, const char* name) {
        for (guint i = 0; mdb->catalog && i < mdb->catalog->len; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            if (entry->object_type == MDB_TABLE && g_ascii_strcasecmp(entry->object_name, name) == 0)
                return entry;
        }
        return nullptr;
    }
    // Whether the row just read holds a value of at least `size` bytes inside the page.
    bool present(const MdbColumn* col, int size) const {
        return col->cur_value_len >= size && col->cur_value_start >= 0 &&
               std::size_t(col->cur_value_start) + std::size_t(col->cur_value_len) <=
                   std::size_t(mdb_->fmt->pg_size);
    }

    MdbHandle* mdb_;
    Table table_;
    std::vector<MdbColumn*> columns_;
    std::vector<char> text_;
};

int fieldType(const MdbColumn* col) {
    switch (col->col_type) {
    case MDB_NUMERIC:
        return dbDecimal;
    case MDB_COMPLEX:
        return dbComplexText;
    default:
        return col->col_type;
    }
}

std::int64_t fieldSize(MdbHandle* mdb, const MdbColumn* col) {
    switch (col->col_type) {
    case MDB_TEXT:
        // Jet 4 and later keep text as UCS-2: the length in characters is half the bytes.
        return mdb->f->jet_version == MDB_VER_JET3 ? col->col_size : col->col_size / 2;
    case MDB_MEMO:
    case MDB_OLE:
        return 0;
    case MDB_BOOL:
        return 1;
    case MDB_NUMERIC:
        return 16;
    case MDB_COMPLEX:
        return 4;
    default:
        return col->col_size;
    }
}

TableField readField(MdbHandle* mdb, const MdbColumn* col, const ObjectProperties* properties) {
    TableField f;
    f.Name = text(col->name);
    f.Type = fieldType(col);
    f.Size = fieldSize(mdb, col);
    f.Attributes = col->is_fixed ? dbFixedField : dbVariableField;
    if (col->is_long_auto)
        f.Attributes |= dbAutoIncrField;
    if (const PropertyValues* p = properties ? properties->field(col->name) : nullptr) {
        f.AllowZeroLength = yes((*p)[AllowZeroLength]);
        f.Required = yes((*p)[Required]);
        f.DefaultValue = (*p)[DefaultValue];
        f.ValidationText = (*p)[ValidationText];
        f.ValidationRule = (*p)[ValidationRule];
    }
    return f;
}

Index readIndex(MdbTableDef* table, const MdbIndex* idx) {
    Index ix;
    ix.Name = text(idx->name);
    ix.Primary = idx->index_type == 1;
    ix.Foreign = idx->index_type == 2;
    ix.Unique = (idx->flags & MDB_IDX_UNIQUE) || ix.Primary;
    ix.IgnoreNulls = (idx->flags & MDB_IDX_IGNORENULLS) != 0;
    ix.Required = (idx->flags & MDB_IDX_REQUIRED) || ix.Primary;
    const unsigned keys = std::min<unsigned>(idx->num_keys, MDB_MAX_IDX_COLS);
    for (unsigned k = 0; k < keys; ++k) {
        const int colNum = idx->key_col_num[k];
        if (colNum < 1 || !table->columns || static_cast<guint>(colNum) > table->columns->len)
            continue;
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, colNum - 1));
        ix.Fields.push_back({text(col->name), idx->key_col_order[k] == MDB_DESC ? dbDescending : 0});
    }
    return ix;
}

// In compareNames' order; each name is folded once rather than at every comparison.
template <typename T> void sortByName(std::vector<T>& items) {
    if (items.size() < 2)
        return;
    std::vector<std::pair<std::u32string, std::size_t>> keys;
    keys.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        keys.emplace_back(folded(items[i].Name), i);
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return items[a.second].Name < items[b.second].Name;
    });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (const auto& key : keys)
        sorted.push_back(std::move(items[key.second]));
    items = std::move(sorted);
}

std::int64_t tableAttributes(int objectType, long flags) {
    std::int64_t a = 0;
    if (objectType == MDB_LINKED_TABLE)
        a |= dbAttachedTable;
    else if (objectType == 4) // linked through ODBC
        a |= dbAttachedODBC;
    if ((flags & 0x80000002L) != 0)
        a |= dbSystemObject;
    if ((flags & 0x8) != 0)
        a |= dbHiddenObject;
    return a;
}

TableDef readTable(MdbHandle* mdb, MdbCatalogEntry* entry, long flags, const ObjectProperties* properties) {
    TableDef t;
    t.Name = text(entry->object_name);
    t.Attributes = tableAttributes(entry->object_type, flags);
    // A linked table's fields live in the other database; a system table's are of no use to
    // anyone here, and leaving them unread halves the work on a file with many of them.
    if (entry->object_type != MDB_TABLE || (t.Attributes & dbSystemObject) == dbSystemObject)
        return t;
    Table table(mdb_read_table(entry));
    if (!table)
        damaged("table '" + t.Name + "' cannot be read");
    if (properties) {
        t.ValidationText = properties->table[ValidationText];
        t.ValidationRule = properties->table[ValidationRule];
    }
    if (!mdb_read_columns(table.get()))
        return t;
    for (guint i = 0; i < table->columns->len; ++i)
        t.Fields.push_back(
            readField(mdb, static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i)), properties));
    mdb_read_indices(table.get()); // fills table->indices; its result says nothing
    if (table->indices) {
        for (guint i = 0; i < table->indices->len; ++i)
            t.Indexes.push_back(
                readIndex(table.get(), static_cast<MdbIndex*>(g_ptr_array_index(table->indices, i))));
    }
    sortByName(t.Indexes);
    return t;
}

// The objects that the schema is made of, from one pass over the catalogue table.
struct Catalogue {
    // Queries by the identifier their rows carry (the low 24 bits of the object's Id) and their
    // flags, which tell the kind of query.
    std::map<std::int64_t, std::pair<std::string, int>> queries;
    // Linked tables, tables linked through ODBC, then local tables, each in catalogue order.
    std::vector<MdbCatalogEntry*> tables[3];
    // The local user tables' properties.
    std::unordered_map<const MdbCatalogEntry*, ObjectProperties> properties;
};

// libmdb's own catalogue reading passes over the catalogue table once for each kind of object
// wanted and decodes the properties of every object of that kind, system tables and queries
// included; only the local user tables' properties (their fields' defaults and rules) are read
// here, in one pass. The entries go into the handle's catalogue, which frees them.
Catalogue readCatalogue(MdbHandle* mdb) {
    MdbCatalogEntry objects{};
    objects.mdb = mdb;
    objects.object_type = MDB_TABLE;
    objects.table_pg = 2; // the catalogue table's definition is always on page 2
    std::snprintf(objects.object_name, sizeof objects.object_name, "%s", "MSysObjects");
    enum { Id, Name, Type, Flags, LvProp };
    RowReader rows(mdb, &objects, {"Id", "Name", "Type", "Flags", "LvProp"});
    if (!rows.readable())
        damaged("its catalogue cannot be read");
    for (std::size_t i = Id; i <= LvProp; ++i)
        if (!rows.column(i))
            damaged("its catalogue cannot be read");
    // The properties' blob is read through libmdb's binding, which keeps where it lies.
    std::vector<char> props(std::size_t(mdb->bind_size) + 1);
    int propsLength = 0;
    MdbColumn* propsColumn = rows.column(LvProp);
    propsColumn->bind_ptr = props.data();
    propsColumn->len_ptr = &propsLength;

    mdb_free_catalog(mdb);
    mdb->catalog = g_ptr_array_new();
    mdb->num_catalog = 0;

    Catalogue catalogue;
    while (rows.next()) {
        // Compared whole, as libmdb compares a wanted kind, then kept without its high bit.
        const int kind = int(rows.number(Type));
        int slot = -1;
        switch (kind) {
        case MDB_QUERY:
            catalogue.queries[rows.number(Id) & 0x00FFFFFF] = {rows.value(Name), int(rows.number(Flags))};
            continue;
        case MDB_LINKED_TABLE:
            slot = 0;
            break;
        case 4: // linked through ODBC
            slot = 1;
            break;
        case MDB_TABLE:
            slot = 2;
            break;
        default:
            continue;
        }
        auto* entry = static_cast<MdbCatalogEntry*>(g_malloc0(sizeof(MdbCatalogEntry)));
        entry->mdb = mdb;
        std::snprintf(entry->object_name, sizeof entry->object_name, "%s", rows.value(Name).c_str());
        entry->object_type = kind & 0x7F;
        entry->table_pg = long(rows.number(Id) & 0x00FFFFFF);
        entry->flags = int(rows.number(Flags));
        g_ptr_array_add(mdb->catalog, entry);
        ++mdb->num_catalog;
        const bool system = (long(entry->flags) & 0x80000002L) != 0;
        if (kind == MDB_TABLE && !system && propsLength != 0) {
            std::size_t length = 0;
            const std::unique_ptr<void, decltype(&std::free)> kkd(
                mdb_ole_read_full(mdb, propsColumn, &length), &std::free);
            if (kkd)
                catalogue.properties[entry] =
                    decodeProperties(mdb, static_cast<unsigned char*>(kkd.get()), length);
        }
        catalogue.tables[slot].push_back(entry);
    }
    return catalogue;
}

Schema readAll(MdbHandle* mdb) {
    Catalogue catalogue = readCatalogue(mdb);
    const auto& queries = catalogue.queries;

    Schema schema;
    for (const auto& kind : catalogue.tables)
        for (MdbCatalogEntry* entry : kind) {
            const auto props = catalogue.properties.find(entry);
            schema.TableDefs.push_back(readTable(
                mdb, entry, entry->flags, props == catalogue.properties.end() ? nullptr : &props->second));
        }
    sortByName(schema.TableDefs);

    // Relations: one row per field, the fields of one relation in column order.
    {
        RowReader rows(mdb, "MSysRelationships",
                       {"szRelationship", "szReferencedObject", "szObject", "grbit", "icolumn",
                        "szReferencedColumn", "szColumn"});
        std::map<std::string, std::size_t> at;
        std::vector<std::vector<std::pair<int, RelationField>>> fields;
        while (rows.next()) {
            const std::string name = rows.value(0);
            auto it = at.find(name);
            if (it == at.end()) {
                it = at.emplace(name, schema.Relations.size()).first;
                Relation r;
                r.Name = name;
                r.Table = rows.value(1);
                r.ForeignTable = rows.value(2);
                r.Attributes = rows.number(3);
                schema.Relations.push_back(std::move(r));
                fields.emplace_back();
            }
            fields[it->second].push_back({int(rows.number(4)), RelationField{rows.value(5), rows.value(6)}});
        }
        for (std::size_t i = 0; i < schema.Relations.size(); ++i) {
            std::stable_sort(fields[i].begin(), fields[i].end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& f : fields[i])
                schema.Relations[i].Fields.push_back(f.second);
        }
        sortByName(schema.Relations);
    }

    // libmdb gives a foreign-key index no fields of its own: they are those of its relation.
    for (TableDef& t : schema.TableDefs)
        for (Index& ix : t.Indexes) {
            if (!ix.Foreign || !ix.Fields.empty())
                continue;
            for (const Relation& r : schema.Relations) {
                if (!sameName(r.Name, ix.Name))
                    continue;
                const bool foreignSide = sameName(r.ForeignTable, t.Name);
                for (const RelationField& f : r.Fields)
                    ix.Fields.push_back({foreignSide ? f.ForeignName : f.Name, 0});
            }
        }

    // Query definitions from their stored rows.
    {
        RowReader rows(mdb, "MSysQueries", {"ObjectId", "Attribute", "Flag", "Expression", "Name1", "Name2"});
        std::unordered_map<std::int64_t, std::vector<QueryRow>> byObject;
        while (rows.next()) {
            QueryRow r;
            r.Attribute = int(rows.number(1));
            r.Flag = int(rows.number(2));
            r.Expression = rows.value(3);
            r.Name1 = rows.value(4);
            r.Name2 = rows.value(5);
            byObject[rows.number(0) & 0x00FFFFFF].push_back(std::move(r));
        }
        static const std::vector<QueryRow> none;
        for (const auto& [id, query] : queries) {
            const auto it = byObject.find(id);
            schema.QueryDefs.push_back(
                {query.first, rebuildQuerySql(it == byObject.end() ? none : it->second, query.second)});
        }
        sortByName(schema.QueryDefs);
    }
    return schema;
}

// The folded form of a name: each character in lower case, so that names compare as the engine
// compares them.
std::u32string folded(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    const char* p = s.c_str();
    const char* end = p + s.size();
    while (p < end) {
        if (static_cast<unsigned char>(*p) < 0x80) {
            out.push_back(char32_t(g_ascii_tolower(*p++)));
            continue;
        }
        const gunichar c = g_utf8_get_char_validated(p, end - p);
        if (c == gunichar(-1) || c == gunichar(-2)) {
            out.push_back(0xFFFD);
            ++p;
            continue;
        }
        out.push_back(g_unichar_tolower(c));
        p = g_utf8_next_char(p);
    }
    return out;
}

} // namespace

bool sameName(const std::string& a, const std::string& b) {
    return a == b || folded(a) == folded(b);
}

int compareNames(const std::string& a, const std::string& b) {
    const int c = folded(a).compare(folded(b));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

Schema readSchema(const unsigned char* bytes, std::size_t size) {
    // libmdb keeps the buffer while the handle is open; it reads from memory, which costs less
    // than its seek, size check and read for every page of a file.
    Handle mdb(mdb_open_buffer(const_cast<unsigned char*>(bytes), size, MDB_NOFLAGS));
    if (!mdb)
        damaged("it is not a database the reader knows");
    return readAll(mdb.get());
}

} // namespace accessreader
