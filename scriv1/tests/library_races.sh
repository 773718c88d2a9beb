#!/bin/sh
# Several processes on one library, kills during a store, a read-only library and an input too
# large for memory: the library stays whole and nothing another process stored is lost.
set -u
bin="$VBSUITE_BIN_DIR/scriv1"
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
fail=0
say() { echo "FAIL: $*"; fail=1; }

# A library of about 300 kB: fragments F0 ... F1499, and D0 ... D9 to be deleted.
make_library() { # path
    {
        printf 'Scrivane Library\r\n'
        i=0
        while [ $i -lt 1500 ]; do
            printf 'Start=F%d\r\ndescription %d\r\nTime=1/1/96 9:00:00 AM\r\n' $i $i
            printf 'Public Sub Routine%d()\r\n    Dim a As Long: a = %d: Debug.Print "padding to make the file larger"\r\nEnd Sub\r\n' $i $i
            printf 'End=F%d\r\n' $i
            i=$((i + 1))
        done
        for i in 0 1 2 3 4 5 6 7 8 9; do printf 'Start=D%d\r\n\r\nTime=t\r\nx\r\nEnd=D%d\r\n' $i $i; done
    } > "$1"
}
count() { # pattern file: how many lines are exactly the pattern (CR LF line ends)
    tr -d '\r' < "$2" | grep -cx -- "$1"
}

# 40 stores beside 10 deletes: every store and every delete is kept.
L="$work/lib.svl"
make_library "$L"
i=0
while [ $i -lt 40 ]; do
    printf 'code %d\n' $i | "$bin" --library "$L" --store "S$i" 2>>"$work/err" &
    if [ $i -lt 10 ]; then "$bin" --library "$L" --delete "D$i" 2>>"$work/err" & fi
    i=$((i + 1))
done
wait
[ -s "$work/err" ] && { say "parallel runs complained:"; cat "$work/err"; }
[ "$(count 'Start=S[0-9]*' "$L")" = 40 ] || say "stores lost beside deletes: $(count 'Start=S[0-9]*' "$L") of 40"
[ "$(count 'Start=D[0-9]*' "$L")" = 0 ] || say "deletes lost beside stores"
[ "$(count 'Start=F[0-9]*' "$L")" = 1500 ] || say "fragments nobody touched were lost"
"$bin" --library "$L" --retrieve S17 > "$work/out" && printf 'code 17\r\n' | cmp -s - "$work/out" || say "retrieve after the race"

# 20 stores of one new title released together: one is stored, 19 are refused.
rm -f "$work/err"
i=0
while [ $i -lt 20 ]; do
    (echo same | "$bin" --library "$L" --store Same 2>>"$work/err"; echo $? >> "$work/status") &
    i=$((i + 1))
done
wait
[ "$(count 'Start=Same' "$L")" = 1 ] || say "one title stored $(count 'Start=Same' "$L") times"
[ "$(grep -c '^0$' "$work/status")" = 1 ] || say "not exactly one store of the same title succeeded"
[ "$(grep -c "^'Same' has already been used. Try another title.\$" "$work/err")" = 19 ] || say "refusals of the same title"

# A kill during a large store leaves the old library or the new one, and the next change clears
# what the killed rewrite left.
B="$work/big.svl"
make_library "$B"
for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do cat "$B"; done | tail -n +2 > "$work/more"
cat "$work/more" >> "$B"; rm -f "$work/more"
cp "$B" "$work/orig.svl"
head -c 2000000 /dev/zero | tr '\0' 'x' | fold -w 100 > "$work/code.bas"
t0=$(date +%s%N)
"$bin" --library "$B" --store Big < "$work/code.bas" || say "undisturbed large store"
t1=$(date +%s%N)
whole=$(( (t1 - t0) / 1000000 + 1 ))
newsize=$(wc -c < "$B")
runs=${SCRIV1_KILL_RUNS:-8} n=0 old=0 new=0
while [ $n -lt $runs ]; do
    cp "$work/orig.svl" "$B"
    "$bin" --library "$B" --store Big < "$work/code.bas" &
    pid=$!
    # Spread the kills over the whole run, and a little past it.
    delay=$(( n * whole * 12 / 10 / runs ))
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    kill -9 $pid 2>/dev/null
    wait $pid 2>/dev/null
    if cmp -s "$B" "$work/orig.svl"; then old=$((old + 1))
    elif [ "$(wc -c < "$B")" = "$newsize" ] && cmp -s -n "$(wc -c < "$work/orig.svl")" "$B" "$work/orig.svl" &&
         [ "$(tail -c 9 "$B")" = "$(printf 'End=Big\r')" ]; then new=$((new + 1))
    else say "kill $n (after $delay ms) left a library that is neither the old nor the new one"
    fi
    "$bin" --library "$B" --delete F5 || say "delete after kill $n"
    left=$(ls -A "$work" | grep -v -e '^big.svl$' -e '^orig.svl$' -e '^lib.svl$' -e '^code.bas$' -e '^err$' -e '^status$' -e '^out$')
    [ -z "$left" ] || say "leftovers after kill $n and a change: $left"
    n=$((n + 1))
done
echo "kills during a store: old library $old, new library $new"

# A file-size limit stands for a full disk: --new leaves no file, --store the library as it was.
mkdir "$work/limited"
N="$work/limited/new.svl"
out=$( (trap '' XFSZ; ulimit -f 0; "$bin" --library "$N" --new 2>&1; echo "status $?") )
case "$out" in "scriv1: $N: "*"status 1") ;; *) say "new on a full disk: $out" ;; esac
[ -z "$(ls -A "$work/limited")" ] || say "new on a full disk left: $(ls -A "$work/limited")"
"$bin" --library "$N" --new || say "new after a full disk"
cp "$work/orig.svl" "$work/limited/b.svl"
out=$( (trap '' XFSZ; ulimit -f 1000; echo x | "$bin" --library "$work/limited/b.svl" --store X 2>&1; echo "status $?") )
case "$out" in *"status 1") ;; *) say "store on a full disk: $out" ;; esac
cmp -s "$work/limited/b.svl" "$work/orig.svl" || say "store on a full disk changed the library"
[ "$(ls -A "$work/limited" | tr '\n' ' ')" = "b.svl new.svl " ] || say "store on a full disk left: $(ls -A "$work/limited")"

# Input too large for the memory allowed: a clear error, nothing written.
cp "$work/orig.svl" "$B"
(ulimit -v 400000; head -c 500000000 /dev/zero | "$bin" --library "$B" --store Huge 2>"$work/err")
[ $? = 1 ] || say "out of memory: status"
grep -qx 'scriv1: standard input: Out of memory' "$work/err" || { say "out of memory: message"; cat "$work/err"; }
cmp -s "$B" "$work/orig.svl" || say "out of memory changed the library"

# A read-only library of another user is refused, not replaced.
as_other=""
if [ "$(id -u)" = 0 ]; then
    command -v setpriv >/dev/null && as_other="setpriv --reuid=65534 --regid=65534 --clear-groups"
    # A checkout under a private folder (mktemp's) is out of another user's reach: nothing to try.
    if [ -n "$as_other" ] && ! $as_other test -x "$bin"; then
        echo "read-only library: skipped, another user cannot run $bin"
        as_other=""
    fi
fi
if [ "$(id -u)" != 0 ] || [ -n "$as_other" ]; then
    R="$work/ro.svl"
    printf 'Scrivane Library\r\nStart=A\r\n\r\nTime=t\r\nx\r\nEnd=A\r\n' > "$R"
    chmod 444 "$R"; chmod 777 "$work"
    cp "$R" "$work/ro.orig"
    for command in "--delete A" "--store B"; do
        echo y | $as_other env VBSUITE_HOME="$work/home" "$bin" --library "$R" $command 2>"$work/err"
        [ $? = 1 ] || say "read-only library: $command not refused"
        grep -q "^scriv1: $R: " "$work/err" || { say "read-only library: $command message"; cat "$work/err"; }
        cmp -s "$R" "$work/ro.orig" || say "read-only library changed by $command"
    done
    chmod 755 "$work"
fi
exit $fail
