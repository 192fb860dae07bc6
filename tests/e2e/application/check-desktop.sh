#!/bin/sh
# What a desktop reads of the program's window: its icon, its process, and
# the end of the startup notification it was started with (else a launcher
# shows a busy pointer until its time runs out). Run by xvfb-run.sh.
#
#   check-desktop.sh MORVALEN STARTUP-LISTENER
set -eu
. "$E2E_LIB"

program=$1
listener=$2
work=$E2E_WORK
export XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$work/pictures"
chmod 700 "$XDG_RUNTIME_DIR"
convert -size 120x80 xc:'#ff0000' "$work/pictures/a.png"

"$listener" >"$work/startup.txt" 2>&1 &
lpid=$!
tries=100
until grep -q ready "$work/startup.txt"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || { echo "the listener did not start" >&2; exit 1; }
    sleep 0.1
done

fail=0
trap 'e2e_stop; kill "$lpid" 2>/dev/null || true' EXIT
id='launcher-42 "quoted" \back_TIME1234'
DESKTOP_STARTUP_ID=$id e2e_launch "$program" "$work/pictures"
w=$(e2e_wait_window " - Morvalen$")
wait "$lpid" || { echo "no startup notification ended" >&2; fail=1; }
expected='remove: ID="launcher-42 \"quoted\" \\back_TIME1234"'
got=$(sed -n 2p "$work/startup.txt")
[ "$got" = "$expected" ] || { echo "startup message: '$got', not '$expected'" >&2; fail=1; }
xprop -id "$w" _NET_STARTUP_ID | grep -qF "= \"launcher-42 \\\"quoted\\\" \\\\back_TIME1234\"" ||
    { echo "the window does not name its startup: $(xprop -id "$w" _NET_STARTUP_ID)" >&2; fail=1; }

# The icon: 48 x 48 (the first two numbers of the property).
icon=$(xprop -id "$w" -notype 32c _NET_WM_ICON | sed -n 's/^_NET_WM_ICON = //p' | cut -d, -f1-2 | tr -d ' ')
[ "$icon" = "48,48" ] || { echo "no 48 x 48 window icon: '$icon'" >&2; fail=1; }
pid=$(xprop -id "$w" -notype _NET_WM_PID | sed -n 's/^_NET_WM_PID = //p')
[ "$pid" = "$E2E_PID" ] || { echo "_NET_WM_PID is '$pid', not $E2E_PID" >&2; fail=1; }
e2e_stop

[ "$fail" -eq 0 ] || { cat "$work/program.log" >&2; exit 1; }
echo "ok"
