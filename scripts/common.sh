# Shared settings of the scripts. Source it; it defines paths and small helpers.
REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$REPO/build"
WINE_ROOT="$BUILD/wine"
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer prompts: the program needs neither.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

log() { printf '[%s] %s\n' "$(basename "$0")" "$*" >&2; }

# The prefix folder of a simulated PC.
prefix_dir() { printf '%s/%s' "$WINE_ROOT" "$1"; }

# Every simulated PC lives in a network namespace of its own (loopback only until a test
# joins two of them), so nothing it does can reach the machine's real network.
pc_netns() {
    local ns="tessaro-$1"
    if ! ip netns list 2>/dev/null | grep -qw "$ns"; then
        ip netns add "$ns"
        ip -n "$ns" link set lo up
    fi
    printf '%s' "$ns"
}

# Runs a command with the PC's prefix, its own home (never the real one) and its namespace.
with_pc() {
    local pc=$1; shift
    local ns
    ns=$(pc_netns "$pc")
    ip netns exec "$ns" env WINEPREFIX="$(prefix_dir "$pc")" HOME="$WINE_ROOT/home-$pc" "$@"
}

# Starts Xvfb on a free display when there is no display; sets DISPLAY.
ensure_display() {
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
    local n
    for n in 91 92 93 94 95 96 97 98 99; do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
        XVFB_PID=$!
        export DISPLAY=":$n"
        for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
    done
    log "could not start Xvfb"
    return 1
}

# Whether this kernel runs 32-bit Linux programs (and so 32-bit Wine). Some kernels are built
# without it; there the same sources are built as 64-bit Windows programs to be run and tested.
can_run_32bit() { [ -x /lib/ld-linux.so.2 ] && /lib/ld-linux.so.2 --version >/dev/null 2>&1; }

# The build tree whose programs run here: build/ (the 32-bit product) or build/x64.
run_build_dir() { if can_run_32bit; then printf '%s' "$BUILD"; else printf '%s' "$BUILD/x64"; fi; }

# The Wine loader for the programs that run here.
if can_run_32bit; then WINE=wine; else WINE=/usr/lib/wine/wine64; fi
