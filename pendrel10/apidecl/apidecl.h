#pragma once
// The API declaration composer and the catalogue lists it draws from.
// It knows the catalogue's list sources and stored queries by name, composes the Public or Private
// text of one entry and appends it once to a result text; it knows nothing of windows or of the
// host, and reads the catalogue only through the database engine.
#include "shared/dbengine/dbengine.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace pendrel {

// The three lists of the API window, in tab order.
enum class ApiKind { Functions, Constants, Structures };

// "functions", "constants", "structures" (the command line's words) and back.
QString apiKindWord(ApiKind kind);
std::optional<ApiKind> apiKindFromWord(const QString& word);

// The list source and the stored query of a kind; `vba7` names the catalogue's 64-bit twins
// ("APIlstdeclares64", "APIgetDeclares64" ...), whose texts are already in the PtrSafe form.
QString apiListSource(ApiKind kind, bool vba7);
QString apiQueryName(ApiKind kind, bool vba7);

// The composed text of one entry: the scope word ("Public " or "Private "), then by query name
// (exact, case-sensitive; a 64-bit twin counts as its 32-bit query)
//   APIgetConstantes  "const " NAME "=" and the pieces of the value
//   APIgetDeclares    the pieces of the declaration
//   APIgetTypes       "Type " NAME CR LF, one member line per row each ending CR LF, " End Type"
//   any other name    the pieces alone
// always ending with CR LF. Raises the engine's error when the query cannot be run or the entry
// has no rows (3021); closing the rows and the query afterwards never fails it.
QString composeDeclaration(dbengine::Database& db, const QString& lequel, long ID, const QString& NameAPI,
                           bool APIPublic);

// Appends `composed` to `result` unless `result` already holds it anywhere (a plain, case-sensitive
// substring test: a text typed by the user that ends the same way counts). True when appended.
bool appendOnce(QString& result, const QString& composed);

// One catalogue list as the window shows it: ID and Name of every row, in the source's order.
class ApiList {
public:
    ApiList() = default;
    // Reads every row of an open list recordset (columns ID and Name) from its first row.
    static ApiList read(dbengine::Recordset& rows);
    // Opens the named list source of `db`, reads it and closes it again.
    static ApiList read(dbengine::Database& db, const QString& source);

    qsizetype size() const { return qsizetype(ids_.size()); }
    long id(qsizetype row) const { return ids_[size_t(row)]; }
    const QString& name(qsizetype row) const { return names_[row]; }
    const QStringList& names() const { return names_; }

    // The rows whose name contains `text` in any letter case, in list order; every row for an
    // empty text. `within`, when given, is a previous result known to hold every match (the
    // rows of a shorter filter that `text` extends), so typing narrows without a full scan.
    std::vector<int> filter(const QString& text, const std::vector<int>* within = nullptr) const;
    // The rows whose name equals `name` in any letter case.
    std::vector<int> find(const QString& name) const;

private:
    std::vector<long> ids_;
    QStringList names_;
    QStringList folded_; // names case-folded once, so filtering compares plainly
};

} // namespace pendrel
