# Two simulated PCs joined by a network link, for the session tests and the stream benchmark.
# Source after scripts/common.sh with TREE set to the build tree. The PCs, their namespaces
# and the link carry the names of this work (i10...) so nothing else collides with them.
NET_SEND=i10send
NET_RECV=i10recv
NET_SEND_IF=i10vs
NET_RECV_IF=i10vr
NET_SEND_ADDR=10.210.10.1
NET_RECV_ADDR=10.210.10.2
WORK=$(mktemp -d /tmp/i10-net.XXXXXX)
SEND_PID=""
RECV_PID=""

# A PC of its own: a copy of the ready-made 64-bit test PC.
net_make_pc() {
    local pc=$1 dir
    dir=$(prefix_dir "$pc")
    if [ ! -f "$dir/.tessaro-ready-2" ]; then
        rm -rf "$dir"
        cp -a "$(prefix_dir pc1)" "$dir" || return 1
    fi
    mkdir -p "$WINE_ROOT/home-$pc"
    # The program folder: the build's, with the session host beside the wizard.
    mkdir -p "$dir/drive_c/tessaro"
    cp -a "$TREE/dist/." "$dir/drive_c/tessaro/"
    cp "$TREE/tests/e2e/session_host.exe" "$dir/drive_c/tessaro/"
    [ ! -f "$TREE/tests/bench/stream_pair.exe" ] || cp "$TREE/tests/bench/stream_pair.exe" "$dir/drive_c/tessaro/"
}

net_pcs_up() {
    net_make_pc "$NET_SEND" && net_make_pc "$NET_RECV" || return 1
    local ns_send ns_recv
    ns_send=$(pc_netns "$NET_SEND")
    ns_recv=$(pc_netns "$NET_RECV")
    ip -n "$ns_send" link del "$NET_SEND_IF" 2>/dev/null
    ip link add "$NET_SEND_IF" netns "$ns_send" type veth peer name "$NET_RECV_IF" netns "$ns_recv" || return 1
    ip -n "$ns_send" addr add "$NET_SEND_ADDR/24" dev "$NET_SEND_IF"
    ip -n "$ns_recv" addr add "$NET_RECV_ADDR/24" dev "$NET_RECV_IF"
    ip -n "$ns_send" link set "$NET_SEND_IF" up
    ip -n "$ns_recv" link set "$NET_RECV_IF" up
    ensure_display
}

net_pcs_down() {
    stop_receiver
    stop_sender
    ip -n "tessaro-$NET_SEND" link del "$NET_SEND_IF" 2>/dev/null
    ip netns del "tessaro-$NET_SEND" 2>/dev/null
    ip netns del "tessaro-$NET_RECV" 2>/dev/null
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}

# Slows the link down (for cutting a transfer in the middle), e.g. "200mbit".
limit_link() {
    ip netns exec "tessaro-$NET_SEND" tc qdisc replace dev "$NET_SEND_IF" root tbf rate "$1" burst 256kb latency 400ms
}

start_sender() {  # log file; waits until the sending PC listens
    SEND_LOG=$1
    with_pc "$NET_SEND" "$WINE" 'C:\tessaro\session_host.exe' send 'C:\users\Public\i10data' >"$1" 2>/dev/null &
    SEND_PID=$!
    for _ in $(seq 600); do
        grep -aq '^LISTENING' "$1" 2>/dev/null && return 0
        kill -0 "$SEND_PID" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# The transfer key the sending PC shows now (its host prints what its page would show).
shown_key() { grep -a '^KEY ' "$SEND_LOG" 2>/dev/null | tail -n 1 | tr -d '\r' | cut -d' ' -f2-; }

start_receiver() {  # log file, answer to the RESUME question (yes / no), [quick]; types the shown key
    with_pc "$NET_RECV" "$WINE" 'C:\tessaro\session_host.exe' receive "${RECV_TARGET:-$NET_SEND_ADDR}" "$(shown_key)" "$2" ${3:-} >"$1" 2>/dev/null &
    RECV_PID=$!
}

# Waits for a process for at most the seconds given; false when it had to be stopped.
wait_for() {
    local pid=$1 seconds=$2
    for _ in $(seq $((seconds * 10))); do
        kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
        sleep 0.1
    done
    return 1
}

run_receiver() {  # log file, seconds, answer, [quick]
    start_receiver "$1" "$3" "${4:-}"
    wait_for "$RECV_PID" "$2" || { echo "receiving PC timed out"; stop_receiver; }
    RECV_PID=""
}

wait_sender() {  # seconds
    [ -n "$SEND_PID" ] || return 0
    wait_for "$SEND_PID" "$1" || { echo "sending PC timed out"; stop_sender; }
    SEND_PID=""
}

stop_receiver() {
    with_pc "$NET_RECV" wineserver -k 2>/dev/null
    [ -n "$RECV_PID" ] && wait "$RECV_PID" 2>/dev/null
    RECV_PID=""
}

stop_sender() {
    with_pc "$NET_SEND" wineserver -k 2>/dev/null
    [ -n "$SEND_PID" ] && wait "$SEND_PID" 2>/dev/null
    SEND_PID=""
}
