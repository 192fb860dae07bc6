#!/bin/sh
# Installs the build into a temporary DESTDIR and starts the installed
# program the way a desktop does — by name through PATH, from another
# folder — with the samples: it must show the first sample, and find its
# catalogues beside the real executable behind the bin link (the menu bar
# looks different in Japanese than in English). Runs under xvfb-run.sh.
#   check-installed-run.sh CMAKE BUILD-DIR SOURCE-DIR
set -eu
cmake=$1; build=$2; src=$3
. "$E2E_LIB"

dest="$E2E_WORK/dest"
DESTDIR="$dest" "$cmake" --install "$build" --prefix /usr > "$E2E_WORK/install.log" 2>&1 ||
  { cat "$E2E_WORK/install.log"; echo "FAIL: cmake --install"; exit 1; }

# Settings of a user of our own, so that no earlier run decides the frame.
HOME="$E2E_WORK/home"
XDG_CONFIG_HOME="$HOME/.config"
export HOME XDG_CONFIG_HOME
mkdir -p "$HOME"

# Runs the installed program in a language; leaves a picture of its menu bar.
run_in() {
  lang=$1
  (cd / && LANGUAGE=$lang LC_ALL=C.UTF-8 PATH="$dest/usr/bin:$PATH" exec morvalen "$src/samples") \
    > "$E2E_WORK/program-$lang.log" 2>&1 &
  E2E_PID=$!
  w=$(e2e_wait_window 'Morvalen' 20) || { cat "$E2E_WORK/program-$lang.log"; return 1; }
  e2e_wait_title "$w" "01-sakura.jpg - Morvalen" 20 || return 1
  # Until the menu bar shows its labels (more than the bar's own colour).
  tries=100
  while :; do
    import -window "$w" "$E2E_WORK/window-$lang.png"
    convert "$E2E_WORK/window-$lang.png" -crop 400x18+0+0 +repage -strip "rgb:$E2E_WORK/menu-$lang.rgb"
    colours=$(convert -size 400x18 -depth 8 "rgb:$E2E_WORK/menu-$lang.rgb" -format %k info:)
    [ "$colours" -gt 1 ] && break
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || break
    sleep 0.1
  done
  e2e_stop
}

run_in en
run_in ja
if cmp -s "$E2E_WORK/menu-en.rgb" "$E2E_WORK/menu-ja.rgb"; then
  echo "FAIL: the menu bar is the same in Japanese as in English: the installed catalogues were not found"
  exit 1
fi
echo "installed program runs"
