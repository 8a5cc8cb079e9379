#!/usr/bin/env bash
# Counts how often each thread of the real program wakes while the visualizer
# captures a tone: the kernel's voluntary and involuntary context switches of
# every thread (/proc/PID/task/*/status) over a window of seconds, per second.
# usage: scripts/measure-wakes.sh [SECONDS] [HZ]
#   SECONDS  how long to count (default 10), after 3 s of settling
#   HZ       the tone a PulseAudio null sink of its own plays (default 1000)
# Uses the test desktop (LUMISTRIP_TEST_DISPLAY) like scripts/measure-program.sh.
# Figures only: nothing here passes or fails on a number.
set -euo pipefail
seconds=${1:-10}
hz=${2:-1000}
source "$(dirname "$0")/../tests/e2e/lib.sh"
app=$(lumistrip_program)
start_desktop
export LUMISTRIP_PULSE_DIR=${LUMISTRIP_PULSE_DIR:-$work/pulse}
trap '"$root/scripts/env/pulse.sh" stop >/dev/null 2>&1; cleanup' EXIT
"$root/scripts/env/pulse.sh" start "$hz" >/dev/null
export PULSE_SERVER=unix:$LUMISTRIP_PULSE_DIR/pulse/native
export APPDATA=$work/appdata
mkdir -p "$APPDATA/Lumistrip"
echo '{"viz_enabled": true}' >"$APPDATA/Lumistrip/config.json"
"$app" >"$work/app.log" 2>&1 &
app_pid=$!
sleep 3
# One line per thread: id, name, voluntary and involuntary switches so far.
# A voluntary one is a sleep, so a wake follows it; an involuntary one is the
# thread put aside while it ran (more of them on a busy machine).
snapshot() {
  for t in /proc/$app_pid/task/*; do
    awk -v id="${t##*/}" -v name="$(tr ' ' _ <"$t/comm")" '
      /^voluntary_ctxt_switches/ {v = $2} /^nonvoluntary_ctxt_switches/ {n = $2}
      END {print id, name, v, n}' "$t/status" 2>/dev/null || true
  done
}
snapshot >"$work/before"
sleep "$seconds"
snapshot >"$work/after"
echo "per second, by thread (over $seconds s): wakes (voluntary switches), involuntary switches"
awk -v s="$seconds" 'NR == FNR {v[$1] = $3; n[$1] = $4; next}
  {w = ($3 - v[$1]) / s; i = ($4 - n[$1]) / s; tw += w; ti += i
   if (w + i >= 0.5) printf "  %-18s %7.1f %7.1f\n", $2, w, i}
  END {printf "  %-18s %7.1f %7.1f\n", "all threads", tw, ti}' "$work/before" "$work/after"
