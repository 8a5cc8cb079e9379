#!/usr/bin/env bash
# Measures the taskbar layer at rest on the test desktop: the probe keeps its
# stand-in overlay on the panel for SECONDS with the tracker, then as long
# with the one-shot operations the overlay's tick used before it (look
# afresh, move and raise every 100 ms). Prints, for each, the probe's
# processor time, the X server's processor time over the same span (and
# first the X server's without any probe), and the tracker's requests and
# round trips. Reports; asserts nothing.
# usage: measure_taskbar.sh PATH/TO/taskbar_probe [SECONDS]   (default 30)
set -euo pipefail
probe=$1
seconds=${2:-30}
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/taskbar_lib.sh"
start_probe_desktop
state=/tmp/lumistrip-x11-${LUMISTRIP_TEST_DISPLAY#:}
server=$(cat "$state/xvfb.pid")
# cpu_ms PID -> milliseconds on a processor of all its threads so far (the
# kernel's run times in nanoseconds, so even small costs show)
cpu_ms() { cat /proc/"$1"/task/*/schedstat | awk '{ ns += $1 } END { printf "%.3f\n", ns / 1e6 }'; }

measure() {  # measure NAME [PROBE OPTIONS...]
  local name=$1; shift
  "$probe" watch 0 --overlay "$@" >"$work/$name.log" 2>&1 &
  local pid=$!
  started[$name]=$pid
  wait_until 10 grep -q '^taskbar ' "$work/$name.log" || fail "$name: the panel was not found"
  sleep 2  # past the start
  local probe_start server_start
  probe_start=$(cpu_ms "$pid")
  server_start=$(cpu_ms "$server")
  kill -USR1 "$pid"
  sleep "$seconds"
  kill -USR1 "$pid"
  sleep 0.5
  local probe_ms server_ms first last
  probe_ms=$(awk -v a="$probe_start" -v b="$(cpu_ms "$pid")" 'BEGIN { print b - a }')
  server_ms=$(awk -v a="$server_start" -v b="$(cpu_ms "$server")" 'BEGIN { print b - a }')
  end "$name"
  first=$(grep '^stats' "$work/$name.log" | sed -n 1p)
  last=$(grep '^stats' "$work/$name.log" | sed -n 2p)
  local ticks requests trips
  ticks=$(( $(word_after "$last" ticks) - $(word_after "$first" ticks) ))
  requests=$(( $(word_after "$last" requests) - $(word_after "$first" requests) ))
  trips=$(( $(word_after "$last" round_trips) - $(word_after "$first" round_trips) ))
  printf '%-8s %7.1f ms probe (%.3f %% of a core), %7.1f ms X server over %s s' \
    "$name" "$probe_ms" "$(awk -v m="$probe_ms" -v s="$seconds" 'BEGIN { print m / s / 10 }')" "$server_ms" "$seconds"
  if [ "$name" = tracker ]; then
    printf '; %d ticks, %d requests, %d round trips' "$ticks" "$requests" "$trips"
  fi
  printf '\n'
}

echo "at rest, ${seconds} s each, tick every 100 ms:"
sleep 2
server_start=$(cpu_ms "$server")
sleep "$seconds"
printf '%-8s %7s    probe                       %7.1f ms X server over %s s\n' none - \
  "$(awk -v a="$server_start" -v b="$(cpu_ms "$server")" 'BEGIN { print b - a }')" "$seconds"
measure tracker
measure legacy --legacy
