#pragma once
// The database engine as the add-ins reach it: workspaces, databases, named record sources,
// stored parameter queries and recordsets, with the engine's member names.
//
// This file serves the catalogue store: an SQLite file whose record sources are its tables and
// views, and whose stored parameter queries are kept by name in the file itself, in the table
//     stored_queries(name TEXT PRIMARY KEY, parameters TEXT, sql TEXT)
// where `parameters` declares the parameters ("App Text, Param Text"; types Text, Long, Integer,
// Double, Boolean) and `sql` refers to them by name (":App"). Values are always bound, never
// pasted into the SQL text.
//
// Access (Jet/ACE) files are read by the schema reader, a separate part of this library (libmdb)
// with its own header, accessschema.h; OpenDatabase refuses them as an unrecognised format.
#include "platform/core/vberror.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace dbengine {

// Engine errors, by the engine's numbers.
enum DbErrorNumber : int {
    dbErrGeneric = 3000,          // an engine failure described by the message
    dbErrNoCurrentRecord = 3021,  // moving past the end, reading a field at EOF
    dbErrFileNotFound = 3024,     // the database file does not exist
    dbErrBadAccount = 3029,       // a workspace user other than Admin with an empty password
    dbErrCorrupt = 3049,          // the file is damaged
    dbErrCantOpen = 3051,         // the file exists but cannot be opened (permissions, a folder)
    dbErrTooFewParameters = 3061, // a parameter without a value when the query is opened
    dbErrNoSuchSource = 3078,     // no table, view or stored query of that name
    dbErrItemNotFound = 3265,     // no field / parameter / collection item of that name or index
    dbErrNotDatabase = 3343,      // not a database file of a format the engine reads
    dbErrObjectClosed = 3420,     // the object was closed
    dbErrTypeMismatch = 3464,     // a parameter value that does not fit the declared type
};

class DbError : public vb::VbError {
public:
    using vb::VbError::VbError;
};

// Record-set types, by the engine's numbers. The catalogue's recordsets are read in full when
// they open, so every type behaves as a snapshot; the number is kept for the caller.
enum RecordsetType : int {
    dbOpenDefault = 0,
    dbOpenTable = 1,
    dbOpenDynaset = 2,
    dbOpenSnapshot = 4,
    dbOpenForwardOnly = 8,
};

class Database;
class Workspace;

// One column of the current row. The value is a copy: NULL reads as an invalid QVariant,
// integers as qlonglong, reals as double, texts as QString, blobs as QByteArray.
struct Field {
    QString Name;
    QVariant Value;
};

class Recordset {
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    QString Name() const;
    int Type() const;
    // EOF: true past the last row (and for an empty set). The member cannot be called EOF,
    // which is the C library's macro.
    bool Eof() const;
    bool Bof() const;
    long RecordCount() const;
    // Raise 3021 when there is no row to move to (MoveFirst on an empty set, MoveNext at EOF).
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    // A column of the current row by position (0-based) or by name (without regard to case).
    // Raises 3021 at EOF/BOF, 3265 for an unknown column.
    Field Fields(int index) const;
    Field Fields(const QString& name) const;
    int FieldCount() const;
    QStringList FieldNames() const;
    // Ends the recordset, which leaves its database's Recordsets. Closing twice is harmless; any
    // other use after Close raises 3420. A recordset nobody holds any more is closed as well.
    void Close();
    bool IsOpen() const;

    struct Data; // the engine's own

private:
    friend class Database;
    friend class QueryDef;
    explicit Recordset(std::unique_ptr<Data> data);
    std::unique_ptr<Data> d;
};

// A parameter of a stored query. Put its Value before opening the query.
struct Parameter {
    QString Name;
    QString Type;   // as declared ("Text", "Long" ...); empty when the SQL names it undeclared
    QVariant Value; // an invalid QVariant: no value yet
};

class QueryDef {
public:
    ~QueryDef();
    QueryDef(const QueryDef&) = delete;
    QueryDef& operator=(const QueryDef&) = delete;

    QString Name() const;
    QString SQL() const;
    // The parameter of that name (without regard to case); 3265 when there is none.
    Parameter& Parameters(const QString& name);
    int ParameterCount() const;
    Parameter& Parameters(int index);
    // Runs the query with its parameters bound; rows in the query's order. Raises 3061 when a
    // parameter has no value, 3464 when a value does not fit its declared type.
    std::shared_ptr<Recordset> OpenRecordset(int type = dbOpenDefault);
    void Close();
    bool IsOpen() const;

private:
    friend class Database;
    struct Data;
    explicit QueryDef(std::unique_ptr<Data> data);
    std::unique_ptr<Data> d;
};

class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString Name() const; // the file's path as given
    bool ReadOnly() const;
    // A record source by name: a table, a view, or a stored query without parameters.
    // Raises 3078 when there is none of that name, 3061 for a query that needs parameters.
    std::shared_ptr<Recordset> OpenRecordset(const QString& name, int type = dbOpenDefault);
    // A stored query by name; 3265 when the file holds none of that name.
    std::shared_ptr<QueryDef> QueryDefs(const QString& name);
    // The names of the stored queries, in name order.
    QStringList QueryDefNames();
    // The recordsets opened on this database and not closed yet, oldest first.
    QList<std::shared_ptr<Recordset>> Recordsets() const;
    // Closes every open recordset and query, then the file. Closing twice is harmless.
    void Close();
    bool IsOpen() const;

private:
    friend class Workspace;
    friend class Recordset;
    friend class QueryDef;
    struct Data;
    explicit Database(std::unique_ptr<Data> data);
    std::shared_ptr<Recordset> track(std::shared_ptr<Recordset> rs);
    std::unique_ptr<Data> d;
};

class Workspace {
public:
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    QString Name() const;
    QString UserName() const;
    // Opens a database file. The file must exist (3024); a file that is not a database of a
    // format the engine reads gives 3343, a damaged one 3049. Read-only opens never write.
    std::shared_ptr<Database> OpenDatabase(const QString& path, bool exclusive = false,
                                           bool readOnly = false);
    QList<std::shared_ptr<Database>> Databases() const;
    // Closes its databases (each with its recordsets), then itself.
    void Close();
    bool IsOpen() const;

private:
    friend class DBEngine;
    Workspace(const QString& name, const QString& user);
    QString name_;
    QString user_;
    bool open_ = true;
    QList<std::shared_ptr<Database>> databases_;
};

class DBEngine {
public:
    // A new workspace. The catalogue has no accounts: only "Admin" with an empty password is
    // accepted (3029 otherwise).
    static std::shared_ptr<Workspace> CreateWorkspace(const QString& name, const QString& user,
                                                      const QString& password);
    // Workspaces(0): the engine's default workspace, created on first use.
    static std::shared_ptr<Workspace> Workspaces(int index);
};

} // namespace dbengine
