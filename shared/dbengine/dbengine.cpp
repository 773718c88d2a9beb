/*
 * Gives the engine's object model (workspace, database, query definition, recordset) over SQLite
 * files. Workspace::OpenDatabase checks the file header, opens an sqlite3 handle inside a shared
 * Connection and wraps it in a Database. QueryDefs reads a named entry from an optional
 * stored_queries table, and OpenRecordset runs SQL through runQuery, which binds parameters by
 * name and loads every row into memory, so Recordset moves never touch the file. Database and
 * QueryDef objects share the Connection, which keeps weak lists of recordsets and queries so
 * Database::Close can close them before the handle. Every SQLite failure leaves as a DbError with
 * an engine number through Connection::raise.
 */
#include "shared/dbengine/dbengine.h"

#include "platform/core/vbconv.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <limits>
#include <sqlite3.h>

namespace dbengine {

namespace {

// Every engine error in this file leaves through this throw; because it is noreturn, switch cases
// that call it need no break.
[[noreturn]] void fail(int number, const QString& description) {
    throw DbError(number, description);
}

// Raised by members used after their own Close or after the connection closed.
[[noreturn]] void closedObject() {
    fail(dbErrObjectClosed, QStringLiteral("Object invalid or no longer set."));
}

QByteArray utf8(const QString& s) {
    return s.toUtf8();
}

} // namespace

// The open file, shared by the database and the queries taken from it, so a query outliving its
// database's Close sees a closed connection rather than a dangling one.
struct Connection {
    // Null once closed; isOpen tests nothing else.
    sqlite3* db = nullptr;
    QString path;
    bool readOnly = false;
    // Weak, so listing a recordset here never keeps it alive; Database::Close reaches the ones
    // still held elsewhere.
    QList<std::weak_ptr<Recordset>> recordsets;
    QList<std::weak_ptr<QueryDef>> queries;

    // The handle therefore lives until the last Database or QueryDef holding this Connection lets
    // it go, unless Close ran first.
    ~Connection() { close(); }
    void close() {
        if (db)
            sqlite3_close_v2(db);
        db = nullptr;
    }
    bool isOpen() const { return db != nullptr; }

    // Keeps a new recordset in the list of those opened here (for Recordsets and Close).
    std::shared_ptr<Recordset> track(std::shared_ptr<Recordset> rs) {
        // Expired entries are dropped on each insert so the list does not grow with recordsets
        // already released.
        recordsets.removeIf([](const std::weak_ptr<Recordset>& w) { return w.expired(); });
        recordsets.append(rs);
        return rs;
    }

    // Turns an SQLite failure into the engine's error.
    [[noreturn]] void raise(int rc, const QString& context = {}) const {
        // With a handle, the handle's own last message; without one, SQLite's generic text for the
        // code.
        const QString message =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        // Masking keeps the primary code, so an extended code such as SQLITE_CORRUPT_VTAB (267)
        // still matches SQLITE_CORRUPT (11).
        switch (rc & 0xff) {
        case SQLITE_NOTADB:
            fail(dbErrNotDatabase, QStringLiteral("Unrecognized database format '%1'.").arg(path));
        case SQLITE_CORRUPT:
            fail(
                dbErrCorrupt,
                QStringLiteral("Can't open database '%1'. The file may be damaged (%2).").arg(path, message));
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            fail(dbErrCantOpen, QStringLiteral("Couldn't open file '%1'.").arg(path));
        case SQLITE_READONLY:
            fail(3027, QStringLiteral("Can't update. Database or object is read-only."));
        default:
            fail(dbErrGeneric, context.isEmpty() ? message : context + QStringLiteral(": ") + message);
        }
    }
};

namespace {

// A prepared statement that finalises itself.
class Statement {
public:
    // Keeps a reference to the connection, so a Statement must not outlive it.
    Statement(const Connection& c, const QString& sql) : c_(c) {
        const QByteArray text = utf8(sql);
        // Only the first statement in the text compiles; any text after it is ignored because no
        // tail pointer is taken.
        const int rc = sqlite3_prepare_v2(c.db, text.constData(), int(text.size()), &stmt_, nullptr);
        if (rc != SQLITE_OK)
            c.raise(rc);
        // Blank text or only comments compiles to nothing: a query that cannot run.
        if (!stmt_)
            fail(dbErrGeneric, QStringLiteral("The query holds no SQL statement."));
    }
    // Finalising a null statement is a no-op in SQLite, so a failed prepare still destructs
    // cleanly.
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }
    // True for a row, false at the end.
    bool step() {
        // Anything but a row or the end, such as SQLITE_BUSY after the busy timeout, becomes an
        // engine error.
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        c_.raise(rc);
    }
    void bindText(int index, const QString& value) {
        const QByteArray bytes = utf8(value);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the local
        // QByteArray dies on return.
        check(sqlite3_bind_text(stmt_, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT));
    }
    void bindInt(int index, qint64 value) { check(sqlite3_bind_int64(stmt_, index, value)); }
    void bindDouble(int index, double value) { check(sqlite3_bind_double(stmt_, index, value)); }
    void bindBlob(int index, const QByteArray& value) {
        check(sqlite3_bind_blob(stmt_, index, value.constData(), int(value.size()), SQLITE_TRANSIENT));
    }
    void bindNull(int index) { check(sqlite3_bind_null(stmt_, index)); }
    QVariant column(int i) const {
        // The type is read per value, so one column can yield different QVariant types on
        // different rows.
        switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(stmt_, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt_, i));
        case SQLITE_TEXT:
            return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)),
                                              sqlite3_column_bytes(stmt_, i)));
        case SQLITE_BLOB: {
            const void* p = sqlite3_column_blob(stmt_, i);
            return QVariant(QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(stmt_, i)));
        }
        default:
            // SQLITE_NULL gives an invalid QVariant.
            return QVariant();
        }
    }

private:
    void check(int rc) {
        if (rc != SQLITE_OK)
            c_.raise(rc);
    }
    const Connection& c_;
    sqlite3_stmt* stmt_ = nullptr;
};

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Doubles embedded quotes: a"b becomes "a""b".
QString quoteIdentifier(const QString& name) {
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

enum class ParamKind { Untyped, Text, Integer, Long, Double, Boolean };

// Trims and lowercases first, so " Long " parses as Long; on an unknown word it returns false and
// leaves *kind as it was.
bool parseParamType(const QString& type, ParamKind* kind) {
    const QString t = type.trimmed().toLower();
    if (t.isEmpty())
        *kind = ParamKind::Untyped;
    else if (t == u"text" || t == u"string" || t == u"memo")
        *kind = ParamKind::Text;
    else if (t == u"integer" || t == u"short" || t == u"byte")
        *kind = ParamKind::Integer;
    else if (t == u"long")
        *kind = ParamKind::Long;
    else if (t == u"double" || t == u"single" || t == u"currency")
        *kind = ParamKind::Double;
    else if (t == u"boolean" || t == u"yesno")
        *kind = ParamKind::Boolean;
    else
        return false;
    return true;
}

// A numeric reading of a parameter value: numbers as they are, texts when they are numeric.
bool numericValue(const QVariant& v, double* out) {
    // True reads as -1 and False as 0, the engine's values.
    switch (v.typeId()) {
    case QMetaType::Bool:
        *out = v.toBool() ? -1 : 0;
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        *out = v.toDouble();
        // Infinite or NaN numbers are refused, so they end as a type mismatch.
        return std::isfinite(*out);
    case QMetaType::QString:
        return vb::IsNumeric(v.toString(), out);
    default:
        return false;
    }
}

[[noreturn]] void mismatch(const Parameter& p) {
    fail(dbErrTypeMismatch,
         QStringLiteral("Data type mismatch in criteria expression (parameter '%1').").arg(p.Name));
}

void bindParameter(Statement& st, int index, const Parameter& p) {
    ParamKind kind = ParamKind::Untyped;
    // The result is ignored: QueryDefs already refused unknown declared types, and undeclared
    // parameters carry an empty type, which is Untyped.
    parseParamType(p.Type, &kind); // checked when the query was taken
    const QVariant& v = p.Value;
    if (v.isNull()) { // a value put as Null
        st.bindNull(index);
        return;
    }
    double d = 0;
    switch (kind) {
    case ParamKind::Text:
        st.bindText(index, v.toString());
        return;
    case ParamKind::Integer:
    case ParamKind::Long: {
        if (!numericValue(v, &d))
            mismatch(p);
        // Rounds half to even before the range check: 2.5 becomes 2, 3.5 becomes 4, and 32767.5
        // becomes 32768, which fails an Integer parameter.
        const double r = vb::roundHalfEven(d);
        const double lo = kind == ParamKind::Integer ? -32768.0 : double(std::numeric_limits<qint32>::min());
        const double hi = kind == ParamKind::Integer ? 32767.0 : double(std::numeric_limits<qint32>::max());
        if (r < lo || r > hi)
            mismatch(p);
        st.bindInt(index, qint64(r));
        return;
    }
    case ParamKind::Double:
        if (!numericValue(v, &d))
            mismatch(p);
        st.bindDouble(index, d);
        return;
    case ParamKind::Boolean:
        if (!numericValue(v, &d))
            mismatch(p);
        // Any non-zero number binds as -1, zero as 0.
        st.bindInt(index, d != 0 ? -1 : 0);
        return;
    case ParamKind::Untyped:
        // Untyped values keep their own type; unsigned 64-bit values go as doubles because they
        // may exceed qint64.
        switch (v.typeId()) {
        case QMetaType::Bool:
            st.bindInt(index, v.toBool() ? -1 : 0);
            return;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::ULong:
            st.bindInt(index, v.toLongLong());
            return;
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            st.bindDouble(index, v.toDouble());
            return;
        case QMetaType::QByteArray:
            st.bindBlob(index, v.toByteArray());
            return;
        default:
            st.bindText(index, v.toString());
            return;
        }
    }
}

} // namespace

// ---- Recordset -----------------------------------------------------------------------------

struct Recordset::Data {
    QString name;
    int type = dbOpenDefault;
    QStringList names;
    QList<QVariantList> rows;
    // Between -1 and rows.size(); an empty set is BOF and EOF at once.
    qsizetype pos = 0; // -1: BOF; rows.size(): EOF
    bool open = true;
};

Recordset::Recordset(std::unique_ptr<Data> data) : d(std::move(data)) {}
Recordset::~Recordset() = default;

QString Recordset::Name() const {
    return d->name;
}
int Recordset::Type() const {
    if (!d->open)
        closedObject();
    return d->type;
}
bool Recordset::Eof() const {
    if (!d->open)
        closedObject();
    return d->pos >= d->rows.size();
}
bool Recordset::Bof() const {
    if (!d->open)
        closedObject();
    return d->pos < 0 || d->rows.isEmpty();
}
// The full count, since runQuery has already read every row.
long Recordset::RecordCount() const {
    if (!d->open)
        closedObject();
    return long(d->rows.size());
}

namespace {
[[noreturn]] void noCurrentRecord() {
    fail(dbErrNoCurrentRecord, QStringLiteral("No current record."));
}
} // namespace

void Recordset::MoveFirst() {
    if (!d->open)
        closedObject();
    if (d->rows.isEmpty())
        noCurrentRecord();
    d->pos = 0;
}
void Recordset::MoveNext() {
    if (!d->open)
        closedObject();
    // From BOF (-1) this moves to the first row; at EOF it raises.
    if (d->pos >= d->rows.size())
        noCurrentRecord();
    ++d->pos;
}
void Recordset::MovePrevious() {
    if (!d->open)
        closedObject();
    // From the first row this steps to BOF (-1); at BOF it raises.
    if (d->pos < 0 || d->rows.isEmpty())
        noCurrentRecord();
    --d->pos;
}
void Recordset::MoveLast() {
    if (!d->open)
        closedObject();
    if (d->rows.isEmpty())
        noCurrentRecord();
    d->pos = d->rows.size() - 1;
}

Field Recordset::Fields(int index) const {
    if (!d->open)
        closedObject();
    // The index is checked before the position, so a bad index at EOF still raises item-not-found.
    if (index < 0 || index >= d->names.size())
        fail(dbErrItemNotFound, QStringLiteral("Item not found in this collection."));
    if (d->pos < 0 || d->pos >= d->rows.size())
        noCurrentRecord();
    return Field{d->names[index], d->rows[d->pos][index]};
}

Field Recordset::Fields(const QString& name) const {
    if (!d->open)
        closedObject();
    // Returns the first column whose name matches, letter case aside.
    for (qsizetype i = 0; i < d->names.size(); ++i)
        if (sameName(d->names[i], name))
            return Fields(int(i));
    fail(dbErrItemNotFound, QStringLiteral("Item not found in this collection."));
}

int Recordset::FieldCount() const {
    if (!d->open)
        closedObject();
    return int(d->names.size());
}
QStringList Recordset::FieldNames() const {
    if (!d->open)
        closedObject();
    return d->names;
}

// Drops the rows at once; Name and IsOpen still answer afterwards, other members raise.
void Recordset::Close() {
    d->open = false;
    d->rows.clear();
}
bool Recordset::IsOpen() const {
    return d->open;
}

// ---- Queries -------------------------------------------------------------------------------

namespace {

// Runs `sql` on the connection with the parameters bound by name, and reads every row.
std::unique_ptr<Recordset::Data> runQuery(const Connection& c, const QString& sourceName, const QString& sql,
                                          const QList<Parameter>& params, int type) {
    Statement st(c, sql);
    const int count = sqlite3_bind_parameter_count(st.get());
    int missing = 0;
    for (int i = 1; i <= count; ++i) {
        const char* raw = sqlite3_bind_parameter_name(st.get(), i);
        // Strips the prefix character (":", "@" or "$"); an unnamed "?" gives no name and can
        // never be matched.
        const QString name = raw ? QString::fromUtf8(raw).mid(1) : QString();
        const Parameter* p = nullptr;
        // With duplicate names the last match wins.
        for (const Parameter& candidate : params)
            if (!name.isEmpty() && sameName(candidate.Name, name))
                p = &candidate;
        // A parameter never given a value (invalid QVariant) counts as missing, as does a name
        // with no parameter; all are counted before failing, so two unset ones give "Expected 2".
        if (!p || !p->Value.isValid()) {
            ++missing;
            continue;
        }
        bindParameter(st, i, *p);
    }
    if (missing > 0)
        fail(dbErrTooFewParameters, QStringLiteral("Too few parameters. Expected %1.").arg(missing));

    auto data = std::make_unique<Recordset::Data>();
    data->name = sourceName;
    data->type = type;
    const int columns = sqlite3_column_count(st.get());
    for (int i = 0; i < columns; ++i)
        data->names.append(QString::fromUtf8(sqlite3_column_name(st.get(), i)));
    // Every row is read now; the statement is finalised when this function returns.
    while (st.step()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(st.column(i));
        data->rows.append(std::move(row));
    }
    // For an empty result 0 equals rows.size(), so the set starts at both BOF and EOF.
    data->pos = 0;
    return data;
}

} // namespace

struct QueryDef::Data {
    std::shared_ptr<Connection> conn;
    QString name;
    QString sql;
    QList<Parameter> params;
    bool open = true;
};

QueryDef::QueryDef(std::unique_ptr<Data> data) : d(std::move(data)) {}
QueryDef::~QueryDef() = default;

QString QueryDef::Name() const {
    return d->name;
}
QString QueryDef::SQL() const {
    return d->sql;
}

// The reference points into the query's list, so callers set Value through it; it stays valid
// while the QueryDef lives and its list is unchanged.
Parameter& QueryDef::Parameters(const QString& name) {
    if (!d->open)
        closedObject();
    for (Parameter& p : d->params)
        if (sameName(p.Name, name))
            return p;
    fail(dbErrItemNotFound, QStringLiteral("Item not found in this collection."));
}

int QueryDef::ParameterCount() const {
    return int(d->params.size());
}

Parameter& QueryDef::Parameters(int index) {
    if (!d->open)
        closedObject();
    if (index < 0 || index >= d->params.size())
        fail(dbErrItemNotFound, QStringLiteral("Item not found in this collection."));
    return d->params[index];
}

std::shared_ptr<Recordset> QueryDef::OpenRecordset(int type) {
    // Both the query's own flag and the shared connection must be open.
    if (!d->open || !d->conn->isOpen())
        closedObject();
    return d->conn->track(
        std::shared_ptr<Recordset>(new Recordset(runQuery(*d->conn, d->name, d->sql, d->params, type))));
}

// Only marks the query closed; it still holds the connection.
void QueryDef::Close() {
    d->open = false;
}
bool QueryDef::IsOpen() const {
    return d->open && d->conn->isOpen();
}

// ---- Database ------------------------------------------------------------------------------

struct Database::Data {
    std::shared_ptr<Connection> conn;
};

Database::Database(std::unique_ptr<Data> data) : d(std::move(data)) {}
// Dropping a Database therefore closes its handle and everything tracked on it, even if queries
// still share the Connection.
Database::~Database() {
    Close();
}

QString Database::Name() const {
    return d->conn->path;
}
bool Database::ReadOnly() const {
    return d->conn->readOnly;
}
bool Database::IsOpen() const {
    return d->conn->isOpen();
}

std::shared_ptr<Recordset> Database::track(std::shared_ptr<Recordset> rs) {
    return d->conn->track(std::move(rs));
}

namespace {
// Files without a stored_queries table simply have no query definitions.
bool hasStoredQueries(const Connection& c) {
    Statement st(
        c, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'stored_queries'"));
    return st.step();
}
} // namespace

std::shared_ptr<QueryDef> Database::QueryDefs(const QString& name) {
    const Connection& c = *d->conn;
    if (!c.isOpen())
        closedObject();
    auto data = std::make_unique<QueryDef::Data>();
    bool found = false;
    if (hasStoredQueries(c)) {
        Statement st(c, QStringLiteral("SELECT name, parameters, sql FROM stored_queries "
                                       "WHERE name = ?1 COLLATE NOCASE"));
        st.bindText(1, name);
        if (st.step()) {
            found = true;
            data->name = st.column(0).toString();
            const QString declared = st.column(1).toString();
            data->sql = st.column(2).toString();
            // The parameters column is comma-separated, each item a name and optional type words:
            // "City text, Limit long" gives City as Text and Limit as Long; "Id" alone is untyped.
            for (const QString& item : declared.split(u',', Qt::SkipEmptyParts)) {
                const QStringList words = item.simplified().split(u' ');
                if (words.isEmpty() || words[0].isEmpty())
                    continue;
                Parameter p;
                p.Name = words[0];
                // The rest of the item is the type, so multi-word types reach parseParamType
                // whole.
                p.Type = words.mid(1).join(u' ');
                ParamKind kind;
                if (!parseParamType(p.Type, &kind))
                    fail(dbErrGeneric,
                         QStringLiteral("Stored query '%1': parameter '%2' has an unknown type '%3'.")
                             .arg(data->name, p.Name, p.Type));
                data->params.append(p);
            }
        }
    }
    if (!found)
        fail(dbErrItemNotFound, QStringLiteral("Item not found in this collection."));

    // Parameters that the SQL names without declaring them are offered untyped; unnamed ones
    // ("?") could never be given a value, so the query is refused.
    Statement st(c, data->sql);
    // The SQL is compiled again here to find the parameters it actually names.
    const int count = sqlite3_bind_parameter_count(st.get());
    for (int i = 1; i <= count; ++i) {
        const char* raw = sqlite3_bind_parameter_name(st.get(), i);
        // Raw names start with '?' for numbered ones ("?1") and are null for a bare "?"; neither
        // matches a name, so both are refused.
        if (!raw || raw[0] == '?')
            fail(dbErrGeneric,
                 QStringLiteral("Stored query '%1' has a parameter without a name.").arg(data->name));
        const QString pname = QString::fromUtf8(raw).mid(1);
        bool known = false;
        for (const Parameter& p : data->params)
            known = known || sameName(p.Name, pname);
        if (!known)
            data->params.append(Parameter{pname, QString(), QVariant()});
    }
    data->conn = d->conn;
    auto q = std::shared_ptr<QueryDef>(new QueryDef(std::move(data)));
    // Recorded weakly so Database::Close can close the query.
    d->conn->queries.append(q);
    return q;
}

QStringList Database::QueryDefNames() {
    const Connection& c = *d->conn;
    if (!c.isOpen())
        closedObject();
    QStringList names;
    // No stored_queries table means an empty list, not an error.
    if (!hasStoredQueries(c))
        return names;
    Statement st(c, QStringLiteral("SELECT name FROM stored_queries ORDER BY name COLLATE NOCASE"));
    while (st.step())
        names.append(st.column(0).toString());
    return names;
}

// Tables and views are looked up first; a stored query of the same name is reached only when
// neither exists.
std::shared_ptr<Recordset> Database::OpenRecordset(const QString& name, int type) {
    const Connection& c = *d->conn;
    if (!c.isOpen())
        closedObject();
    QString actual;
    {
        Statement st(c, QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                                       "AND name = ?1 COLLATE NOCASE"));
        st.bindText(1, name);
        if (st.step())
            actual = st.column(0).toString();
    }
    if (!actual.isEmpty()) {
        // The name comes from the file's own schema, quoted as an identifier.
        return track(std::shared_ptr<Recordset>(new Recordset(
            runQuery(c, actual, QStringLiteral("SELECT * FROM ") + quoteIdentifier(actual), {}, type))));
    }
    std::shared_ptr<QueryDef> q;
    try {
        q = QueryDefs(name);
    } catch (const DbError& e) {
        // Errors other than not-found, such as an unknown parameter type, pass through unchanged.
        if (e.number() != dbErrItemNotFound)
            throw;
        fail(dbErrNoSuchSource, QStringLiteral("Couldn't find input table or query '%1'. Make sure it exists "
                                               "and that its name is spelled correctly.")
                                    .arg(name));
    }
    auto rs = q->OpenRecordset(type);
    // The query is closed at once; the recordset already holds all its rows, so it stays usable.
    q->Close();
    return rs;
}

QList<std::shared_ptr<Recordset>> Database::Recordsets() const {
    QList<std::shared_ptr<Recordset>> out;
    for (const auto& w : d->conn->recordsets)
        if (auto p = w.lock(); p && p->IsOpen())
            out.append(p);
    return out;
}

// Recordsets and queries close before the handle; a second call finds empty lists and a null
// handle and does nothing more.
void Database::Close() {
    for (const auto& w : d->conn->recordsets)
        if (auto p = w.lock())
            p->Close();
    d->conn->recordsets.clear();
    for (const auto& w : d->conn->queries)
        if (auto p = w.lock())
            p->Close();
    d->conn->queries.clear();
    d->conn->close();
}

// ---- Workspace and engine ------------------------------------------------------------------

Workspace::Workspace(const QString& name, const QString& user) : name_(name), user_(user) {}
Workspace::~Workspace() = default;

QString Workspace::Name() const {
    return name_;
}
QString Workspace::UserName() const {
    return user_;
}
bool Workspace::IsOpen() const {
    return open_;
}

// Closed databases stay in the list until the next OpenDatabase prunes them, so they are filtered
// here.
QList<std::shared_ptr<Database>> Workspace::Databases() const {
    QList<std::shared_ptr<Database>> out;
    for (const auto& db : databases_)
        if (db->IsOpen())
            out.append(db);
    return out;
}

std::shared_ptr<Database> Workspace::OpenDatabase(const QString& path, bool exclusive, bool readOnly) {
    (void)exclusive; // the catalogue is shared by nature; nothing else writes it
    if (!open_)
        closedObject();
    const QFileInfo info(path);
    // An empty path is reported as a missing file.
    if (path.isEmpty() || !info.exists())
        fail(dbErrFileNotFound, QStringLiteral("Couldn't find file '%1'.").arg(path));
    if (info.isDir())
        fail(dbErrCantOpen, QStringLiteral("Couldn't open file '%1'.").arg(path));

    // Look at the header first: an empty, truncated or foreign file is refused before the
    // library sees it, and a read-write open never turns it into an empty database.
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            fail(dbErrCantOpen, QStringLiteral("Couldn't open file '%1'.").arg(path));
        // A file shorter than 16 bytes reads short and fails the comparison too.
        const QByteArray head = f.read(16);
        if (head != QByteArray("SQLite format 3\0", 16))
            fail(dbErrNotDatabase, QStringLiteral("Unrecognized database format '%1'.").arg(path));
    }

    auto conn = std::make_shared<Connection>();
    conn->path = path;
    conn->readOnly = readOnly;
    // Without SQLITE_OPEN_CREATE a read-write open never creates a file.
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    const QByteArray file = utf8(path);
    const int rc = sqlite3_open_v2(file.constData(), &conn->db, flags, nullptr);
    if (rc != SQLITE_OK)
        conn->raise(rc);
    // Waits up to 2000 ms for a lock before a statement fails with SQLITE_BUSY.
    sqlite3_busy_timeout(conn->db, 2000);
    // Damaged pages are reported as soon as they are read rather than read as garbage.
    const int crc = sqlite3_exec(conn->db, "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr);
    if (crc != SQLITE_OK)
        conn->raise(crc);
    if (readOnly) {
        // Makes SQLite refuse any statement that would change the file, on top of the read-only
        // open.
        const int qrc = sqlite3_exec(conn->db, "PRAGMA query_only = ON", nullptr, nullptr, nullptr);
        if (qrc != SQLITE_OK)
            conn->raise(qrc);
    }
    {
        // Reading the schema proves the file is a database and its first page is sound.
        Statement st(*conn, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        // Only a failure matters; the count is not used.
        st.step();
    }
    auto data = std::make_unique<Database::Data>();
    data->conn = std::move(conn);
    auto db = std::shared_ptr<Database>(new Database(std::move(data)));
    // Closed databases are dropped here before the new one is added.
    databases_.removeIf([](const std::shared_ptr<Database>& x) { return !x->IsOpen(); });
    databases_.append(db);
    return db;
}

void Workspace::Close() {
    for (const auto& db : databases_)
        db->Close();
    databases_.clear();
    open_ = false;
}

std::shared_ptr<Workspace> DBEngine::CreateWorkspace(const QString& name, const QString& user,
                                                     const QString& password) {
    // Only the account Admin (letter case aside) with an empty password is accepted.
    if (!sameName(user, QStringLiteral("Admin")) || !password.isEmpty())
        fail(dbErrBadAccount, QStringLiteral("Not a valid account name or password."));
    return std::shared_ptr<Workspace>(new Workspace(name, user));
}

std::shared_ptr<Workspace> DBEngine::Workspaces(int index) {
    if (index != 0)
        fail(dbErrItemNotFound, QStringLiteral("Item not found in this collection."));
    // One default workspace shared by all callers, made on first use and made again if it was
    // closed.
    static std::shared_ptr<Workspace> defaultWorkspace;
    if (!defaultWorkspace || !defaultWorkspace->IsOpen())
        defaultWorkspace = std::shared_ptr<Workspace>(
            new Workspace(QStringLiteral("#Default Workspace#"), QStringLiteral("admin")));
    return defaultWorkspace;
}

} // namespace dbengine
