#!/bin/sh
# A window shown natively on Wayland shows what it draws, pixel for pixel as
# on X11 (check-draw-window.sh): the compositor places it, so its content is
# found by the red block's first pixel, which the window draws at (20, 20).
# On an output of scale SCALE (weston-run.sh -S) each unit the window draws
# is SCALE x SCALE device pixels, none of them blurred. The launcher's
# activation token is spent with the window: programs the window's program
# starts get none of it. Run by weston-run.sh.
#
#   check-wayland-window.sh DRAW-WINDOW [SCALE]
set -eu
. "$E2E_LIB"

s=${2:-1}
XDG_ACTIVATION_TOKEN=launcher-token-7 e2e_wayland_launch "$1"
trap e2e_stop EXIT
# Written once the window is shown: the program's start-up counts in none of
# the waits below.
e2e_wait_output "^activation token:" 60 || { cat "$E2E_WORK/program.log" >&2; exit 1; }

shot="$E2E_WORK/wayland.png"
fail=0
# expect X Y COLOUR: the content's device pixel (X, Y).
expect() {
    got=$(e2e_pixel "$shot" $((x0 + $1)) $((y0 + $2)))
    if [ "$got" != "$3" ]; then
        [ "${quiet:-0}" -eq 1 ] || echo "content pixel ($1, $2): $got, expected $3" >&2
        fail=1
    fi
}
# The first and the last device pixel of a unit.
first() { echo $(($1 * s)); }
last() { echo $((($1 + 1) * s - 1)); }
check() {
    expect 0 0 216,216,216
    expect "$(first 20)" "$(first 20)" 255,0,0
    expect "$(last 99)" "$(last 59)" 255,0,0
    expect "$(first 100)" "$(last 59)" 216,216,216
    expect "$(first 20)" "$(first 60)" 216,216,216
    expect 0 "$(first 100)" 0,0,255
    expect "$(last 199)" "$(first 100)" 0,0,255
    expect "$(last 199)" "$(last 100)" 0,0,255
    expect "$(first 20)" "$(first 101)" 216,216,216
    expect "$(last 199)" "$(last 119)" 216,216,216
}

# Until the window shows, where the compositor put it, all it draws.
tries=100
while :; do
    e2e_wayland_screenshot "$shot"
    if at=$(e2e_find_colour "$shot" 255,0,0); then
        x0=$((${at% *} - 20 * s))
        y0=$((${at#* } - 20 * s))
        fail=0
        quiet=1
        check
        quiet=0
        [ "$fail" -eq 0 ] && break
    fi
    tries=$((tries - 1))
    if [ "$tries" -le 0 ] || ! kill -0 "$E2E_PID" 2>/dev/null; then
        [ -n "${x0:-}" ] && break
        echo "the window never showed" >&2
        cat "$E2E_WORK/program.log" >&2
        exit 1
    fi
    sleep 0.1
done
fail=0
check
grep -qx "activation token: none" "$E2E_WORK/program.log" ||
    { echo "the activation token is left for the program's children" >&2; fail=1; }

[ "$fail" -eq 0 ] || { cat "$E2E_WORK/program.log" >&2; exit 1; }
echo "ok"
