#!/usr/bin/env bash
# A desktop with a panel but no system tray (as vanilla GNOME, or i3 and
# bspwm without one): the program waits a few seconds for a tray, then opens
# its settings window on the System tab, which carries "Exit"; a second start
# opens it again once closed, and its Exit ends the program with status 0.
# usage: no_tray_desktop.sh PATH/TO/lumistrip
set -euo pipefail
app=$1
source "$(dirname "$0")/lib.sh"
export LUMISTRIP_TEST_PANEL_ITEMS=TC  # tasks and clock, no tray
start_desktop
"/tmp/lumistrip-x11-${LUMISTRIP_TEST_DISPLAY#:}/selowner" _NET_SYSTEM_TRAY_S0 && fail "the desktop has a tray"

export APPDATA=$work/appdata
t0=$(ms)
"$app" >"$work/app.log" 2>&1 &
app_pid=$!
wait_until 15 settings_window || fail "no settings window without a tray: $(cat "$work/app.log")"
note "the settings window opened $(( $(ms) - t0 )) ms after the start"
grep -q "No system tray" "$work/app.log" || fail "nothing said about the tray: $(cat "$work/app.log")"

# exit_button WINDOW -> "x y" of a point on the Exit button: below the System
# tab's three boxes, the first row whose left column shows the button's purple
# face (the rows between hold other controls, the Language box among them).
exit_button() {
  local wx wy ww wh
  read -r wx wy ww wh < <(geometry "$1")
  import -window root "$work/window.png"
  convert "$work/window.png" -crop "1x$((wh - 170))+$((wx + 40))+$((wy + 170))" +repage txt:- |
    awk '/#9F5DFF/ && !found { found = 1; split($1, at, "[,:]"); print at[2] }' |
    { read -r dy && echo "$((wx + 40)) $((wy + 170 + dy + 8))"; }
}
read -r bx by < <(exit_button "$(settings_window)") || fail "no Exit button on the System tab"

note "closed, then a second start opens it again, with Exit"
xdotool windowactivate --sync "$(settings_window)" key Escape
closed() { ! settings_window; }
wait_until 5 closed ||
  fail "the settings window did not close on Escape"
"$app" >"$work/second.log" 2>&1 || fail "the second start failed: $(cat "$work/second.log")"
wait_until 5 settings_window || fail "the second start did not open the settings window"
sleep 0.5
read -r bx by < <(exit_button "$(settings_window)") || fail "no Exit button in the reopened window"

note "Exit"
xdotool mousemove "$bx" "$by" click 1
wait_until 5 bash -c "! kill -0 $app_pid" || fail "the program did not end on Exit"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "exit status $status"
echo "1 passed, 0 failed"
