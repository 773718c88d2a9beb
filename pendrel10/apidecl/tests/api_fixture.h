#pragma once
// The API tests' small catalogue: the real schema and stored queries with the entries of
// data/api_fixture.cat, written into a folder as pendrel10.dat.
#include "pendrel10/tests/test_support.h"

#include <sqlite3.h>

namespace pendrel::testing {

inline QString apiFixtureSource() {
    return sourceDir() + QStringLiteral("/pendrel10/apidecl/tests/data/api_fixture.cat");
}

inline void makeApiFixture(const QString& folder) {
    makeCatalogue(folder,
                  vb::readWholeFile(sourceDir() + QStringLiteral("/pendrel10/catalogue/queries.cat")) + "\n" +
                      vb::readWholeFile(apiFixtureSource()));
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/pendrel10.dat"));
    ASSERT_EQ(sqlite3_open(path.constData(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db,
                                "DELETE FROM api_type_members WHERE id IN "
                                "(SELECT id FROM api_types WHERE name = 'NOMEMBERS')",
                                nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK);
}

} // namespace pendrel::testing
