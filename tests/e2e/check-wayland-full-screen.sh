#!/bin/sh
# A window made full screen on Wayland covers the compositor's output with
# the part of its content that lies on the output (as on X11,
# check-full-screen.sh): nothing of a window's decorations shifts it, no
# margin is left at any edge, from its first frame on for a window made so,
# and for a window switched to full screen while shown ("f"). Run by
# weston-run.sh on an 800 x 600 output.
set -eu
. "$E2E_LIB"

# Content row 20 is the output's top row; the four corners are the window's
# (the top-left one beside the compositor's pointer, which it may draw there
# before the pointer has moved).
shown="12 0 216,216,216 0 25 216,216,216 799 0 216,216,216 0 599 216,216,216 799 599 216,216,216
20 0 255,0,0 99 39 255,0,0 100 39 216,216,216 20 40 216,216,216
0 80 0,0,255 199 80 0,0,255 200 80 216,216,216 19 0 216,216,216"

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
e2e_stop

# Switched to while shown: the key typed with the pointer over the window
# (the compositor gives it the keyboard).
e2e_wayland_launch "$1"
tries=100
until at=$(e2e_find_colour "$E2E_WORK/window.png" 255,0,0 2>/dev/null); do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || { echo "the window never showed" >&2; exit 1; }
    sleep 0.1
    e2e_wayland_screenshot "$E2E_WORK/window.png"
done
xdotool mousemove $((${at% *} + 30)) $((${at#* } + 30))
xdotool key f
covered "$E2E_WORK/switched.png"
echo "ok"
