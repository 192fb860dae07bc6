#!/bin/sh
# A window whose frame covers the whole screen is shown borderless over the
# screen with the part of its content that lies on it. Run by xvfb-run.sh on
# an 800 x 600 screen.
set -eu
. "$E2E_LIB"

fail=0
expect() {
    got=$(e2e_pixel "$shot" "$1" "$2")
    if [ "$got" != "$3" ]; then
        echo "pixel ($1, $2): $got, expected $3" >&2
        fail=1
    fi
}
check() {
# Content row 20 is the screen's top row.
expect 20 0 255,0,0       # the red block's (20, 20)
expect 99 39 255,0,0      # its (99, 59)
expect 100 39 216,216,216
expect 20 40 216,216,216
expect 0 80 0,0,255       # the line at content y = 100
expect 199 80 0,0,255
expect 200 80 216,216,216
expect 799 599 216,216,216  # the screen's last pixel is content (799, 619)
}

# Shown full screen once these show (the corners of the checks above).
shown="20 0 255,0,0 99 39 255,0,0 0 80 0,0,255 199 80 0,0,255 799 599 216,216,216"

# Full screen from the start, and switched to while shown.
e2e_launch "$1" full
w=$(e2e_wait_window "^Morvalen e2e$")
shot="$E2E_WORK/full.png"
e2e_wait_pixels "$shot" $shown || true
check
e2e_stop

e2e_launch "$1"
trap e2e_stop EXIT
w=$(e2e_wait_window "^Morvalen e2e$")
e2e_key "$w" f
e2e_wait_title "$w" "key f 102 0x3f 0x0" || fail=1
shot="$E2E_WORK/switched.png"
e2e_wait_pixels "$shot" $shown || true
check
[ "$fail" -eq 0 ] || { cat "$E2E_WORK/program.log" >&2; exit 1; }
echo "ok"
