#!/bin/sh
# Opens a folder in the viewer from the build tree.
set -eu
build="$1"; dir="$2"
if [ -x "$build/morvalen" ]; then
  exec "$build/morvalen" "$dir"
fi
echo "Morvalen is built, but there is no viewer to show yet (the application comes later)."
