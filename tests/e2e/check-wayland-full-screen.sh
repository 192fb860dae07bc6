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

# covered SHOT: waits until the output shows the window full screen.
covered() {
    tries=100
    while :; do
        e2e_wayland_screenshot "$1"
        fail=0
        # shellcheck disable=SC2086
        set -- "$1" $shown
        shot=$1
        shift
        while [ "$#" -ge 3 ]; do
            got=$(e2e_pixel "$shot" "$1" "$2")
            [ "$got" = "$3" ] || { fail=1; report="pixel ($1, $2): $got, expected $3"; break; }
            shift 3
        done
        [ "$fail" -eq 0 ] && return 0
        tries=$((tries - 1))
        if [ "$tries" -le 0 ] || ! kill -0 "$E2E_PID" 2>/dev/null; then
            echo "$report" >&2
            cat "$E2E_WORK/program.log" >&2
            return 1
        fi
        set -- "$shot"
        sleep 0.1
    done
}

trap e2e_stop EXIT
e2e_wayland_launch "$1" full
covered "$E2E_WORK/made-full.png"

echo "ok"
