#!/bin/sh
# Without any display the program says so and ends, instead of running where
# nobody can see or quit it.
set -u
exe="$1"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$home/config" \
      XDG_RUNTIME_DIR="$home/run" timeout 20 "$exe" "$home" 2>&1)
status=$?
if [ "$status" -ne 1 ]; then
    echo "expected exit status 1 without a display, got $status" >&2
    echo "$out" >&2
    exit 1
fi
echo "$out" | grep -q "no display" || { echo "no message: $out" >&2; exit 1; }
[ ! -e "$home/config/VELTRA/Morvalen/Morvalen_ExitStates.arc" ] ||
    { echo "exit states written without a window" >&2; exit 1; }
exit 0
