# One whole network migration played on the two PCs of pair_up by the scenarios
# PcPair.SendingPc and PcPair.ReceivingPc, and the checks of what arrived. Source after
# pc_pair.sh and pair_data.sh.
#
#   pair_run search|typed SEND_ADDRESS NEW_ACCOUNT [NAME=value...]
#       search: the receiving PC finds the sending PC by its subnet search; typed: its user
#       cancels the search and types the address (the subnet must be large enough for the
#       search to be still running). The settings after the account go to both PCs (LANG=...).
#       Screenshots go to PAIR_SHOTS/send and PAIR_SHOTS/recv (PAIR_SHOTS may be moved after
#       pair_up, as long as it stays under the build folder). PAIR_RUN_LOG, when set, takes
#       the scenarios' output, which is printed only when they fail.

# With a typed address: once the address is typed, the sending PC is held still until the
# receiving PC's waiting box has been seen.
pair_hold_sender_once_typed() {
    pair_wait_mark typed 600 || return
    local pids
    pids=$(ip netns pids "tessaro-$PAIR_SEND")
    kill -STOP $pids
    touch "$PAIR_DIR/sender-held"
    pair_wait_mark box-seen 60
    kill -CONT $pids
}

pair_run() {
    local find=$1 address=$2 account=$3 shots hold="" ok=0
    shift 3
    mkdir -p "$PAIR_SHOTS/send" "$PAIR_SHOTS/recv"
    shots=B:/$(realpath -m --relative-to="$BUILD" "$PAIR_SHOTS")
    if [ "$find" = typed ]; then
        pair_hold_sender_once_typed &
        hold=$!
    fi
    pair_start send PcPair.SendingPc TESSARO_PAIR_FIND="$find" TESSARO_PAIR_ADDRESS="$address" \
        TESSARO_SCREENSHOTS="$shots/send" "$@"
    pair_start recv PcPair.ReceivingPc TESSARO_PAIR_FIND="$find" TESSARO_PAIR_ADDRESS="$address" \
        TESSARO_PAIR_ACCOUNT="$account" TESSARO_SCREENSHOTS="$shots/recv" "$@"
    if [ -n "${PAIR_RUN_LOG:-}" ]; then
        pair_wait 900 >"$PAIR_RUN_LOG" 2>&1 || { cat "$PAIR_RUN_LOG"; ok=1; }
    else
        pair_wait 900 || ok=1
    fi
    if [ -n "$hold" ]; then
        kill "$hold" 2>/dev/null
        wait "$hold" 2>/dev/null
    fi
    [ "$ok" = 0 ] || { echo "a wizard scenario failed"; return 1; }

    grep -c 'Photo Studio\|Office Suite\|Tax Helper' <(pair_text "$PAIR_RECV_C/Tessaro/Applist.ini") | grep -qx 3 ||
        { echo "the application list lacks the sending PC's applications"; return 1; }
    pair_check_carried "$PAIR_SEND_C" "$PAIR_RECV_C" "$account" || { echo "the carried files differ"; return 1; }
    pair_check_run_files "$PAIR_SEND_C/Tessaro" "$PAIR_RECV_C/Tessaro" || { echo "the run's files are wrong"; return 1; }
}
