#!/usr/bin/env bash
# The wizard's channel against the Python peer written from the wire-format page, in the
# unit-test PC's namespace over loopback (tests/e2e/secure_peer_test.py). Argument: build tree.
set -uo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
TREE=${1:-$(run_build_dir)}
exe="$TREE/tests/e2e/secure_echo.exe"
rel=${exe#"$BUILD"/}
if ! python3 -c 'import ctypes.util, sys; sys.exit(0 if ctypes.util.find_library("sodium") else 1)'; then
    echo "skipped: libsodium's shared library (Debian libsodium23) is not installed"; exit 0
fi
with_pc unit env PYTHONPATH="$REPO/tests/e2e" python3 "$REPO/tests/e2e/secure_peer_test.py" "$WINE" "B:\\${rel//\//\\}"
