#!/bin/sh
# Times "pendrel10 --dbmakenew nwind.mdb" against "mdb-schema nwind.mdb" (package mdbtools), both
# whole commands, in one run, interleaved so a busy machine slows both alike. Reports the best and
# the median wall time of RUNS runs each; fails when pendrel10's median is slower. For reference it
# also times "pendrel10 --help", the program's start-up alone (loading Qt), which the comparison
# cannot take away, and the reader program that pendrel10 starts, alone on the same file (it too
# must be no slower than mdb-schema). Then it times the refusal of two damaged files of
# tests/data/access: runaway.mdb, on which libmdb's own property decoding would run away, and
# endless-indexes.mdb, on which libmdb runs away until the reader program's limits end it; each
# must be refused within 2 s (median of RUNAWAY_RUNS).
# Build with the bench preset first (Release): cmake --preset bench && cmake --build --preset bench
# Usage: dbmakenew_bench.sh [PENDREL10] [DATABASE]
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
PENDREL=${1:-${VBSUITE_BIN_DIR:-$HERE/../../build-bench/bin}/pendrel10}
DB=${2:-$HERE/../../tests/data/access/nwind.mdb}
RUNS=${RUNS:-21}
RUNAWAY_RUNS=${RUNAWAY_RUNS:-5}
[ -x "$PENDREL" ] || { echo "pendrel10 not found at $PENDREL" >&2; exit 1; }
READER=$(dirname "$PENDREL")/vbsuite-access-reader
[ -x "$READER" ] || { echo "vbsuite-access-reader not found at $READER" >&2; exit 1; }
command -v mdb-schema >/dev/null || { echo "mdb-schema not found (apt-get install mdbtools)" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

elapsed_us() {
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    echo $(( (end - start) / 1000 ))
}

i=0
while [ $i -lt "$RUNS" ]; do
    elapsed_us "$PENDREL" --dbmakenew "$DB" >>"$WORK/pendrel"
    elapsed_us mdb-schema "$DB" >>"$WORK/mdbschema"
    elapsed_us "$PENDREL" --help >>"$WORK/startup"
    elapsed_us "$READER" "$DB" >>"$WORK/reader"
    i=$((i + 1))
done

stats() { # best and median, in milliseconds
    sort -n "$1" | awk '{ v[NR] = $1 } END { printf "%.1f %.1f", v[1] / 1000, v[int((NR + 1) / 2)] / 1000 }'
}
set -- $(stats "$WORK/pendrel")
p_best=$1 p_median=$2
set -- $(stats "$WORK/mdbschema")
m_best=$1 m_median=$2
printf '%-42s best %8s ms   median %8s ms\n' "pendrel10 --dbmakenew $(basename "$DB")" "$p_best" "$p_median"
printf '%-42s best %8s ms   median %8s ms\n' "mdb-schema $(basename "$DB")" "$m_best" "$m_median"
set -- $(stats "$WORK/startup")
printf '%-42s best %8s ms   median %8s ms\n' "pendrel10 --help (start-up)" "$1" "$2"
set -- $(stats "$WORK/reader")
r_reader=$2
printf '%-42s best %8s ms   median %8s ms\n' "vbsuite-access-reader $(basename "$DB")" "$1" "$2"

refusals=
for damaged in runaway.mdb endless-indexes.mdb; do
    i=0
    while [ $i -lt "$RUNAWAY_RUNS" ]; do
        elapsed_us "$PENDREL" --dbmakenew "$HERE/../../tests/data/access/$damaged" >>"$WORK/$damaged"
        i=$((i + 1))
    done
    set -- $(stats "$WORK/$damaged")
    refusals="$refusals $damaged:$2"
    printf '%-42s best %8s ms   median %8s ms   worst %8s ms\n' "pendrel10 --dbmakenew $damaged" "$1" "$2" \
        "$(sort -n "$WORK/$damaged" | tail -1 | awk '{ printf "%.1f", $1 / 1000 }')"
done

status=0
awk -v p="$p_median" -v m="$m_median" 'BEGIN { if (p > m) { print "SLOWER than mdb-schema"; exit 1 } print "ok: no slower than mdb-schema" }' || status=1
awk -v p="$r_reader" -v m="$m_median" 'BEGIN { if (p > m) { print "reader SLOWER than mdb-schema"; exit 1 } print "ok: the reader no slower than mdb-schema" }' || status=1
for refusal in $refusals; do
    awk -v f="${refusal%%:*}" -v r="${refusal#*:}" \
        'BEGIN { if (r > 2000) { print f " refused too slowly"; exit 1 } print "ok: " f " refused within 2 s" }' || status=1
done
exit $status
