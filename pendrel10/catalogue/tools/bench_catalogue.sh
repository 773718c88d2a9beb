#!/usr/bin/env bash
# Times the whole catalogue build (pendrel10_catgen over every source) and the reading of the six
# list views the API window opens, each in name order. Not part of the tests.
#     bash pendrel10/catalogue/tools/bench_catalogue.sh [BUILD_DIR] [ROUNDS]
# Expect a few seconds at most for the build and a small fraction of a second for each view.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
catalogue=$(dirname "$here")
build=${1:-$catalogue/../../build}
rounds=${2:-5}
catgen=$build/tools/pendrel10_catgen
[ -x "$catgen" ] || { echo "no $catgen: build the target pendrel10_catgen first" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

python3 - "$catgen" "$catalogue" "$out/pendrel10.dat" "$rounds" <<'PY'
import glob, os, sqlite3, subprocess, sys, time
catgen, catalogue, dat, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
sources = sorted(glob.glob(os.path.join(catalogue, "*.cat")))
times = []
for _ in range(rounds):
    t = time.perf_counter()
    subprocess.run([catgen, dat, os.path.join(catalogue, "schema.sql")] + sources, check=True)
    times.append(time.perf_counter() - t)
print("catalogue build      %.3f s (best of %d)" % (min(times), rounds))
for view in ("APIlstdeclares", "APIlstConstantes", "APIlstTypes",
             "APIlstdeclares64", "APIlstConstantes64", "APIlstTypes64"):
    times = []
    for _ in range(rounds):
        db = sqlite3.connect(dat)
        t = time.perf_counter()
        rows = db.execute("SELECT ID, Name FROM %s" % view).fetchall()
        times.append(time.perf_counter() - t)
        db.close()
    print("%-20s %.4f s, %d rows (best of %d)" % (view, min(times), len(rows), rounds))
PY
