// Reading an Access schema with libmdb from a file held in memory. Only the reader program and
// the fuzz target call this: libmdb may crash or run away on a damaged file.
#include "shared/dbengine/reader/schema.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mdbtools.h>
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

bool yes(const char* s) {
    // Boolean properties come back as "yes"/"no" (or a number from older files).
    if (!s)
        return false;
    std::string v = trimmed(s);
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return v == "yes" || v == "true" || toNumber(v) != 0;
}

// Rows of a table read as text, by column name.
class RowReader {
public:
    RowReader(MdbHandle* mdb, const char* name, const std::vector<const char*>& columns) {
        for (guint i = 0; mdb->catalog && i < mdb->catalog->len; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            if (entry->object_type == MDB_TABLE && g_ascii_strcasecmp(entry->object_name, name) == 0) {
                table_.reset(mdb_read_table(entry));
                break;
            }
        }
        if (!table_)
            return;
        mdb_read_columns(table_.get());
        mdb_rewind_table(table_.get());
        lengths_.resize(columns.size());
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // Left unfilled: libmdb writes each value with its terminating NUL.
            auto buffer = std::make_unique_for_overwrite<char[]>(MDB_BIND_SIZE + 1);
            std::string col = columns[i];
            if (mdb_bind_column_by_name(table_.get(), col.data(), buffer.get(), &lengths_[i]) >= 0)
                buffer[0] = '\0';
            else
                buffer.reset(); // a column this version does not have
            buffers_.push_back(std::move(buffer));
        }
    }
    bool next() {
        for (auto& b : buffers_)
            if (b)
                b[0] = '\0';
        return table_ && mdb_fetch_row(table_.get());
    }
    std::string value(std::size_t i) const {
        const char* b = buffers_[i].get();
        return b ? std::string(b, strnlen(b, MDB_BIND_SIZE)) : std::string();
    }
    int number(std::size_t i) const { return int(toNumber(value(i))); }

private:
    Table table_;
    std::vector<std::unique_ptr<char[]>> buffers_;
    std::vector<int> lengths_;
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

TableField readField(MdbHandle* mdb, const MdbColumn* col) {
    TableField f;
    f.Name = text(col->name);
    f.Type = fieldType(col);
    f.Size = fieldSize(mdb, col);
    f.Attributes = col->is_fixed ? dbFixedField : dbVariableField;
    if (col->is_long_auto)
        f.Attributes |= dbAutoIncrField;
    if (col->props) {
        f.AllowZeroLength = yes(mdb_col_get_prop(col, "AllowZeroLength"));
        f.Required = yes(mdb_col_get_prop(col, "Required"));
        f.DefaultValue = text(mdb_col_get_prop(col, "DefaultValue"));
        f.ValidationText = text(mdb_col_get_prop(col, "ValidationText"));
        f.ValidationRule = text(mdb_col_get_prop(col, "ValidationRule"));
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

template <typename T> void sortByName(std::vector<T>& items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const T& a, const T& b) { return compareNames(a.Name, b.Name) < 0; });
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

TableDef readTable(MdbHandle* mdb, MdbCatalogEntry* entry, long flags) {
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
    t.ValidationText = text(mdb_table_get_prop(table.get(), "ValidationText"));
    t.ValidationRule = text(mdb_table_get_prop(table.get(), "ValidationRule"));
    if (!mdb_read_columns(table.get()))
        return t;
    for (guint i = 0; i < table->columns->len; ++i)
        t.Fields.push_back(readField(mdb, static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i))));
    mdb_read_indices(table.get()); // fills table->indices; its result says nothing
    if (table->indices) {
        for (guint i = 0; i < table->indices->len; ++i)
            t.Indexes.push_back(
                readIndex(table.get(), static_cast<MdbIndex*>(g_ptr_array_index(table->indices, i))));
    }
    sortByName(t.Indexes);
    return t;
}

Schema readAll(MdbHandle* mdb) {
    // The catalogue is read once per kind of object wanted: reading it for every kind would
    // decode the properties of every form, report and module too, most of the work on a file
    // that has many of them. Tables come last, so the catalogue then holds the system tables
    // read below.
    auto readCatalog = [&](int type) {
        if (!mdb_read_catalog(mdb, type) || !mdb->catalog)
            damaged("its catalogue cannot be read");
        return mdb->catalog;
    };
    auto entryAt = [](GPtrArray* catalog, guint i) {
        return static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
    };

    // Queries by the identifier their rows carry (the low 24 bits of the object's Id, which
    // the catalogue keeps) and their flags, which tell the kind of query.
    std::map<std::int64_t, std::pair<std::string, int>> queries;
    GPtrArray* catalog = readCatalog(MDB_QUERY);
    for (guint i = 0; i < catalog->len; ++i) {
        MdbCatalogEntry* entry = entryAt(catalog, i);
        if (entry->object_type != MDB_QUERY)
            continue;
        const std::int64_t id = std::int64_t(entry->table_pg) & 0x00FFFFFF;
        queries[id] = {text(entry->object_name), int(entry->flags)};
    }

    Schema schema;
    for (const int type : {int(MDB_LINKED_TABLE), 4 /* linked through ODBC */, int(MDB_TABLE)}) {
        catalog = readCatalog(type);
        for (guint i = 0; i < catalog->len; ++i) {
            MdbCatalogEntry* entry = entryAt(catalog, i);
            if (entry->object_type == type)
                schema.TableDefs.push_back(readTable(mdb, entry, entry->flags));
        }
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
                r.Attributes = toNumber(rows.value(3));
                schema.Relations.push_back(std::move(r));
                fields.emplace_back();
            }
            fields[it->second].push_back({rows.number(4), RelationField{rows.value(5), rows.value(6)}});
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
            r.Attribute = rows.number(1);
            r.Flag = rows.number(2);
            r.Expression = rows.value(3);
            r.Name1 = rows.value(4);
            r.Name2 = rows.value(5);
            byObject[toNumber(rows.value(0)) & 0x00FFFFFF].push_back(std::move(r));
        }
        static const std::vector<QueryRow> none;
        for (const auto& [id, query] : queries) {
            const auto it = byObject.find(id);
            schema.QueryDefs.push_back({query.first, rebuildQuerySql(it == byObject.end() ? none : it->second,
                                                                     query.second)});
        }
        sortByName(schema.QueryDefs);
    }
    return schema;
}

// The folded form of a name: each character in lower case, so that names compare as the engine
// compares them.
std::u32string folded(const std::string& s) {
    std::u32string out;
    const char* p = s.c_str();
    const char* end = p + s.size();
    while (p < end) {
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
