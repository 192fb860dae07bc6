#!/bin/sh
# A window made full screen on Wayland covers the compositor's output with
# the part of its content that lies on the output (as on X11,
# check-full-screen.sh): nothing of a window's decorations shifts it, no
# margin is left at any edge, from the first frame of a window made so. On
# an output of scale SCALE each unit is SCALE x SCALE device pixels. Run by
# weston-run.sh on an output of 800 x 600 units.
#
#   check-wayland-full-screen.sh DRAW-WINDOW [SCALE]
set -eu
. "$E2E_LIB"

s=${2:-1}
first() { echo $(($1 * s)); }         # a unit's first device pixel
last() { echo $(($1 * s + s - 1)); }  # and its last one
# Content row 20 is the output's top row; the four corners are the window's
# (the top-left one beside the compositor's pointer, which it may draw there
# before the pointer has moved).
shown="$(first 12) 0 216,216,216 0 $(first 25) 216,216,216 $(last 799) 0 216,216,216
0 $(last 599) 216,216,216 $(last 799) $(last 599) 216,216,216
$(first 20) 0 255,0,0 $(last 99) $(last 39) 255,0,0 $(first 100) $(last 39) 216,216,216
$(first 20) $(first 40) 216,216,216 0 $(first 80) 0,0,255 $(last 199) $(last 80) 0,0,255
$(first 200) $(first 80) 216,216,216 $(last 19) 0 216,216,216"

trap e2e_stop EXIT
e2e_wayland_launch "$1" full
# The program writes this once its window is shown: from then on the output
# shows the window full screen within the wait for its pixels, however long
# the program took to start on a busy machine.
e2e_wait_output "^activation token:" 60 || { cat "$E2E_WORK/program.log" >&2; exit 1; }
# shellcheck disable=SC2086
if ! e2e_wayland_wait_pixels "$E2E_WORK/made-full.png" $shown; then
    kill -0 "$E2E_PID" 2>/dev/null || echo "the program has ended" >&2
    cat "$E2E_WORK/program.log" >&2
    exit 1
fi

echo "ok"
