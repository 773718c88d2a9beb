#!/bin/sh
# Times scriv1's command-line forms on a generated 100 MB library of 200,000 fragments against the
# plain tools they are measured by. Not part of ctest; run from a Release build:
#   bench/scriv1/run_bench.sh build-bench/bin/scriv1
set -eu
bin=${1:-build-bench/bin/scriv1}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VBSUITE_HOME="$work/home"
lib="$work/big.svl"
python3 "$here/gen_library.py" "$lib" 200000 100000000
last=$(grep '^Start=' "$lib" | tail -n 1 | cut -c7- | tr -d '\r')
ms() { # runs a command, prints milliseconds
    t0=$(date +%s%N); "$@" > /dev/null; t1=$(date +%s%N); echo $(( (t1 - t0) / 1000000 ))
}
best() { # best of three
    b=999999999
    for _ in 1 2 3; do t=$(ms "$@"); [ "$t" -lt "$b" ] && b=$t; done
    echo "$b"
}
median() { # median of five
    for _ in 1 2 3 4 5; do ms "$@"; done | sort -n | sed -n 3p
}
report() { # name ours reference limit-factor (x10)
    echo "$1: scriv1 $2 ms, reference $3 ms, limit $(( $3 * $4 / 10 )) ms $( [ "$2" -le $(( $3 * $4 / 10 )) ] && echo ok || echo SLOW)"
}
list_ref() { grep '^Start=' "$lib" | LC_ALL=C sort -f; }
report "--list" "$(best "$bin" --library "$lib" --list)" "$(best list_ref)" 15
report "--retrieve (last)" "$(best "$bin" --library "$lib" --retrieve "$last")" "$(best grep -c "^Start=$last" "$lib")" 20
# Reading one fragment against the plain tool printing the same block, taken turn about in one go
# so that both see the same load: medians of fifteen.
median15() { sort -n | sed -n 8p; }
side_by_side() { # name, then our command; the reference is grep printing the block
    name=$1
    shift
    : > "$work/ours" && : > "$work/ref" && : > "$work/start"
    for _ in $(seq 15); do
        ms "$@" >> "$work/ours"
        ms grep -m1 -A12 "^Start=$last" "$lib" >> "$work/ref"
        ms "$bin" --library "$tiny" --retrieve T >> "$work/start"
    done
    report "$name (median of 15, against grep -m1 -A12)" "$(median15 < "$work/ours")" "$(median15 < "$work/ref")" 10
    echo "  of which the program's start-up (the same command on a one-fragment library): $(median15 < "$work/start") ms"
}
tiny="$work/tiny.svl"
printf 'Scrivane Library\r\nStart=T\r\n\r\nTime=t\r\ncode\r\nEnd=T\r\n' > "$tiny"
side_by_side "--retrieve (last)" "$bin" --library "$lib" --retrieve "$last"
side_by_side "--preview (last)" "$bin" --library "$lib" --preview "$last"
cp "$lib" "$work/copy.svl"
ours=$(ms "$bin" --library "$work/copy.svl" --delete "$last")
report "--delete" "$ours" "$(best cp "$lib" "$work/copy2.svl")" 20
# The delete makes its new file durable before the rename; a copy made as durable is the fair
# reference for that part.
copy_sync() { cp "$lib" "$work/copy3.svl" && sync "$work/copy3.svl"; }
report "--delete (against a synced copy)" "$ours" "$(best copy_sync)" 20
# A store rewrites the whole library under its lock (so a kill never leaves a part-written
# block): it is measured against a durable copy, and against what a bare append costs (the title
# scan and an appended block made durable), the form it replaced.
printf 'Public Sub Stored()\r\n    Debug.Print "stored"\r\nEnd Sub\r\n' > "$work/code.bas"
n=0
store_once() { n=$((n + 1)); "$bin" --library "$work/copy.svl" --store "Stored $n" < "$work/code.bas"; }
append_ref() {
    grep -c "^Start=Stored by hand" "$work/copy2.svl" > /dev/null || true
    printf 'Start=Stored by hand\r\n\r\nTime=t\r\ncode\r\nEnd=Stored by hand\r\n' |
        dd of="$work/copy2.svl" oflag=append conv=notrunc,fsync status=none
}
echo "--store (median of 5): scriv1 $(median store_once) ms, synced copy $(median copy_sync) ms, bare append $(median append_ref) ms"
d=0
delete_once() { d=$((d + 1)); "$bin" --library "$work/copy.svl" --delete "Stored $d"; }
echo "--delete (median of 5): scriv1 $(median delete_once) ms"
fill="$(dirname "$bin")/scriv1_window_fill_bench"
if [ -x "$fill" ]; then
    QT_QPA_PLATFORM=offscreen "$fill" "$lib"
fi
