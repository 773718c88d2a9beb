#!/usr/bin/env bash
# Configures and builds into build/ (or $VBSUITE_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VBSUITE_BUILD_DIR:-$root/build}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${VBSUITE_BUILD_TYPE:-Debug}" \
      -DVBSUITE_WERROR="${VBSUITE_WERROR:-$werror}" "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
