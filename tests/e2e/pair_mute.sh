#!/usr/bin/env bash
# The receiving PC meets a PC that takes its connection on the session port and never says a
# word. Whether found by the search or typed, its user always keeps a way out: the search's
# Cancel and Retry, and the waiting box's Cancel, back to typing another address.
#   pair_mute.sh <build tree>
set -uo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
TREE=${1:-$BUILD}
source "$(dirname "$0")/pc_pair.sh"
fail() { echo "FAIL: $*"; exit 1; }

pair_up mute win64 win64 10.84.0.1/24 10.84.0.2/24 || fail "could not set up the two PCs"
# The other PC is only a listener on the Linux side of its namespace.
ip netns exec "tessaro-$PAIR_SEND" python3 "$(dirname "$0")/net_peer.py" mute >"$PAIR_DIR/peer.log" 2>&1 &
PEER_PID=$!
trap 'rc=$?; kill $PEER_PID 2>/dev/null; (exit $rc); pair_down' EXIT
for _ in $(seq 50); do grep -q LISTENING "$PAIR_DIR/peer.log" 2>/dev/null && break; sleep 0.1; done

pair_start recv PcPairMute.ReceivingPcKeepsAWayOut TESSARO_PAIR_ADDRESS=10.84.0.1
pair_wait 300 || fail "the receiving PC's scenario failed"
grep -q "ACCEPTED 10.84.0.2" "$PAIR_DIR/peer.log" || fail "the receiving PC never reached the mute PC"
echo "PASS"
