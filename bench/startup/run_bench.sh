#!/bin/sh
# Times the command-line forms on tiny work (each program's --help, fern32 --list of a two-line
# module, scriv1 --list of a one-fragment library, sorrelbin --list of an empty folder, vbide
# --describe of a one-module project) against a program that only constructs a QCoreApplication.
# The commands take turns, RUNS rounds in one go, so the machine's load falls on all of them alike;
# each line gives the median wall time and its ratio to the reference's median (goal: <= 1.3), and
# how many shared objects the program loads.
# Usage: run_bench.sh [BINDIR] [WORKDIR] [REFERENCE]
# BASELINE=OTHER_BINDIR adds the same commands run by the programs in OTHER_BINDIR (an older build,
# say) to the same rounds.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
BIN=${1:-${VBSUITE_BIN_DIR:-$HERE/../../build-bench/bin}}
WORK=${2:-${TMPDIR:-/tmp}/startup-bench}
REF=${3:-$BIN/startup_coreapp_reference}
RUNS=${RUNS:-50}
for p in fern32 scriv1 tallowick32 sorrelbin pendrel10 vbide; do
    [ -x "$BIN/$p" ] || { echo "$p not found in $BIN" >&2; exit 1; }
done
[ -x "$REF" ] || { echo "reference program not found at $REF" >&2; exit 1; }
mkdir -p "$WORK/home" "$WORK/snippets"
printf 'Sub Main()\r\nEnd Sub\r\n' >"$WORK/two-lines.bas"
printf 'Scrivane Library\r\nStart=One\r\nA fragment\r\nTime=2/7/96 11:38:05 PM\r\n    Beep\r\nEnd=One\r\n' \
    >"$WORK/one.svl"
printf 'Type=Exe\r\nModule=Module1; Module1.bas\r\nName="Tiny"\r\n' >"$WORK/Tiny.vbp"
printf 'Attribute VB_Name = "Module1"\r\nSub Main()\r\nEnd Sub\r\n' >"$WORK/Module1.bas"
# Nothing of the user's own is read or written.
export VBSUITE_HOME="$WORK/home"

python3 - "$RUNS" "$REF" "$BIN" "$WORK" "${BASELINE:-}" <<'PY'
import os, statistics, subprocess, sys, time
runs, ref, bindir, work, baseline = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5]
b = lambda p: os.path.join(bindir, p)
commands = [
    ("QCoreApplication only (reference)", [ref]),
    ("fern32 --list (two-line module)", [b("fern32"), "--list", os.path.join(work, "two-lines.bas")]),
    ("fern32 --help", [b("fern32"), "--help"]),
    ("scriv1 --list (one fragment)", [b("scriv1"), "--library", os.path.join(work, "one.svl"), "--list"]),
    ("scriv1 --help", [b("scriv1"), "--help"]),
    ("tallowick32 --help", [b("tallowick32"), "--help"]),
    ("sorrelbin --list (empty folder)", [b("sorrelbin"), "--folder", os.path.join(work, "snippets"), "--list"]),
    ("sorrelbin --help", [b("sorrelbin"), "--help"]),
    ("pendrel10 --help", [b("pendrel10"), "--help"]),
    ("vbide --describe (tiny project)", [b("vbide"), "--describe", os.path.join(work, "Tiny.vbp")]),
    ("vbide --help", [b("vbide"), "--help"]),
]
if baseline:
    commands += [(name + " [baseline]", [os.path.join(baseline, os.path.basename(argv[0]))] + argv[1:])
                 for name, argv in commands[1:]]
times = {name: [] for name, _ in commands}
for _ in range(runs):
    for name, argv in commands:
        start = time.perf_counter_ns()
        subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        times[name].append((time.perf_counter_ns() - start) / 1e6)

def loaded(argv):
    # The shared objects the dynamic loader maps for the program (ldd lists them, vdso included).
    out = subprocess.run(["ldd", argv[0]], capture_output=True, text=True).stdout
    return sum(1 for line in out.splitlines() if line.strip())

ref_median = statistics.median(times[commands[0][0]])
print(f"{runs} rounds, medians of wall time")
print(f"{'':46} {'ms':>7} {'ratio':>6} {'objects':>8}")
for name, argv in commands:
    m = statistics.median(times[name])
    print(f"{name:46} {m:7.2f} {m / ref_median:6.2f} {loaded(argv):8d}")
print("goal: ratio <= 1.30")
PY
