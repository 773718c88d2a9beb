#pragma once
// Main: the class registration, which every start renews, and the add-in's entry in VB.INI when it
// is missing. Run by the program and by its windows library alike. Returns what could not be
// written ("" when all is in place): the program started on its own says so and ends with 1;
// started by the host, it serves all the same.
#include "shared/host/registration.h"

#include <QCoreApplication>

namespace fern {

inline QString Main() {
    const QString progId = QStringLiteral("Ferngate.FernClass");
    return host::registerAtStart({progId, QCoreApplication::applicationFilePath(),
                                  host::ServerKind::LocalServer, QStringLiteral("Ferngate")},
                                 {progId, 12, host::ReadMode::FirstN, QStringLiteral("0")});
}

} // namespace fern
