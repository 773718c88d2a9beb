/*
 * Builds, once per side, a lookup from a kind's wire name and a member's wire name to the function
 * that serves it. It walks every kind in the wire description and keeps only those the given side
 * lends. Both tables are built on first use and are only read afterwards.
 */
#include "shared/host/wire/members.h"

#include <QHash>

namespace host::wire {

namespace {

// (kind, member) -> what serves it, for the kinds one side lends; built once from the description.
using Table = QHash<QString, QHash<QString, ServeMember>>;

Table buildTable(Side side) {
    Table table;
    forEachKind([&]<class K>(std::type_identity<K>) {
        if (Kind<K>::lentBy != side)
            return;
        QHash<QString, ServeMember>& members = table[QLatin1String(Kind<K>::name)];
        forEachMember<K>([&]<auto M>(const Member<M>& m) { members.insert(QLatin1String(m.name), &serveMember<K, M>); });
    });
    return table;
}

const Table& tableOf(Side side) {
    static const Table host = buildTable(Side::Host);
    static const Table addIn = buildTable(Side::AddIn);
    return side == Side::Host ? host : addIn;
}

} // namespace

ServeMember servedMember(Side side, const QString& kind, const QString& member) {
    const Table& table = tableOf(side);
    const auto members = table.constFind(kind);
    // An unknown kind gives null, and so does an unknown member of a known kind, since
    // QHash::value returns a default-constructed pointer.
    return members == table.constEnd() ? nullptr : members->value(member);
}

bool isLentBySide(const QString& kind, Side side) {
    return tableOf(side).contains(kind);
}

} // namespace host::wire
