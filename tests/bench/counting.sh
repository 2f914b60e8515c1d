#!/usr/bin/env bash
# Counting a generated tree of 100,000 files in 5,000 folders: the data selection page's
# counting code under Wine against find(1) over the same tree, in one run.
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
pc=unit
"$REPO/scripts/build" >/dev/null; sleep 3
[ -d "$(prefix_dir "$pc")" ] || "$REPO/scripts/setup"

tree="$(prefix_dir "$pc")/drive_c/bench-counting"
if [ ! -f "$tree/.complete" ]; then
    log "generating $tree (100,000 files in 5,000 folders)"
    rm -rf "$tree"
    python3 - "$tree" <<'PY'
import os, sys
root = sys.argv[1]
for d in range(5000):
    folder = os.path.join(root, "d%02d" % (d // 100), "f%04d" % d)
    os.makedirs(folder, exist_ok=True)
    for f in range(20):
        with open(os.path.join(folder, "file%02d.dat" % f), "wb") as out:
            out.write(b"x" * ((d * 20 + f) % 512))
open(os.path.join(root, ".complete"), "w").close()
PY
fi
exe="$(run_build_dir)/tests/bench/counting_bench.exe"
# A first run starts the simulated PC (its server and services) and fills the caches; the
# measured run follows while the PC is up, as the wizard's count would find it.
TESSARO_PC=$pc "$REPO/scripts/wine-run" "$exe" 'C:\bench-counting' 1 >/dev/null 2>&1 || true
sleep 2
ours_line=$(TESSARO_PC=$pc "$REPO/scripts/wine-run" "$exe" 'C:\bench-counting' 5 2>/dev/null | tr -d '\r' | grep '^files ')
ours_files=$(awk '{print $2}' <<<"$ours_line")
ours_seconds=$(awk '{print $6}' <<<"$ours_line")
# The tree also holds the marker file; the program counts it like any file.
[ "$ours_files" -ge 100000 ] || { log "the count found $ours_files files"; exit 1; }

best=""
for _ in 1 2 3; do
    start=$(date +%s.%N)
    base_files=$(find "$tree" -type f -printf '%s\n' | wc -l)
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
done
python3 - "$ours_files" "$ours_seconds" "$base_files" "$best" <<'PY'
import sys
of, os_, bf, bs = int(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
ours = of / os_ if os_ > 0 else float("inf")
base = bf / bs if bs > 0 else float("inf")
print("bench counting: ours %d files/s, baseline %d files/s, ratio %.2f" % (ours, base, ours / base))
PY
