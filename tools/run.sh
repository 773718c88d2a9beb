#!/usr/bin/env bash
# The main job: installs what is missing, builds, and starts the host vbide on the sample project,
# with all four add-ins connected at its first start. Without a display it runs under Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# A build folder of its own, without the tests, so that running and testing never rebuild each other.
export VBSUITE_BUILD_DIR=${VBSUITE_RUN_BUILD_DIR:-$root/build-run}
bin=$VBSUITE_BUILD_DIR/bin

if [ "${VBSUITE_RUN_STAGE:-}" != "start" ]; then
  "$root/tools/deps.sh"
  VBSUITE_BUILD_TYPE=${VBSUITE_BUILD_TYPE:-RelWithDebInfo} "$root/tools/build.sh" -DVBSUITE_BUILD_TESTS=OFF
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: running under Xvfb."
    VBSUITE_RUN_STAGE=start exec xvfb-run -a "$0" "$@"
  fi
fi

# vbide enters and connects the four add-ins (scriv1, tallowick32, fern32 and pendrel10.so, from
# the same bin/) by itself at its first start on an account; later starts keep what the user chose
# in the Add-In Manager.
exec "$bin/vbide" "$root/samples/Sample/Sample.vbp"
