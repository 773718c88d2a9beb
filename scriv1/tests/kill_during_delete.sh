#!/bin/sh
# A delete killed at any point leaves the library whole: either as it was or as it is after; what
# a killed rewrite left beside it is cleared by the next change.
set -u
bin="$VBSUITE_BIN_DIR/scriv1"
runs=${SCRIV1_KILL_RUNS:-30}
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
orig="$work/orig.svl"
{
    printf 'Scrivane Library\r\n'
    i=0
    while [ $i -lt 3000 ]; do
        printf 'Start=Fragment %d\r\ndescription %d\r\nTime=1/1/96 9:00:00 AM\r\n' $i $i
        printf 'Public Sub Routine%d()\r\n    Dim a As Long, b As Long, c As String\r\n    a = %d: b = a * 2: c = "padding text to make the file larger"\r\nEnd Sub\r\n' $i $i
        printf 'End=Fragment %d\r\n' $i
        i=$((i + 1))
    done
} > "$orig"
# Make the library larger quickly by doubling its blocks under new titles.
sed 's/Fragment \([0-9]*\)/Copy \1/' "$orig" | tail -n +2 > "$work/copies"
cat "$work/copies" "$work/copies" "$work/copies" >> "$orig"
rm -f "$work/copies"
cp "$orig" "$work/expected.svl"
t0=$(date +%s%N)
"$bin" --library "$work/expected.svl" --delete "Fragment 10" || { echo "FAIL: delete"; exit 1; }
t1=$(date +%s%N)
whole=$(( (t1 - t0) / 1000000 + 1 )) # milliseconds for an undisturbed run
cmp -s "$orig" "$work/expected.svl" && { echo "FAIL: delete changed nothing"; exit 1; }

fail=0 old=0 new=0 n=0
while [ $n -lt $runs ]; do
    cp "$orig" "$work/lib.svl"
    "$bin" --library "$work/lib.svl" --delete "Fragment 10" &
    pid=$!
    # Spread the kills over the whole run, and a little past it.
    delay=$(( n * whole * 12 / 10 / runs ))
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    kill -9 $pid 2>/dev/null
    wait $pid 2>/dev/null
    if cmp -s "$work/lib.svl" "$orig"; then old=$((old + 1))
    elif cmp -s "$work/lib.svl" "$work/expected.svl"; then new=$((new + 1))
    else echo "FAIL: run $n (delay $delay ms) left a library that is neither whole"; fail=1
    fi
    n=$((n + 1))
done
echo "old library whole: $old, new library whole: $new"
cp "$orig" "$work/lib.svl"
"$bin" --library "$work/lib.svl" --delete "Fragment 10" || { echo "FAIL: delete after the kills"; fail=1; }
left=$(ls -A "$work" | grep -v -x -e orig.svl -e expected.svl -e lib.svl)
[ -z "$left" ] || { echo "FAIL: left beside the library after a change: $left"; fail=1; }
exit $fail
