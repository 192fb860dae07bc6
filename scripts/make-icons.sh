#!/bin/sh
# Renders the application icon data/icons/morvalen.svg into the PNG sizes
# that desktops look for (data/icons/hicolor/<size>x<size>/apps/morvalen.png).
# Run it after changing the SVG and commit the results; the build installs
# the committed files. Needs rsvg-convert (Debian package librsvg2-bin).
set -eu
here=$(dirname "$0")/..
svg="$here/data/icons/morvalen.svg"
for size in 16 24 32 48 64 128 256; do
  out="$here/data/icons/hicolor/${size}x${size}/apps"
  mkdir -p "$out"
  rsvg-convert -w "$size" -h "$size" "$svg" -o "$out/morvalen.png"
done
