#!/bin/sh
# The real executable on a private X server, started with a folder as a file
# manager starts it: the first image and its title, stepping with Space,
# Backspace, Home and End, the keyboard back on the window after a menu,
# File > Open with a typed path, and the exit states written at quit and used
# by the next start. Run by xvfb-run.sh.
#
#   check-viewer.sh MORVALEN
set -eu
. "$E2E_LIB"

program=$1
work=$E2E_WORK
e2e_private_settings

pictures="$work/pictures"
mkdir -p "$pictures" "$work/elsewhere"
convert -size 120x80 xc:'#ff0000' "$pictures/a.png"
convert -size 120x80 xc:'#00ff00' "$pictures/b.png"
printf 'not an image\n' >"$pictures/b2.txt"
convert -size 120x80 xc:'#0000ff' "$pictures/c.png"
convert -size 90x60 xc:'#ffff00' "$work/elsewhere/chosen.png"

fail=0
trap 'e2e_stop' EXIT
step() { # KEY TITLE
    e2e_key "$w" "$1"
    e2e_wait_title "$w" "$2" || { echo "after $1" >&2; fail=1; }
}

e2e_launch "$program" "$pictures"
w=$(e2e_wait_window " - Morvalen$")
e2e_wait_title "$w" "a.png - Morvalen" || fail=1
shot="$work/first.png"
geometry=$(xdotool getwindowgeometry --shell "$w")
eval "$geometry" # X, Y, WIDTH, HEIGHT
# The middle of the viewer shows the red image (the status bar lies below).
e2e_wait_pixels "$shot" $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) 255,0,0 || true
colour=$(e2e_pixel "$shot" $((X + WIDTH / 2)) $((Y + HEIGHT / 2)))
[ "$colour" = "255,0,0" ] || { echo "middle of the window: $colour, not red" >&2; fail=1; }

step space "b.png - Morvalen"
step space "c.png - Morvalen"
step BackSpace "b.png - Morvalen"
step End "c.png - Morvalen"
step Home "a.png - Morvalen"
step BackSpace "a.png - Morvalen"

# A menu opened with the mouse takes the keyboard; closed, it gives it back
# to the window (there is no window manager here to do it): the next key,
# typed on the server's keyboard without focusing anything, steps.
eval "$(xdotool getwindowgeometry --shell "$w")"
xdotool mousemove $((X + 82)) $((Y + 10)) click 1
if menu=$(e2e_wait_window "^View"); then
    xdotool key Escape
    e2e_wait_gone "^View" || fail=1
    xdotool key space
    e2e_wait_title "$w" "b.png - Morvalen" || { echo "no key reached the window after a menu" >&2; fail=1; }
    step BackSpace "a.png - Morvalen"
else
    echo "the View menu did not open" >&2
    fail=1
fi

xdotool windowmove --sync "$w" 150 120 2>/dev/null || xdotool windowmove "$w" 150 120

# File > Open: Ctrl+O shows the panel, a typed path chooses the file.
e2e_key "$w" ctrl+o
panel=$(e2e_wait_window "^Morvalen: Open$") || fail=1
if [ -n "${panel:-}" ]; then
    # Typed through the server's keyboard, not sent to the window: xdotool
    # sends each event of a key to a window that is no longer focused by
    # other means, so a Return that closes the panel would stay held down on
    # a loaded machine and repeat into the next start.
    xdotool windowfocus --sync "$panel"
    xdotool type --delay 5 "$work/elsewhere/chosen.png"
    e2e_key "$panel" Return
    e2e_wait_title "$w" "chosen.png - Morvalen" || { echo "the chosen file is not shown" >&2; fail=1; }
fi

# Ended the way a session ends it: the exit states keep the frame, moved
# before File > Open (whose keys reach the program after the move, so that
# the chosen file's title shows the program knows of the move).
eval "$(xdotool getwindowgeometry --shell "$w")"
moved_x=$X
moved_y=$Y
kill -TERM "$E2E_PID"
status=0
wait "$E2E_PID" || status=$?
if [ "$status" -ne 0 ]; then
    # The next start writes its own log: show this one's now.
    echo "the program did not end cleanly: $status" >&2
    cat "$work/program.log" >&2
    fail=1
fi
E2E_PID=
states="$XDG_CONFIG_HOME/VELTRA/Morvalen/Morvalen_ExitStates.arc"
[ -s "$states" ] || { echo "no exit states written" >&2; fail=1; }

e2e_launch "$program" "$pictures"
w=$(e2e_wait_window " - Morvalen$")
e2e_wait_position "$w" "$moved_x" "$moved_y" || { echo "the next start is elsewhere" >&2; fail=1; }
e2e_stop

[ "$fail" -eq 0 ] || { cat "$work/program.log" >&2; exit 1; }
echo "ok"
