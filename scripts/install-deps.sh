#!/usr/bin/env bash
# Installs every Debian package Hollowmere needs to build, run and test.
# This is the only place packages are listed. Safe to run again.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake pkg-config clang libclang-rt-14-dev
  # asset generator (build time only)
  libcairo2-dev libjpeg-dev fonts-dejavu-core
  # runtime libraries
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libgl-dev libx11-dev
  libopenal-dev libdevil-dev libvorbis-dev libtinyxml-dev libglm-dev zlib1g-dev
  # the settings dialog
  libgtk-3-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick x11-utils
  # hack mode: another program's windows (xclock) and the real screensaver daemon
  x11-apps xscreensaver
  # a desktop's window manager (full screen asked of it)
  openbox
  # installation and the Debian package (cpack's dependency list, checks)
  dpkg-dev libxml2-utils groff-base
  # the icon's PNG sizes, drawn from its SVG during the build
  librsvg2-bin
  # the package's checks: lintian, the desktop entry, the AppStream metainfo
  lintian desktop-file-utils appstream
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
