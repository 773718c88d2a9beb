// The text of DBMakeNew from crafted schemas (each edge of the generator in isolation) and from
// the real Access files.
#include "pendrel10/dbrecreate/dbmakenew.h"
#include "platform/core/codec.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace pendrel;
using namespace dbengine;

// Lets googletest print a QString in failure messages; it sits in Qt's namespace so
// argument-dependent lookup finds it.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// The fixed header DBMakeNewText writes for every schema, ending in a blank line before the first
// table block.
const QString kHeader =
    QStringLiteral("public function DBMakeNew(NomF as string) as Long\r\n"
                   "\tDim Db As Database, Td As TableDef, Fd As Field, Ix As Index, Rl As Relation\r\n"
                   "\r\n"
                   "\tOn error Resume Next\r\n"
                   "\tKill Nomf\r\n"
                   "\tOn error goto DBMakeNewErr\r\n"
                   "\tSet Db = DBEngine.Workspaces(0).CreateDatabase(NomF,dbLangGeneral, dbEncrypt)\r\n"
                   "\r\n");
// The fixed trailer, with no CR LF after End Function.
const QString kTrailer = QStringLiteral("\tDB.close\r\n"
                                        "\tDBMakeNew=0\r\n"
                                        "\texit function\r\n"
                                        "DBMakeNewErr:\r\n"
                                        "\tDBMakeNew=Err.Number\r\n"
                                        "\texit function\r\n"
                                        "End Function");

QString accessFile(const char* name) {
    return QString::fromLocal8Bit(qgetenv("VBSUITE_SOURCE_DIR")) + QStringLiteral("/tests/data/access/") +
           QString::fromLatin1(name);
}

// A table with no fields, indexes or validation, and attributes 0 by default, so it is kept.
TableDef table(const QString& name, long attributes = 0) {
    TableDef t;
    t.Name = name;
    t.Attributes = attributes;
    return t;
}

// Checks that the header and trailer are there, then returns only what lies between them, so each
// test compares just the schema's own lines.
QString body(const AccessSchema& s) {
    const QString text = DBMakeNewText(s);
    EXPECT_TRUE(text.startsWith(kHeader));
    EXPECT_TRUE(text.endsWith(kTrailer));
    // For an empty schema the middle is empty, since the text's size equals the header's plus the
    // trailer's.
    return text.mid(kHeader.size(), text.size() - kHeader.size() - kTrailer.size());
}

TEST(DBMakeNewText, AnEmptyDatabaseGivesHeaderThenTrailer) {
    EXPECT_EQ(DBMakeNewText({}), kHeader + kTrailer);
    // The generated text never ends with a line end.
    EXPECT_FALSE(DBMakeNewText({}).endsWith(QStringLiteral("\r\n")));
}

TEST(DBMakeNewText, TwoEmptyTablesGiveTwoBareBlocks) {
    AccessSchema s;
    s.TableDefs = {table(QStringLiteral("A")), table(QStringLiteral("B"))};
    // Each table block keeps its two validation lines even when both texts are empty, writing
    // empty literals.
    const QString block = QStringLiteral("\tset td=DB.createtabledef(\"%1\")\r\n"
                                         "\tTd.ValidationText = \"\"\r\n"
                                         "\tTd.ValidationRule = \"\"\r\n"
                                         "\tDB.tabledefs.append Td\r\n\r\n");
    EXPECT_EQ(body(s), block.arg(QStringLiteral("A")) + block.arg(QStringLiteral("B")));
}

// Each of four attribute flags alone is enough for the whole table, fields and indexes included,
// to disappear.
TEST(DBMakeNewText, TablesWithAnyAttributeAreSkippedWhole) {
    for (long attributes :
         {long(dbSystemObject), long(dbHiddenObject), long(dbAttachedTable), long(dbAttachedODBC)}) {
        AccessSchema s;
        TableDef t = table(QStringLiteral("Skipped"), attributes);
        // Field order: name, type, size, attributes, AllowZeroLength, Required, default,
        // validation text, validation rule.
        t.Fields = {TableField{QStringLiteral("F"), dbText, 10, 2, false, false, {}, {}, {}}};
        // Index order: name, Foreign, IgnoreNulls, Primary, Required, Unique, then its fields with
        // their attributes.
        t.Indexes = {Index{QStringLiteral("Ix"), false, false, true, true, true, {{QStringLiteral("F"), 0}}}};
        s.TableDefs = {t, table(QStringLiteral("Kept"))};
        const QString text = body(s);
        EXPECT_FALSE(text.contains(QStringLiteral("Skipped"))) << attributes;
        EXPECT_FALSE(text.contains(QStringLiteral("createField"))) << attributes;
        EXPECT_FALSE(text.contains(QStringLiteral("createIndex"))) << attributes;
        // Kept's block opens the body, so nothing of the skipped table came before it.
        EXPECT_TRUE(text.startsWith(QStringLiteral("\tset td=DB.createtabledef(\"Kept\")\r\n")))
            << attributes;
    }
}

// The second line of each kind of field: what it carries depends on type and counter bit.
TEST(DBMakeNewText, FieldLinesByTypeAndCounterBit) {
    struct Case {
        TableField field;
        const char* expected;
    };
    // The three trailing properties, substituted for %1 in the cases that should carry them.
    const QString rest =
        QStringLiteral(" : Fd.DefaultValue = \"d\" : Fd.ValidationText = \"t\" : Fd.ValidationRule = \"r\"");
    // Counter and Plain long differ only in attributes, and only Counter loses Required and
    // everything after it.
    const Case cases[] = {
        {{QStringLiteral("Counter"), dbLong, 4, 17, false, true, "d", "t", "r"},
         "\tset Fd=TD.createField(\"Counter\",4,4)\r\n\tFd.attributes = 17\r\n"},
        {{QStringLiteral("Plain long"), dbLong, 4, 1, false, true, "d", "t", "r"},
         "\tset Fd=TD.createField(\"Plain long\",4,4)\r\n\tFd.attributes = 1 : Fd.Required = -1%1\r\n"},
        // the counter bit counts only on a Long field
        {{QStringLiteral("Auto double"), dbDouble, 8, 17, false, false, "d", "t", "r"},
         "\tset Fd=TD.createField(\"Auto double\",7,8)\r\n\tFd.attributes = 17 : Fd.Required = 0%1\r\n"},
        {{QStringLiteral("Picture"), dbLongBinary, 0, 2, true, false, "d", "t", "r"},
         "\tset Fd=TD.createField(\"Picture\",11,0)\r\n\tFd.attributes = 2 : Fd.Required = 0\r\n"},
        {{QStringLiteral("Name"), dbText, 50, 2, true, false, "d", "t", "r"},
         "\tset Fd=TD.createField(\"Name\",10,50)\r\n\tFd.attributes = 2 : Fd.AllowZeroLength=-1 : "
         "Fd.Required = 0%1\r\n"},
        {{QStringLiteral("Notes"), dbMemo, 0, 2, false, true, "d", "t", "r"},
         "\tset Fd=TD.createField(\"Notes\",12,0)\r\n\tFd.attributes = 2 : Fd.AllowZeroLength=0 : "
         "Fd.Required = -1%1\r\n"},
        {{QStringLiteral("Negative"), dbInteger, -1, -5, false, false, "d", "t", "r"},
         "\tset Fd=TD.createField(\"Negative\",3,-1)\r\n\tFd.attributes = -5 : Fd.Required = 0%1\r\n"},
    };
    for (const Case& c : cases) {
        AccessSchema s;
        TableDef t = table(QStringLiteral("T"));
        t.Fields = {c.field};
        s.TableDefs = {t};
        // Each case sits alone in a table T, so the expected body is that table's block wrapped
        // around the field's lines.
        const QString expected =
            QStringLiteral("\tset td=DB.createtabledef(\"T\")\r\n\tTd.ValidationText = \"\"\r\n"
                           "\tTd.ValidationRule = \"\"\r\n") +
            QString::fromLatin1(c.expected).replace(QStringLiteral("%1"), rest) +
            QStringLiteral("\tTd.fields.Append Fd\r\n\r\n\tDB.tabledefs.append Td\r\n\r\n");
        EXPECT_EQ(body(s), expected) << c.field.Name.toStdString();
    }
}

// CustomersOrders is foreign and vanishes; PrimaryKey shows two fields in order with their
// attributes; Sparse, with no fields, gives only create, flags and append.
TEST(DBMakeNewText, IndexesSkipForeignOnesAndAlwaysWriteClusteredZero) {
    AccessSchema s;
    TableDef t = table(QStringLiteral("Orders"));
    t.Indexes = {
        Index{QStringLiteral("CustomersOrders"),
              true,
              false,
              false,
              false,
              false,
              {{QStringLiteral("CustomerID"), 0}}},
        Index{QStringLiteral("PrimaryKey"),
              false,
              false,
              true,
              true,
              true,
              {{QStringLiteral("OrderID"), 0}, {QStringLiteral("Line"), 1}}},
        Index{QStringLiteral("Sparse"), false, true, false, false, false, {}},
    };
    s.TableDefs = {t};
    EXPECT_EQ(
        body(s),
        QStringLiteral(
            "\tset td=DB.createtabledef(\"Orders\")\r\n"
            "\tTd.ValidationText = \"\"\r\n"
            "\tTd.ValidationRule = \"\"\r\n"
            "\tset Ix=TD.createIndex(\"PrimaryKey\")\r\n"
            "\tIx.Clustered = 0 : Ix.IgnoreNulls = 0 : Ix.Primary = -1 : Ix.Required = -1 : Ix.Unique = "
            "-1\r\n"
            "\tSet Fd = Ix.createField(\"OrderID\")\r\n"
            "\tFD.attributes =0\r\n"
            "\tIx.Fields.append FD\r\n"
            "\tSet Fd = Ix.createField(\"Line\")\r\n"
            "\tFD.attributes =1\r\n"
            "\tIx.Fields.append FD\r\n"
            "\tTd.indexes.Append Ix\r\n"
            "\tset Ix=TD.createIndex(\"Sparse\")\r\n"
            "\tIx.Clustered = 0 : Ix.IgnoreNulls = -1 : Ix.Primary = 0 : Ix.Required = 0 : Ix.Unique = 0\r\n"
            "\tTd.indexes.Append Ix\r\n"
            "\tDB.tabledefs.append Td\r\n\r\n"));
}

// A relation's fields follow its CreateRelation as one block, and queries come after every
// relation.
TEST(DBMakeNewText, RelationsKeepTheirFieldsTogetherThenQueriesFollow) {
    AccessSchema s;
    s.Relations = {Relation{QStringLiteral("OrdersLines"),
                            QStringLiteral("Orders"),
                            QStringLiteral("Lines"),
                            4096,
                            {{QStringLiteral("OrderID"), QStringLiteral("Order")},
                             {QStringLiteral("Year"), QStringLiteral("Yr")}}}};
    s.QueryDefs = {{QStringLiteral("All"), QStringLiteral("SELECT * FROM Orders;")}};
    EXPECT_EQ(body(s),
              QStringLiteral("\tSet rl=DB.CreateRelation(\"OrdersLines\",\"Orders\",\"Lines\",4096)\r\n"
                             "\tSet Fd = Rl.createField(\"OrderID\")\r\n"
                             "\tFd.foreignName = \"Order\"\r\n"
                             "\tRl.Fields.append FD\r\n"
                             "\tSet Fd = Rl.createField(\"Year\")\r\n"
                             "\tFd.foreignName = \"Yr\"\r\n"
                             "\tRl.Fields.append FD\r\n"
                             "\tDB.Relations.append Rl\r\n\r\n"
                             "\tDB.CreateQuerydef \"All\",\"SELECT * FROM Orders;\"\r\n"));
}

// The system tables of newer files have relations of their own; as their tables are not
// re-created, writing them would make the generated function fail.
TEST(DBMakeNewText, RelationsOfSkippedTablesAreLeftOut) {
    AccessSchema s;
    s.TableDefs = {table(QStringLiteral("MSysNavPaneGroups"), dbSystemObject),
                   table(QStringLiteral("Orders")), table(QStringLiteral("Lines"))};
    const auto relation = [](const char* name, const char* from, const char* to) {
        return Relation{QString::fromLatin1(name),
                        QString::fromLatin1(from),
                        QString::fromLatin1(to),
                        0,
                        {{QStringLiteral("Id"), QStringLiteral("Id")}}};
    };
    // SystemOne names the system table in lower case and is still dropped; Elsewhere names a table
    // the schema lacks and is still written.
    s.Relations = {relation("SystemOne", "msysnavpanegroups", "Orders"), relation("Kept", "Orders", "Lines"),
                   relation("SystemTwo", "Lines", "MSysNavPaneGroups"),
                   relation("Elsewhere", "Orders", "Unknown")};
    const QString text = body(s);
    // This checks relation names only, since MSysNavPaneGroups does not contain the word System.
    EXPECT_FALSE(text.contains(QStringLiteral("System")));
    EXPECT_TRUE(text.contains(QStringLiteral("CreateRelation(\"Kept\",")));
    EXPECT_TRUE(text.contains(QStringLiteral("CreateRelation(\"Elsewhere\",")));
}

// Line breaks become blanks, quotes are doubled: the literal always compiles. The same holds for
// names, defaults, validation texts and foreign names.
TEST(DBMakeNewText, MultiLineQuotedTextStaysOneLiteral) {
    struct Case {
        QString in, out;
    };
    const Case cases[] = {
        {QStringLiteral("SELECT \"a\"\r\nFROM T\r\n"), QStringLiteral("SELECT \"\"a\"\"  FROM T  ")},
        {QStringLiteral("a\rb\nc"), QStringLiteral("a b c")},
        {QStringLiteral("\"\""), QStringLiteral("\"\"\"\"")},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quotedLiteral(c.in), c.out);

    AccessSchema s;
    // Puts quotes and line breaks into every kind of value: table name, rule, field name, default,
    // validation text and query.
    TableDef t = table(QStringLiteral("Say \"hi\""));
    t.ValidationRule = QStringLiteral("[A]<>\"x\"\r\nAND [B]>0");
    t.Fields = {TableField{QStringLiteral("F\"1"),
                           dbText,
                           5,
                           2,
                           false,
                           false,
                           QStringLiteral("\"none\""),
                           QStringLiteral("line one\r\nline two"),
                           {}}};
    s.TableDefs = {t};
    s.QueryDefs = {{QStringLiteral("Q\"1"), QStringLiteral("SELECT \"x\"\r\nFROM T;")}};
    const QString text = body(s);
    EXPECT_TRUE(text.contains(QStringLiteral("createtabledef(\"Say \"\"hi\"\"\")")));
    EXPECT_TRUE(text.contains(QStringLiteral("Td.ValidationRule = \"[A]<>\"\"x\"\"  AND [B]>0\"\r\n")));
    EXPECT_TRUE(text.contains(
        QStringLiteral("Fd.DefaultValue = \"\"\"none\"\"\" : Fd.ValidationText = \"line one  line two\"")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("\tDB.CreateQuerydef \"Q\"\"1\",\"SELECT \"\"x\"\"  FROM T;\"\r\n")));
    // Only the line ends the generator writes itself remain, each a CR LF.
    EXPECT_EQ(text.count(u'\r'), text.count(QStringLiteral("\r\n")));
    EXPECT_EQ(text.count(u'\n'), text.count(QStringLiteral("\r\n")));
}

// Characters the ANSI code page (Windows-1252 here) cannot hold are written as ChrW of their
// UTF-16 units; what it holds stays one literal, byte for byte as before.
TEST(DBMakeNewText, NamesOutsideTheCodePageAreWrittenWithChrW) {
    struct Case {
        const char* what;
        QString in, out;
    };
    const Case cases[] = {
        {"held by the page", QStringLiteral("Umsätze €5 \"x\" ?"), QStringLiteral("\"Umsätze €5 \"\"x\"\" ?\"")},
        {"empty", QString(), QStringLiteral("\"\"")},
        {"one letter inside", QStringLiteral("~sq_rZA RAČUNO"), QStringLiteral("\"~sq_rZA RA\" & ChrW(268) & \"UNO\"")},
        {"Cyrillic only", QStringLiteral("Дом"), QStringLiteral("ChrW(1044) & ChrW(1086) & ChrW(1084)")},
        {"Greek at the start", QStringLiteral("Ωmega"), QStringLiteral("ChrW(937) & \"mega\"")},
        {"a lone accented letter at the end", QStringLiteral("Ár Ő"), QStringLiteral("\"Ár \" & ChrW(336)")},
        {"an emoji, as its two units, beside a doubled quote",
         QStringLiteral("SELECT \"\U0001F600\";"),
         QStringLiteral("\"SELECT \"\"\" & ChrW(55357) & ChrW(56832) & \"\"\";\"")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(basicLiteral(c.in), c.out) << c.what;

    AccessSchema s;
    // Cyrillic, Greek and Latin letters outside the page, plus an emoji, in every place the
    // generator quotes.
    TableDef t = table(QStringLiteral("Клиенты"));
    t.Fields = {TableField{QStringLiteral("Όνομα"), dbText, 50, 2, false, false, {}, {}, {}}};
    Index ix;
    // Starts with a Greek capital, as the expected ChrW(921) shows, followed by ASCII.
    ix.Name = QStringLiteral("Ιndex");
    ix.Fields = {{QStringLiteral("Όνομα"), 0}};
    t.Indexes = {ix};
    // Other is a plain ASCII table, so the relation has one held and one unheld table name.
    s.TableDefs = {t, table(QStringLiteral("Other"))};
    Relation r;
    r.Name = QStringLiteral("Rč");
    r.Table = QStringLiteral("Other");
    r.ForeignTable = QStringLiteral("Клиенты");
    r.Fields = {{QStringLiteral("ID"), QStringLiteral("Όνομα")}};
    s.Relations = {r};
    // The query name repeats basicLiteral's one-letter case inside a full schema.
    s.QueryDefs = {{QStringLiteral("~sq_rZA RAČUNO"), QStringLiteral("SELECT '\U0001F600' FROM Клиенты;")}};
    const QString text = body(s);
    EXPECT_TRUE(text.contains(QStringLiteral("set td=DB.createtabledef(ChrW(1050) & ChrW(1083) & ChrW(1080) & "
                                             "ChrW(1077) & ChrW(1085) & ChrW(1090) & ChrW(1099))\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("set Fd=TD.createField(ChrW(908) & ChrW(957) & ChrW(959) & "
                                             "ChrW(956) & ChrW(945),10,50)\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("set Ix=TD.createIndex(ChrW(921) & \"ndex\")\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Set rl=DB.CreateRelation(\"R\" & ChrW(269),\"Other\",ChrW(1050)")));
    // The query name and its SQL both split around their unheld characters, the emoji into two
    // units.
    EXPECT_TRUE(text.contains(QStringLiteral("\tDB.CreateQuerydef \"~sq_rZA RA\" & ChrW(268) & \"UNO\","
                                             "\"SELECT '\" & ChrW(55357) & ChrW(56832) & \"' FROM \" & ChrW(1050)")));
    // The whole function now goes into a module file without a single "?".
    EXPECT_NO_THROW(vb::toAnsiStrict(DBMakeNewText(s)));
}

TEST(DBMakeNewText, EveryLineButTheOuterOnesStartsWithATab) {
    // Reads the nwind fixture, so the layout is checked over a real, long text.
    const QString text = CreateFunctionDBMakeNewMDB(accessFile("nwind.mdb"));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // More than 100 lines makes sure the loop checks a real body rather than an empty one.
    ASSERT_GT(lines.size(), 100);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // The function line, End Function and the error label are the only unindented lines that
        // are not blank.
        const bool outer = i == 0 || i == lines.size() - 1 || line == u"DBMakeNewErr:";
        // Blank lines, as between blocks, carry no tab either.
        if (outer || line.isEmpty())
            EXPECT_FALSE(line.startsWith(u'\t')) << i;
        else
            EXPECT_TRUE(line.startsWith(u'\t')) << i << ": " << line.toStdString();
    }
    EXPECT_EQ(lines.last(), QStringLiteral("End Function"));
}

// The real file: system and hidden tables left out, foreign indexes left to the relations.
TEST(CreateFunctionDBMakeNewMDB, ReCreatesTheUserPartOfNwind) {
    const QString text = CreateFunctionDBMakeNewMDB(accessFile("nwind.mdb"));
    // The fixture's user tables, relations and queries are counted exactly: 9, 7 and 22.
    EXPECT_EQ(text.count(QStringLiteral("set td=DB.createtabledef(")), 9);
    EXPECT_FALSE(text.contains(QStringLiteral("MSys")));
    EXPECT_TRUE(text.contains(QStringLiteral("set td=DB.createtabledef(\"Ums\u00e4tze\")")));
    // CategoriesProducts appears as a relation but not as an index, since its foreign index is
    // left for the relation to create.
    EXPECT_FALSE(text.contains(QStringLiteral("createIndex(\"CategoriesProducts\")")));
    EXPECT_TRUE(text.contains(QStringLiteral(
        "\tSet rl=DB.CreateRelation(\"CategoriesProducts\",\"Categories\",\"Products\",0)\r\n")));
    EXPECT_EQ(text.count(QStringLiteral("DB.Relations.append Rl")), 7);
    EXPECT_EQ(text.count(QStringLiteral("DB.CreateQuerydef ")), 22);
    // CategoryID is a counter, so its attributes line carries no other properties.
    EXPECT_TRUE(text.contains(
        QStringLiteral("\tset Fd=TD.createField(\"CategoryID\",4,4)\r\n\tFd.attributes = 17\r\n")));
}

// Fixtures made from a Jet 4 file, each showing one thing (tests/data/access/make_fixtures.c).
TEST(CreateFunctionDBMakeNewMDB, SmallFixtures) {
    struct Case {
        const char* file;
        const char* present;
        const char* absent;
    };
    // Each fixture pairs a text that must appear with one that must not; hidden-table.mdb keeps
    // the header but yields no table block at all.
    const Case cases[] = {
        {"DateTestDatabase.mdb",
         "\tset Fd=TD.createField(\"IDCol\",4,4)\r\n\tFd.attributes = 1 : Fd.Required = 0 : Fd.DefaultValue "
         "= \"0\"",
         "MSysNavPane"},
        {"counter-field.mdb", "\tset Fd=TD.createField(\"IDCol\",4,4)\r\n\tFd.attributes = 17\r\n",
         "DefaultValue = \"0\""},
        {"long-binary-field.mdb",
         "\tset Fd=TD.createField(\"LongTextCol\",11,0)\r\n\tFd.attributes = 2 : Fd.Required = 0\r\n",
         "createField(\"LongTextCol\",12"},
        {"hidden-table.mdb", "\tSet Db = DBEngine", "createtabledef"},
    };
    for (const Case& c : cases) {
        const QString text = CreateFunctionDBMakeNewMDB(accessFile(c.file));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.present))) << c.file;
        EXPECT_FALSE(text.contains(QString::fromUtf8(c.absent))) << c.file;
    }
}

TEST(CreateFunctionDBMakeNewMDB, RaisesTheEngineErrorForAFileItCannotRead) {
    const QString missing = QDir::temp().filePath(QStringLiteral("no-such-file.mdb"));
    try {
        // A missing file raises the engine's not-found error, with a description that names the
        // path.
        CreateFunctionDBMakeNewMDB(missing);
        FAIL() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), dbErrFileNotFound);
        EXPECT_TRUE(e.description().contains(missing));
    }
}

} // namespace
