#!/bin/sh
# Runs a test with VBSUITE_HOME and the Windows folder in a temporary folder that is removed afterwards.
#
#   with-fresh-home.sh [--display] command args...
#
# With --display the test runs on a virtual X display of its own with a window manager started
# first, as a user's desktop shows the windows: frames, activation and real keyboard focus. Faults
# of focus and layout are invisible on the offscreen platform.
if [ "$1" = "--under-display" ]; then
    # Second stage, inside xvfb-run: the window manager, then the test.
    shift
    export QT_QPA_PLATFORM=xcb
    # The window manager reads and writes its files in the test's home, never the user's.
    HOME="$VBSUITE_HOME" XDG_CONFIG_HOME="$VBSUITE_HOME/config" XDG_CACHE_HOME="$VBSUITE_HOME/cache" \
        openbox --sm-disable >"$VBSUITE_HOME/wm.log" 2>&1 &
    wm=$!
    # Until it manages the screen a new window would get neither frame nor focus. A loaded machine
    # can take seconds; one that never comes up (it lost its display to another test's server) is
    # a display that did not start, which the first stage tries again.
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        tries=$((tries + 1))
        if [ $tries -gt 600 ] || ! kill -0 $wm 2>/dev/null; then
            echo "with-fresh-home: the window manager did not start" >&2
            cat "$VBSUITE_HOME/wm.log" >&2
            kill $wm 2>/dev/null
            exit 1
        fi
        sleep 0.05
    done
    : >"$VBSUITE_HOME/display-started"
    "$@"
    rc=$?
    kill $wm 2>/dev/null
    wait $wm 2>/dev/null
    exit $rc
fi

display=no
if [ "$1" = "--display" ]; then
    display=yes
    shift
fi
home=$(mktemp -d "${TMPDIR:-/tmp}/vbsuite-test.XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT INT TERM
export VBSUITE_HOME="$home"
export VBSUITE_WINDIR="$home/windows"
export XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
if [ $display = yes ]; then
    unset QT_QPA_PLATFORM
    # 96 dots per inch: the windows' twips layouts are drawn for it. Two tests starting at once can
    # pick the same free display number and one server (or its window manager) then fails to
    # start: that one tries again.
    for attempt in 1 2 3; do
        xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96 -nolisten tcp" sh "$0" --under-display "$@"
        rc=$?
        [ -e "$home/display-started" ] && exit $rc
        sleep 0.$((attempt * 3))
    done
    exit $rc
fi
"$@"
