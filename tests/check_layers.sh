#!/usr/bin/env bash
# Fails when a file of a lower layer includes a header of a higher one. Layers, lowest first:
#   framework -> services -> engine, fileops, controls -> app, net, selection, run
set -uo pipefail
cd "$(dirname "$0")/.."
level() {
    case "$1" in
        framework) echo 0 ;;
        services) echo 1 ;;
        engine|fileops|controls) echo 2 ;;
        app|net|selection|run) echo 3 ;;
        *) echo -1 ;;
    esac
}
status=0
for folder in framework services engine fileops controls app net selection run; do
    own=$(level "$folder")
    while IFS= read -r hit; do
        file=${hit%%:*}
        target=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$hit")
        theirs=$(level "$target")
        # Pages and controllers of the wizard may use each other; a lower layer may not look up.
        if [ "$theirs" -gt "$own" ]; then
            echo "layer fault: $file includes from $target/ ($hit)"
            status=1
        fi
    done < <(grep -rnE '^\s*#\s*include\s+"[a-z]+/' "$folder" --include='*.h' --include='*.cpp' 2>/dev/null)
done
[ "$status" = 0 ] && echo "every include points downwards"
exit "$status"
