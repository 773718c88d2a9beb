#!/usr/bin/env bash
# The main job: installs what is missing, builds, registers every add-in, and starts the host
# vbide on the sample project with pendrel10 connected. Without a display it runs under Xvfb.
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

# Every add-in registers itself when it starts (the class, and its VB.INI entry when missing).
for program in fern32 tallowick32; do
  if [ -x "$bin/$program" ]; then
    "$bin/$program" </dev/null >/dev/null 2>&1 || echo "$program could not register itself."
  fi
done
if [ -x "$bin/scriv1" ]; then
  echo "scriv1 registers after its disclaimer: start $bin/scriv1 once to offer it in the Add-In Manager."
fi
# The in-process one through its DllRegisterServer, and connected when the host starts.
"$bin/vbregsvr" --connect-at-start "$bin/pendrel10.so" Pendrel.clsMain1

exec "$bin/vbide" "$root/samples/Sample/Sample.vbp"
