#!/usr/bin/env bash
# Compiles the help files (needs chmcmd from Debian's fp-utils). The compiled files are
# committed, so a build needs no help compiler; run this again after changing a page.
set -euo pipefail
cd "$(dirname "$0")"
for project in */help_*.hhp; do
    folder=$(dirname "$project")
    (cd "$folder" && chmcmd "$(basename "$project")" >/dev/null)
    mv "$folder/$(basename "${project%.hhp}").chm" .
done
