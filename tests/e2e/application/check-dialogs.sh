#!/bin/sh
# The real executable's dialogs on a private X server: Ctrl+P shows the
# preferences; switching the comment to the top there moves the comment box
# at once, Cancel (Escape) moves it back, OK keeps the change across a
# restart; Ctrl+I shows the information of the image on show; the key "a"
# shows the About box. Run by xvfb-run.sh.
#
#   check-dialogs.sh MORVALEN
set -eu
. "$E2E_LIB"

program=$1
work=$E2E_WORK
e2e_private_settings

pictures="$work/pictures"
mkdir -p "$pictures"
# Large enough that the dialogs, which open over the main window's top-left
# part, leave its right part in sight; the comment is long enough to fill
# the width.
convert -size 900x600 xc:'#3366cc' "$pictures/x.png"
words="A comment long enough to be laid out across the whole width of the picture"
printf '%s %s %s\n' "$words" "$words" "$words" >"$pictures/x.txt"

fail=0
trap 'e2e_stop' EXIT

# The colour in the viewer 30 pixels below the image's top and 30 above its
# bottom, 100 pixels from its right edge: the comment box darkens one of
# them.
bands() { # WINDOW
    e2e_screenshot "$work/shot.png"
    eval "$(xdotool getwindowgeometry --shell "$1")"
    # The image fills the viewer below the menu bar and above the status bar.
    top=$(e2e_pixel "$work/shot.png" $((X + WIDTH - 100)) $((Y + 20 + 30)))
    bottom=$(e2e_pixel "$work/shot.png" $((X + WIDTH - 100)) $((Y + HEIGHT - 14 - 30)))
    echo "$top $bottom"
}

# comment_at WINDOW top|bottom: waits until the comment box is shown at that
# end of the picture only; prints the bands seen last when it never is.
comment_at() {
    tries=100
    while :; do
        set -- "$1" "$2" $(bands "$1")
        case $2 in
        top) [ "$3" != "$blue" ] && [ "$4" = "$blue" ] && return 0 ;;
        bottom) [ "$4" != "$blue" ] && [ "$3" = "$blue" ] && return 0 ;;
        esac
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || { echo "$3 $4"; return 1; }
        sleep 0.1
    done
}
blue="51,102,204"

e2e_launch "$program" "$pictures/x.png"
w=$(e2e_wait_window "^x.png - Morvalen$")
seen=$(comment_at "$w" bottom) || { echo "comment not at the bottom at start: $seen" >&2; fail=1; }

e2e_key "$w" ctrl+p
p=$(e2e_wait_window "^Preferences$") || { echo "Ctrl+P showed no Preferences" >&2; exit 1; }
e2e_key "$p" alt+t
seen=$(comment_at "$w" top) || { echo "Top did not move the comment: $seen" >&2; fail=1; }
e2e_key "$p" Escape
seen=$(comment_at "$w" bottom) || { echo "Cancel did not move it back: $seen" >&2; fail=1; }

e2e_key "$w" ctrl+p
p=$(e2e_wait_window "^Preferences$") || { echo "the second Ctrl+P showed nothing" >&2; exit 1; }
e2e_key "$p" alt+t
seen=$(comment_at "$w" top) || { echo "Top did not move the comment: $seen" >&2; fail=1; }
prefs="$XDG_CONFIG_HOME/VELTRA/Morvalen/Morvalen_Prefs.arc"
before=$(cksum <"$prefs" 2>/dev/null || true)
e2e_key "$p" Return
# OK writes the preferences file.
tries=100
while [ "$(cksum <"$prefs" 2>/dev/null || true)" = "$before" ]; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || { echo "OK wrote no preferences" >&2; fail=1; break; }
    sleep 0.1
done
e2e_stop
e2e_launch "$program" "$pictures/x.png"
w=$(e2e_wait_window "^x.png - Morvalen$")
seen=$(comment_at "$w" top) || { echo "OK did not keep the top across a restart: $seen" >&2; fail=1; }

e2e_key "$w" ctrl+i
e2e_wait_window "^x.png Information$" >/dev/null || { echo "Ctrl+I showed no information" >&2; fail=1; }
e2e_key "$w" a
e2e_wait_window "^About Morvalen$" >/dev/null || { echo "a showed no About box" >&2; fail=1; }
exit $fail
