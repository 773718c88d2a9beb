// Catalogue-wide checks: every entry of the built catalogue, composed as the API window composes
// it, is a statement Basic accepts; every declaration names one of the ten DLLs and an entry point
// that DLL exports, the ANSI one under its neutral name; names are unique per list; every
// structure a declaration or a structure uses is in the same list.
#include "pendrel10/catalogue/tests/basic_check.h"
#include "platform/core/textfile.h"
#include "shared/dbengine/dbengine.h"

#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

using namespace pendrel::catalogue::check;

namespace {

// qgetenv returns an empty array for an unset variable, so the path built from it is then just its
// fixed suffix.
QString env(const char* name) {
    return QString::fromLocal8Bit(qgetenv(name));
}

// One row of a list query: the ID binds the per-entry query's PID, and the Name is compared with
// the composed statement.
struct Entry {
    qint64 id;
    QString name;
};

// The names of one form's list queries (rows of ID and Name), its per-entry queries that yield a
// statement's pieces, and its folder of export lists.
struct Lists {
    Form form;
    const char* declares;
    const char* constants;
    const char* types;
    const char* getDeclares;
    const char* getConstants;
    const char* getTypes;
    const char* exportsFolder;
};

// Row 0 holds the 32-bit lists and row 1 the 64-bit ones; the WholeCatalogue parameter is the
// index into this array.
const Lists kLists[] = {
    {Form::Vb32, "APIlstdeclares", "APIlstConstantes", "APIlstTypes", "APIgetDeclares", "APIgetConstantes",
     "APIgetTypes", "32"},
    {Form::Vba64, "APIlstdeclares64", "APIlstConstantes64", "APIlstTypes64", "APIgetDeclares64",
     "APIgetConstantes64", "APIgetTypes64", "64"},
};

// The only DLLs a Lib may name. An export list of every one is read for each form, so each form's
// folder needs all ten files.
const QStringList kDlls = {"kernel32", "user32",  "gdi32",   "advapi32", "shell32",
                           "comdlg32", "winmm",   "version", "comctl32", "ole32"};

// The workspace and database are opened once, on the first call, and every later call in the
// process returns the same handle.
std::shared_ptr<dbengine::Database> catalogue() {
    static auto ws = dbengine::DBEngine::CreateWorkspace("Checks", "Admin", "");
    static auto db = ws->OpenDatabase(env("VBSUITE_BIN_DIR") + QStringLiteral("/pendrel10.dat"), false, true);
    return db;
}

// Reads a whole list query forward, keeping the ID and Name fields of each row.
QList<Entry> entries(dbengine::Database& db, const char* source) {
    QList<Entry> out;
    auto rs = db.OpenRecordset(QString::fromLatin1(source));
    for (; !rs->Eof(); rs->MoveNext())
        out.append({rs->Fields("ID").Value.toLongLong(), rs->Fields("Name").Value.toString()});
    return out;
}

// The composed text, as the API window builds it for a Public declaration.
QString compose(dbengine::Database& db, const char* query, const Entry& e, const QString& head, bool perRow,
                const QString& tail) {
    // Binds the entry's ID to PID and appends each row's first field in order. With perRow, CR LF
    // follows each piece (a Type's member lines); otherwise pieces are joined as they are. A Type
    // RECT with two rows becomes "Public Type RECT\r\n", its two member lines each with CR LF,
    // then " End Type" and the final CR LF that parseType requires.
    auto q = db.QueryDefs(QString::fromLatin1(query));
    q->Parameters(QStringLiteral("PID")).Value = e.id;
    auto rs = q->OpenRecordset(dbengine::dbOpenSnapshot);
    QString text = head;
    for (; !rs->Eof(); rs->MoveNext())
        text += rs->Fields(0).Value.toString() + (perRow ? QStringLiteral("\r\n") : QString());
    return text + tail + QStringLiteral("\r\n");
}

// One export name per line, blank lines skipped. Trimming each line also removes the CR of CR LF
// files.
QSet<QString> exportsOf(const Lists& l, const QString& dll) {
    const QString path = env("VBSUITE_SOURCE_DIR") +
                         QStringLiteral("/pendrel10/catalogue/tools/exports/%1/%2.txt").arg(l.exportsFolder, dll);
    QSet<QString> names;
    for (const QString& line : QString::fromUtf8(vb::readWholeFile(path)).split(u'\n', Qt::SkipEmptyParts))
        names.insert(line.trimmed());
    return names;
}

// Names must be unique in a list as Basic compares them, without regard to case.
void expectUnique(const QList<Entry>& list, const char* source) {
    // Maps each lowercase name to the first spelling seen, so a failure names both spellings.
    QHash<QString, QString> seen;
    for (const Entry& e : list) {
        const QString key = e.name.toLower();
        EXPECT_FALSE(seen.contains(key)) << source << ": " << e.name.toStdString() << " and "
                                         << seen.value(key).toStdString();
        seen.insert(key, e.name);
    }
}

} // namespace

// The reader refuses what Basic would refuse; each case shows one fault a generator could make.
TEST(BasicStatements, TheReaderRefusesWhatBasicRefuses) {
    // One statement, its form, which parser reads it, and the verdict Basic would give.
    struct Case {
        Form form;
        char kind; // 'd' Declare, 'c' Const, 't' Type
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {Form::Vb32, 'd', "Public Declare Function GetTickCount Lib \"kernel32\" () As Long\r\n", true},
        {Form::Vb32, 'd',
         "Private Declare Function FindWindow Lib \"user32\" Alias \"FindWindowA\" (ByVal lpClassName As "
         "String, ByVal lpWindowName As String) As Long\r\n",
         true},
        {Form::Vb32, 'd', "Public Declare Sub GetLocalTime Lib \"kernel32\" (lpSystemTime As SYSTEMTIME)\r\n", true},
        {Form::Vb32, 'd', "Public Declare Sub Sleep Lib \"kernel32\" (ByVal dwMilliseconds As Long) As Long\r\n",
         false},
        {Form::Vb32, 'd', "Public Declare Function GetTickCount Lib \"kernel32\" ()\r\n", false},
        {Form::Vb32, 'd', "Public Declare Function F Lib \"k\" (ByVal Type As Long) As Long\r\n", false},
        {Form::Vb32, 'd', "Public Declare Function F Lib \"k\" (ByVal _x As Long) As Long\r\n", false},
        {Form::Vb32, 'd', "Public Declare Function F Lib \"k\" (ByVal lp As RECT) As Long\r\n", false},
        {Form::Vb32, 'd', "Public Declare Function F Lib \"k\" (ByVal a As Long, ByVal A As Long) As Long\r\n", false},
        {Form::Vb32, 'd', "Public Declare Function F Lib \"k\" () As LongPtr\r\n", false},
        {Form::Vb32, 'd', "Public Declare PtrSafe Function F Lib \"k\" () As Long\r\n", false},
        {Form::Vb32, 'd', "Public Declare Function F Lib \"k\" () As RECT\r\n", false},
        {Form::Vb32, 'd', "Public Declare Function F Lib \"k\" ()) As Long\r\n", false},
        {Form::Vb32, 'd', "Declare Function F Lib \"k\" () As Long\r\n", false},
        {Form::Vb32, 'd', "Public Declare Function F Lib \"k\"\r\n (ByVal a As Long) As Long\r\n", false},
        {Form::Vba64, 'd',
         "Public Declare PtrSafe Function SendMessage Lib \"user32\" Alias \"SendMessageA\" (ByVal hWnd As "
         "LongPtr, ByVal Msg As Long, ByVal wParam As LongPtr, ByVal lParam As LongPtr) As LongPtr\r\n",
         true},
        {Form::Vba64, 'd', "Public Declare Function F Lib \"k\" () As LongLong\r\n", false},
        {Form::Vb32, 'c', "Public const WM_CLOSE=&H10\r\n", true},
        {Form::Vb32, 'c', "Public const MF_POPUP=&H10&\r\n", true},
        {Form::Vb32, 'c', "Public const HWND_TOPMOST=-1\r\n", true},
        {Form::Vb32, 'c', "Public const SS_BLACK=&H8000&\r\n", true},
        {Form::Vb32, 'c', "Public const SS_BLACK=&H8000\r\n", false},
        {Form::Vb32, 'c', "Public const X=&HFFFF\r\n", false},
        {Form::Vb32, 'c', "Public const X=&H80000000\r\n", true},
        {Form::Vb32, 'c', "Public const X=4294967295\r\n", false},
        {Form::Vb32, 'c', "Public const X=-2147483648\r\n", false},
        {Form::Vb32, 'c', "Public const X=-2147483647\r\n", true},
        {Form::Vb32, 'c', "Public const X=1.5\r\n", false},
        {Form::Vb32, 'c', "Public const Next=1\r\n", false},
        {Form::Vb32, 'c', "Public const X=\"text\"\r\n", false},
        {Form::Vb32, 't', "Public Type RECT\r\n    left As Long\r\n    top As Long\r\n End Type\r\n", true},
        {Form::Vb32, 't',
         "Public Type T\r\n    szName As String * 260\r\n    aValues(0 To 15) As Byte\r\n    rc As RECT\r\n End Type\r\n",
         true},
        {Form::Vb32, 't', "Public Type T\r\n End Type\r\n", false},
        {Form::Vb32, 't', "Public Type T\r\n    Name As Long\r\n End Type\r\n", false},
        {Form::Vb32, 't', "Public Type T\r\n    a As Long\r\n    A As Long\r\n End Type\r\n", false},
        {Form::Vb32, 't', "Public Type T\r\n    a As LongLong\r\n End Type\r\n", false},
        {Form::Vb32, 't', "Public Type T\r\n    a As Long\r\nEnd Type\r\n", false},
        {Form::Vba64, 't', "Public Type T\r\n    a As LongLong\r\n    p As LongPtr\r\n End Type\r\n", true},
    };
    // Each case runs with a null out, so only the verdict matters; on a mismatch the text and the
    // reason are printed.
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        QString why;
        const bool ok = c.kind == 'd'   ? parseDeclare(text, c.form, nullptr, &why)
                        : c.kind == 'c' ? parseConst(text, nullptr, &why)
                                        : parseType(text, c.form, nullptr, &why);
        EXPECT_EQ(ok, c.accepted) << c.text << " -> " << why.toStdString();
    }
}

// Checks the fields a parse returns: entry falls back to the name when there is no Alias, ByVal is
// kept per parameter, and structureOf depends on the form.
TEST(BasicStatements, WhatTheReaderReturns) {
    Declare d;
    ASSERT_TRUE(parseDeclare("Public Declare Function GetWindowRect Lib \"user32\" (ByVal hWnd As Long, lpRect As "
                             "RECT) As Long\r\n",
                             Form::Vb32, &d, nullptr));
    EXPECT_EQ(d.lib, QStringLiteral("user32"));
    EXPECT_EQ(d.entry, QStringLiteral("GetWindowRect"));
    ASSERT_EQ(d.parameters.size(), 2);
    EXPECT_TRUE(d.parameters[0].byVal);
    EXPECT_FALSE(d.parameters[1].byVal);
    EXPECT_EQ(structureOf(d.parameters[1].type, Form::Vb32), QStringLiteral("RECT"));
    EXPECT_TRUE(structureOf(QStringLiteral("LongPtr"), Form::Vba64).isEmpty());
    // In Vb32 LongPtr is not a Basic type, so it comes back as a structure name.
    EXPECT_EQ(structureOf(QStringLiteral("LongPtr"), Form::Vb32), QStringLiteral("LongPtr"));

    TypeBlock t;
    ASSERT_TRUE(parseType("Private Type T\r\n    s As String * 8\r\n    r(0 To 3) As RECT\r\n End Type\r\n",
                          Form::Vb32, &t, nullptr));
    ASSERT_EQ(t.members.size(), 2);
    EXPECT_EQ(t.members[0].type, QStringLiteral("String * 8"));
    EXPECT_TRUE(structureOf(t.members[0].type, Form::Vb32).isEmpty());
    EXPECT_EQ(t.members[1].name, QStringLiteral("r"));
    EXPECT_EQ(t.members[1].type, QStringLiteral("RECT"));
}

// The parameter is an index into kLists.
class WholeCatalogue : public ::testing::TestWithParam<int> {};

TEST_P(WholeCatalogue, EveryEntryComposesToAStatementBasicAccepts) {
    const Lists& l = kLists[GetParam()];
    auto db = catalogue();
    const QList<Entry> functions = entries(*db, l.declares);
    const QList<Entry> constants = entries(*db, l.constants);
    const QList<Entry> types = entries(*db, l.types);
    // An empty list would let every loop below pass without checking anything, so each list must
    // hold rows.
    ASSERT_FALSE(functions.isEmpty());
    ASSERT_FALSE(constants.isEmpty());
    ASSERT_FALSE(types.isEmpty());
    expectUnique(functions, l.declares);
    expectUnique(constants, l.constants);
    expectUnique(types, l.types);

    // This form's structure names, matched case-sensitively against the types that parameters and
    // members use.
    QSet<QString> typeNames;
    for (const Entry& e : types)
        typeNames.insert(e.name);
    QHash<QString, QSet<QString>> exports;
    for (const QString& dll : kDlls)
        exports.insert(dll, exportsOf(l, dll));

    // Every fault is counted but only the first 20 are reported; the final EXPECT_EQ fails the
    // test if there were any at all.
    int faults = 0;
    auto fault = [&](const char* source, const QString& what) {
        if (++faults <= 20) // enough to see the kind of fault
            ADD_FAILURE() << source << ": " << what.toStdString();
    };
    for (const Entry& e : functions) {
        // "Public " plus the pieces joined without separators, then CR LF.
        const QString text = compose(*db, l.getDeclares, e, QStringLiteral("Public "), false, QString());
        Declare d;
        QString why;
        if (!parseDeclare(text, l.form, &d, &why)) {
            fault(l.declares, e.name + QStringLiteral(": ") + why + QStringLiteral(" in ") + text);
            continue;
        }
        // The list's Name must equal the declared name exactly, including case.
        if (d.name != e.name)
            fault(l.declares, e.name + QStringLiteral(" is listed, ") + d.name + QStringLiteral(" declared"));
        // A Lib outside the ten skips the export check; its name alone is the fault.
        if (!kDlls.contains(d.lib))
            fault(l.declares, e.name + QStringLiteral(": Lib \"") + d.lib + QStringLiteral("\" is none of the ten DLLs"));
        else if (!exports.value(d.lib).contains(d.entry))
            fault(l.declares, e.name + QStringLiteral(": ") + d.lib + QStringLiteral(" exports no ") + d.entry);
        // ANSI, never wide, and listed under the neutral name when the DLL has both twins.
        const QSet<QString>& dllExports = exports[d.lib];
        // The entry minus its last letter. For "FindWindowA" in a DLL that exports FindWindowW but
        // no plain FindWindow, the entry must be listed under the Name "FindWindow". A "W" entry
        // is refused whenever the "A" twin exists.
        const QString stem = d.entry.chopped(1);
        if (d.entry.endsWith(u'W') && dllExports.contains(stem + u'A'))
            fault(l.declares, e.name + QStringLiteral(": the wide entry point ") + d.entry);
        if (d.entry.endsWith(u'A') && dllExports.contains(stem + u'W') && !dllExports.contains(stem) &&
            d.name != stem)
            fault(l.declares, e.name + QStringLiteral(": listed under its ANSI name, not ") + stem);
        // Each structure a parameter uses must be a Type in the same form's list.
        for (const Parameter& p : std::as_const(d.parameters)) {
            const QString s = structureOf(p.type, l.form);
            if (!s.isEmpty() && !typeNames.contains(s))
                fault(l.declares, e.name + QStringLiteral(": no structure ") + s + QStringLiteral(" in ") + l.types);
        }
    }
    for (const Entry& e : constants) {
        // "Public const Name=" plus the value pieces; parseConst checks the name's form and the
        // literal.
        const QString text = compose(*db, l.getConstants, e, QStringLiteral("Public const ") + e.name + u'=',
                                     false, QString());
        QString name, why;
        if (!parseConst(text, &name, &why))
            fault(l.constants, e.name + QStringLiteral(": ") + why);
    }
    for (const Entry& e : types) {
        // The head line, one CR LF after each member row, then " End Type" and the final CR LF.
        const QString text = compose(*db, l.getTypes, e, QStringLiteral("Public Type ") + e.name + QStringLiteral("\r\n"),
                                     true, QStringLiteral(" End Type"));
        TypeBlock t;
        QString why;
        if (!parseType(text, l.form, &t, &why)) {
            fault(l.types, e.name + QStringLiteral(": ") + why);
            continue;
        }
        // Structures nested in a structure must also be in the same form's list.
        for (const Member& m : std::as_const(t.members)) {
            const QString s = structureOf(m.type, l.form);
            if (!s.isEmpty() && !typeNames.contains(s))
                fault(l.types, e.name + QStringLiteral(": no structure ") + s + QStringLiteral(" in ") + l.types);
        }
    }
    EXPECT_EQ(faults, 0);
}

// Runs the whole-catalogue test once per row of kLists, named Vb32 for 0 and Vba64 for 1.
INSTANTIATE_TEST_SUITE_P(BothLists, WholeCatalogue, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 0 ? "Vb32" : "Vba64");
                         });
