#!/bin/sh
# Opens a folder (samples/ unless DIR= says otherwise) in the viewer of the
# build tree, as a file manager would open it.
set -eu
build="$1"
dir="${2:-samples}"
exec "$build/morvalen" "$dir"
