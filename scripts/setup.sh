#!/usr/bin/env bash
# Installs what Lumistrip needs on Debian 12, as root.
#   scripts/setup.sh          build and run the program
#   scripts/setup.sh --windows  the Windows cross build and its packages (mingw-w64, NSIS)
#   scripts/setup.sh --deb    the Debian package (dpkg-shlibdeps)
#   scripts/setup.sh --test   also everything the tests start (X11 desktop, sound server,
#                             wine, ...), the needs of both packages among them
# Packages already present are not asked for again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  cmake g++ pkg-config
  qtbase5-dev libx11-dev libxrandr-dev libxfixes-dev nlohmann-json3-dev
  qt5-image-formats-plugins
  libfftw3-dev libpulse-dev portaudio19-dev
  # the strip as a Wayland layer surface: libwayland-client, wayland-scanner
  # and the wlr-layer-shell protocol's XML (carried by this package in Debian 12)
  libwayland-dev libwayland-bin librust-wayland-protocols-dev
  # Qt Linguist's lupdate and lrelease for the translations, and Qt's own
  # translations for its dialogs (shipped in the Windows package too)
  qttools5-dev-tools qttranslations5-l10n
)
windows=(g++-mingw-w64-x86-64-posix libgtest-dev dpkg-dev nsis zip unzip)
# CPack's Debian package: dpkg-shlibdeps works out its Depends, file finds the
# programs for it.
deb=(dpkg-dev file)
if [ "${1:-}" = "--windows" ]; then
  packages+=("${windows[@]}")
fi
if [ "${1:-}" = "--deb" ]; then
  packages+=("${deb[@]}")
fi
if [ "${1:-}" = "--test" ]; then
  packages+=("${windows[@]}" "${deb[@]}")
  packages+=(
    # the installed package's checks: Debian's package checker, its menu
    # entry and AppStream data, its manual page, and openbox's XDG autostart
    # runner, which needs PyXDG
    lintian desktop-file-utils appstream man-db python3-xdg
  )
  packages+=(
    libgtest-dev libbenchmark-dev
    xvfb xauth openbox tint2 picom xdotool wmctrl x11-utils x11-xserver-utils imagemagick fonts-dejavu-core
    # the Windows program, cross-compiled and run under wine
    wine wine64
    libxrender1 libxrandr2 libxi6 libxcursor1 libxinerama1 libxcomposite1 libxfixes3 libxxf86vm1
    pulseaudio pulseaudio-utils sox
    # img2webp, which makes the animated WebP the picture tests play
    webp
    # the German menu read off the test desktop, and fonts with every
    # translation's letters for the tests that measure the window's texts
    tesseract-ocr tesseract-ocr-deu fonts-wqy-microhei
    # a session bus of the tests' own, for the desktop portal's stand-in
    dbus-daemon
    # a headless Wayland compositor with its bar, and its screenshots; Qt's
    # Wayland platform for the program there (KWin's shell needs it too),
    # XWayland for the program on X11, and waybar, a panel sway's bar
    # configuration does not list (about 3 MB to fetch, 15 MB installed)
    sway grim qtwayland5 xwayland waybar
    # KDE's compositor and the Plasma shell with its panel (with their
    # dependencies, about 230 MB to fetch and 700 MB installed); KWin's
    # fake-input protocol for the test's clicks
    kwin-wayland plasma-desktop plasma-wayland-protocols
  )
fi

# npm fetches the display font; NodeSource's nodejs brings its own npm.
command -v npm >/dev/null || packages+=(npm)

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

# The display font, Bungee (SIL Open Font License 1.1), from the npm registry:
# the pinned package is fetched without installing it, the font file is checked
# against its known hash and put into assets/ with its licence beside it.
font=$root/assets/Bungee-Regular.ttf
font_sha256=b90c3ca443713b070cb1dec6a3bb1ef7572c2b565c431d9a85d74bbfa07e24cc
if ! { echo "$font_sha256  $font" | sha256sum --check --status 2>/dev/null && [ -s "$root/assets/OFL.txt" ]; }; then
  echo "Fetching the Bungee font"
  font_tmp=$(mktemp -d)
  trap 'rm -rf "$font_tmp"' EXIT
  (cd "$font_tmp" && npm pack --silent @expo-google-fonts/bungee@0.4.1 >/dev/null)
  tar -xzf "$font_tmp"/expo-google-fonts-bungee-0.4.1.tgz -C "$font_tmp" \
    package/400Regular/Bungee_400Regular.ttf package/LICENSE_FONT
  if ! echo "$font_sha256  $font_tmp/package/400Regular/Bungee_400Regular.ttf" | sha256sum --check --status; then
    echo "The Bungee font from the npm registry does not have the expected sha256" >&2
    exit 1
  fi
  install -m 644 "$font_tmp/package/400Regular/Bungee_400Regular.ttf" "$font"
  install -m 644 "$font_tmp/package/LICENSE_FONT" "$root/assets/OFL.txt"
fi
