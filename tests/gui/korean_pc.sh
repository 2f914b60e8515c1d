#!/usr/bin/env bash
# Runs the GUI scenarios of the Korean interface in a simulated PC of their own (ko14, made by
# scripts/setup) that has a network address, so the sending PC's waiting page can show one.
# The address sits on a veth pair whose both ends stay inside the PC's namespace; the
# namespace, and with it the pair, is removed afterwards by other_pc.sh, also on failure.
#   korean_pc.sh <program under build/> [arguments]
set -uo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
ns=$(pc_netns ko14)
ip -n "$ns" link del d-ko14 2>/dev/null
ip -n "$ns" link add d-ko14 type veth peer name e-ko14 && ip -n "$ns" addr add 10.14.0.2/24 dev d-ko14 &&
    ip -n "$ns" link set d-ko14 up && ip -n "$ns" link set e-ko14 up || { log "could not give the PC ko14 an address"; exit 1; }
exec bash "$REPO/tests/e2e/other_pc.sh" ko14 "$@"
