#!/usr/bin/env bash
# Redraws the program's own art and writes it into the source tree:
#   assets/cats.gif   the default overlay picture (animated)
#   icon.png          the tray icon, and src/lumistrip.ico, the Windows
#                     program's icon, from it
#   data/icons/       the same icon at 48, 128 and 256 px and as SVG, for the
#                     Linux desktop's menus
#   pets/             the CPU pet's frames, running and resting (idle/);
#                     docs/pets.png shows them all
#   docs/example-pet/ball/   the README's example of a pet of one's own
#   src/shell/images/drop-down-arrow.png   the combo boxes' arrow (a resource)
# usage: tools/make-art.sh [BUILD_DIR]   (needs ImageMagick's convert)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target lumistrip_artgen >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/lumistrip_artgen" "$work"
# No dithering: the picture has few colours beyond its gradients, and dither
# noise differs from frame to frame, which sprinkles the sky and makes every
# frame's changed area (and the file) larger.
convert -delay 12 -loop 0 "$work"/cats/frame*.png +dither -layers Optimize "$root/assets/cats.gif"
cp "$work/icon.png" "$root/icon.png"
convert "$root/icon.png" -define icon:auto-resize=64,48,32,16 "$root/src/lumistrip.ico"
mkdir -p "$root/data/icons"
cp "$work"/icons/lumistrip-*.png "$work/icons/lumistrip.svg" "$root/data/icons/"
mkdir -p "$root/src/shell/images"
cp "$work/drop-down-arrow.png" "$root/src/shell/images/drop-down-arrow.png"
# Each pet frame as one .ico holding 32, 24 and 16 px pictures.
for dir in $(find "$work/pets" -name 'frame0-32.png' -printf '%h\n' | sort); do
  rel=${dir#"$work"/}
  mkdir -p "$root/$rel"
  rm -f "$root/$rel"/*.ico
  for f in "$dir"/frame*-32.png; do
    name=$(basename "$f" -32.png)
    convert "$dir/$name-32.png" "$dir/$name-24.png" "$dir/$name-16.png" "$root/$rel/$name.ico"
  done
done
# A contact sheet of every frame for the README.
# Each animal's row: its six running frames, then its four resting ones.
sheet() {  # sheet THEME BACKGROUND
  local frames=()
  for animal in cat horse parrot; do
    frames+=("$work"/pets/$animal/"$1"/frame*-32.png "$work"/pets/$animal/idle/"$1"/frame*-32.png)
  done
  montage -background "$2" -geometry 64x64+4+4 -tile 10x "${frames[@]}" "$work/$1.png"
}
sheet light '#c8c8c8'
sheet dark '#2b2b3b'
mkdir -p "$root/docs"
convert "$work/light.png" "$work/dark.png" -append "$root/docs/pets.png"
mkdir -p "$root/docs/example-pet/ball"
rm -f "$root/docs/example-pet/ball"/*.png
cp "$work"/example-pet/ball/*.png "$root/docs/example-pet/ball/"
echo "art written to $root/assets and $root/icon.png"
