#!/bin/sh
# The real executable's common preferences on a private X server: Tool >
# "VELTRA Common Preferences(S)..." opened from its title and chosen by its letter S
# shows the window; choosing another accelerator format there relabels the
# main window's menu bar at once, and Cancel (Escape) brings its labels
# back. Run by xvfb-run.sh.
#
#   check-common-prefs.sh MORVALEN
set -eu
. "$E2E_LIB"

program=$1
work=$E2E_WORK
e2e_private_settings

pictures="$work/pictures"
mkdir -p "$pictures"
convert -size 700x500 xc:'#3366cc' "$pictures/x.png"

fail=0
trap 'e2e_stop' EXIT

# The main window's menu bar, as a picture.
menu_bar() { # WINDOW FILE
    sleep 0.4
    e2e_screenshot "$work/shot.png"
    eval "$(xdotool getwindowgeometry --shell "$1")"
    convert "$work/shot.png" -crop "${WIDTH}x18+${X}+${Y}" +repage "$2"
}
same() { # FILE FILE
    [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = "0" ]
}

e2e_launch "$program" "$pictures/x.png"
w=$(e2e_wait_window "^x.png - Morvalen$")
menu_bar "$w" "$work/before.png"

# The Tool menu by its title, its item by its letter.
eval "$(xdotool getwindowgeometry --shell "$w")"
xdotool mousemove $((X + 141)) $((Y + 10)) click 1
sleep 0.5
xdotool key --clearmodifiers s
c=$(e2e_wait_window "^VELTRA Common Preferences$") ||
    { echo "Tool > VELTRA Common Preferences(S)... showed no window" >&2; exit 1; }
# The format's menu field by its letter and its menu by Space; the second
# format, one line below the marked first one, by the pointer.
e2e_key "$c" alt+a
e2e_key "$c" space
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$c")"
xdotool mousemove $((X + 175)) $((Y + 58)) click 1
menu_bar "$w" "$work/changed.png"
same "$work/before.png" "$work/changed.png" &&
    { echo "another format left the menu bar as it was" >&2; fail=1; }

e2e_key "$c" Escape
menu_bar "$w" "$work/cancelled.png"
same "$work/before.png" "$work/cancelled.png" ||
    { echo "Cancel did not bring the menu labels back" >&2; fail=1; }
exit $fail
