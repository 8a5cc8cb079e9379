#!/usr/bin/env bash
# The real program on a real desktop with a sound server playing a tone:
# the CPU pet animates the tray icon, faster while the processors are busy;
# "Enable Visualizer" picked from the tray menu draws bars over the panel from
# the captured sound; "Exit" while capturing ends the program with status 0
# within 2 s.
# usage: pet_visualizer_desktop.sh PATH/TO/lumistrip
set -euo pipefail
app=$1
source "$(dirname "$0")/lib.sh"
export LUMISTRIP_PULSE_DIR=$work/pulse
load_pids=()
stop_all() {
  for p in "${load_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  "$root/scripts/env/pulse.sh" stop >/dev/null 2>&1 || true
  cleanup
}
start_desktop
trap stop_all EXIT
"$root/scripts/env/pulse.sh" start 1000 >/dev/null
export PULSE_SERVER=unix:$LUMISTRIP_PULSE_DIR/pulse/native

panel=$(xdotool search --class tint2 | head -1)
read -r px py pw ph < <(geometry "$panel")

# A plain dark picture, so that whatever else changes over the panel is the bars.
convert -size 64x16 xc:'#202040' "$work/plain.png"
export APPDATA=$work/appdata
mkdir -p "$APPDATA/Lumistrip"
printf '{"file_path": "%s", "pet_enabled": true, "force_dark_mode": false, "enable_glass_effect": false}\n' \
  "$work/plain.png" >"$APPDATA/Lumistrip/config.json"
"$app" >"$work/app.log" 2>&1 &
app_pid=$!
wait_until 10 window_with_size lumistrip "$pw" "$ph" || fail "no overlay window over the panel"
overlay=$(window_with_size lumistrip "$pw" "$ph")

wait_until 5 tray_icon "$overlay" "$py" || fail "no tray icon in the panel"
icon=$(tray_icon "$overlay" "$py")
sleep 1

# changes SECONDS: how often the tray icon's pixels change in that time
# (read every 10 ms by a small Xlib program, so the reading itself leaves the
# processors idle).
gcc -O2 -o "$work/window_changes" "$(dirname "$0")/window_changes.c" -lX11
changes() { "$work/window_changes" "$icon" "$1" 10; }

note "the pet at rest"
idle=$(changes 3)
note "icon changes at rest in 3 s: $idle"
[ "$idle" -ge 1 ] || fail "the tray icon does not change"

note "the pet with both processors busy"
# At the lowest priority: they fill the processors without starving the
# program, the panel or the X server of their turns.
for _ in 1 2; do nice -n 19 bash -c "while :; do :; done" & load_pids+=($!); done
sleep 1.5  # the smoothed load catches up within a few ticks
busy=$(changes 3)
for p in "${load_pids[@]}"; do kill "$p" 2>/dev/null || true; done
load_pids=()
note "icon changes while busy in 3 s: $busy"
# At rest a frame lasts up to 500 ms, under full load 50 ms.
[ "$busy" -ge $((2 * idle)) ] || fail "the pet does not run faster under load ($busy vs $idle)"

note "Enable Visualizer from the tray menu"
import -window root "$work/before.png"
open_tray_menu "$icon" "$overlay" >/dev/null || fail "the tray menu did not open"
xdotool key Down Down Return  # "Enable Overlay", then "Enable Visualizer"
wait_until 5 grep -q '"viz_enabled": true' "$APPDATA/Lumistrip/config.json" || fail "the pick did not reach the file"
sleep 2
import -window root "$work/after.png"
changed=$(differing_pixels "$work/before.png" "$work/after.png" "$((pw - 60))x${ph}+$px+$py")
note "pixels changed over the panel by the bars: $changed"
[ "$changed" -gt 500 ] || fail "no bars over the panel"
# Bars are drawn in the default colour, a spring green, from the bottom up.
found=0
for x in $(seq 20 40 $((pw - 100))); do
  read -r r g b < <(pixel "$work/after.png" "$x" $((py + ph - 3)))
  [ "$g" -gt 150 ] && [ "$g" -gt "$r" ] && found=1 && break
done
[ "$found" = 1 ] || fail "no green bar along the panel's bottom"
grep -q "Audio processing error" "$work/app.log" && fail "the worker failed: $(cat "$work/app.log")"

note "Exit while capturing"
open_tray_menu "$icon" "$overlay" >/dev/null || fail "the tray menu did not open"
start=$(date +%s%N)
xdotool key Up Return  # the last entry
wait_until 2 bash -c "! kill -0 $app_pid" || fail "the program was still running 2 s after Exit"
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
status=0
wait "$app_pid" || status=$?
app_pid=""
note "ended $elapsed ms after Exit, status $status"
[ "$status" -eq 0 ] || fail "exit status $status"
echo "1 passed, 0 failed"
