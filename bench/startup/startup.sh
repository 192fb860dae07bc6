#!/bin/sh
# Start-up benchmark: the time from starting Morvalen with a 6000 x 4000 JPEG
# to the image being on the screen (its title shown, which the viewer sets
# as it displays the image), against decoding the same file alone with the
# platform's translate tool (also a process start, identification and
# decoding into a bitmap). Both are medians of several runs on a private X
# server; the figure is their ratio (budget: at most 1.5).
#
#   bench/startup/startup.sh BUILD [RUNS]
set -eu

if [ -z "${E2E_LIB:-}" ]; then
    here=$(cd "$(dirname "$0")" && pwd)
    exec sh "$here/../../tests/e2e/xvfb-run.sh" -s 1280x1024 sh "$here/startup.sh" "$@"
fi
. "$E2E_LIB"

build=$(cd "$1" && pwd)
runs=${2:-5}
work=$E2E_WORK
export XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

mkdir -p "$work/big"
image="$work/big/big.jpg"
# A picture with detail everywhere (noise softened into texture), as a
# photograph has; a flat picture would decode unrealistically fast.
convert -size 1500x1000 xc:gray +noise Random -blur 0x1.5 -resize 6000x4000\! \
    -quality 90 "$image"

now_us() { date +%s%6N; }

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

decode_times=""
for i in $(seq "$runs"); do
    start=$(now_us)
    "$build/translate" "$image" >/dev/null
    end=$(now_us)
    decode_times="$decode_times $((end - start))"
done

startup_times=""
for i in $(seq "$runs"); do
    rm -rf "$XDG_CONFIG_HOME"
    mkdir -p "$XDG_CONFIG_HOME"
    start=$(now_us)
    e2e_launch "$build/morvalen" "$image"
    while ! xdotool search --onlyvisible --name "^big.jpg - Morvalen$" >/dev/null 2>&1; do
        kill -0 "$E2E_PID" 2>/dev/null || { cat "$work/program.log" >&2; exit 1; }
    done
    end=$(now_us)
    startup_times="$startup_times $((end - start))"
    e2e_stop
done

decode=$(echo "$decode_times" | tr ' ' '\n' | grep . | median)
startup=$(echo "$startup_times" | tr ' ' '\n' | grep . | median)
echo "decoding alone (translate):  $((decode / 1000)) ms  (runs:$decode_times us)"
echo "start to image on screen:    $((startup / 1000)) ms  (runs:$startup_times us)"
awk -v s="$startup" -v d="$decode" 'BEGIN {
    r = s / d
    printf "ratio: %.2f (budget 1.50) %s\n", r, (r <= 1.5 ? "within budget" : "OVER BUDGET")
    exit (r <= 1.5 ? 0 : 1)
}'
