#!/bin/sh
# Damaged settings files of every kind (the program's preferences, exit
# states and recent files, the maker's shared items) give the defaults and a
# working viewer. Run by xvfb-run.sh.
#
#   check-damaged-settings.sh MORVALEN
set -eu
. "$E2E_LIB"

program=$1
work=$E2E_WORK
export XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/VELTRA/Morvalen" "$XDG_CONFIG_HOME/VELTRA/Shared"
chmod 700 "$XDG_RUNTIME_DIR"
mkdir -p "$work/pictures"
convert -size 100x70 xc:'#00ffff' "$work/pictures/only.png"

fail=0
trap 'e2e_stop' EXIT
for damage in empty random truncated; do
    for file in Morvalen/Morvalen_Prefs.arc Morvalen/Morvalen_ExitStates.arc \
                Morvalen/Morvalen_MRUFs.arc Shared/AccKeyFormat2.arc Shared/FlatToolBar.arc; do
        target="$XDG_CONFIG_HOME/VELTRA/$file"
        case $damage in
        empty) : >"$target" ;;
        random) head -c 3000 /dev/urandom >"$target" ;;
        truncated) printf 'MSG2\001\000\000' >"$target" ;;
        esac
    done
    e2e_launch "$program" "$work/pictures"
    w=$(e2e_wait_window " - Morvalen$") || { fail=1; continue; }
    e2e_wait_title "$w" "only.png - Morvalen" || { echo "$damage: no image" >&2; fail=1; }
    eval "$(xdotool getwindowgeometry --shell "$w")"
    shot="$work/$damage.png"
    # The image lies in the middle of the window, which is at least as wide
    # as its menu bar.
    e2e_wait_pixels "$shot" $((X + WIDTH / 2)) $((Y + 40)) 0,255,255 || true
    colour=$(e2e_pixel "$shot" $((X + WIDTH / 2)) $((Y + 40)))
    [ "$colour" = "0,255,255" ] || { echo "$damage: $colour where the image is" >&2; fail=1; }
    e2e_stop
done

[ "$fail" -eq 0 ] || { cat "$work/program.log" >&2; exit 1; }
echo "ok"
