// The SQL text of a stored Access query, rebuilt from its rows in the queries table. Each row
// holds one piece of the statement, by its Attribute:
//   2 a parameter (Name1, Flag its type)      3 the predicate (Flag bits, Name1 the TOP value)
//   0 the query itself; 1 its destination (Name1 table, Name2 database) when it makes or appends
//     to a table (newer files keep the destination on row 0)
//   5 a source (Name1 table, Name2 alias; Expression a sub-select, or one part of a union)
//   6 an output column (Expression, Name1 its alias, or the field set by an update or append;
//     Flag 0 value, 1 column heading, 2 row heading of a crosstab)
//   7 a join (Name1, Name2 the two sources, Expression the condition, Flag 1 inner 2 left 3 right)
//   8 WHERE   9 GROUP BY (Flag 1 the pivot of a crosstab)   10 HAVING   11 ORDER BY (Name1 "D")
#include "shared/dbengine/reader/schema.h"

#include <algorithm>
#include <map>
#include <set>

namespace accessreader {

namespace {

const std::string kCrLf = "\r\n";

enum QueryType {
    qSelect = 0,
    qCrosstab = 16,
    qDelete = 32,
    qUpdate = 48,
    qAppend = 64,
    qMakeTable = 80,
    qDdl = 96,
    qPassThrough = 112,
    qUnion = 128,
};

enum PredicateBits {
    predAllFields = 1,
    predDistinct = 2,
    predOwnerAccess = 4,
    predDistinctRow = 8,
    predTop = 16,
    predPercent = 32,
};

bool isPlainIdentifier(const std::string& name) {
    if (name.empty())
        return false;
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!letter(name[0]))
        return false;
    return std::all_of(name.begin() + 1, name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

// A name as SQL writes it: bare when it is a plain identifier, else in brackets.
std::string sqlName(const std::string& name) {
    if (isPlainIdentifier(name) || (!name.empty() && name.front() == '[' && name.back() == ']'))
        return name;
    return '[' + name + ']';
}

std::string parameterType(int type) {
    switch (type) {
    case dbBoolean:
        return "Bit";
    case dbByte:
        return "Byte";
    case dbInteger:
        return "Short";
    case dbLong:
        return "Long";
    case dbCurrency:
        return "Currency";
    case dbSingle:
        return "IEEESingle";
    case dbDouble:
        return "IEEEDouble";
    case dbDate:
        return "DateTime";
    case dbBinary:
        return "Binary";
    case dbText:
        return "Text ( 255 )";
    case dbLongBinary:
        return "LongBinary";
    case dbMemo:
        return "Memo";
    case dbGUID:
        return "Guid";
    case dbDecimal:
        return "Decimal";
    default:
        return "Value";
    }
}

using Rows = std::vector<QueryRow>;
using Strings = std::vector<std::string>;

struct Pieces {
    Rows byAttribute[12];
    const QueryRow* first(int attribute) const {
        return byAttribute[attribute].empty() ? nullptr : &byAttribute[attribute].front();
    }
};

std::string joined(const Strings& parts, const std::string& glue = ", ") {
    std::string s;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            s += glue;
        s += parts[i];
    }
    return s;
}

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

std::string expressions(const Rows& rows) {
    Strings parts;
    for (const QueryRow& r : rows)
        parts.push_back(r.Expression);
    return joined(parts);
}

// The FROM clause: joined sources as nested joins, the others after them, comma-separated.
std::string fromClause(const Pieces& p) {
    struct Group {
        std::string text;
        std::set<std::string> names;
        bool joined = false;
    };
    Strings order;                             // source keys (alias or name) in their order
    std::map<std::string, std::string> source; // key -> its text
    for (const QueryRow& r : p.byAttribute[5]) {
        const std::string key = r.Name2.empty() ? r.Name1 : r.Name2;
        std::string text;
        if (!r.Expression.empty())
            text = '(' + trimmed(r.Expression) + ") AS " + sqlName(r.Name2);
        else
            text = sqlName(r.Name1) + (r.Name2.empty() ? std::string() : " AS " + sqlName(r.Name2));
        if (!source.count(key))
            order.push_back(key);
        source[key] = text;
    }
    auto sourceText = [&](const std::string& key) {
        const auto it = source.find(key);
        return it == source.end() ? sqlName(key) : it->second;
    };
    auto wrap = [](const Group& g) { return g.joined ? '(' + g.text + ')' : g.text; };

    std::vector<Group> groups;
    auto groupOf = [&](const std::string& key) -> int {
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (groups[i].names.count(key))
                return int(i);
        return -1;
    };
    for (const QueryRow& j : p.byAttribute[7]) {
        const std::string left = j.Name1, right = j.Name2;
        std::string kind = j.Flag == 2 ? "LEFT JOIN" : j.Flag == 3 ? "RIGHT JOIN" : "INNER JOIN";
        const std::string on = " ON " + j.Expression;
        const int gl = groupOf(left), gr = groupOf(right);
        if (gl < 0 && gr < 0) {
            groups.push_back({sourceText(left) + ' ' + kind + ' ' + sourceText(right) + on, {left, right}, true});
        } else if (gl >= 0 && gr < 0) {
            Group& g = groups[std::size_t(gl)];
            g.text = wrap(g) + ' ' + kind + ' ' + sourceText(right) + on;
            g.names.insert(right);
            g.joined = true;
        } else if (gl < 0 && gr >= 0) {
            // Keep the group on the left: a left join seen from the other side is a right join.
            if (kind[0] == 'L')
                kind = "RIGHT JOIN";
            else if (kind[0] == 'R')
                kind = "LEFT JOIN";
            Group& g = groups[std::size_t(gr)];
            g.text = wrap(g) + ' ' + kind + ' ' + sourceText(left) + on;
            g.names.insert(left);
            g.joined = true;
        } else if (gl == gr) {
            groups[std::size_t(gl)].text += " AND " + j.Expression;
        } else {
            Group merged{wrap(groups[std::size_t(gl)]) + ' ' + kind + ' ' + wrap(groups[std::size_t(gr)]) + on,
                         groups[std::size_t(gl)].names, true};
            merged.names.insert(groups[std::size_t(gr)].names.begin(), groups[std::size_t(gr)].names.end());
            const int hi = std::max(gl, gr), lo = std::min(gl, gr);
            groups.erase(groups.begin() + hi);
            groups[std::size_t(lo)] = merged;
        }
    }
    Strings items;
    for (const Group& g : groups)
        items.push_back(g.text);
    for (const std::string& key : order)
        if (groupOf(key) < 0)
            items.push_back(source[key]);
    return joined(items);
}

std::string predicate(const Pieces& p) {
    const QueryRow* r = p.first(3);
    if (!r)
        return {};
    std::string s;
    if (r->Flag & predDistinct)
        s += "DISTINCT ";
    if (r->Flag & predDistinctRow)
        s += "DISTINCTROW ";
    if (r->Flag & predTop) {
        s += "TOP " + r->Name1 + ' ';
        if (r->Flag & predPercent)
            s += "PERCENT ";
    }
    return s;
}

std::string columnList(const Rows& rows, bool allFields, bool aliases = true) {
    Strings parts;
    for (const QueryRow& r : rows)
        parts.push_back(aliases && !r.Name1.empty() ? r.Expression + " AS " + sqlName(r.Name1) : r.Expression);
    if (allFields)
        parts.push_back("*");
    return joined(parts);
}

std::string orderBy(const Pieces& p) {
    Strings parts;
    for (const QueryRow& r : p.byAttribute[11])
        parts.push_back(r.Name1 == "D" || r.Name1 == "d" ? r.Expression + " DESC" : r.Expression);
    return parts.empty() ? std::string() : kCrLf + "ORDER BY " + joined(parts);
}

// WHERE, GROUP BY and HAVING as far as present, each on a line of its own.
std::string filters(const Pieces& p, const Rows& groupBy) {
    std::string s;
    if (const QueryRow* w = p.first(8); w && !w->Expression.empty())
        s += kCrLf + "WHERE " + w->Expression;
    if (!groupBy.empty())
        s += kCrLf + "GROUP BY " + expressions(groupBy);
    if (const QueryRow* h = p.first(10); h && !h->Expression.empty())
        s += kCrLf + "HAVING " + h->Expression;
    return s;
}

// The target of a make-table or append query: on the destination row in older files, on the
// query's first row in newer ones.
std::string destination(const Pieces& p) {
    const QueryRow* d = p.first(1);
    if (!d || d->Name1.empty())
        d = p.first(0);
    if (!d || d->Name1.empty())
        return "[]";
    std::string s = sqlName(d->Name1);
    if (!d->Name2.empty())
        s += " IN '" + d->Name2 + '\'';
    return s;
}

} // namespace

std::string rebuildQuerySql(const std::vector<QueryRow>& rows, int objectFlags) {
    Pieces p;
    for (const QueryRow& r : rows)
        if (r.Attribute >= 0 && r.Attribute < 12)
            p.byAttribute[r.Attribute].push_back(r);

    const int type = objectFlags & 0xF0;
    const int predFlags = p.first(3) ? p.first(3)->Flag : 0;
    const bool allFields = predFlags & predAllFields;

    std::string sql;
    if (!p.byAttribute[2].empty()) {
        Strings params;
        for (const QueryRow& r : p.byAttribute[2])
            params.push_back(sqlName(r.Name1) + ' ' + parameterType(r.Flag));
        sql += "PARAMETERS " + joined(params) + ';' + kCrLf;
    }

    Rows groupBy = p.byAttribute[9];
    switch (type) {
    case qUnion: {
        Strings parts;
        for (const QueryRow& r : p.byAttribute[5])
            if (!r.Expression.empty())
                parts.push_back(trimmed(r.Expression));
        const std::string glue = kCrLf + ((predFlags & predDistinct) ? "UNION " : "UNION ALL ");
        sql += joined(parts, glue) + orderBy(p);
        break;
    }
    case qUpdate: {
        Strings sets;
        for (const QueryRow& r : p.byAttribute[6])
            sets.push_back(r.Name1 + " = " + r.Expression);
        sql += "UPDATE " + predicate(p) + fromClause(p) + kCrLf + "SET " + joined(sets) + filters(p, groupBy);
        break;
    }
    case qDelete:
        sql += "DELETE " + predicate(p) + columnList(p.byAttribute[6], allFields) + kCrLf + "FROM " +
               fromClause(p) + filters(p, groupBy);
        break;
    case qAppend: {
        Strings targets;
        for (const QueryRow& r : p.byAttribute[6])
            if (!r.Name1.empty())
                targets.push_back(sqlName(r.Name1));
        sql += "INSERT INTO " + destination(p) + (targets.empty() ? std::string() : " ( " + joined(targets) + " )") +
               kCrLf + "SELECT " + predicate(p) + columnList(p.byAttribute[6], allFields, false) + kCrLf +
               "FROM " + fromClause(p) + filters(p, groupBy) + orderBy(p);
        break;
    }
    case qMakeTable:
        sql += "SELECT " + predicate(p) + columnList(p.byAttribute[6], allFields) + " INTO " + destination(p) +
               kCrLf + "FROM " + fromClause(p) + filters(p, groupBy) + orderBy(p);
        break;
    case qCrosstab: {
        Rows value, heads, pivot;
        for (const QueryRow& r : p.byAttribute[6])
            (r.Flag == 0 ? value : r.Flag == 1 ? pivot : heads).push_back(r);
        std::erase_if(groupBy, [](const QueryRow& r) { return r.Flag == 1; });
        sql += "TRANSFORM " + columnList(value, false) + kCrLf + "SELECT " + predicate(p) +
               columnList(heads, allFields) + kCrLf + "FROM " + fromClause(p) + filters(p, groupBy) + orderBy(p) +
               kCrLf + "PIVOT " + expressions(pivot);
        break;
    }
    case qDdl:
    case qPassThrough: {
        // The statement is kept whole.
        const QueryRow* whole = p.first(0);
        sql += whole ? whole->Expression : std::string();
        return sql;
    }
    default:
        sql += "SELECT " + predicate(p) + columnList(p.byAttribute[6], allFields) + kCrLf + "FROM " +
               fromClause(p) + filters(p, groupBy) + orderBy(p);
        break;
    }
    if (predFlags & predOwnerAccess)
        sql += kCrLf + "WITH OWNERACCESS OPTION";
    return sql + ';';
}

} // namespace accessreader
