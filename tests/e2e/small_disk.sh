#!/usr/bin/env bash
# Mounts (or removes) a small RAM disk inside the C: drive of a simulated PC, so the engine's
# end-to-end test can fill a target disk for real. A mount that fails is a failure, unless
# scripts/test found that this machine cannot mount a disk at all (TESSARO_NO_SMALL_DISK=1, and
# it said so): then the full-disk cases are skipped.
#   small_disk.sh mount|umount <pc> <folder name below C:\>
#
# Wine opens files in its server process, which may have been started (in a mount namespace
# of its own, by ip netns exec) before this mount; the disk is therefore also mounted in the
# namespace of each running server of the PC.
set -uo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
action=$1 pc=$2 name=$3
prefix=$(prefix_dir "$pc")
dir="$prefix/drive_c/$name"

# One process id per mount namespace that has the disk mounted.
mounted_namespaces() {
    local seen="" pid ns
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
        ns=$(readlink "/proc/$pid/ns/mnt" 2>/dev/null) || continue
        case " $seen " in *" $ns "*) continue ;; esac
        seen="$seen $ns"
        grep -q " $dir " "/proc/$pid/mountinfo" 2>/dev/null && echo "$pid"
    done
}

# The Wine servers of this PC.
servers_of_pc() {
    local pid
    for pid in $(pgrep -f wineserver); do
        tr '\0' '\n' < "/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$prefix" && echo "$pid"
    done
}

for pid in $(mounted_namespaces); do nsenter -t "$pid" -m umount "$dir" 2>/dev/null; done
mountpoint -q "$dir" 2>/dev/null && umount "$dir"
[ -d "$dir" ] && rmdir "$dir" 2>/dev/null
[ "$action" = umount ] && exit 0

mkdir -p "$dir"
if ! mount -t tmpfs -o size=8m tmpfs "$dir"; then
    rmdir "$dir"
    if [ "${TESSARO_NO_SMALL_DISK:-}" = 1 ]; then
        log "this machine cannot mount a disk: the full-disk cases are skipped"
        exit 0
    fi
    echo "FAIL: the small disk could not be mounted at $dir"
    exit 1
fi
for pid in $(servers_of_pc); do
    nsenter -t "$pid" -m mount -t tmpfs -o size=8m tmpfs "$dir" 2>/dev/null ||
        log "cannot mount the RAM disk for the Wine server $pid"
done
echo small > "$dir/small-disk.marker"
