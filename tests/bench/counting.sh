#!/usr/bin/env bash
# Counting a generated tree of 100,000 files in 5,000 folders: the data selection page's
# counting code against the plainest fast walk of the system (one thread, basic large-fetch
# listings where the system has them), both on the same simulated PC in one run, in turns;
# medians. A second line compares with find(1) on the host, for orientation only.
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
lines=$(TESSARO_PC=$pc "$REPO/scripts/wine-run" "$exe" 'C:\bench-counting' 7 2>/dev/null | tr -d '\r')
ours_line=$(grep '^ours ' <<<"$lines")
base_line=$(grep '^baseline ' <<<"$lines")
ours_files=$(awk '{print $3}' <<<"$ours_line")
ours_seconds=$(awk '{print $5}' <<<"$ours_line")
win_files=$(awk '{print $3}' <<<"$base_line")
win_seconds=$(awk '{print $5}' <<<"$base_line")
# The tree also holds the marker file; the program counts it like any file.
[ -n "$ours_files" ] && [ "$ours_files" -ge 100000 ] || { log "the count found ${ours_files:-no} files"; exit 1; }
[ "$win_files" = "$ours_files" ] || { log "the walks disagree: $ours_files against $win_files files"; exit 1; }

best=""
for _ in 1 2 3; do
    start=$(date +%s.%N)
    base_files=$(find "$tree" -type f -printf '%s\n' | wc -l)
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
done
python3 - "$ours_files" "$ours_seconds" "$win_files" "$win_seconds" "$base_files" "$best" <<'PY'
import sys
of, os_, wf, ws, bf, bs = (int(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]),
                           int(sys.argv[5]), float(sys.argv[6]))
rate = lambda files, seconds: files / seconds if seconds > 0 else float("inf")
ours, win, native = rate(of, os_), rate(wf, ws), rate(bf, bs)
print("bench counting: ours %d files/s, baseline %d files/s, ratio %.2f" % (ours, win, ours / win))
print("bench counting-native: ours %d files/s, baseline %d files/s, ratio %.2f" % (ours, native, ours / native))
PY
