#!/usr/bin/env bash
# Unpacks each shipped help file (7z from Debian's p7zip-full) and checks its pages: the
# contents and every link lead to pages inside the file, the Korean help is written in Hangul,
# and the messages page explains every failure message the wizard shows, by its own text from
# the language file of the same language.
#   help_files_test.sh <program folder> <language file sources>
set -uo pipefail
dist=$1 lang=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Message keys (section MESSAGE unless noted) whose text a user may need to look up.
FAILURE_KEYS="MESSAGE/ARCI MESSAGE/BATTERY MESSAGE/CONNECTIONCLOSED MESSAGE/ACCOUNTNAME MESSAGE/DISK
MESSAGE/DISKFAIL MESSAGE/FILEFAILED MESSAGE/INVALIDFILE MESSAGE/IPINVALID MESSAGE/KEY MESSAGE/KEYMISSING MESSAGE/KEYWRONG MESSAGE/LANG
MESSAGE/LOADFAIL MESSAGE/NETCONNECT MESSAGE/NOSYSTEM MESSAGE/PRIVILEGE MESSAGE/SCANFAIL
MESSAGE/STARTER MESSAGE/USBCOPY MESSAGE/USBLOAD MESSAGE/VER MESSAGE/WMILANG MESSAGE/XP NTCONFIG/FINDFAIL"

# A key's text in a language file source (UTF-8).
lang_text() {
    awk -v section="[$2]" -v key="$3" '
        /^\[/ { in_section = ($0 == section); next }
        in_section && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }' "$1"
}

for pair in eng:ENG kor:KOR; do
    help=${pair%%:*} code=${pair##*:}
    chm="$dist/Help/help_$help.chm"
    out="$work/$help"
    if [ ! -s "$chm" ]; then fail "$chm is missing"; continue; fi
    mkdir -p "$out"
    if ! 7z x -y -o"$out" "$chm" >/dev/null; then fail "$chm does not unpack"; continue; fi
    for page in index.html pages.html messages.html toc.hhc; do
        [ -s "$out/$page" ] || fail "help_$help.chm lacks $page"
    done
    # Every target of the contents and of the pages' links is inside the file.
    for target in $(grep -oh 'value="[^"]*\.html"\|href="[^"#:]*"' "$out"/*.html "$out"/toc.hhc 2>/dev/null |
                    sed 's/^[a-z]*="//; s/"$//' | sort -u); do
        [ -f "$out/$target" ] || fail "help_$help.chm links to $target, which it lacks"
    done
    if [ "$help" = kor ]; then
        for page in index.html pages.html messages.html; do
            LC_ALL=C.UTF-8 grep -qP '[\x{AC00}-\x{D7A3}]' "$out/$page" || fail "help_kor.chm: $page has no Korean text"
        done
    fi
    # Each failure message is explained, found by its first sentence.
    for entry in $FAILURE_KEYS; do
        text=$(lang_text "$lang/Lang$code.ini" "${entry%%/*}" "${entry##*/}")
        if [ -z "$text" ]; then fail "Lang$code.ini has no $entry"; continue; fi
        sentence=$(printf '%s' "$text" | sed 's/\([.?!]\) .*/\1/' | sed "s/'/\&#39;/g")
        plain=$(printf '%s' "$text" | sed 's/\([.?!]\) .*/\1/')
        grep -qF -- "$plain" "$out/messages.html" || grep -qF -- "$sentence" "$out/messages.html" ||
            fail "help_$help.chm does not explain $entry (\"$plain\")"
    done
done
[ "$failures" = 0 ] && echo "help files: all checks passed"
exit $(( failures > 0 ))
