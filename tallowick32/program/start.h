#pragma once
// Main: runs at every start, by the program and by its windows library alike: the class
// registration, then the host's VB.INI entry when it is missing. Returns what could not be
// written ("" when all is in place): the program started on its own says so and ends with 1;
// started by the host, it serves all the same.
#include "shared/host/registration.h"

#include <QCoreApplication>

namespace tallowick {

inline QString Main() {
    const QString progId = QStringLiteral("Tallowick32.Connector");
    return host::registerAtStart({progId, QCoreApplication::applicationFilePath(),
                                  host::ServerKind::LocalServer, QStringLiteral("Tallowick...")},
                                 {progId, 255, host::ReadMode::UpToNul, QStringLiteral("0")});
}

} // namespace tallowick
