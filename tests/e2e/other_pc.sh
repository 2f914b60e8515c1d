#!/usr/bin/env bash
# Runs a Windows test program of the build in a simulated PC of its own (made by
# scripts/setup), on the test display, with the build folder as its drive B: for the time of
# the run. Afterwards the PC's processes, its namespace and the drive are gone again, also
# when the program fails.
#   other_pc.sh <pc> <program under build/> [arguments]
set -uo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
pc=$1; shift
prefix=$(prefix_dir "$pc")
if [ ! -f "$prefix/.tessaro-ready-2" ]; then
    log "the simulated PC $pc is missing: run scripts/setup"
    exit 1
fi
cleanup() {
    with_pc "$pc" wineserver -k 2>/dev/null
    ip netns del "tessaro-$pc" 2>/dev/null
    rm -f "$prefix/dosdevices/b:"
}
trap cleanup EXIT
# A desktop started for another display (or none) would hide the program's windows.
with_pc "$pc" wineserver -k 2>/dev/null
ln -sfn "$BUILD" "$prefix/dosdevices/b:"
TESSARO_PC=$pc "$REPO/scripts/wine-run" "$@"
