#!/usr/bin/env bash
# Two PCs on a network link run whole sessions with the migration-tool stand-in:
#   1. a fresh capture of more than 200 MB goes across and is applied byte for byte;
#   2. the connection is cut at about half of the store; the receiving PC starts again,
#      resumes 1024 bytes before the end of what it holds and ends with the same store;
#   3. the same with a corrupted local store: the check ends the run with 226, nothing applied;
#   4. misbehaving peers on either side (probes, garbage, a second connection, bad names and
#      sizes, connections cut mid-block and mid-file) end the session as they should, write
#      nothing outside the program folder, and never disturb a running session; they speak
#      inside the secure channel with the key the other side shows;
#   5. a PC without the key (the whole session in plain text, then wrong keys) gets no byte of
#      any file, starts nothing, and after three tries the sending PC shows a new key.
# The receiving host types the key the sending host shows; the whole session is watched on the
# wire, where a marker text of a carried file must never appear.
# Arguments: the build tree (default build/), then the parts to run (default "session fault bad").
set -uo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
TREE=${1:-$BUILD}
PARTS=${2:-session fault bad}
PEER="$(cd "$(dirname "$0")" && pwd)/net_peer.py"
source "$(dirname "$0")/net_pcs.sh"

DATA_MB=${DATA_MB:-210}
# The data folder below C:\users\Public (Linux path relative to drive_c, and as Windows sees it).
DATA=users/Public/i10data
fail() { echo "FAIL: $*"; exit 1; }

net_pcs_up || fail "could not set up the two PCs"
trap net_pcs_down EXIT

SEND_DIR=$(prefix_dir "$NET_SEND")/drive_c
RECV_DIR=$(prefix_dir "$NET_RECV")/drive_c

# The sending PC's data: one big file of noise and a few small ones.
rm -rf "$SEND_DIR/$DATA" "$RECV_DIR/$DATA"
mkdir -p "$SEND_DIR/$DATA/sub"
head -c $((DATA_MB * 1024 * 1024)) /dev/urandom >"$SEND_DIR/$DATA/big.bin"
echo "hello" >"$SEND_DIR/$DATA/hello.txt"
# A text that must never be seen on the wire.
MARKER="tessaro-wire-marker-$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')"
echo "$MARKER $MARKER" >"$SEND_DIR/$DATA/marker.txt"
head -c 70000 /dev/urandom >"$SEND_DIR/$DATA/sub/photo.jpg"
: >"$SEND_DIR/$DATA/sub/empty.dat"

store_line() { grep -a '^STORE' "$1" | tail -n 1 | tr -d '\r'; }
applied_same() { diff -r "$SEND_DIR/$DATA" "$RECV_DIR/$DATA" >/dev/null; }
clean_receiver() {
    rm -rf "$RECV_DIR/$DATA" "$RECV_DIR/tessaro/USMT" "$RECV_DIR/tessaro/progress_load.txt" \
           "$RECV_DIR/tessaro/Applist.ini" "$RECV_DIR/tessaro/JXQ_LOG.txt"
}

if [[ " $PARTS " == *" session "* ]]; then
    echo "== whole session"
    rm -rf "$SEND_DIR/tessaro/USMT"
    clean_receiver
    ip netns exec "tessaro-$NET_RECV" python3 "$(dirname "$PEER")/wire_capture.py" "$NET_RECV_IF" "$MARKER" \
        >"$WORK/wire1.log" 2>&1 &
    wire_pid=$!
    for _ in $(seq 100); do grep -aq CAPTURING "$WORK/wire1.log" 2>/dev/null && break; sleep 0.1; done
    start_sender "$WORK/send1.log" || fail "sending PC did not listen"
    grep -aqE '^KEY [0-9]{3} [0-9]{3}' "$WORK/send1.log" || fail "the sending PC shows no transfer key"
    run_receiver "$WORK/recv1.log" 600 no
    wait_sender 120
    kill -TERM "$wire_pid"; wait "$wire_pid"
    # A second watch sees one plain datagram with the marker: the watch would see it.
    ip netns exec "tessaro-$NET_RECV" python3 "$(dirname "$PEER")/wire_capture.py" "$NET_RECV_IF" "$MARKER" \
        >"$WORK/wire0.log" 2>&1 &
    wire_pid=$!
    for _ in $(seq 100); do grep -aq CAPTURING "$WORK/wire0.log" 2>/dev/null && break; sleep 0.1; done
    ip netns exec "tessaro-$NET_RECV" python3 -c 'import socket,sys; socket.socket(socket.AF_INET, socket.SOCK_DGRAM).sendto(sys.argv[1].encode(), (sys.argv[2], 9))' \
        "$MARKER" "$NET_SEND_ADDR"
    sleep 1
    kill -TERM "$wire_pid"; wait "$wire_pid"
    sed 's/^/  control: /' "$WORK/wire0.log"
    cat "$WORK/wire1.log" | sed 's/^/  wire: /'
    cat "$WORK/recv1.log" "$WORK/send1.log" | tr -d '\r' | sed 's/^/  /'
    grep -aq '^END 225' "$WORK/recv1.log" || fail "receiving PC did not finish"
    grep -aq '^PAGE 340' "$WORK/send1.log" || fail "sending PC did not finish"
    [ "$(store_line "$WORK/recv1.log")" = "$(store_line "$WORK/send1.log")" ] || fail "stores differ"
    size=$(store_line "$WORK/recv1.log" | cut -d' ' -f2)
    [ "$size" -ge $((200 * 1024 * 1024)) ] || fail "store of $size bytes is too small"
    applied_same || fail "applied data differs"
    read -r _ _ _ wire_bytes _ wire_marked < <(grep -a '^FRAMES' "$WORK/wire1.log")
    read -r _ _ _ _ _ control_marked < <(grep -a '^FRAMES' "$WORK/wire0.log")
    [ "${control_marked:-0}" -ge 1 ] || fail "the watch did not see the marker sent in plain"
    [ "${wire_marked:-x}" = 0 ] || fail "the marker was seen on the wire ${wire_marked:-?} times during the session"
    [ "${wire_bytes:-0}" -ge $((size / 2)) ] || fail "the watch saw only ${wire_bytes:-0} bytes of the session"
    tr -d '\0' <"$RECV_DIR/tessaro/PCInfo.txt" | grep -aq 'FILESNUM=' || fail "PCInfo.txt has no FILESNUM"
    cmp -s "$SEND_DIR/tessaro/Applist.ini" "$RECV_DIR/tessaro/Applist.ini" || fail "Applist.ini did not arrive"
    [ ! -e "$RECV_DIR/tessaro/USMT/USMT.MIG" ] || fail "the receiving PC kept its store after the apply"
    echo "session: ok ($size bytes)"
fi

# Starts a receiving PC, cuts it off once its store holds half of the sending PC's store.
cut_at_half() {
    local log=$1 total half got
    total=$(stat -c %s "$SEND_DIR/tessaro/USMT/USMT.MIG")
    half=$((total / 2))
    start_receiver "$log" no
    for _ in $(seq 6000); do
        got=$(stat -c %s "$RECV_DIR/tessaro/USMT/USMT.MIG" 2>/dev/null || echo 0)
        [ "$got" -ge "$half" ] && break
        sleep 0.02
    done
    stop_receiver
    [ "$got" -ge "$half" ] && [ "$got" -lt "$total" ]
}

if [[ " $PARTS " == *" fault "* ]]; then
    [ -e "$SEND_DIR/tessaro/USMT/USMT.MIG" ] || fail "no store on the sending PC (run the session part first)"
    limit_link 200mbit
    echo "== cut at half, resumed"
    clean_receiver
    start_sender "$WORK/send2.log" || fail "sending PC did not listen"
    cut_at_half "$WORK/recv2a.log" || fail "the cut did not land inside the store"
    held=$(stat -c %s "$RECV_DIR/tessaro/USMT/USMT.MIG")
    for _ in $(seq 100); do grep -aq '^WAITING' "$WORK/send2.log" && break; sleep 0.1; done
    grep -aq '^WAITING' "$WORK/send2.log" || fail "sending PC did not go back to waiting"
    run_receiver "$WORK/recv2b.log" 600 yes
    wait_sender 120
    cat "$WORK/recv2b.log" | tr -d '\r' | sed 's/^/  /'
    grep -aq '^RESUME?' "$WORK/recv2b.log" || fail "no RESUME question"
    grep -aq "COPY CMD: |.COPY, USMT.MIG, [0-9]*, $((held - 1024))" <(tr -d '\0' <"$RECV_DIR/tessaro/JXQ_LOG.txt") ||
        fail "the transfer did not resume at $((held - 1024))"
    [ "$(store_line "$WORK/recv2b.log")" = "$(store_line "$WORK/send2.log")" ] || fail "resumed store differs"
    grep -aq '^END 225' "$WORK/recv2b.log" || fail "resumed run did not finish"
    applied_same || fail "applied data differs after the resume"
    echo "resume: ok (held $held bytes)"

    echo "== cut at half, local store corrupted"
    clean_receiver
    start_sender "$WORK/send3.log" || fail "sending PC did not listen"
    cut_at_half "$WORK/recv3a.log" || fail "the cut did not land inside the store"
    held=$(stat -c %s "$RECV_DIR/tessaro/USMT/USMT.MIG")
    printf 'XXXXXXXX' | dd of="$RECV_DIR/tessaro/USMT/USMT.MIG" bs=1 seek=$((held - 1024 + 10)) conv=notrunc status=none
    for _ in $(seq 100); do grep -aq '^WAITING' "$WORK/send3.log" && break; sleep 0.1; done
    run_receiver "$WORK/recv3b.log" 300 yes
    stop_sender
    cat "$WORK/recv3b.log" | tr -d '\r' | sed 's/^/  /'
    grep -aq '^END 226' "$WORK/recv3b.log" || fail "a corrupted store did not end the run with 226"
    [ ! -e "$RECV_DIR/$DATA" ] || fail "something was applied"
    [ ! -e "$RECV_DIR/tessaro/progress_load.txt" ] || fail "the apply was started"
    echo "corrupted: ok"

    echo "== one byte of the store changed on the way"
    clean_receiver
    start_sender "$WORK/send5.log" || fail "sending PC did not listen"
    ip -n "tessaro-$NET_RECV" link set lo up
    # Well inside the store: past the small files and the first pieces.
    ip netns exec "tessaro-$NET_RECV" python3 "$PEER" relay "$NET_SEND_ADDR" 3000000 >"$WORK/relay.log" 2>&1 &
    relay_pid=$!
    for _ in $(seq 100); do grep -aq LISTENING "$WORK/relay.log" && break; sleep 0.1; done
    RECV_TARGET=127.0.0.1 run_receiver "$WORK/recv5.log" 300 no
    stop_sender
    wait "$relay_pid"; relay_rc=$?
    cat "$WORK/relay.log" "$WORK/recv5.log" | tr -d '\r' | grep -a 'FLIPPED\|^END\|OK\|BAD' | sed 's/^/  /'
    [ "$relay_rc" = 0 ] || fail "the relay did not change a byte"
    grep -aq '^END 226' "$WORK/recv5.log" || fail "a changed byte did not end the run with 226"
    [ ! -e "$RECV_DIR/$DATA" ] || fail "something was applied"
    [ ! -e "$RECV_DIR/tessaro/progress_load.txt" ] || fail "the apply was started"
    echo "changed byte: ok"
fi
if [[ " $PARTS " == *" bad "* ]]; then
    [ -e "$SEND_DIR/tessaro/USMT/USMT.MIG" ] || fail "no store on the sending PC (run the session part first)"
    ip netns exec "tessaro-$NET_SEND" tc qdisc del dev "$NET_SEND_IF" root 2>/dev/null
    peer() { ip netns exec "tessaro-$NET_RECV" python3 "$PEER" "$@" | sed 's/^/  /'; return "${PIPESTATUS[0]}"; }
    waits() { grep -ac '^WAITING' "$1" 2>/dev/null; }
    wait_waits() {  # log, count
        for _ in $(seq 100); do [ "$(waits "$1")" -ge "$2" ] && return 0; sleep 0.1; done
        return 1
    }
    echo "== misbehaving receiving peers against a sending PC"
    clean_receiver
    start_sender "$WORK/send4.log" || fail "sending PC did not listen"
    keys() { grep -ac '^KEY ' "$WORK/send4.log"; }
    steps() { grep -ac '^STEP' "$WORK/send4.log"; }
    first_key=$(shown_key)
    peer probe "$NET_SEND_ADDR" || fail "probe"
    sleep 1
    [ "$(waits "$WORK/send4.log")" = 0 ] || fail "a probe became a session"
    peer garbage "$NET_SEND_ADDR" "$(shown_key)" || fail "garbage peer"
    wait_waits "$WORK/send4.log" 1 || fail "the sending PC did not wait again after garbage"
    peer second "$NET_SEND_ADDR" "$(shown_key)" || fail "a second connection disturbed the session"
    wait_waits "$WORK/send4.log" 2 || fail "the sending PC did not wait again after the session closed"
    [ "$(keys)" = 1 ] && [ "$(shown_key)" = "$first_key" ] || fail "probes and sessions with the key changed the key"
    echo "== a PC without the key"
    steps_before=$(steps)
    peer nokey "$NET_SEND_ADDR" "$MARKER" || fail "the PC without the key got something"
    for _ in $(seq 50); do [ "$(keys)" -ge 2 ] && break; sleep 0.1; done
    [ "$(keys)" = 2 ] || fail "three failed tries did not make a new key ($(keys) keys shown)"
    [ "$(shown_key)" != "$first_key" ] || fail "the new key is the old one"
    [ "$(steps)" = "$steps_before" ] || fail "the PC without the key moved the session"
    [ "$(waits "$WORK/send4.log")" = 2 ] || fail "the PC without the key became a session"
    echo "no key: ok"
    run_receiver "$WORK/recv4.log" 600 no
    wait_sender 120
    grep -aq '^END 225' "$WORK/recv4.log" || fail "a real receiving PC could not finish after the bad peers"
    [ "$(store_line "$WORK/recv4.log")" = "$(store_line "$WORK/send4.log")" ] || fail "store differs after the bad peers"
    echo "bad receiving peers: ok"

    echo "== misbehaving sending peers against a receiving PC"
    # A store sent before it was asked for is ignored: the session then ends with the close.
    for case in "folder-name:END 0 12" "size-zero:END 0 12" "param-above-size:END 221 12" \
                "mid-file:END 221 12" "mid-block:END 221 12"; do
        scenario=${case%%:*}
        expect=${case#*:}
        clean_receiver
        ip netns exec "tessaro-$NET_SEND" python3 "$PEER" serve "$scenario" >"$WORK/peer-$scenario.log" 2>&1 &
        peer_pid=$!
        for _ in $(seq 100); do grep -aq LISTENING "$WORK/peer-$scenario.log" && break; sleep 0.1; done
        SEND_LOG="$WORK/peer-$scenario.log"  # the key this peer shows
        run_receiver "$WORK/recv-$scenario.log" 60 no
        wait "$peer_pid"
        peer_rc=$?
        tr -d '\r' <"$WORK/recv-$scenario.log" | grep -a '^END' | sed "s/^/  $scenario: /"
        grep -aq "^$expect" "$WORK/recv-$scenario.log" || fail "$scenario: expected $expect"
        [ "$peer_rc" = 0 ] || { cat "$WORK/peer-$scenario.log"; fail "$scenario: peer check"; }
        [ ! -e "$RECV_DIR/x.txt" ] && [ ! -e "$RECV_DIR/tessaro/x.txt" ] || fail "$scenario: a file was written from a bad name"
    done
    echo "bad sending peers: ok"
fi
echo "PASS"
