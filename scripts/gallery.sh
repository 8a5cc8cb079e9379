#!/usr/bin/env bash
# Redraws the README's gallery: the real program on the headless test desktop
# (Xvfb, openbox, picom and a tint2 panel), one screenshot of the panel for
# each picture mode, with the glass edge, for the default picture (a 1920x72
# GIF) and for a 200x100 still made here; the bare panel; the tray menu; and
# the default picture in the five modes on a 30 and a 72 px panel, each
# height's five shots one under the other (docs/gallery/height-30.png,
# height-72.png). Writes docs/gallery/*.png.
# usage: scripts/gallery.sh [PATH/TO/lumistrip]
#   LUMISTRIP_TEST_DISPLAY  the display to use (default :99)
# Needs the test packages (scripts/setup.sh --test); builds the program if the
# path is not given and build/app/lumistrip does not exist.
set -euo pipefail
source "$(dirname "$0")/../tests/e2e/lib.sh"
app=$(lumistrip_program "${1:-}")
out=$root/docs/gallery
mkdir -p "$out"
start_desktop

panel=$(xdotool search --class tint2 | head -1)
read -r px py pw ph < <(geometry "$panel")
shot() { import -window root "$work/root.png" && convert "$work/root.png" -crop "$1" +repage "$2"; }
shot "${pw}x$ph+$px+$py" "$out/panel.png"

# A small still with shapes that show where copies meet and how they turn.
small=$work/small.png
convert -size 200x100 gradient:'#3a1c71-#ffaf7b' \
  -fill '#f4f1de' -draw 'circle 55,50 55,22' \
  -fill '#1b1b3a' -draw 'polygon 110,92 150,14 192,92' \
  -fill '#2ec4b6' -draw 'rectangle 0,0 24,12' "$small"

# start_app MODE [PICTURE]: the program with a configuration of its own
# (the default picture unless one is given), overlay shown.
start_app() {
  export APPDATA=$work/appdata-$1-$#
  mkdir -p "$APPDATA/Lumistrip"
  if [ $# -gt 1 ]; then
    printf '{"display_mode": "%s", "enable_glass_effect": true, "file_path": "%s"}\n' "$1" "$2"
  else
    printf '{"display_mode": "%s", "enable_glass_effect": true}\n' "$1"
  fi >"$APPDATA/Lumistrip/config.json"
  "$app" >"$work/app-$1.log" 2>&1 &
  app_pid=$!
  wait_until 10 window_with_size lumistrip "$pw" "$ph" || fail "$1: no overlay window over the panel"
  sleep 1.5  # a few animation frames, and the compositor has drawn them
}

stop_app() {
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

for mode in Stretch Fit Tile Mirror Seamless; do
  name=$(echo "$mode" | tr '[:upper:]' '[:lower:]')
  start_app "$mode" "$small"
  shot "${pw}x$ph+$px+$py" "$out/$name-small.png"
  stop_app
  start_app "$mode"
  shot "${pw}x$ph+$px+$py" "$out/$name.png"
  note "$mode: docs/gallery/$name.png, docs/gallery/$name-small.png"
  [ "$mode" = Seamless ] || stop_app
done

# The tray menu of the last program, opened on its icon in the panel.
overlay=$(window_with_size lumistrip "$pw" "$ph")
icon=$(tray_icon "$overlay" "$py") || fail "no tray icon in the panel"
menu=$(open_tray_menu "$icon" "$overlay") || fail "the tray menu did not open"
sleep 0.7
read -r mx my mw mh < <(geometry "$menu")
# The menu with a margin, down to the panel's bottom edge.
left=$((mx - 40 > 0 ? mx - 40 : 0))
right=$((mx + mw + 40 < pw ? mx + mw + 40 : pw))
shot "$((right - left))x$((py + ph - my + 20))+$left+$((my - 20))" "$out/tray-menu.png"
note "tray menu: docs/gallery/tray-menu.png"
xdotool key Escape
stop_app

# The default picture on the lowest and the highest panel it is drawn for, in
# every mode: Stretch, Fit, Tile, Mirror and Seamless from top to bottom.
for height in 30 72; do
  LUMISTRIP_TEST_PANEL=$height "$root/scripts/env/desktop.sh" start
  panel=$(xdotool search --class tint2 | head -1)
  read -r px py pw ph < <(geometry "$panel")
  [ "$ph" = "$height" ] || fail "the panel is $ph px high, not $height"
  shots=()
  for mode in Stretch Fit Tile Mirror Seamless; do
    start_app "$mode"
    shots+=("$work/h$height-$mode.png")
    shot "${pw}x$ph+$px+$py" "${shots[-1]}"
    stop_app
  done
  convert "${shots[@]}" -background '#1e1e1e' -gravity south -splice 0x4 -append -chop 0x4 +repage \
    "$out/height-$height.png"
  note "$height px: docs/gallery/height-$height.png"
done
