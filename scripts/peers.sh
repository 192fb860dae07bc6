#!/bin/sh
# Runs the side-by-side comparison of this build's viewer with the peer
# viewers (feh, nsxiv, imv, eog, qimgv) under a private X server, in one run,
# with the shared harness (peerbench, beside the repository by default).
#
#   scripts/peers.sh BUILD [OUTDIR]
#
# The test images are made once into $PEERS_IMAGES (made by the harness,
# about 350 MB); the report lands in OUTDIR/report.md. Knobs, passed on to
# the harness: SCENARIOS (default: 1mp 24mp step60 rapid60 many100k),
# REPS_FIRST, REPS_STEP, DECODE_RUNS, VIEWERS. The peers and the harness's
# tools are installed with PEERS_INSTALL=1.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
harness=${PEERBENCH:-$root/../shared/peerbench}
scratch=${TMPDIR:-/tmp}/morvalen-peers
images=${PEERS_IMAGES:-$scratch/images}
out=${2:-$scratch/results-$(date +%Y%m%d-%H%M%S)}

[ -x "$harness/run-peers.sh" ] || { echo "no peer harness at $harness (set PEERBENCH)" >&2; exit 1; }
[ -x "$build/morvalen" ] || { echo "no viewer built in $build" >&2; exit 1; }

if [ "${PEERS_INSTALL:-0}" = 1 ]; then
    if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
    $SUDO apt-get update -q
    $SUDO apt-get install -y -q --no-install-recommends xvfb xauth xdotool x11-utils imagemagick \
        libjpeg-turbo-progs hyperfine netpbm nsxiv feh imv eog qimgv
fi

if [ ! -f "$images/manifest.sha256" ]; then
    mkdir -p "$images"
    "$harness/make-images.sh" "$images"
fi

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
SCENARIOS=${SCENARIOS:-"1mp 24mp step60 rapid60 many100k"} \
EXTRA_VIEWER="ours|space|$build/morvalen" \
    "$harness/run-peers.sh" "$images" "$out"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
