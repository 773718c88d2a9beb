#!/bin/sh
# Whole-command measurements of sorrelbin against an empty Qt window of the same size:
#   start: starting and showing the main window with 5,000 snippets in the folder
#   memory: peak resident memory with the window open
#   idle: CPU used with the window open over a minute
# usage: run_bench.sh BUILD-DIR   (run it under a display, e.g. xvfb-run -a sh run_bench.sh build)
# Needs: the targets sorrelbin and sorrelbin_empty_window (-DVBSUITE_BUILD_BENCH=ON), /usr/bin/time.
set -eu
build=${1:?usage: run_bench.sh BUILD-DIR}
bin="$build/bin/sorrelbin"
empty="$build/bench/sorrelbin_empty_window"
runs=${RUNS:-15}
idle_seconds=${IDLE_SECONDS:-60}
work=$(mktemp -d "${TMPDIR:-/tmp}/sorrelbin-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
export VBSUITE_HOME="$work/home"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
hz=$(getconf CLK_TCK)

# 5,000 snippets of some twenty lines each.
lib="$work/lib"
mkdir "$lib"
i=0
while [ "$i" -lt 5000 ]; do
    printf 'snippet%04d\r\nA snippet for the benchmark\r\n\r\n' "$i" > "$lib/snippet$i.txt"
    j=0
    while [ "$j" -lt 20 ]; do printf '    Debug.Print "line %d"\r\n' "$j" >> "$lib/snippet$i.txt"; j=$((j + 1)); done
    i=$((i + 1))
done

now_ms() { date +%s%3N; }
# median of the numbers on standard input
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# time_runs COMMAND...: prints the median wall time in ms of $runs runs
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
peak_kb() { /usr/bin/time -f %M "$@" 2>&1 > /dev/null | tail -1; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

echo "sorrelbin benchmark ($runs runs each, median)"
"$empty" 0 > /dev/null 2>&1 || true # warm the caches
"$bin" --folder "$lib" --quit-after 0 > /dev/null 2>&1 || true
t_empty=$(time_runs "$empty" 0)
t_sorrel=$(time_runs "$bin" --folder "$lib" --quit-after 0)
echo "start, empty Qt window:             ${t_empty} ms"
echo "start, sorrelbin with 5,000 files:  ${t_sorrel} ms  (ratio $(awk "BEGIN { printf \"%.2f\", $t_sorrel / $t_empty }"), target < 1.5)"

m_empty=$(peak_kb "$empty" 2000)
m_sorrel=$(peak_kb "$bin" --quit-after 2000)
m_sorrel_lib=$(peak_kb "$bin" --folder "$lib" --quit-after 2000)
echo "peak memory, empty Qt window:       ${m_empty} kB"
echo "peak memory, sorrelbin:             ${m_sorrel} kB  (ratio $(awk "BEGIN { printf \"%.2f\", $m_sorrel / $m_empty }"), target < 1.5)"
echo "peak memory, sorrelbin 5,000 files: ${m_sorrel_lib} kB"

"$bin" --quit-after $(((idle_seconds + 5) * 1000)) > /dev/null 2>&1 &
pid=$!
sleep 3
c0=$(cpu_ticks "$pid")
sleep "$idle_seconds"
c1=$(cpu_ticks "$pid")
wait "$pid" || true
echo "idle CPU over ${idle_seconds} s:            $(awk "BEGIN { printf \"%.3f\", 100 * ($c1 - $c0) / $hz / $idle_seconds }") % of one core (target < 0.5)"
