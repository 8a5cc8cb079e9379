#!/usr/bin/env bash
# The real program steps aside for a fullscreen window: while a window covers
# the panel's monitor fullscreen, the screen shows that window where the strip
# was; when it leaves fullscreen, the strip is back.
# With LUMISTRIP_E2E_SHOTS set, the bottom of the screen before and while the
# window is fullscreen is left there as fullscreen.png (before above).
# usage: fullscreen_desktop.sh PATH/TO/lumistrip PATH/TO/taskbar_probe
set -euo pipefail
app=$1
probe=$2
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/taskbar_lib.sh"
start_probe_desktop

panel=$(xdotool search --class tint2 | head -1)
read -r px py pw ph < <(geometry "$panel")
export APPDATA=$work/appdata
"$app" >"$work/app.log" 2>&1 &
app_pid=$!
wait_until 10 window_with_size lumistrip "$pw" "$ph" || fail "no overlay window of the panel's size"
sleep 0.5

# What the screen shows where the strip lies, below the glass edge.
spot() { import -window root "$work/shot.png" && pixel "$work/shot.png" 300 $((py + 8)); }
# The default picture's dusk sky: bluish, nothing like the panel or the window.
strip_shows() { local r g b; read -r r g b < <(spot); [ "$b" -gt "$g" ] && [ "$b" -gt 60 ]; }
# The probe window's own colour, #c04020.
window_shows() { local r g b; read -r r g b < <(spot); [ "$r" -gt 170 ] && [ "$g" -lt 90 ] && [ "$b" -lt 60 ]; }

strip_shows || fail "the strip does not show before any fullscreen window: $(spot)"
cp "$work/shot.png" "$work/strip.png"

show_window film 100 100 400 300
t0=$(ms)
wmctrl -i -r "$shown" -b add,fullscreen
wait_until 5 window_shows || fail "the strip stays over the fullscreen window: $(spot)"
note "the fullscreen window shows where the strip was after $(( $(ms) - t0 )) ms (screenshots included)"
sleep 0.5
window_shows || fail "the strip came back while the window is fullscreen: $(spot)"
bottom="${pw}x70+$px+$((py + ph - 70))"
keep_shot fullscreen.png "$work/strip.png" "$bottom" "$work/shot.png" "$bottom"

t0=$(ms)
wmctrl -i -r "$shown" -b remove,fullscreen
wait_until 5 strip_shows || fail "the strip is not back after the window left fullscreen: $(spot)"
note "the strip is back after $(( $(ms) - t0 )) ms"
grep -q "Audio processing error\|Traceback\|Segmentation" "$work/app.log" && fail "the program complained: $(cat "$work/app.log")"
note "fullscreen step-aside: ok"
