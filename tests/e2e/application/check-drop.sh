#!/bin/sh
# Files dropped on the window from another program open, wherever they are
# dropped, with the pointer never having entered the window (no motion
# reaches a window while a drag holds the pointer). Run by xvfb-run.sh.
#
#   check-drop.sh MORVALEN DROP-FILES
set -eu
. "$E2E_LIB"

program=$1
drop=$2
work=$E2E_WORK
e2e_private_settings
mkdir -p "$work/pictures" "$work/elsewhere"
convert -size 120x80 xc:'#ff0000' "$work/pictures/a.png"
convert -size 90x60 xc:'#00ff00' "$work/elsewhere/dropped.png"
convert -size 90x60 xc:'#0000ff' "$work/elsewhere/again.png"

# The pointer stays in the screen's corner, away from the window.
xdotool mousemove 0 0
fail=0
trap 'e2e_stop' EXIT
e2e_launch "$program" "$work/pictures"
w=$(e2e_wait_window " - Morvalen$")
e2e_wait_title "$w" "a.png - Morvalen" || fail=1
eval "$(xdotool getwindowgeometry --shell "$w")" # X, Y, WIDTH, HEIGHT

# On the image, then on the menu bar.
"$drop" "$w" $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) "$work/elsewhere/dropped.png" || fail=1
e2e_wait_title "$w" "dropped.png - Morvalen" || { echo "a drop on the image" >&2; fail=1; }
"$drop" "$w" $((X + 40)) $((Y + 5)) "$work/elsewhere/again.png" || fail=1
e2e_wait_title "$w" "again.png - Morvalen" || { echo "a drop on the menu bar" >&2; fail=1; }
e2e_stop

[ "$fail" -eq 0 ] || { cat "$work/program.log" >&2; exit 1; }
echo "ok"
