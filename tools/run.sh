#!/usr/bin/env bash
# Installs what is missing, builds, and starts the main job: the host with its add-ins on the
# sample project. Until the host exists, the newest program that does is started instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh"
VBSUITE_BUILD_TYPE=${VBSUITE_BUILD_TYPE:-RelWithDebInfo} "$root/tools/build.sh"
bin=${VBSUITE_BUILD_DIR:-$root/build}/bin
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
for prog in pendrel10-demo scriv1 tallowick32 fern32 sorrelbin; do
  if [ -x "$bin/$prog" ]; then
    case $prog in
      fern32) args=(--browse) ;;
      *) args=() ;;
    esac
    echo "The host application is not built yet; starting $prog instead."
    launch "$bin/$prog" "${args[@]}"
  fi
done
echo "Nothing to run yet: no program has been built."
exit 1
