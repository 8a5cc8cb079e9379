#!/usr/bin/env bash
# The strip's place among other windows, with the real program: it is put
# back over its panel only when the panel itself comes above it.
#  - A window stacked over the panel stays over the strip, visible on the
#    screen, and the strip is not restacked. It is an override-redirect window
#    here, as picture-in-picture and call windows of some toolkits, drag
#    icons, notifications and screen lockers are: openbox keeps the windows
#    it manages, always-on-top ones included, under override-redirect ones,
#    so on this desktop they never come above the strip in the first place.
#  - A window that raises itself whenever something is stacked above it
#    lives beside the strip without a fight: a small one, and a fullscreen
#    override-redirect one as screen lockers are (fewer than ten raises in
#    three seconds, its pixels over the panel).
#  - A panel that comes above the strip has the strip back over it within a
#    tick or so. With openbox a panel never does (nor does a restarted one),
#    so the window manager is ended first: the panel goes back to the root
#    window, where xdotool raises it over the strip.
# usage: stacking_desktop.sh PATH/TO/lumistrip PATH/TO/taskbar_probe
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
overlay=$(window_with_size lumistrip "$pw" "$ph")
sleep 0.5
above "$overlay" "$(frame "$panel")" || fail "the strip is not above the panel at start"

# colour X Y -> "r g b" of the screen there now
colour() { import -window root "$work/shot.png" && pixel "$work/shot.png" "$1" "$2"; }
# The default picture's dusk sky below the glass edge: bluish, nothing like
# the panel's green or the test windows' red.
strip_at() { local r g b; read -r r g b < <(colour "$1" $((py + 8))); [ "$b" -gt "$g" ] && [ "$b" -gt 60 ]; }
# The probe windows' own colour, #c04020.
window_at() { local r g b; read -r r g b < <(colour "$1" $((py + 8))); [ "$r" -gt 170 ] && [ "$g" -lt 90 ] && [ "$b" -lt 60 ]; }
strip_at 200 || fail "the strip does not show: $(colour 200 $((py + 8)))"

note "a window over the panel stays over the strip"
"$probe" restacks "$overlay" 2 >"$work/restacks-cover.txt" &
counter=$!
sleep 0.3  # listening
show_window cover $((px + 100)) $((py + 4)) 200 30 --override
cover=$shown
wait "$counter"
note "the strip while the window was shown: $(cat "$work/restacks-cover.txt")"
[ "$(cat "$work/restacks-cover.txt")" = "restacks 0" ] || fail "the strip was restacked: $(cat "$work/restacks-cover.txt")"
above "$cover" "$overlay" || fail "the strip went over the window"
window_at 200 || fail "the window over the panel does not show: $(colour 200 $((py + 8)))"
strip_at 600 || fail "the strip does not show beside the window: $(colour 600 $((py + 8)))"
end cover

note "a window that raises itself when covered: no fight"
show_window pushy $((px + 500)) $((py + 4)) 200 30 --override --stay-on-top
sleep 3
raised=$(grep -c '^raised' "$work/window-pushy.log" || true)
note "it raised itself $raised times in 3 s"
[ "$raised" -le 2 ] || fail "a fight over the top: the window raised itself $raised times in 3 s"
above "$shown" "$overlay" || fail "the strip is over the window"
window_at 600 || fail "the window does not show: $(colour 600 $((py + 8)))"
end pushy
kill -0 "$app_pid" || fail "the program ended"

note "a fullscreen override-redirect window that raises itself on every restack (a screen locker): no fight"
show_window locker 0 0 1280 800 --override --stay-on-top
locker=$shown
sleep 3
raised=$(grep -c '^raised' "$work/window-locker.log" || true)
note "it raised itself $raised times in 3 s"
[ "$raised" -lt 10 ] || fail "a fight over the top: the locker raised itself $raised times in 3 s"
above "$locker" "$overlay" || fail "the strip is over the locker"
# The composited screen: the locker's pixels over the panel's whole area.
window_at 200 || fail "the locker does not show over the panel: $(colour 200 $((py + 8)))"
window_at 1000 || fail "the locker does not show over the panel: $(colour 1000 $((py + 8)))"
end locker
wait_until 3 strip_at 200 || fail "the strip does not show after the locker went: $(colour 200 $((py + 8)))"
kill -0 "$app_pid" || fail "the program ended"

note "the panel comes above the strip (no window manager)"
kill "$(cat "$desktop_dir/openbox.pid")"
on_root() { [ "$(frame "$panel")" = "$panel" ]; }
wait_until 5 on_root || fail "the panel was not given back to the root window"
# openbox leaves its client list behind, empty; a desktop without a window
# manager has none, and then the panel is found among the root's windows.
xprop -root -remove _NET_CLIENT_LIST
xprop -root -remove _NET_CLIENT_LIST_STACKING
wait_until 5 window_with_size lumistrip "$pw" "$ph" || fail "no strip over the panel without a window manager"
overlay=$(window_with_size lumistrip "$pw" "$ph")
wait_until 2 above "$overlay" "$panel" || fail "the strip stays under the panel"
for i in 1 2 3; do
  "$probe" restacks "$overlay" 1.5 >"$work/restacks-$i.txt" &
  counter=$!
  sleep 0.3  # listening
  t0=$(ms)
  xdotool windowraise "$panel"
  within 1000 above "$overlay" "$panel" || fail "the strip stays under the raised panel"
  took=$(( $(ms) - t0 ))
  wait "$counter"
  note "raise $i: the strip is over the panel again after $took ms or less (polled), $(cat "$work/restacks-$i.txt")"
  [ "$(cat "$work/restacks-$i.txt")" = "restacks 1" ] || fail "the strip was not restacked once: $(cat "$work/restacks-$i.txt")"
done
read -r ox oy ow oh < <(geometry "$overlay")
[ "$ox $oy $ow $oh" = "$px $py $pw $ph" ] || fail "overlay at $ox,$oy ${ow}x$oh, panel at $px,$py ${pw}x$ph"
wait_until 2 strip_at 200 || fail "the strip does not show over the panel: $(colour 200 $((py + 8)))"
kill -0 "$app_pid" || fail "the program ended"
grep -q "Traceback\|Segmentation" "$work/app.log" && fail "the program complained: $(cat "$work/app.log")"
echo "1 passed, 0 failed"
