#!/bin/sh
# Installs the build into a temporary DESTDIR and starts the installed
# program the way a desktop does — by name through PATH, from another
# folder — with the samples: it must show the first sample, and find its
# catalogues beside the real executable behind the bin link (the menu bar
# looks different in Japanese than in English), show its built-in icon, and
# open the installed help document of the language from Help > Help, with
# neither the launcher's startup id nor its activation token passed on to
# the program that opens it. Runs under xvfb-run.sh.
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

# What the desktop's opener (xdg-open) is asked to open, and the launcher's
# tokens it is given.
opener="$E2E_WORK/opener"
mkdir -p "$opener"
cat > "$opener/xdg-open" <<'OPENER'
#!/bin/sh
printf '%s|%s|%s\n' "$1" "${DESKTOP_STARTUP_ID:-none}" "${XDG_ACTIVATION_TOKEN:-none}" \
  >> "$E2E_WORK/opened.txt"
OPENER
chmod +x "$opener/xdg-open"
export E2E_WORK
failures=0

# Runs the installed program in a language; leaves a picture of its menu bar
# and opens its help.
run_in() {
  lang=$1
  help=$2
  menu=$3
  (cd / && LANGUAGE=$lang LC_ALL=C.UTF-8 PATH="$dest/usr/bin:$opener:$PATH" \
     DESKTOP_STARTUP_ID="launcher-${lang}_TIME7" XDG_ACTIVATION_TOKEN="token-$lang" \
     exec morvalen "$src/samples") \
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

  # The icon every window shows, built into the program: 48 x 48.
  icon=$(xprop -id "$w" -notype 32c _NET_WM_ICON | sed -n 's/^_NET_WM_ICON = //p' | cut -d, -f1-2 | tr -d ' ')
  [ "$icon" = "48,48" ] || { echo "FAIL: no 48 x 48 window icon in $lang: '$icon'"; failures=$((failures + 1)); }

  # Help > Help (the menu's own letter) opens the document of the language
  # from the installed tree. The Help menu is the last title of the bar.
  rm -f "$E2E_WORK/opened.txt"
  titles=$(convert "$E2E_WORK/window-$lang.png" -crop 400x18+0+0 +repage -trim -format "%@" info:)
  last=$(echo "$titles" | awk -F'[x+]' '{ print $3 + $1 - 10 }')
  eval "$(xdotool getwindowgeometry --shell "$w")"
  xdotool mousemove $((X + last)) $((Y + 10)) click 1
  if e2e_wait_window "$menu" > /dev/null; then
    xdotool key h
    tries=100
    until [ -s "$E2E_WORK/opened.txt" ]; do
      tries=$((tries - 1))
      [ "$tries" -gt 0 ] || break
      sleep 0.1
    done
    expected="$dest/usr/lib/morvalen/$help|none|none"
    got=$(cat "$E2E_WORK/opened.txt" 2>/dev/null || true)
    [ "$got" = "$expected" ] ||
      { echo "FAIL: Help in $lang opened '$got', not '$expected'"; failures=$((failures + 1)); }
    [ -s "$dest/usr/lib/morvalen/$help" ] ||
      { echo "FAIL: the help document $help is not installed"; failures=$((failures + 1)); }
  else
    echo "FAIL: the Help menu did not open in $lang"
    failures=$((failures + 1))
  fi
  e2e_stop
}

# The menu's window is found by its title; xdotool reads the Japanese one as
# Latin-1, so by its letter alone.
run_in en ReadMe_Eng.txt "^Help[(]H[)]$"
run_in ja "$(sed -n '/^msgid "ReadMe_Eng.txt"/{n;s/^msgstr "\(.*\)"$/\1/p}' "$src/po/ja.po")" "[(]H[)]$"
[ "$failures" -eq 0 ] || exit 1
if cmp -s "$E2E_WORK/menu-en.rgb" "$E2E_WORK/menu-ja.rgb"; then
  echo "FAIL: the menu bar is the same in Japanese as in English: the installed catalogues were not found"
  exit 1
fi
echo "installed program runs"
