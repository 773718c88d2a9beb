// The Access schema reader: each real file read against what mdbtools' own programs report of
// it, and damaged or foreign files turned into engine errors without harm to the reader's caller.
#include "shared/dbengine/accessschema.h"
#include "shared/dbengine/reader/schema.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace dbengine;

// These PrintTo overloads sit in Qt's namespace so gtest finds them by argument-dependent lookup.
// They make failure messages print QString and QStringList values as readable quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}
QT_END_NAMESPACE

namespace {

// Test data lies under VBSUITE_SOURCE_DIR, which is read as local 8-bit text.
QString accessFile(const QString& name) {
    return QString::fromLocal8Bit(qgetenv("VBSUITE_SOURCE_DIR")) + QStringLiteral("/tests/data/access/") +
           name;
}

// Standard output of one of mdbtools' programs.
QString tool(const QString& program, const QStringList& args) {
    // The output is returned even after a timeout or a nonzero exit, so the calling test carries
    // on with whatever text arrived, often none.
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString() << " (package mdbtools, tools/deps.sh)";
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Takes its list by value and sorts the copy, so callers can compare lists regardless of order.
QStringList sorted(QStringList l) {
    l.sort();
    return l;
}

// Linear search by exact, case-sensitive name. The returned pointer points into s and is valid
// only while s lives unchanged.
const TableDef* findTable(const AccessSchema& s, const QString& name) {
    for (const TableDef& t : s.TableDefs)
        if (t.Name == name)
            return &t;
    return nullptr;
}

// Collects every backquoted name in order, so "`a`,`b c`" gives a and b c.
QStringList backquoted(const QString& list) {
    QStringList names;
    static const QRegularExpression item(QStringLiteral("`([^`]*)`"));
    for (const auto& m : item.globalMatch(list))
        names << m.captured(1);
    return names;
}

class RealFile : public ::testing::TestWithParam<const char*> {
protected:
    // Each test reads its file afresh through readAccessSchemaIsolated, the same entry point that
    // callers use.
    void SetUp() override {
        path = accessFile(QString::fromLatin1(GetParam()));
        schema = readAccessSchemaIsolated(path);
    }
    QString path;
    AccessSchema schema;
};

TEST_P(RealFile, OrdinaryTablesAreThoseMdbTablesLists) {
    // The -1 option makes mdb-tables print one name per line.
    const QStringList listed =
        tool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), path}).split(u'\n', Qt::SkipEmptyParts);
    QStringList ordinary, all;
    for (const TableDef& t : schema.TableDefs) {
        all << t.Name;
        // Only tables with Attributes of zero count as ordinary here; system and otherwise flagged
        // tables are left out of this list.
        if (t.Attributes == 0)
            ordinary << t.Name;
    }
    EXPECT_EQ(sorted(ordinary), sorted(listed));
    // The engine's order: by name, letter case aside.
    QStringList byName = all;
    // stable_sort keeps names that differ only in case in their found order. So all equals byName
    // only if the reader already ordered names case-insensitively, for example abc before Abd.
    std::stable_sort(byName.begin(), byName.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(all, byName);
    // Every table whose name starts with MSys must carry the system flag, whatever other flags it
    // has.
    for (const TableDef& t : schema.TableDefs)
        if (t.Name.startsWith(QStringLiteral("MSys"))) {
            EXPECT_EQ(t.Attributes & dbSystemObject, dbSystemObject) << t.Name.toStdString();
        }
}

TEST_P(RealFile, FieldsMatchMdbSchema) {
    // "[Name]  Type (size) NOT NULL," per field, one block per table.
    const QString text =
        tool(QStringLiteral("mdb-schema"), {QStringLiteral("--not-null"), path, QStringLiteral("access")});
    // block captures a table name and all the text between its parentheses, up to the closing
    // ");".
    static const QRegularExpression block(QStringLiteral("CREATE TABLE \\[([^\\]]+)\\]\\s*\\(([^;]*)\\);"));
    // field matches one "[Name] type" line per field, with the lazy type stopping before an
    // optional trailing comma. So "[Age]  Long Integer NOT NULL," gives Age and "Long Integer NOT
    // NULL".
    static const QRegularExpression field(QStringLiteral("^\\s*\\[([^\\]]+)\\]\\s+([^,\\n]*?)(,\\s*)?$"),
                                          QRegularExpression::MultilineOption);
    int tables = 0;
    for (const auto& b : block.globalMatch(text)) {
        const TableDef* t = findTable(schema, b.captured(1));
        ASSERT_TRUE(t) << b.captured(1).toStdString();
        ++tables;
        QStringList names;
        int i = 0;
        for (const auto& f : field.globalMatch(b.captured(2))) {
            names << f.captured(1);
            // Checked before indexing, so an extra field in mdb-schema's output fails the test
            // instead of reading past the end of Fields.
            ASSERT_LT(i, t->Fields.size());
            const TableField& mine = t->Fields[i++];
            const QString type = f.captured(2);
            // mdb-schema writes every Yes/No field NOT NULL, whatever its Required property says.
            if (!type.startsWith(QStringLiteral("Boolean"))) {
                EXPECT_EQ(mine.Required, type.endsWith(QStringLiteral("NOT NULL")))
                    << mine.Name.toStdString();
            }
            // Text fields are also checked by size: "Text (50)" expects dbText and a Size of 50.
            static const QRegularExpression textSize(QStringLiteral("^Text \\((\\d+)\\)"));
            if (const auto m = textSize.match(type); m.hasMatch()) {
                EXPECT_EQ(mine.Type, dbText) << mine.Name.toStdString();
                EXPECT_EQ(mine.Size, m.captured(1).toLong()) << mine.Name.toStdString();
            }
            if (type.startsWith(QStringLiteral("Memo"))) {
                EXPECT_EQ(mine.Type, dbMemo) << mine.Name.toStdString();
            }
            if (type.startsWith(QStringLiteral("OLE"))) {
                EXPECT_EQ(mine.Type, dbLongBinary) << mine.Name.toStdString();
            }
        }
        // Names are compared in full and in order, which also catches any fields the reader
        // reports beyond those mdb-schema lists.
        QStringList mineNames;
        for (const TableField& f : t->Fields)
            mineNames << f.Name;
        EXPECT_EQ(mineNames, names) << t->Name.toStdString();
    }
    // Guards against a regex that matches nothing and lets the test pass without checking
    // anything.
    EXPECT_GT(tables, 0);
}

TEST_P(RealFile, IndexesMatchMdbSchema) {
    // The mysql dialect writes one ALTER TABLE line per index, with backquoted names, which line
    // then parses.
    const QString text =
        tool(QStringLiteral("mdb-schema"),
             {QStringLiteral("--indexes"), QStringLiteral("--no-relations"), path, QStringLiteral("mysql")});
    static const QRegularExpression line(QStringLiteral(
        "ALTER TABLE `([^`]+)` ADD (PRIMARY KEY|UNIQUE INDEX `([^`]+)`|INDEX `([^`]+)`) \\(([^)]*)\\);"));
    QStringList theirs, mine;
    for (const auto& m : line.globalMatch(text)) {
        const bool primary = m.captured(2) == u"PRIMARY KEY";
        // Only one of captures 3 and 4 is set, so joining them gives the index name. Primary keys
        // carry no name here, so both sides tag them as (primary).
        const QString name = primary ? QStringLiteral("(primary)") : m.captured(3) + m.captured(4);
        // Each index becomes Table.Name(f1,f2), plus " unique" for unique and primary indexes, for
        // example Orders.(primary)(ID) unique.
        theirs << m.captured(1) + u'.' + name + u'(' + backquoted(m.captured(5)).join(u',') + u')' +
                      (m.captured(2).startsWith(u'U') || primary ? QStringLiteral(" unique") : QString());
    }
    // Only the non-foreign indexes of ordinary tables are compared, matching what the expected
    // list from mdb-schema holds.
    for (const TableDef& t : schema.TableDefs) {
        if (t.Attributes != 0)
            continue;
        for (const Index& ix : t.Indexes) {
            if (ix.Foreign)
                continue;
            QStringList fields;
            for (const IndexField& f : ix.Fields)
                fields << f.Name;
            mine << t.Name + u'.' + (ix.Primary ? QStringLiteral("(primary)") : ix.Name) + u'(' +
                        fields.join(u',') + u')' + (ix.Unique ? QStringLiteral(" unique") : QString());
        }
    }
    EXPECT_EQ(sorted(mine), sorted(theirs));
}

TEST_P(RealFile, RelationsMatchMdbSchema) {
    const QString text =
        tool(QStringLiteral("mdb-schema"),
             {QStringLiteral("--relations"), QStringLiteral("--no-indexes"), path, QStringLiteral("mysql")});
    static const QRegularExpression line(
        QStringLiteral("ALTER TABLE `([^`]+)` ADD CONSTRAINT `[^`]*` FOREIGN KEY \\(([^)]*)\\) REFERENCES "
                       "`([^`]+)`\\(([^)]*)\\)([^;]*);"));
    QSet<QString> theirs, mine;
    // Each constraint becomes Referencing(cols) -> Referenced(cols), plus upd and del when its
    // trailing clause asks for cascading update or delete.
    for (const auto& m : line.globalMatch(text))
        theirs << m.captured(1) + u'(' + backquoted(m.captured(2)).join(u',') + QStringLiteral(") -> ") +
                      m.captured(3) + u'(' + backquoted(m.captured(4)).join(u',') + u')' +
                      (m.captured(5).contains(QStringLiteral("UPDATE CASCADE")) ? QStringLiteral(" upd")
                                                                                : QString()) +
                      (m.captured(5).contains(QStringLiteral("DELETE CASCADE")) ? QStringLiteral(" del")
                                                                                : QString());
    for (const Relation& r : schema.Relations) {
        QStringList names, foreign;
        for (const RelationField& f : r.Fields) {
            names << f.Name;
            foreign << f.ForeignName;
        }
        // Field Name belongs to r.Table and ForeignName to r.ForeignTable, so ForeignTable is the
        // referencing side here. Attribute bits 256 and 4096 are matched against the update and
        // delete cascade clauses.
        mine << r.ForeignTable + u'(' + foreign.join(u',') + QStringLiteral(") -> ") + r.Table + u'(' +
                    names.join(u',') + u')' + ((r.Attributes & 256) ? QStringLiteral(" upd") : QString()) +
                    ((r.Attributes & 4096) ? QStringLiteral(" del") : QString());
    }
    // Using sets drops duplicates on both sides before the sorted comparison.
    EXPECT_EQ(sorted(mine.values()), sorted(theirs.values()));
}

// mdb-queries writes a simpler SQL (no joins, no aliases); its WHERE clause, ORDER BY terms and
// source tables must still be found in the text rebuilt here.
TEST_P(RealFile, QueriesMatchMdbQueries) {
    // The -L and -1 options make mdb-queries list query names one per line.
    QStringList names =
        tool(QStringLiteral("mdb-queries"), {QStringLiteral("-L"), QStringLiteral("-1"), path})
            .split(u'\n', Qt::SkipEmptyParts);
    QStringList mine;
    for (const QueryDefText& q : schema.QueryDefs)
        mine << q.Name;
    EXPECT_EQ(sorted(mine), sorted(names));
    for (const QueryDefText& q : schema.QueryDefs) {
        const QString theirs = tool(QStringLiteral("mdb-queries"), {path, q.Name}).trimmed();
        // The reader's SQL puts CRLF between clauses. Flattening those to spaces lets the one-line
        // clauses from mdb-queries be found inside it.
        const QString flat = QString(q.SQL).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        // The lazy match stops at ORDER BY, GROUP BY or the end of the text. An empty WHERE clause
        // is skipped.
        static const QRegularExpression where(QStringLiteral(" WHERE (.*?)\\s*(ORDER BY|GROUP BY|$)"));
        if (const auto m = where.match(theirs); m.hasMatch() && !m.captured(1).isEmpty()) {
            EXPECT_TRUE(flat.contains(QStringLiteral("WHERE ") + m.captured(1))) << q.Name.toStdString();
        }
        static const QRegularExpression order(QStringLiteral(" ORDER BY (.*)$"));
        if (const auto m = order.match(theirs); m.hasMatch())
            for (QString term : m.captured(1).split(u',')) {
                // mdb-queries spells descending order out in full, while the rebuilt SQL uses
                // DESC, so each term is rewritten before the search.
                term.replace(QStringLiteral(" DESCENDING"), QStringLiteral(" DESC"));
                EXPECT_TRUE(flat.contains(term.trimmed()))
                    << q.Name.toStdString() << ": " << term.toStdString();
            }
        // Only a comma-separated list of bracketed names is taken. The brackets are then stripped,
        // so [Order Details] gives Order Details.
        static const QRegularExpression from(QStringLiteral(" FROM (\\[[^\\]]+\\](,\\[[^\\]]+\\])*)"));
        if (const auto m = from.match(theirs); m.hasMatch())
            for (QString table : m.captured(1).split(u',')) {
                table = table.mid(1, table.size() - 2);
                EXPECT_TRUE(flat.contains(table)) << q.Name.toStdString() << ": " << table.toStdString();
            }
        EXPECT_TRUE(q.SQL.endsWith(u';')) << q.Name.toStdString();
    }
}

// Every RealFile test runs once per file: two .mdb files and one .accdb.
INSTANTIATE_TEST_SUITE_P(AccessFiles, RealFile,
                         ::testing::Values("nwind.mdb", "DateTestDatabase.mdb", "ASampleDatabase.accdb"));

TEST(AccessReader, NwindInDetail) {
    const AccessSchema s = readAccessSchemaIsolated(accessFile(QStringLiteral("nwind.mdb")));
    const TableDef* products = findTable(s, QStringLiteral("Products"));
    ASSERT_TRUE(products);
    EXPECT_EQ(products->Fields[0].Name, QStringLiteral("ProductID"));
    EXPECT_EQ(products->Fields[0].Type, dbLong);
    // The first Products field must be a fixed, auto-increment field, with exactly those two flags
    // and no others.
    EXPECT_EQ(products->Fields[0].Attributes, dbFixedField | dbAutoIncrField);
    // Foreign indexes are there, flagged, with the fields of their relation.
    bool foreignSeen = false;
    for (const Index& ix : products->Indexes)
        if (ix.Name == u"CategoriesProducts") {
            foreignSeen = true;
            EXPECT_TRUE(ix.Foreign);
            ASSERT_EQ(ix.Fields.size(), 1);
            EXPECT_EQ(ix.Fields[0].Name, QStringLiteral("CategoryID"));
        }
    // Fails if no index of that name was found at all.
    EXPECT_TRUE(foreignSeen);
    const TableDef* employees = findTable(s, QStringLiteral("Employees"));
    ASSERT_TRUE(employees);
    for (const TableField& f : employees->Fields)
        if (f.Name == u"BirthDate") {
            EXPECT_EQ(f.ValidationRule, QStringLiteral("<Date()"));
            EXPECT_EQ(f.ValidationText, QStringLiteral("Birth date can't be in the future."));
        }
    // These query checks pin down a PARAMETERS head, a UNION clause on its own CRLF line, and a
    // TRANSFORM crosstab.
    for (const QueryDefText& q : s.QueryDefs) {
        if (q.Name == u"Employee Sales by Country") {
            EXPECT_TRUE(q.SQL.startsWith(QStringLiteral(
                "PARAMETERS [Beginning Date] DateTime, [Ending Date] DateTime;\r\nSELECT DISTINCTROW ")));
        }
        if (q.Name == u"Customers and Suppliers by City") {
            EXPECT_TRUE(q.SQL.contains(
                QStringLiteral("\r\nUNION SELECT City, CompanyName, ContactName, \"Suppliers\"")));
        }
        if (q.Name == u"Quarterly Orders by Product") {
            EXPECT_TRUE(q.SQL.startsWith(QStringLiteral("TRANSFORM Sum(")));
        }
    }
}

// The rebuilt SQL for each kind of query, from rows as Access stores them.
TEST(RebuildQuerySql, EachKindOfQuery) {
    using R = accessreader::QueryRow;
    // Each case pairs a flags value and stored rows with the exact SQL text expected back.
    struct Case {
        const char* what;
        int flags;
        std::vector<R> rows;
        std::string sql;
    };
    // Rows shared by the cases: two naming a table, a join row with flag 2 naming both tables, and
    // a where row.
    const R orders{5, 0, {}, ("Orders"), {}};
    const R customers{5, 0, {}, ("Customers"), {}};
    const R join{7, 2, ("Customers.ID = Orders.CustID"), ("Customers"), ("Orders")};
    const R where{8, 0, ("Orders.Total>100"), {}, {}};
    // The expected texts show that a join row with flag 2 yields LEFT JOIN and an order row with D
    // yields DESC. A text parameter gets Text ( 255 ) and the row holding 5 yields TOP 5. Names
    // with a space, such as Sum Total and Old Orders, get brackets. The union case with a leading
    // extra row gives UNION, where the case without that row gives UNION ALL.
    const Case cases[] = {
        {"select with join, where, order",
         0,
         {customers, orders, {6, 0, ("Orders.*"), {}, {}}, join, where, {11, 0, ("Orders.Total"), ("D"), {}}},
         ("SELECT Orders.*\r\nFROM Customers LEFT JOIN Orders ON Customers.ID = Orders.CustID\r\n"
          "WHERE Orders.Total>100\r\nORDER BY Orders.Total DESC;")},
        {"group by, having, parameters, top",
         0,
         {{2, accessreader::dbText, {}, ("Who"), {}},
          {3, 16, {}, ("5"), {}},
          orders,
          {6, 0, ("Orders.CustID"), {}, {}},
          {6, 0, ("Sum(Total)"), ("Sum Total"), {}},
          {9, 0, ("Orders.CustID"), {}, {}},
          {10, 0, ("Sum(Total)>[Who]"), {}, {}}},
         ("PARAMETERS Who Text ( 255 );\r\nSELECT TOP 5 Orders.CustID, Sum(Total) AS [Sum Total]\r\n"
          "FROM Orders\r\nGROUP BY Orders.CustID\r\nHAVING Sum(Total)>[Who];")},
        {"delete",
         32,
         {orders, {6, 0, ("Orders.*"), {}, {}}, where},
         ("DELETE Orders.*\r\nFROM Orders\r\nWHERE Orders.Total>100;")},
        {"update",
         48,
         {orders, {6, 0, ("0"), ("Orders.Total"), {}}, where},
         ("UPDATE Orders\r\nSET Orders.Total = 0\r\nWHERE Orders.Total>100;")},
        {"append",
         64,
         {{1, 0, {}, ("Old Orders"), {}}, orders, {6, 0, ("Orders.ID"), ("ID"), {}}},
         ("INSERT INTO [Old Orders] ( ID )\r\nSELECT Orders.ID\r\nFROM Orders;")},
        {"make-table",
         80,
         {{1, 0, {}, ("Copy"), {}}, {3, 1, {}, {}, {}}, orders},
         ("SELECT * INTO Copy\r\nFROM Orders;")},
        {"make-table into another database, newer form",
         80,
         {{0, 2, {}, ("Copy"), ("C:\\Old.mdb")}, {3, 1, {}, {}, {}}, orders},
         ("SELECT * INTO Copy IN 'C:\\Old.mdb'\r\nFROM Orders;")},
        {"union",
         128,
         {{3, 3, {}, {}, {}},
          {5, 0, ("SELECT A FROM T\r\n"), {}, ("X7YZ_____1")},
          {5, 0, ("SELECT B FROM U"), {}, ("X7YZ_____2")}},
         ("SELECT A FROM T\r\nUNION SELECT B FROM U;")},
        {"union all",
         128,
         {{5, 0, ("SELECT A FROM T"), {}, ("X7YZ_____1")}, {5, 0, ("SELECT B FROM U"), {}, ("X7YZ_____2")}},
         ("SELECT A FROM T\r\nUNION ALL SELECT B FROM U;")},
    };
    // Compares the strings exactly, including every CRLF and the final semicolon.
    for (const Case& c : cases)
        EXPECT_EQ(accessreader::rebuildQuerySql(c.rows, c.flags), c.sql) << c.what;
}

// ---- Bad files -------------------------------------------------------------------------------

int errorNumber(const QString& path, const ReaderLimits& limits = {}) {
    // Returns 0 when the read succeeds, so a missing error fails the caller's EXPECT_EQ. Every
    // error must also carry a non-empty description.
    try {
        readAccessSchemaIsolated(path, limits);
    } catch (const DbError& e) {
        EXPECT_FALSE(e.description().isEmpty());
        return e.number();
    }
    return 0;
}

class BadFiles : public ::testing::Test {
protected:
    // Writes the bytes under the temporary directory. The QFile closes and flushes when it goes
    // out of scope, before the caller uses the path.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QByteArray real(const char* name) {
        QFile f(accessFile(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // Removed together with its contents when the fixture ends.
    QTemporaryDir dir;
};

TEST_F(BadFiles, ForeignAndMissingFilesGiveTheirOwnErrors) {
    EXPECT_EQ(errorNumber(dir.filePath(QStringLiteral("missing.mdb"))), dbErrFileNotFound);
    // A directory exists but cannot be opened as a file, which gives dbErrCantOpen rather than
    // file-not-found.
    EXPECT_EQ(errorNumber(dir.path()), dbErrCantOpen);
    // An empty file and 5000 bytes of text both count as not databases at all, rather than damaged
    // ones.
    EXPECT_EQ(errorNumber(write(QStringLiteral("empty.mdb"), {})), dbErrNotDatabase);
    EXPECT_EQ(errorNumber(write(QStringLiteral("text.mdb"), QByteArray(5000, 'x'))), dbErrNotDatabase);
    const QString unreadable = write(QStringLiteral("locked.mdb"), real("DateTestDatabase.mdb"));
    // The file is made write-only for its owner. Root can read it regardless, so the check runs
    // only for other users.
    QFile::setPermissions(unreadable, QFileDevice::WriteOwner);
    if (::geteuid() != 0) {
        EXPECT_EQ(errorNumber(unreadable), dbErrCantOpen);
    }
}

TEST_F(BadFiles, DamagedFilesGiveAnErrorAndNeverHarmTheCaller) {
    const QByteArray jet4 = real("DateTestDatabase.mdb");
    const QByteArray jet3 = real("nwind.mdb");
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    QByteArray zeroedCatalogue = jet4;
    // Zeroes the third 4096-byte block, bytes 8192 to 12287.
    zeroedCatalogue.replace(2 * 4096, 4096, QByteArray(4096, '\0'));
    // The first 4096 bytes of the Jet 3 file, used alone or followed by 40000 filler bytes.
    QByteArray header = jet3.left(4096);
    const Case cases[] = {
        {"header only", header},
        {"one page and a half", jet4.left(6144)},
        {"truncated Jet 3", jet3.left(jet3.size() / 7)},
        {"catalogue page zeroed", zeroedCatalogue},
        {"header then noise", header + QByteArray(40000, '\xA5')},
    };
    // Each case overwrites the same bad.mdb. Either a schema or one of the two error numbers
    // passes; any other exception fails the test.
    for (const Case& c : cases) {
        try {
            readAccessSchemaIsolated(write(QStringLiteral("bad.mdb"), c.bytes));
            // Some damage leaves a readable (partial) schema; what matters is an answer.
        } catch (const DbError& e) {
            EXPECT_TRUE(e.number() == dbErrCorrupt || e.number() == dbErrNotDatabase)
                << c.what << ": " << e.number();
            if (e.number() == dbErrCorrupt) {
                // The message names the file by its base name only, without the directory.
                EXPECT_EQ(e.description(),
                          QStringLiteral("Can't open database 'bad.mdb'. The file may be damaged."))
                    << c.what;
            }
        }
    }
}

// Files on which libmdb runs away: endless-indexes.mdb has it read index definitions round and
// round until the reader's memory limit ends it; runaway.mdb (found by fuzzing) has table
// properties that the reader decodes itself and refuses at once. The caller reads the plain
// message, never a signal number (the benchmark script times how soon).
TEST_F(BadFiles, FilesThatRunLibmdbAwayAreRefusedAsDamaged) {
    // Each file must throw dbErrCorrupt with its base name in the message; returning a schema
    // counts as a failure.
    for (const char* name : {"endless-indexes.mdb", "runaway.mdb"}) {
        try {
            readAccessSchemaIsolated(accessFile(QString::fromLatin1(name)));
            ADD_FAILURE() << name << ": no error";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), dbErrCorrupt) << name;
            EXPECT_EQ(e.description(), QStringLiteral("Can't open database '%1'. The file may be damaged.")
                                           .arg(QLatin1String(name)));
        }
    }
}

// Random damage in the pages that hold the schema, a few hundred times: every read ends in a
// schema or an engine error.
TEST_F(BadFiles, MutatedFilesAlwaysGiveAnAnswer) {
    const QByteArray original = real("DateTestDatabase.mdb");
    // The fixed seed produces the same 150 mutations on every run, so any failure can be
    // reproduced.
    QRandomGenerator random(12);
    int errors = 0;
    for (int round = 0; round < 150; ++round) {
        QByteArray bytes = original;
        // Makes one to twenty writes of a random byte within the first 16 × 4096 bytes, or
        // anywhere in the file if it is shorter. A write may leave a byte unchanged.
        const int flips = 1 + int(random.bounded(20));
        for (int i = 0; i < flips; ++i)
            bytes[int(random.bounded(std::min<qsizetype>(bytes.size(), 16 * 4096)))] =
                char(random.bounded(256));
        // A schema and a DbError with a description both pass; any other exception escaping fails
        // the test.
        try {
            readAccessSchemaIsolated(write(QStringLiteral("mutated.mdb"), bytes));
        } catch (const DbError& e) {
            ++errors;
            EXPECT_FALSE(e.description().isEmpty());
        }
    }
    // Only records the count; no particular number of refusals is required.
    SUCCEED() << errors << " of 150 refused";
}

// Stand-ins for the reader program, as shell scripts: each fails the way a reader could.
class ReaderProgram : public ::testing::Test {
protected:
    // Writes a sh script and closes it so the bytes are on disk, then makes it executable by its
    // owner.
    QString script(const QString& name, const QByteArray& body) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
    // Same script text as script() writes, but the execute bit is never set, so starting it fails.
    QString notExecutable() {
        const QString path = dir.filePath(QStringLiteral("plain.txt"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        return path;
    }
    // Reads a real file through the given program with the given time limit. A successful read
    // returns number 0 with empty text, which fails every check made on the result.
    static DbError readWith(const QString& program, int seconds = 30) {
        ReaderLimits limits;
        limits.program = program;
        limits.seconds = seconds;
        try {
            readAccessSchemaIsolated(accessFile(QStringLiteral("DateTestDatabase.mdb")), limits);
        } catch (const DbError& e) {
            return e;
        }
        return DbError(0, QString());
    }
    QTemporaryDir dir;
};

TEST_F(ReaderProgram, CrashHangAndGarbageReadAsADamagedFileNamingIt) {
    struct Case {
        const char* what;
        QByteArray body;
        int seconds;
    };
    // kill $$ signals the script's own shell. exec sleep turns the reader process itself into
    // sleep, so only the time limit can end it. The last case closes its output before hanging,
    // and must still read as damaged.
    const Case cases[] = {
        {"crash", "kill -SEGV $$", 30},
        {"abort", "kill -ABRT $$", 30},
        {"hang", "exec sleep 600", 1},
        {"a hang after closing its output", "exec >&- ; sleep 600", 1},
    };
    for (const Case& c : cases) {
        const DbError e = readWith(script(QStringLiteral("reader"), c.body), c.seconds);
        EXPECT_EQ(e.number(), dbErrCorrupt) << c.what;
        EXPECT_EQ(e.description(),
                  QStringLiteral("Can't open database 'DateTestDatabase.mdb'. The file may be damaged."))
            << c.what;
    }
}

TEST_F(ReaderProgram, AMissingOrBrokenReaderIsOneClearError) {
    struct Case {
        const char* what;
        QString program;
        const char* says;
    };
    // A missing path and a file without execute permission fail to start. Empty output and output
    // that is not a schema fail after starting. All four give dbErrGeneric, with different
    // wording.
    const Case cases[] = {
        {"missing", dir.filePath(QStringLiteral("nowhere/vbsuite-access-reader")),
         "Can't start the Access reader"},
        {"not a program", notExecutable(), "Can't start the Access reader"},
        {"silent", script(QStringLiteral("silent"), "exit 0"), "gave no answer"},
        {"garbage", script(QStringLiteral("garbage"), "echo garbage"), "gave no answer"},
    };
    for (const Case& c : cases) {
        const DbError e = readWith(c.program);
        EXPECT_EQ(e.number(), dbErrGeneric) << c.what;
        EXPECT_TRUE(e.description().contains(QString::fromLatin1(c.says)))
            << c.what << ": " << e.description().toStdString();
    }
}

TEST_F(ReaderProgram, TheInstalledReaderIsFoundBesideTheProgram) {
    // accessReaderProgram must give a path ending in /bin/vbsuite-access-reader, so the reader has
    // to be installed there for this test.
    const QString program = accessReaderProgram();
    ASSERT_FALSE(program.isEmpty());
    EXPECT_TRUE(program.endsWith(QStringLiteral("/bin/vbsuite-access-reader"))) << program.toStdString();
}

TEST_F(ReaderProgram, WhatTheReaderPrintsNeverReachesTheCallersOutput) {
    // Wraps the real reader: it writes to stderr, then execs the reader with the same arguments,
    // so the schema still arrives.
    const QString chatty =
        script(QStringLiteral("chatty"),
               "echo noise on stderr >&2\nexec '" + QFile::encodeName(accessReaderProgram()) + "' \"$@\"");
    ReaderLimits limits;
    limits.program = chatty;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const AccessSchema s =
        readAccessSchemaIsolated(accessFile(QStringLiteral("DateTestDatabase.mdb")), limits);
    // Both output streams of this test process must stay empty; the reader's stderr must not pass
    // through to the caller.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(findTable(s, QStringLiteral("DateTest")));
}

TEST_F(ReaderProgram, CancellingEndsTheReader) {
    std::atomic<bool> cancel{false};
    ReaderLimits limits;
    limits.program =
        script(QStringLiteral("slow"),
               "echo $$ > '" + QFile::encodeName(dir.filePath(QStringLiteral("pid"))) + "'\nexec sleep 600");
    limits.cancel = &cancel;
    // Spins until the script has started, then raises the flag that readAccessSchemaIsolated
    // watches through limits.cancel.
    std::thread canceller([&] {
        while (!QFile::exists(dir.filePath(QStringLiteral("pid"))))
            std::this_thread::yield();
        cancel = true;
    });
    try {
        readAccessSchemaIsolated(accessFile(QStringLiteral("DateTestDatabase.mdb")), limits);
        ADD_FAILURE() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), vb::errCancel);
    }
    // Joined before the PID check, so the flag has been set and the pid file written.
    canceller.join();
    QFile pidFile(dir.filePath(QStringLiteral("pid")));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(pidFile.readAll().trimmed().toInt());
    // kill with signal 0 sends nothing and only tests whether the process can be signalled; a
    // nonzero result means it is gone.
    EXPECT_NE(::kill(pid, 0), 0) << "the reader is still there";
}

// Programs of the suite start other programs with posix_spawn (or fork and exec at once): a copy
// of a threaded program left running can wait for ever on a lock another thread held. Only test
// helpers, in single-threaded test programs, fork to play a second process.
TEST(SuiteCode, NoForkWithoutExecInThePrograms) {
    const QDir root(QString::fromLocal8Bit(qgetenv("VBSUITE_SOURCE_DIR")));
    // Matches fork, vfork or clone followed by an opening parenthesis, whether in code, comments
    // or strings.
    static const QRegularExpression call(QStringLiteral("\\b(v?fork|clone)\\s*\\("));
    QStringList found;
    QDirIterator it(root.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.c")},
                    QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        const QStringList parts = relative.split(u'/');
        // Only directory parts are tested, since end() - 1 leaves out the file name. Directories
        // named tests, starting with build, or hidden are skipped.
        if (std::any_of(parts.begin(), parts.end() - 1, [](const QString& p) {
                return p == u"tests" || p.startsWith(u"build") || p.startsWith(u'.');
            }))
            continue;
        ++files;
        QFile f(it.filePath());
        if (f.open(QIODevice::ReadOnly) && call.match(QString::fromUtf8(f.readAll())).hasMatch())
            found << relative;
    }
    // A wrong or unset root would find few files and pass without checking anything; requiring
    // more than 100 shows the tree was really scanned.
    EXPECT_GT(files, 100);
    EXPECT_EQ(found, QStringList());
}

// The reader's hand-written wire form is what the callers' QDataStream reads, for real files and
// for names of every script, an emoji and a byte that is not UTF-8 included.
TEST(SchemaOverThePipe, TheReadersFormIsWhatTheCallersDecode) {
    // Round trip on real files: the caller's decode followed by re-encoding must give back the
    // reader's exact bytes.
    for (const char* name : {"nwind.mdb", "DateTestDatabase.mdb"}) {
        QFile f(accessFile(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const std::string wire = accessreader::encodeSchema(accessreader::readSchema(
            reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size())));
        const QByteArray qwire = QByteArray::fromStdString(wire);
        EXPECT_EQ(encodeSchema(decodeSchema(qwire, QStringLiteral("x"))), qwire) << name;
    }
    // A crafted schema with Cyrillic, Greek, an emoji and a 0xFF byte tests the text encoding in
    // one direction, from reader to caller.
    accessreader::Schema crafted;
    accessreader::TableDef t;
    t.Name = "Клиенты";
    t.Attributes = accessreader::dbSystemObject;
    t.Fields.push_back({"Όνομα", accessreader::dbText, 50, 2, true, false, "\"x\"", "", "ŉ"});
    t.Indexes.push_back({"PK", false, false, true, true, true, {{"Όνομα", 1}}});
    crafted.TableDefs.push_back(t);
    crafted.Relations.push_back({"R", "A", "B", 4096, {{"a", "b"}}});
    crafted.QueryDefs.push_back({"~sq_rZA RAČUNO", "SELECT '😀', 'bad \xff byte';"});
    const AccessSchema s =
        decodeSchema(QByteArray::fromStdString(accessreader::encodeSchema(crafted)), QStringLiteral("x"));
    ASSERT_EQ(s.TableDefs.size(), 1);
    EXPECT_EQ(s.TableDefs[0].Name, QStringLiteral("Клиенты"));
    EXPECT_EQ(s.TableDefs[0].Attributes, dbSystemObject);
    EXPECT_EQ(s.TableDefs[0].Fields[0].Name, QStringLiteral("Όνομα"));
    EXPECT_EQ(s.TableDefs[0].Fields[0].Size, 50);
    EXPECT_TRUE(s.TableDefs[0].Fields[0].AllowZeroLength);
    EXPECT_EQ(s.TableDefs[0].Fields[0].ValidationRule, QStringLiteral("ŉ"));
    EXPECT_EQ(s.TableDefs[0].Indexes[0].Fields[0].Attributes, 1);
    EXPECT_EQ(s.Relations[0].Attributes, 4096);
    EXPECT_EQ(s.Relations[0].Fields[0].ForeignName, QStringLiteral("b"));
    EXPECT_EQ(s.QueryDefs[0].Name, QStringLiteral("~sq_rZA RAČUNO"));
    // The byte that is not valid UTF-8 is expected back as U+FFFD.
    EXPECT_EQ(s.QueryDefs[0].SQL, QStringLiteral("SELECT '😀', 'bad \uFFFD byte';"));
    const QByteArray bytes = encodeSchema(s);
    // Cutting the encoding to nothing, 3 bytes, half, or one byte short must each throw, rather
    // than yield a partial schema.
    for (qsizetype cut : {qsizetype(0), qsizetype(3), bytes.size() / 2, bytes.size() - 1})
        EXPECT_THROW(decodeSchema(bytes.left(cut), QStringLiteral("x")), DbError) << cut;
}

TEST(AccessDatabase, ClosedDatabaseRefusesItsSchema) {
    // Name returns the path exactly as it was given. After Close, TableDefs must throw DbError.
    auto db = OpenAccessDatabase(accessFile(QStringLiteral("DateTestDatabase.mdb")));
    EXPECT_EQ(db->Name(), accessFile(QStringLiteral("DateTestDatabase.mdb")));
    EXPECT_FALSE(db->TableDefs().isEmpty());
    db->Close();
    EXPECT_THROW(db->TableDefs(), DbError);
}

} // namespace
