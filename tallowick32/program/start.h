#pragma once
// Main: runs at every start, by the program and by its windows library alike: the class
// registration, then the host's VB.INI entry when it is missing. Neither is reported when it
// fails; the host then simply does not offer the add-in.
#include "shared/host/registration.h"

#include <QCoreApplication>

#include <exception>

namespace tallowick {

inline void Main() {
    const QString progId = QStringLiteral("Tallowick32.Connector");
    try {
        host::registerClass({progId, QCoreApplication::applicationFilePath(), host::ServerKind::LocalServer,
                             QStringLiteral("Tallowick...")});
    } catch (const std::exception&) {
    }
    try {
        host::registerIfMissing({progId, 255, host::ReadMode::UpToNul, QStringLiteral("0")});
    } catch (const std::exception&) {
    }
}

} // namespace tallowick
