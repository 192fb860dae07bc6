#!/bin/sh
# The real executable on a private X server, opened on an animated GIF: its
# frames take turns on the screen, the step to the still image after it shows
# that image, and the step back plays the animation again. Run by
# xvfb-run.sh.
#
#   check-animation.sh MORVALEN
set -eu
. "$E2E_LIB"

program=$1
work=$E2E_WORK
e2e_private_settings

pictures="$work/pictures"
mkdir -p "$pictures"
# Two frames of 0.3 s, without end; then a still picture.
convert -delay 30 -size 120x80 xc:'#ff0000' xc:'#0000ff' -loop 0 "$pictures/a.gif"
convert -size 120x80 xc:'#00ff00' "$pictures/b.png"

fail=0
trap 'e2e_stop' EXIT

e2e_launch "$program" "$pictures/a.gif"
w=$(e2e_wait_window " - Morvalen$")
e2e_wait_title "$w" "a.gif - Morvalen" || fail=1
eval "$(xdotool getwindowgeometry --shell "$w")" # X, Y, WIDTH, HEIGHT
x=$((X + WIDTH / 2))
y=$((Y + HEIGHT / 2))
shot="$work/shot.png"
see() { # COLOUR WHAT
    e2e_wait_pixels "$shot" "$x" "$y" "$1" || { echo "never $2: $(e2e_pixel "$shot" "$x" "$y")" >&2; fail=1; }
}
see 255,0,0 "the first frame"
see 0,0,255 "the second frame"
see 255,0,0 "the first frame again"

e2e_key "$w" space
e2e_wait_title "$w" "b.png - Morvalen" || fail=1
see 0,255,0 "the still image"

e2e_key "$w" BackSpace
e2e_wait_title "$w" "a.gif - Morvalen" || fail=1
see 0,0,255 "the second frame after the step back"

[ "$fail" -eq 0 ] || { cat "$work/program.log" >&2; exit 1; }
echo "ok"
