#!/usr/bin/env bash
# Makes the release from the build, then runs the installer test program in a fresh simulated
# PC: a copy of the untouched PC setup14-base (made by scripts/setup), so every run starts
# from a PC that has never had the program. The copy is removed afterwards, also on failure.
#   installer_test.sh <installer test program> [arguments]
set -uo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
program=$1; shift
base=$(prefix_dir setup14-base)
if [ ! -f "$base/.tessaro-ready-2" ]; then
    log "the simulated PC setup14-base is missing: run scripts/setup"
    exit 1
fi
setup=$("$REPO/installer/make-release.sh" "$BUILD" | grep -- '-setup\.exe$') || { log "making the release failed"; exit 1; }
pc=setup14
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
