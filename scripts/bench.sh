#!/bin/sh
# Runs every benchmark built into the build tree's bench/ folder.
set -eu
build="$1"
found=0
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b"
done
[ "$found" -eq 1 ] || echo "No benchmarks built yet."
# Start-up as a person sees it, on a private X server. Like the others it
# reports each ratio against its budget; an over-budget figure does not end
# the run.
if [ "$found" -eq 1 ] && [ -x "$build/morvalen" ]; then
  echo "== startup"
  sh "$(dirname "$0")/../bench/startup/startup.sh" "$build" || true
fi
