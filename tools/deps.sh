#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the main job need, if any is missing.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools libqt6dbus6
      libsqlite3-dev sqlite3 mdbtools-dev mdbtools googletest libgmock-dev libgtest-dev libbenchmark-dev
      xvfb xauth dbus
      # window tests on a real display: a light window manager and xprop to see it has started
      openbox x11-utils xdotool
      # the suite's UI font (metric-compatible sans-serif for the 8-point layouts)
      fonts-liberation
      # the installed tree and the Debian package: man pages from --help, the package's
      # library dependencies and its checks
      help2man dpkg-dev fakeroot file desktop-file-utils appstream lintian)
# With --fuzz, also what the fuzz preset needs: clang and its sanitizer and libFuzzer runtimes.
if [ "${1:-}" = "--fuzz" ]; then
  pkgs+=(clang libclang-rt-dev)
fi
missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
