#!/usr/bin/env bash
# Redraws the program's own art and writes it into the source tree:
#   assets/cats.gif   the default overlay picture (animated)
#   icon.png          the tray icon
# usage: tools/make-art.sh [BUILD_DIR]   (needs ImageMagick's convert)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target lumistrip_artgen >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/lumistrip_artgen" "$work"
convert -delay 12 -loop 0 "$work"/cats/frame*.png -layers Optimize "$root/assets/cats.gif"
cp "$work/icon.png" "$root/icon.png"
echo "art written to $root/assets and $root/icon.png"
