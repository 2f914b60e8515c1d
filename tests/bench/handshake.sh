#!/usr/bin/env bash
# Time from connect to the first protected block (the key exchange and one sealed 256-byte
# block) against the same connect and block in clear, over loopback in the unit-test PC; the
# two alternate, and each is the median of the rounds. Ratio: ours / baseline time.
set -uo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
TREE=${1:-$(run_build_dir)}
out=$("$REPO/scripts/wine-run" "$TREE/tests/bench/handshake_bench.exe" "${HANDSHAKE_ROUNDS:-51}" 2>/dev/null | tr -d '\r')
case "$out" in
    "secure "*) ;;
    *) log "handshake_bench: $out"; exit 1 ;;
esac
read -r _ ours _ base <<<"$out"
awk -v o="$ours" -v b="$base" \
    'BEGIN { printf "bench handshake: ours %.2f ms, baseline %.2f ms, ratio %.2f\n", o, b, (b > 0 ? o / b : 0) }'
