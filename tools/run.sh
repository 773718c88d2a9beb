#!/usr/bin/env bash
# The main job: installs what is missing, builds, registers every add-in, and starts the host
# vbide on the sample project with all four add-ins connected. Without a display it runs under Xvfb.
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

# The out-of-process add-ins are entered as their programs enter themselves, connected when the
# host starts. (Started by hand the first time, scriv1 shows its disclaimer before it enters
# itself; the main job enters it directly so that the host can start it without a question.)
"$bin/vbregsvr" --local-server --connect-at-start "$bin/scriv1" Scrivane.Connect
"$bin/vbregsvr" --local-server --connect-at-start "$bin/tallowick32" Tallowick32.Connector
"$bin/vbregsvr" --local-server --connect-at-start "$bin/fern32" Ferngate.FernClass
# The in-process one through its DllRegisterServer.
"$bin/vbregsvr" --connect-at-start "$bin/pendrel10.so" Pendrel.clsMain1

exec "$bin/vbide" "$root/samples/Sample/Sample.vbp"
