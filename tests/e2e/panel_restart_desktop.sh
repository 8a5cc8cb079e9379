#!/usr/bin/env bash
# The overlay follows the panel's life: when the panel goes away the overlay
# hides; when a panel comes back it lies over the new one again.
# usage: panel_restart_desktop.sh PATH/TO/lumistrip
set -euo pipefail
app=$1
source "$(dirname "$0")/lib.sh"
start_desktop
state=/tmp/lumistrip-x11-${LUMISTRIP_TEST_DISPLAY#:}

panel=$(xdotool search --class tint2 | head -1)
read -r px py pw ph < <(geometry "$panel")
export APPDATA=$work/appdata
"$app" >"$work/app.log" 2>&1 &
app_pid=$!
wait_until 10 window_with_size lumistrip "$pw" "$ph" || fail "no overlay window over the panel"

note "the panel goes away"
kill "$(cat "$state/tint2.pid")"
no_overlay() { ! window_with_size lumistrip "$pw" "$ph"; }
wait_until 3 no_overlay || fail "the overlay stays without a panel"

note "a panel comes back"
tint2 -c "$state/tint2rc" >"$state/tint2.log" 2>&1 &
echo $! >"$state/tint2.pid"
wait_until 5 xdotool search --onlyvisible --class tint2 || fail "the panel did not come back"
wait_until 5 window_with_size lumistrip "$pw" "$ph" || fail "the overlay did not come back over the new panel"
overlay=$(window_with_size lumistrip "$pw" "$ph")
read -r ox oy ow oh < <(geometry "$overlay")
[ "$ox $oy $ow $oh" = "$px $py $pw $ph" ] || fail "overlay at $ox,$oy ${ow}x$oh, panel at $px,$py ${pw}x$ph"
kill -0 "$app_pid" || fail "the program ended"
echo "1 passed, 0 failed"
