#!/bin/sh
# The real executable under a window manager (openbox): the Open panel is a
# dialog of the window, centred on it; full screen is the
# desktop's full-screen state and covers the whole screen, leaving it gives
# the window back its inside where it was, and a restart shows the window's
# inside where it was at quit (no creeping by the manager's frame).
# Run by xvfb-run.sh on an 800 x 600 screen.
#
#   check-window-manager.sh MORVALEN
set -eu
. "$E2E_LIB"

program=$1
work=$E2E_WORK
e2e_private_settings
pictures="$work/pictures"
mkdir -p "$pictures"
# Small enough that a window manager would not keep a creeping window on
# the screen; in full screen it lies in the middle.
convert -size 200x150 xc:'#ff0000' "$pictures/a.png"

# A desktop of its own colour, so that any part of it left uncovered shows.
xsetroot -solid '#2040a0'
e2e_window_manager
fail=0
trap 'e2e_stop' EXIT

e2e_launch "$program" "$pictures"
w=$(e2e_wait_window " - Morvalen$")
e2e_wait_title "$w" "a.png - Morvalen" || fail=1
e2e_wait_managed "$w" || fail=1
normal=$(e2e_client_frame "$w")

# The Open panel is a dialog of the window, centred on it.
e2e_key "$w" ctrl+o
if panel=$(e2e_wait_window "^Morvalen: Open$"); then
    # Placed once the window manager has taken it in.
    e2e_wait_managed "$panel" || fail=1
    transient=$(xprop -id "$panel" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')
    [ "$((transient))" = "$w" ] ||
        { echo "the panel is transient for '$transient', not the window $w" >&2; fail=1; }
    xprop -id "$panel" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG ||
        { echo "the panel is no dialog" >&2; fail=1; }
    # Centred, as far as the screen (800 x 600) allows.
    set -- $normal
    mx=$(($1 + $3 / 2)); my=$(($2 + $4 / 2))
    clamp() { v=$1; [ "$v" -gt "$3" ] && v=$3; [ "$v" -lt "$2" ] && v=$2; echo "$v"; }
    # The window manager may place it first; the program then centres it.
    tries=50
    while :; do
        set -- $(e2e_client_frame "$panel")
        ex=$(clamp $((mx - $3 / 2)) 0 $((800 - $3)))
        ey=$(clamp $((my - $4 / 2)) 0 $((600 - $4)))
        if [ $(($1 - ex)) -le 1 ] && [ $((ex - $1)) -le 1 ] && [ $(($2 - ey)) -le 1 ] &&
           [ $((ey - $2)) -le 1 ]; then
            break
        fi
        tries=$((tries - 1))
        if [ "$tries" -le 0 ]; then
            echo "the panel is at $1,$2, not centred on the window at $ex,$ey" >&2
            fail=1
            break
        fi
        sleep 0.1
    done
    e2e_key "$panel" Escape
    tries=50
    while xdotool search --onlyvisible --name "^Morvalen: Open$" >/dev/null 2>&1 &&
          [ "$tries" -gt 0 ]; do
        sleep 0.1
        tries=$((tries - 1))
    done
else
    fail=1
fi

e2e_key "$w" Return
e2e_wait_client_frame "$w" "0 0 800 600" || fail=1
xprop -id "$w" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN ||
    { echo "no full-screen state asked of the window manager" >&2; fail=1; }
shot="$work/full.png"
# Until the whole screen shows the viewer: one colour in every corner that
# is not the desktop's.
tries=100
while :; do
    e2e_screenshot "$shot"
    corner=$(e2e_pixel "$shot" 0 0)
    if [ "$corner" != "32,64,160" ] && [ "$(e2e_pixel "$shot" 799 0)" = "$corner" ] &&
        [ "$(e2e_pixel "$shot" 0 599)" = "$corner" ] &&
        [ "$(e2e_pixel "$shot" 799 599)" = "$corner" ] &&
        [ "$(e2e_pixel "$shot" 400 300)" = "255,0,0" ]; then
        break
    fi
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || break
    sleep 0.1
done
# The viewer's background, around the image, reaches every corner.
background=$(e2e_pixel "$shot" 0 0)
[ "$background" != "32,64,160" ] || { echo "full screen leaves the desktop showing" >&2; fail=1; }
for corner in "799 0" "0 599" "799 599"; do
    set -- $corner
    colour=$(e2e_pixel "$shot" "$1" "$2")
    [ "$colour" = "$background" ] ||
        { echo "full screen at ($1, $2): $colour, not the background $background" >&2; fail=1; }
done
colour=$(e2e_pixel "$shot" 400 300)
[ "$colour" = "255,0,0" ] || { echo "full screen at the middle: $colour, not the image" >&2; fail=1; }

e2e_key "$w" Return
e2e_wait_client_frame "$w" "$normal" || { echo "after full screen" >&2; fail=1; }

# Twice ended and started again: the inside stays where it was.
for start in 1 2; do
    kill -TERM "$E2E_PID"
    wait "$E2E_PID" || { echo "the program did not end cleanly" >&2; fail=1; }
    E2E_PID=
    e2e_launch "$program" "$pictures"
    w=$(e2e_wait_window " - Morvalen$")
    e2e_wait_title "$w" "a.png - Morvalen" || fail=1
    e2e_wait_client_frame "$w" "$normal" 3 || { echo "after restart $start" >&2; fail=1; }
done
e2e_stop

[ "$fail" -eq 0 ] || { cat "$work/program.log" >&2; exit 1; }
echo "ok"
