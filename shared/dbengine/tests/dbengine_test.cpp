/*
 * Tests the dbengine layer against catalogue files that SQLite builds directly in a temporary
 * directory. Small helpers write the fixture, hash files, write raw bytes, and turn a thrown
 * DbError into its number. The tests cover opening bad or damaged files, workspace accounts and
 * closing, finding record sources by name, cursor moves, parameter binding, read-only opens and
 * the list of open recordsets. CatalogueTest gives each test a fresh fixture, already opened
 * read-only in a workspace.
 */
#include "shared/dbengine/dbengine.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace dbengine;

namespace {

// A small catalogue written with the library directly: two tables, a view, stored queries.
void writeFixture(const QString& path) {
    // sqlite3_open creates the file when it does not exist, so this both makes and fills the
    // catalogue.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // The whole script runs in one transaction with syncing off, which keeps it fast.
    // stored_queries holds each query's name, its declared parameters as comma-separated "Name
    // Type" pairs (empty when there are none) and its SQL.
    const char* sql = R"SQL(
        PRAGMA synchronous = OFF;
        BEGIN;
        CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT, note TEXT);
        INSERT INTO items VALUES (1, 'Beta', NULL), (2, 'Alpha', 'é à'), (3, 'Gamma', 'x');
        CREATE VIEW ItemsByName AS SELECT id AS ID, name AS Name FROM items ORDER BY name;
        CREATE TABLE lines(app TEXT, block TEXT, seq INTEGER, line TEXT);
        INSERT INTO lines VALUES ('WAB','100',2,'second'), ('WAB','100',1,'first'), ('WAB','101',1,'other'),
                                 ('ZZZ','100',1,'foreign');
        CREATE TABLE empty(id INTEGER, name TEXT);
        CREATE TABLE stored_queries(name TEXT PRIMARY KEY, parameters TEXT NOT NULL DEFAULT '', sql TEXT NOT NULL);
        INSERT INTO stored_queries VALUES
          ('GetLines', 'App Text, Param Text', 'SELECT line FROM lines WHERE app = :App AND block = :Param ORDER BY seq'),
          ('ItemById', 'PID Long', 'SELECT name FROM items WHERE id = :PID'),
          ('AllItems', '', 'SELECT name FROM items ORDER BY id'),
          ('Undeclared', '', 'SELECT name FROM items WHERE name = @who'),
          ('BadType', 'X Blob', 'SELECT :X'),
          ('Unnamed', '', 'SELECT name FROM items WHERE id = ?'),
          ('Wipe', '', 'DELETE FROM items');
        COMMIT;
    )SQL";
    // sqlite3_exec allocates the message in err only on failure, and sqlite3_free accepts null, so
    // the free on the next lines is correct on both paths.
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

// A SHA-256 of the file's bytes. Tests compare it before and after an engine call to show the call
// left the file unchanged.
QByteArray digest(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Truncate makes an empty QByteArray produce a zero-length file, which is the "empty" case below.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Writes the fixture at `path` and returns its bytes.
QByteArray soundFixture(const QString& path) {
    writeFixture(path);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Returns the number of the DbError that f throws, or 0 when f returns normally. Any other
// exception escapes to the test. Every engine error must also carry a non-empty description.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const DbError& e) {
        EXPECT_FALSE(e.description().isEmpty());
        return e.number();
    }
    return 0;
}

// Reads column 0 from the current record to the end, so the recordset is left at Eof afterwards.
QStringList column0(Recordset& rs) {
    QStringList out;
    while (!rs.Eof()) {
        out << rs.Fields(0).Value.toString();
        rs.MoveNext();
    }
    return out;
}

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("cat.dat"));
        writeFixture(path);
        // The engine accepts only the Admin account with an empty password (see
        // WorkspaceAccountsAndLifetime).
        ws = DBEngine::CreateWorkspace(QStringLiteral("TestWk"), QStringLiteral("Admin"), QString());
        // The third argument opens the catalogue read-only, as the readOnly loop in
        // BadFilesGiveEngineErrorsNotCrashes shows.
        db = ws->OpenDatabase(path, false, true);
    }
    QTemporaryDir dir;
    QString path;
    std::shared_ptr<Workspace> ws;
    std::shared_ptr<Database> db;
};

} // namespace

TEST(DbEngineOpen, BadFilesGiveEngineErrorsNotCrashes) {
    QTemporaryDir dir;
    auto ws = DBEngine::CreateWorkspace(QStringLiteral("W"), QStringLiteral("admin"), QString());
    const QString good = dir.filePath(QStringLiteral("good.dat"));
    QByteArray sound = soundFixture(good);
    // The fixture must be larger than one 4096-byte page so that truncating it and spoiling the
    // bytes past the header leave distinct damaged files.
    ASSERT_GT(sound.size(), 4096);

    struct Case {
        const char* name;
        QByteArray bytes; // empty name in `file` means: do not create
        int expected;
    };
    // 512 zero bytes with a text signature at offset 4: a file in a different database format,
    // which must be refused as not a database.
    QByteArray jet(512, '\0');
    jet.replace(4, 15, "Standard Jet DB");
    QByteArray damaged = sound;
    // The first 100 bytes are the SQLite file header. Everything after it is overwritten with a
    // pattern that changes with the position.
    for (qsizetype i = 100; i < damaged.size(); ++i) // keep the header, spoil everything after it
        damaged[i] = char(0xA5 ^ (i & 0xff));
    const QList<Case> cases = {
        {"empty", QByteArray(), dbErrNotDatabase},
        {"text", QByteArray("Declare Function GetTickCount Lib \"kernel32\" () As Long\r\n"),
         dbErrNotDatabase},
        {"jet", jet, dbErrNotDatabase},
        {"truncated", sound.left(20), dbErrNotDatabase},
    };
    for (const Case& c : cases) {
        const QString p = dir.filePath(QString::fromLatin1(c.name));
        writeBytes(p, c.bytes);
        const QByteArray before = digest(p);
        // Each bad file is tried both read-only and writable, and neither attempt may alter it.
        for (bool readOnly : {true, false}) {
            EXPECT_EQ(errorOf([&] { ws->OpenDatabase(p, false, readOnly); }), c.expected) << c.name;
            EXPECT_EQ(digest(p), before) << c.name << " must not be changed by a failed open";
        }
    }

    // A file whose header is sound but whose pages are spoilt: the open or the first read fails.
    const QString p = dir.filePath(QStringLiteral("damaged"));
    writeBytes(p, damaged);
    // The header is intact, so SQLite may accept the open and fail only when it reads a page.
    // Either error number is therefore accepted.
    const int n = errorOf([&] {
        auto db = ws->OpenDatabase(p, false, true);
        db->OpenRecordset(QStringLiteral("items"));
    });
    EXPECT_TRUE(n == dbErrCorrupt || n == dbErrNotDatabase) << n;

    // A missing file and an empty path both report file-not-found. A path that names a directory
    // exists but cannot be opened, so it gives dbErrCantOpen.
    EXPECT_EQ(errorOf([&] { ws->OpenDatabase(dir.filePath(QStringLiteral("missing.dat"))); }),
              dbErrFileNotFound);
    EXPECT_EQ(errorOf([&] { ws->OpenDatabase(QString()); }), dbErrFileNotFound);
    EXPECT_EQ(errorOf([&] { ws->OpenDatabase(dir.path()); }), dbErrCantOpen);
}

namespace {
// Everything a reader of the catalogue does with it: every record source walked to its end with
// every column read, every stored query run. Only engine errors may come out.
void readEverything(Workspace& ws, const QString& path) {
    auto db = ws.OpenDatabase(path, false, true);
    // The five record sources are two tables, a view, an empty table and a stored query without
    // parameters. Every field of every row is converted to text so that each page holding data is
    // read.
    for (const char* source : {"items", "ItemsByName", "lines", "empty", "AllItems"}) {
        auto rs = db->OpenRecordset(QString::fromLatin1(source));
        for (; !rs->Eof(); rs->MoveNext())
            for (int i = 0; i < rs->FieldCount(); ++i)
                (void)rs->Fields(i).Value.toString();
    }
    // GetLines declares two parameters. Both must be set before OpenRecordset, or it fails with
    // too few parameters.
    auto q = db->QueryDefs(QStringLiteral("GetLines"));
    q->Parameters(QStringLiteral("App")).Value = QStringLiteral("WAB");
    q->Parameters(QStringLiteral("Param")).Value = QStringLiteral("100");
    auto rs = q->OpenRecordset();
    for (; !rs->Eof(); rs->MoveNext())
        (void)rs->Fields(0).Value.toString();
    db->Close();
}
} // namespace

// A sound catalogue spoilt in many ways (pages overwritten, bytes changed, the file cut short):
// reading it all either works or stops with an engine error, and the file is never changed.
TEST(DbEngineOpen, DamagedCataloguesGiveEngineErrors) {
    QTemporaryDir dir;
    auto ws = DBEngine::CreateWorkspace(QStringLiteral("W"), QStringLiteral("Admin"), QString());
    const QString good = dir.filePath(QStringLiteral("good.dat"));
    const QByteArray sound = soundFixture(good);
    // The unspoilt copy must read through without error. Otherwise every refusal below would prove
    // nothing.
    ASSERT_NO_THROW(readEverything(*ws, good));

    QList<QByteArray> variants;
    // For each page start, 32 bytes are XORed at five offsets into the page, skipping anything
    // that falls inside the first 20 bytes. Example: at start 0, offsets 0 and 8 are skipped and
    // offset 100 flips bytes 100 to 131. Each page also gives two truncations, one cut mid-page
    // and one cut at the page start; the cut at start 0 is an empty file.
    const qsizetype page = 4096;
    for (qsizetype start = 0; start < sound.size(); start += page) {
        for (qsizetype offset : {qsizetype(0), qsizetype(8), qsizetype(100), qsizetype(1000), page - 40}) {
            if (start + offset >= sound.size() || start + offset < 20)
                continue;
            QByteArray v = sound;
            for (qsizetype i = start + offset; i < qMin(v.size(), start + offset + 32); ++i)
                v[i] = char(v[i] ^ 0x5A);
            variants << v;
        }
        variants << sound.left(start + page / 2) << sound.left(start);
    }
    // A fixed-seed linear congruential generator makes the 150 random variants the same on every
    // run. Each variant overwrites 1 to 6 bytes (next() % 6 is 0 to 5) at positions from 20 to the
    // end, using the top byte of the next draw.
    quint32 seed = 2024;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 150; ++round) {
        QByteArray v = sound;
        for (int flips = 1 + int(next() % 6); flips > 0; --flips)
            v[20 + qsizetype(next() % quint32(v.size() - 20))] = char(next() >> 24);
        variants << v;
    }

    int refused = 0;
    for (qsizetype n = 0; n < variants.size(); ++n) {
        const QString p = dir.filePath(QStringLiteral("damaged%1.dat").arg(n));
        writeBytes(p, variants[n]);
        // A variant may read through fully, or it may stop with a DbError. Any other exception
        // counts as a failure.
        try {
            readEverything(*ws, p);
        } catch (const DbError& e) {
            EXPECT_FALSE(e.description().isEmpty());
            ++refused;
        } catch (...) {
            ADD_FAILURE() << "variant " << n << ": not an engine error";
        }
        // The file on disk must still hash to exactly the bytes written, so even a failed read of
        // a spoilt file did not change it.
        EXPECT_EQ(digest(p), QCryptographicHash::hash(variants[n], QCryptographicHash::Sha256)) << n;
    }
    EXPECT_GT(refused, 0); // spoilt bytes inside stored values can only read as other values

    // A stored query whose SQL is blank or only a comment cannot run: a clear error.
    const QString blank = dir.filePath(QStringLiteral("blank.dat"));
    writeFixture(blank);
    // The two blank queries are added with raw SQLite because the engine opens this catalogue
    // read-only.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(blank.toUtf8().constData(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw,
                           "INSERT INTO stored_queries VALUES ('Blank', '', '   '), "
                           "('Comment', '', '-- nothing here')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    auto db = ws->OpenDatabase(blank, false, true);
    for (const char* name : {"Blank", "Comment"}) {
        // Both opening by name and fetching the QueryDef must report the generic error for SQL
        // with no statement.
        EXPECT_EQ(errorOf([&] { db->OpenRecordset(QString::fromLatin1(name)); }), dbErrGeneric) << name;
        EXPECT_EQ(errorOf([&] { db->QueryDefs(QString::fromLatin1(name)); }), dbErrGeneric) << name;
    }
}

TEST(DbEngineOpen, WorkspaceAccountsAndLifetime) {
    // Only Admin with an empty password is accepted; a password or another user gives
    // dbErrBadAccount. Index 1 is not found, and two calls for index 0 return equal results.
    EXPECT_EQ(errorOf([] { DBEngine::CreateWorkspace("W", "Admin", "secret"); }), dbErrBadAccount);
    EXPECT_EQ(errorOf([] { DBEngine::CreateWorkspace("W", "guest", ""); }), dbErrBadAccount);
    EXPECT_EQ(errorOf([] { DBEngine::Workspaces(1); }), dbErrItemNotFound);
    EXPECT_EQ(DBEngine::Workspaces(0), DBEngine::Workspaces(0));

    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("c.dat"));
    writeFixture(p);
    auto ws = DBEngine::CreateWorkspace("PendrelWk", "Admin", "");
    EXPECT_EQ(ws->Name(), QStringLiteral("PendrelWk"));
    auto db = ws->OpenDatabase(p, false, true);
    auto rs = db->OpenRecordset(QStringLiteral("items"));
    auto q = db->QueryDefs(QStringLiteral("AllItems"));
    // Closing the workspace closes everything opened through it. Afterwards every object reports
    // itself closed, and any further use gives dbErrObjectClosed.
    ws->Close();
    EXPECT_FALSE(db->IsOpen());
    EXPECT_FALSE(rs->IsOpen());
    EXPECT_FALSE(q->IsOpen());
    EXPECT_EQ(errorOf([&] { rs->MoveNext(); }), dbErrObjectClosed);
    EXPECT_EQ(errorOf([&] { q->OpenRecordset(); }), dbErrObjectClosed);
    EXPECT_EQ(errorOf([&] { db->OpenRecordset("items"); }), dbErrObjectClosed);
    EXPECT_EQ(errorOf([&] { ws->OpenDatabase(p); }), dbErrObjectClosed);
    db->Close(); // closing twice is harmless
}

TEST_F(CatalogueTest, RecordSourcesByNameTablesViewsAndQueries) {
    struct Case {
        QString source;
        QStringList firstColumn;
    };
    // Column 0 is id for the table and ID for the view. The view is sorted by name (Alpha 2, Beta
    // 1, Gamma 3), and the stored query returns names in id order.
    const QList<Case> cases = {
        {"items", {"1", "2", "3"}},
        {"ITEMSBYNAME", {"2", "1", "3"}}, // names without regard to case; the view's order
        {"AllItems", {"Beta", "Alpha", "Gamma"}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        auto rs = db->OpenRecordset(c.source);
        EXPECT_EQ(column0(*rs), c.firstColumn) << c.source.toStdString();
    }
    auto view = db->OpenRecordset(QStringLiteral("ItemsByName"));
    EXPECT_EQ(view->FieldNames(), (QStringList{"ID", "Name"}));
    EXPECT_EQ(view->Fields(QStringLiteral("name")).Value.toString(), QStringLiteral("Alpha"));
    // The INTEGER column comes back as a 64-bit integer QVariant.
    EXPECT_EQ(view->Fields(QStringLiteral("ID")).Value.typeId(), QMetaType::LongLong);
    EXPECT_EQ(view->RecordCount(), 3);

    auto items = db->OpenRecordset(QStringLiteral("items"));
    // Row 1's note is SQL NULL, which reads as an invalid QVariant.
    EXPECT_FALSE(items->Fields(2).Value.isValid()); // NULL
    items->MoveNext();
    EXPECT_EQ(items->Fields(QStringLiteral("note")).Value.toString(), QStringLiteral("é à"));

    // An unknown name and a name full of SQL both give dbErrNoSuchSource. The name is looked up,
    // never pasted into SQL.
    EXPECT_EQ(errorOf([&] { db->OpenRecordset(QStringLiteral("APIlstNothing")); }), dbErrNoSuchSource);
    EXPECT_EQ(errorOf([&] { db->OpenRecordset(QStringLiteral("items\"; DROP TABLE items; --")); }),
              dbErrNoSuchSource);
    // A stored query that declares parameters cannot be opened by name alone, because nothing
    // would supply its values.
    EXPECT_EQ(errorOf([&] { db->OpenRecordset(QStringLiteral("GetLines")); }), dbErrTooFewParameters);
}

TEST_F(CatalogueTest, NavigationAndFieldErrors) {
    // An empty recordset is at Bof and Eof at once. Every move and every field read then has no
    // current record.
    auto rs = db->OpenRecordset(QStringLiteral("empty"));
    EXPECT_TRUE(rs->Eof());
    EXPECT_TRUE(rs->Bof());
    EXPECT_EQ(errorOf([&] { rs->MoveFirst(); }), dbErrNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->MoveLast(); }), dbErrNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->MoveNext(); }), dbErrNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->Fields(0); }), dbErrNoCurrentRecord);

    auto all = db->OpenRecordset(QStringLiteral("AllItems"));
    EXPECT_FALSE(all->Bof());
    // AllItems holds Beta, Alpha, Gamma, so the last record is Gamma. MoveNext from there reaches
    // Eof without error; only the next MoveNext fails.
    all->MoveLast();
    EXPECT_EQ(all->Fields(0).Value.toString(), QStringLiteral("Gamma"));
    all->MoveNext();
    EXPECT_TRUE(all->Eof());
    EXPECT_EQ(errorOf([&] { all->MoveNext(); }), dbErrNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { all->Fields(0); }), dbErrNoCurrentRecord);
    all->MoveFirst();
    EXPECT_EQ(all->Fields(0).Value.toString(), QStringLiteral("Beta"));
    // MovePrevious from the first record lands on Bof without an error.
    all->MovePrevious();
    EXPECT_TRUE(all->Bof());
    all->MoveFirst();
    // AllItems selects a single column, so index 1 is out of range just as an unknown name is.
    EXPECT_EQ(errorOf([&] { all->Fields(1); }), dbErrItemNotFound);
    EXPECT_EQ(errorOf([&] { all->Fields(QStringLiteral("nope")); }), dbErrItemNotFound);
}

TEST_F(CatalogueTest, ParameterQueriesBindTheirValues) {
    struct Case {
        QString query;
        QList<QPair<QString, QVariant>> params;
        QStringList rows;
        int error;
    };
    // Parameter names and query names match without regard to case. A value is bound, never
    // spliced into the SQL. The Long parameter converts "3" and rounds 2.5 to even, giving 2. Text
    // that is not a number, and 1e12, give a type mismatch. A name that appears only in the SQL
    // (@who) can still be set. Setting a name that the query lacks gives dbErrItemNotFound.
    const QList<Case> cases = {
        {"GetLines", {{"App", "WAB"}, {"Param", "100"}}, {"first", "second"}, 0},
        {"getlines", {{"app", "WAB"}, {"PARAM", "101"}}, {"other"}, 0},
        {"GetLines", {{"App", "WAB"}, {"Param", "105"}}, {}, 0},
        // A value is data, never SQL: a quote and an OR clause find nothing.
        {"GetLines", {{"App", "WAB' OR '1'='1"}, {"Param", "100"}}, {}, 0},
        {"GetLines", {{"App", "WAB"}, {"Param", 100}}, {"first", "second"}, 0}, // a number put as text
        {"GetLines", {{"App", "WAB"}}, {}, dbErrTooFewParameters},
        {"ItemById", {{"PID", 2}}, {"Alpha"}, 0},
        {"ItemById", {{"PID", "3"}}, {"Gamma"}, 0},
        {"ItemById", {{"PID", 2.5}}, {"Alpha"}, 0}, // halves to even, as CLng
        {"ItemById", {{"PID", "3 OR 1=1"}}, {}, dbErrTypeMismatch},
        {"ItemById", {{"PID", 1e12}}, {}, dbErrTypeMismatch},
        {"Undeclared", {{"who", "Gamma"}}, {"Gamma"}, 0},
        {"GetLines", {{"Missing", "x"}}, {}, dbErrItemNotFound},
    };
    for (const Case& c : cases) {
        std::shared_ptr<Recordset> rs;
        const int err = errorOf([&] {
            auto q = db->QueryDefs(c.query);
            for (const auto& [name, value] : c.params)
                q->Parameters(name).Value = value;
            rs = q->OpenRecordset(dbOpenSnapshot);
            // The QueryDef is closed before the recordset is read, so a recordset opened from a
            // query stays usable after the query is closed.
            q->Close();
        });
        EXPECT_EQ(err, c.error) << c.query.toStdString() << " " << c.params.size();
        if (err == 0) {
            EXPECT_EQ(rs->Type(), dbOpenSnapshot);
            EXPECT_EQ(column0(*rs), c.rows) << c.query.toStdString();
        }
    }
    EXPECT_EQ(errorOf([&] { db->QueryDefs(QStringLiteral("NoSuchQuery")); }), dbErrItemNotFound);
    // A declared type that the engine does not accept (Blob) and a positional ? placeholder both
    // make QueryDefs fail.
    EXPECT_EQ(errorOf([&] { db->QueryDefs(QStringLiteral("BadType")); }), dbErrGeneric);
    EXPECT_EQ(errorOf([&] { db->QueryDefs(QStringLiteral("Unnamed")); }), dbErrGeneric);
    // The fixture stores seven queries.
    EXPECT_EQ(db->QueryDefNames().size(), 7);
    auto q = db->QueryDefs(QStringLiteral("GetLines"));
    EXPECT_EQ(q->ParameterCount(), 2);
    // Index 0 is the first declared parameter, App, whose type is Text.
    EXPECT_EQ(q->Parameters(0).Type, QStringLiteral("Text"));
}

TEST_F(CatalogueTest, ReadOnlyOpenNeverWrites) {
    const QByteArray before = digest(path);
    // Wipe is a DELETE. On a read-only database it must fail, and afterwards both the file's hash
    // and the three rows must be unchanged.
    const int err = errorOf([&] { db->OpenRecordset(QStringLiteral("Wipe")); });
    EXPECT_NE(err, 0);
    db->Close();
    EXPECT_EQ(digest(path), before);
    auto again = ws->OpenDatabase(path, false, true);
    EXPECT_EQ(again->OpenRecordset(QStringLiteral("items"))->RecordCount(), 3);
}

TEST_F(CatalogueTest, RecordsetsListsWhatIsStillOpen) {
    auto a = db->OpenRecordset(QStringLiteral("items"));
    auto b = db->OpenRecordset(QStringLiteral("ItemsByName"));
    {
        // This recordset goes out of scope at once. It must not appear in Recordsets(), which
        // shows that the list does not keep recordsets alive.
        auto dropped = db->OpenRecordset(QStringLiteral("empty")); // nobody keeps it
    }
    auto q = db->QueryDefs(QStringLiteral("AllItems"));
    auto c = q->OpenRecordset();
    // The count of 3 is a, b and the one opened from the QueryDef.
    EXPECT_EQ(db->Recordsets().size(), 3);
    b->Close();
    // A second Close on the same recordset is accepted.
    b->Close();
    const auto open = db->Recordsets();
    ASSERT_EQ(open.size(), 2);
    // The remaining recordsets keep the order in which they were opened.
    EXPECT_EQ(open[0], a);
    EXPECT_EQ(open[1], c);
    db->Close();
    EXPECT_TRUE(db->Recordsets().isEmpty());
    EXPECT_FALSE(a->IsOpen());
    EXPECT_FALSE(c->IsOpen());
}
