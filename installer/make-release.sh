#!/usr/bin/env bash
# make-release.sh BUILD: from a finished build (BUILD/dist, BUILD/dist-launcher) makes
# BUILD/release/Tessaro-<version>.zip (the program folder, ready to run) and
# BUILD/release/Tessaro-<version>-setup.exe (the installer, with makensis).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
version=$(tr -d ' \r\n' < "$here/../VERSION")
release="$build/release"
stage="$release/Tessaro-$version"
package="$build/dist/Tessaro"
[ -f "$package/Tessaro.exe" ] || { echo "make-release: no install package in $package: build first" >&2; exit 1; }
[ -f "$build/dist-launcher/Ondalo.exe" ] || { echo "make-release: no launcher in $build/dist-launcher" >&2; exit 1; }

# The program folder: the clean install package (no run data), the package itself as its
# Tessaro\ subfolder (what the Install button copies for the other PC), and the launcher with
# its BASIC\ and language folders beside it, where it looks for them.
rm -rf "$stage"
mkdir -p "$stage"
cp -a "$package/." "$stage/"
cp -a "$package" "$stage/Tessaro"
cp -a "$build/dist-launcher/." "$stage/"

zip="$release/Tessaro-$version.zip"
rm -f "$zip"
(cd "$release" && cmake -E tar cf "$zip" --format=zip "Tessaro-$version")

# The uninstaller removes every entry the setup put in the program folder, and the language
# folders the launcher may have made (one per code it knows).
list="$release/uninstall-list.nsh"
{
    for entry in "$stage"/*; do
        name=$(basename "$entry")
        if [ -d "$entry" ]; then printf 'RMDir /r "$INSTDIR\\%s"\n' "$name"
        else printf 'Delete "$INSTDIR\\%s"\n' "$name"; fi
    done
    for code in KOR ENG CHS FRE GER SPA CHT ITA POL NOR FIN DAN SVE DUT POR TUR RUS ARA GRE BRA \
                HUN CZE RUM BUL SCR SCC SLK SLV HEB; do
        printf 'RMDir /r "$INSTDIR\\%s"\n' "$code"
    done
} | sort -u > "$list"

setup="$release/Tessaro-$version-setup.exe"
size_kb=$(du -sk "$stage" | cut -f1)
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$setup" \
         -DUNINSTALL_LIST="$list" -DSIZE_KB="$size_kb" "$here/tessaro.nsi"
echo "$zip"
echo "$setup"
