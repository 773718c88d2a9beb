#!/bin/sh
# Times fern32 --list on a generated 20 MB module with 50,000 procedures against
# "ctags -x --language-force=Basic" (when installed), "grep -c '^Sub'" and the plain-tools
# pipeline that does the same job (grep the headers, sort them without regard to case), and
# --show of the last procedure; reports peak memory with /usr/bin/time -v (when installed).
# Usage: run_bench.sh [FERN32] [WORKDIR]
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
FERN=${1:-${VBSUITE_BIN_DIR:-$HERE/../../build/bin}/fern32}
WORK=${2:-${TMPDIR:-/tmp}/fern32-bench}
RUNS=${RUNS:-5}
mkdir -p "$WORK"
FILE="$WORK/bench.bas"
if [ ! -s "$FILE" ] || [ ! -s "$WORK/last.txt" ]; then
    python3 "$HERE/gen_bas.py" "$FILE" >"$WORK/last.txt"
fi
LAST=$(cat "$WORK/last.txt")
SIZE=$(stat -c %s "$FILE")
[ -x "$FERN" ] || { echo "fern32 not found at $FERN" >&2; exit 1; }

# Best wall time of RUNS runs, in milliseconds.
best_ms() {
    best=""
    i=0
    while [ $i -lt "$RUNS" ]; do
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1 || true
        end=$(date +%s%N)
        t=$(( (end - start) / 1000000 ))
        if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
        i=$((i + 1))
    done
    echo "$best"
}

# Best CPU time (user + system) of RUNS runs, in milliseconds: steadier than wall time on a
# shared machine.
best_cpu_ms() {
    if [ ! -x /usr/bin/time ]; then echo "n/a"; return; fi
    best=""
    i=0
    while [ $i -lt "$RUNS" ]; do
        /usr/bin/time -f '%U %S' -o "$WORK/cpu" "$@" >/dev/null 2>&1 || true
        t=$(awk '{ printf "%d", ($1 + $2) * 1000 }' "$WORK/cpu")
        if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
        i=$((i + 1))
    done
    echo "$best"
}

# Medians of RUNS runs of two commands taken in turns, so a busy machine slows both alike:
# prints "MEDIAN_A MEDIAN_B" in milliseconds. The commands are strings for sh -c.
median_pair_ms() {
    a=$1 b=$2
    : >"$WORK/times-a"
    : >"$WORK/times-b"
    i=0
    while [ $i -lt "$RUNS" ]; do
        for which in a b; do
            if [ $which = a ]; then cmd=$a; else cmd=$b; fi
            start=$(date +%s%N)
            sh -c "$cmd" >/dev/null 2>&1 || true
            end=$(date +%s%N)
            echo $(( (end - start) / 1000000 )) >>"$WORK/times-$which"
        done
        i=$((i + 1))
    done
    echo "$(sort -n "$WORK/times-a" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')" \
         "$(sort -n "$WORK/times-b" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')"
}

peak_kb() {
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }'
    else
        echo "n/a"
    fi
}

echo "file: $FILE ($SIZE bytes, $(grep -c '' "$FILE") lines)"
echo "entries listed: $("$FERN" --list "$FILE" | wc -l)"
echo "last procedure: $LAST"
echo
FERN_LIST=$(best_ms "$FERN" --list "$FILE")
FERN_SHOW=$(best_ms "$FERN" --show "$FILE" "$LAST")
GREP=$(best_ms grep -c '^Sub' "$FILE")
FERN_LIST_CPU=$(best_cpu_ms "$FERN" --list "$FILE")
FERN_SHOW_CPU=$(best_cpu_ms "$FERN" --show "$FILE" "$LAST")
GREP_CPU=$(best_cpu_ms grep -c '^Sub' "$FILE")
printf '%-38s %8s %8s\n' "" "wall ms" "cpu ms"
printf '%-38s %8s %8s\n' "fern32 --list" "$FERN_LIST" "$FERN_LIST_CPU"
printf '%-38s %8s %8s\n' "fern32 --show (last procedure)" "$FERN_SHOW" "$FERN_SHOW_CPU"
printf '%-38s %8s %8s\n' "grep -c '^Sub'" "$GREP" "$GREP_CPU"
if command -v ctags >/dev/null 2>&1; then
    CTAGS=$(best_ms ctags -x --language-force=Basic "$FILE")
    CTAGS_CPU=$(best_cpu_ms ctags -x --language-force=Basic "$FILE")
    printf '%-38s %8s %8s\n' "ctags -x --language-force=Basic" "$CTAGS" "$CTAGS_CPU"
else
    CTAGS=""
    echo "ctags: not installed, skipped"
fi
echo
LIST_KB=$(peak_kb "$FERN" --list "$FILE")
SHOW_KB=$(peak_kb "$FERN" --show "$FILE" "$LAST")
echo "peak memory: --list ${LIST_KB} KB, --show ${SHOW_KB} KB (file $((SIZE / 1024)) KB, limit $((2 * SIZE / 1024)) KB)"
echo
[ "$GREP" -gt 0 ] || GREP=1
echo "fern32 --list / grep (wall): $(awk "BEGIN { printf \"%.2f\", $FERN_LIST / $GREP }") (target <= 3)"
case "$FERN_LIST_CPU$GREP_CPU" in
*n/a*) ;;
*) echo "fern32 --list / grep (cpu): $(awk "BEGIN { printf \"%.2f\", $FERN_LIST_CPU / ($GREP_CPU > 0 ? $GREP_CPU : 1) }")" ;;
esac
[ -n "$CTAGS" ] && echo "fern32 --list / ctags: $(awk "BEGIN { printf \"%.2f\", $FERN_LIST / ($CTAGS > 0 ? $CTAGS : 1) }") (target <= 1)"

# The same job done by plain tools: the header lines, sorted without regard to case.
PIPE="grep -i -E '^(private )?(sub|function)' '$FILE' | LC_ALL=C sort -f"
set -- $(median_pair_ms "'$FERN' --list '$FILE'" "$PIPE")
echo
echo "medians of $RUNS runs taken in turns (wall ms):"
printf '%-38s %8s\n' "fern32 --list" "$1"
printf '%-38s %8s\n' "grep -i -E ... | LC_ALL=C sort -f" "$2"
echo "fern32 --list / grep|sort: $(awk "BEGIN { printf \"%.2f\", $1 / ($2 > 0 ? $2 : 1) }") (target <= 1.0)"
echo "fern32 --show last / --list: $(awk "BEGIN { printf \"%.2f\", $FERN_SHOW / ($FERN_LIST > 0 ? $FERN_LIST : 1) }") (one scan to list, one to find the header)"
