#pragma once
// Main: the add-in's entry in VB.INI when it is missing, and the class registration, which every
// start renews. Run by the program and by its windows library alike.
#include "shared/host/registration.h"

#include <QCoreApplication>

namespace fern {

inline void Main() {
    host::registerIfMissing(
        {QStringLiteral("Ferngate.FernClass"), 12, host::ReadMode::FirstN, QStringLiteral("0")});
    host::registerClass({QStringLiteral("Ferngate.FernClass"), QCoreApplication::applicationFilePath(),
                         host::ServerKind::LocalServer, QStringLiteral("Ferngate")});
}

} // namespace fern
