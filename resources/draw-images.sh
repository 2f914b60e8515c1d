#!/usr/bin/env bash
# Draws the program's pictures with ImageMagick. Its output is committed, so a build needs no
# image tool; run it again after changing a picture here.
#
# Every picture is drawn at four times its size and scaled down, so edges are smooth. Shapes
# are written in the picture's own pixels through the helpers below, which do the scaling.
# Bitmaps (type BITMAP) have no alpha: each is drawn over the exact colour it sits on.
set -euo pipefail
cd "$(dirname "$0")/images"

# Palette (written as rgb(), since '#' starts a comment inside a drawing)
TEAL='rgb(27,127,140)'        # brand colour
TEAL_DARK='rgb(19,94,104)'
TEAL_DEEP='rgb(13,69,77)'
TEAL_MID='rgb(43,150,163)'
TEAL_LIGHT='rgb(93,184,195)'
TINT='rgb(230,243,244)'        # hover and hint areas
TINT2='rgb(205,231,234)'       # pressed
SKY='rgb(101,202,255)'         # highlight (the colour of the big headings)
CRIMSON='rgb(165,8,78)'     # links, warnings
INK='rgb(30,30,30)'
GREY='rgb(118,118,118)'
GREY_MID='rgb(163,173,179)'
GREY_LIGHT='rgb(199,208,213)'
LINE='rgb(225,230,233)'
SURF='rgb(244,246,247)'
WHITE='rgb(255,255,255)'

FONT_BOLD=/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf
FONT=/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf

S=4   # drawing scale

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# --- MVG helpers: arguments in picture pixels, output in drawing pixels -------------------
# Filled rectangle x y w h.
R() { echo "rectangle $((S*$1)),$((S*$2)) $((S*($1+$3)-1)),$((S*($2+$4)-1))"; }
# Filled rounded rectangle x y w h radius.
RR() { echo "roundrectangle $((S*$1)),$((S*$2)) $((S*($1+$3)-1)),$((S*($2+$4)-1)) $((S*$5)),$((S*$5))"; }
# Rounded outline x y w h radius stroke, the stroke lying inside the box.
RO() {
    local d=$((S*$6/2))
    echo "stroke-width $((S*$6)) roundrectangle $((S*$1+d)),$((S*$2+d)) $((S*($1+$3)-d)),$((S*($2+$4)-d)) $((S*$5)),$((S*$5)) stroke-width 0"
}
# Circle centre x y, radius r (all in picture pixels; centre on pixel edges).
CI() { echo "circle $((S*$1)),$((S*$2)) $((S*($1+$3))),$((S*$2))"; }
# Polygon / polyline through points x1 y1 x2 y2 ...
P() { local out=polygon; while (($#)); do out+=" $((S*$1)),$((S*$2))"; shift 2; done; echo "$out"; }
# (an open line is drawn as a path: polyline with round caps fails in some ImageMagick 6 builds)
PL() { local out="M"; while (($#)); do out+=" $((S*$1)),$((S*$2))"; shift 2; done; echo "path '$out'"; }
# Stroke width in picture pixels (may be given as quarter pixels with q: "q6" = 1.5 px).
SW() { case $1 in q*) echo "stroke-width ${1#q}" ;; *) echo "stroke-width $((S*$1))" ;; esac; }

# draw W H BACKGROUND OUT MVG... : draws the MVG lines at scale over a background colour
# (or "none") and writes the scaled-down picture.
draw() {
    local w=$1 h=$2 bg=$3 out=$4; shift 4
    local mvg; mvg=$(printf '%s\n' "$@")
    convert -size $((w*S))x$((h*S)) xc:"$bg" -draw "$mvg" -filter Box -resize "${w}x${h}!" "$out"
}
# over BASE OUT MVG... : the same drawing over an existing picture (scaled up, drawn, scaled down).
over() {
    local base=$1 out=$2; shift 2
    local mvg; mvg=$(printf '%s\n' "$@")
    local size; size=$(identify -format '%wx%h' "$base")
    convert "$base" -filter Box -resize $((S*100))% -draw "$mvg" -filter Box -resize "${size}!" "$out"
}
# Final forms: PNG with alpha, opaque PNG, 24-bit BMP.
png() { convert "$1" -strip -define png:compression-level=9 -define png:exclude-chunks=date,time "PNG32:$2"; }
png_opaque() { convert "$1" -strip -alpha off -define png:compression-level=9 -define png:exclude-chunks=date,time "PNG24:$2"; }
# Bitmaps are stored with a palette of at most 256 colours (a quarter of the size, the same look).
bmp() { convert "$1" -background "${3:-$WHITE}" -alpha remove -alpha off +dither -colors 256 -type Palette "BMP3:$2"; }

# --- Icon ---------------------------------------------------------------------------------
# The mark: a tile with two arrows passing each other (old PC -> new PC).
mark() {  # size tile arrows out
    local size=$1 tile=$2 arrows=$3 out=$4
    local s=$((size * 4))
    convert -size ${s}x${s} xc:none \
        -fill "$tile" -draw "roundrectangle $((s/16)),$((s/16)) $((s-s/16-1)),$((s-s/16-1)) $((s/5)),$((s/5))" \
        -fill "$arrows" -draw "polygon $((s*3/16)),$((s*5/16)) $((s*10/16)),$((s*5/16)) $((s*10/16)),$((s*3/16)) $((s*14/16)),$((s*6/16)) $((s*10/16)),$((s*9/16)) $((s*10/16)),$((s*7/16)) $((s*3/16)),$((s*7/16))" \
        -fill "$arrows" -draw "polygon $((s*13/16)),$((s*9/16)) $((s*6/16)),$((s*9/16)) $((s*6/16)),$((s*7/16)) $((s*2/16)),$((s*10/16)) $((s*6/16)),$((s*13/16)) $((s*6/16)),$((s*11/16)) $((s*13/16)),$((s*11/16))" \
        -filter Box -resize ${size}x${size} "$out"
}
icon_png() {
    local size=$1 out=$2
    local s=$((size * 4))
    convert -size ${s}x${s} xc:none \
        -fill "$TEAL" -draw "roundrectangle $((s/16)),$((s/16)) $((s-s/16-1)),$((s-s/16-1)) $((s/5)),$((s/5))" \
        -fill "$TEAL_DARK" -draw "roundrectangle $((s/16)),$((s/2)) $((s-s/16-1)),$((s-s/16-1)) $((s/5)),$((s/5))" \
        -fill "$TEAL_DARK" -draw "rectangle $((s/16)),$((s/2)) $((s-s/16-1)),$((s*5/8))" \
        -fill "$WHITE" -draw "polygon $((s*3/16)),$((s*5/16)) $((s*10/16)),$((s*5/16)) $((s*10/16)),$((s*3/16)) $((s*14/16)),$((s*6/16)) $((s*10/16)),$((s*9/16)) $((s*10/16)),$((s*7/16)) $((s*3/16)),$((s*7/16))" \
        -fill "$WHITE" -draw "polygon $((s*13/16)),$((s*9/16)) $((s*6/16)),$((s*9/16)) $((s*6/16)),$((s*7/16)) $((s*2/16)),$((s*10/16)) $((s*6/16)),$((s*13/16)) $((s*6/16)),$((s*11/16)) $((s*13/16)),$((s*11/16))" \
        -resize ${size}x${size} "$out"
}
for size in 16 32 48 256; do icon_png $size "$tmp/icon$size.png"; done
convert "$tmp/icon16.png" "$tmp/icon32.png" "$tmp/icon48.png" "$tmp/icon256.png" tessaro.ico

# --- Main window --------------------------------------------------------------------------
# 373: the window, 808 x 574: teal title band (top 33 px), white body, page frame outline.
convert -size 33x808 gradient:"$TEAL"-"$TEAL_DEEP" -rotate 90 "$tmp/band.png"
convert -size 808x574 xc:"$WHITE" "$tmp/band.png" -geometry +0+0 -composite \
    -fill "$TEAL_DEEP" -draw "rectangle 0,33 807,33" \
    -fill "$LINE" -draw "rectangle 8,34 8,505 rectangle 799,34 799,505 rectangle 8,505 799,505" \
    -fill "$GREY_LIGHT" -draw "rectangle 4,34 4,569 rectangle 803,34 803,569 rectangle 4,569 803,569" \
    "$tmp/373.png"
png_opaque "$tmp/373.png" 373_main_background.png

# 372: the small mark at (11, 11) on the title band: white tile, teal arrows.
mark 16 "$WHITE" "$TEAL" "$tmp/372.png"
png "$tmp/372.png" 372_title_mark.png

# 379 (bitmap): the window title at (32, 13), 93 x 14, white on the band behind it.
convert "$tmp/373.png" -crop 93x14+32+13 +repage "$tmp/title_bg.png"
convert "$tmp/title_bg.png" -filter Box -resize 400% \
    -fill "$WHITE" -font "$FONT" -pointsize 44 -annotate +0+42 'Velkor' \
    -font "$FONT_BOLD" -annotate +150+42 'Tessaro' \
    -filter Box -resize 93x14! "$tmp/379b.png"
bmp "$tmp/379b.png" 379_title.bmp

# 374-377 (bitmaps): the Close button at (780, 9), 18 x 18, over the title band.
convert "$tmp/373.png" -crop 18x18+780+9 +repage "$tmp/close_bg.png"
close_look() {  # out backdrop-fill cross-colour
    over "$tmp/close_bg.png" "$tmp/$1.png" \
        "fill $2" "$(RR 0 0 18 18 3)" \
        "stroke $3 fill none stroke-linecap round $(SW q7)" "$(PL 5 5 13 13)" "$(PL 13 5 5 13)"
    bmp "$tmp/$1.png" "$1"
}
close_look 376_close_normal.bmp   'none'                      "$WHITE"
close_look 375_close_hover.bmp    'rgba(255,255,255,0.20)'    "$WHITE"
close_look 377_close_pressed.bmp  'rgba(0,0,0,0.22)'          "$WHITE"
close_look 374_close_disabled.bmp 'none'                      'rgba(255,255,255,0.40)'

# 276: the battery sign at (82, 527), 20 x 18, beside the battery notice.
draw 20 18 none "$tmp/276.png" \
    "fill none stroke $CRIMSON" "$(RO 1 4 16 10 2 1)" \
    "stroke none fill $CRIMSON" "$(RR 17 7 2 4 1)" "$(RR 3 6 4 6 1)"
png "$tmp/276.png" 276_battery.png

# 211-215 (bitmaps): the wide buttons (Back, Next, the message box and dialog buttons),
# 120 x 31 on white. 214 normal, 212 hover, 213 hover (second look), 215 pressed and
# selected, 211 disabled.
wide_button() {  # out fill border
    draw 120 31 "$WHITE" "$tmp/$1.png" \
        "fill $2 stroke none" "$(RR 0 0 120 31 4)" \
        "fill none stroke $3" "$(RO 0 0 120 31 4 1)"
    bmp "$tmp/$1.png" "$1"
}
wide_button 214_button_normal.bmp   "$SURF"    "$GREY_LIGHT"
wide_button 212_button_hover.bmp    "$TINT"    "$TEAL_LIGHT"
wide_button 213_button_hover2.bmp   "$TINT"    "$TEAL"
wide_button 215_button_pressed.bmp  "$TINT2"   "$TEAL"
wide_button 211_button_disabled.bmp '#F8F9FA'  "$LINE"

# Round icon buttons of the bottom strip, 17 x 17 PNG: 223/228 normal, 222/227 hover,
# 221/226 latched, 224/229 pressed.
round_icon() {  # out disc-fill disc-border glyph-colour glyph(help|install)
    local glyph   # drawn in drawing pixels: the 17 px disc is 68 wide, centre 34,34
    if [[ $5 == help ]]; then
        glyph="path 'M 26,27 C 26,17 42,17 42,27 C 42,34 34,33 34,41'
stroke none fill $4 circle 34,50 37.5,50"
    else
        glyph="path 'M 34,15 34,39 M 25,30 34,39 43,30 M 19,40 19,50 49,50 49,40'"
    fi
    draw 17 17 none "$tmp/$1.png" \
        "fill $2 stroke $3 stroke-width 4" "circle 34,34 34,2" \
        "stroke $4 fill none stroke-width 7 stroke-linecap round stroke-linejoin round" "$glyph"
    png "$tmp/$1.png" "$1"
}
round_icon 223_help_normal.png     "$WHITE"     "$GREY_LIGHT" "$GREY"   help
round_icon 222_help_hover.png      "$TEAL"      "$TEAL"       "$WHITE"  help
round_icon 221_help_latched.png    "$TINT2"     "$TEAL_LIGHT" "$TEAL"   help
round_icon 224_help_pressed.png    "$TEAL_DARK" "$TEAL_DARK"  "$WHITE"  help
round_icon 228_install_normal.png  "$WHITE"     "$GREY_LIGHT" "$GREY"   install
round_icon 227_install_hover.png   "$TEAL"      "$TEAL"       "$WHITE"  install
round_icon 226_install_latched.png "$TINT2"     "$TEAL_LIGHT" "$TEAL"   install
round_icon 229_install_pressed.png "$TEAL_DARK" "$TEAL_DARK"  "$WHITE"  install

# --- Dialogs (message box 468 x 234, application list 468 x 529) ---------------------------
# White card with a teal accent along the top edge and a grey outline; the window region
# starts 4 px in, so the accent shows 4 px high.
dialog_background() {  # w h out
    local w=$1 h=$2
    convert -size ${w}x${h} xc:"$WHITE" \
        -fill "$TEAL" -draw "rectangle 0,0 $((w-1)),7" \
        -fill "$GREY_LIGHT" -draw "rectangle 4,8 4,$((h-4)) rectangle $((w-4)),8 $((w-4)),$((h-4)) rectangle 4,$((h-4)) $((w-4)),$((h-4))" \
        "$3"
}
dialog_background 468 234 "$tmp/258.png"
png_opaque "$tmp/258.png" 258_message_background.png
dialog_background 468 529 "$tmp/195.png"
convert "$tmp/195.png" -fill "$SURF" -draw "rectangle 26,126 435,456" \
    -fill "$LINE" -draw "rectangle 26,126 435,126 rectangle 26,456 435,456 rectangle 26,126 26,456 rectangle 435,126 435,456" \
    "$tmp/195.png"
png_opaque "$tmp/195.png" 195_list_background.png

# 165 (bitmap): the small mark at (11, 11) of the message box, on white.
mark 16 "$TEAL" "$WHITE" "$tmp/165.png"
bmp "$tmp/165.png" 165_small_mark.bmp "$WHITE"

# 379: the product logo at (35, 13), 120 x 42: the maker's name small, the product's large.
convert -size 480x168 xc:none \
    -fill "$GREY" -font "$FONT_BOLD" -pointsize 34 -kerning 6 -annotate +2+52 'VELKOR' \
    -fill "$TEAL" -font "$FONT_BOLD" -pointsize 84 -kerning 0 -annotate +0+140 'Tessaro' \
    -filter Box -resize 120x42! "$tmp/379.png"
png "$tmp/379.png" 379_logo.png

# 269 (bitmap): the thin line above the battery check box, 332 x 1.
convert -size 332x1 xc:"$LINE" "$tmp/269.png"; bmp "$tmp/269.png" 269_line.bmp
# 270: a hairline under the message text that fades out at both ends, 332 x 1.
convert -size 1x166 gradient:'rgba(225,230,233,0)'-"$LINE" -rotate 90 \
    \( +clone -flop \) +append "$tmp/270.png"
png "$tmp/270.png" 270_fade_line.png

# 260: the message picture, 48 x 48 (also "no drive found"): a teal disc with an "i".
draw 48 48 none "$tmp/260.png" \
    "fill $TINT" "$(CI 24 24 23)" \
    "fill $TEAL" "$(CI 24 24 18)" \
    "fill $WHITE" "$(CI 24 15 3)" "$(RR 21 21 6 15 2)"
png "$tmp/260.png" 260_message_info.png
# 327: the account picture, 48 x 48: a person with a plus badge.
draw 48 48 none "$tmp/327.png" \
    "fill $TINT" "$(CI 24 24 23)" \
    "fill $TEAL" "$(CI 22 18 7)" "path 'M 40,148 C 40,104 136,104 136,148 Z'" \
    "fill $WHITE" "$(CI 37 35 9)" \
    "fill $CRIMSON" "$(CI 37 35 7)" \
    "fill $WHITE" "$(R 36 31 2 8)" "$(R 33 34 8 2)"
png "$tmp/327.png" 327_account_new.png
# 259: the failure sign, 32 x 32: a crimson disc with an exclamation mark.
draw 32 32 none "$tmp/259.png" \
    "fill $CRIMSON" "$(CI 16 16 15)" \
    "fill $WHITE" "$(RR 14 7 4 12 2)" "$(CI 16 23 2)"
png "$tmp/259.png" 259_failure.png

# --- Pages (790 x 469) --------------------------------------------------------------------
# 381: every page's background: a teal banner on top, the description row under it with a
# small round marker before the text at (120, 93), a hairline, and a white work area
# (the bitmap buttons of the pages are drawn over white).
convert -size 80x790 gradient:"$TEAL_DEEP"-"$TEAL_MID" -rotate 270 "$tmp/banner.png"
convert -size 790x469 xc:"$WHITE" "$tmp/banner.png" -geometry +0+0 -composite "$tmp/381a.png"
over "$tmp/381a.png" "$tmp/381.png" \
    "fill rgba(255,255,255,0.07)" "$(CI 700 20 110)" "$(CI 560 95 60)" \
    "fill rgba(255,255,255,0.05)" "$(CI 770 80 70)" "$(CI 120 -40 90)" \
    "fill none stroke rgba(255,255,255,0.10) $(SW 1)" "path 'M 0,260 C 600,120 1400,340 3160,150'" \
    "stroke none fill $TINT" "$(CI 103 101 11)" \
    "fill none stroke $TEAL $(SW 2) stroke-linecap round stroke-linejoin round" "$(PL 101 96 106 101 101 106)"
convert "$tmp/381.png" -fill "$LINE" -draw "rectangle 40,133 749,133" "$tmp/381.png"
png_opaque "$tmp/381.png" 381_page_background.png

# 382: the intro page's welcome picture, drawn over the page background, 790 x 388: a teal
# field with a soft lower edge, the product's name, and an old and a new PC passing
# documents, pictures and music along an arc.
convert -size 388x790 gradient:"$TEAL_DEEP"-"$TEAL_MID" -rotate 270 "$tmp/hero_fill.png"
draw 790 388 black "$tmp/hero_mask.png" \
    "fill white" "path 'M 0,0 L 3160,0 L 3160,1160 C 2500,1360 1300,1060 0,1300 Z'"
convert "$tmp/hero_fill.png" "$tmp/hero_mask.png" -alpha off -compose CopyOpacity -composite "$tmp/hero_a.png"
monitor() {  # x y w h : a monitor with its screen, stand and foot
    local x=$1 y=$2 w=$3 h=$4
    echo "fill $WHITE $(RR $x $y $w $h 8)"
    echo "fill $TINT2 $(RR $((x+8)) $((y+8)) $((w-16)) $((h-16)) 3)"
    echo "fill $WHITE $(R $((x+w/2-8)) $((y+h)) 16 14) $(RR $((x+w/2-34)) $((y+h+12)) 68 7 3)"
}
tile() {  # x y kind : a small white tile with a glyph
    local x=$1 y=$2
    echo "stroke none fill $WHITE $(RR $x $y 34 34 7)"
    case $3 in
        doc) echo "fill $TEAL $(P $((x+10)) $((y+7)) $((x+20)) $((y+7)) $((x+25)) $((y+12)) $((x+25)) $((y+27)) $((x+10)) $((y+27)))"
             echo "fill $WHITE $(R $((x+13)) $((y+15)) 9 2) $(R $((x+13)) $((y+20)) 9 2)" ;;
        pic) echo "fill $TEAL $(RR $((x+7)) $((y+9)) 20 16 2)"
             echo "fill $WHITE $(P $((x+9)) $((y+23)) $((x+15)) $((y+15)) $((x+20)) $((y+21)) $((x+22)) $((y+18)) $((x+25)) $((y+23)))"
             echo "fill $WHITE $(CI $((x+21)) $((y+13)) 2)" ;;
        note) echo "fill $TEAL $(CI $((x+13)) $((y+24)) 4) $(R $((x+16)) $((y+8)) 2 16) $(P $((x+16)) $((y+8)) $((x+25)) $((y+11)) $((x+25)) $((y+15)) $((x+16)) $((y+12)))" ;;
    esac
}
over "$tmp/hero_a.png" "$tmp/382.png" \
    "fill rgba(255,255,255,0.06)" "$(CI 720 40 140)" "$(CI 420 300 90)" \
    "$(monitor 380 120 150 100)" \
    "$(monitor 590 90 170 118)" \
    "fill none stroke rgba(255,255,255,0.75) $(SW 2) stroke-dasharray 8,10 stroke-linecap round" \
    "path 'M 1800,440 C 1940,180 2240,140 2410,330'" \
    "stroke none stroke-dasharray none" \
    "$(tile 470 52 doc)" "$(tile 526 34 pic)" "$(tile 580 48 note)" \
    "fill $TEAL_LIGHT" "$(RR 402 146 60 8 3)" "$(RR 402 162 86 8 3)" "$(RR 402 178 44 8 3)" \
    "fill $TEAL" "$(RR 612 168 126 10 4)" "fill $TEAL_LIGHT" "$(RR 612 168 84 10 4)" \
    "fill $TEAL" "$(CI 675 133 16)" \
    "fill none stroke $WHITE stroke-width 16 stroke-linecap round stroke-linejoin round" \
    "$(PL 667 133 673 139 684 127)" \
    "stroke none fill rgba(255,255,255,0.75) $(P 602 78 612 86 600 90)"
convert "$tmp/382.png" \
    -fill "$WHITE" -font "$FONT_BOLD" -pointsize 40 -annotate +44+118 'Tessaro' \
    -fill 'rgba(255,255,255,0.75)' -font "$FONT_BOLD" -pointsize 13 -kerning 3 -annotate +47+70 'VELKOR' \
    "$tmp/382.png"
png "$tmp/382.png" 382_intro_picture.png

# Small page pieces.
# 378 and 396 (bitmaps): 3 x 15 marks before headings (teal; light teal).
convert -size 3x15 xc:"$TEAL" "$tmp/378.png"; bmp "$tmp/378.png" 378_heading_mark.bmp
convert -size 3x15 xc:"$TEAL_LIGHT" "$tmp/396.png"; bmp "$tmp/396.png" 396_heading_mark_light.bmp
# 200 (bitmap): the vertical line between the two choice columns, 1 x 219.
convert -size 1x219 xc:"$LINE" "$tmp/200.png"; bmp "$tmp/200.png" 200_column_line.bmp
# 261 (bitmap): the 3 x 3 marker before the hint lines (on the hint box).
convert -size 3x3 xc:"$TEAL" "$tmp/261.png"; bmp "$tmp/261.png" 261_hint_marker.bmp
# 266 (bitmap): the frame behind one number of the PC's address, 111 x 30, on white.
draw 111 30 "$WHITE" "$tmp/266.png" \
    "fill $SURF stroke none" "$(RR 0 0 111 30 4)" \
    "fill none stroke $GREY_LIGHT" "$(RO 0 0 111 30 4 1)"
bmp "$tmp/266.png" 266_number_frame.bmp
# 395: the separator of the left column, 156 x 1; 292: the link separator, 535 x 1.
convert -size 156x1 xc:"$LINE" "$tmp/395.png"; png_opaque "$tmp/395.png" 395_separator.png
convert -size 535x1 xc:"$LINE" "$tmp/292.png"; png_opaque "$tmp/292.png" 292_link_separator.png
# 427: the 3 x 3 square before each result row; 291: the 4 x 6 arrow before a footnote.
convert -size 3x3 xc:"$TEAL_LIGHT" "$tmp/427.png"; png_opaque "$tmp/427.png" 427_row_marker.png
convert -size 4x6 xc:none -fill "$TEAL" -draw "polygon 0,0 3,3 0,5" "$tmp/291.png"
png "$tmp/291.png" 291_arrow.png
# 423 and 424: the 17 x 17 bullets of the transport line (two arrows) and the state line
# (a check), in the left column.
draw 17 17 none "$tmp/423.png" \
    "fill $TEAL" "circle 34,34 34,1" \
    "fill none stroke $WHITE stroke-width 6 stroke-linecap round stroke-linejoin round" \
    "path 'M 18,26 L 48,26 M 40,18 L 48,26 L 40,34 M 50,42 L 20,42 M 28,34 L 20,42 L 28,50'"
png "$tmp/423.png" 423_bullet_transport.png
draw 17 17 none "$tmp/424.png" \
    "fill $TEAL_LIGHT" "circle 34,34 34,1" \
    "fill none stroke $WHITE stroke-width 7 stroke-linecap round stroke-linejoin round" \
    "path 'M 20,35 L 30,45 L 49,24'"
png "$tmp/424.png" 424_bullet_state.png
# 425: the result box, 534 x 69; 426: the box behind the two hint lines, 539 x 113.
draw 534 69 none "$tmp/425.png" \
    "fill $SURF stroke none" "$(RR 0 0 534 69 6)" \
    "fill none stroke $LINE" "$(RO 0 0 534 69 6 1)"
png "$tmp/425.png" 425_result_box.png
draw 539 113 none "$tmp/426.png" \
    "fill $TINT stroke none" "$(RR 0 0 539 113 6)" \
    "fill $TEAL" "$(RR 0 0 8 113 4)" "fill $TINT" "$(R 4 0 4 113)"
png "$tmp/426.png" 426_hint_box.png
# 286: the box behind a source account's name, 300 x 44, with a person at its left;
# 287: the dotted line from it to the account list, 130 x 1.
draw 300 44 none "$tmp/286.png" \
    "fill $SURF stroke none" "$(RR 0 0 300 44 6)" \
    "fill none stroke $LINE" "$(RO 0 0 300 44 6 1)" \
    "stroke none fill $TINT2" "$(CI 25 22 14)" \
    "fill $TEAL" "$(CI 25 18 5)" "path 'M 80,124 C 80,92 120,92 120,124 Z'"
png "$tmp/286.png" 286_account_box.png
convert -size 130x1 xc:none -fill "$TEAL_LIGHT" \
    -draw "$(for ((x=0; x<130; x+=4)); do printf 'rectangle %d,0 %d,0 ' $x $((x+1)); done)" "$tmp/287.png"
png "$tmp/287.png" 287_account_line.png
# 289: the configuration page's picture, 130 x 84: the new PC, ready, with a check.
draw 130 84 none "$tmp/289.png" \
    "fill $TINT" "$(RR 0 0 130 84 10)" \
    "fill $TEAL" "$(RR 25 12 80 52 5)" \
    "fill $WHITE" "$(RR 30 17 70 42 2)" \
    "fill $TEAL" "$(R 59 64 12 7)" "$(RR 45 70 40 5 2)" \
    "fill $TEAL_LIGHT" "$(CI 65 38 13)" \
    "fill none stroke $WHITE stroke-width 12 stroke-linecap round stroke-linejoin round" \
    "$(PL 59 38 63 43 71 33)"
png "$tmp/289.png" 289_config_picture.png

# --- Page buttons (bitmaps over the white work area) --------------------------------------
# A card look: fill, outline (colour, width) and corner radius.
card() {  # w h fill border border-width radius
    echo "fill $3 stroke none $(RR 0 0 $1 $2 $6)"
    echo "fill none stroke $4 $(RO 0 0 $1 $2 $6 $5)"
    echo "stroke none"
}
# The check badge of a chosen card, centred at x y.
check_badge() {
    echo "fill $TEAL stroke none $(CI $1 $2 9)"
    echo "fill none stroke $WHITE stroke-width 9 stroke-linecap round stroke-linejoin round $(PL $(($1-4)) $2 $(($1-1)) $(($2+3)) $(($1+4)) $(($2-3)))"
    echo "stroke none"
}
# The five looks of a card button: normal, hover, pressed, selected, disabled. Each look
# gives the card, the disc behind the picture, and the picture's colours (body, screen,
# badge), to the function named in $1, which prints the picture.
card_looks() {  # picture-fn w h disc-x disc-y disc-r out-normal out-hover out-pressed out-selected out-disabled
    local fn=$1 w=$2 h=$3 dx=$4 dy=$5 dr=$6
    one_look() {  # out card disc body screen badge
        draw $w $h "$WHITE" "$tmp/$1.png" "$2" "fill $3 $(CI $dx $dy $dr)" "$($fn "$4" "$5" "$6")"
        bmp "$tmp/$1.png" "$1"
    }
    one_look "$7"    "$(card $w $h "$WHITE" "$GREY_LIGHT" 1 8)" "$TINT"  "$TEAL"      "$WHITE" "$TEAL_LIGHT"
    one_look "$8"    "$(card $w $h "$TINT" "$TEAL_LIGHT" 1 8)"  "$WHITE" "$TEAL"      "$WHITE" "$TEAL_LIGHT"
    one_look "$9"    "$(card $w $h "$TINT2" "$TEAL" 1 8)"       "$WHITE" "$TEAL_DARK" "$WHITE" "$TEAL"
    one_look "${10}" "$(card $w $h "$TINT" "$TEAL" 2 8; check_badge $((w-18)) 18)" \
                     "$TEAL" "$WHITE" "$TEAL_LIGHT" "$TEAL_DARK"
    one_look "${11}" "$(card $w $h "$SURF" "$LINE" 1 8)"        "$LINE"  "$GREY_MID"  "$SURF"  "$GREY_LIGHT"
}
# Pictures of the choice buttons, drawn around the disc at (67, 52).
pc_with_arrow() {  # body screen badge direction(out|in)
    echo "fill $1 $(RR 36 30 60 40 5)"
    echo "fill $2 $(RR 40 34 52 30 2)"
    echo "fill $1 $(R 61 70 10 7) $(RR 52 76 28 4 2)"
    echo "fill $3 $(CI 92 34 12)"
    if [[ $4 == out ]]; then
        echo "fill none stroke $2 stroke-width 12 stroke-linecap round stroke-linejoin round $(PL 87 39 97 29) $(PL 90 29 97 29 97 36) stroke none"
    else
        echo "fill none stroke $2 stroke-width 12 stroke-linecap round stroke-linejoin round $(PL 97 29 87 39) $(PL 87 32 87 39 94 39) stroke none"
    fi
}
pic_send() { pc_with_arrow "$1" "$2" "$3" out; }
pic_receive() { pc_with_arrow "$1" "$2" "$3" in; }
pic_usb() {
    echo "fill $3 $(RR 56 18 20 16 2)"
    echo "fill $2 $(R 60 23 4 4) $(R 68 23 4 4)"
    echo "fill $1 $(RR 50 32 32 50 7)"
    echo "fill $2 $(RR 58 42 16 3 1) $(RR 58 48 16 3 1)"
}
pic_network() {
    echo "fill $1 $(RR 30 30 34 24 3) $(RR 70 30 34 24 3)"
    echo "fill $2 $(RR 33 33 28 18 1) $(RR 73 33 28 18 1)"
    echo "fill $1 $(R 45 54 4 6) $(R 85 54 4 6)"
    echo "fill none stroke $3 stroke-width 8 $(PL 47 60 47 70 87 70 87 60) stroke none"
    echo "fill $3 $(CI 67 70 5)"
}
card_looks pic_send    300 104 67 52 38 387_send_normal.bmp 386_send_hover.bmp 388_send_pressed.bmp 389_send_selected.bmp 244_send_disabled.bmp
card_looks pic_receive 300 104 67 52 38 407_receive_normal.bmp 406_receive_hover.bmp 408_receive_pressed.bmp 409_receive_selected.bmp 405_receive_disabled.bmp
card_looks pic_usb     300 104 67 52 38 412_usb_normal.bmp 411_usb_hover.bmp 413_usb_pressed.bmp 414_usb_selected.bmp 410_usb_disabled.bmp
card_looks pic_network 300 104 67 52 38 402_network_normal.bmp 401_network_hover.bmp 403_network_pressed.bmp 404_network_selected.bmp 400_network_disabled.bmp
# Drive buttons, 262 x 78: a USB drive lying on its side in a disc at (28, 39).
pic_drive() {
    echo "fill $3 $(RR 9 33 12 12 2)"
    echo "fill $2 $(R 12 36 3 2) $(R 12 40 3 2)"
    echo "fill $1 $(RR 19 30 30 18 5)"
    echo "fill $2 $(RR 25 36 16 6 2)"
}
card_looks pic_drive 262 78 28 39 22 248_drive_normal.bmp 247_drive_hover.bmp 249_drive_pressed.bmp 245_drive_selected.bmp 246_drive_disabled.bmp

# Links of the configuration page, 535 x 20: 367 normal, 368 hover and pressed.
draw 535 20 "$WHITE" "$tmp/367.png" \
    "fill none stroke $GREY_LIGHT $(SW 2) stroke-linecap round stroke-linejoin round" "$(PL 522 6 526 10 522 14)"
bmp "$tmp/367.png" 367_link_normal.bmp
draw 535 20 "$WHITE" "$tmp/368.png" \
    "fill $TINT" "$(RR 0 0 535 20 3)" \
    "fill none stroke $TEAL $(SW 2) stroke-linecap round stroke-linejoin round" "$(PL 522 6 526 10 522 14)"
bmp "$tmp/368.png" 368_link_hover.bmp

# Account buttons of the data selection page, 150 x 44: 319 normal, 322 hover, 321 pressed,
# 323 chosen.
account_look() {  # out fill border width
    draw 150 44 "$WHITE" "$tmp/$1.png" "$(card 150 44 "$2" "$3" "$4" 6)"
    bmp "$tmp/$1.png" "$1"
}
account_look 319_account_normal.bmp  "$WHITE" "$GREY_LIGHT" 1
account_look 322_account_hover.bmp   "$TINT"  "$TEAL_LIGHT" 1
account_look 321_account_pressed.bmp "$TINT2" "$TEAL"       1
account_look 323_account_chosen.bmp  "$TINT"  "$TEAL"       2
# The advanced-mode button (white caption), 133 x 26 and a wide form 181 x 26:
# 417/420 normal, 416/419 hover, 415/418 pressed and chosen.
solid_button() {  # out w fill
    draw $2 26 "$WHITE" "$tmp/$1.png" "fill $3 $(RR 0 0 $2 26 4)"
    bmp "$tmp/$1.png" "$1"
}
solid_button 417_advanced_normal.bmp       133 "$TEAL"
solid_button 416_advanced_hover.bmp        133 "$TEAL_MID"
solid_button 415_advanced_pressed.bmp      133 "$TEAL_DARK"
solid_button 420_advanced_wide_normal.bmp  181 "$TEAL"
solid_button 419_advanced_wide_hover.bmp   181 "$TEAL_MID"
solid_button 418_advanced_wide_pressed.bmp 181 "$TEAL_DARK"

# 230-232: the small install icon beside the install link (crimson, like the link), 17 x 15:
# 231 normal, 230 hover, 232 pressed.
install_small() {  # out fill glyph
    draw 17 15 none "$tmp/$1.png" \
        "fill $2 $(RR 0 0 17 15 3)" \
        "fill none stroke $3 stroke-width 6 stroke-linecap round stroke-linejoin round" \
        "path 'M 34,10 34,36 M 25,27 34,36 43,27 M 18,38 18,48 50,48 50,38'"
    png "$tmp/$1.png" "$1"
}
install_small 231_install_link_normal.png  'rgba(165,8,78,0.10)' "$CRIMSON"
install_small 230_install_link_hover.png   "$CRIMSON"            "$WHITE"
install_small 232_install_link_pressed.png 'rgb(120,6,57)'       "$WHITE"

# 433-435: the address-list button of the waiting page, 22 x 22: three list rows with dots.
# 433 normal, 434 hover, 435 pressed.
address_list() {  # out fill glyph
    draw 22 22 none "$tmp/$1.png" \
        "fill $2 $(RR 0 0 22 22 4)" \
        "fill $3 $(CI 6 7 1) $(CI 6 11 1) $(CI 6 15 1)" \
        "fill none stroke $3 $(SW 2) stroke-linecap round" \
        "$(PL 9 7 16 7)" "$(PL 9 11 16 11)" "$(PL 9 15 16 15)"
    png "$tmp/$1.png" "$1"
}
address_list 433_address_list_normal.png  "$TINT"  "$TEAL"
address_list 434_address_list_hover.png   "$TEAL"  "$WHITE"
address_list 435_address_list_pressed.png "$TEAL_DARK" "$WHITE"

# --- Folder tree check boxes (bitmap 194) -------------------------------------------------
# A strip of six 16 x 16 images on white (white is the mask colour): 0 none, 1 unchecked,
# 2 unchecked and dimmed, 3 checked and dimmed, 4 checked, 5 partly checked.
box() {  # x0 fill border mark(none|check|part) mark-colour
    local x=$1
    echo "fill $2 stroke none $(RR $((x+2)) 2 12 12 2)"
    echo "fill none stroke $3 $(RO $((x+2)) 2 12 12 2 1) stroke none"
    case $4 in
        check) echo "fill none stroke $5 stroke-width 7 stroke-linecap round stroke-linejoin round $(PL $((x+5)) 8 $((x+7)) 10 $((x+11)) 6) stroke none" ;;
        part)  echo "fill $5 $(RR $((x+5)) 5 6 6 1)" ;;
    esac
}
draw 96 16 "$WHITE" "$tmp/194.png" \
    "$(box 16 'rgb(254,254,254)' "$GREY_MID" none x)" \
    "$(box 32 "$SURF" "$LINE" none x)" \
    "$(box 48 "$GREY_LIGHT" "$GREY_LIGHT" check "$WHITE")" \
    "$(box 64 "$TEAL" "$TEAL" check "$WHITE")" \
    "$(box 80 'rgb(254,254,254)' "$TEAL" part "$TEAL")"
bmp "$tmp/194.png" 194_tree_checks.bmp

# --- Animations ---------------------------------------------------------------------------
# A thin busy bar: a light track with a teal run sliding across, one frame every 60 ms.
busy_bar() {  # width run frames out
    local w=$1 run=$2 n=$3 out=$4 k x frames=()
    convert -size 1x$((run/2)) gradient:"$TRACK"-"$TEAL" -rotate 270 "$tmp/run_l.png"
    convert "$tmp/run_l.png" -flop "$tmp/run_r.png"
    convert "$tmp/run_l.png" "$tmp/run_r.png" +append -resize "${run}x6!" "$tmp/run.png"
    for ((k = 0; k < n; k++)); do
        x=$(( -run + k * (w + run) / n ))
        convert -size ${w}x6 xc:"$TRACK" "$tmp/run.png" -geometry +${x}+0 -composite \
            -fill "$WHITE" -draw "point 0,0 point $((w-1)),0 point 0,5 point $((w-1)),5" \
            "$tmp/frame_$k.png"
        frames+=("$tmp/frame_$k.png")
    done
    convert -delay 6 -loop 0 "${frames[@]}" -layers Optimize "$out"
}
TRACK=$TINT2
busy_bar 534 140 24 363_busy_bar.gif
busy_bar 399 110 20 361_wait_bar.gif
