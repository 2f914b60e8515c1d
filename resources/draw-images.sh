#!/usr/bin/env bash
# Draws the program's pictures with ImageMagick. Its output is committed, so a build needs no
# image tool; run it again after changing a picture here.
set -euo pipefail
cd "$(dirname "$0")/images"

# Palette
TEAL='#1B7F8C'
TEAL_DARK='#135E68'
WHITE='#FFFFFF'

# Program icon: a teal tile with two white arrows passing each other (old PC -> new PC).
icon_png() {
    local size=$1 out=$2
    local s=$((size * 4))   # draw large, scale down for smooth edges
    convert -size ${s}x${s} xc:none \
        -fill "$TEAL" -draw "roundrectangle $((s/16)),$((s/16)) $((s-s/16-1)),$((s-s/16-1)) $((s/5)),$((s/5))" \
        -fill "$TEAL_DARK" -draw "roundrectangle $((s/16)),$((s/2)) $((s-s/16-1)),$((s-s/16-1)) $((s/5)),$((s/5))" \
        -fill "$TEAL_DARK" -draw "rectangle $((s/16)),$((s/2)) $((s-s/16-1)),$((s*5/8))" \
        -fill "$WHITE" -draw "polygon $((s*3/16)),$((s*5/16)) $((s*10/16)),$((s*5/16)) $((s*10/16)),$((s*3/16)) $((s*14/16)),$((s*6/16)) $((s*10/16)),$((s*9/16)) $((s*10/16)),$((s*7/16)) $((s*3/16)),$((s*7/16))" \
        -fill "$WHITE" -draw "polygon $((s*13/16)),$((s*9/16)) $((s*6/16)),$((s*9/16)) $((s*6/16)),$((s*7/16)) $((s*2/16)),$((s*10/16)) $((s*6/16)),$((s*13/16)) $((s*6/16)),$((s*11/16)) $((s*13/16)),$((s*11/16))" \
        -resize ${size}x${size} "$out"
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for size in 16 32 48 256; do icon_png $size "$tmp/icon$size.png"; done
convert "$tmp/icon16.png" "$tmp/icon32.png" "$tmp/icon48.png" "$tmp/icon256.png" tessaro.ico
