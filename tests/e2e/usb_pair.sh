#!/usr/bin/env bash
# A USB migration on two simulated PCs, made the way a person makes it, through the wizard on
# both: the old PC i12send writes its account's data onto a stick, the new PC i12recv applies
# it from the same stick (drive E: of both PCs is the folder build/sticks/i12pair) into an
# account it creates. The stick is checked between the two PCs; at the end the applied files
# are compared byte for byte with the old PC's. The PCs' processes, namespaces and drive links
# are gone afterwards, also when a step fails or the run is interrupted.
#   usb_pair.sh <gui_tests program under build/>
# The GUI steps are the tests UsbPairSend.* and UsbPairReceive.* of tests/gui/usb_pair_scenario.cpp.
set -uo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
tests=$1
# ctest names these; a run by hand takes the 32-bit tree's.
export TESSARO_SCREENSHOTS=${TESSARO_SCREENSHOTS:-B:/screenshots} TESSARO_DIST=${TESSARO_DIST:-B:/dist}
SEND=i12send
RECV=i12recv
STICK=$BUILD/sticks/i12pair
PROGRAM=TessaroUsbPair  # the program folder on both PCs: C:\TessaroUsbPair
USER_NAME=$(id -un)     # Wine's account is the Linux user's
SEND_PROFILE=$(prefix_dir $SEND)/drive_c/users/$USER_NAME
NEW_PROFILE=$(prefix_dir $RECV)/drive_c/users/anna
# The categories the user keeps chosen on the data page (Videos is left out there).
CHOSEN=(Favorites Music Pictures Documents Desktop AppData/Local/Microsoft/Outlook)
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

cleanup() {
    local pc
    for pc in $SEND $RECV; do
        drop_pc_netns "$pc"
        rm -f "$(prefix_dir "$pc")/dosdevices/b:" "$(prefix_dir "$pc")/dosdevices/e:"
    done
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT TERM

for pc in $SEND $RECV; do
    if [ ! -f "$(prefix_dir $pc)/.tessaro-ready-2" ]; then
        log "the simulated PC $pc is missing: run scripts/setup"
        exit 1
    fi
done
ensure_display || exit 1
# A fresh stick, seen by both PCs as their removable drive E:.
rm -rf "$STICK"
mkdir -p "$STICK"
for pc in $SEND $RECV; do
    # A desktop started for another display (or none) would hide the wizard's windows.
    drop_pc_netns "$pc"
    ln -sfn "$BUILD" "$(prefix_dir $pc)/dosdevices/b:"
    ln -sfn "$STICK" "$(prefix_dir $pc)/dosdevices/e:"
done

# ---- the old PC's account: a small data set as a person has it ----
make_data_set() {
    local p=$SEND_PROFILE d
    for d in "${CHOSEN[@]}" Videos; do rm -rf "${p:?}/$d"; mkdir -p "$p/$d"; done
    mkdir -p "$p/Documents/Reports/2026" "$p/Documents/Reports/2025/Archive" "$p/Documents/Letters" \
             "$p/Pictures/Holidays 2026"
    head -c 900000 /dev/urandom >"$p/Documents/Reports/2026/Quarterly report Q1.docx"
    head -c 350000 /dev/urandom >"$p/Documents/Reports/2026/Budget [final].xlsx"
    printf 'Minutes of the meeting of 4 November 2025\r\n\r\n1. Budget 2026 agreed.\r\n2. Next meeting in March.\r\n' \
        >"$p/Documents/Reports/2025/Archive/Minutes 2025-11-04.txt"
    printf 'Дорогая бабушка,\r\nспасибо за письмо! Летом мы приедем в гости.\r\n' >"$p/Documents/Letters/Письмо бабушке.txt"
    printf '제주도 여행 계획\r\n1일차: 한라산\r\n' >"$p/Documents/Letters/여행 계획.txt"
    printf 'Things to remember\r\n' >"$p/Documents/notes.txt"
    convert -size 1200x900 plasma:fractal -quality 92 "$p/Pictures/Holidays 2026/Beach sunset.jpg"
    convert -size 320x240 gradient:skyblue-white "$p/Pictures/Avatar.png"
    printf 'milk\r\nbread\r\napples\r\n' >"$p/Desktop/Shopping list.txt"
    head -c 120000 /dev/urandom >"$p/Desktop/Project plan (draft).pdf"
    printf '[InternetShortcut]\r\nURL=https://www.example.org/\r\n' >"$p/Favorites/Example.url"
    head -c 600000 /dev/urandom >"$p/Music/Evening song.mp3"
    head -c 400000 /dev/urandom >"$p/AppData/Local/Microsoft/Outlook/Archive.pst"
    head -c 1500000 /dev/urandom >"$p/Videos/Birthday clip.mp4"
}
make_data_set
# What the capture must take: every file of the chosen categories.
chosen_files() { (cd "$SEND_PROFILE" && find "${CHOSEN[@]}" -type f | LC_ALL=C sort); }
TESSARO_PAIR_FILES=$(chosen_files | wc -l)
bytes=$(cd "$SEND_PROFILE" && find "${CHOSEN[@]}" -type f -printf '%s\n' | awk '{s += $1} END {print s}')
TESSARO_PAIR_MB=$((bytes / 1048576))
export TESSARO_PAIR_FILES TESSARO_PAIR_MB
echo "data set: $TESSARO_PAIR_FILES files, $bytes bytes in the chosen categories"

# Runs GUI steps of the scenario in one PC. Waited for in the background, so an interrupt
# reaches the clean-up at once.
# A filter that matches no test (a renamed test) runs nothing and would pass: it fails here.
run_steps() {  # pc, gtest filter
    local listed
    listed=$(TESSARO_PC=$1 "$REPO/scripts/wine-run" "$tests" --gtest_list_tests --gtest_filter="$2" | tr -d '\r' |
             grep -c '^  ')
    if [ "${listed:-0}" = 0 ]; then
        echo "FAIL: the filter $2 matches no test of $(basename "$tests")"
        return 1
    fi
    TESSARO_PC=$1 "$REPO/scripts/wine-run" "$tests" --gtest_filter="$2" &
    wait $!
}

# A text file of the program: UTF-16LE (with its byte-order mark) or UTF-8, printed as UTF-8.
text_of() {
    if [ "$(head -c 2 "$1" | od -An -tx1 | tr -d ' ')" = fffe ]; then tail -c +3 "$1" | iconv -f UTF-16LE -t UTF-8
    else cat "$1"; fi
}
# The lines of one section of an INI-style text.
section_of() { tr -d '\r' <<<"$1" | awk -v s="[$2]" '$0 == s {on = 1; next} /^\[/ {on = 0} on'; }

# The log of a PC holds a line with each of the texts.
check_log() {  # whose, log file, texts...
    local whose=$1 file=$2 missing=0 line
    shift 2
    for line in "$@"; do
        grep -qF "$line" "$file" 2>/dev/null || { fail "$whose's JXQ_LOG.txt has no line \"$line\""; missing=1; }
    done
    [ $missing = 1 ] || pass "$whose's JXQ_LOG.txt has the run's lines"
}

# ---- 0. the new PC before the old one has written the stick ----
echo "== the new PC ($RECV) finds no store on the empty stick"
run_steps $RECV 'UsbPairReceive.StickWithoutStoreIsReported' || fail "the new PC with an empty stick"

# ---- 1. the old PC ----
echo "== the old PC ($SEND) writes the store onto the stick"
if ! run_steps $SEND 'UsbPairSend.*'; then
    fail "the old PC's wizard steps: the new PC has nothing to apply"
    exit 1
fi

jxq=$STICK/JXQ
[ -s "$jxq/USMT/USMT.MIG" ] && pass "E:\\JXQ\\USMT\\USMT.MIG" || fail "no store on the stick"
before=$failures
info=$(text_of "$jxq/PCInfo.txt" 2>/dev/null)
os=$(section_of "$info" OS)
for key in OSVER OSSKU LANG; do grep -q "^$key=[0-9]" <<<"$os" || fail "PCInfo.txt [OS] has no $key"; done
grep -qx 'OSARCI=8' <<<"$os" || fail "PCInfo.txt [OS] OSARCI is not 8 (a 64-bit PC)"
grep -qi "^ACCOUNT1=[^,]*,$USER_NAME," <<<"$(section_of "$info" ACCOUNT)" || fail "PCInfo.txt [ACCOUNT] does not name $USER_NAME"
grep -q '^VOL[0-9]*=.*(C:),[0-9]' <<<"$(section_of "$info" DISK)" || fail "PCInfo.txt [DISK] has no line for C:"
grep -qx "FILESNUM=$TESSARO_PAIR_FILES" <<<"$(section_of "$info" SCAN)" || fail "PCInfo.txt [SCAN] FILESNUM is not $TESSARO_PAIR_FILES"
[ "$failures" = "$before" ] && pass "PCInfo.txt: OS, ACCOUNT, DISK and SCAN sections"
if [ "$(head -c 2 "$jxq/Applist.ini" 2>/dev/null | od -An -tx1 | tr -d ' ')" = fffe ]; then
    apps=$(text_of "$jxq/Applist.ini" | tr -d '\r')
    for app in "Office Suite 2026" "Photo Editor 3.2" "Zip Tool 24.01"; do
        grep -qx "$app" <<<"$apps" || fail "Applist.ini does not list $app"
    done
    ! grep -q Hotfix <<<"$apps" || fail "Applist.ini lists an update"
    pass "Applist.ini: UTF-16LE with its byte-order mark, the old PC's applications"
else
    fail "Applist.ini is missing or not UTF-16LE with a byte-order mark"
fi
rules=$(prefix_dir $SEND)/drive_c/$PROGRAM/x64/MigCustom.xml
if cmp -s "$jxq/migCustom.xml" "$rules"; then
    rules_text=$(text_of "$rules")
    grep -qiF "users\\$USER_NAME\\Documents\\* [*]" <<<"$rules_text" || fail "migCustom.xml has no pattern for Documents"
    ! grep -q 'Videos' <<<"$rules_text" || fail "migCustom.xml names Videos, which the user left out"
    pass "migCustom.xml: the old PC's rules file"
else
    fail "migCustom.xml on the stick is not the old PC's rules file"
fi
send_log=$(prefix_dir $SEND)/drive_c/$PROGRAM/JXQ_LOG.txt
check_log "the old PC" "$send_log" 'USB run: scanstate' 'USB run: scanstate ended' 'USB copy: PCInfo.txt'

# ---- 2. the new PC: bad sticks are refused and apply nothing ----
echo "== the new PC ($RECV) refuses what it must not apply"
rm -rf "$NEW_PROFILE"
run_steps $RECV 'UsbPairReceive.*Refused*:UsbPairReceive.*Damaged*' || fail "the new PC's refusals"

# ---- 3. the new PC applies the stick ----
echo "== the new PC ($RECV) applies the store into a new account"
rm -rf "$NEW_PROFILE"
run_steps $RECV 'UsbPairReceive.TheNewPcAppliesTheStickToANewAccount' || fail "the new PC's wizard steps"

# Every chosen file byte for byte in the new account's profile, and nothing else there.
compare_applied() {
    local differ=0 rel
    while IFS= read -r rel; do
        cmp -s "$SEND_PROFILE/$rel" "$NEW_PROFILE/$rel" || { echo "  differs or missing: $rel"; differ=$((differ + 1)); }
    done < <(chosen_files)
    return $differ
}
if compare_applied; then pass "$TESSARO_PAIR_FILES files byte for byte in anna's profile"; else fail "applied files differ"; fi
applied=$(find "$NEW_PROFILE" -type f 2>/dev/null | wc -l)
[ "$applied" = "$TESSARO_PAIR_FILES" ] || fail "anna's profile holds $applied files, not $TESSARO_PAIR_FILES"
[ ! -e "$NEW_PROFILE/Videos/Birthday clip.mp4" ] || fail "the Videos the user left out arrived"
# The comparison finds one wrong byte.
victim="$NEW_PROFILE/Documents/Reports/2026/Quarterly report Q1.docx"
if [ -f "$victim" ]; then
    cp "$victim" "$victim.keep"
    # Flip every bit of one byte, so it surely differs from what was there.
    byte=$(od -An -tu1 -j 4242 -N 1 "$victim" | tr -d ' ')
    printf "\\$(printf '%03o' $((255 - byte)))" | dd of="$victim" bs=1 seek=4242 conv=notrunc status=none
    if compare_applied >/dev/null; then fail "the comparison missed a changed byte"; else pass "the comparison finds a changed byte"; fi
    mv -f "$victim.keep" "$victim"
fi
recv_log=$(prefix_dir $RECV)/drive_c/$PROGRAM/JXQ_LOG.txt
check_log "the new PC" "$recv_log" 'USB store found' 'USB run: loadstate' 'USB run: loadstate ended' 'resume task'

if [ "$failures" = 0 ]; then echo "PASS: USB migration on two PCs"; exit 0; fi
echo "FAIL: $failures check(s) of the USB migration on two PCs failed"
exit 1
