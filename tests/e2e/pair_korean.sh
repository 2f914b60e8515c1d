#!/usr/bin/env bash
# A whole network migration with a Korean interface on both PCs: the receiving PC's user
# cancels the search and types the address, so the connection page shows each of its states.
# The screenshots of every page of both wizards go to screenshots/ko/pair/{send,recv}; the
# pages the scenarios photograph must show their texts whole, and the carried files are
# compared byte for byte as in any other run.
#   pair_korean.sh <build tree>
set -uo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
TREE=${1:-$BUILD}
source "$(dirname "$0")/pc_pair.sh"
source "$(dirname "$0")/pair_data.sh"
source "$(dirname "$0")/pair_run.sh"
fail() { echo "FAIL: $*"; exit 1; }

# A /16 network: a search of it runs long enough for its user to cancel it.
pair_up kopair win64 win64 10.91.0.1/16 10.91.0.2/16 || fail "could not set up the two PCs"
# Beside the other Korean screenshots, which stay.
PAIR_SHOTS=$BUILD/screenshots/ko/pair
rm -rf "$PAIR_SHOTS"
pair_fill_profile "$PAIR_SEND_C" small
pair_install_apps "$PAIR_SEND" || fail "could not register the sending PC's applications"
pair_run typed 10.91.0.1 anna LANG=ko_KR.UTF-8 TESSARO_PAIR_CHECK_FIT=1 || fail "the Korean migration did not complete"
echo "screenshots: $PAIR_SHOTS"
echo "PASS"
