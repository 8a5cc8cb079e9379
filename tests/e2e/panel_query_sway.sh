#!/usr/bin/env bash
# What sway tells of its bars (PanelQuery::for_session, through
# layer_strip_probe panels) on a headless sway with a 30 px bar at the bottom
# on every output and one at the top, sized by its font, on HEADLESS-1: both
# edges right at the start; a bar hidden, grown, docked again and made
# invisible is followed within a second from sway's events alone (the query
# asks nothing meanwhile); a reloaded configuration with a third bar is
# found; and when sway ends the query says there are no panels.
# usage: panel_query_sway.sh PATH/TO/layer_strip_probe
set -euo pipefail
probe_src=$1
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sway_lib.sh"

# The compositor's user may not reach the build folder: the probe and the
# bar's status command go beside the test's files.
probe=$work/layer_strip_probe
install -m 755 "$probe_src" "$probe"
install -m 755 "$root/tests/e2e/sway_status.sh" "$work/status.sh"
# (sway 1.7 takes "bar NAME {" as no name at all: ids go inside)
bars="bar {
    id low
    position bottom
    height 30
    status_command $work/status.sh
}
bar {
    id high
    position top
    output HEADLESS-1
    status_command $work/status.sh
}"
start_sway "output HEADLESS-1 resolution 1280x720 position 0 0 bg #204060 solid_color
$bars"

t0=$(ms)
as_user_exec "$probe" panels >"$work/panels.log" 2>&1 &
probe_pid=$!
says() { [ "$(tail -1 "$work/panels.log")" = "panels $1" ]; }
wait_until 5 says "*/bottom/30/shown HEADLESS-1/top/0/shown" ||
  fail "the bars were not told as a 30 px bottom bar everywhere and a top bar on HEADLESS-1: $(cat "$work/panels.log")"
note "first answer $(( $(ms) - t0 )) ms after the start: $(tail -1 "$work/panels.log")"

# The system calls that write, of the probe: its query's questions to sway
# and its own lines on standard output.
writes() { awk '/^syscw:/ { print $2 }' "/proc/$probe_pid/io"; }
lines() { wc -l <"$work/panels.log"; }
sleep 0.3
w0=$(writes)
sleep 1.5
[ "$(writes)" = "$w0" ] || fail "the query writes at rest ($w0, then $(writes) system calls)"
note "at rest the query writes nothing"

# Each change is told within a second, by an event: the probe's only writes
# meanwhile are its lines.
l0=$(lines)
for change in "low mode hide:*/bottom/30/hidden HEADLESS-1/top/0/shown:the bottom bar hidden" \
              "low height 40:*/bottom/40/hidden HEADLESS-1/top/0/shown:the hidden bar 40 px high" \
              "low mode dock:*/bottom/40/shown HEADLESS-1/top/0/shown:the bottom bar docked again" \
              "high mode invisible:*/bottom/40/shown HEADLESS-1/top/0/hidden:the top bar invisible"; do
  IFS=: read -r command expected what <<<"$change"
  t0=$(ms)
  # shellcheck disable=SC2086
  as_user swaymsg bar $command >/dev/null
  within 1000 says "$expected" || fail "$what: not told within a second: $(tail -3 "$work/panels.log")"
  note "$what: told $(( $(ms) - t0 )) ms after swaymsg started"
done
told=$(( $(lines) - l0 ))
[ "$told" = 4 ] || fail "4 changes were told in $told lines: $(cat "$work/panels.log")"
[ "$(writes)" = "$((w0 + 4))" ] ||
  fail "the query asked sway while following the changes ($(( $(writes) - w0 )) writes for 4 lines)"
note "4 changes followed from sway's events, nothing asked"

# A reloaded configuration with one more bar: asked again, and found (the
# others are as configured again).
printf '%s\n' "output HEADLESS-1 resolution 1280x720 position 0 0 bg #204060 solid_color
$bars
bar {
    id extra
    position top
    height 20
    status_command $work/status.sh
}" >"$work/sway.config"
t0=$(ms)
as_user swaymsg reload >/dev/null
within 2000 says "*/bottom/30/shown HEADLESS-1/top/0/shown */top/20/shown" ||
  fail "the reloaded configuration's bars were not told: $(tail -3 "$work/panels.log")"
note "after a reload, three bars told $(( $(ms) - t0 )) ms after swaymsg started"

# sway ends: no panels.
kill "$sway_pid"
wait "$sway_pid" 2>/dev/null || true
sway_pid=""
within 1000 says "none" || fail "sway's end was not told as no panels: $(tail -3 "$work/panels.log")"
note "sway ended: no panels"
kill -TERM "$probe_pid"
wait "$probe_pid" || fail "the probe ended badly: $(cat "$work/panels.log")"
if grep -l "runtime error\|Sanitizer" "$work/panels.log"; then
  fail "the probe complained: $(cat "$work/panels.log")"
fi
note "panel query under sway: ok"
