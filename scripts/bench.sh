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
