#!/usr/bin/env bash
# The Wayland strip (LayerStrip, through layer_strip_probe) over swaybar on a
# headless sway with a bar at the bottom (30 px) and one at the top (24 px):
# the probe's picture lies exactly on a bar's rows and nowhere else, changes
# shown with the damage of the change alone arrive whole, clicks on the strip
# reach the bar, a fullscreen window covers it, a strip waits for its output
# and lies along its top or side edge, the strip follows the output's scale,
# it is gone when the program ends, and the part of the output the bars leave
# free is measured as the bars change.
# With LUMISTRIP_E2E_SHOTS set, the bottom of the screen without and with the
# strip, and the top with it, are left there as wayland-sway.png.
# usage: layer_strip_sway.sh PATH/TO/layer_strip_probe
set -euo pipefail
probe_src=$1
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sway_lib.sh"

# The compositor's user may not reach the build folder: the probe and the
# bar's status command go beside the test's files.
probe=$work/layer_strip_probe
install -m 755 "$probe_src" "$probe"
install -m 755 "$root/tests/e2e/sway_status.sh" "$work/status.sh"
start_sway "output HEADLESS-1 resolution 1280x720 position 0 0 bg #204060 solid_color
default_border none
bar {
    position bottom
    height 30
    status_command $work/status.sh
    colors {
        background #00aa00
        statusline #ffffff
    }
}
bar {
    position top
    height 24
    status_command $work/status.sh
    colors {
        background #aa5500
        statusline #ffffff
    }
}"

# r g b of a pixel of the last shot
at() { pixel "$work/shot.png" "$1" "$2"; }
is() { [ "$(at "$1" "$2")" = "$3" ]; }
bar_shows() { shot "$work/shot.png" && is 640 705 "0 170 0" && is 640 12 "170 85 0"; }
wait_until 10 bar_shows || fail "no swaybars at the bottom and top: $(at 640 705), $(at 640 12)"
# the bars' status text comes a little after the bars: wait for a still screen
settled() {
  shot "$work/bare.png" && sleep 0.3 && shot "$work/shot.png" &&
    [ "$(differing_pixels "$work/shot.png" "$work/bare.png" 1280x720+0+0)" = 0 ]
}
wait_until 10 settled || fail "the screen does not settle"
note "sway and its bars are up (30 px at the bottom, 24 px at the top)"

# what the probe prints, waited for
probe_says() { grep -qx "$1" "$work/probe.log"; }
t0=$(ms)
# (libwayland writes the requests it sends to standard error: probe.wire)
as_user_exec env WAYLAND_DEBUG=client "$probe" strip --thickness 30 >"$work/probe.log" 2>"$work/probe.wire" &
probe_pid=$!
wait_until 5 probe_says "shown 1" || fail "the strip was not shown: $(cat "$work/probe.log")"
note "the probe's first picture is on screen $(( $(ms) - t0 )) ms after its start"
grep -qx "configured 1280x30 scale 1 buffer 1280x30" "$work/probe.log" ||
  fail "configured otherwise: $(cat "$work/probe.log")"

# The expected picture of the strip, device pixels.
# (a strip along a side edge, taller than wide, has its bands at top and bottom)
expect() {  # expect FILE WIDTH HEIGHT SCALE [BOXES]
  local s=$4 draw=(-fill '#ffff00' -draw "rectangle 0,0 $((10 * $4 - 1)),$(($3 - 1))"
                   -fill '#00ffff' -draw "rectangle $(($2 - 10 * $4)),0 $(($2 - 1)),$(($3 - 1))")
  [ "$2" -lt "$3" ] && draw=(-fill '#ffff00' -draw "rectangle 0,0 $(($2 - 1)),$((10 * $4 - 1))"
                              -fill '#00ffff' -draw "rectangle 0,$(($3 - 10 * $4)) $(($2 - 1)),$(($3 - 1))")
  [ "${5:-0}" -ge 1 ] && draw+=(-fill '#ffffff' -draw "rectangle $((100 * s)),$((5 * s)) $((150 * s - 1)),$((15 * s - 1))")
  [ "${5:-0}" -ge 2 ] && draw+=(-fill '#0000ff' -draw "rectangle $((300 * s)),$((5 * s)) $((350 * s - 1)),$((15 * s - 1))")
  convert -size "$2x$3" xc:'#d02090' "${draw[@]}" "$1"
}
# strip_exactly BOXES: the last shot shows the strip's picture on the bar's
# rows, and the rest of the screen as it was without it
strip_exactly() {
  expect "$work/expected.png" 1280 30 1 "$1"
  local off above
  off=$(differing_pixels "$work/shot.png" "$work/expected.png" 1280x30+0+690 1280x30+0+0)
  above=$(differing_pixels "$work/shot.png" "$work/bare.png" 1280x690+0+0)
  [ "$off" = 0 ] && [ "$above" = 0 ] || { note "strip: $off pixels off the picture, $above changed above it"; return 1; }
}
shot "$work/shot.png"
strip_exactly 0 || fail "the strip does not lie exactly on the bar's rows"
cp "$work/shot.png" "$work/strip.png"
note "the picture lies on rows 690-719, all 1280 columns, and nothing else changed"

# Changes with the damage of the change alone: the second one may land in
# the other buffer, which must carry the first change too.
# At rest the strip sends the compositor nothing.
sleep 0.3
sent=$(grep -c -- ' -> ' "$work/probe.wire")
sleep 1
[ "$(grep -c -- ' -> ' "$work/probe.wire")" = "$sent" ] || fail "the strip talks to the compositor at rest"
damages() { grep -o 'damage_buffer([0-9, ]*)' "$work/probe.wire" | tr '\n' ' '; }
[ "$(damages)" = "damage_buffer(0, 0, 1280, 30) " ] || fail "the first picture was not damaged whole: $(damages)"
for boxes in 1 2; do
  kill -USR1 "$probe_pid"
  wait_until 5 probe_says "shown $((boxes + 1))" || fail "change $boxes was not shown: $(cat "$work/probe.log")"
  shot "$work/shot.png"
  strip_exactly "$boxes" || fail "change $boxes did not arrive whole"
done
[ "$(damages)" = "damage_buffer(0, 0, 1280, 30) damage_buffer(100, 5, 50, 10) damage_buffer(300, 5, 50, 10) " ] ||
  fail "the changes were not damaged alone: $(damages)"
note "changes sent with the damage of the change alone (damage_buffer 50x10) arrive whole" \
  "($(grep -c 'create_buffer(' "$work/probe.wire") shared-memory buffers made for 3 pictures)"

# A click on the strip reaches the bar beneath: the status block on the
# bar's right part logs it.
as_user "$probe" click 1000 705 1280 720 >"$work/click.log" 2>&1 || fail "no click: $(cat "$work/click.log")"
wait_until 3 grep -q '"height": *30' "$clicks_log" || fail "the bar got no click through the strip: $(cat "$clicks_log")"
note "a click on the strip reached the bar: $(grep -m1 '"height": *30' "$clicks_log" | head -c 100)"

# A fullscreen window covers the strip as it covers the bar: the strip lies
# on the top layer, beneath fullscreen windows.
as_user_exec "$probe" window c04020 --fullscreen >"$work/window.log" 2>&1 &
window_pid=$!
window_covers() { shot "$work/shot.png" && is 640 705 "192 64 32" && is 640 100 "192 64 32"; }
wait_until 5 window_covers || fail "the fullscreen window does not cover the strip: $(at 640 705)"
note "a fullscreen window covers the strip"
kill "$window_pid"
wait "$window_pid" 2>/dev/null || true
strip_back() { shot "$work/shot.png" && strip_exactly 2; }
wait_until 5 strip_back || fail "the strip is not back after the fullscreen window went"

# An output that comes: a strip asked for on an output not there yet comes
# with it, along that output's top edge.
as_user_exec "$probe" strip --output HEADLESS-2 --edge top --thickness 20 >"$work/probe2.log" 2>&1 &
probe2_pid=$!
sleep 0.5
grep -q configured "$work/probe2.log" && fail "configured with no such output: $(cat "$work/probe2.log")"
as_user swaymsg create_output >/dev/null
as_user swaymsg output HEADLESS-2 resolution 800x600 position 1280 0 >/dev/null
probe2_says() { grep -qx "$1" "$work/probe2.log"; }
wait_until 5 probe2_says "configured 800x20 scale 1 buffer 800x20" ||
  fail "no strip on the new output: $(cat "$work/probe2.log")"
top_strip() {
  shot "$work/shot2.png" HEADLESS-2 && expect "$work/expected-top.png" 800 20 1 &&
    [ "$(differing_pixels "$work/shot2.png" "$work/expected-top.png" 800x20+0+0 800x20+0+0)" = 0 ]
}
wait_until 5 top_strip || fail "the strip is not on the new output's top 20 rows"
note "a strip waiting for HEADLESS-2 lies on its top 20 rows once it comes"
# (sway 1.7 answers "output HEADLESS-2 disable" with success and leaves the
# output active, and has no "unplug": an output going is not tried here.)
kill -TERM "$probe2_pid"
wait "$probe2_pid" || fail "the second probe ended badly: $(cat "$work/probe2.log")"
# and along its left edge, the output's whole height
as_user_exec "$probe" strip --output HEADLESS-2 --edge left --thickness 40 >"$work/probe3.log" 2>&1 &
probe3_pid=$!
wait_until 5 grep -qx "configured 40x600 scale 1 buffer 40x600" "$work/probe3.log" ||
  fail "no strip along the left edge: $(cat "$work/probe3.log")"
left_strip() {
  shot "$work/shot2.png" HEADLESS-2 && expect "$work/expected-left.png" 40 600 1 &&
    [ "$(differing_pixels "$work/shot2.png" "$work/expected-left.png" 40x600+0+0 40x600+0+0)" = 0 ]
}
wait_until 5 left_strip || fail "the strip is not on the output's left 40 columns"
note "and along its left edge, columns 0-39, all 600 rows"
kill -TERM "$probe3_pid"
wait "$probe3_pid" || fail "the third probe ended badly: $(cat "$work/probe3.log")"

# The output's scale: the strip is 30 logical pixels, 60 device rows at scale 2.
t0=$(ms)
as_user swaymsg output HEADLESS-1 scale 2 >/dev/null
wait_until 5 probe_says "configured 640x30 scale 2 buffer 1280x60" ||
  fail "the strip did not follow the scale: $(cat "$work/probe.log")"
note "the new scale reached the strip $(( $(ms) - t0 )) ms after swaymsg started"
scaled_strip() {
  shot "$work/shot.png" && expect "$work/expected2.png" 1280 60 2 2 &&
    [ "$(differing_pixels "$work/shot.png" "$work/expected2.png" 1280x60+0+660 1280x60+0+0)" = 0 ]
}
wait_until 5 scaled_strip || fail "the strip at scale 2 is not the picture on rows 660-719"
note "at scale 2 the picture lies on rows 660-719 in device pixels"
as_user swaymsg output HEADLESS-1 scale 1 >/dev/null
wait_until 5 probe_says "configured 1280x30 scale 1 buffer 1280x30" || fail "scale 1 again was not followed"

# Ended, the strip goes with the program and the bar shows again.
kill -TERM "$probe_pid"
wait "$probe_pid" || fail "the probe ended badly: $(cat "$work/probe.log")"
bare_again() { shot "$work/shot.png" && [ "$(differing_pixels "$work/shot.png" "$work/bare.png" 1280x30+0+690)" -lt 400 ]; }
wait_until 5 bare_again || fail "the strip stayed after the program ended"

# Along the top edge, over the top bar: exactly its 24 rows, and a click
# there reaches that bar.
as_user_exec "$probe" strip --edge top --thickness 24 >"$work/probe4.log" 2>&1 &
probe4_pid=$!
wait_until 5 grep -qx "shown 1" "$work/probe4.log" || fail "no strip along the top: $(cat "$work/probe4.log")"
top_exactly() {
  shot "$work/shot.png" && expect "$work/expected-top24.png" 1280 24 1 &&
    [ "$(differing_pixels "$work/shot.png" "$work/expected-top24.png" 1280x24+0+0 1280x24+0+0)" = 0 ] &&
    [ "$(differing_pixels "$work/shot.png" "$work/bare.png" 1280x696+0+24)" = 0 ]
}
wait_until 5 top_exactly || fail "the strip does not lie exactly on the top bar's rows"
cp "$work/shot.png" "$work/strip-top.png"
note "along the top, the picture lies on rows 0-23, all 1280 columns, and nothing else changed"
# (the pointer's absolute position is in the whole layout, HEADLESS-2 included)
as_user "$probe" click 1000 12 2080 720 >"$work/click.log" 2>&1 || fail "no click: $(cat "$work/click.log")"
wait_until 3 grep -q '"height": *24' "$clicks_log" || fail "the top bar got no click through the strip: $(cat "$clicks_log")"
kill -TERM "$probe4_pid"
wait "$probe4_pid" || fail "the top probe ended badly: $(cat "$work/probe4.log")"
# The part of the output the bars leave free, followed as they change.
as_user_exec "$probe" measure --output HEADLESS-1 >"$work/probe5.log" 2>&1 &
probe5_pid=$!
usable_now() { [ "$(tail -1 "$work/probe5.log")" = "usable $1" ]; }
wait_until 5 usable_now 1280x666 || fail "not measured as 720 - 30 - 24 rows: $(cat "$work/probe5.log")"
note "measured: 1280x666 free under a 30 px and a 24 px bar"
for change in "bar-0 height 40:1280x656:the bottom bar 40 px high" "bar-1 mode hide:1280x680:the top bar hidden" \
              "bar-1 mode dock:1280x656:the top bar back"; do
  IFS=: read -r command size what <<<"$change"
  t0=$(ms)
  # shellcheck disable=SC2086
  as_user swaymsg bar $command >/dev/null
  wait_until 5 usable_now "$size" || fail "$what: not measured as $size: $(cat "$work/probe5.log")"
  note "$what: $size after $(( $(ms) - t0 )) ms"
done
kill -TERM "$probe5_pid"
wait "$probe5_pid" || fail "the measuring probe ended badly: $(cat "$work/probe5.log")"

# (a sanitizer build of the probe reports here and may still end well)
if grep -l "runtime error\|Sanitizer" "$work"/probe*.log "$work/probe.wire" "$work/window.log"; then
  fail "the probe complained: $(cat "$work"/probe*.log)"
fi
keep_shot wayland-sway.png "$work/bare.png" 1280x60+0+660 "$work/strip.png" 1280x60+0+660 \
  "$work/strip-top.png" 1280x60+0+0
note "layer strip over swaybar: ok"
