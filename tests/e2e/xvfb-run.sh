#!/bin/sh
# Runs a command on a private X server (Xvfb), then stops the server.
#
#   tests/e2e/xvfb-run.sh [-s WIDTHxHEIGHT] command [arguments...]
#
# The command runs with DISPLAY set to the private server and E2E_LIB set to
# the helper library (tests/e2e/e2e-lib.sh), which it may source for
# launching programs, sending keys, reading window titles and taking
# screenshots. The exit status is the command's.
set -eu

size=1024x768
if [ "${1:-}" = "-s" ]; then
    size=$2
    shift 2
fi
[ $# -gt 0 ] || { echo "usage: $0 [-s WxH] command..." >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null; rm -rf "$work"' EXIT INT TERM

# Xvfb picks a free display number itself and writes it to the pipe.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/displayfd" \
    >"$work/xvfb.log" 2>&1 &
xpid=$!
read -r number <"$work/displayfd" || { cat "$work/xvfb.log" >&2; exit 1; }

DISPLAY=":$number"
E2E_LIB="$here/e2e-lib.sh"
E2E_WORK="$work"
export DISPLAY E2E_LIB E2E_WORK
"$@"
