#!/usr/bin/env bash
# The X11 desktops people run, on one test desktop with the real program:
#  - picom with its sample configuration (vsync off), which shadows every window it does
#    not exempt: the strip casts none (it is typed as a dock), so the pixels
#    just above the panel are those of the desktop without the program.
#  - The program's own overlays are never taken for panels: one strip per panel.
#  - An override-redirect dock along the top edge, which no window manager
#    lists (polybar's override-redirect mode), gets a strip of its own.
#  - The same dock shrunk to a 3 px stub, as an auto-hiding panel does while
#    hidden, loses its strip; shown again, it has the strip back. A bar typed
#    as a dock only after it was mapped gets one too.
#  - With no compositing manager the strip would be opaque: it hides, and the
#    panel's own pixels show; it is back within about a second after a
#    compositor starts again.
# usage: panels_desktop.sh PATH/TO/lumistrip PATH/TO/taskbar_probe
set -euo pipefail
app=$1
probe=$2
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/taskbar_lib.sh"
start_probe_desktop

sample=/usr/share/doc/picom/examples/picom.sample.conf
[ -f "$sample" ] || fail "no $sample (picom's sample configuration)"
compositor_runs() { "$desktop_dir/selowner" _NET_WM_CM_S0; }
# start_compositor CONFIG: picom as the desktop starts it, with that configuration
start_compositor() {
  picom --backend xrender --config "$1" >>"$work/picom.log" 2>&1 &
  started[picom]=$!
  wait_until 10 compositor_runs || fail "picom did not start: $(cat "$work/picom.log")"
}
stop_compositor() {
  end picom
  wait_until 5 bash -c '! "$0" _NET_WM_CM_S0' "$desktop_dir/selowner" || fail "picom did not stop"
}
kill "$(cat "$desktop_dir/picom.pid")"
rm -f "$desktop_dir/picom.pid"
wait_until 5 bash -c '! "$0" _NET_WM_CM_S0' "$desktop_dir/selowner" || fail "the desktop's picom did not stop"
# As shipped, but without vsync, which Xvfb offers no method for (picom would not start).
sed 's/^vsync = true;/vsync = false;/' "$sample" >"$work/picom-sample.conf"
grep -q '^vsync = false;' "$work/picom-sample.conf" || fail "the sample configuration's vsync line changed"
start_compositor "$work/picom-sample.conf"
sleep 1  # faded in, settled

panel=$(xdotool search --class tint2 | head -1)
read -r px py pw ph < <(geometry "$panel")
# Above the panel: the shadow of a window along it would fall there (the
# sample's shadow reaches 14 px past the window's top-left edges).
above_panel="${pw}x16+$px+$((py - 16))"
import -window root "$work/without.png"

export APPDATA=$work/appdata
"$app" >"$work/app.log" 2>&1 &
app_pid=$!
wait_until 10 window_with_size lumistrip "$pw" "$ph" || fail "no overlay window of the panel's size"
overlay=$(window_with_size lumistrip "$pw" "$ph")

# colour X Y -> "r g b" of the screen there now
colour() { import -window root "$work/shot.png" && pixel "$work/shot.png" "$1" "$2"; }
# The default picture's dusk sky: bluish, nothing like the panel's green or
# the probe windows' red.
strip_at() { local r g b; read -r r g b < <(colour "$1" "$2"); [ "$b" -gt "$g" ] && [ "$b" -gt 60 ]; }
# The probe windows' own red, #c04020, shows there (no strip over it).
red_at() { local r g b; read -r r g b < <(colour "$1" "$2"); [ "$r" -gt 170 ] && [ "$g" -lt 90 ] && [ "$b" -lt 60 ]; }
covered_at() { ! red_at "$@"; }
# The panel's own green, #2a7a2a.
panel_at() { local r g b; read -r r g b < <(colour "$1" "$2"); [ "$g" -gt 100 ] && [ "$r" -lt 70 ] && [ "$b" -lt 70 ]; }
# strips_at X Y WIDTH HEIGHT -> how many of the program's visible windows lie exactly there
strips_at() {
  local w n=0
  for w in $(visible_windows lumistrip); do [ "$(geometry "$w")" = "$*" ] && n=$((n + 1)); done
  echo "$n"
}
# no_strip_along_top: none of the program's windows is shown at the screen's top
no_strip_along_top() {
  local w x y
  for w in $(visible_windows lumistrip); do read -r x y _ _ < <(geometry "$w"); [ "$y" = 0 ] && return 1; done
  return 0
}

wait_until 5 strip_at 200 $((py + 8)) || fail "the strip does not show: $(colour 200 $((py + 8)))"

note "picom's sample configuration: no shadow around the strip"
xprop -id "$overlay" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DOCK || fail "the strip is not typed as a dock"
sleep 1  # faded in
import -window root "$work/with.png"
shadowed=$(differing_pixels "$work/without.png" "$work/with.png" "$above_panel")
note "pixels above the panel that differ from the desktop without the program: $shadowed"
[ "$shadowed" = 0 ] || fail "$shadowed pixels above the panel changed (a shadow): $(pixel "$work/with.png" 200 $((py - 3)))"

note "the program's own overlays are not panels"
sleep 0.5  # a few ticks after the strip was typed and shown
[ "$(strips_at "$px" "$py" "$pw" "$ph")" = 1 ] || fail "$(strips_at "$px" "$py" "$pw" "$ph") strips over the panel"

note "an override-redirect dock along the top edge, listed by nobody"
show_window topbar 0 0 1280 30 --override --dock
topbar=$shown
xprop -root _NET_CLIENT_LIST | grep -qi "$(printf '0x%x' "$topbar")" && fail "the window manager lists the top bar"
wait_until 5 window_with_size lumistrip 1280 30 || fail "no strip over the unlisted top bar"
top_strip=$(window_with_size lumistrip 1280 30)
[ "$(geometry "$top_strip")" = "0 0 1280 30" ] || fail "the top strip lies at $(geometry "$top_strip")"
sleep 0.5  # shown and faded in
covered_at 200 15 || fail "the top bar's own red shows: no strip over it"
[ "$(strips_at 0 0 1280 30)" = 1 ] || fail "$(strips_at 0 0 1280 30) strips over the top bar"
[ "$(strips_at "$px" "$py" "$pw" "$ph")" = 1 ] || fail "the bottom panel lost its strip or has two"

note "the top bar shrinks to a 3 px stub (auto-hidden): no strip; shown again: the strip is back"
xdotool windowsize "$topbar" 1280 3
wait_until 3 no_strip_along_top || fail "a strip stays along the top over the 3 px stub: $(strips_at 0 0 1280 3)"
sleep 0.3
no_strip_along_top || fail "a strip came back over the 3 px stub"
xdotool windowsize "$topbar" 1280 30
wait_until 3 window_with_size lumistrip 1280 30 || fail "the strip did not come back with the full top bar"
sleep 0.5  # shown and faded in
covered_at 200 15 || fail "the top bar's own red shows: the strip is not back over it"
end topbar
wait_until 3 no_strip_along_top || fail "the top strip stayed after the top bar went"

note "an override-redirect bar typed as a dock only after it was mapped"
show_window latebar 0 0 1280 30 --override --late-dock
sleep 0.3
no_strip_along_top || fail "a strip over the bar before it was typed as a dock"
wait_until 3 grep -q '^typed' "$work/window-latebar.log" || fail "the bar was not typed"
wait_until 3 window_with_size lumistrip 1280 30 || fail "no strip over the bar typed late"
end latebar
wait_until 3 no_strip_along_top || fail "the strip stayed after the bar went"

note "no compositing manager: the strip hides, the panel shows"
stop_compositor
wait_until 3 panel_at 200 $((py + 8)) || fail "the panel's own pixels do not show: $(colour 200 $((py + 8)))"
sleep 0.3
panel_at 200 $((py + 8)) || fail "the strip came back without a compositor: $(colour 200 $((py + 8)))"
xwininfo -id "$overlay" | grep -q IsUnMapped || fail "the strip's window is still mapped"
# The user is told why (the tray's message; the log line says the same).
wait_until 3 grep -q "No strip: The strip is hidden: no compositing manager" "$work/app.log" ||
  fail "nothing told of the missing compositor: $(cat "$work/app.log")"

note "a compositor starts again: the strip is back"
t0=$(ms)
start_compositor /dev/null
within 2000 strip_at 200 $((py + 8)) || fail "the strip did not come back: $(colour 200 $((py + 8)))"
note "the strip is back $(( $(ms) - t0 )) ms after picom was started (polled by screenshots)"
[ "$(strips_at "$px" "$py" "$pw" "$ph")" = 1 ] || fail "$(strips_at "$px" "$py" "$pw" "$ph") strips over the panel"

kill -0 "$app_pid" || fail "the program ended"
grep -q "Traceback\|Segmentation" "$work/app.log" && fail "the program complained: $(cat "$work/app.log")"
echo "1 passed, 0 failed"
