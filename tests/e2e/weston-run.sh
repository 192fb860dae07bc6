#!/bin/sh
# Runs a command with a private Wayland compositor (Weston) beside the
# private X server of xvfb-run.sh, then stops the compositor.
#
#   tests/e2e/xvfb-run.sh tests/e2e/weston-run.sh [-s WIDTHxHEIGHT] [-S SCALE] command...
#
# With -S the output has that scale: its size is then WIDTHxHEIGHT of the
# compositor's coordinates, SCALE times as many device pixels.
#
# Weston shows its output in a window of the X server and takes its keyboard
# and pointer from there: its headless backend offers no seat, and SDL2 before
# 2.30 cannot start on a compositor without one. Programs started with
# e2e_wayland_launch (e2e-lib.sh) are Wayland clients of it alone (no X
# connection); e2e_wayland_screenshot takes the compositor's output as a PNG.
# The exit status is the command's.
set -eu

size=800x600
if [ "${1:-}" = "-s" ]; then
    size=$2
    shift 2
fi
scale=1
if [ "${1:-}" = "-S" ]; then
    scale=$2
    shift 2
fi
[ $# -gt 0 ] || { echo "usage: $0 [-s WxH] command..." >&2; exit 2; }
: "${E2E_WORK:?run under xvfb-run.sh}"

XDG_RUNTIME_DIR="$E2E_WORK/wayland-run"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
socket=wayland-e2e
weston --no-config --backend=x11-backend.so --use-pixman --debug --idle-time=0 \
    --socket="$socket" --width="${size%x*}" --height="${size#*x}" --scale="$scale" \
    >"$E2E_WORK/weston.log" 2>&1 &
wpid=$!
trap 'kill "$wpid" 2>/dev/null; wait "$wpid" 2>/dev/null' EXIT INT TERM

# Ready once the shell runs (its panel is the last thing Weston starts).
tries=100
until [ -S "$XDG_RUNTIME_DIR/$socket" ] && grep -q "launching '.*weston-desktop-shell'" \
    "$E2E_WORK/weston.log" 2>/dev/null; do
    tries=$((tries - 1))
    if [ "$tries" -le 0 ] || ! kill -0 "$wpid" 2>/dev/null; then
        echo "weston did not start" >&2
        cat "$E2E_WORK/weston.log" >&2
        exit 1
    fi
    sleep 0.1
done
WAYLAND_DISPLAY=$socket
export WAYLAND_DISPLAY
"$@"
