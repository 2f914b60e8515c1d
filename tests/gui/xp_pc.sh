#!/usr/bin/env bash
# Runs the GUI scenario of Windows XP in a 32-bit simulated PC whose Windows version is XP
# (xp32, made by scripts/setup where the kernel runs 32-bit programs).
#   xp_pc.sh <program under build/> [arguments]
set -uo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
if ! can_run_32bit; then
    echo "SKIPPED: gui-xp: the XP PC is a 32-bit PC and this kernel runs no 32-bit programs"
    exit 77
fi
TESSARO_XP_PC=1 exec bash "$REPO/tests/e2e/other_pc.sh" xp32 "$@"
