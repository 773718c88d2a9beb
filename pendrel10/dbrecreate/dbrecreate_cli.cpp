#include "pendrel10/dbrecreate/dbrecreate_cli.h"

#include <cstdio>

namespace pendrel {

int runDbMakeNewCommand(const QStringList&) {
    std::fputs("pendrel10: --dbmakenew is not available in this build\n", stderr);
    return 1;
}

} // namespace pendrel
