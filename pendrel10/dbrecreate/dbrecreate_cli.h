#pragma once
// pendrel10 --dbmakenew FILE: writes its own output and errors, returns the exit status.
#include <QStringList>

namespace pendrel {

int runDbMakeNewCommand(const QStringList& args);

} // namespace pendrel
