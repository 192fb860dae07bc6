#!/bin/sh
# Installs the build into a temporary DESTDIR and checks the tree: the
# program with its help documents and catalogues beside it and the link in
# bin, the desktop entry (valid, opening images and folders), the icons at
# their sizes and the metainfo.
#   check-install.sh CMAKE BUILD-DIR SOURCE-DIR EXPECT-PROGRAM(0|1)
set -eu
cmake=$1; build=$2; src=$3; expect_program=$4

dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
need() { [ -e "$1" ] || fail "missing ${1#"$dest"}"; }

DESTDIR="$dest" "$cmake" --install "$build" --prefix /usr > "$dest/install.log" 2>&1 ||
  { cat "$dest/install.log"; echo "FAIL: cmake --install"; exit 1; }
root="$dest/usr"

# The program, reached through the link in bin, with what it reads beside it.
if [ "$expect_program" = 1 ]; then
  [ -x "$root/lib/morvalen/morvalen" ] || fail "lib/morvalen/morvalen is not an executable"
  if [ -L "$root/bin/morvalen" ]; then
    [ "$(readlink -f "$root/bin/morvalen")" = "$(readlink -f "$root/lib/morvalen/morvalen")" ] ||
      fail "bin/morvalen does not lead to lib/morvalen/morvalen"
    case "$(readlink "$root/bin/morvalen")" in
      /*) fail "bin/morvalen is an absolute link (it must survive DESTDIR)" ;;
    esac
  else
    fail "bin/morvalen is not a symbolic link"
  fi
fi
for help in "$src"/data/ReadMe_*.txt; do
  [ -e "$help" ] && need "$root/lib/morvalen/$(basename "$help")"
done
for po in "$src"/po/*.po; do
  [ -e "$po" ] && need "$root/lib/morvalen/locale/$(basename "$po" .po)/LC_MESSAGES/morvalen.mo"
done

# The catalogues once, where the program reads them.
strays=$(cd "$dest" && find . -name '*.mo' ! -path './usr/lib/morvalen/locale/*')
[ -z "$strays" ] || fail "catalogues the program never reads: $strays"

# A manual page for each program in bin, and no program under a name that
# another package could take.
for program in "$root"/bin/*; do
  name=$(basename "$program")
  case "$name" in
    morvalen|morvalen-*) ;;
    *) fail "bin/$name is not named after the program" ;;
  esac
  page="$root/share/man/man1/$name.1"
  need "$page"
  if [ -e "$page" ] && command -v groff > /dev/null; then
    warnings=$(groff -man -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "$name.1: $warnings"
  fi
done
[ -x "$root/bin/morvalen-set-language" ] || fail "bin/morvalen-set-language is missing"

# The desktop entry.
desktop="$root/share/applications/morvalen.desktop"
need "$desktop"
if [ -e "$desktop" ]; then
  if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate"
  fi
  grep -qx 'Exec=morvalen %F' "$desktop" || fail "Exec is not 'morvalen %F'"
  grep -qx 'Name=Morvalen' "$desktop" || fail "Name is not Morvalen"
  grep -qx 'Icon=morvalen' "$desktop" || fail "Icon is not morvalen"
  # The program has no slide show.
  grep -qi 'slideshow' "$desktop" && fail "a keyword names a slide show"
  mimes=$(sed -n 's/^MimeType=//p' "$desktop")
  # Folders, and every type the application declares it reads.
  types=$(sed -n '/"types"/,/]/p' "$src/resources/Morvalen.rsrc.json" |
          grep -o '"image/[^"]*"' | tr -d '"')
  for t in inode/directory $types; do
    case ";$mimes" in
      *";$t;"*) ;;
      *) fail "MimeType lacks $t" ;;
    esac
  done
fi

# Icons: the SVG and each PNG at the size its folder names.
need "$root/share/icons/hicolor/scalable/apps/morvalen.svg"
for size in 16 24 32 48 64 128 256; do
  png="$root/share/icons/hicolor/${size}x${size}/apps/morvalen.png"
  need "$png"
  [ -e "$png" ] || continue
  # Width and height are the big-endian words at bytes 16 and 20 of the IHDR.
  dims=$(od -An -tu1 -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')
  expect="0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))"
  [ "$dims" = "$expect" ] || fail "$png is not ${size}x${size} ($dims)"
done

# The metainfo.
metainfo="$root/share/metainfo/com.veltra.Morvalen.metainfo.xml"
need "$metainfo"
if [ -e "$metainfo" ] && command -v appstreamcli > /dev/null; then
  appstreamcli validate --strict --no-net "$metainfo" > "$dest/appstream.log" 2>&1 ||
    { cat "$dest/appstream.log"; fail "appstreamcli validate"; }
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures problem(s) in the installed tree:"
  (cd "$dest" && find . | sort)
  exit 1
fi
echo "installed tree ok"
