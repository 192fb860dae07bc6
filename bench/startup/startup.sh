#!/bin/sh
# Start-up benchmarks: the time from starting Morvalen with a JPEG to the
# image being on the screen (its title shown, which the viewer sets as it
# displays the image), against decoding the same file alone in a process of
# its own. Each figure is the ratio of the medians of several runs on a
# private X server, measured in one run:
#
#   6000 x 4000 JPEG / the platform's translate tool (also a process start,
#     identification and decoding into a bitmap)                 budget 1.5
#   1250 x 800 JPEG / djpeg of the same file (libjpeg-turbo alone: a process
#     start and a decode, nothing else)                           budget 4.7
#
#   bench/startup/startup.sh BUILD [RUNS]
set -eu

if [ -z "${E2E_LIB:-}" ]; then
    here=$(cd "$(dirname "$0")" && pwd)
    exec sh "$here/../../tests/e2e/xvfb-run.sh" -s 1920x1080 sh "$here/startup.sh" "$@"
fi
. "$E2E_LIB"

build=$(cd "$1" && pwd)
runs=${2:-7}
work=$E2E_WORK
export XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

now_us() { date +%s%6N; }

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# times_of COMMAND...: the run times of the command in microseconds.
times_of() {
    times=""
    for i in $(seq "$runs"); do
        start=$(now_us)
        "$@" >/dev/null
        end=$(now_us)
        times="$times $((end - start))"
    done
    echo "$times"
}

# startup_times IMAGE: the times until the viewer shows IMAGE's title.
startup_times() {
    title="^$(basename "$1") - Morvalen$"
    times=""
    for i in $(seq "$runs"); do
        rm -rf "$XDG_CONFIG_HOME"
        mkdir -p "$XDG_CONFIG_HOME"
        start=$(now_us)
        e2e_launch "$build/morvalen" "$1"
        while ! xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do
            kill -0 "$E2E_PID" 2>/dev/null || { cat "$work/program.log" >&2; exit 1; }
        done
        end=$(now_us)
        times="$times $((end - start))"
        e2e_stop
    done
    echo "$times"
}

status=0
# report WHAT OURS PROXY-NAME PROXY BUDGET
report() {
    ours=$(echo "$2" | tr ' ' '\n' | grep . | median)
    proxy=$(echo "$4" | tr ' ' '\n' | grep . | median)
    echo "$1"
    echo "  $3:  $((proxy / 1000)) ms  (runs:$4 us)"
    echo "  start to image on screen:  $((ours / 1000)) ms  (runs:$2 us)"
    awk -v s="$ours" -v d="$proxy" -v b="$5" 'BEGIN {
        r = s / d
        printf "  ratio: %.2f (budget %.2f) %s\n", r, b, (r <= b ? "within budget" : "OVER BUDGET")
        exit (r <= b ? 0 : 1)
    }' || status=1
}

mkdir -p "$work/big" "$work/small"
# Pictures with detail everywhere (noise softened into texture), as
# photographs have; a flat picture would decode unrealistically fast.
convert -size 1500x1000 xc:gray +noise Random -blur 0x1.5 -resize 6000x4000\! \
    -quality 90 "$work/big/big.jpg"
convert -size 625x400 xc:gray +noise Random -blur 0x1.5 -resize 1250x800\! \
    -quality 90 "$work/small/small.jpg"

decode=$(times_of "$build/translate" "$work/big/big.jpg")
startup=$(startup_times "$work/big/big.jpg")
report "6000 x 4000 JPEG" "$startup" "decoding alone (translate)" "$decode" 1.5

if command -v djpeg >/dev/null; then
    decode=$(times_of djpeg -outfile /dev/null "$work/small/small.jpg")
    startup=$(startup_times "$work/small/small.jpg")
    report "1250 x 800 JPEG" "$startup" "decoding alone (djpeg)" "$decode" 4.7
else
    echo "1250 x 800 JPEG: djpeg is missing (libjpeg-turbo-progs), not measured"
fi
exit $status
