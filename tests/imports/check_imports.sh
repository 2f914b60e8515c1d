#!/usr/bin/env bash
# Fails when a shipped program imports a function that is not on the reviewed list: every
# function listed there was checked to be present in 32-bit Windows XP SP2, whose loader refuses
# a program with any import it lacks. A new import (from our code, the static C++ and thread
# runtime, or a library linked in) is named here; check it, then add it to the list.
#   check_imports.sh OBJDUMP LIST PROGRAM...
set -uo pipefail
objdump=$1 list=$2; shift 2
command -v "$objdump" >/dev/null || { echo "FAIL: $objdump is missing (binutils-mingw-w64-i686)"; exit 1; }
[ -f "$list" ] || { echo "FAIL: the list $list is missing"; exit 1; }

# DLL!function, one a line, the DLL's name in lower case; an import by number as DLL!#number.
imports_of() {
    "$objdump" -p "$1" | awk '
        /^[ \t]*DLL Name:/ { dll = tolower($3); next }
        /^[ \t]*vma:/ { in_table = 1; next }
        in_table && /^[ \t]*$/ { in_table = 0; dll = ""; next }
        in_table && dll != "" && NF >= 3 && $1 ~ /^[0-9a-fA-F]+$/ {
            if ($3 == "<none>") print dll "!#" $2; else print dll "!" $3
            next
        }
        in_table && dll != "" { print dll "!?" $0 }
    '
}

allowed=$(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$list" | grep -v '^$' | awk -F'!' '{ print tolower($1) "!" $2 }' | sort -u)
status=0
for program in "$@"; do
    if [ ! -f "$program" ]; then
        echo "FAIL: $program is missing (build the 32-bit tree first)"
        status=1
        continue
    fi
    file_type=$("$objdump" -f "$program" | sed -n 's/.*file format //p')
    if [ "$file_type" != "pei-i386" ]; then
        echo "FAIL: $program is $file_type, not a 32-bit Windows program"
        status=1
        continue
    fi
    found=$(imports_of "$program" | sort -u)
    if [ -z "$found" ]; then
        echo "FAIL: no imports read from $program"
        status=1
        continue
    fi
    unknown=$(comm -23 <(printf '%s\n' "$found") <(printf '%s\n' "$allowed"))
    if [ -n "$unknown" ]; then
        while IFS= read -r entry; do
            echo "FAIL: $(basename "$program") imports $entry, which is not on the list of functions checked present in Windows XP SP2 ($list)"
        done <<<"$unknown"
        status=1
    else
        echo "$(basename "$program"): $(wc -l <<<"$found") imports, each on the list"
    fi
done
exit "$status"
