#!/bin/sh
# The display shows what a window draws, where it asked to be, and keys
# typed on the X server reach its focus view. A Wayland launcher's activation
# token is of no use on X11 and is left for none of the program's children.
# Run by xvfb-run.sh.
set -eu
. "$E2E_LIB"

program=$1
XDG_ACTIVATION_TOKEN=launcher-token-7 e2e_launch "$program"
trap e2e_stop EXIT

w=$(e2e_wait_window "^Morvalen e2e$")
shot="$E2E_WORK/shot.png"
# Drawn once the corners of what is checked below show.
e2e_wait_pixels "$shot" 60 60 255,0,0 139 99 255,0,0 40 140 0,0,255 239 140 0,0,255 || true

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

# Keys: their bytes, raw_char, key code and modifiers (Alt is Control).
press() {
    e2e_key "$w" "$1"
    e2e_wait_title "$w" "key $2" || fail=1
}
press a "a 97 0x3c 0x0"
press shift+b "B 98 0x50 0x1"
press Right "$(printf '\035') 29 0x63 0x0"
press alt+Right "$(printf '\035') 29 0x63 0x4"
press F5 "$(printf '\020') 16 0x6 0x0"
press space "  32 0x5e 0x0"
grep -qx "activation token: none" "$E2E_WORK/program.log" ||
    { echo "the activation token is left for the program's children" >&2; fail=1; }

# Made larger from outside, the window gets a new surface from the window
# system: what it drew shows again in it, not only the part it gained.
xdotool windowsize "$w" 480 360
e2e_wait_pixels "$shot" 60 60 255,0,0 239 140 0,0,255 || true
expect 60 60 255,0,0
expect 139 99 255,0,0
expect 140 99 216,216,216
expect 40 140 0,0,255
expect 239 140 0,0,255
[ "$fail" -eq 0 ] || { cat "$E2E_WORK/program.log" >&2; exit 1; }
echo "ok"
