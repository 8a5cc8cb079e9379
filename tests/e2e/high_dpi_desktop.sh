#!/usr/bin/env bash
# The real program with Qt's scale at 2 (QT_SCALE_FACTOR=2, as on a 200 %
# screen): the overlay still covers exactly the panel in the screen's own
# pixels, and a picture of one-pixel squares tiled over it reaches the screen
# pixel for pixel: only black and white, no grey of a doubled, smoothed copy.
# With LUMISTRIP_E2E_SHOTS set, its screenshot is left there as tile-2x.png.
# usage: high_dpi_desktop.sh PATH/TO/lumistrip
set -euo pipefail
app=$1
source "$(dirname "$0")/lib.sh"
start_desktop

panel=$(xdotool search --class tint2 | head -1)
read -r px py pw ph < <(geometry "$panel")
note "panel at $px,$py ${pw}x$ph"

board=$work/board.png
convert -size 2x2 xc:black -fill white -draw 'point 1,0' -draw 'point 0,1' \
  -write mpr:cell +delete -size 8x8 tile:mpr:cell "$board"
export APPDATA=$work/appdata
mkdir -p "$APPDATA/Lumistrip"
printf '{"display_mode": "Tile", "file_path": "%s", "opacity": 1.0, "enable_glass_effect": false}\n' "$board" \
  >"$APPDATA/Lumistrip/config.json"
QT_SCALE_FACTOR=2 "$app" >"$work/app.log" 2>&1 &
app_pid=$!

wait_until 10 window_with_size lumistrip "$pw" "$ph" || fail "no overlay window of the panel's size"
overlay=$(window_with_size lumistrip "$pw" "$ph")
sleep 1
read -r ox oy ow oh < <(geometry "$overlay")
[ "$ox $oy $ow $oh" = "$px $py $pw $ph" ] || fail "overlay at $ox,$oy ${ow}x$oh, panel at $px,$py ${pw}x$ph"

import -window root "$work/shot.png"
# The panel's width less its right end, where the tray icon sits under the
# overlay's corner.
convert "$work/shot.png" -crop "$((pw - 200))x$ph+$px+$py" +repage "$work/over.png"
[ -n "${LUMISTRIP_E2E_SHOTS:-}" ] && cp "$work/over.png" "$LUMISTRIP_E2E_SHOTS/tile-2x.png"
colours=$(convert "$work/over.png" -unique-colors -format "%w" info:)
note "colours over the panel: $colours"
[ "$colours" -eq 2 ] || fail "the tiled squares are not sharp: $colours colours"
# One picture pixel to one screen pixel: neighbours differ, every other is alike.
read -r r0 _ _ < <(pixel "$work/over.png" 10 10)
read -r r1 _ _ < <(pixel "$work/over.png" 11 10)
read -r r2 _ _ < <(pixel "$work/over.png" 12 10)
[ "$r0" != "$r1" ] && [ "$r0" = "$r2" ] || fail "squares are not one screen pixel wide: $r0 $r1 $r2"
echo "1 passed, 0 failed"
