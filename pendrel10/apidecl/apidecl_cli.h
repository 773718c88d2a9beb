#pragma once
// pendrel10 --api-list / --api-declare: writes its own output and errors, returns the exit status.
#include <QStringList>

namespace pendrel {

int runApiCommand(const QStringList& args);

} // namespace pendrel
