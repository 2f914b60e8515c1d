# Shared settings of the scripts. Source it; it defines paths and small helpers.
REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$REPO/build"
WINE_ROOT="$BUILD/wine"
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer prompts: the program needs neither.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

log() { printf '[%s] %s\n' "$(basename "$0")" "$*" >&2; }

# The simulated PCs live in network namespaces, the full-disk tests mount a small disk and the
# set-up installs packages and adds locales: every command needs root.
NEED_ROOT="Tessaro's scripts must be run as root: they install packages, add locales, make network namespaces and mount disks."
if [ "$(id -u)" != 0 ]; then
    printf '%s\n' "$NEED_ROOT" >&2
    exit 1
fi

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

# A prefix is one PC: its own C: drive, registry and user profile, and no drive that reaches
# the Linux disk. Arguments: name, architecture (win64 or win32).
make_prefix() {
    local pc=$1 arch=$2 dir
    dir=$(prefix_dir "$pc")
    # Ready, unless an earlier set-up made a 32-bit PC with the 64-bit loader.
    if [ -f "$dir/.tessaro-ready-2" ] && { [ "$arch" != win32 ] || grep -q '^#arch=win32' "$dir/system.reg" 2>/dev/null; }; then
        korean_fonts "$pc"
        return 0
    fi
    log "creating Wine prefix $pc ($arch)"
    rm -rf "$dir" "$WINE_ROOT/home-$pc"
    mkdir -p "$WINE_ROOT/home-$pc"
    # A PC whose first start failed is no PC: the set-up stops here, and the next one starts over.
    if ! with_pc "$pc" env WINEARCH="$arch" "$WINE" wineboot -i >"$WINE_ROOT/wineboot-$pc.log" 2>&1; then
        log "wineboot failed for the Wine prefix $pc ($arch, loader $WINE); its output: $WINE_ROOT/wineboot-$pc.log"
        with_pc "$pc" wineserver -k 2>/dev/null || true
        return 1
    fi
    with_pc "$pc" wineserver -w
    rm -f "$WINE_ROOT/wineboot-$pc.log"
    # Drop every drive but C:, so nothing walks the Linux disk.
    find "$dir/dosdevices" -mindepth 1 -maxdepth 1 ! -name 'c:' -exec rm -f {} +
    # Nor may the shell's desktop offer the Linux root folder ("/") to folder choosers and trees.
    with_pc "$pc" "$WINE" reg delete \
        'HKLM\Software\Microsoft\Windows\CurrentVersion\Explorer\Desktop\Namespace\{9D20AAE8-0625-44B0-9CA7-71889C2254D9}' \
        /f >/dev/null 2>&1 || true
    with_pc "$pc" wineserver -w
    # The profile's shell folders point into the Linux home: make them real folders.
    local profile
    for profile in "$dir"/drive_c/users/*; do
        [ -d "$profile" ] || continue
        find "$profile" -maxdepth 2 -type l | while read -r link; do
            rm -f "$link"; mkdir -p "$link"
        done
    done
    touch "$dir/.tessaro-ready-2"
    korean_fonts "$pc"
}

# Korean pages ask for "Malgun Gothic", which Wine lacks: the prefix substitutes Debian's
# Nanum Gothic (fonts-nanum) for it and links it behind the faces the pages use, so Hangul
# shows as text, not boxes. Done once per prefix.
korean_fonts() {
    local pc=$1 dir reg face link
    dir=$(prefix_dir "$pc")
    [ -f "$dir/.tessaro-fonts-3" ] && return 0
    reg="$dir/drive_c/korean-fonts.reg"
    link=$(printf 'NanumGothic.ttf,NanumGothic\0\0' | od -An -v -tx1 | tr -s ' \n' ',' | sed 's/^,//; s/,$//')
    {
        printf 'Windows Registry Editor Version 5.00\r\n\r\n'
        printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"Malgun Gothic"="NanumGothic"\r\n\r\n'
        printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]\r\n'
        for face in "Segoe UI" "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "Arial"; do
            printf '"%s"=hex(7):%s\r\n' "$face" "$link"
        done
    } > "$reg"
    with_pc "$pc" "$WINE" regedit /S 'C:\korean-fonts.reg' >/dev/null 2>&1 || true
    with_pc "$pc" wineserver -w
    rm -f "$reg"
    touch "$dir/.tessaro-fonts-3"
}

# Joins the namespaces of two PCs with a veth link: addresses with their prefix length, such
# as 10.77.0.1/24. Replaces a link of the same name left behind by an earlier run.
link_pcs() {
    local pc_a=$1 addr_a=$2 pc_b=$3 addr_b=$4 ns_a ns_b
    ns_a=$(pc_netns "$pc_a"); ns_b=$(pc_netns "$pc_b")
    ip -n "$ns_a" link del "v-$pc_a" 2>/dev/null || true
    ip link add "v-$pc_a" netns "$ns_a" type veth peer name "v-$pc_b" netns "$ns_b"
    ip -n "$ns_a" addr add "$addr_a" dev "v-$pc_a"
    ip -n "$ns_b" addr add "$addr_b" dev "v-$pc_b"
    ip -n "$ns_a" link set "v-$pc_a" up
    ip -n "$ns_b" link set "v-$pc_b" up
}

# Gives a PC a network of its own with nobody else on it: an interface with the address (such
# as 10.77.90.1/24) whose link leads nowhere, so a search of its subnet finds nothing.
give_pc_lan() {
    local pc=$1 addr=$2 ns
    ns=$(pc_netns "$pc")
    ip -n "$ns" link show lan0 >/dev/null 2>&1 && return 0
    ip -n "$ns" link add lan0 type veth peer name lan0-end
    ip -n "$ns" addr add "$addr" dev lan0
    ip -n "$ns" link set lan0 up
    ip -n "$ns" link set lan0-end up
}

# Ends a PC's Wine processes and removes its namespace (and so its links).
drop_pc_netns() {
    local pc=$1
    WINEPREFIX="$(prefix_dir "$pc")" wineserver -k 2>/dev/null || true
    ip netns del "tessaro-$pc" 2>/dev/null || true
}

# Starts Xvfb on the first free display of the numbers given and waits until it answers; sets
# XVFB_STARTED (":n") and XVFB_STARTED_PID. False when none could be started.
start_xvfb() {
    local n pid
    for n in "$@"; do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
        pid=$!
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
                XVFB_STARTED=":$n" XVFB_STARTED_PID=$pid
                return 0
            fi
            sleep 0.1
        done
        kill "$pid" 2>/dev/null
    done
    return 1
}

# Starts Xvfb on a free display when there is no display; sets DISPLAY and XVFB_PID.
ensure_display() {
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
    start_xvfb $(seq 91 99) || { log "could not start Xvfb"; return 1; }
    XVFB_PID=$XVFB_STARTED_PID
    export DISPLAY=$XVFB_STARTED
}

# Whether this kernel runs 32-bit Linux programs (and so 32-bit Wine). Some kernels are built
# without it; there the same sources are built as 64-bit Windows programs to be run and tested.
can_run_32bit() { [ -x /lib/ld-linux.so.2 ] && /lib/ld-linux.so.2 --version >/dev/null 2>&1; }

# The build tree whose programs run here: build/ (the 32-bit product) or build/x64.
run_build_dir() { if can_run_32bit; then printf '%s' "$BUILD"; else printf '%s' "$BUILD/x64"; fi; }

# The Wine loader for the programs that run here. Chosen again once the set-up has installed
# what runs 32-bit programs (a fresh machine has no 32-bit C library before it).
choose_wine_loader() { if can_run_32bit; then WINE=wine; else WINE=/usr/lib/wine/wine64; fi; }
choose_wine_loader
