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
#include "shared/dbengine/accessschema.h"

#include <QRegularExpression>
#include <QSet>

namespace dbengine {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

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

// A name as SQL writes it: bare when it is a plain identifier, else in brackets.
QString sqlName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (plain.match(name).hasMatch() || (name.startsWith(u'[') && name.endsWith(u']')))
        return name;
    return u'[' + name + u']';
}

QString parameterType(int type) {
    switch (type) {
    case dbBoolean:
        return QStringLiteral("Bit");
    case dbByte:
        return QStringLiteral("Byte");
    case dbInteger:
        return QStringLiteral("Short");
    case dbLong:
        return QStringLiteral("Long");
    case dbCurrency:
        return QStringLiteral("Currency");
    case dbSingle:
        return QStringLiteral("IEEESingle");
    case dbDouble:
        return QStringLiteral("IEEEDouble");
    case dbDate:
        return QStringLiteral("DateTime");
    case dbBinary:
        return QStringLiteral("Binary");
    case dbText:
        return QStringLiteral("Text ( 255 )");
    case dbLongBinary:
        return QStringLiteral("LongBinary");
    case dbMemo:
        return QStringLiteral("Memo");
    case dbGUID:
        return QStringLiteral("Guid");
    case dbDecimal:
        return QStringLiteral("Decimal");
    default:
        return QStringLiteral("Value");
    }
}

struct Pieces {
    QList<QueryRow> byAttribute[12];
    const QueryRow* first(int attribute) const {
        return byAttribute[attribute].isEmpty() ? nullptr : &byAttribute[attribute].front();
    }
};

QString joined(const QStringList& parts) {
    return parts.join(QStringLiteral(", "));
}

QString expressions(const QList<QueryRow>& rows) {
    QStringList parts;
    for (const QueryRow& r : rows)
        parts << r.Expression;
    return joined(parts);
}

// The FROM clause: joined sources as nested joins, the others after them, comma-separated.
QString fromClause(const Pieces& p) {
    struct Group {
        QString text;
        QSet<QString> names;
        bool joined = false;
    };
    QList<QString> order;           // source keys (alias or name) in their order
    QHash<QString, QString> source; // key -> its text
    for (const QueryRow& r : p.byAttribute[5]) {
        QString key = r.Name2.isEmpty() ? r.Name1 : r.Name2;
        QString text;
        if (!r.Expression.isEmpty())
            text = u'(' + r.Expression.trimmed() + QStringLiteral(") AS ") + sqlName(r.Name2);
        else
            text = sqlName(r.Name1) +
                   (r.Name2.isEmpty() ? QString() : QStringLiteral(" AS ") + sqlName(r.Name2));
        if (!source.contains(key))
            order.append(key);
        source.insert(key, text);
    }
    auto sourceText = [&](const QString& key) { return source.value(key, sqlName(key)); };
    auto wrap = [](const Group& g) { return g.joined ? u'(' + g.text + u')' : g.text; };

    QList<Group> groups;
    auto groupOf = [&](const QString& key) -> int {
        for (qsizetype i = 0; i < groups.size(); ++i)
            if (groups[i].names.contains(key))
                return int(i);
        return -1;
    };
    for (const QueryRow& j : p.byAttribute[7]) {
        const QString left = j.Name1, right = j.Name2;
        QString kind = j.Flag == 2   ? QStringLiteral("LEFT JOIN")
                       : j.Flag == 3 ? QStringLiteral("RIGHT JOIN")
                                     : QStringLiteral("INNER JOIN");
        const QString on = QStringLiteral(" ON ") + j.Expression;
        const int gl = groupOf(left), gr = groupOf(right);
        if (gl < 0 && gr < 0) {
            groups.append(
                {sourceText(left) + u' ' + kind + u' ' + sourceText(right) + on, {left, right}, true});
        } else if (gl >= 0 && gr < 0) {
            Group& g = groups[gl];
            g.text = wrap(g) + u' ' + kind + u' ' + sourceText(right) + on;
            g.names.insert(right);
            g.joined = true;
        } else if (gl < 0 && gr >= 0) {
            // Keep the group on the left: a left join seen from the other side is a right join.
            if (kind.startsWith(u'L'))
                kind = QStringLiteral("RIGHT JOIN");
            else if (kind.startsWith(u'R'))
                kind = QStringLiteral("LEFT JOIN");
            Group& g = groups[gr];
            g.text = wrap(g) + u' ' + kind + u' ' + sourceText(left) + on;
            g.names.insert(left);
            g.joined = true;
        } else if (gl == gr) {
            groups[gl].text += QStringLiteral(" AND ") + j.Expression;
        } else {
            Group merged{wrap(groups[gl]) + u' ' + kind + u' ' + wrap(groups[gr]) + on,
                         groups[gl].names + groups[gr].names, true};
            const int hi = std::max(gl, gr), lo = std::min(gl, gr);
            groups.removeAt(hi);
            groups[lo] = merged;
        }
    }
    QStringList items;
    for (const Group& g : groups)
        items << g.text;
    for (const QString& key : order)
        if (groupOf(key) < 0)
            items << source.value(key);
    return joined(items);
}

QString predicate(const Pieces& p) {
    const QueryRow* r = p.first(3);
    if (!r)
        return {};
    QString s;
    if (r->Flag & predDistinct)
        s += QStringLiteral("DISTINCT ");
    if (r->Flag & predDistinctRow)
        s += QStringLiteral("DISTINCTROW ");
    if (r->Flag & predTop) {
        s += QStringLiteral("TOP ") + r->Name1 + u' ';
        if (r->Flag & predPercent)
            s += QStringLiteral("PERCENT ");
    }
    return s;
}

QString columnList(const QList<QueryRow>& rows, bool allFields, bool aliases = true) {
    QStringList parts;
    for (const QueryRow& r : rows)
        parts << (aliases && !r.Name1.isEmpty() ? r.Expression + QStringLiteral(" AS ") + sqlName(r.Name1)
                                                : r.Expression);
    if (allFields)
        parts << QStringLiteral("*");
    return joined(parts);
}

QString orderBy(const Pieces& p) {
    QStringList parts;
    for (const QueryRow& r : p.byAttribute[11])
        parts << (r.Name1.compare(u"D", Qt::CaseInsensitive) == 0 ? r.Expression + QStringLiteral(" DESC")
                                                                  : r.Expression);
    return parts.isEmpty() ? QString() : kCrLf + QStringLiteral("ORDER BY ") + joined(parts);
}

// WHERE, GROUP BY and HAVING as far as present, each on a line of its own.
QString filters(const Pieces& p, const QList<QueryRow>& groupBy) {
    QString s;
    if (const QueryRow* w = p.first(8); w && !w->Expression.isEmpty())
        s += kCrLf + QStringLiteral("WHERE ") + w->Expression;
    if (!groupBy.isEmpty())
        s += kCrLf + QStringLiteral("GROUP BY ") + expressions(groupBy);
    if (const QueryRow* h = p.first(10); h && !h->Expression.isEmpty())
        s += kCrLf + QStringLiteral("HAVING ") + h->Expression;
    return s;
}

// The target of a make-table or append query: on the destination row in older files, on the
// query's first row in newer ones.
QString destination(const Pieces& p) {
    const QueryRow* d = p.first(1);
    if (!d || d->Name1.isEmpty())
        d = p.first(0);
    if (!d || d->Name1.isEmpty())
        return QStringLiteral("[]");
    QString s = sqlName(d->Name1);
    if (!d->Name2.isEmpty())
        s += QStringLiteral(" IN '") + d->Name2 + u'\'';
    return s;
}

} // namespace

QString rebuildQuerySql(const QList<QueryRow>& rows, int objectFlags) {
    Pieces p;
    for (const QueryRow& r : rows)
        if (r.Attribute >= 0 && r.Attribute < 12)
            p.byAttribute[r.Attribute].append(r);

    const int type = objectFlags & 0xF0;
    const int predFlags = p.first(3) ? p.first(3)->Flag : 0;
    const bool allFields = predFlags & predAllFields;

    QString sql;
    if (!p.byAttribute[2].isEmpty()) {
        QStringList params;
        for (const QueryRow& r : p.byAttribute[2])
            params << sqlName(r.Name1) + u' ' + parameterType(r.Flag);
        sql += QStringLiteral("PARAMETERS ") + joined(params) + u';' + kCrLf;
    }

    QList<QueryRow> groupBy = p.byAttribute[9];
    switch (type) {
    case qUnion: {
        QStringList parts;
        for (const QueryRow& r : p.byAttribute[5])
            if (!r.Expression.isEmpty())
                parts << r.Expression.trimmed();
        const QString glue =
            kCrLf + ((predFlags & predDistinct) ? QStringLiteral("UNION ") : QStringLiteral("UNION ALL "));
        sql += parts.join(glue) + orderBy(p);
        break;
    }
    case qUpdate: {
        QStringList sets;
        for (const QueryRow& r : p.byAttribute[6])
            sets << r.Name1 + QStringLiteral(" = ") + r.Expression;
        sql += QStringLiteral("UPDATE ") + predicate(p) + fromClause(p) + kCrLf + QStringLiteral("SET ") +
               joined(sets) + filters(p, groupBy);
        break;
    }
    case qDelete:
        sql += QStringLiteral("DELETE ") + predicate(p) + columnList(p.byAttribute[6], allFields) + kCrLf +
               QStringLiteral("FROM ") + fromClause(p) + filters(p, groupBy);
        break;
    case qAppend: {
        QStringList targets;
        for (const QueryRow& r : p.byAttribute[6])
            if (!r.Name1.isEmpty())
                targets << sqlName(r.Name1);
        sql +=
            QStringLiteral("INSERT INTO ") + destination(p) +
            (targets.isEmpty() ? QString() : QStringLiteral(" ( ") + joined(targets) + QStringLiteral(" )")) +
            kCrLf + QStringLiteral("SELECT ") + predicate(p) +
            columnList(p.byAttribute[6], allFields, false) + kCrLf + QStringLiteral("FROM ") + fromClause(p) +
            filters(p, groupBy) + orderBy(p);
        break;
    }
    case qMakeTable:
        sql += QStringLiteral("SELECT ") + predicate(p) + columnList(p.byAttribute[6], allFields) +
               QStringLiteral(" INTO ") + destination(p) + kCrLf + QStringLiteral("FROM ") + fromClause(p) +
               filters(p, groupBy) + orderBy(p);
        break;
    case qCrosstab: {
        QList<QueryRow> value, heads, pivot;
        for (const QueryRow& r : p.byAttribute[6])
            (r.Flag == 0 ? value : r.Flag == 1 ? pivot : heads).append(r);
        groupBy.removeIf([](const QueryRow& r) { return r.Flag == 1; });
        sql += QStringLiteral("TRANSFORM ") + columnList(value, false) + kCrLf + QStringLiteral("SELECT ") +
               predicate(p) + columnList(heads, allFields) + kCrLf + QStringLiteral("FROM ") + fromClause(p) +
               filters(p, groupBy) + orderBy(p) + kCrLf + QStringLiteral("PIVOT ") + expressions(pivot);
        break;
    }
    case qDdl:
    case qPassThrough: {
        // The statement is kept whole.
        const QueryRow* whole = p.first(0);
        sql += whole ? whole->Expression : QString();
        return sql;
    }
    default:
        sql += QStringLiteral("SELECT ") + predicate(p) + columnList(p.byAttribute[6], allFields) + kCrLf +
               QStringLiteral("FROM ") + fromClause(p) + filters(p, groupBy) + orderBy(p);
        break;
    }
    if (predFlags & predOwnerAccess)
        sql += kCrLf + QStringLiteral("WITH OWNERACCESS OPTION");
    return sql + u';';
}

} // namespace dbengine
