// The composer and the catalogue lists, over the small fixture catalogue.
#include "pendrel10/apidecl/apidecl.h"
#include "pendrel10/apidecl/tests/api_fixture.h"

using namespace pendrel;
using pendrel::testing::errorOf;

namespace {

// Builds the fixture catalogue in a temporary folder and opens it through dbengine, the same way
// the window reads it.
class ApiCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        pendrel::testing::makeApiFixture(dir.path());
        ws = dbengine::DBEngine::CreateWorkspace("PendrelWk", "Admin", "");
        db = ws->OpenDatabase(dir.filePath("pendrel10.dat"), false, true);
    }
    QTemporaryDir dir;
    std::shared_ptr<dbengine::Workspace> ws;
    std::shared_ptr<dbengine::Database> db;
};

} // namespace

TEST_F(ApiCatalogueTest, ComposesEveryKindWithItsScope) {
    struct Case {
        // The stored query's name as passed to composeDeclaration; id is the entry's row in that
        // query.
        const char* lequel;
        long id;
        const char* name;
        bool isPublic;
        const char* expected;
    };
    const Case cases[] = {
        {"APIgetDeclares", 1, "GetTickCount", false,
         "Private Declare Function GetTickCount Lib \"kernel32\" () As Long\r\n"},
        // Pieces are joined as they stand: one line, whatever the source's line breaks.
        {"APIgetDeclares", 2, "GetWindowText", true,
         "Public Declare Function GetWindowText Lib \"user32\" Alias \"GetWindowTextA\" (ByVal hwnd As Long, "
         "ByVal lpString As String, ByVal cch As Long) As Long\r\n"},
        {"APIgetConstantes", 2, "WM_CLOSE", true, "Public const WM_CLOSE=&H10\r\n"},
        {"APIgetTypes", 1, "POINTAPI", false,
         "Private Type POINTAPI\r\n    x As Long\r\n    y As Long\r\n End Type\r\n"},
        // The name given is used as it is, not looked up.
        {"APIgetConstantes", 1, "Max_Path", false, "Private const Max_Path=260\r\n"},
        // The 64-bit twins compose like their 32-bit queries.
        {"APIgetDeclares64", 13, "GetTickCount64", true,
         "Public Declare PtrSafe Function GetTickCount64 Lib \"kernel32\" () As LongLong\r\n"},
        {"APIgetConstantes64", 11, "MAX_PATH", false, "Private const MAX_PATH=260\r\n"},
        {"APIgetTypes64", 12, "MSG", true,
         "Public Type MSG\r\n    hwnd As LongPtr\r\n    message As Long\r\n    wParam As LongPtr\r\n    "
         "lParam As "
         "LongPtr\r\n End Type\r\n"},
        // Another spelling of a query name runs the query but composes no scope, name or frame.
        {"apigettypes", 1, "POINTAPI", true, "    x As Long    y As Long\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lequel);
        EXPECT_EQ(composeDeclaration(*db, c.lequel, c.id, c.name, c.isPublic), QString::fromUtf8(c.expected));
    }
    // Checked once after all cases: composeDeclaration must close every recordset it opens, even
    // for the cases that compose no frame.
    EXPECT_TRUE(db->Recordsets().isEmpty()); // every query's rows were closed
}

// Member rows that are missing and an id that is not there both give dbErrNoCurrentRecord. A query
// name that is not in the catalogue gives dbErrItemNotFound.
TEST_F(ApiCatalogueTest, AnEntryThatCannotBeComposedRaisesTheEngineError) {
    EXPECT_EQ(errorOf([&] { composeDeclaration(*db, "APIgetTypes", 2, "NOMEMBERS", true); }),
              dbengine::dbErrNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { composeDeclaration(*db, "APIgetDeclares", 99, "Nothing", true); }),
              dbengine::dbErrNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { composeDeclaration(*db, "APIgetNothing", 1, "X", true); }),
              dbengine::dbErrItemNotFound);
    EXPECT_EQ(errorOf([&] { composeDeclaration(*db, "GenCode", 1, "X", true); }),
              dbengine::dbErrItemNotFound);
}

// appendOnce appends composed only when result does not already contain it as a case-sensitive
// substring, and it returns whether it appended.
TEST(AppendOnce, AppendsATextOnlyWhenTheResultDoesNotHoldIt) {
    const QString pub = "Public const WM_CLOSE=&H10\r\n";
    const QString priv = "Private const WM_CLOSE=&H10\r\n";
    struct Case {
        const char* what;
        QString result;
        QString composed;
        bool appended;
    };
    const Case cases[] = {
        {"into an empty result", "", pub, true},
        {"the same text twice", pub, pub, false},
        {"the other scope", pub, priv, true},
        // A plain substring test: a longer line typed by the user that ends the same way counts.
        {"the tail of a typed line", "' old: Private const WM_CLOSE=&H10\r\nDim x\r\n", priv, false},
        {"another letter case", pub.toLower(), pub, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString result = c.result;
        EXPECT_EQ(appendOnce(result, c.composed), c.appended);
        // When nothing is appended, the result is left exactly as it was.
        EXPECT_EQ(result, c.appended ? c.result + c.composed : c.result);
    }
    // Entries appended one after the other stand on lines of their own.
    QString result;
    appendOnce(result, pub);
    appendOnce(result, priv);
    // Each composed text ends in CRLF, so two appends split on CRLF into the two lines and an
    // empty tail.
    EXPECT_EQ(result.split("\r\n"), (QStringList{pub.chopped(2), priv.chopped(2), ""}));
}

TEST_F(ApiCatalogueTest, ListsReadInNameOrderAndFilterInAnyCase) {
    const ApiList functions = ApiList::read(*db, apiListSource(ApiKind::Functions, false));
    EXPECT_EQ(functions.names(), (QStringList{"GetTickCount", "GetWindow", "GetWindowText"}));
    // id(row) is the catalogue id, not the row number. In the 64-bit list, row 1 is GetTickCount64
    // with id 13.
    EXPECT_EQ(functions.id(2), 2);
    const ApiList functions64 = ApiList::read(*db, apiListSource(ApiKind::Functions, true));
    EXPECT_EQ(functions64.names(), (QStringList{"GetTickCount", "GetTickCount64", "GetWindowText"}));
    EXPECT_EQ(functions64.id(1), 13);
    EXPECT_EQ(ApiList::read(*db, apiListSource(ApiKind::Structures, false)).names(),
              (QStringList{"NOMEMBERS", "POINTAPI"}));

    struct Case {
        const char* text;
        std::vector<int> rows;
    };
    // An empty text keeps every row. Matching is a substring test in any letter case: "tick" finds
    // GetTickCount.
    for (const Case& c : {Case{"", {0, 1, 2}}, Case{"WINDOW", {1, 2}}, Case{"wText", {2}}, Case{"tick", {0}},
                          Case{"nothing", {}}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(functions.filter(c.text), c.rows);
        // Narrowing a previous result gives what a full scan gives.
        const std::vector<int> wider = functions.filter(QString(c.text).left(2));
        EXPECT_EQ(functions.filter(c.text, &wider), c.rows);
    }
    // find matches whole names in any letter case, so a prefix such as "GetWindo" finds nothing.
    EXPECT_EQ(functions.find("getwindow"), std::vector<int>{1});
    EXPECT_TRUE(functions.find("GetWindo").empty());
}

TEST(ApiNames, KindsWordsSourcesAndQueries) {
    EXPECT_EQ(apiKindFromWord("constants"), ApiKind::Constants);
    // Kind words are accepted only in lower case.
    EXPECT_FALSE(apiKindFromWord("Constants"));
    EXPECT_FALSE(apiKindFromWord("types"));
    EXPECT_EQ(apiListSource(ApiKind::Constants, false), "APIlstConstantes");
    // The 64-bit sources and queries carry the suffix 64.
    EXPECT_EQ(apiListSource(ApiKind::Structures, true), "APIlstTypes64");
    EXPECT_EQ(apiQueryName(ApiKind::Functions, false), "APIgetDeclares");
    EXPECT_EQ(apiQueryName(ApiKind::Functions, true), "APIgetDeclares64");
}
