#!/usr/bin/env bash
# Installs what is missing, builds, and starts the main job: the host with its add-ins on the
# sample project. Until the host exists, the newest program that does is started instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh"
# A build folder of its own, without the tests, so that running and testing never rebuild each other.
export VBSUITE_BUILD_DIR=${VBSUITE_RUN_BUILD_DIR:-$root/build-run}
VBSUITE_BUILD_TYPE=${VBSUITE_BUILD_TYPE:-RelWithDebInfo} "$root/tools/build.sh" -DVBSUITE_BUILD_TESTS=OFF
bin=$VBSUITE_BUILD_DIR/bin
launch() {
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: running under Xvfb."
    exec xvfb-run -a "$@"
  fi
  exec "$@"
}
if [ -x "$bin/vbide" ]; then
  launch "$bin/vbide" "$root/samples/Sample/Sample.vbp"
fi
# The stand-in order: the newest window program first.
if [ -x "$bin/fern32" ]; then
  echo "The host application is not built yet; starting fern32 on the sample module instead."
  launch "$bin/fern32" --browse "$root/samples/Sample/modUtil.bas"
fi
if [ -x "$bin/sorrelbin" ]; then
  echo "The host application is not built yet; starting sorrelbin instead."
  launch "$bin/sorrelbin"
fi
echo "Nothing to run yet: no program has been built."
exit 1
