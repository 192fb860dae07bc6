#!/bin/sh
# Installs the Debian packages that building, running and testing need.
# Only packages that are missing are installed; `apt-get update` runs once,
# and only when something must be installed.
set -eu

PACKAGES="
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev
  libsdl2-dev libx11-dev libcairo2-dev libpango1.0-dev libfontconfig-dev
  libjpeg62-turbo-dev libspng-dev libgif-dev libwebp-dev libtiff-dev
  libheif-dev libjxl-dev zlib1g-dev liblcms2-dev liblcms2-utils
  gettext nlohmann-json3-dev
  fonts-dejavu-core fonts-ipafont-gothic fonts-noto-cjk
  xvfb xdotool x11-utils x11-apps x11-xserver-utils imagemagick openbox libjpeg-turbo-progs
  libwayland-dev weston libdecor-0-plugin-1-cairo libegl1 libegl-mesa0 libgles2 libgl1-mesa-dri
  xdg-utils
  desktop-file-utils appstream
"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing
