#!/usr/bin/env bash
# The Wayland strip under a headless KWin with the real Plasma 5 panel (not a
# layer surface: only Plasma's scripting tells where it lies): the panel query
# finds the bottom panel's edge and thickness, the probe's picture lies
# exactly on the panel's rows and nowhere else, clicks on it reach the panel,
# a fullscreen window covers it, and the panel moved to the top, made higher
# and set to hide through Plasma's scripting is followed by the query. Then
# the whole program (Qt on Wayland, Plasma's tray) lays its strip exactly on
# the panel's rows, at the top and, once the panel is moved there, at the
# bottom.
# With LUMISTRIP_E2E_SHOTS set, the bottom of the screen without and with the
# strip are left there as wayland-kwin.png.
# usage: layer_strip_kwin.sh PATH/TO/layer_strip_probe PATH/TO/kwin_tool PATH/TO/lumistrip
set -euo pipefail
probe=$1
kwin_tool=$2
app_src=$3
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/kwin_lib.sh"

t_start=$(ms)
start_kwin --plasma

at() { pixel "$work/shot.png" "$1" "$2"; }
# the desktop and its panel drawn (the screen is black before) and still
settled() {
  kwin_shot "$work/bare.png" && [ "$(pixel "$work/bare.png" 640 700)" != "0 0 0" ] && sleep 0.3 &&
    kwin_shot "$work/shot.png" && [ "$(differing_pixels "$work/shot.png" "$work/bare.png" 1280x720+0+0)" = 0 ]
}
wait_until 20 settled || fail "the screen does not settle"

# The query, as the program makes it in a Plasma session.
t0=$(ms)
as_kwin_exec env "${plasma_env[@]}" "$probe" panels >"$work/panels.log" 2>&1 &
panels_pid=$!
panels_now() { [ "$(tail -1 "$work/panels.log")" = "$1" ]; }
wait_until 10 panels_now "panels Virtual-0/bottom/44/shown" ||
  fail "the query did not find the 44 px bottom panel on Virtual-0: $(cat "$work/panels.log")"
note "the query found the bottom panel (44 px, Virtual-0) $(( $(ms) - t0 )) ms after its start"

# The strip on the panel's rows: 676-719.
as_kwin_exec env QT_QPA_PLATFORM=offscreen "$probe" strip --thickness 44 >"$work/probe.log" 2>&1 &
probe_pid=$!
wait_until 5 grep -qx "shown 1" "$work/probe.log" || fail "the strip was not shown: $(cat "$work/probe.log")"
grep -qx "configured 1280x44 scale 1 buffer 1280x44" "$work/probe.log" ||
  fail "configured otherwise: $(cat "$work/probe.log")"
expect() {  # expect FILE WIDTH HEIGHT: the probe's picture at scale 1
  convert -size "$2x$3" xc:'#d02090' -fill '#ffff00' -draw "rectangle 0,0 9,$(($3 - 1))" \
    -fill '#00ffff' -draw "rectangle $(($2 - 10)),0 $(($2 - 1)),$(($3 - 1))" "$1"
}
expect "$work/expected.png" 1280 44
strip_exactly() {
  kwin_shot "$work/shot.png" || return 1
  local off above
  off=$(differing_pixels "$work/shot.png" "$work/expected.png" 1280x44+0+676 1280x44+0+0)
  above=$(differing_pixels "$work/shot.png" "$work/bare.png" 1280x676+0+0)
  [ "$off" = 0 ] && [ "$above" = 0 ] || { note "strip: $off pixels off the picture, $above changed above it"; return 1; }
}
wait_until 5 strip_exactly || fail "the strip does not lie exactly on the panel's rows"
cp "$work/shot.png" "$work/strip.png"
note "the picture lies on rows 676-719, all 1280 columns, and nothing else changed"

# A click on the strip reaches the panel beneath: the application launcher
# at the panel's left end opens its popup above the panel, and a second click
# there closes it. (KWin's own fake input: it has no wlr virtual pointer.)
popup_open() {
  kwin_shot "$work/shot.png" && [ "$(differing_pixels "$work/shot.png" "$work/bare.png" 400x300+10+350)" -gt 60000 ]
}
as_kwin "$probe" kde-click 25 698 >"$work/click.log" 2>&1 || fail "no click: $(cat "$work/click.log")"
wait_until 5 popup_open || fail "the click on the strip did not reach the panel's launcher"
as_kwin "$probe" kde-click 25 698 >"$work/click.log" 2>&1 || fail "no click: $(cat "$work/click.log")"
wait_until 5 strip_exactly || fail "the launcher's popup did not close at the second click through the strip"
note "clicks on the strip reached the panel's launcher (its popup opened and closed)"

# A fullscreen window covers the strip as it covers the panel.
as_kwin_exec "$probe" window c04020 --fullscreen >"$work/window.log" 2>&1 &
window_pid=$!
is() { [ "$(at "$1" "$2")" = "$3" ]; }
window_covers() { kwin_shot "$work/shot.png" && is 640 700 "192 64 32" && is 5 700 "192 64 32" && is 640 100 "192 64 32"; }
wait_until 5 window_covers || fail "the fullscreen window does not cover the strip: $(at 640 700) $(cat "$work/window.log")"
note "a fullscreen window covers the strip"
kill "$window_pid"
wait "$window_pid" 2>/dev/null || true
wait_until 5 strip_exactly || fail "the strip is not back after the fullscreen window went"

# The panel moved to the top is followed by the query: told by KWin as the
# panel's window moves (Plasma saves the change to its files some 10 s later,
# past this wait).
t0=$(ms)
as_kwin "$kwin_tool" script 'panels()[0].location = "top"' >/dev/null
wait_until 5 panels_now "panels Virtual-0/top/44/shown" ||
  fail "the query did not follow the panel to the top: $(cat "$work/panels.log")"
note "the panel moved to the top: followed by the query after $(( $(ms) - t0 )) ms"
for change in "height = 60:panels Virtual-0/top/60/shown:60 px high" \
              "hiding = 'autohide':panels Virtual-0/top/60/hidden:hiding by itself"; do
  IFS=: read -r js line what <<<"$change"
  t0=$(ms)
  as_kwin "$kwin_tool" script "panels()[0].$js" >/dev/null
  wait_until 5 panels_now "$line" || fail "the query did not follow the panel $what: $(cat "$work/panels.log")"
  note "the panel $what: followed by the query after $(( $(ms) - t0 )) ms"
done

kill -TERM "$probe_pid" "$panels_pid"
wait "$probe_pid" || fail "the probe ended badly: $(cat "$work/probe.log")"
wait "$panels_pid" || fail "the query's probe ended badly: $(cat "$work/panels.log")"
if grep -l "runtime error\|Sanitizer" "$work"/probe.log "$work/panels.log" "$work/window.log"; then
  fail "the probe complained: $(cat "$work"/probe.log "$work/panels.log")"
fi

# The whole program, with a picture of one colour at full opacity: its strip
# on the panel's rows wherever the panel goes.
as_kwin "$kwin_tool" script "panels()[0].hiding = 'none'" >/dev/null
wait_until 10 settled || fail "the screen does not settle with the panel back"
app=$work/program/lumistrip
install -D -m 755 "$app_src" "$app"
mkdir -p "$work/appdata/Lumistrip"
convert -size 64x8 xc:'#d02090' "$work/appdata/picture.png"
cat >"$work/appdata/Lumistrip/config.json" <<JSON
{"file_path": "$work/appdata/picture.png", "opacity": 1.0, "display_mode": "Stretch", "force_dark_mode": false,
 "enable_glass_effect": false}
JSON
t0=$(ms)
as_kwin_exec env "${plasma_env[@]}" APPDATA="$work/appdata" "$app" >"$work/app.log" 2>&1 &
app_pid=$!
# program_strip Y HEIGHT: exactly the picture on those rows, the rest as bare
program_strip() {
  kwin_shot "$work/shot.png" || return 1
  convert -size "1280x$2" xc:'#d02090' "$work/solid.png"
  local off rest
  off=$(differing_pixels "$work/shot.png" "$work/solid.png" "1280x$2+0+$1" "1280x$2+0+0")
  if [ "$1" = 0 ]; then rest=$(differing_pixels "$work/shot.png" "$work/bare.png" "1280x$((720 - $2))+0+$2")
  else rest=$(differing_pixels "$work/shot.png" "$work/bare.png" "1280x$1+0+0"); fi
  [ "$off" = 0 ] && [ "$rest" = 0 ] || { note "program's strip: $off pixels off the picture, $rest changed elsewhere"; return 1; }
}
wait_until 15 program_strip 0 60 || fail "the program's strip is not on the top panel's 60 rows: $(cat "$work/app.log")"
note "the program's strip lies exactly on the top panel's rows $(( $(ms) - t0 )) ms after its start"
t0=$(ms)
as_kwin "$kwin_tool" script 'panels()[0].location = "bottom"; panels()[0].height = 44' >/dev/null
kwin_shot "$work/bare.png"  # (the strip still shows at the top here: compared below the top 60 rows only)
moved() { kwin_shot "$work/shot.png" && convert -size 1280x44 xc:'#d02090' "$work/solid.png" &&
  [ "$(differing_pixels "$work/shot.png" "$work/solid.png" 1280x44+0+676 1280x44+0+0)" = 0 ] &&
  [ "$(pixel "$work/shot.png" 640 30)" != "208 32 144" ]; }
wait_until 5 moved || fail "the program's strip did not follow the panel to the bottom"
note "the panel moved back to the bottom: the program's strip followed after $(( $(ms) - t0 )) ms"
kill -TERM "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""

keep_shot wayland-kwin.png "$work/bare.png" 1280x60+0+660 "$work/strip.png" 1280x60+0+660
note "layer strip over the Plasma panel: ok after $(( $(ms) - t_start )) ms"
