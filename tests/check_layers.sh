#!/usr/bin/env bash
# Fails when a file of the wizard includes from a floor above its own, when a page includes a
# page of another group, when two folders include each other, or when a folder of sources has
# no floor. Floors, lowest first (docs/ARCHITECTURE.md):
#   0 resources                 ids of the resource scripts, no code
#   1 framework
#   2 services, controls
#   3 engine, fileops, net      net: the network session only, no window of the wizard
#   4 wizard                    what a page stands on, and the host interface of the main window
#   5 pages/<group>             the pages by the user's journey; a group includes no other group
#   6 app                       start-up, the main window and its page flow, the end of a run
# Only includes of the form "folder/file" are looked at; the helper programs, tools and tests
# stand outside the floors.
set -uo pipefail
cd "$(dirname "$0")/.."

# FLOOR: the floor of a unit (a top-level folder, or pages/<group>); empty: no floor.
floor() {
    case "$1" in
        resources) FLOOR=0 ;;
        framework) FLOOR=1 ;;
        services|controls) FLOOR=2 ;;
        engine|fileops|net) FLOOR=3 ;;
        wizard) FLOOR=4 ;;
        pages/*) FLOOR=5 ;;
        app) FLOOR=6 ;;
        *) FLOOR="" ;;
    esac
}

# UNIT: the unit of a path inside the repository: pages/<group> for a page, else its top folder.
unit_of() {
    local rest
    case "$1" in
        pages/*/*) rest=${1#pages/}; UNIT="pages/${rest%%/*}" ;;
        */*) UNIT=${1%%/*} ;;
        *) UNIT="" ;;
    esac
}

# Folders outside the floors: other programs, build files, data and tests.
outside() {
    case "$1" in
        tests|launcher|tools|build|cmake|help|lang|installer|scripts|docs) return 0 ;;
        *) return 1 ;;
    esac
}

# The C++ files in the repository's folders, as paths relative to its root.
sources() {
    find . -mindepth 2 \( -name .git -o -name build \) -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print |
        sed 's|^\./||' | sort
}

status=0
fault() { echo "layer fault: $*"; status=1; }

# Every folder that holds sources has a floor (a new folder must be placed, not slip past).
while IFS= read -r file; do
    top=${file%%/*}
    outside "$top" && continue
    unit_of "$file"
    floor "$UNIT"
    if [ "$UNIT" = pages ]; then
        fault "$file lies in pages/ but in no group (pages/<group>/)"
    elif [ -z "$FLOOR" ]; then
        fault "$file is in $UNIT/, a folder with no floor"
    fi
done < <(sources)

edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
include_re='^([^:]+):[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)"'
while IFS= read -r hit; do
    [[ $hit =~ $include_re ]] || continue
    file=${BASH_REMATCH[1]} target=${BASH_REMATCH[2]}
    outside "${file%%/*}" && continue
    unit_of "$file"; own_unit=$UNIT
    floor "$own_unit"; own=$FLOOR
    [ -z "$own" ] && continue
    unit_of "$target"; target_unit=$UNIT
    floor "$target_unit"; theirs=$FLOOR
    where="$file includes \"$target\""
    if [ -z "$theirs" ]; then
        fault "$where: $target_unit/ has no floor"
        continue
    fi
    [ "$target_unit" = "$own_unit" ] && continue
    echo "$own_unit $target_unit" >>"$edges"
    if [ "$theirs" -gt "$own" ]; then
        fault "$where: floor $theirs ($target_unit) is above floor $own ($own_unit)"
    elif [[ $own_unit == pages/* && $target_unit == pages/* ]]; then
        fault "$where: a page group includes no other page group"
    fi
done < <(sources | xargs -r grep -nE '^\s*#\s*include\s+"[a-z_]+/[^"]+"' /dev/null)

# No two folders include each other, on one floor or across floors.
while read -r a b; do
    if grep -qx "$b $a" "$edges" && [[ $a < $b ]]; then
        fault "$a/ and $b/ include each other"
    fi
done < <(sort -u "$edges")

[ "$status" = 0 ] && echo "every include points down a floor or stays on its own"
exit "$status"
