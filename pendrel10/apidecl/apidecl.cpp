/*
 * Maps each kind of API entry to its list source and query names in the catalogue, composes
 * declaration text from a query's rows, and reads and searches lists of entries. The kKinds table
 * drives all the names, and the 64-bit variant is the same name with "64" appended. ApiList keeps
 * IDs, names and case-folded names in three parallel sequences, so an index from filter or find
 * selects the same entry in each.
 */
#include "pendrel10/apidecl/apidecl.h"

namespace pendrel {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct KindNames {
    ApiKind kind;
    const char* word;
    const char* source;
    const char* query;
};
// One row per kind; namesOf falls back to the first row, functions, for a kind missing here.
constexpr KindNames kKinds[] = {
    {ApiKind::Functions, "functions", "APIlstdeclares", "APIgetDeclares"},
    {ApiKind::Constants, "constants", "APIlstConstantes", "APIgetConstantes"},
    {ApiKind::Structures, "structures", "APIlstTypes", "APIgetTypes"},
};

const KindNames& namesOf(ApiKind kind) {
    for (const KindNames& k : kKinds)
        if (k.kind == kind)
            return k;
    return kKinds[0];
}

// With vba7 "64" is appended: "APIgetTypes" becomes "APIgetTypes64".
QString twin(const char* name, bool vba7) {
    QString s = QString::fromLatin1(name);
    if (vba7)
        s += QStringLiteral("64");
    return s;
}

// The kind whose query `lequel` names exactly, the 64-bit twin included.
std::optional<ApiKind> kindOfQuery(const QString& lequel) {
    // One trailing "64" is stripped before the exact comparison, so "APIgetDeclares64" maps to
    // functions and a name not in the table maps to no kind.
    QStringView base = lequel;
    if (base.endsWith(u"64"))
        base.chop(2);
    for (const KindNames& k : kKinds)
        if (base == QLatin1String(k.query))
            return k.kind;
    return std::nullopt;
}

} // namespace

QString apiKindWord(ApiKind kind) {
    return QString::fromLatin1(namesOf(kind).word);
}

std::optional<ApiKind> apiKindFromWord(const QString& word) {
    for (const KindNames& k : kKinds)
        if (word == QLatin1String(k.word))
            return k.kind;
    return std::nullopt;
}

QString apiListSource(ApiKind kind, bool vba7) {
    return twin(namesOf(kind).source, vba7);
}

QString apiQueryName(ApiKind kind, bool vba7) {
    return twin(namesOf(kind).query, vba7);
}

QString composeDeclaration(dbengine::Database& db, const QString& lequel, long ID, const QString& NameAPI,
                           bool APIPublic) {
    // The head depends on the kind: a public constant X starts "Public const X=", a structure T
    // starts "Public Type T" and a CRLF, a function starts with the scope only, and a query of no
    // known kind starts empty.
    const QString scope = APIPublic ? QStringLiteral("Public ") : QStringLiteral("Private ");
    std::shared_ptr<dbengine::QueryDef> query = db.QueryDefs(lequel);
    query->Parameters(QStringLiteral("PID")).Value = qlonglong(ID);
    std::shared_ptr<dbengine::Recordset> rows = query->OpenRecordset(dbengine::dbOpenSnapshot);

    const std::optional<ApiKind> kind = kindOfQuery(lequel);
    const bool structure = kind == ApiKind::Structures;
    QString text;
    if (kind == ApiKind::Constants)
        text = scope + QStringLiteral("const ") + NameAPI + u'=';
    else if (kind == ApiKind::Functions)
        text = scope;
    else if (structure)
        text = scope + QStringLiteral("Type ") + NameAPI + kCrLf;

    // An entry without rows cannot be composed: MoveFirst raises "no current record".
    rows->MoveFirst();
    // Rows are joined as they come and only structure rows get a CRLF each; a structure with rows
    // "a" and "b" gives "Public Type T\r\na\r\nb\r\n End Type\r\n".
    while (!rows->Eof()) {
        text += rows->Fields(0).Value.toString();
        if (structure)
            text += kCrLf;
        rows->MoveNext();
    }
    if (structure)
        text += QStringLiteral(" End Type");
    text += kCrLf;

    // Only VbError from closing is ignored; other exceptions still leave the function.
    try {
        rows->Close();
        query->Close();
    } catch (const vb::VbError&) {
        // The text is composed; releasing the rows cannot take it back.
    }
    return text;
}

bool appendOnce(QString& result, const QString& composed) {
    // The test is a substring test, so a text already inside the result, even as part of a longer
    // one, is not appended again; the return value says whether it was.
    if (result.contains(composed))
        return false;
    result += composed;
    return true;
}

ApiList ApiList::read(dbengine::Recordset& rows) {
    ApiList list;
    // RecordCount only sizes the reservations; a count of zero or less reserves nothing and the
    // loop still reads every row.
    const long count = rows.RecordCount();
    if (count > 0) {
        list.ids_.reserve(size_t(count));
        list.names_.reserve(count);
        list.folded_.reserve(count);
    }
    // An empty recordset returns an empty list before the columns are checked, so it needs no ID
    // or Name column.
    if (rows.Eof() && rows.Bof())
        return list;
    // The ID and Name columns by position once, so each row costs two plain reads.
    const QStringList columns = rows.FieldNames();
    auto column = [&columns](QStringView name) {
        for (qsizetype i = 0; i < columns.size(); ++i)
            if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    const int idColumn = column(u"ID");
    const int nameColumn = column(u"Name");
    // Column names match without regard to case; when both are missing the error names ID.
    if (idColumn < 0 || nameColumn < 0)
        throw dbengine::DbError(
            dbengine::dbErrItemNotFound,
            QStringLiteral("Item not found in this collection (%1 has no %2 column)")
                .arg(rows.Name(), idColumn < 0 ? QStringLiteral("ID") : QStringLiteral("Name")));
    rows.MoveFirst();
    while (!rows.Eof()) {
        list.ids_.push_back(long(rows.Fields(idColumn).Value.toLongLong()));
        const QString name = rows.Fields(nameColumn).Value.toString();
        list.folded_.append(name.toCaseFolded());
        list.names_.append(name);
        rows.MoveNext();
    }
    return list;
}

ApiList ApiList::read(dbengine::Database& db, const QString& source) {
    // The source is opened as a snapshot and closed after reading.
    std::shared_ptr<dbengine::Recordset> rows = db.OpenRecordset(source, dbengine::dbOpenSnapshot);
    ApiList list = read(*rows);
    rows->Close();
    return list;
}

std::vector<int> ApiList::filter(const QString& text, const std::vector<int>* within) const {
    std::vector<int> rows;
    // An empty text returns every index from 0 to size minus 1, whatever `within` holds.
    if (text.isEmpty()) {
        rows.resize(ids_.size());
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = int(i);
        return rows;
    }
    const QString folded = text.toCaseFolded();
    // Matches within a given set keep that set's order, and each index in it must be valid for
    // this list; matching is a case-folded substring test, so "box" matches "MessageBox".
    if (within) {
        rows.reserve(within->size());
        for (int row : *within)
            if (folded_[row].contains(folded))
                rows.push_back(row);
        return rows;
    }
    for (qsizetype i = 0; i < folded_.size(); ++i)
        if (folded_[i].contains(folded))
            rows.push_back(int(i));
    return rows;
}

// Unlike filter, the whole case-folded name must be equal; every matching row is returned, so
// duplicate names give several indices and an unknown name gives none.
std::vector<int> ApiList::find(const QString& name) const {
    std::vector<int> rows;
    const QString folded = name.toCaseFolded();
    for (qsizetype i = 0; i < folded_.size(); ++i)
        if (folded_[i] == folded)
            rows.push_back(int(i));
    return rows;
}

} // namespace pendrel
