#!/usr/bin/env bash
# The whole program on a headless sway with swaybar (30 px, at the bottom or
# the top) and its tray on a session bus, Qt on Wayland itself with the bar
# at the bottom, and Qt through XWayland with the bar at the top and a second
# bar of 24 px at the bottom: a strip lies exactly on each bar's rows showing
# the picture and nothing else changes; the tray takes the icon (no settings window comes up); then, bottom
# only, a click on the strip reaches the bar, a bar grown to 40 px and one
# that hides are followed, a fullscreen window covers the strip, an output
# that comes gets a strip over its bar, the output's scale of 2 gives a strip
# as sharp as the bar, and the strip goes when the program ends.
# waybar-top: waybar at the top instead of swaybar (a layer-shell panel that
# sway's bar configuration does not list: only the area it keeps tells its
# edge), with the tray; the strip lies exactly on its rows, goes while waybar
# is hidden (SIGUSR1, of which sway sends no event) and follows it restarted
# 40 px high, then 30.
# With LUMISTRIP_E2E_SHOTS set, the bottom of the screen without and with the
# strip is left there as program-sway.png.
# usage: program_sway.sh bottom|top|waybar-top PATH/TO/lumistrip PATH/TO/layer_strip_probe
set -euo pipefail
edge=$1
app_src=$2
probe_src=$3
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sway_lib.sh"

# The compositor's user may not reach the build folder; the program writes
# beside itself (its default picture), so it goes in a folder of the user's.
app=$work/program/lumistrip
probe=$work/layer_strip_probe
install -D -m 755 "$app_src" "$app"
install -m 755 "$probe_src" "$probe"
install -m 755 "$root/tests/e2e/sway_status.sh" "$work/status.sh"
sway_session_bus=1
swaybar="bar {
    position $edge
    height 30
    status_command $work/status.sh
    colors {
        background #00aa00
        statusline #ffffff
    }
}
$([ "$edge" != top ] || printf 'bar {\n    position bottom\n    height 24\n    colors {\n        background #00aa00\n    }\n}')"
bar_colour="0 170 0"
if [ "$edge" = waybar-top ]; then swaybar=""; bar_colour="0 0 204"; fi
start_sway "output HEADLESS-1 resolution 1280x720 position 0 0 bg #204060 solid_color
default_border none
xwayland enable
exec sh -c 'echo \$DISPLAY >$work/out/display'
$swaybar"
bar_y=0
platform=(QT_QPA_PLATFORM=wayland)
if [ "$edge" = bottom ]; then
  bar_y=690
elif [ "$edge" = top ]; then
  # sway starts XWayland for its clients on the display it gives them
  wait_until 5 test -s "$work/out/display" || fail "sway gave no X display"
  platform=(QT_QPA_PLATFORM=xcb DISPLAY="$(cat "$work/out/display")")
fi
# start_waybar [HEIGHT]: waybar at the top, on its default layer (bottom,
# under the strip's), drawing nothing that changes by itself
start_waybar() {
  printf '{"position": "top", "height": %s, "modules-left": ["sway/workspaces"],
           "modules-right": ["tray"], "tray": {"icon-size": 20}}\n' "${1:-30}" >"$work/waybar.json"
  printf '%s\n' '* { font-family: monospace; font-size: 12px; min-height: 0; border: none; }' \
    'window#waybar { background: #0000cc; color: #ffffff; }' >"$work/waybar.css"
  chmod 644 "$work/waybar.json" "$work/waybar.css"
  as_user_exec waybar -c "$work/waybar.json" -s "$work/waybar.css" >>"$work/waybar.log" 2>&1 &
  waybar_pid=$!
}
[ "$edge" = waybar-top ] && start_waybar

at() { pixel "$work/shot.png" "$1" "$2"; }
is() { [ "$(at "$1" "$2")" = "$3" ]; }
bar_shows() { shot "$work/shot.png" && is 640 $((bar_y + 15)) "$bar_colour"; }
wait_until 10 bar_shows || fail "no bar: $(at 640 $((bar_y + 15)))"
settled() {
  shot "$work/bare.png" && sleep 0.3 && shot "$work/shot.png" &&
    [ "$(differing_pixels "$work/shot.png" "$work/bare.png" 1280x720+0+0)" = 0 ]
}
wait_until 10 settled || fail "the screen does not settle"

# A picture of one colour, stretched over the strip at full opacity: the
# strip's pixels are exactly that colour.
mkdir -p "$work/appdata/Lumistrip"
convert -size 64x8 xc:'#d02090' "$work/appdata/picture.png"
cat >"$work/appdata/Lumistrip/config.json" <<JSON
{"file_path": "$work/appdata/picture.png", "opacity": 1.0, "overlay_enabled": true, "display_mode": "Stretch",
 "force_dark_mode": false, "enable_glass_effect": false, "viz_enabled": false, "pet_enabled": false}
JSON
chown -R "${sway_user:-root}" "$work/appdata" "$work/program"
# Every window that comes, from before the program starts: none of the
# program's may, not even for a moment.
as_user_exec stdbuf -oL swaymsg -t subscribe -m '["window"]' >"$work/windows.log" 2>&1 &
sleep 0.2
t0=$(ms)
as_user_exec env APPDATA="$work/appdata" "${platform[@]}" "$app" >"$work/app.log" 2>&1 &
app_pid=$!

convert -size 1280x30 xc:'#d02090' "$work/expected.png"
# strip_on Y HEIGHT [BARE]: the last shot shows the picture on rows Y..Y+HEIGHT-1
# and, above or below them, the screen as BARE shows it
strip_on() {
  local y=$1 h=$2 bare=${3:-$work/bare.png} off rest
  convert -size "1280x$h" xc:'#d02090' "$work/expected.png"
  off=$(differing_pixels "$work/shot.png" "$work/expected.png" "1280x$h+0+$y" "1280x$h+0+0")
  if [ "$y" = 0 ]; then rest=$(differing_pixels "$work/shot.png" "$bare" "1280x$((720 - h))+0+$h")
  else rest=$(differing_pixels "$work/shot.png" "$bare" "1280x$y+0+0"); fi
  [ "$off" = 0 ] && [ "$rest" = 0 ] || { note "strip on $y+$h: $off pixels off the picture, $rest changed elsewhere"; return 1; }
}
strip_shows() { shot "$work/shot.png" && strip_on "$@"; }
# followed Y HEIGHT WHAT [MS]: the strip's colour on its first and last rows soon
# (a quick look: grim and one pixel; the time taken, screenshots included, is
# noted: a few hundred ms here, against a second wanted, and the bound leaves
# room for a loaded machine), then exactly there
followed() {
  local y=$1 h=$2 t1
  t1=$(ms)
  quick() { shot "$work/shot.png" && is 640 "$y" "208 32 144" && is 640 $((y + h - 1)) "208 32 144"; }
  within "${4:-2000}" quick || fail "$3 was not followed within ${4:-2000} ms"
  local took=$(( $(ms) - t1 ))
  wait_until 5 strip_shows "$y" "$h" || fail "after $3 the strip does not lie exactly on the bar's rows"
  note "$3: followed in at most $took ms"
}
if [ "$edge" != top ]; then
  wait_until 10 strip_shows "$bar_y" 30 || fail "the strip does not lie exactly on the bar: $(cat "$work/app.log")"
  note "the strip lies exactly on the bar's rows ($bar_y-$((bar_y + 29))) $(( $(ms) - t0 )) ms after the start"
else
  # one strip on the top bar's rows, one on the bottom bar's, nothing between
  two_strips() {
    shot "$work/shot.png" && convert -size 1280x30 xc:'#d02090' "$work/top.png" &&
      convert -size 1280x24 xc:'#d02090' "$work/bottom.png" &&
      [ "$(differing_pixels "$work/shot.png" "$work/top.png" 1280x30+0+0 1280x30+0+0)" = 0 ] &&
      [ "$(differing_pixels "$work/shot.png" "$work/bottom.png" 1280x24+0+696 1280x24+0+0)" = 0 ] &&
      [ "$(differing_pixels "$work/shot.png" "$work/bare.png" 1280x666+0+30)" = 0 ]
  }
  wait_until 10 two_strips || fail "no strip exactly on each bar: $(cat "$work/app.log")"
  note "a strip lies exactly on each bar's rows (0-29, 696-719) $(( $(ms) - t0 )) ms after the start"
fi
keep_shot "program-sway.png" "$work/bare.png" "1280x60+0+660" "$work/shot.png" "1280x60+0+660"

# The tray took the icon: no settings window comes up after the tray's wait,
# and the strip never showed as a window.
sleep 6
windows=$(grep -ci 'lumistrip' "$work/windows.log" || true)
[ "$windows" = 0 ] || fail "a window of the program came up: $(grep -i lumistrip "$work/windows.log" | head -c 600)"
kill -0 "$app_pid" || fail "the program ended: $(cat "$work/app.log")"
note "no window of the program: the tray took its icon"

if [ "$edge" = bottom ]; then
  # A click on the strip reaches the bar beneath (the status block logs it).
  as_user "$probe" click 1000 705 1280 720 >"$work/click.log" 2>&1 || fail "no click: $(cat "$work/click.log")"
  wait_until 3 grep -q '"height": *30' "$clicks_log" || fail "the bar got no click through the strip: $(cat "$clicks_log")"
  note "a click on the strip reached the bar"

  # The bar grows: the strip follows within a second.
  as_user swaymsg bar bar-0 height 40 >/dev/null
  followed 680 40 "the bar grown to 40 px"
  as_user swaymsg bar bar-0 height 30 >/dev/null
  followed 690 30 "the bar back to 30 px"

  # The bar hides: so does the strip.
  as_user swaymsg bar bar-0 mode hide >/dev/null
  gone() { shot "$work/shot.png" && is 640 705 "32 64 96"; }
  within 1000 gone || fail "the strip stayed with the bar hidden: $(at 640 705)"
  note "a bar that hides takes the strip along"
  as_user swaymsg bar bar-0 mode dock >/dev/null
  followed 690 30 "the bar docked again"

  # A fullscreen window covers the strip as it covers the bar.
  as_user_exec "$probe" window c04020 --fullscreen >"$work/window.log" 2>&1 &
  window_pid=$!
  window_covers() { shot "$work/shot.png" && is 640 705 "192 64 32" && is 640 100 "192 64 32"; }
  wait_until 5 window_covers || fail "the fullscreen window does not cover the strip: $(at 640 705)"
  kill "$window_pid"
  wait "$window_pid" 2>/dev/null || true
  wait_until 5 strip_shows 690 30 || fail "the strip is not back after the fullscreen window went"
  note "a fullscreen window covers the strip, which comes back after it"

  # An output that comes gets its bar, and the bar its strip.
  as_user swaymsg create_output >/dev/null
  as_user swaymsg output HEADLESS-2 resolution 800x600 position 1280 0 bg '#204060' solid_color >/dev/null
  second() {
    shot "$work/shot2.png" HEADLESS-2 && convert -size 800x30 xc:'#d02090' "$work/expected3.png" &&
      [ "$(differing_pixels "$work/shot2.png" "$work/expected3.png" 800x30+0+570 800x30+0+0)" = 0 ] &&
      [ "$(pixel "$work/shot2.png" 400 560)" = "32 64 96" ]
  }
  wait_until 5 second || fail "no strip on the bar of the output that came: $(pixel "$work/shot2.png" 400 585)"
  note "an output that comes gets a strip over its bar"

  # Scale 2: the bar is 60 device rows, and so is the strip.
  as_user swaymsg output HEADLESS-1 scale 2 >/dev/null
  scaled() {
    shot "$work/shot.png" && convert -size 1280x60 xc:'#d02090' "$work/expected2.png" &&
      [ "$(differing_pixels "$work/shot.png" "$work/expected2.png" 1280x60+0+660 1280x60+0+0)" = 0 ] &&
      ! is 640 655 "208 32 144"
  }
  wait_until 5 scaled || fail "at scale 2 the strip is not on the bar's 60 device rows: $(at 640 690) $(at 640 655)"
  note "at scale 2 the strip lies on the bar's 60 device rows"
  as_user swaymsg output HEADLESS-1 scale 1 >/dev/null
  wait_until 5 strip_shows 690 30 || fail "the strip did not return to scale 1"
fi

if [ "$edge" = waybar-top ]; then
  # Hidden and shown again: sway tells no event of it, the strip follows.
  kill -USR1 "$waybar_pid"
  gone() { shot "$work/shot.png" && is 640 15 "32 64 96"; }
  within 2000 gone || fail "the strip stayed with waybar hidden: $(at 640 15)"
  note "waybar hidden takes the strip along"
  kill -USR1 "$waybar_pid"
  followed 0 30 "waybar shown again"
  # Restarted 40 px high: the strip goes with it and comes back on 40 rows
  # (waybar's own start included), then on 30 again.
  for height in 40 30; do
    kill "$waybar_pid"
    wait "$waybar_pid" 2>/dev/null || true
    within 2000 gone || fail "the strip stayed with waybar gone: $(at 640 15)"
    start_waybar $height
    followed 0 $height "waybar restarted $height px high" 3000
  done
fi

kill -TERM "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
bare_again() { shot "$work/shot.png" && [ "$(differing_pixels "$work/shot.png" "$work/bare.png" 1280x720+0+0)" = 0 ]; }
wait_until 5 bare_again || fail "the strip stayed after the program ended"
note "the strip is gone with the program"
