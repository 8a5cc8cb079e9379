#!/usr/bin/env bash
# What the program costs the whole desktop, per state: its own CPU time plus
# what the X server, the compositor and the panel spend beyond the same
# desktop without the program, measured in the same run (first without it,
# then with it, over windows of the same length), and its memory.
# usage: scripts/measure-desktop.sh [SECONDS] [STATE...]
#   SECONDS  each measuring window (default 30; the program settles 4 s first)
#   STATE    off | still | animated | visualizer (default: all four)
#     off         "Enable Overlay" unchecked, default picture
#     still       a still picture (icon.png, stretched)
#     animated    the default animated picture (assets/cats.gif)
#     visualizer  the still picture and the visualizer on a 1000 Hz tone
#   LUMISTRIP_MEASURE_PROGRAM  the program to measure (default build/app/lumistrip)
#   LUMISTRIP_TEST_SCREEN, LUMISTRIP_TEST_PANEL  the desktop's size (scripts/env/desktop.sh)
#   LUMISTRIP_TEST_DISPLAY  the display (default :99)
# Prints a Markdown table; CPU is in percent of one core, from the kernel's
# per-thread run times (nanoseconds), so even tiny costs show.
set -euo pipefail
seconds=${1:-30}
shift || true
states=("$@")
[ ${#states[@]} -gt 0 ] || states=(off still animated visualizer)
source "$(dirname "$0")/../tests/e2e/lib.sh"
app=$(lumistrip_program "${LUMISTRIP_MEASURE_PROGRAM:-}")
x11=/tmp/lumistrip-x11-${LUMISTRIP_TEST_DISPLAY#:}
export LUMISTRIP_PULSE_DIR=$work/pulse
trap '"$root/scripts/env/pulse.sh" stop >/dev/null 2>&1 || true; cleanup' EXIT

# Nanoseconds on the CPU of every thread of the given processes.
cpu_ns() {
  local total=0 pid t
  for pid in "$@"; do
    for t in /proc/"$pid"/task/*/schedstat; do
      [ -r "$t" ] && total=$((total + $(cut -d' ' -f1 "$t")))
    done
  done
  echo "$total"
}
desktop_pids() { cat "$x11/xvfb.pid" "$x11/picom.pid" "$x11/tint2.pid"; }
now_ns() { date +%s%N; }
percent() { awk -v ns="$1" -v wall="$2" 'BEGIN { printf "%.3f", 100 * ns / wall }'; }

config_for() {
  local still=$root/icon.png
  case "$1" in
    off) echo '{"overlay_enabled": false}' ;;
    still) printf '{"file_path": "%s", "display_mode": "Stretch"}' "$still" ;;
    animated) echo '{}' ;;
    visualizer) printf '{"file_path": "%s", "display_mode": "Stretch", "viz_enabled": true}' "$still" ;;
    *) echo "unknown state: $1" >&2; exit 2 ;;
  esac
}

echo "| State | Program | Desktop added | Total added | Program memory (resident) |"
echo "|---|---|---|---|---|"
for state in "${states[@]}"; do
  start_desktop >/dev/null
  trap '"$root/scripts/env/pulse.sh" stop >/dev/null 2>&1 || true; cleanup' EXIT
  if [ "$state" = visualizer ]; then
    "$root/scripts/env/pulse.sh" start 1000 >/dev/null
    export PULSE_SERVER=unix:$LUMISTRIP_PULSE_DIR/pulse/native
  fi
  sleep 2
  mapfile -t desk < <(desktop_pids)

  # The same desktop without the program.
  d0=$(cpu_ns "${desk[@]}"); w0=$(now_ns)
  sleep "$seconds"
  d1=$(cpu_ns "${desk[@]}"); w1=$(now_ns)

  export APPDATA=$work/appdata-$state
  mkdir -p "$APPDATA/Lumistrip"
  config_for "$state" >"$APPDATA/Lumistrip/config.json"
  "$app" >"$work/app-$state.log" 2>&1 &
  app_pid=$!
  sleep 4
  p0=$(cpu_ns "$app_pid"); d2=$(cpu_ns "${desk[@]}"); w2=$(now_ns)
  sleep "$seconds"
  p1=$(cpu_ns "$app_pid"); d3=$(cpu_ns "${desk[@]}"); w3=$(now_ns)
  rss=$(awk '/VmRSS/{print $2}' "/proc/$app_pid/status")
  kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=""

  program=$(percent $((p1 - p0)) $((w3 - w2)))
  without=$(percent $((d1 - d0)) $((w1 - w0)))
  with=$(percent $((d3 - d2)) $((w3 - w2)))
  awk -v s="$state" -v p="$program" -v a="$without" -v b="$with" -v rss="$rss" 'BEGIN {
    added = b - a
    printf "| %s | %.3f %% | %+.3f %% | %.3f %% | %.1f MB |\n", s, p, added, p + added, rss / 1024
  }'
  if [ "$state" = visualizer ]; then "$root/scripts/env/pulse.sh" stop >/dev/null; unset PULSE_SERVER; fi
  "$root/scripts/env/desktop.sh" stop
done
