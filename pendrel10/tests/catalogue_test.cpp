/*
 * Tests the catalogue source parser, the writer that builds a catalogue file from parsed blocks,
 * and the queries of the built catalogue. parseSource turns directive-led text into Blocks and
 * reports faults as a VbError whose description starts with the file and, where known, the line.
 * writeCatalogue combines blocks from several files with the schema into one file. It must refuse
 * clashes or queries that do not hold and leave neither the output nor its .part file. The
 * built-catalogue tests open the prebuilt file through dbengine, and the helpers run a named query
 * and collect each row's first field.
 */
#include "pendrel10/catalogue/catalogue_source.h"
#include "pendrel10/tests/test_support.h"
#include "shared/dbengine/dbengine.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace pendrel::catalogue;
using pendrel::testing::errorOf;

TEST(CatalogueSource, BlocksAndTheirLines) {
    // Lines starting with ';' are comments and CR LF ends a line. In a function block blank lines
    // drop out and each remaining line stays separate. In a code block inner blanks are kept but
    // trailing ones are not, and a backslash keeps a leading ';' or '@' as text.
    const QByteArray text = "; comment\r\n"
                            "\n"
                            "@function 7 GetTickCount\r\n"
                            "Declare Function GetTickCount\n"
                            "\n"
                            " Lib \"kernel32\" () As Long\n"
                            "\n"
                            "@code WAB 100\n"
                            "Private Sub cmdOk_Click()\n"
                            "\n"
                            "\\; kept\n"
                            "\\@ kept\n"
                            "; dropped\n"
                            "End Sub\n"
                            "\n"
                            "\n"
                            "@code WAB 105\n"
                            "\n"
                            "@query GenCode App Text, Param Text\n"
                            "SELECT 1\n";
    const QList<Block> blocks = parseSource(text, "t.cat");
    ASSERT_EQ(blocks.size(), 4);
    EXPECT_EQ(blocks[0].kind, Kind::Function);
    EXPECT_EQ(blocks[0].id, 7);
    EXPECT_EQ(blocks[0].name, QStringLiteral("GetTickCount"));
    EXPECT_EQ(blocks[0].lines,
              (QStringList{"Declare Function GetTickCount", " Lib \"kernel32\" () As Long"}));
    EXPECT_EQ(blocks[1].lines, (QStringList{"Private Sub cmdOk_Click()", "", "; kept", "@ kept", "End Sub"}));
    EXPECT_TRUE(blocks[2].lines.isEmpty()); // an empty code block is allowed
    // A query's parameters are kept as the text after its name.
    EXPECT_EQ(blocks[3].parameters, QStringLiteral("App Text, Param Text"));
}

TEST(CatalogueSource, FaultsNameTheFileAndLine) {
    // Each case is refused at the faulty directive's line: a non-numeric ID, zero, and 2147483648
    // (one past the signed 32-bit maximum). Also refused are a name with '-', function and type
    // blocks without lines, a constant without a name, code without a number, a query without SQL,
    // an unknown parameter type, an untyped parameter and an unknown directive. The lone 0xE9 byte
    // is not valid UTF-8, and that fault names only the file.
    const QList<QPair<QByteArray, QString>> cases = {
        {"Declare before any block\n", "t.cat:1"},
        {"@function x GetTickCount\nDeclare\n", "t.cat:1"},
        {"@function 0 GetTickCount\nDeclare\n", "t.cat:1"},
        {"@function 2147483648 GetTickCount\nDeclare\n", "t.cat:1"},
        {"@function 1 Get-Tick\nDeclare\n", "t.cat:1"},
        {"@function 1 GetTickCount\n\n", "t.cat:1"},
        {"@type 1 RECT\n", "t.cat:1"},
        {"\n@constant 1\n1\n", "t.cat:2"},
        {"@code WAB\n", "t.cat:1"},
        {"@query Q\n", "t.cat:1"},
        {"@query Q P Blob\nSELECT :P\n", "t.cat:1"},
        {"@query Q P\nSELECT :P\n", "t.cat:1"},
        {"@table x\n", "t.cat:1"},
        {"@code WAB 100\nLabel = \"\xe9\"\n", "t.cat"},
    };
    for (const auto& [text, where] : cases) {
        try {
            parseSource(text, "t.cat");
            // Reaching this line means the parser accepted a faulty source.
            ADD_FAILURE() << "accepted: " << text.toStdString();
        } catch (const vb::VbError& e) {
            EXPECT_TRUE(e.description().startsWith(where)) << e.description().toStdString();
        }
    }
}

// Old-style line ends: a CR alone ends a line as LF and CR LF do, so nothing is glued onto a
// block's name or a code line.
TEST(CatalogueSource, ACarriageReturnAloneEndsALine) {
    // CR alone ends lines, so the numbers 100 and 104 are read cleanly and the block after the
    // blank line has no lines.
    const QList<Block> blocks = parseSource(
        "@code WAB 100\rPrivate Sub cmdOk_Click()\r    Unload Me\rEnd Sub\r\r@code WAB 104\r", "t.cat");
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0].code, QStringLiteral("100"));
    EXPECT_EQ(blocks[0].lines, (QStringList{"Private Sub cmdOk_Click()", "    Unload Me", "End Sub"}));
    EXPECT_EQ(blocks[1].code, QStringLiteral("104"));
    EXPECT_TRUE(blocks[1].lines.isEmpty());
    // Mixed line ends count lines the same way for messages.
    try {
        parseSource("; a\r\n; b\r; c\n@table x\n", "t.cat");
        ADD_FAILURE() << "accepted";
    } catch (const vb::VbError& e) {
        EXPECT_TRUE(e.description().startsWith("t.cat:4")) << e.description().toStdString();
    }
}

// Damaged source files (binary, another encoding, cut short, spoilt bytes) are refused with an
// error or read as text; nothing else leaves the parser.
TEST(CatalogueSource, DamagedSourcesGiveErrorsNotCrashes) {
    // Byte strings with NULs inside, taken whole.
    auto raw = [](const auto& literal) { return QByteArray(literal, qsizetype(sizeof literal) - 1); };
    // Each must be refused with a nonzero error code; raw keeps the embedded NULs that a plain C
    // string would cut off.
    const QList<QByteArray> refused = {
        raw("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe"),                    // a binary file
        raw("\xff\xfe@\0c\0o\0d\0e\0 \0W\0A\0B\0 \0\x31\0\x30\0\x30\0"), // UTF-16
        raw("@code WAB 100\nLabel = \"\xc3"),                            // cut inside a character
        raw("@function 1 Get\0Tick\nDeclare\n"),                         // a NUL in a name
        raw("@function 1 GetTickCount\nDeclare Function\n@func"),        // cut inside a directive
        raw("@\n"),
    };
    for (const QByteArray& bytes : refused) {
        EXPECT_NE(errorOf([&] { parseSource(bytes, "d.cat"); }), 0) << bytes.toHex().toStdString();
    }

    // The real sources, cut at many places and with bytes spoilt: each outcome is a result or a
    // VbError, whatever the damage.
    // The head of each real source: every kind of block, small enough to cut 300 times.
    QByteArray sound;
    const QDir dir(pendrel::testing::sourceDir() + QStringLiteral("/pendrel10/catalogue"));
    // The first 4096 bytes of each .cat file, in name order, each followed by a newline so the
    // next file's head starts on its own line.
    for (const QString& name : dir.entryList({QStringLiteral("*.cat")}, QDir::Files, QDir::Name))
        sound += vb::readWholeFile(dir.filePath(name)).left(4096) + "\n";
    ASSERT_GT(sound.size(), 1000);
    quint32 seed = 12345;
    // A fixed seed makes the same 300 cuts and byte changes on every run.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 300; ++round) {
        // Keeps a prefix shorter than the whole, then overwrites up to three bytes with bits 16
        // and above of the next value, narrowed to a char.
        QByteArray bytes = sound.left(qsizetype(next() % quint32(sound.size())));
        for (int flips = int(next() % 4); flips > 0 && !bytes.isEmpty(); --flips)
            bytes[qsizetype(next() % quint32(bytes.size()))] = char(next() >> 16);
        try {
            parseSource(bytes, "d.cat");
        } catch (const vb::VbError&) {
        } catch (...) {
            ADD_FAILURE() << "round " << round << ": not a VbError";
        }
    }
}

TEST(CatalogueSource, DuplicatesAcrossFilesAndBadQueriesLeaveNoFile) {
    QTemporaryDir dir;
    const QString out = dir.filePath("c.dat");
    const QString schema = QString::fromUtf8(
        vb::readWholeFile(pendrel::testing::sourceDir() + QStringLiteral("/pendrel10/catalogue/schema.sql")));
    // Pairs that must fail: the same function ID twice, one name under two IDs differing only in
    // case, one code block twice, query names differing only in case, a query on an unknown table,
    // an undeclared parameter :B, a query that is only a comment, and the same clashes in the
    // 64-bit lists.
    const QList<QPair<QByteArray, QByteArray>> cases = {
        {"@function 1 A\nx\n", "@function 1 B\nx\n"},    {"@function 1 A\nx\n", "@function 2 a\nx\n"},
        {"@code WAB 100\nx\n", "@code WAB 100\ny\n"},    {"@query Q\nSELECT 1\n", "@query q\nSELECT 2\n"},
        {"@query Q\nSELECT * FROM no_such_table\n", ""}, {"@query Q A Text\nSELECT :A, :B\n", ""},
        {"@query Q\n-- only a comment\n", ""},
        {"@function64 1 A\nx\n", "@function64 1 B\nx\n"}, {"@type64 1 A\nx\n", "@type64 2 a\ny\n"},
    };
    for (const auto& [first, second] : cases) {
        const int n = errorOf(
            [&] { writeCatalogue(out, schema, parseSource(first, "a.cat") + parseSource(second, "b.cat")); });
        EXPECT_NE(n, 0) << first.toStdString();
        // Neither the output nor its partial file may remain after the failure.
        EXPECT_FALSE(QFileInfo::exists(out));
        EXPECT_FALSE(QFileInfo::exists(out + ".part"));
    }
}

namespace {
std::shared_ptr<dbengine::Database> openBuilt() {
    // One workspace is kept for every call.
    static auto ws = dbengine::DBEngine::CreateWorkspace("T", "Admin", "");
    return ws->OpenDatabase(pendrel::testing::builtCatalogue(), false, true);
}

QStringList rows(dbengine::Recordset& rs) {
    QStringList out;
    for (; !rs.Eof(); rs.MoveNext())
        out << rs.Fields(0).Value.toString();
    return out;
}

QStringList runQuery(dbengine::Database& db, const QString& name,
                     const QList<QPair<QString, QVariant>>& params) {
    auto q = db.QueryDefs(name);
    for (const auto& [p, v] : params)
        q->Parameters(p).Value = v;
    auto rs = q->OpenRecordset(dbengine::dbOpenSnapshot);
    return rows(*rs);
}
} // namespace

// The 64-bit lists are apart from the 32-bit ones: the same ID and name may stand in both, and
// each query reads its own list.
TEST(CatalogueSource, TheTwoListsAreApart) {
    QTemporaryDir dir;
    // ID 1 and the name GetTickCount appear in both the 32-bit and 64-bit lists without a clash,
    // unlike the duplicates above. queries.cat is appended so the query definitions exist.
    const QByteArray source = "@function 1 GetTickCount\nDeclare Function GetTickCount Lib \"kernel32\" () As Long\n"
                              "@function64 1 GetTickCount\nDeclare PtrSafe Function GetTickCount Lib \"kernel32\"\n"
                              " () As Long\n"
                              "@constant64 1 MAX_PATH\n260\n"
                              "@type 1 RECT\n    left As Long\n"
                              "@type64 1 RECT\n    left As Long\n    top As Long\n" +
                              vb::readWholeFile(pendrel::testing::sourceDir() +
                                                QStringLiteral("/pendrel10/catalogue/queries.cat"));
    pendrel::testing::makeCatalogue(dir.path(), source);
    static auto ws = dbengine::DBEngine::CreateWorkspace("Apart", "Admin", "");
    auto db = ws->OpenDatabase(dir.filePath("pendrel10.dat"), false, true);
    EXPECT_EQ(runQuery(*db, "APIgetDeclares", {{"PID", 1}}).join(QString()),
              QStringLiteral("Declare Function GetTickCount Lib \"kernel32\" () As Long"));
    EXPECT_EQ(runQuery(*db, "APIgetDeclares64", {{"PID", 1}}),
              (QStringList{"Declare PtrSafe Function GetTickCount Lib \"kernel32\"", " () As Long"}));
    // The constant exists only in the 64-bit list, so the 32-bit query finds nothing.
    EXPECT_EQ(runQuery(*db, "APIgetConstantes64", {{"PID", 1}}), QStringList{"260"});
    EXPECT_TRUE(runQuery(*db, "APIgetConstantes", {{"PID", 1}}).isEmpty());
    EXPECT_EQ(runQuery(*db, "APIgetTypes64", {{"PID", 1}}), (QStringList{"    left As Long", "    top As Long"}));
    auto rs = db->OpenRecordset("APIlstTypes64");
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Fields("Name").Value.toString(), QStringLiteral("RECT"));
    // Closed while the temporary folder holding the file still exists.
    db->Close();
}

TEST(BuiltCatalogue, ListSourcesAndParameterQueries) {
    auto db = openBuilt();
    // Each of the six list sources must give ID and Name fields, more than three rows, names in
    // case-insensitive order and 64-bit integer IDs.
    for (const char* source : {"APIlstdeclares", "APIlstTypes", "APIlstConstantes", "APIlstdeclares64",
                               "APIlstTypes64", "APIlstConstantes64"}) {
        auto rs = db->OpenRecordset(source);
        EXPECT_EQ(rs->FieldNames(), (QStringList{"ID", "Name"})) << source;
        EXPECT_GT(rs->RecordCount(), 3);
        // In name order, IDs are whole numbers.
        QStringList names;
        for (; !rs->Eof(); rs->MoveNext()) {
            names << rs->Fields("Name").Value.toString();
            EXPECT_EQ(rs->Fields("ID").Value.typeId(), QMetaType::LongLong);
        }
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        EXPECT_EQ(names, sorted);
    }
    EXPECT_EQ(db->QueryDefNames(),
              (QStringList{"APIgetConstantes", "APIgetConstantes64", "APIgetDeclares", "APIgetDeclares64",
                           "APIgetTypes", "APIgetTypes64", "GenCode"}));

    EXPECT_EQ(
        runQuery(*db, "APIgetTypes", {{"PID", 1}}),
        (QStringList{"    left As Long", "    top As Long", "    right As Long", "    bottom As Long"}));
    EXPECT_EQ(runQuery(*db, "APIgetDeclares", {{"PID", 1}}).join(QString()),
              QStringLiteral("Declare Function GetTickCount Lib \"kernel32\" () As Long"));
    // Joining with an empty string rebuilds the single declaration from its stored lines.
    EXPECT_EQ(runQuery(*db, "APIgetDeclares", {{"PID", 8}}).join(QString()),
              QStringLiteral("Declare Function SetWindowPos Lib \"user32\" (ByVal hWnd As Long, ByVal "
                             "hWndInsertAfter As Long, ByVal X As Long, ByVal Y As Long, ByVal cx As Long, "
                             "ByVal cy As Long, ByVal uFlags As Long) As Long"));
    EXPECT_EQ(runQuery(*db, "APIgetConstantes", {{"PID", 10}}), QStringList{"&H10"});
    // The largest 32-bit ID is accepted as a parameter and simply matches no rows.
    EXPECT_TRUE(runQuery(*db, "APIgetTypes", {{"PID", 2147483647}}).isEmpty());
}

// The code blocks must make a form module that compiles: declarations before every procedure,
// procedures closed, no procedure twice, and only the controls the generated form has.
TEST(BuiltCatalogue, GenCodeBlocksMakeACompilableFormModule) {
    auto db = openBuilt();
    const QStringList common = runQuery(*db, "GenCode", {{"App", "WAB"}, {"Param", "100"}});
    ASSERT_FALSE(common.isEmpty());
    // procStart captures the procedure's name in group 3, controlUse catches a control or array
    // member before .Caption or .Move, and indexUse reads each lbltxt index.
    static const QRegularExpression procStart(QStringLiteral("^(Private |Public )?(Sub|Function) (\\w+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression procEnd(QStringLiteral("^End (Sub|Function)\\b"));
    static const QRegularExpression controlUse(QStringLiteral("\\b(\\w+)(\\(\\d+\\))?\\.(Caption|Move)\\b"));
    static const QRegularExpression indexUse(QStringLiteral("\\blbltxt\\((\\d+)\\)"));
    for (const char* blockName : {"101", "102", "103", "104"}) {
        const QString block = QString::fromLatin1(blockName);
        const QStringList variant = runQuery(*db, "GenCode", {{"App", "WAB"}, {"Param", block}});
        ASSERT_FALSE(variant.isEmpty()) << block.toStdString();
        // The module is the common block followed by the variant, in the order the generator
        // inserts them.
        const QStringList module = common + variant;
        bool inProc = false, seenProc = false;
        QStringList procs;
        for (const QString& raw : module) {
            const QString line = raw.trimmed();
            // Blank lines and lines starting with an apostrophe (comments) are skipped.
            if (line.isEmpty() || line.startsWith(u'\''))
                continue;
            const auto start = procStart.match(line);
            if (start.hasMatch()) {
                EXPECT_FALSE(inProc) << "nested procedure in block " << block.toStdString();
                EXPECT_FALSE(procs.contains(start.captured(3))) << start.captured(3).toStdString();
                procs << start.captured(3);
                inProc = seenProc = true;
                continue;
            }
            if (procEnd.match(line).hasMatch()) {
                EXPECT_TRUE(inProc);
                inProc = false;
                continue;
            }
            // Module-level lines may only come before the first procedure.
            EXPECT_TRUE(inProc || !seenProc) << "module-level line after a procedure in block "
                                             << block.toStdString() << ": " << line.toStdString();
            for (auto it = controlUse.globalMatch(line); it.hasNext();) {
                const QString control = it.next().captured(1);
                EXPECT_TRUE(control == u"lbltxt" || control == u"picIcon" || control == u"cmdOk" ||
                            control == u"Me")
                    << control.toStdString();
            }
            for (auto it = indexUse.globalMatch(line); it.hasNext();) {
                const int index = it.next().captured(1).toInt();
                EXPECT_TRUE(block == u"102" || block == u"103")
                    << "memory labels in block " << block.toStdString();
                // Only the memory value labels 4, 6 and 8 may be addressed by index, and only in
                // the system-information blocks 102 and 103.
                EXPECT_TRUE(index == 4 || index == 6 || index == 8) << index;
            }
        }
        EXPECT_FALSE(inProc) << block.toStdString();
        EXPECT_TRUE(procs.contains(QStringLiteral("cmdOk_Click")) ||
                    common.join(u'\n').contains(u"cmdOk_Click"));
        const QString text = module.join(u'\n');
        EXPECT_TRUE(text.contains(u"Unload Me"));
        // The flags follow the block mapping: 102 and 103 carry the memory code, and 101 and 103
        // the centring Move.
        const bool info = block == u"102" || block == u"103";
        const bool centred = block == u"101" || block == u"103";
        EXPECT_EQ(text.contains(u"GlobalMemoryStatus etat"), info) << block.toStdString();
        for (int i : {4, 6, 8})
            EXPECT_EQ(text.contains(QStringLiteral("lbltxt(%1).Caption =").arg(i)), info)
                << block.toStdString();
        EXPECT_EQ(text.contains(u"Move (Screen.Width - Width) \\ 2, (Screen.Height - Height) \\ 2"), centred)
            << block.toStdString();
    }
}
