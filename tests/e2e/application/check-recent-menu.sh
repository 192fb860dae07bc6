#!/bin/sh
# Under a window manager (openbox): a recent file is opened with the mouse
# alone, through File > Open... and its submenu, the pointer moving into the
# submenu the way a hand moves it. Run by xvfb-run.sh.
#
#   check-recent-menu.sh MORVALEN
set -eu
. "$E2E_LIB"

program=$1
work=$E2E_WORK
e2e_private_settings
pictures="$work/pictures"
mkdir -p "$pictures"
convert -size 400x300 xc:'#ff0000' "$pictures/a.png"
convert -size 400x300 xc:'#00ff00' "$pictures/b.png"

fail=0
trap 'e2e_stop' EXIT
e2e_window_manager

# Started with b.png, which goes into the recent files; then steps back to a.png.
e2e_launch "$program" "$pictures/b.png"
w=$(e2e_wait_window " - Morvalen$")
e2e_wait_title "$w" "b.png - Morvalen" || fail=1
e2e_key "$w" BackSpace
e2e_wait_title "$w" "a.png - Morvalen" || fail=1
e2e_wait_managed "$w" || fail=1

# The inside's corner on the screen (xdotool reports the manager's frame).
X=$(xwininfo -id "$w" | sed -n 's/.*Absolute upper-left X: *//p')
Y=$(xwininfo -id "$w" | sed -n 's/.*Absolute upper-left Y: *//p')
xdotool mousemove $((X + 20)) $((Y + 10)) click 1
e2e_wait_window "^File" >/dev/null || fail=1
# Down onto "Open...", then right along it into its submenu.
y=$((Y + 32))
xdotool mousemove $((X + 30)) "$y"
e2e_wait_window "^Open" >/dev/null || fail=1
x=$((X + 30))
while [ "$x" -lt $((X + 260)) ]; do
    x=$((x + 8))
    xdotool mousemove "$x" "$y"
    sleep 0.02 # the pace of a hand moving the pointer: part of the case
done
# What the screen showed before the click, for a failure's report (the
# click reaches the program after the last move, in order).
e2e_screenshot "$work/submenu.png"
xdotool click 1
if ! e2e_wait_title "$w" "b.png - Morvalen"; then
    echo "the recent file was not opened from its submenu" >&2
    [ -z "${E2E_KEEP:-}" ] || cp "$work/submenu.png" "$E2E_KEEP/recent-menu-failure.png"
    fail=1
fi
e2e_stop

[ "$fail" -eq 0 ] || { cat "$work/program.log" >&2; exit 1; }
echo "ok"
