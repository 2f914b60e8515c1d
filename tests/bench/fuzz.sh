#!/usr/bin/env bash
# Fuzzes the command block parser and the receiving stream reader (FUZZ_INPUTS, default ten
# million random and mutated inputs), then the secure channel's handshake and record readers
# (FUZZ_CHANNEL_INPUTS, default a million), in the unit-test PC.
set -uo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
TREE=${1:-$(run_build_dir)}
"$REPO/scripts/wine-run" "$TREE/tests/bench/fuzz_protocol.exe" "${FUZZ_INPUTS:-10000000}" "${FUZZ_SEED:-24301}" "${FUZZ_CHANNEL_INPUTS:-1000000}"
