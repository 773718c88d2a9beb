#!/bin/sh
# The real program on a virtual X display: it starts, shows its window, follows the clipboard of
# another program, refuses a second instance, and quits by itself.
# usage: smoke_test.sh CLIPBOARD-OWNER-PROGRAM
set -u
owner="$1"
bin="$VBSUITE_BIN_DIR/sorrelbin"
if [ -z "${SORRELBIN_SMOKE_INNER:-}" ]; then
    command -v xvfb-run > /dev/null || { echo "xvfb-run is needed"; exit 1; }
    SORRELBIN_SMOKE_INNER=1 exec xvfb-run -a -s "-screen 0 1024x768x24" sh "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

titles() { xwininfo -root -tree 2>/dev/null | grep -o '"Sorrelbin[^"]*"' | sort -u; }
# wait_title TEXT SECONDS: waits for a window with that caption.
wait_title() {
    i=0
    while [ "$i" -lt $(($2 * 10)) ]; do
        titles | grep -qx "\"$1\"" && return 0
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

"$bin" --quit-after 25000 > "$VBSUITE_HOME/out" 2>&1 &
pid=$!
if command -v xwininfo > /dev/null; then
    wait_title "Sorrelbin (empty)" 10 || fail "the window shows 'Sorrelbin (empty)' (saw: $(titles))"

    # A second start ends at once and shows nothing.
    "$bin" > /dev/null 2>&1 &
    second=$!
    sleep 1
    kill -0 "$second" 2> /dev/null && { fail "a second instance keeps running"; kill "$second"; }
    wait "$second" 2> /dev/null
    [ "$(xwininfo -root -tree | grep -c '"Sorrelbin')" -le 1 ] || fail "a second window appeared"

    # Another program sets the clipboard: the caption follows within a second or two.
    "$owner" "Dim x As Integer" 3000 &
    holder=$!
    wait_title "Sorrelbin (full)" 3 || fail "the caption says full after another program copied (saw: $(titles))"
    wait "$holder"
    # Its owner gone, the clipboard is empty again (a read that races the owner's exit may wait a
    # few seconds on X11, so the bound is generous).
    wait_title "Sorrelbin (empty)" 8 || fail "the caption says empty after the owner ended (saw: $(titles))"
else
    echo "xwininfo not found: checking start and quit only"
fi

# --quit-after ends the program by itself, through the same way out as Quit.
i=0
while kill -0 "$pid" 2> /dev/null && [ "$i" -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
if kill -0 "$pid" 2> /dev/null; then
    fail "the program did not quit by itself"
    kill "$pid"
fi
wait "$pid"
status=$?
[ "$status" = 0 ] || fail "exit status $status: $(cat "$VBSUITE_HOME/out")"
[ -f "$VBSUITE_HOME/data/sorrelbin/help.txt" ] || fail "the program folder is seeded"

[ "$failures" = 0 ] && echo "smoke test passed"
exit "$failures"
