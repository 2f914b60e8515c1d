#!/usr/bin/env bash
# Stream benchmark: a real sending session and a real receiving session in two network
# namespaces joined by a veth link move a store of STORE_MB (default 1024) megabytes. Ours runs
# inside the secure channel (every block and piece read, sealed and sent, the key typed as
# shown). Beside it, over the same link:
#   the baseline: the smallest plain Win32 pair with the same plan (read a 51200-byte piece,
#     send it), so the ratio is what the channel costs;
#   the kernel plan: the same pair handing each piece to TransmitFile, as the plain session did;
#   a plain Linux TCP copy (the link's ceiling).
# Then ours and the baseline again on the link limited to a wired gigabit LAN.
# Also the receiving session's peak working set, with a small and with the big store. The
# machine is shared, so the contenders run ROUNDS times (default 5) in turn; the printed ratio
# is the median of the rounds' ratios, the speeds are the median runs.
set -uo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
TREE=${1:-$(run_build_dir)}
STORE_MB=${STORE_MB:-1024}
ROUNDS=${ROUNDS:-5}
SMALL_MB=${SMALL_MB:-256}
source "$(dirname "$0")/../e2e/net_pcs.sh"
fail() { echo "bench stream: FAILED: $*"; exit 1; }

net_pcs_up || fail "could not set up the two PCs"
trap net_pcs_down EXIT
SEND_DIR=$(prefix_dir "$NET_SEND")/drive_c
RECV_DIR=$(prefix_dir "$NET_RECV")/drive_c
PAIR_PORT=20102
LINUX_PORT=20103

# A store that a capture would have left: the file and a successful capture result.
make_store() {  # megabytes
    mkdir -p "$SEND_DIR/tessaro/USMT" "$SEND_DIR/users/Public/i10data"
    head -c $(($1 * 1024 * 1024)) /dev/urandom >"$SEND_DIR/tessaro/USMT/USMT.MIG"
    printf '2026-01-01, 10:00:00, errorCode, 0\r\n' >"$SEND_DIR/tessaro/progress.txt"
}
# Before each run: nothing left of the previous one, and no write-back of it still under way.
clean_receiver() {
    rm -rf "$RECV_DIR/tessaro/USMT" "$RECV_DIR/tessaro/pair.bin" "$RECV_DIR/linux.bin"
    sync
}
mbps() { awk -v b="$1" -v ms="$2" 'BEGIN { printf "%.1f", (b / 1048576) / (ms / 1000) }'; }
step_ms() { grep -a "^STEP $2 " "$1" | sed 's/.*t=//' | tr -d '\r' | head -n 1; }

# Ours: bytes, milliseconds and the receiving peak working set in "bytes ms peak".
run_ours() {
    clean_receiver
    start_sender "$WORK/ours-send.log" || { echo "the sending PC did not listen" >&2; return 1; }
    run_receiver "$WORK/ours-recv.log" 900 no quick
    stop_sender
    local t0 t1 peak size
    t0=$(step_ms "$WORK/ours-recv.log" 338)
    t1=$(step_ms "$WORK/ours-recv.log" 339)
    peak=$(grep -a '^PEAK' "$WORK/ours-recv.log" | head -n 1 | cut -d' ' -f2 | tr -d '\r')
    size=$(stat -c %s "$SEND_DIR/tessaro/USMT/USMT.MIG")
    if [ -z "$t0" ] || [ -z "$t1" ] || [ -z "$peak" ]; then
        # Both PCs' logs are kept for a look; the caller sees no figures and stops.
        mkdir -p "$BUILD/bench-stream-failed"
        cp "$WORK/ours-send.log" "$WORK/ours-recv.log" "$BUILD/bench-stream-failed/"
        echo "the session did not carry the store: logs in $BUILD/bench-stream-failed" >&2
        return 1
    fi
    echo "$size $((t1 - t0)) $peak"
}
number() { [[ "${1:-}" =~ ^[0-9]+$ ]]; }

make_store "$SMALL_MB"
read -r _ _ small_peak < <(run_ours)
number "${small_peak:-}" || fail "the session did not carry the small store"
make_store "$STORE_MB"
size=$(stat -c %s "$SEND_DIR/tessaro/USMT/USMT.MIG")

run_pair() {  # send|send-kernel; prints milliseconds
    clean_receiver
    with_pc "$NET_SEND" "$WINE" 'C:\tessaro\stream_pair.exe' "$1" 'C:\tessaro\USMT\USMT.MIG' $PAIR_PORT >"$WORK/pair-send.log" 2>/dev/null &
    SEND_PID=$!
    for _ in $(seq 300); do grep -aq LISTENING "$WORK/pair-send.log" && break; sleep 0.1; done
    with_pc "$NET_RECV" "$WINE" 'C:\tessaro\stream_pair.exe' receive "$NET_SEND_ADDR" $PAIR_PORT 'C:\tessaro\pair.bin' >"$WORK/pair-recv.log" 2>/dev/null
    wait_sender 60 >/dev/null
    local bytes ms
    read -r _ bytes ms < <(grep -a '^PAIR' "$WORK/pair-recv.log" | tr -d '\r')
    [ "${bytes:-0}" = "$size" ] || { echo "the $1 pair did not carry the store" >&2; return 1; }
    echo "$ms"
}

run_linux() {  # prints milliseconds: a plain Linux TCP copy, straight to disk as well
    clean_receiver
    ip netns exec "tessaro-$NET_RECV" python3 - "$LINUX_PORT" "$RECV_DIR/linux.bin" >"$WORK/linux.log" <<'PY' &
import socket, sys, time
srv = socket.socket(); srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("0.0.0.0", int(sys.argv[1]))); srv.listen(1)
print("LISTENING", flush=True)
conn, _ = srv.accept(); start = time.monotonic(); total = 0
buf = bytearray(40960); view = memoryview(buf)
with open(sys.argv[2], "wb", buffering=0) as out:
    while True:
        n = conn.recv_into(buf)
        if not n: break
        out.write(view[:n]); total += n
print("LINUX", total, int((time.monotonic() - start) * 1000), flush=True)
PY
    local pid=$! bytes ms
    for _ in $(seq 100); do grep -aq LISTENING "$WORK/linux.log" && break; sleep 0.1; done
    ip netns exec "tessaro-$NET_SEND" python3 - "$NET_RECV_ADDR" "$LINUX_PORT" "$SEND_DIR/tessaro/USMT/USMT.MIG" <<'PY'
import os, socket, sys
s = socket.create_connection((sys.argv[1], int(sys.argv[2])))
with open(sys.argv[3], "rb") as f:
    size = os.fstat(f.fileno()).st_size; sent = 0
    while sent < size:
        sent += os.sendfile(s.fileno(), f.fileno(), sent, size - sent)
s.close()
PY
    wait "$pid"
    read -r _ bytes ms < <(grep -a '^LINUX' "$WORK/linux.log")
    [ "${bytes:-0}" = "$size" ] || { echo "the Linux copy did not carry the store" >&2; return 1; }
    echo "$ms"
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ours_runs=() pair_runs=() kernel_runs=() linux_runs=() ratios=() kernel_ratios=() big_peak=0
ratio() { awk -v base="$1" -v o="$2" 'BEGIN { printf "%.4f", base / o }'; }  # time ratio = speed ratio
for round in $(seq "$ROUNDS"); do
    read -r _ ms peak < <(run_ours)
    number "${ms:-}" && number "${peak:-}" || fail "the session did not carry the store"
    ours_runs+=("$ms")
    [ "$peak" -gt "$big_peak" ] && big_peak=$peak
    ms=$(run_pair send) && number "$ms" || fail "the same-plan pair did not carry the store"
    pair_runs+=("$ms")
    ms=$(run_pair send-kernel) && number "$ms" || fail "the kernel-plan pair did not carry the store"
    kernel_runs+=("$ms")
    ms=$(run_linux) && number "$ms" || fail "the Linux copy did not carry the store"
    linux_runs+=("$ms")
    ratios+=("$(ratio "${pair_runs[-1]}" "${ours_runs[-1]}")")
    kernel_ratios+=("$(ratio "${kernel_runs[-1]}" "${ours_runs[-1]}")")
    echo "round $round: ours ${ours_runs[-1]} ms, same plan ${pair_runs[-1]} ms, kernel plan ${kernel_runs[-1]} ms, link ${linux_runs[-1]} ms" >&2
done
ours_ms=$(median "${ours_runs[@]}")
pair_ms=$(median "${pair_runs[@]}")
kernel_ms=$(median "${kernel_runs[@]}")
linux_ms=$(median "${linux_runs[@]}")

# The same two on a link limited to a wired gigabit LAN (GIGABIT_RATE), as between two real PCs:
# there each PC has its own processor, so the link, not the sealing, sets the pace. Here both
# PCs share this machine's processors, which the unlimited rounds above are bound by.
limit_link "${GIGABIT_RATE:-1gbit}"
giga_ours=() giga_pair=() giga_ratios=()
for round in $(seq "$ROUNDS"); do
    read -r _ ms _ < <(run_ours)
    number "${ms:-}" || fail "the session did not carry the store on the limited link"
    giga_ours+=("$ms")
    ms=$(run_pair send) && number "$ms" || fail "the same-plan pair did not carry the store on the limited link"
    giga_pair+=("$ms")
    giga_ratios+=("$(ratio "${giga_pair[-1]}" "${giga_ours[-1]}")")
    echo "gigabit round $round: ours ${giga_ours[-1]} ms, same plan ${giga_pair[-1]} ms" >&2
done
clean_receiver

ours=$(mbps "$size" "$ours_ms")
pair=$(mbps "$size" "$pair_ms")
kernel=$(mbps "$size" "$kernel_ms")
link=$(mbps "$size" "$linux_ms")
median_ratio() { awk -v r="$(median "$@")" 'BEGIN { printf "%.2f", r }'; }
echo "bench stream: ours $ours MB/s, baseline $pair MB/s, ratio $(median_ratio "${ratios[@]}")"
echo "bench stream-gigabit: ours $(mbps "$size" "$(median "${giga_ours[@]}")") MB/s, baseline $(mbps "$size" "$(median "${giga_pair[@]}")") MB/s, ratio $(median_ratio "${giga_ratios[@]}")"
echo "bench stream-kernel: ours $ours MB/s, baseline $kernel MB/s, ratio $(median_ratio "${kernel_ratios[@]}")"
echo "bench stream-link: ours $ours MB/s, baseline $link MB/s, ratio $(awk -v a="$ours" -v b="$link" 'BEGIN { printf "%.2f", a / b }')"
echo "bench stream-memory: receiving peak working set $((big_peak / 1048576)) MB (store $((size / 1048576)) MB; with a $SMALL_MB MB store: $((small_peak / 1048576)) MB)"
