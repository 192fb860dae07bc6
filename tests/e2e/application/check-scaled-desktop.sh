#!/bin/sh
# The real executable on a private X server whose desktop says its scale in
# the resource database, as X11 desktops do (Xft.dpi): at 96 dpi and at 192.
# Doubled, the menu bar and the status bar are twice as tall, the menus'
# text too, and the picture, shown at full size, keeps one of its pixels per
# device pixel: its one-pixel border is one pixel wide and it is exactly as
# many pixels wide and tall as the file. Run by xvfb-run.sh.
#
#   check-scaled-desktop.sh MORVALEN
set -eu
. "$E2E_LIB"

program=$1
work=$E2E_WORK

pictures="$work/pictures"
mkdir -p "$pictures"
# 300 x 200 of blue with a red border one pixel wide.
convert -size 300x200 xc:'#ff0000' -fill '#3060c0' -draw 'rectangle 1,1 298,198' \
    "$pictures/a.png"

fail=0
trap 'e2e_stop' EXIT

# column FILE X Y0 Y1: the colours of one column of a screenshot, one
# "R,G,B" a line, from row Y0 to Y1 (inclusive).
column() {
    convert "$1" -crop "1x$(($4 - $3 + 1))+$2+$3" +repage -depth 8 txt:- |
        awk -F'[ ,:()]+' 'NR > 1 { print $3 "," $4 "," $5 }'
}
# row FILE Y X0 X1: the same for one row.
row() {
    convert "$1" -crop "$(($4 - $3 + 1))x1+$3+$2" +repage -depth 8 txt:- |
        awk -F'[ ,:()]+' 'NR > 1 { print $3 "," $4 "," $5 }'
}
# first_of COLOUR: the line number (from 0) of the first line of that colour
# on standard input; -1 when there is none.
first_of() {
    awk -v want="$1" '$0 == want { print NR - 1; found = 1; exit } END { if (!found) print -1 }'
}
# count_of COLOUR: how many lines of standard input are that colour.
count_of() {
    awk -v want="$1" '$0 == want { n++ } END { print n + 0 }'
}
# dark_rows FILE X0 Y0 X1 Y1: how many rows of the rectangle hold a dark
# pixel (text on the light grey bars), from the first to the last.
dark_rows() {
    convert "$1" -crop "$(($4 - $2 + 1))x$(($5 - $3 + 1))+$2+$3" +repage -depth 8 txt:- |
        awk -F'[ ,:()]+' 'NR > 1 && $4 < 100 { if (first == "") first = $2; last = $2 }
            END { print (first == "" ? 0 : last - first + 1) }'
}

# run DPI: starts the program on the desktop of that resolution with its own
# settings, measures its window into the variables below and ends it.
run() {
    dpi=$1
    E2E_WORK="$work/at$dpi"
    mkdir -p "$E2E_WORK"
    e2e_private_settings
    echo "Xft.dpi: $dpi" | xrdb -merge
    e2e_launch "$program" "$pictures"
    w=$(e2e_wait_window " - Morvalen$")
    e2e_wait_title "$w" "a.png - Morvalen" || fail=1
    # shellcheck disable=SC2046
    set -- $(e2e_client_frame "$w")
    cx=$1 cy=$2 cw=$3 ch=$4
    shot="$E2E_WORK/window.png"
    middle=$((cx + cw / 2))
    # The picture's middle is blue once it is drawn.
    e2e_wait_pixels "$shot" "$middle" $((cy + ch / 2)) 48,96,192 ||
        { echo "at $dpi dpi the picture is not shown" >&2; fail=1; }
    # Down the middle: the menu bar, the picture's top border, its inside,
    # its bottom border, the status bar.
    top=$(column "$shot" "$middle" "$cy" $((cy + ch - 1)) | first_of 255,0,0)
    reds=$(column "$shot" "$middle" "$cy" $((cy + ch - 1)) | count_of 255,0,0)
    blues=$(column "$shot" "$middle" "$cy" $((cy + ch - 1)) | count_of 48,96,192)
    # Across the picture's middle row: its left and right borders.
    left=$(row "$shot" $((cy + top + 100)) "$cx" $((cx + cw - 1)) | first_of 255,0,0)
    across=$(row "$shot" $((cy + top + 100)) "$cx" $((cx + cw - 1)) | count_of 48,96,192)
    # The picture is drawn from the viewer's top: below it lies the status
    # bar (its top pixel row is the first after the picture's last).
    status=$((ch - top - 200))
    menu_text=$(dark_rows "$shot" "$cx" "$cy" $((cx + cw - 1)) $((cy + top - 1)))
    status_text=$(dark_rows "$shot" "$cx" $((cy + ch - status)) $((cx + cw - 1)) $((cy + ch - 1)))
    echo "at $dpi dpi: client $cw x $ch, menu bar $top rows (text $menu_text)," \
        "status bar $status rows (text $status_text), picture $reds red and $blues blue" \
        "down, border at $left, $across blue across"
    e2e_stop
}

run 96
top1=$top status1=$status menu_text1=$menu_text status_text1=$status_text
cp "$shot" "$work/at96.png"
run 192
cp "$shot" "$work/at192.png"

check() { # WHAT ACTUAL EXPECTED
    [ "$2" = "$3" ] || { echo "at 192 dpi $1 is $2, not $3" >&2; fail=1; }
}
near() { # WHAT ACTUAL EXPECTED: within two pixels (the edges of glyphs
    # drawn at twice the size are not exactly twice as dark)
    d=$(($2 - $3))
    [ "$d" -ge -2 ] && [ "$d" -le 2 ] || { echo "at 192 dpi $1 is $2, not about $3" >&2; fail=1; }
}
check "the menu bar's height" "$top" $((2 * top1))
check "the status bar's height" "$status" $((2 * status1))
check "the status bar's height" "$status" 28
near "the menu text's height" "$menu_text" $((2 * menu_text1))
near "the status text's height" "$status_text" $((2 * status_text1))
# Pixel for pixel: two red rows (top and bottom border) and 198 blue ones
# down the middle; across, 298 blue pixels between two red ones.
check "the picture's red rows down the middle" "$reds" 2
check "the picture's blue rows down the middle" "$blues" 198
check "the picture's blue pixels across" "$across" 298
right=$(row "$work/at192.png" $((cy + top + 100)) $((cx + left + 299)) $((cx + left + 300)))
check "the colours right of the picture's last column" "$(echo $right)" "255,0,0 0,0,0"

[ "$fail" -eq 0 ] || { cat "$work"/at*/program.log >&2; exit 1; }
echo "ok"
