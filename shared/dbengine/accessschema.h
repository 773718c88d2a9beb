#pragma once
// The schema of an Access (Jet 3, Jet 4, ACE) database as the engine's object library shows it:
// table definitions with their fields and indexes, relations and query definitions, with the
// engine's member names and type codes. Read-only: nothing here writes or creates a database.
//
// Access files come from users and are read by libmdb, which is not safe against damaged or
// hostile files. libmdb therefore runs only in the reader program (reader/), which the caller
// starts with posix_spawn and which sets its own limits; a crash, a runaway or garbage there
// becomes engine error 3049 in the caller, and nothing libmdb prints reaches the caller's output.
#include "shared/dbengine/dbengine.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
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
struct ReaderLimits;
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
    friend std::shared_ptr<AccessDatabase> OpenAccessDatabase(const QString& path, const ReaderLimits& limits);
    QString name_;
    AccessSchema schema_;
    bool open_ = true;
};

// Opens an Access file for its schema, read by the reader program. Raises 3024 when the file is
// missing, 3051 when it cannot be read, 3343 when it is not an Access file, 3049 ("Can't open
// database 'X.mdb'. The file may be damaged.") when the reader stopped on it, and 3000 when the
// reader program is missing or cannot be started.
std::shared_ptr<AccessDatabase> OpenAccessDatabase(const QString& path);
std::shared_ptr<AccessDatabase> OpenAccessDatabase(const QString& path, const ReaderLimits& limits);

// ---- The pieces, for the callers, tests and benchmarks --------------------------------------

// The reader program: beside the calling program (bin/ of the build tree), else in lib/vbsuite/
// or libexec/vbsuite/ beside the program's folder. Empty when none of these holds it.
QString accessReaderProgram();
// For tests: the program that accessReaderProgram gives instead (empty puts back the lookup).
void setAccessReaderProgram(const QString& program);

struct ReaderLimits {
    int seconds = 30;   // wall-clock time the reader may take; it limits its own processor time
    QString program;    // the reader program; empty for accessReaderProgram()
    // Polled while the reader runs: once true, the reader is ended and the read raises
    // vb::errCancel.
    const std::atomic<bool>* cancel = nullptr;
};
AccessSchema readAccessSchemaIsolated(const QString& path, const ReaderLimits& limits = {});

// The schema over the pipe, in the form that reader/wire.cpp writes. decodeSchema raises 3049 on
// anything it cannot take whole.
QByteArray encodeSchema(const AccessSchema& schema);
AccessSchema decodeSchema(const QByteArray& bytes, const QString& path);

// The message of a file on which the reader stopped, naming the file.
QString damagedDatabaseMessage(const QString& path);

} // namespace dbengine
