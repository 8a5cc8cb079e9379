#!/usr/bin/env bash
# Installs what Lumistrip needs on Debian 12, as root.
#   scripts/setup.sh          build and run the program
#   scripts/setup.sh --test   also everything the tests start (X11 desktop, sound server, ...)
# Packages already present are not asked for again.
set -euo pipefail

packages=(
  cmake g++ pkg-config
  qtbase5-dev libx11-dev nlohmann-json3-dev
  qt5-image-formats-plugins
  libfftw3-dev libpulse-dev portaudio19-dev
)
if [ "${1:-}" = "--test" ]; then
  packages+=(
    libgtest-dev libbenchmark-dev
    xvfb xauth openbox tint2 picom xdotool wmctrl x11-utils imagemagick fonts-dejavu-core
    pulseaudio pulseaudio-utils sox
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q -o DPkg::Lock::Timeout=600
  apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi
