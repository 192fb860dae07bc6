#!/bin/sh
# A window made full screen on Wayland covers the compositor's output, from
# its first frame on, with the part of its content that lies on the output
# (as on X11, check-full-screen.sh): nothing of a window's decorations
# shifts it, no margin is left at any edge. Run by weston-run.sh on an
# 800 x 600 output.
set -eu
. "$E2E_LIB"

e2e_wayland_launch "$1" full
trap e2e_stop EXIT

shot="$E2E_WORK/wayland-full.png"
# Content row 20 is the output's top row; the four corners are the window's.
shown="0 0 216,216,216 799 0 216,216,216 0 599 216,216,216 799 599 216,216,216
20 0 255,0,0 99 39 255,0,0 100 39 216,216,216 20 40 216,216,216
0 80 0,0,255 199 80 0,0,255 200 80 216,216,216 19 0 216,216,216"
tries=100
while :; do
    e2e_wayland_screenshot "$shot"
    fail=0
    # shellcheck disable=SC2086
    set -- $shown
    while [ "$#" -ge 3 ]; do
        got=$(e2e_pixel "$shot" "$1" "$2")
        [ "$got" = "$3" ] || { fail=1; report="pixel ($1, $2): $got, expected $3"; break; }
        shift 3
    done
    [ "$fail" -eq 0 ] && break
    tries=$((tries - 1))
    if [ "$tries" -le 0 ] || ! kill -0 "$E2E_PID" 2>/dev/null; then
        echo "$report" >&2
        cat "$E2E_WORK/program.log" >&2
        exit 1
    fi
    sleep 0.1
done
echo "ok"
