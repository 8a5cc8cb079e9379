#!/usr/bin/env bash
# A panel drawn inside the compositor (GNOME Shell's top bar, Cinnamon's
# panel) has no window; it keeps its edge out of the work area instead. Here
# the window manager keeps a 32 px band along the top free (openbox's
# margins) and no panel window lies there: the strip lies over the band,
# shows its picture there, and goes when the band does.
# usage: reserved_band_desktop.sh PATH/TO/lumistrip
set -euo pipefail
app=$1
source "$(dirname "$0")/lib.sh"
start_desktop
state=/tmp/lumistrip-x11-${LUMISTRIP_TEST_DISPLAY#:}
kill "$(cat "$state/tint2.pid")"
wait_until 5 bash -c '! xdotool search --onlyvisible --class tint2' || fail "the panel did not go"

# margins TOP: openbox's configuration with that top margin, read again
margins() {
  sed "/<margins>/,/<\/margins>/ s|<top>[0-9]*</top>|<top>$1</top>|" /etc/xdg/openbox/rc.xml >"$work/rc.xml"
}
margins 32
openbox --replace --sm-disable --config-file "$work/rc.xml" >"$work/openbox.log" 2>&1 &
wm_pid=$!
trap 'kill $wm_pid 2>/dev/null || true; cleanup' EXIT
workarea() { xprop -root _NET_WORKAREA | sed 's/.*= //'; }
wait_until 5 bash -c "xprop -root _NET_WORKAREA | grep -q '= 0, 32, 1280, 768'" ||
  fail "the work area does not keep the band: $(workarea)"
import -window root "$work/before.png"

export APPDATA=$work/appdata
"$app" >"$work/app.log" 2>&1 &
app_pid=$!
wait_until 10 window_with_size lumistrip 1280 32 || fail "no strip over the band: $(cat "$work/app.log")"
overlay=$(window_with_size lumistrip 1280 32)
read -r ox oy _ _ < <(geometry "$overlay")
[ "$ox $oy" = "0 0" ] || fail "the strip lies at $ox,$oy, not along the top"
sleep 0.5
import -window root "$work/after.png"
inside=$(differing_pixels "$work/before.png" "$work/after.png" "1280x32+0+0")
below=$(differing_pixels "$work/before.png" "$work/after.png" "1280x700+0+40")
note "pixels changed in the band: $inside of $((1280 * 32)); below it: $below"
[ "$inside" -gt $((1280 * 32 * 8 / 10)) ] || fail "the picture does not show over the band"
[ "$below" -eq 0 ] || fail "the screen changed below the band"

note "the band goes"
margins 0
openbox --reconfigure
wait_until 5 bash -c "xprop -root _NET_WORKAREA | grep -q '= 0, 0, 1280, 800'" || fail "the work area still keeps a band: $(workarea)"
gone() { ! window_with_size lumistrip 1280 32; }
wait_until 3 gone || fail "the strip stays without its band"
kill -0 "$app_pid" || fail "the program ended"
echo "1 passed, 0 failed"
