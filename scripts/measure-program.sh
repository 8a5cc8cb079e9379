#!/usr/bin/env bash
# Measures the real program on the test desktop: CPU time of the whole process
# over a window of seconds (percent of one core) and its resident memory.
# usage: scripts/measure-program.sh [SECONDS] [CONFIG_JSON]
#   SECONDS      how long to measure (default 30), after 3 s of settling
#   CONFIG_JSON  a config.json to start with (default: none, the defaults)
#   LUMISTRIP_MEASURE_TONE  a frequency in Hz: a PulseAudio null sink of its own
#                plays that tone while the program runs (for the visualizer)
#   LUMISTRIP_TEST_SCREEN, LUMISTRIP_TEST_PANEL  the desktop's size (scripts/env/desktop.sh)
# Measures build/app/lumistrip, built first when missing. Needs the test
# packages (scripts/setup.sh --test).
set -euo pipefail
seconds=${1:-30}
config=${2:-}
source "$(dirname "$0")/../tests/e2e/lib.sh"
app=$(lumistrip_program)
start_desktop
if [ -n "${LUMISTRIP_MEASURE_TONE:-}" ]; then
  export LUMISTRIP_PULSE_DIR=$work/pulse
  trap '"$root/scripts/env/pulse.sh" stop >/dev/null 2>&1; cleanup' EXIT
  "$root/scripts/env/pulse.sh" start "$LUMISTRIP_MEASURE_TONE" >/dev/null
  export PULSE_SERVER=unix:$LUMISTRIP_PULSE_DIR/pulse/native
fi
export APPDATA=$work/appdata
if [ -n "$config" ]; then mkdir -p "$APPDATA/Lumistrip" && cp "$config" "$APPDATA/Lumistrip/config.json"; fi
"$app" >"$work/app.log" 2>&1 &
app_pid=$!
sleep 3
ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
start=$(date +%s.%N)
sleep "$seconds"
t1=$(ticks)
end=$(date +%s.%N)
rss=$(awk '/VmRSS/{print $2}' "/proc/$app_pid/status")
hwm=$(awk '/VmHWM/{print $2}' "/proc/$app_pid/status")
awk -v t="$((t1 - t0))" -v hz="$hz" -v s="$start" -v e="$end" -v rss="$rss" -v hwm="$hwm" 'BEGIN {
  wall = e - s
  printf "cpu: %.2f s over %.1f s = %.3f %% of one core\n", t / hz, wall, 100 * t / hz / wall
  printf "memory: resident %.1f MB (peak %.1f MB)\n", rss / 1024, hwm / 1024
}'
