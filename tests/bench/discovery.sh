#!/usr/bin/env bash
# The receiving PC's subnet search on a /24 whose other addresses are silent, with the sending
# PC 1, 50 and 200 addresses away in the search order, timed from the start of the search to
# the found PC; beside it the plain search that probes one address per wait, on the same link.
# Ratio: ours / baseline time (lower is better).
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
"$REPO/scripts/build" >/dev/null

bench_discovery() {
    local recv=i11brecv send=i11bsend own=10.77.11.100 exe out ms
    make_prefix "$recv" win64
    ln -sfn "$BUILD" "$(prefix_dir "$recv")/dosdevices/b:"
    drop_pc_netns "$recv"; drop_pc_netns "$send"
    trap 'kill "${listener:-}" 2>/dev/null; drop_pc_netns '"$recv"'; drop_pc_netns '"$send"'' RETURN
    link_pcs "$recv" "$own/24" "$send" "10.77.11.99/24"
    # The sending PC: something that accepts on the session port, as its listening socket does.
    ip netns exec "$(pc_netns "$send")" python3 -c '
import socket
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("0.0.0.0", 20101)); s.listen(50)
while True:
    c, _ = s.accept(); c.close()' &
    listener=$!
    exe="B:\\$(realpath --relative-to="$BUILD" "$(run_build_dir)")\\tests\\bench\\discovery_bench.exe"
    exe=${exe//\//\\}; exe=${exe//\\.\\/\\}
    search() {  # batch size -> milliseconds, or fails
        ip -n "$(pc_netns "$recv")" neigh flush all 2>/dev/null || true
        out=$(with_pc "$recv" "$WINE" "$exe" "$1" 2>/dev/null | tr -d '\r')
        case "$out" in "found $sender in "*) ;; *) log "search with batch $1: $out"; return 1 ;; esac
        ms=${out##* in }; ms=${ms% ms}; echo "$ms"
    }
    # The own address .100 searches .99, .101, .98, .102, ...: place the sender at position N.
    local n k sender ours base1="" per_silent=""
    with_pc "$recv" "$WINE" "$exe" 256 >/dev/null 2>&1 || true  # start the PC once
    for n in 1 50 200; do
        k=$(( (n + 1) / 2 ))
        if [ $((n % 2)) = 1 ]; then sender=10.77.11.$((100 - k)); else sender=10.77.11.$((100 + k)); fi
        ip -n "$(pc_netns "$send")" addr flush dev "v-$send"
        ip -n "$(pc_netns "$send")" addr add "$sender/24" dev "v-$send"
        ours=$(search 256)
        local baseline note=""
        if [ "$n" = 200 ]; then
            baseline=$(awk -v b="$base1" -v p="$per_silent" 'BEGIN { printf "%.1f", b + 199 * p }')
            note=" (baseline computed: 199 silent addresses at the measured time per silent address)"
        else
            baseline=$(search 1)
            if [ "$n" = 1 ]; then base1=$baseline; else per_silent=$(awk -v b="$base1" -v t="$baseline" 'BEGIN { print (t - b) / 49 }'); fi
        fi
        awk -v n="$n" -v o="$ours" -v b="$baseline" -v note="$note" \
            'BEGIN { printf "bench discovery-%d: ours %.3f s, baseline %.3f s, ratio %.3f%s\n", n, o / 1000, b / 1000, (b > 0 ? o / b : 0), note }'
    done
}

bench_discovery
