#!/bin/sh
# Whole-command measurement of vbide's start to its main window against an empty Qt window, with
# no project and with the sample project; then the per-key highlighting cost.
# usage: run_bench.sh BUILD-DIR   (under a display, e.g. xvfb-run -a sh run_bench.sh build-bench)
# Needs the targets ide_start_window, ide_empty_window and ide_highlight_bench (-DVBSUITE_BUILD_BENCH=ON).
set -eu
build=${1:?usage: run_bench.sh BUILD-DIR}
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${RUNS:-15}
work=$(mktemp -d "${TMPDIR:-/tmp}/ide-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
export VBSUITE_HOME="$work/home" VBSUITE_WINDIR="$work/home/windows"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

now_ms() { date +%s%3N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
time_runs() {
    n=0
    : > "$work/times"
    while [ "$n" -lt "$runs" ]; do
        t0=$(now_ms)
        "$@" > /dev/null 2>&1
        t1=$(now_ms)
        echo $((t1 - t0)) >> "$work/times"
        n=$((n + 1))
    done
    median < "$work/times"
}

empty="$build/bench/ide_empty_window"
start="$build/bench/ide_start_window"
"$empty" >/dev/null 2>&1 || true # warm the caches
"$start" >/dev/null 2>&1 || true
t_empty=$(time_runs "$empty")
t_ide=$(time_runs "$start")
t_sample=$(time_runs "$start" "$root/samples/Sample/Sample.vbp")
echo "vbide start ($runs runs each, median)"
echo "empty Qt window:          ${t_empty} ms"
echo "vbide, new project:       ${t_ide} ms  (ratio $(awk "BEGIN { printf \"%.2f\", $t_ide / $t_empty }"), target < 1.5)"
echo "vbide, the sample:        ${t_sample} ms  (ratio $(awk "BEGIN { printf \"%.2f\", $t_sample / $t_empty }"))"
"$build/bench/ide_highlight_bench"
