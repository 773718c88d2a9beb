#pragma once
// The schema of an Access (Jet 3, Jet 4, ACE) database as the engine's object library shows it:
// table definitions with their fields and indexes, relations and query definitions, with the
// engine's member names and type codes. Read-only: nothing here writes or creates a database.
//
// Access files come from users and are read by libmdb, which is not safe against damaged or
// hostile files. OpenAccessDatabase therefore reads the schema in a child process with a time and
// memory limit; a crash, a hang or garbage there becomes engine error 3049 in the caller, and
// nothing libmdb prints reaches the caller's standard output or error.
#include "shared/dbengine/dbengine.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace dbengine {

// Field types, by the engine's codes.
enum DataTypeEnum : int {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbBinary = 9,
    dbText = 10,
    dbLongBinary = 11,
    dbMemo = 12,
    dbGUID = 15,
    dbBigInt = 16,
    dbDecimal = 20,
    dbAttachment = 101,
    dbComplexText = 109,
};

// Attribute bits, by the engine's values.
enum FieldAttributeEnum : long {
    dbFixedField = 0x1,
    dbVariableField = 0x2,
    dbAutoIncrField = 0x10,
    dbDescending = 0x1, // of an index field
};
enum TableDefAttributeEnum : long {
    dbHiddenObject = 0x1,
    dbSystemObject = static_cast<long>(static_cast<qint32>(0x80000002)),
    dbAttachedTable = 0x40000000,
    dbAttachedODBC = 0x20000000,
};

struct IndexField {
    QString Name;
    long Attributes = 0; // dbDescending
};

struct Index {
    QString Name;
    bool Foreign = false; // made by a relation
    bool IgnoreNulls = false;
    bool Primary = false;
    bool Required = false;
    bool Unique = false;
    QList<IndexField> Fields;
};

struct TableField {
    QString Name;
    int Type = dbText;
    long Size = 0;
    long Attributes = 0;
    bool AllowZeroLength = false;
    bool Required = false;
    QString DefaultValue;
    QString ValidationText;
    QString ValidationRule;
};

struct TableDef {
    long Attributes = 0; // 0 for an ordinary table; system, hidden and linked tables carry bits
    QString Name;
    QString ValidationText;
    QString ValidationRule;
    QList<TableField> Fields; // by position
    QList<Index> Indexes;
};

struct RelationField {
    QString Name;        // in the primary table
    QString ForeignName; // in the foreign table
};

struct Relation {
    QString Name;
    QString Table;        // the primary ("one") side
    QString ForeignTable; // the side holding the foreign key
    long Attributes = 0;
    QList<RelationField> Fields; // by position, all of a multi-field relation
};

struct QueryDefText {
    QString Name;
    QString SQL;
};

// The schema, each collection in the engine's order: table definitions, indexes, relations and
// query definitions by name (letter case aside), fields by position.
struct AccessSchema {
    QList<TableDef> TableDefs;
    QList<Relation> Relations;
    QList<QueryDefText> QueryDefs;
};

// A user's database opened for reading its schema (DBEngine.Workspaces(0).OpenDatabase). The
// schema is read whole when it opens; Close releases it.
class AccessDatabase {
public:
    const QString& Name() const { return name_; }
    const QList<TableDef>& TableDefs() const;
    const QList<Relation>& Relations() const;
    const QList<QueryDefText>& QueryDefs() const;
    const AccessSchema& schema() const;
    void Close();
    bool IsOpen() const { return open_; }

private:
    friend std::shared_ptr<AccessDatabase> OpenAccessDatabase(const QString& path);
    QString name_;
    AccessSchema schema_;
    bool open_ = true;
};

// Opens an Access file for its schema, isolated in a child process. Raises 3024 when the file is
// missing, 3051 when it cannot be read, 3343 when it is not an Access file, 3049 when it is
// damaged (including a reader that crashed or took too long).
std::shared_ptr<AccessDatabase> OpenAccessDatabase(const QString& path);

// ---- The pieces, for the child process, tests and fuzzing ----------------------------------

struct ReaderLimits {
    int seconds = 30;              // wall-clock time the child may take
    qint64 extraBytes = 1LL << 30; // address space the child may add to the parent's
    // Runs in the child before it reads (tests make the child crash, hang or print with it).
    std::function<void()> inChild;
};
AccessSchema readAccessSchemaIsolated(const QString& path, const ReaderLimits& limits = {});

// Reads in this process. Only for the child and for fuzzing: libmdb may crash on a bad file.
AccessSchema readAccessSchemaInProcess(const QString& path);
AccessSchema readAccessSchemaFromBuffer(const QByteArray& bytes);

// The schema over the pipe. decodeSchema raises 3049 on anything it cannot take whole.
QByteArray encodeSchema(const AccessSchema& schema);
AccessSchema decodeSchema(const QByteArray& bytes, const QString& path);

// One row of the queries table, the stored form of a query definition.
struct QueryRow {
    int Attribute = 0;
    int Flag = 0;
    QString Expression;
    QString Name1;
    QString Name2;
};
// The SQL text of a query from its rows (in the table's order) and its type (the object's flags
// in the catalogue, 0 select, 16 crosstab, 32 delete, 48 update, 64 append, 80 make-table,
// 128 union). Lines end with CR LF; the statement ends with ";".
QString rebuildQuerySql(const QList<QueryRow>& rows, int objectFlags);

} // namespace dbengine
