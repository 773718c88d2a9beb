// Reading an Access schema with libmdb, in the calling process. Only the child process of
// accessisolate.cpp and the fuzz target call this directly.
#include "shared/dbengine/accessschema.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <algorithm>
#include <mdbtools.h>
#include <memory>
#include <vector>

namespace dbengine {

namespace {

// Throws a DbError with dbErrCorrupt and never returns, so callers can use it in place of a return
// on bad input.
[[noreturn]] void damaged(const QString& path, const QString& why) {
    throw DbError(dbErrCorrupt,
                  QStringLiteral("Can't open database '%1'. The file may be damaged (%2).").arg(path, why));
}

// Handle and Table free their libmdb objects when they leave scope, including when damaged()
// throws partway through a read.
struct HandleCloser {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
using Handle = std::unique_ptr<MdbHandle, HandleCloser>;

struct TableCloser {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
using Table = std::unique_ptr<MdbTableDef, TableCloser>;

// A null C string becomes an empty QString, so missing names and properties read as empty.
QString text(const char* s) {
    return s ? QString::fromUtf8(s) : QString();
}

bool yes(const char* s) {
    // Boolean properties come back as "yes"/"no" (or a number from older files).
    if (!s)
        return false;
    const QString v = QString::fromUtf8(s).trimmed().toLower();
    // Any non-zero number counts as true, so "-1" and "1" are yes. "no", "false" and other text
    // give toInt() 0 and so false.
    return v == u"yes" || v == u"true" || (v.toInt() != 0);
}

// Rows of a table read as text, by column name.
class RowReader {
public:
    // Looks the table up by name, ignoring case, among the catalogue's tables. If there is none,
    // exists() is false and next() always returns false, so callers see no rows.
    RowReader(MdbHandle* mdb, const char* name, const QStringList& columns) {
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
        // buffers_ and lengths_ keep the same index as columns, so value(i) reads the i-th
        // requested column. A column the table lacks keeps a null buffer and always reads as
        // empty.
        lengths_.resize(columns.size());
        for (qsizetype i = 0; i < columns.size(); ++i) {
            // Left unfilled: libmdb writes each value with its terminating NUL.
            auto buffer = std::make_unique_for_overwrite<char[]>(MDB_BIND_SIZE + 1);
            QByteArray col = columns[i].toUtf8();
            if (mdb_bind_column_by_name(table_.get(), col.data(), buffer.get(), &lengths_[i]) >= 0)
                buffer[0] = '\0';
            else
                buffer.reset(); // a column this version does not have
            buffers_.push_back(std::move(buffer));
        }
    }
    bool exists() const { return table_ != nullptr; }
    // Every buffer is cleared before the fetch, so a column the fetch leaves unwritten reads as
    // empty and not as the previous row's text.
    bool next() {
        for (auto& b : buffers_)
            if (b)
                b[0] = '\0';
        return table_ && mdb_fetch_row(table_.get());
    }
    QString value(int i) const {
        const char* b = buffers_[size_t(i)].get();
        // The read stops at MDB_BIND_SIZE bytes even if no NUL is found.
        return b ? QString::fromUtf8(b, qsizetype(qstrnlen(b, MDB_BIND_SIZE))) : QString();
    }
    // Text that is not a number gives 0.
    int number(int i) const { return value(i).trimmed().toInt(); }

private:
    Table table_;
    std::vector<std::unique_ptr<char[]>> buffers_;
    QList<int> lengths_;
};

// Only numeric and complex columns are remapped; every other libmdb type code is used directly as
// the field type.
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

long fieldSize(MdbHandle* mdb, const MdbColumn* col) {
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
    // Without a property block, the validation, default and flag fields keep TableField's
    // defaults.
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
    // Index type 1 is taken as primary and 2 as foreign. A primary index is always reported as
    // unique and required, whatever its flags say.
    ix.Primary = idx->index_type == 1;
    ix.Foreign = idx->index_type == 2;
    ix.Unique = (idx->flags & MDB_IDX_UNIQUE) || ix.Primary;
    ix.IgnoreNulls = (idx->flags & MDB_IDX_IGNORENULLS) != 0;
    ix.Required = (idx->flags & MDB_IDX_REQUIRED) || ix.Primary;
    // The key count is capped at the size of the key arrays.
    const unsigned keys = std::min<unsigned>(idx->num_keys, MDB_MAX_IDX_COLS);
    for (unsigned k = 0; k < keys; ++k) {
        const int colNum = idx->key_col_num[k];
        // key_col_num is 1-based. Zero, negative or out-of-range numbers are skipped, so the index
        // gets fewer fields.
        if (colNum < 1 || !table->columns || static_cast<guint>(colNum) > table->columns->len)
            continue;
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, colNum - 1));
        ix.Fields.append({text(col->name), idx->key_col_order[k] == MDB_DESC ? long(dbDescending) : 0L});
    }
    return ix;
}

bool byName(const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    // Sorts case-insensitively and breaks ties case-sensitively, so "ABC" and "abc" always come
    // out in the same order ("ABC" first).
    return c != 0 ? c < 0 : a < b;
}

long tableAttributes(int objectType, long flags) {
    long a = 0;
    if (objectType == MDB_LINKED_TABLE)
        a |= dbAttachedTable;
    else if (objectType == 4) // linked through ODBC
        a |= dbAttachedODBC;
    // Either bit of this mask marks the table as a system object.
    if ((flags & 0x80000002L) != 0)
        a |= dbSystemObject;
    if ((flags & 0x8) != 0)
        a |= dbHiddenObject;
    return a;
}

TableDef readTable(MdbHandle* mdb, MdbCatalogEntry* entry, long flags, const QString& path) {
    TableDef t;
    t.Name = text(entry->object_name);
    t.Attributes = tableAttributes(entry->object_type, flags);
    // A linked table's fields live in the other database; a system table's are of no use to
    // anyone here, and leaving them unread halves the work on a file with many of them.
    if (entry->object_type != MDB_TABLE || (t.Attributes & dbSystemObject) == dbSystemObject)
        return t;
    Table table(mdb_read_table(entry));
    if (!table)
        damaged(path, QStringLiteral("table '%1' cannot be read").arg(t.Name));
    t.ValidationText = text(mdb_table_get_prop(table.get(), "ValidationText"));
    t.ValidationRule = text(mdb_table_get_prop(table.get(), "ValidationRule"));
    // If the columns can't be read, the table keeps its validation properties but has no fields or
    // indexes.
    if (!mdb_read_columns(table.get()))
        return t;
    for (guint i = 0; i < table->columns->len; ++i)
        t.Fields.append(readField(mdb, static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i))));
    mdb_read_indices(table.get()); // fills table->indices; its result says nothing
    if (table->indices) {
        for (guint i = 0; i < table->indices->len; ++i)
            t.Indexes.append(
                readIndex(table.get(), static_cast<MdbIndex*>(g_ptr_array_index(table->indices, i))));
    }
    // A stable sort keeps libmdb's order for indexes whose names compare equal.
    std::stable_sort(t.Indexes.begin(), t.Indexes.end(),
                     [](const Index& a, const Index& b) { return byName(a.Name, b.Name); });
    return t;
}

AccessSchema readSchema(MdbHandle* mdb, const QString& path) {
    // MDB_ANY reads catalogue entries of every object type. Both loops below depend on this.
    if (!mdb_read_catalog(mdb, MDB_ANY) || !mdb->catalog)
        damaged(path, QStringLiteral("its catalogue cannot be read"));

    // Queries by the identifier their rows carry (the low 24 bits of the object's Id, which
    // the catalogue keeps) and their flags, which tell the kind of query.
    QMap<qint64, QString> queryNames;
    // Holds one entry for each key in queryNames, so the lookup at the end always finds flags for
    // a named query.
    QHash<qint64, int> queryFlags;
    for (guint i = 0; i < mdb->catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_QUERY)
            continue;
        // For example, a table_pg of 0x05000042 gives the id 0x42. MSysQueries rows are keyed the
        // same way below.
        const qint64 id = qint64(entry->table_pg) & 0x00FFFFFF;
        queryNames.insert(id, text(entry->object_name));
        queryFlags.insert(id, entry->flags);
    }

    AccessSchema schema;
    for (guint i = 0; i < mdb->catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        const int type = entry->object_type;
        // Local, linked and ODBC-linked tables become TableDefs; every other catalogue object is
        // skipped here.
        if (type != MDB_TABLE && type != MDB_LINKED_TABLE && type != 4)
            continue;
        schema.TableDefs.append(readTable(mdb, entry, entry->flags, path));
    }
    std::stable_sort(schema.TableDefs.begin(), schema.TableDefs.end(),
                     [](const TableDef& a, const TableDef& b) { return byName(a.Name, b.Name); });

    // Relations: one row per field, the fields of one relation in column order.
    {
        // If the database has no MSysRelationships table, the loop reads no rows and the schema
        // has no relations.
        RowReader rows(mdb, "MSysRelationships",
                       {QStringLiteral("szRelationship"), QStringLiteral("szReferencedObject"),
                        QStringLiteral("szObject"), QStringLiteral("grbit"), QStringLiteral("icolumn"),
                        QStringLiteral("szReferencedColumn"), QStringLiteral("szColumn")});
        // at maps a relation name to its position in schema.Relations and in fields, which grow
        // together. The positions hold only until the sort at the end of this block. The first row
        // for a name sets the tables and attributes; later rows only add fields.
        QMap<QString, int> at;
        QList<QList<std::pair<int, RelationField>>> fields;
        while (rows.next()) {
            const QString name = rows.value(0);
            if (!at.contains(name)) {
                at.insert(name, int(schema.Relations.size()));
                Relation r;
                r.Name = name;
                r.Table = rows.value(1);
                r.ForeignTable = rows.value(2);
                r.Attributes = rows.value(3).trimmed().toLong();
                schema.Relations.append(r);
                fields.append(QList<std::pair<int, RelationField>>());
            }
            // icolumn is kept as the sort key. For example, rows with icolumn 1 and then 0 end up
            // as field 0 followed by field 1.
            fields[at.value(name)].append({rows.number(4), RelationField{rows.value(5), rows.value(6)}});
        }
        for (qsizetype i = 0; i < schema.Relations.size(); ++i) {
            std::stable_sort(fields[i].begin(), fields[i].end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& f : fields[i])
                schema.Relations[i].Fields.append(f.second);
        }
        std::stable_sort(schema.Relations.begin(), schema.Relations.end(),
                         [](const Relation& a, const Relation& b) { return byName(a.Name, b.Name); });
    }

    // libmdb gives a foreign-key index no fields of its own: they are those of its relation.
    for (TableDef& t : schema.TableDefs)
        for (Index& ix : t.Indexes) {
            // Only foreign-key indexes that libmdb left without fields are filled in. This needs
            // Relations, so it must run after the block above.
            if (!ix.Foreign || !ix.Fields.isEmpty())
                continue;
            for (const Relation& r : schema.Relations) {
                if (r.Name.compare(ix.Name, Qt::CaseInsensitive) != 0)
                    continue;
                // On the foreign table the index takes the szColumn names; on the other table it
                // takes the szReferencedColumn names. Every relation whose name matches, ignoring
                // case, adds its fields.
                const bool foreignSide = r.ForeignTable.compare(t.Name, Qt::CaseInsensitive) == 0;
                for (const RelationField& f : r.Fields)
                    ix.Fields.append({foreignSide ? f.ForeignName : f.Name, 0});
            }
        }

    // Query definitions from their stored rows.
    {
        RowReader rows(mdb, "MSysQueries",
                       {QStringLiteral("ObjectId"), QStringLiteral("Attribute"), QStringLiteral("Flag"),
                        QStringLiteral("Expression"), QStringLiteral("Name1"), QStringLiteral("Name2")});
        QHash<qint64, QList<QueryRow>> byObject;
        while (rows.next()) {
            QueryRow r;
            r.Attribute = rows.number(1);
            r.Flag = rows.number(2);
            r.Expression = rows.value(3);
            r.Name1 = rows.value(4);
            r.Name2 = rows.value(5);
            // Keyed by the same low 24 bits as queryNames. An ObjectId that is not a number maps
            // to 0.
            byObject[rows.value(0).trimmed().toLongLong() & 0x00FFFFFF].append(r);
        }
        // One QueryDef is made per catalogue query. A query with no rows is rebuilt from an empty
        // list; rows whose ObjectId matches no query are dropped.
        for (auto it = queryNames.cbegin(); it != queryNames.cend(); ++it)
            schema.QueryDefs.append(
                {it.value(), rebuildQuerySql(byObject.value(it.key()), queryFlags.value(it.key()))});
        std::stable_sort(schema.QueryDefs.begin(), schema.QueryDefs.end(),
                         [](const QueryDefText& a, const QueryDefText& b) { return byName(a.Name, b.Name); });
    }
    return schema;
}

} // namespace

// Maps the whole file and hands the bytes to libmdb. The handle is declared after the QFile, so it
// is destroyed first and closed before the mapping goes away. A file that can't be opened throws
// dbErrCantOpen; an empty or unmappable file, or one libmdb rejects, throws dbErrCorrupt.
AccessSchema readAccessSchemaInProcess(const QString& path) {
    // The file is mapped and read from memory: libmdb reads a file page by page with a seek, a
    // size check and a read each, which costs more than the reading itself.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(dbErrCantOpen, QStringLiteral("Couldn't open file '%1'.").arg(path));
    const qint64 size = file.size();
    uchar* bytes = size > 0 ? file.map(0, size) : nullptr;
    if (!bytes)
        damaged(path, QStringLiteral("it cannot be mapped into memory"));
    Handle mdb(mdb_open_buffer(bytes, size_t(size), MDB_NOFLAGS));
    if (!mdb)
        damaged(path, QStringLiteral("it is not a database the reader knows"));
    return readSchema(mdb.get(), path);
}

// copy is declared before the handle, so it outlives the handle, which libmdb reads from while it
// is open.
AccessSchema readAccessSchemaFromBuffer(const QByteArray& bytes) {
    // libmdb keeps the buffer while the handle is open.
    QByteArray copy = bytes;
    Handle mdb(mdb_open_buffer(copy.data(), size_t(copy.size()), MDB_NOFLAGS));
    if (!mdb)
        damaged(QStringLiteral("(memory)"), QStringLiteral("it is not a database the reader knows"));
    return readSchema(mdb.get(), QStringLiteral("(memory)"));
}

} // namespace dbengine
