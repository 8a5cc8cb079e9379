#!/usr/bin/env bash
# Every taskbar on a desktop with two monitors: two RandR monitors on one
# 2560x800 screen (`xrandr --setmonitor`), a real tint2 panel along the bottom
# of each. Both are found, each exactly its panel's rectangle on its monitor,
# the primary monitor's first; small and floating docks are left alone and a
# top bar comes after the bottom panel; a panel killed leaves the list while
# the other stays, and comes back when restarted; a fullscreen window over a
# panel's monitor sets that taskbar's flag and only that one's.
# usage: taskbars_desktop.sh PATH/TO/taskbar_probe
set -euo pipefail
probe=$1
export LUMISTRIP_TEST_SCREEN=2560x800
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/taskbar_lib.sh"
start_probe_desktop

note "two monitors, a panel on each"
two_monitor_panels
note "panels: left $(panel_rect "$left"), right $(panel_rect "$right")"

start_watch
wait_until 10 count_is 2 || { cat "$work/state"; fail "the two panels were not both found"; }
first=$(taskbar 1)
second=$(taskbar 2)
note "$first"
note "$second"
[ "$(word_after "$first" taskbar)" = "$(printf '0x%x' "$left")" ] || fail "the first taskbar is not the left (primary) monitor's panel"
[ "$(word_after "$second" taskbar)" = "$(printf '0x%x' "$right")" ] || fail "the second taskbar is not the right monitor's panel"
[ "$(rect_of "$first")" = "$(panel_rect "$left")" ] || fail "left taskbar at $(rect_of "$first"), panel at $(panel_rect "$left")"
[ "$(rect_of "$second")" = "$(panel_rect "$right")" ] || fail "right taskbar at $(rect_of "$second"), panel at $(panel_rect "$right")"
[ "$(monitor_of "$first")" = "0 0 1280 800" ] || fail "left monitor $(monitor_of "$first")"
[ "$(monitor_of "$second")" = "1280 0 2560 800" ] || fail "right monitor $(monitor_of "$second")"
[ "$(word_after "$first" primary) $(word_after "$second" primary)" = "1 0" ] || fail "primary flags"
[ "$(word_after "$first" edge) $(word_after "$second" edge)" = "bottom bottom" ] || fail "edges"
note "the one-shot look agrees"
"$probe" list >"$work/list"
diff <(cut -d' ' -f1-16 "$work/list") <(grep '^taskbar' "$work/state" | cut -d' ' -f1-16) || fail "find_taskbars() differs from the tracker"

note "a small dock at the screen's edge and a floating dock are left alone"
show_window small 2496 736 64 64 --dock
small=$shown
show_window floating 1400 300 1000 40 --dock
floating=$shown
read -r _ sy sw sh < <(geometry "$small")
note "small dock at y $sy, ${sw}x$sh; floating dock $(panel_rect "$floating")"
# The probe prints every change; two more ticks after both were mapped.
sleep 0.5
count_is 2 || { cat "$work/state"; fail "a small or floating dock was taken for a taskbar"; }
listed "$small" && fail "the small dock is listed"
listed "$floating" && fail "the floating dock is listed"

note "a bar along the top counts, after the bottom panel"
show_window topbar 0 0 1280 24 --dock
topbar=$shown
wait_until 5 count_is 3 || { cat "$work/state"; fail "the top bar was not found"; }
[ "$(word_after "$(taskbar 1)" taskbar)" = "$(printf '0x%x' "$left")" ] || fail "the top bar came before the bottom panel"
[ "$(word_after "$(taskbar 2)" edge)" = "top" ] || fail "the top bar is not second: $(taskbar 2)"
[ "$(rect_of "$(taskbar_of "$topbar")")" = "$(panel_rect "$topbar")" ] || fail "top bar rect $(taskbar_of "$topbar")"
# Heard after the two docks before it, which are still not listed.
listed "$small" && fail "the small dock is listed"
listed "$floating" && fail "the floating dock is listed"
end topbar
wait_until 5 count_is 2 || fail "the top bar stayed listed after it went"
end small
end floating

note "a fullscreen window on the right monitor"
show_window app 1500 200 400 300
app=$shown
sleep 0.3
fullscreen_is "$right" 0 || fail "fullscreen before any window was: $(taskbar_of "$right")"
wmctrl -i -r "$app" -b add,fullscreen
wait_until 5 fullscreen_is "$right" 1 || { cat "$work/state"; fail "the right taskbar is not marked while the window is fullscreen"; }
note "window at $(panel_rect "$app")"
fullscreen_is "$left" 0 || fail "the left taskbar is marked for a window on the other monitor"
wmctrl -i -r "$app" -b remove,fullscreen
wait_until 5 fullscreen_is "$right" 0 || fail "the right taskbar stays marked after the window left fullscreen"
end app

note "a window that starts fullscreen on the left monitor, then minimised"
show_window film 200 200 400 300 --fullscreen
film=$shown
wait_until 5 fullscreen_is "$left" 1 || { cat "$work/state"; fail "the left taskbar is not marked"; }
fullscreen_is "$right" 0 || fail "the right taskbar is marked too"
"$probe" list >"$work/list"
grep -q "^taskbar $(printf '0x%x' "$left") .* fullscreen 1$" "$work/list" || fail "fullscreen_over() does not see it"
xdotool windowminimize "$film"
wait_until 5 fullscreen_is "$left" 0 || fail "the left taskbar stays marked under a minimised window"
end film
sleep 0.3
fullscreen_is "$left" 0 || fail "marked after the window went"

note "the right panel is killed: it leaves, the left one stays"
end panel2
wait_until 5 count_is 1 || { cat "$work/state"; fail "the killed panel stays listed"; }
[ "$(word_after "$(taskbar 1)" taskbar)" = "$(printf '0x%x' "$left")" ] || fail "the left panel went too: $(taskbar 1)"
[ "$(rect_of "$(taskbar 1)")" = "$(panel_rect "$left")" ] || fail "the left panel moved"

note "it comes back"
start_panel 2
wait_until 10 count_is 2 || fail "the restarted panel was not found"
wait_until 5 panel_at 1280 || fail "no new right panel"
right=$(panel_at 1280)
wait_until 5 listed "$right" || fail "the new right panel is not listed"
[ "$(rect_of "$(taskbar_of "$right")")" = "$(panel_rect "$right")" ] || fail "new right taskbar at $(taskbar_of "$right")"

note "the left (primary) panel is killed: the right one becomes the first"
end panel1
wait_until 5 count_is 1 || fail "the killed left panel stays listed"
[ "$(word_after "$(taskbar 1)" taskbar)" = "$(printf '0x%x' "$right")" ] || fail "not the right panel: $(taskbar 1)"
[ "$(word_after "$(taskbar 1)" primary)" = "1" ] || fail "the only taskbar is not the first"

kill -0 "${started[watch]}" || fail "the probe ended"
echo "1 passed, 0 failed"
