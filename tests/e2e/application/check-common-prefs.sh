#!/bin/sh
# The real executable's common preferences on a private X server: Tool >
# "VELTRA Common Preferences(S)..." reached from the keyboard alone (F10,
# then Right along the bar, the item by its letter S) shows the window;
# choosing another accelerator format there, from the keyboard alone (Alt+A,
# Space, Down, Enter) and then by the pointer, relabels the main window's
# menu bar at once, and Cancel (Escape) brings its labels back. Run by
# xvfb-run.sh.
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
    e2e_screenshot "$work/shot.png"
    eval "$(xdotool getwindowgeometry --shell "$1")"
    convert "$work/shot.png" -crop "${WIDTH}x18+${X}+${Y}" +repage "$2"
}
same() { # FILE FILE
    [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = "0" ]
}
# menu_bar_until WINDOW FILE same|differs REFERENCE: waits until the menu
# bar, kept in FILE, is the same as REFERENCE or differs from it.
menu_bar_until() {
    tries=100
    while :; do
        menu_bar "$1" "$2"
        if same "$2" "$4"; then [ "$3" = same ] && return 0; else [ "$3" = differs ] && return 0; fi
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}
# Waits for the menu window of that title (its menu open).
menu_open() {
    e2e_wait_window "$1" >/dev/null || { echo "no menu '$1' opened" >&2; exit 1; }
}

e2e_launch "$program" "$pictures/x.png"
w=$(e2e_wait_window "^x.png - Morvalen$")
# The first picture of the bar once the image is on show (the title says so).
e2e_wait_title "$w" "x.png - Morvalen"
menu_bar "$w" "$work/before.png"

# The menus from the keyboard, as a user without a mouse reaches them: F10
# opens File with Open(O)... selected, Right enters Open's recent files,
# then Right goes along the bar to View and Tool; S chooses the item.
open_common_prefs() {
    xdotool windowfocus --sync "$w"
    xdotool key F10
    menu_open "^File\(F\)$"
    xdotool key Right
    menu_open "^Open\(O\)\.\.\.$"
    xdotool key Right
    menu_open "^View\(V\)$"
    xdotool key Right
    menu_open "^Tool\(T\)$"
    xdotool key s
    c=$(e2e_wait_window "^VELTRA Common Preferences$") ||
        { echo "Tool > VELTRA Common Preferences(S)... showed no window" >&2; exit 1; }
}
# The format's menu field by its letter and its menu by Space.
open_format_menu() {
    e2e_key "$c" alt+a
    e2e_key "$c" space
    menu_open "^AAccelerator Format: $"
}

# The keyboard alone: the menu opens on the format chosen, Down goes to the
# next one and Enter takes it.
open_common_prefs
open_format_menu
xdotool key Down Return
menu_bar_until "$w" "$work/changed.png" differs "$work/before.png" ||
    { echo "Down and Enter in the format's menu left the menu bar as it was" >&2; fail=1; }
e2e_key "$c" Escape
menu_bar_until "$w" "$work/cancelled.png" same "$work/before.png" ||
    { echo "Cancel did not bring the menu labels back" >&2; fail=1; }

# The pointer: the second format, one line below the marked first one.
open_common_prefs
open_format_menu
eval "$(xdotool getwindowgeometry --shell "$c")"
xdotool mousemove $((X + 175)) $((Y + 58)) click 1
menu_bar_until "$w" "$work/clicked.png" differs "$work/before.png" ||
    { echo "another format chosen by the pointer left the menu bar as it was" >&2; fail=1; }
same "$work/clicked.png" "$work/changed.png" ||
    { echo "the keyboard and the pointer chose different formats" >&2; fail=1; }
e2e_key "$c" Escape
menu_bar_until "$w" "$work/cancelled.png" same "$work/before.png" ||
    { echo "Cancel did not bring the menu labels back" >&2; fail=1; }
exit $fail
