#!/usr/bin/env bash
# Screenshots of the settings window for the README: the real program on the
# headless test desktop, "Settings" picked from its tray menu with xdotool,
# then one picture of each tab. Writes docs/settings/<tab>.png, or with a
# language docs/settings/<language>/<tab>.png.
# usage: scripts/settings-shots.sh [PATH/TO/lumistrip]
#   LUMISTRIP_TEST_DISPLAY  the display to use (default :99)
#   LUMISTRIP_SHOT_LANGUAGE  the window's language, as stored ("de", "ja", ...)
# Needs the test packages (scripts/setup.sh --test). The Visualizer tab shows
# when libpulse can be loaded; no sound server is needed for the pictures.
set -euo pipefail
source "$(dirname "$0")/../tests/e2e/lib.sh"
app=$(lumistrip_program "${1:-}")
language=${LUMISTRIP_SHOT_LANGUAGE:-}
out=$root/docs/settings${language:+/$language}
mkdir -p "$out"
start_desktop

export APPDATA=$work/appdata
mkdir -p "$APPDATA/Lumistrip"
# No forced theme: the shots must not depend on the store of an earlier run.
echo "{\"force_dark_mode\": false, \"language\": \"$language\"}" >"$APPDATA/Lumistrip/config.json"
"$app" >"$work/app.log" 2>&1 &
app_pid=$!

panel=$(xdotool search --class tint2 | head -1)
read -r px py pw ph < <(geometry "$panel")
wait_until 10 window_with_size lumistrip "$pw" "$ph" || fail "no overlay"
overlay=$(window_with_size lumistrip "$pw" "$ph")
sleep 1
wait_until 5 tray_icon "$overlay" "$py" || fail "no tray icon"
icon=$(tray_icon "$overlay" "$py")
menu=$(open_tray_menu "$icon" "$overlay") || fail "the tray menu did not open"
# From the bottom: "Exit", then (over the separator) "Settings".
xdotool key Up Up Return
settings_window() {
  local w width height
  w=$(new_window "$overlay" "$icon" "$menu") || return 1
  read -r _ _ width height < <(geometry "$w")
  [ "$width" -gt 200 ] && [ "$height" -gt 150 ] && echo "$w"
}
wait_until 5 settings_window || fail "the settings window did not open"
window=$(settings_window)
sleep 1
read -r wx wy ww wh < <(geometry "$window")
note "settings window at $wx,$wy ${ww}x$wh"
tabs=(display visualizer pet system more)
grep -q "Audio visualizer will be disabled" "$work/app.log" && tabs=(display pet system more)
# Walk the tab bar with clicks, the pointer moved off the window after each
# so no hover shows; every new page is the next tab.
i=0
last=""
for x in $(seq 15 12 $((ww - 10))); do
  [ "$i" -lt "${#tabs[@]}" ] || break
  xdotool mousemove $((wx + x)) $((wy + 50)) click 1 mousemove $((wx + ww + 40)) $((wy + wh + 40))
  sleep 0.4
  import -window root "$work/root.png"
  convert "$work/root.png" -crop "${ww}x$wh+$wx+$wy" +repage "$work/tab.png"
  page=$(convert "$work/tab.png" -crop "${ww}x$((wh - 80))+0+80" +repage rgb:- | md5sum)
  [ "$page" = "$last" ] && continue
  last=$page
  cp "$work/tab.png" "$out/${tabs[$i]}.png"
  note "${tabs[$i]}: $out/${tabs[$i]}.png"
  i=$((i + 1))
done
[ "$i" -eq "${#tabs[@]}" ] || fail "found $i of ${#tabs[@]} tabs"
echo "shots in $out"
