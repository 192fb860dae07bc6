#!/bin/sh
# The display shows what a window draws, where it asked to be, and keys
# typed on the X server reach its focus view. Run by xvfb-run.sh.
set -eu
. "$E2E_LIB"

program=$1
e2e_launch "$program"
trap e2e_stop EXIT

w=$(e2e_wait_window "^Morvalen e2e$")
sleep 0.5
shot="$E2E_WORK/shot.png"
e2e_screenshot "$shot"

fail=0
expect() {
    got=$(e2e_pixel "$shot" "$1" "$2")
    if [ "$got" != "$3" ]; then
        echo "pixel ($1, $2): $got, expected $3" >&2
        fail=1
    fi
}
# The content area starts at (40, 40) of the screen.
expect 60 60 255,0,0      # the red block's first pixel (20, 20)
expect 139 99 255,0,0     # its last (99, 59)
expect 140 99 216,216,216 # beside it: the panel colour
expect 60 100 216,216,216 # below it
expect 40 140 0,0,255     # the line at y = 100
expect 239 140 0,0,255
expect 60 141 216,216,216

e2e_key "$w" a
e2e_wait_title "$w" "key a 97" || fail=1
e2e_key "$w" shift+b
e2e_wait_title "$w" "key B 98" || fail=1
e2e_key "$w" Right
e2e_wait_title "$w" "key $(printf '\035') 29" || fail=1

[ "$fail" -eq 0 ] || { cat "$E2E_WORK/program.log" >&2; exit 1; }
echo "ok"
