#!/bin/sh
# Whole-command timing of `vbide --describe` on generated projects whose forms have no .frx beside
# them (each such form makes the reader look for its companion in another letter case): 2,000 forms,
# then 10,000 components (3,334 forms, 3,333 modules, 3,333 classes). Target: under a second for
# the 10,000 components; the time per component should not grow with the project.
# Usage: open_bench.sh [VBIDE]   (RUNS=n changes the number of runs; the median is reported)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
VBIDE=${1:-${VBSUITE_BIN_DIR:-$HERE/../../build/bin}/vbide}
RUNS=${RUNS:-5}
[ -x "$VBIDE" ] || { echo "vbide not found at $VBIDE" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vbproject-open.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
export VBSUITE_HOME="$work/home"

# make_project DIR FORMS MODULES CLASSES
make_project() {
    dir=$1
    mkdir -p "$dir"
    awk -v dir="$dir" -v forms="$2" -v modules="$3" -v classes="$4" 'BEGIN {
        vbp = dir "/Big.vbp"
        printf "Type=Exe\r\n" > vbp
        for (i = 1; i <= forms; i++) {
            f = dir "/Form" i ".frm"
            printf "VERSION 5.00\r\nBegin VB.Form Form%d\r\n   Caption = \"Form%d\"\r\n", i, i > f
            printf "   Begin VB.CommandButton cmdOK\r\n      Caption = \"OK\"\r\n   End\r\nEnd\r\n" > f
            printf "Attribute VB_Name = \"Form%d\"\r\nOption Explicit\r\n", i > f
            close(f)
            printf "Form=Form%d.frm\r\n", i > vbp
        }
        for (i = 1; i <= modules; i++) {
            f = dir "/Module" i ".bas"
            printf "Attribute VB_Name = \"Module%d\"\r\nSub Main%d()\r\nEnd Sub\r\n", i, i > f
            close(f)
            printf "Module=Module%d; Module%d.bas\r\n", i, i > vbp
        }
        for (i = 1; i <= classes; i++) {
            f = dir "/Class" i ".cls"
            printf "VERSION 1.0 CLASS\r\nBEGIN\r\n  MultiUse = -1  \047True\r\nEND\r\n" > f
            printf "Attribute VB_Name = \"Class%d\"\r\nOption Explicit\r\n", i > f
            close(f)
            printf "Class=Class%d; Class%d.cls\r\n", i, i > vbp
        }
        printf "Name=\"Big\"\r\n" > vbp
    }'
}

# The median wall time of RUNS runs, in milliseconds; a run that fails stops the benchmark.
median_ms() {
    : >"$work/times"
    i=0
    while [ $i -lt "$RUNS" ]; do
        start=$(date +%s%N)
        "$@" >"$work/out" 2>"$work/err" || { echo "failed: $*" >&2; cat "$work/err" >&2; exit 1; }
        end=$(date +%s%N)
        echo $(( (end - start) / 1000000 )) >>"$work/times"
        i=$((i + 1))
    done
    [ -s "$work/err" ] && { echo "messages from: $*" >&2; head -5 "$work/err" >&2; exit 1; }
    sort -n "$work/times" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

make_project "$work/forms2000" 2000 0 0
make_project "$work/mixed10000" 3334 3333 3333
t2000=$(median_ms "$VBIDE" --describe "$work/forms2000/Big.vbp")
t10000=$(median_ms "$VBIDE" --describe "$work/mixed10000/Big.vbp")
echo "vbide --describe, forms without .frx ($RUNS runs each, median)"
echo "2,000 forms:                          ${t2000} ms"
echo "10,000 components (3,334 forms):      ${t10000} ms  (target < 1000 ms)"
