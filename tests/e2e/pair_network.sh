#!/usr/bin/env bash
# A whole network migration through both wizards on two fresh PCs joined by a network link:
# the sending PC's user picks the categories of their account and waits; the receiving PC's
# user finds it (by the subnet search, or by cancelling the search and typing the address),
# maps the account onto a new one, and the run goes to both end pages and to the start after
# the restart. Then the carried files are compared byte for byte in the new account's profile,
# with the information file, the application list, the rules file and both logs.
#   pair_network.sh <build tree> search|typed
set -uo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
TREE=${1:-$BUILD}
FIND=${2:-search}
source "$(dirname "$0")/pc_pair.sh"
fail() { echo "FAIL: $*"; exit 1; }

if [ "$FIND" = typed ]; then
    # A /16 network: a search of it runs long enough for its user to cancel it.
    pair_up typed win64 win64 10.78.0.1/16 10.78.0.2/16 || fail "could not set up the two PCs"
    SEND_ADDR=10.78.0.1
else
    pair_up net win64 win64 10.77.0.1/24 10.77.0.2/24 || fail "could not set up the two PCs"
    SEND_ADDR=10.77.0.1
fi
source "$(dirname "$0")/pair_data.sh"
source "$(dirname "$0")/pair_run.sh"
pair_fill_profile "$PAIR_SEND_C" small
pair_install_apps "$PAIR_SEND" || fail "could not register the sending PC's applications"
pair_run "$FIND" "$SEND_ADDR" anna || fail "the migration did not complete"
echo "screenshots: $PAIR_SHOTS"
echo "PASS"
