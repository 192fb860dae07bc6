#!/bin/sh
# Under a window manager (openbox): an alert closed with the manager's close
# command (Alt+F4) answers and leaves the program working, and SIGTERM ends
# the program while an alert waits for an answer, writing its exit states.
# Run by xvfb-run.sh.
#
#   check-alert-close.sh MORVALEN
set -eu
. "$E2E_LIB"

program=$1
work=$E2E_WORK
e2e_private_settings
pictures="$work/pictures"
mkdir -p "$pictures"
convert -size 300x200 xc:'#ff0000' "$pictures/a.png"
convert -size 300x200 xc:'#00ff00' "$pictures/b.png"
states="$XDG_CONFIG_HOME/VELTRA/Morvalen/Morvalen_ExitStates.arc"

fail=0
trap 'e2e_stop' EXIT
e2e_window_manager

# File > Open... > Delete All MRUFs from the keyboard: the question.
ask() {
    e2e_key "$w" F10
    e2e_wait_window "^File" >/dev/null || return 1
    xdotool key Right
    e2e_wait_window "^Open" >/dev/null || return 1
    xdotool key d
    e2e_wait_window "^\* Morvalen \*$"
}

e2e_launch "$program" "$pictures"
w=$(e2e_wait_window " - Morvalen$")
e2e_wait_title "$w" "a.png - Morvalen" || fail=1
if ask >/dev/null; then
    kill -TERM "$E2E_PID"
    tries=30
    while kill -0 "$E2E_PID" 2>/dev/null && [ "$tries" -gt 0 ]; do
        sleep 0.1
        tries=$((tries - 1))
    done
    if kill -0 "$E2E_PID" 2>/dev/null; then
        echo "SIGTERM did not end the program while the alert waited" >&2
        fail=1
    else
        status=0
        wait "$E2E_PID" || status=$?
        [ "$status" -eq 0 ] || { echo "ended with status $status" >&2; fail=1; }
        [ -s "$states" ] || { echo "no exit states written" >&2; fail=1; }
    fi
    E2E_PID=
else
    echo "the question did not appear" >&2
    fail=1
fi
e2e_stop

e2e_launch "$program" "$pictures"
w=$(e2e_wait_window " - Morvalen$")
e2e_wait_title "$w" "a.png - Morvalen" || fail=1
if alert=$(ask); then
    xdotool windowfocus --sync "$alert" 2>/dev/null || true
    xdotool key alt+F4
    tries=30
    while xdotool search --onlyvisible --name "^\* Morvalen \*$" >/dev/null 2>&1 &&
        [ "$tries" -gt 0 ]; do
        sleep 0.1
        tries=$((tries - 1))
    done
    if xdotool search --onlyvisible --name "^\* Morvalen \*$" >/dev/null 2>&1; then
        echo "the alert did not close" >&2
        fail=1
    fi
    # The main window answers keys again.
    e2e_key "$w" space
    e2e_wait_title "$w" "b.png - Morvalen" || { echo "the window is frozen" >&2; fail=1; }
else
    echo "the question did not appear" >&2
    fail=1
fi
e2e_stop

[ "$fail" -eq 0 ] || { cat "$work/program.log" >&2; exit 1; }
echo "ok"
