# Two simulated PCs of a whole migration through the wizard: each a fresh copy of a model PC
# made by scripts/setup, in a network namespace and on a virtual display of its own, the two
# joined by a network link. On each PC a GUI scenario program drives the wizard as its user
# would; the two scenarios meet through marker files in a folder both reach as B:\pair\<case>.
# Source after scripts/common.sh with TREE set to the build tree.
#
#   pair_up CASE SEND_ARCH RECV_ARCH SEND_ADDR/LEN RECV_ADDR/LEN
#       PC names s<CASE> and r<CASE>; architectures win64 or win32; sets PAIR_SEND_C and
#       PAIR_RECV_C (the drive C: folders), PAIR_DIR (the shared folder) and PAIR_SHOTS.
#   pair_start send|recv GTEST_FILTER [NAME=value...]   starts one side's scenario
#   pair_wait SECONDS        waits for both sides; false when one failed or had to be stopped
#   pair_kill send|recv      ends one PC's programs at once (a PC switched off)
#   pair_down                removes everything again; pair_up sets it as the exit trap

PAIR_CASE=""
PAIR_SEND=""
PAIR_RECV=""
declare -A PAIR_PID=() PAIR_DISPLAY=() PAIR_XVFB=()

# The Linux folder of a side's drive C:.
pair_c() { if [ "$1" = send ]; then printf '%s' "$PAIR_SEND_C"; else printf '%s' "$PAIR_RECV_C"; fi; }
pair_pc() { if [ "$1" = send ]; then printf '%s' "$PAIR_SEND"; else printf '%s' "$PAIR_RECV"; fi; }

# A virtual display of its own for one PC, so neither wizard covers the other's windows or
# takes its clicks. Sets PAIR_DISPLAY[side] and PAIR_XVFB[side].
pair_display() {
    local side=$1
    start_xvfb $(seq 60 89) || { log "could not start a virtual display"; return 1; }
    PAIR_DISPLAY[$side]=$XVFB_STARTED PAIR_XVFB[$side]=$XVFB_STARTED_PID
}

# A fresh PC: a copy of the model of its architecture.
pair_make_pc() {
    local pc=$1 arch=$2 model=pair64 dir
    [ "$arch" = win32 ] && model=pair32
    if [ ! -f "$(prefix_dir "$model")/.tessaro-ready-2" ]; then
        log "the model PC $model is missing: run scripts/setup"
        return 1
    fi
    dir=$(prefix_dir "$pc")
    drop_pc_netns "$pc"
    rm -rf "$dir" "$WINE_ROOT/home-$pc"
    cp -a "$(prefix_dir "$model")" "$dir" || return 1
    mkdir -p "$WINE_ROOT/home-$pc"
}

pair_up() {
    PAIR_CASE=$1
    PAIR_SEND=s$1
    PAIR_RECV=r$1
    trap pair_down EXIT
    trap 'exit 130' INT TERM
    pair_make_pc "$PAIR_SEND" "$2" && pair_make_pc "$PAIR_RECV" "$3" || return 1
    PAIR_SEND_C=$(prefix_dir "$PAIR_SEND")/drive_c
    PAIR_RECV_C=$(prefix_dir "$PAIR_RECV")/drive_c
    link_pcs "$PAIR_SEND" "$4" "$PAIR_RECV" "$5" || return 1
    PAIR_DIR=$BUILD/pair/$PAIR_CASE
    PAIR_SHOTS=$BUILD/screenshots/$PAIR_CASE
    rm -rf "$PAIR_DIR" "$PAIR_SHOTS"
    mkdir -p "$PAIR_DIR" "$PAIR_SHOTS/send" "$PAIR_SHOTS/recv"
    pair_display send && pair_display recv
}

pair_start() {
    local side=$1 filter=$2 dist
    shift 2
    dist=$(realpath --relative-to="$BUILD" "$TREE/dist")
    env DISPLAY="${PAIR_DISPLAY[$side]}" TESSARO_PC="$(pair_pc "$side")" \
        TESSARO_SCREENSHOTS="B:/screenshots/$PAIR_CASE/$side" TESSARO_DIST="B:/$dist" \
        TESSARO_PAIR="B:\\pair\\$PAIR_CASE" LANG="${LANG:-en_US.UTF-8}" "$@" \
        "$REPO/scripts/wine-run" "$TREE/tests/gui/gui_tests.exe" --gtest_filter="$filter" \
        >"$PAIR_DIR/$side.log" 2>&1 &
    PAIR_PID[$side]=$!
}

# Waits for both sides. When one fails, the other is stopped: it would wait for a partner
# that is gone. False when a side failed or did not end in time.
pair_wait() {
    local deadline=$(( $(date +%s) + $1 )) ok=0 side pid rc running
    while :; do
        running=0
        for side in send recv; do
            pid=${PAIR_PID[$side]:-}
            [ -n "$pid" ] || continue
            if kill -0 "$pid" 2>/dev/null; then running=1; continue; fi
            wait "$pid"; rc=$?
            PAIR_PID[$side]=""
            if [ "$rc" != 0 ]; then
                ok=1
                echo "the $side side failed: the other is stopped"
                pair_kill send; pair_kill recv
            fi
        done
        [ "$running" = 1 ] || break
        if [ "$(date +%s)" -ge "$deadline" ]; then
            echo "the scenarios did not end in time"
            ok=1
            pair_kill send; pair_kill recv
            break
        fi
        sleep 0.5
    done
    for side in send recv; do
        [ -f "$PAIR_DIR/$side.log" ] && tr -d '\r' <"$PAIR_DIR/$side.log" | sed "s/^/  [$side] /"
    done
    return $ok
}

# Waits for a marker file of the scenarios: name, seconds.
pair_wait_mark() {
    local i
    for i in $(seq $(($2 * 5))); do
        [ -e "$PAIR_DIR/$1" ] && return 0
        sleep 0.2
    done
    return 1
}

pair_kill() {
    local side=$1
    with_pc "$(pair_pc "$side")" wineserver -k 2>/dev/null
    if [ -n "${PAIR_PID[$side]:-}" ]; then wait "${PAIR_PID[$side]}" 2>/dev/null; fi
    PAIR_PID[$side]=""
}

pair_down() {
    local rc=$? side pc
    for side in send recv; do
        pc=$(pair_pc "$side")
        [ -n "$pc" ] || continue
        pair_kill "$side"
        drop_pc_netns "$pc"
        [ -n "${PAIR_XVFB[$side]:-}" ] && kill "${PAIR_XVFB[$side]}" 2>/dev/null
        # The PCs are copies: after a failure they stay for a look, until the next run.
        [ "$rc" = 0 ] && rm -rf "$(prefix_dir "$pc")" "$WINE_ROOT/home-$pc"
    done
    true
}
