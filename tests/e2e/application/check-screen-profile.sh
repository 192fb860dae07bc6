#!/bin/sh
# On a screen whose profile the desktop publishes (the root window's
# _ICC_PROFILE), pictures without a profile of their own are shown converted
# from sRGB to it, as Little CMS's transicc converts the colour; once the
# profile is taken away, the pictures decoded from then on are shown as
# stored. Run by xvfb-run.sh.
#
#   check-screen-profile.sh MORVALEN E2E_SCREEN_PROFILE
set -eu
. "$E2E_LIB"

program=$1
publish=$2
work=$E2E_WORK
e2e_private_settings

pictures="$work/pictures"
mkdir -p "$pictures"
for n in 1 2 3 4 5 6 7 8 9; do
    convert -size 120x80 xc:'#336699' "$pictures/$n.png"
done
"$publish" write "$work/monitor.icc"
expected=$(echo "51 102 153" | transicc -n -s -t0 -i'*sRGB' -o"$work/monitor.icc" 2>/dev/null |
    awk '{ printf "%d,%d,%d", $1 + 0.5, $2 + 0.5, $3 + 0.5 }')
[ -n "$expected" ] || { echo "transicc (liblcms2-utils) gave nothing" >&2; exit 1; }
[ "$expected" != "51,102,153" ] || { echo "the test profile changes nothing" >&2; exit 1; }

# near R,G,B R,G,B: the colours differ by at most 2 in each channel.
near() {
    echo "$1 $2" | awk -F'[ ,]' '{
        for (i = 1; i <= 3; i++) { d = $i - $(i + 3); if (d < -2 || d > 2) exit 1 } }'
}

fail=0
trap 'e2e_stop' EXIT
"$publish" set "$work/monitor.icc"
e2e_launch "$program" "$pictures"
w=$(e2e_wait_window " - Morvalen$")
e2e_wait_title "$w" "1.png - Morvalen" || fail=1
eval "$(xdotool getwindowgeometry --shell "$w")" # X, Y, WIDTH, HEIGHT
mx=$((X + WIDTH / 2))
my=$((Y + HEIGHT / 2))
shot="$work/converted.png"
tries=100
until e2e_screenshot "$shot" && near "$(e2e_pixel "$shot" $mx $my)" "$expected"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || break
    sleep 0.1
done
got=$(e2e_pixel "$shot" $mx $my)
near "$got" "$expected" ||
    { echo "with the monitor's profile: $got, transicc gives $expected" >&2; fail=1; }

# Without a profile again. The program hears of it on its own time, and the
# pictures next to the shown one may be decoded already: step on until one
# is shown as stored.
"$publish" remove
for n in 2 3 4 5 6 7 8 9; do
    e2e_key "$w" space
    e2e_wait_title "$w" "$n.png - Morvalen" || { fail=1; break; }
    shot="$work/plain.png"
    e2e_screenshot "$shot"
    got=$(e2e_pixel "$shot" $mx $my)
    [ "$got" = "51,102,153" ] && break
    near "$got" "$expected" || { echo "$n.png: $got, neither converted nor as stored" >&2; fail=1; }
done
[ "$got" = "51,102,153" ] || { echo "still $got without a profile" >&2; fail=1; }
[ "$fail" -eq 0 ] || { cat "$work/program.log" >&2; exit 1; }
echo "ok"
