#!/usr/bin/env bash
# Makes the release from the build, then runs the installer test program in a fresh simulated
# PC: a copy of an untouched PC made by scripts/setup (setup14-base, or setup14-base32 for a
# 32-bit system), so every run starts from a PC that has never had the program. The copy is
# removed afterwards, also on failure.
#   installer_test.sh <untouched PC> <installer test program> [arguments]
set -uo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
base_pc=$1 program=$2; shift 2
# The setup program is a 32-bit program (as every Windows installer of ours is): on a kernel that
# runs no 32-bit programs it cannot start, so there is nothing to test (exit 77: skipped).
if ! can_run_32bit; then
    echo "SKIPPED: installer: the setup program is 32-bit and this kernel runs no 32-bit programs"
    exit 77
fi
base=$(prefix_dir "$base_pc")
if [ ! -f "$base/.tessaro-ready-2" ]; then
    log "the simulated PC $base_pc is missing: run scripts/setup"
    exit 1
fi
setup=$("$REPO/installer/make-release.sh" "$BUILD" | grep -- '-setup\.exe$') || { log "making the release failed"; exit 1; }
pc=new14${base_pc#setup14-base}
fresh=$(prefix_dir "$pc")
cleanup() {
    WINEPREFIX="$fresh" wineserver -k 2>/dev/null
    ip netns del "tessaro-$pc" 2>/dev/null
    rm -rf "$fresh" "$WINE_ROOT/home-$pc"
}
trap cleanup EXIT
cleanup
cp -a "$base" "$fresh"
mkdir -p "$WINE_ROOT/home-$pc"
ln -sfn "$BUILD" "$fresh/dosdevices/b:"
rel=${setup#"$BUILD"/}
TESSARO_PC=$pc TESSARO_SETUP="B:\\${rel//\//\\}" "$REPO/scripts/wine-run" "$program" "$@"
