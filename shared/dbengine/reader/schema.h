#pragma once
// The Access schema as the reader program sees it: plain C++ over libmdb and glib, no Qt, so the
// program that runs libmdb on a user's file stays small and starts fast. It knows the engine's
// member names and type codes and the wire form its callers decode; it knows nothing of windows,
// of the generator, or of how a caller turns an error into a message.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace accessreader {

// The engine's error numbers that the reader gives (the callers use the same).
enum ErrorNumber : int {
    errGeneric = 3000,
    errCorrupt = 3049,
    errCantOpen = 3051,
    errNotDatabase = 3343,
};

// Field types and attribute bits, by the engine's codes.
constexpr int dbBoolean = 1, dbByte = 2, dbInteger = 3, dbLong = 4, dbCurrency = 5, dbSingle = 6,
              dbDouble = 7, dbDate = 8, dbBinary = 9, dbText = 10, dbLongBinary = 11, dbMemo = 12,
              dbGUID = 15, dbBigInt = 16, dbDecimal = 20, dbAttachment = 101, dbComplexText = 109;
constexpr std::int64_t dbFixedField = 0x1, dbVariableField = 0x2, dbAutoIncrField = 0x10;
constexpr std::int64_t dbDescending = 0x1; // of an index field
constexpr std::int64_t dbHiddenObject = 0x1, dbSystemObject = std::int64_t(std::int32_t(0x80000002u)),
                       dbAttachedTable = 0x40000000, dbAttachedODBC = 0x20000000;

// All texts are UTF-8.
struct IndexField {
    std::string Name;
    std::int64_t Attributes = 0;
};
struct Index {
    std::string Name;
    bool Foreign = false, IgnoreNulls = false, Primary = false, Required = false, Unique = false;
    std::vector<IndexField> Fields;
};
struct TableField {
    std::string Name;
    int Type = dbText;
    std::int64_t Size = 0;
    std::int64_t Attributes = 0;
    bool AllowZeroLength = false;
    bool Required = false;
    std::string DefaultValue, ValidationText, ValidationRule;
};
struct TableDef {
    std::int64_t Attributes = 0;
    std::string Name, ValidationText, ValidationRule;
    std::vector<TableField> Fields;
    std::vector<Index> Indexes;
};
struct RelationField {
    std::string Name, ForeignName;
};
struct Relation {
    std::string Name, Table, ForeignTable;
    std::int64_t Attributes = 0;
    std::vector<RelationField> Fields;
};
struct QueryDefText {
    std::string Name, SQL;
};
struct Schema {
    std::vector<TableDef> TableDefs;
    std::vector<Relation> Relations;
    std::vector<QueryDefText> QueryDefs;
};

// A file the reader refuses, with the engine's number.
class ReadError : public std::runtime_error {
public:
    ReadError(int number, const std::string& why) : std::runtime_error(why), number_(number) {}
    int number() const { return number_; }

private:
    int number_;
};

// Reads the schema of the Access file held in `bytes` (which must stay valid meanwhile). Raises
// ReadError on a file it cannot take. libmdb is not safe against damaged files: only the reader
// program and the fuzz target call this.
Schema readSchema(const unsigned char* bytes, std::size_t size);

// One row of the queries table, the stored form of a query definition.
struct QueryRow {
    int Attribute = 0;
    int Flag = 0;
    std::string Expression, Name1, Name2;
};
// The SQL text of a query from its rows (in the table's order) and its type (the object's flags
// in the catalogue, 0 select, 16 crosstab, 32 delete, 48 update, 64 append, 80 make-table,
// 128 union). Lines end with CR LF; the statement ends with ";".
std::string rebuildQuerySql(const std::vector<QueryRow>& rows, int objectFlags);

// The answer on the pipe: a magic number, the error number (0 for a schema), then either the
// encoded schema or the error's description, as a data stream of Qt 6.0 writes them (big-endian
// integers, strings as UTF-16, lists with their count) so the callers decode it with QDataStream.
constexpr std::uint32_t kAnswerMagic = 0x4D444253; // "MDBS"
std::string encodeSchema(const Schema& schema);
std::string encodeAnswer(int number, const std::string& payload);

// Case-insensitive order and equality of names, as the engine compares them.
int compareNames(const std::string& a, const std::string& b);
bool sameName(const std::string& a, const std::string& b);

} // namespace accessreader
