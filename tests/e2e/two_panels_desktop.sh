#!/usr/bin/env bash
# The real program on two monitors (one 2560x800 screen split with
# `xrandr --setmonitor`), a tint2 panel along the bottom of each: one strip
# over each panel, each exactly its panel's rectangle and showing the picture
# there; a small dock at the screen's edge gets none; a fullscreen window on
# one monitor puts only that monitor's strip aside; a panel killed takes its
# strip with it within a second while the other strip stays where it was,
# and gets it back when restarted; the same for the primary monitor's panel.
# With LUMISTRIP_E2E_SHOTS set, the bottom of each monitor with its strip is
# left there as two-panels.png (the left monitor's above the right's).
# usage: two_panels_desktop.sh PATH/TO/lumistrip PATH/TO/taskbar_probe
set -euo pipefail
app=$1
probe=$2
export LUMISTRIP_TEST_SCREEN=2560x800
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/taskbar_lib.sh"
start_probe_desktop

note "two monitors, a panel on each"
two_monitor_panels
read -r lx ly lw lh < <(geometry "$left")
read -r rx ry rw rh < <(geometry "$right")
note "panels: left $lx,$ly ${lw}x$lh, right $rx,$ry ${rw}x$rh"
[ "$lx $lw $rx $rw" = "0 1280 1280 1280" ] && [ "$ly" = "$ry" ] ||
  fail "the panels are not one along the bottom of each monitor"
import -window root "$work/bare.png"

# program_windows -> "ID X Y WIDTH HEIGHT" for each visible window of the
# program (one that goes while being looked at is left out)
program_windows() {
  local w g
  for w in $(visible_windows lumistrip); do
    g=$(geometry "$w" 2>/dev/null) || continue
    [[ $g =~ ^[0-9-]+\ [0-9-]+\ [0-9]+\ [0-9]+$ ]] && echo "$w $g"
  done
}
# strips -> the windows of the program wider than a tray icon
strips() { program_windows | awk '$4 > 64'; }
# strip_at X Y WIDTH HEIGHT -> the program's window with exactly that geometry
strip_at() { program_windows | awk -v g="$*" '$2 " " $3 " " $4 " " $5 == g { print $1; f = 1; exit } END { exit !f }'; }
# strip_gone_from RECT OTHER_RECT: no window of the program at RECT, in a
# listing that does show the other strip (a listing cut short by a window
# going while xdotool looks shows neither)
strip_gone_from() {
  local list
  list=$(program_windows)
  awk -v g="$2" '$2 " " $3 " " $4 " " $5 == g { f = 1 } END { exit !f }' <<<"$list" &&
    ! awk -v g="$1" '$2 " " $3 " " $4 " " $5 == g { f = 1 } END { exit !f }' <<<"$list"
}
left_rect="$lx $ly $lw $lh"
right_rect="$rx $ry $rw $rh"

# What the screen shows over a panel (X: its left edge), below the glass
# edge. The strip is there when most pixels are as in $work/strips.png, taken
# with both strips shown: the cats walk, and the panel shows through the strip
# at its default opacity (0.8), so its clock ticks and a window's task button
# comes and goes (one changes about a sixth of the pixels). With the panel
# gone, the strip is gone when nearly every pixel is the desktop's own grey
# (a strip left over it would tint it).
area() { echo "${lw}x$((lh - 5))+$1+$((ly + 5))"; }
area_pixels=$((lw * (lh - 5)))
shot() { import -window root "$work/now.png"; }
changed_over() { differing_pixels "$work/strips.png" "$work/now.png" "$(area "$1")"; }
strip_shows() { shot && [ "$(changed_over "$1")" -lt $((area_pixels / 3)) ]; }
convert -size 2560x800 "xc:rgb($(pixel "$work/bare.png" 300 $((ly - 20)) | tr ' ' ,))" "$work/desktop.png"
no_strip_shows() {
  shot && [ "$(differing_pixels "$work/desktop.png" "$work/now.png" "$(area "$1")")" -lt $((area_pixels / 10)) ]
}
# The probe windows' own colour, #c04020, over the panel at X.
window_shows() {
  local r g b
  shot && read -r r g b < <(pixel "$work/now.png" $(($1 + 300)) $((ly + 8)))
  [ "$r" -gt 170 ] && [ "$g" -lt 90 ] && [ "$b" -lt 60 ]
}
seen() { shot; echo "program's windows: $(program_windows | tr '\n' ';') pixels changed against the strips' shot, left $(changed_over 0), right $(changed_over 1280) of $area_pixels"; }

export APPDATA=$work/appdata
"$app" >"$work/app.log" 2>&1 &
app_pid=$!

note "a strip over each panel"
both_strips() { strip_at $left_rect && strip_at $right_rect; }
wait_until 10 both_strips || fail "not a strip on each panel: $(program_windows | tr '\n' ';')"
sleep 0.5  # mapped; let them draw
[ "$(strips | wc -l)" = 2 ] || fail "not two strips: $(strips | tr '\n' ';')"
left_strip=$(strip_at $left_rect)
right_strip=$(strip_at $right_rect)
note "strips: left $left_strip, right $right_strip"
for strip in "$left_strip" "$right_strip"; do
  xwininfo -id "$strip" | grep -q "Override Redirect State: yes" || fail "strip $strip is managed by the window manager"
done
import -window root "$work/strips.png"
for x in 0 1280; do
  # The picture, not the panel's green: every pixel differs from the bare panel.
  over=$(differing_pixels "$work/bare.png" "$work/strips.png" "$(area $x)")
  read -r r g b < <(pixel "$work/strips.png" $((x + 300)) $((ly + 8)))
  note "over the panel at $x: $over of $area_pixels pixels changed, dusk sky $r $g $b"
  [ "$over" -gt $((area_pixels * 9 / 10)) ] || fail "the picture does not show over the panel at $x"
  [ "$b" -gt "$g" ] && [ "$b" -gt 60 ] || fail "not the default picture's sky over the panel at $x: $r $g $b"
done
# Both strips show the same picture; the left panel's tray and both clocks
# show faintly through them.
between=$(differing_pixels "$work/strips.png" "$work/strips.png" "$(area 0)" "$(area 1280)")
note "the two strips differ in $between pixels"
[ "$between" -lt $((area_pixels / 10)) ] || fail "the two strips show different pictures"
above=$(differing_pixels "$work/bare.png" "$work/strips.png" "2560x$((ly - 1))+0+0")
[ "$above" -lt 50 ] || fail "the program paints above the panels: $above pixels changed"
keep_shot two-panels.png "$work/strips.png" "${lw}x70+$lx+$((ly + lh - 70))" \
  "$work/strips.png" "${rw}x70+$rx+$((ry + rh - 70))"

note "a small dock at the screen's edge gets no strip"
show_window small 608 0 64 64 --dock
small=$shown
read -r sx sy sw sh < <(geometry "$small")
note "small dock at $sx,$sy ${sw}x$sh"
sleep 0.5  # five ticks
[ "$(strips | wc -l)" = 2 ] || fail "not two strips with the small dock: $(strips | tr '\n' ';')"
# No window of the program anywhere over the dock.
over_dock=$(program_windows | awk -v x="$sx" -v y="$sy" -v w="$sw" -v h="$sh" \
  '$2 < x + w && $2 + $4 > x && $3 < y + h && $3 + $5 > y')
[ -z "$over_dock" ] || fail "the program has a window over the small dock: $over_dock"
shot
read -r r g b < <(pixel "$work/now.png" $((sx + sw / 2)) $((sy + sh / 2)))
[ "$r" -gt 170 ] && [ "$g" -lt 90 ] && [ "$b" -lt 60 ] || fail "the small dock does not show as itself: $r $g $b"
end small

note "a fullscreen window on the right monitor puts only its strip aside"
show_window film 1500 200 400 300
film=$shown
wmctrl -i -r "$film" -b add,fullscreen
within 5000 window_shows 1280 || fail "the right strip stays over the fullscreen window: $(seen)"
note "window at $(panel_rect "$film")"
sleep 0.3
window_shows 1280 || fail "the right strip came back while the window is fullscreen"
strip_shows 0 || fail "the left strip went for a window on the other monitor: $(seen)"
[ "$(strip_at $left_rect)" = "$left_strip" ] || fail "the left strip changed: $(seen)"
wmctrl -i -r "$film" -b remove,fullscreen
within 5000 strip_shows 1280 || fail "the right strip is not back after the window left fullscreen: $(seen)"
end film

# kill_panel N RECT X OTHER_RECT OTHER_X: the panel ended; its strip (at
# RECT, over the panel at X) goes within a second, and the screen shows none
# there right after, while the other strip shows on where it was
kill_panel() {
  local t0
  t0=$(ms)
  end "panel$1"
  within 1000 strip_gone_from "$2" "$4" || fail "the strip stays after its panel went: $(seen)"
  note "strip window gone after $(( $(ms) - t0 )) ms"
  no_strip_shows "$3" || fail "the strip's pixels stay after its window went: $(seen)"
  note "the screen showed no strip after $(( $(ms) - t0 )) ms (screenshot and comparison included)"
  [ "$(strips | wc -l)" = 1 ] || fail "not one strip: $(strips | tr '\n' ';')"
  strip_shows "$5" || fail "the other strip does not show as before: $(seen)"
}
# restart_panel N X RECT: the panel started again, at X; both strips come
# back, each on its panel, and no more
restart_panel() {
  local px py pw ph
  start_panel "$1"
  wait_until 10 panel_at "$2" || fail "panel $1 did not come back"
  read -r px py pw ph < <(geometry "$(panel_at "$2")")
  [ "$px $py $pw $ph" = "$3" ] || fail "panel $1 came back at $px,$py ${pw}x$ph"
  wait_until 5 both_strips || fail "the strip did not come back: $(seen)"
  within 5000 strip_shows "$2" || fail "the strip came back without its picture: $(seen)"
  [ "$(strips | wc -l)" = 2 ] || fail "not two strips: $(strips | tr '\n' ';')"
}

note "the right panel is killed: its strip goes, the left one stays"
kill_panel 2 "$right_rect" 1280 "$left_rect" 0
[ "$(strip_at $left_rect)" = "$left_strip" ] || fail "the left strip is not the same window where it was: $(seen)"
note "it comes back"
restart_panel 2 1280 "$right_rect"
[ "$(strip_at $left_rect)" = "$left_strip" ] || fail "the left strip changed: $(seen)"
strip_shows 0 || fail "the left strip does not show: $(seen)"

note "the left (primary) panel is killed: its strip goes, the right one stays"
kill_panel 1 "$left_rect" 0 "$right_rect" 1280
note "the right strip is now window $(strip_at $right_rect)"
note "it comes back"
restart_panel 1 0 "$left_rect"
strip_shows 1280 || fail "the right strip does not show: $(seen)"

kill -0 "$app_pid" || fail "the program ended"
grep -q "Traceback\|Segmentation" "$work/app.log" && fail "the program complained: $(cat "$work/app.log")"
echo "1 passed, 0 failed"
