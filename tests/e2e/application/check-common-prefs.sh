#!/bin/sh
# The real executable's common preferences on a private X server: Tool >
# "VELTRA Common Preferences(S)..." reached from the keyboard alone (F10,
# then Right along the bar, the item by its letter S) shows the window;
# choosing another accelerator format there, from the keyboard alone (Alt+A,
# Space, Down, Enter) and then by the pointer, relabels the main window's
# menu bar at once while the window stays above the main window, and Cancel
# (Escape) brings its labels back; Alt with a letter acts once. Quitting
# with the window open, from the File menu or by SIGTERM while its format
# menu is open, ends the program cleanly. Run by xvfb-run.sh, with "wm"
# under a window manager (openbox).
#
#   check-common-prefs.sh MORVALEN [wm]
set -eu
. "$E2E_LIB"

program=$1
work=$E2E_WORK
e2e_private_settings
wm=false
if [ "${2:-}" = wm ]; then
    wm=true
    e2e_window_manager
fi

pictures="$work/pictures"
mkdir -p "$pictures"
convert -size 700x500 xc:'#3366cc' "$pictures/x.png"

fail=0
# What the script waits for, told when it gives up there (a command that
# fails ends it at once) or is ended by a signal.
step="the start"
trap 'status=$?; e2e_stop; [ "$status" -eq 0 ] || echo "failed (status $status) while waiting for $step" >&2' EXIT
trap 'echo "ended by a signal while waiting for $step" >&2; exit 143' TERM INT HUP

# The main window's menu bar, as a picture (inside any frame).
menu_bar() { # WINDOW FILE
    e2e_screenshot "$work/shot.png"
    set -- "$2" $(e2e_client_frame "$1")
    convert "$work/shot.png" -crop "${4}x18+${2}+${3}" +repage "$1"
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
    step="the menu '$1'"
    e2e_wait_window "$1" >/dev/null || { echo "no menu '$1' opened" >&2; exit 1; }
}
# keyboard_at WINDOW: gives the keyboard to the window (by the window manager
# when there is one) and waits until the X focus is there.
keyboard_at() {
    step="the keyboard at window $1"
    if $wm; then
        xdotool windowactivate "$1"
        e2e_wait_active "$1" || exit 1
    else
        xdotool windowfocus --sync "$1"
    fi
    tries=100
    until [ "$(xdotool getwindowfocus)" = "$1" ]; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] ||
            { echo "the keyboard went to window $(xdotool getwindowfocus), not $1" >&2; exit 1; }
        sleep 0.1
    done
}

# launch_main: starts the program on x.png and waits until its main window
# (in w) shows the image (the title says so) and, under the window manager,
# is taken in and active.
launch_main() {
    e2e_launch "$program" "$pictures/x.png"
    step="the main window"
    w=$(e2e_wait_window "^x.png - Morvalen$")
    e2e_wait_title "$w" "x.png - Morvalen"
    if $wm; then
        e2e_wait_managed "$w" && e2e_wait_active "$w" || exit 1
    fi
}

launch_main
# The first picture of the bar once the image is on show.
menu_bar "$w" "$work/before.png"

# The menus from the keyboard, as a user without a mouse reaches them: F10
# opens File with Open(O)... selected, Right enters Open's recent files,
# then Right goes along the bar to View and Tool; S chooses the item.
open_common_prefs() {
    keyboard_at "$w"
    xdotool key F10
    menu_open "^File\(F\)$"
    xdotool key Right
    menu_open "^Open\(O\)\.\.\.$"
    xdotool key Right
    menu_open "^View\(V\)$"
    xdotool key Right
    menu_open "^Tool\(T\)$"
    xdotool key s
    step="the common preferences' window"
    c=$(e2e_wait_window "^VELTRA Common Preferences$") ||
        { echo "Tool > VELTRA Common Preferences(S)... showed no window" >&2; exit 1; }
    # Keys typed while a window manager takes the window in are lost.
    if $wm; then
        e2e_wait_managed "$c" && e2e_wait_active "$c" || exit 1
    fi
    # The components come in after the window shows: it grows past its row
    # of buttons (43 pixels high) once they are there.
    step="the common preferences' components"
    tries=100
    while set -- $(e2e_client_frame "$c") && [ "$4" -le 43 ]; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || { echo "the common preferences show no components" >&2; exit 1; }
        sleep 0.1
    done
    # The window is mapped, taken in and given the keyboard by a window
    # manager before the program has done showing it: its own request to
    # activate it comes after, and would take the keyboard back from a
    # window given it meanwhile. It paints the window once that is done (the
    # check box's white corner); the window manager then handles requests in
    # order.
    step="the common preferences painted"
    painted || { echo "the common preferences were not painted" >&2; exit 1; }
    if $wm; then
        step="the window manager to handle the program's requests"
        e2e_wm_sync || exit 1
    fi
}
# Whether the common preferences show their check box (its top left corner
# white, ticked or not), read where the window lies when the screen is read.
painted() {
    tries=100
    while :; do
        before=$(e2e_client_frame "$c")
        e2e_screenshot "$work/painted.png"
        if [ "$(e2e_client_frame "$c")" = "$before" ]; then
            set -- $before
            [ "$(e2e_pixel "$work/painted.png" $(($1 + 13)) $(($2 + 48)))" = 255,255,255 ] &&
                return 0
        fi
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}
# The format's menu field by its letter and its menu by Space.
open_format_menu() {
    e2e_key "$c" alt+a
    e2e_key "$c" space
    m=$(e2e_wait_window "^AAccelerator Format: $") ||
        { echo "no menu 'AAccelerator Format: ' opened" >&2; exit 1; }
}

# The relabelled main window stays below the window the change was made
# in; a window manager restacks windows when it gets to its requests.
stays_above() {
    if $wm; then
        e2e_wm_sync || exit 1
    fi
    e2e_above "$c" "$w" || { echo "the main window came over the common preferences" >&2; fail=1; }
}

# Cancel (Escape) hides the window and brings the labels back; the keyboard
# goes back to the main window (a window manager gives it once the window
# is gone).
cancel() {
    e2e_key "$c" Escape
    menu_bar_until "$w" "$work/cancelled.png" same "$work/before.png" ||
        { echo "Cancel did not bring the menu labels back" >&2; fail=1; }
    e2e_wait_gone "^VELTRA Common Preferences$" || exit 1
    if $wm; then
        e2e_wait_active "$w" || exit 1
    fi
}

# The keyboard alone: the menu opens on the format chosen, Down goes to the
# next one and Enter takes it.
open_common_prefs
open_format_menu
xdotool key Down Return
menu_bar_until "$w" "$work/changed.png" differs "$work/before.png" ||
    { echo "Down and Enter in the format's menu left the menu bar as it was" >&2; fail=1; }
stays_above
cancel

# The pointer: the second format, one line below the marked first one (in
# the menu's own window, wherever a window manager put the window).
open_common_prefs
open_format_menu
set -- $(e2e_client_frame "$m")
xdotool mousemove $(($1 + 23)) $(($2 + 31)) click 1
menu_bar_until "$w" "$work/clicked.png" differs "$work/before.png" ||
    { echo "another format chosen by the pointer left the menu bar as it was" >&2; fail=1; }
stays_above
cancel

# Alt with a letter acts once: Alt+F turns the flat-tool-bar check box off.
# Alt+A then moves the focus to the format's field; once its frame shows
# the focus, both keys have been handled, and the box's tick must be gone.
# The screenshot is read where the window lies when it is taken (a window
# manager may still be placing it).
field_focused() {
    tries=100
    while :; do
        before=$(e2e_client_frame "$c")
        e2e_screenshot "$work/flag.png"
        if [ "$(e2e_client_frame "$c")" = "$before" ]; then
            set -- $before
            cx=$1 cy=$2
            [ "$(e2e_pixel "$work/flag.png" $((cx + 153)) $((cy + 18)))" = 0,0,229 ] && return 0
        fi
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}
open_common_prefs
e2e_key "$c" alt+f
e2e_key "$c" alt+a
field_focused || { echo "Alt+A did not move the focus to the format's field" >&2; fail=1; }
ticked=$(convert "$work/flag.png" -crop "9x9+$((cx + 13))+$((cy + 48))" +repage txt:- |
    awk 'NR > 1 && $3 != "#FFFFFF" { n++ } END { print n + 0 }')
[ "$ticked" -eq 0 ] || { echo "Alt+F left the flat tool bar on (the key acted twice)" >&2; fail=1; }
cancel

# Quitting with the window open ends the program: its windows close, its
# port goes and the exit states are written.
ended_cleanly() { # HOW
    tries=100
    while kill -0 "$E2E_PID" 2>/dev/null; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || { echo "$1 left the program running" >&2; fail=1; return; }
        sleep 0.1
    done
    status=0
    wait "$E2E_PID" || status=$?
    E2E_PID=
    if [ "$status" -ne 0 ]; then
        echo "$1 ended the program with status $status; it wrote:" >&2
        tail -n 20 "$E2E_WORK/program.log" >&2
        fail=1
    fi
    if ls "$XDG_RUNTIME_DIR"/morvalen/port-* >/dev/null 2>&1; then
        echo "$1 left the common preferences' port behind" >&2
        fail=1
    fi
    [ -s "$XDG_CONFIG_HOME/VELTRA/Morvalen/Morvalen_ExitStates.arc" ] ||
        { echo "$1 wrote no exit states" >&2; fail=1; }
    rm -f "$XDG_CONFIG_HOME/VELTRA/Morvalen/Morvalen_ExitStates.arc"
}
# File > Quit from the keyboard.
open_common_prefs
keyboard_at "$w"
xdotool key F10
menu_open "^File\(F\)$"
xdotool key q
ended_cleanly "File > Quit"

# The end of the session (SIGTERM) while the window waits in its open
# format menu.
launch_main
open_common_prefs
open_format_menu
kill -TERM "$E2E_PID"
ended_cleanly "SIGTERM with the format menu open"
step="nothing (a check above failed)"
exit $fail
