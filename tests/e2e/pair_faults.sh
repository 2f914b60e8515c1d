#!/usr/bin/env bash
# Whole network migrations through both wizards on two fresh PCs that go wrong, as they do
# for real users (the scenarios are tests/gui/pc_pair_faults_scenario.cpp):
#   resume  the receiving PC is switched off once it holds about half of the store; the
#           sending PC goes back to waiting by itself; the receiving PC's wizard is started
#           again, the RESUME question is answered Yes, and only the rest travels: the store
#           ends identical and the data is applied byte for byte;
#   lang    the receiving PC has another interface language: refused with LANG;
#   arci    a 64-bit sending PC and a 32-bit receiving PC: refused with ARCI (skipped where
#           this kernel cannot run 32-bit programs);
#   closed  the sending PC is switched off in the middle of the store: the receiving PC
#           reports the closed connection and applies nothing; the sending PC's next start
#           offers to collect the data again (NEWSCAN), No keeps its store, and the receiving
#           PC started again resumes as above;
#   probe   a whole migration of a selection of many thousand files while a probe measures
#           how long the sending wizard's window takes to answer (printed, never judged by
#           time: only a window that stops answering for 5 s fails).
#   pair_faults.sh <build tree> resume|lang|arci|closed|probe
set -uo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
TREE=${1:-$BUILD}
FAULT=${2:-resume}
source "$(dirname "$0")/pc_pair.sh"
source "$(dirname "$0")/pair_data.sh"
fail() { echo "FAIL: $*"; exit 1; }

case $FAULT in
    resume) NET=10.79 ;;
    lang) NET=10.80 ;;
    arci) NET=10.81 ;;
    closed) NET=10.82 ;;
    probe) NET=10.83 ;;
    *) fail "unknown case $FAULT" ;;
esac
RECV_ARCH=win64
if [ "$FAULT" = arci ]; then
    if ! can_run_32bit; then
        echo "SKIPPED: this kernel cannot run 32-bit programs, so there is no 32-bit receiving PC"
        exit 77
    fi
    RECV_ARCH=win32
fi
SEND_ADDR=$NET.0.1
pair_up "f$FAULT" win64 "$RECV_ARCH" "$SEND_ADDR/24" "$NET.0.2/24" || fail "could not set up the two PCs"
SEND_STORE=$PAIR_SEND_C/Tessaro/USMT/USMT.MIG
RECV_STORE=$PAIR_RECV_C/Tessaro/USMT/USMT.MIG
ACCOUNT=anna

# The store travels from the sending PC: a slower link makes it take some seconds, so a PC
# can be switched off in the middle of it.
slow_link() {
    ip netns exec "tessaro-$PAIR_SEND" tc qdisc replace dev "v-$PAIR_SEND" root tbf rate "$1" burst 256kb latency 400ms
}

start_both() {
    pair_start send PcPairFaults.SendingPc TESSARO_PAIR_FAULT="$FAULT" TESSARO_PAIR_ADDRESS="$SEND_ADDR" "$@"
    pair_start recv PcPairFaults.ReceivingPc TESSARO_PAIR_FAULT="$FAULT" TESSARO_PAIR_ACCOUNT="$ACCOUNT" "$@"
}

# Switches a PC off once the receiving PC holds at least half of the sending PC's store and
# not all of it. Sets HELD (bytes the receiving PC holds) and TOTAL (the store's length).
cut_at_half() {
    local side=$1 i
    HELD=0 TOTAL=0
    for i in $(seq 3000); do
        HELD=$(stat -c %s "$RECV_STORE" 2>/dev/null || echo 0)
        # The receiving PC's store grows only once the capture has ended.
        [ "$HELD" -gt 0 ] && TOTAL=$(stat -c %s "$SEND_STORE")
        [ "$TOTAL" -gt 0 ] && [ "$HELD" -ge $((TOTAL / 2)) ] && break
        [ -n "${PAIR_PID[send]}" ] && kill -0 "${PAIR_PID[send]}" 2>/dev/null || return 1
        [ -n "${PAIR_PID[recv]}" ] && kill -0 "${PAIR_PID[recv]}" 2>/dev/null || return 1
        sleep 0.1
    done
    pair_kill "$side"
    HELD=$(stat -c %s "$RECV_STORE" 2>/dev/null || echo 0)
    echo "the $side PC was switched off with $HELD of $TOTAL bytes of the store received"
    [ "$TOTAL" -gt 0 ] && [ "$HELD" -ge $((TOTAL / 2)) ] && [ "$HELD" -lt "$TOTAL" ]
}

# The receiving PC got nothing applied: no profile of the new account, no apply started.
nothing_applied() {
    [ ! -e "$PAIR_RECV_C/users/$ACCOUNT" ] || fail "a profile $ACCOUNT was made on the receiving PC"
    [ ! -e "$PAIR_RECV_C/Tessaro/progress_load.txt" ] || fail "the apply was started on the receiving PC"
    [ "$(ls "$PAIR_RECV_C/users")" = "$USERS_BEFORE" ] || fail "the receiving PC's profiles changed"
}

# Shows that the byte check fails on one changed byte: of an applied file and of the store.
check_can_fail() {
    local file
    file=$(find "$PAIR_RECV_C/users/$ACCOUNT/Pictures" -type f -size +1k | head -n 1)
    [ -n "$file" ] || fail "no applied picture to change"
    cp "$file" "$PAIR_DIR/kept"
    printf '\x5a' | dd of="$file" bs=1 seek=100 conv=notrunc status=none
    cmp -s "$file" "$PAIR_DIR/kept" || printf '\xa5' | dd of="$file" bs=1 seek=100 conv=notrunc status=none
    if pair_check_carried "$PAIR_SEND_C" "$PAIR_RECV_C" "$ACCOUNT" >"$PAIR_DIR/negative.log"; then
        fail "the byte check did not see a changed byte"
    fi
    echo "the byte check sees one changed byte: $(grep differs "$PAIR_DIR/negative.log")"
    cp "$PAIR_DIR/kept" "$file"
    if [ -f "$PAIR_DIR/received-store" ]; then
        printf '\x00\xff' | dd of="$PAIR_DIR/received-store" bs=1 seek=$((TOTAL / 3)) conv=notrunc status=none
        if cmp -s "$PAIR_DIR/received-store" "$SEND_STORE"; then fail "the store check did not see a changed byte"; fi
        echo "the store check sees a changed byte"
    fi
}

# A second name for the receiving PC's part of the store: the resumed transfer writes on into
# the same file, and the name keeps it once the wizard deletes the store after applying it.
# Sets HELD anew: bytes still on their way when the sending PC went off may have arrived since.
keep_store() {
    HELD=$(stat -c %s "$RECV_STORE" 2>/dev/null || echo 0)
    ln "$RECV_STORE" "$PAIR_DIR/received-store" || fail "could not keep the receiving PC's store"
}

# A side's wizard started again on the same PC (its screenshots apart from the first start's).
start_again() {
    local side=$1
    mkdir -p "$PAIR_SHOTS/$side-again"
    if [ "$side" = send ]; then
        pair_start send PcPairFaults.SendingPc TESSARO_PAIR_FAULT="$FAULT" TESSARO_PAIR_RUN=2 \
            TESSARO_PAIR_ADDRESS="$SEND_ADDR" TESSARO_SCREENSHOTS="B:/screenshots/$PAIR_CASE/send-again"
    else
        pair_start recv PcPairFaults.ReceivingPc TESSARO_PAIR_FAULT="$FAULT" TESSARO_PAIR_RUN=2 \
            TESSARO_PAIR_ACCOUNT="$ACCOUNT" TESSARO_SCREENSHOTS="B:/screenshots/$PAIR_CASE/recv-again"
    fi
}

# The transfer went on 1024 bytes before the end of what the receiving PC held, the store
# ended identical, and the data arrived byte for byte.
check_resumed() {
    tr -d '\0' <"$PAIR_RECV_C/Tessaro/JXQ_LOG.txt" | grep -aq "COPY CMD: |.COPY, USMT.MIG, $TOTAL, $((HELD - 1024))" ||
        fail "the transfer did not resume at $((HELD - 1024))"
    cmp "$PAIR_DIR/received-store" "$SEND_STORE" || fail "the resumed store differs from the sending PC's"
    echo "resumed at $((HELD - 1024)): the store of $TOTAL bytes is identical"
    pair_check_carried "$PAIR_SEND_C" "$PAIR_RECV_C" "$ACCOUNT" || fail "the carried files differ"
    pair_check_run_files "$PAIR_SEND_C/Tessaro" "$PAIR_RECV_C/Tessaro" || fail "the run's files are wrong"
}

USERS_BEFORE=$(ls "$PAIR_RECV_C/users")
pair_fill_profile "$PAIR_SEND_C" small || fail "could not fill the sending PC's profile"
PROFILE=$(pair_profile "$PAIR_SEND_C")

case $FAULT in
resume)
    pair_noise "$PROFILE/Videos/Family/party.mp4" $((24 * 1024 * 1024))
    slow_link 30mbit || fail "could not slow the link"
    start_both
    cut_at_half recv || { pair_wait 5; fail "the cut did not land inside the store"; }
    pair_wait_mark sender-waiting-again 120 || { pair_wait 5; fail "the sending PC did not go back to waiting"; }
    keep_store
    start_again recv
    pair_wait 600 || fail "a wizard scenario failed"
    check_resumed
    check_can_fail
    ;;
lang | arci)
    RECV_LANG=en_US.UTF-8
    [ "$FAULT" = lang ] && RECV_LANG=ko_KR.UTF-8
    pair_start send PcPairFaults.SendingPc TESSARO_PAIR_FAULT="$FAULT" TESSARO_PAIR_ADDRESS="$SEND_ADDR" LANG=en_US.UTF-8
    pair_start recv PcPairFaults.ReceivingPc TESSARO_PAIR_FAULT="$FAULT" TESSARO_PAIR_ACCOUNT="$ACCOUNT" LANG="$RECV_LANG"
    pair_wait 600 || fail "a wizard scenario failed"
    nothing_applied
    [ ! -e "$RECV_STORE" ] || fail "a store reached the receiving PC"
    [ ! -e "$SEND_STORE" ] || fail "the sending PC captured its data"
    ;;
closed)
    pair_noise "$PROFILE/Videos/Family/party.mp4" $((24 * 1024 * 1024))
    slow_link 30mbit || fail "could not slow the link"
    start_both
    cut_at_half send || { pair_wait 5; fail "the cut did not land inside the store"; }
    pair_wait 300 || fail "the receiving PC's scenario failed"
    nothing_applied
    echo "the receiving PC keeps the $HELD bytes of the store it received, for a resume"
    # Both wizards started again: the sending PC keeps its store (No to a new capture), the
    # receiving PC resumes.
    keep_store
    cp "$PAIR_SEND_C/Tessaro/x64/MigCustom.xml" "$PAIR_DIR/rules-of-the-store"
    rm -f "$PAIR_DIR/listening" "$PAIR_DIR/sender-waiting-again"
    start_again send
    start_again recv
    pair_wait 600 || fail "a wizard scenario failed"
    cmp -s "$PAIR_DIR/rules-of-the-store" "$PAIR_SEND_C/Tessaro/x64/MigCustom.xml" ||
        fail "the kept store no longer goes with the rules it was captured with"
    check_resumed
    ;;
probe)
    # A category folder of many thousand small files, and a store that takes a while.
    mkdir -p "$PROFILE/Documents/Letters archive"
    for i in $(seq -w 1 6000); do
        printf 'Letter %s\r\nDear customer, thank you for your order of %s.\r\n' "$i" "$RANDOM" \
            >"$PROFILE/Documents/Letters archive/letter-$i.txt"
    done
    pair_noise "$PROFILE/Videos/Family/party.mp4" $((16 * 1024 * 1024))
    slow_link 30mbit || fail "could not slow the link"
    start_both
    pair_wait 900 || fail "a wizard scenario failed"
    grep -aq 'longest answer while the selection was counted' "$PAIR_DIR/send.log" &&
        grep -aq 'longest answer while the store was captured and streamed' "$PAIR_DIR/send.log" ||
        fail "the probe did not report"
    pair_check_carried "$PAIR_SEND_C" "$PAIR_RECV_C" "$ACCOUNT" || fail "the carried files differ"
    ;;
esac
echo "screenshots: $PAIR_SHOTS"
echo "PASS"
