#!/usr/bin/env bash
# The tracker's cost at rest, on the test desktop with its tint2 panel: the
# probe keeps a stand-in overlay on the panel as the program does (a tick
# when the tracker's connection has events, then every 100 ms while it has
# more to settle). While nothing happens on the desktop nothing wakes it:
# not one tick, not one request to the X server; a window put above the stand-in, elsewhere or over the
# panel, costs the reading of its type once and is left there (only the panel coming above it raises it: see
# stacking_desktop.sh); it hides while the panel is gone and lies on the new
# one when it is back.
# usage: taskbar_cost_desktop.sh PATH/TO/taskbar_probe
set -euo pipefail
probe=$1
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/taskbar_lib.sh"
start_probe_desktop
state=/tmp/lumistrip-x11-${LUMISTRIP_TEST_DISPLAY#:}

panel=$(xdotool search --onlyvisible --class tint2 | head -1)
read -r px py pw ph < <(geometry "$panel")
start_watch --overlay
wait_until 10 count_is 1 || fail "the panel was not found"
wait_until 5 grep -q '^overlay ' "$work/watch.log" || fail "no stand-in overlay"
overlay=$(printf '%d' "$(awk '/^overlay/{print $2}' "$work/watch.log")")
on_panel() { [ "$(geometry "$overlay")" = "$px $py $pw $ph" ]; }
wait_until 5 on_panel || fail "the stand-in lies at $(geometry "$overlay"), the panel at $px $py $pw $ph"
above "$overlay" "$(frame "$panel")" || fail "the stand-in is not above the panel"

note "at rest"
sleep 1
first=$(stats)
sleep 5
last=$(stats)
note "$first"
note "$last"
ticks=$(( $(word_after "$last" ticks) - $(word_after "$first" ticks) ))
requests=$(( $(word_after "$last" requests) - $(word_after "$first" requests) ))
quiet=$(( $(word_after "$last" quiet_ticks) - $(word_after "$first" quiet_ticks) ))
cpu=$(awk -v a="$(word_after "$first" cpu_ms)" -v b="$(word_after "$last" cpu_ms)" 'BEGIN { printf "%.1f", b - a }')
note "$ticks ticks ($quiet quiet), $requests requests, ${cpu} ms of processor time"
[ "$ticks" = 0 ] || fail "$ticks ticks while nothing happened"
[ "$requests" = 0 ] || fail "$requests requests to the X server while nothing happened"
[ "$(word_after "$last" idle_requests)" = 0 ] || fail "requests on quiet ticks: $last"

note "a window mapped elsewhere: no raise"
raises=$(word_after "$last" raises)
show_window elsewhere 100 100 200 100 --override
wait_until 5 above "$shown" "$overlay" || fail "the test window is not above the stand-in"
sleep 0.5  # the ticks that see it
after=$(stats)
[ "$(word_after "$after" raises)" = "$raises" ] || fail "raised for a window that does not overlap it: $after"
on_panel || fail "the stand-in moved"

note "a window mapped over the panel: left above the stand-in; its type read once, then nothing sent"
requests=$(word_after "$after" requests)
show_window cover $((px + 100)) $((py + 10)) 200 20 --override
cover=$shown
wait_until 5 above "$cover" "$overlay" || fail "the test window is not above the stand-in"
sleep 1  # the ticks that see it
again=$(stats)
note "$again"
[ "$(word_after "$again" raises)" = "$raises" ] || fail "raised over a window that is not the panel: $again"
# A new top-level window may be a dock nobody lists: listening to it and
# reading its type are the only requests it costs (two, with some to spare).
sent=$(( $(word_after "$again" requests) - requests ))
note "$sent requests for the new window"
[ "$sent" -le 4 ] || fail "$sent requests for a window that is not the panel: $again"
sleep 1  # a second more with it there
still=$(stats)
[ "$(word_after "$still" requests)" = "$(word_after "$again" requests)" ] ||
  fail "requests while the window stays over the panel: $still"
above "$cover" "$overlay" || fail "the stand-in went over the window above the panel"
end cover
end elsewhere

note "looked at afresh: the same"
before=$(stats)
kill -USR2 "${started[watch]}"
wait_until 5 grep -q '^rediscovered' "$work/watch.log" || fail "no rediscovery"
grep -q '^rediscovered added 0 removed 0 moved 0 fullscreen 0$' "$work/watch.log" || fail "$(grep '^rediscovered' "$work/watch.log")"
sleep 0.3  # a few ticks and placings after it
after=$(stats)
[ "$(word_after "$after" rescans)" = $(( $(word_after "$before" rescans) + 1 )) ] || fail "not read afresh"
[ "$(word_after "$after" moves) $(word_after "$after" raises)" = "$(word_after "$before" moves) $(word_after "$before" raises)" ] ||
  fail "moved or raised after looking afresh: $after"
on_panel || fail "the stand-in moved"

note "the panel goes and comes back"
kill "$(cat "$state/tint2.pid")"
wait_until 5 count_is 0 || fail "the panel stays listed"
unmapped() { [[ $(xwininfo -id "$overlay") == *IsUnMapped* ]]; }
wait_until 5 unmapped || fail "the stand-in stays without a panel"
sed 's/^panel_size = 100% 40$/panel_size = 100% 48/' "$state/tint2rc" >"$work/tint2-48.rc"
tint2 -c "$work/tint2-48.rc" >"$work/tint2.log" 2>&1 &
started[panel]=$!
wait_until 10 count_is 1 || fail "the new panel was not found"
panel=$(xdotool search --onlyvisible --class tint2 | head -1)
read -r px py pw ph < <(geometry "$panel")
note "new panel $px $py ${pw}x$ph"
[ "$ph" = 48 ] || fail "the new panel is $ph high"
wait_until 5 on_panel || fail "the stand-in lies at $(geometry "$overlay"), the new panel at $px $py $pw $ph"
wait_until 5 above "$overlay" "$(frame "$panel")" || fail "the stand-in is not above the new panel"
note "$(stats)"

kill -0 "${started[watch]}" || fail "the probe ended"
echo "1 passed, 0 failed"
