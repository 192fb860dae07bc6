#!/bin/sh
# On a Wayland compositor that offers no keyboard nor pointer (Weston's
# headless backend) the program says that there is no display and ends,
# instead of crashing. Run by xvfb-run.sh only for its work folder.
set -u
exe="$1"
: "${E2E_WORK:?run under xvfb-run.sh}"
run="$E2E_WORK/run"
mkdir -m 700 "$run"
XDG_RUNTIME_DIR="$run" weston --no-config --backend=headless-backend.so --use-pixman \
    --socket=wayland-seatless --idle-time=0 >"$E2E_WORK/weston.log" 2>&1 &
wpid=$!
trap 'kill "$wpid" 2>/dev/null; wait "$wpid" 2>/dev/null' EXIT
tries=100
until [ -S "$run/wayland-seatless" ]; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || { echo "weston did not start" >&2; cat "$E2E_WORK/weston.log" >&2; exit 1; }
    sleep 0.1
done
out=$(env -u DISPLAY XDG_RUNTIME_DIR="$run" WAYLAND_DISPLAY=wayland-seatless \
      SDL_VIDEODRIVER=wayland XDG_CONFIG_HOME="$E2E_WORK/config" timeout 20 "$exe" "$E2E_WORK" 2>&1)
status=$?
if [ "$status" -ne 1 ]; then
    echo "expected exit status 1 on a compositor without a seat, got $status" >&2
    echo "$out" >&2
    exit 1
fi
echo "$out" | grep -q "no display" || { echo "no message: $out" >&2; exit 1; }
exit 0
