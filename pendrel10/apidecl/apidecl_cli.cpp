#include "pendrel10/apidecl/apidecl_cli.h"

#include <cstdio>

namespace pendrel {

int runApiCommand(const QStringList&) {
    std::fputs("pendrel10: the API commands are not available in this build\n", stderr);
    return 1;
}

} // namespace pendrel
