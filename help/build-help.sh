#!/usr/bin/env bash
# Compiles the help files into help/ (needs chmcmd from Debian's fp-utils). The build compiles
# them from the same sources; these committed copies are shipped only where chmcmd is missing.
set -euo pipefail
cd "$(dirname "$0")"
for project in */help_*.hhp; do
    ./compile-help.sh "$(dirname "$project")" "$(basename "${project%.hhp}").chm"
done
