#!/usr/bin/env bash
# compile-help.sh SOURCE-FOLDER OUTPUT.chm: compiles one help project (the .hhp in the folder)
# with chmcmd. The sources are UTF-8; the viewer reads the project's title and the contents file
# in the code page of the help file's language, so a working copy of those two is converted to
# it first (the pages themselves name their character set and stay UTF-8).
set -euo pipefail
source_folder=$1 output=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$source_folder/." "$work/"
project=$(cd "$work" && ls ./*.hhp | head -n1)
case "$(sed -n 's/^Language=\(0x[0-9a-fA-F]*\).*/\1/p' "$work/$project" | tr 'A-F' 'a-f')" in
    0x412) codepage=CP949 charset=ks_c_5601-1987 ;;
    *) codepage=CP1252 charset=windows-1252 ;;
esac
for file in "$work"/*.hhp "$work"/*.hhc; do
    [ -f "$file" ] || continue
    sed "s/charset=utf-8/charset=$charset/I" "$file" | iconv -f UTF-8 -t "$codepage" > "$file.converted"
    mv "$file.converted" "$file"
done
(cd "$work" && chmcmd "$project" >/dev/null 2>&1)
cp "$work/$(basename "$project" .hhp).chm" "$output"
