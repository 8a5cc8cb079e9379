#!/usr/bin/env bash
# How the real program starts and ends on a real desktop, beyond the tray's
# "Exit":
# - one copy: a second start hands over to the running one, which opens its
#   settings window, and ends with status 0 within a second; no second strip;
# - a copy killed while forcing the dark theme leaves the user's values kept,
#   and the next run gives them back when it ends through SIGTERM (as a
#   session or service manager ends a program);
# - the scale is the desktop's: with no Xft.dpi (the Xvfb screen's physical
#   size says 100 DPI) the settings window has the size it has at Xft.dpi 96,
#   and at Xft.dpi 144 one and a half times that.
# usage: lifecycle_desktop.sh PATH/TO/lumistrip
set -euo pipefail
app=$1
source "$(dirname "$0")/lib.sh"
start_desktop

panel=$(xdotool search --class tint2 | head -1)
read -r px py pw ph < <(geometry "$panel")
export APPDATA=$work/appdata
mkdir -p "$APPDATA/Lumistrip"
# The dark box ticked: this desktop's own look (light) would leave it off.
printf '{"force_dark_mode": true}\n' >"$APPDATA/Lumistrip/config.json"
store=$APPDATA/Lumistrip/registry.txt
# theme [kept] -> "apps/system" from the theme key, or from the kept copy
theme() {
  awk -F'\t' -v kept="${1:-}" '$1 == "number" && (kept == "" ? index($2, "Personalize") : index($2, "OriginalTheme")) {
      if ($3 == "AppsUseLightTheme") a = $4; if ($3 == "SystemUsesLightTheme") s = $4 }
    END { print a "/" s }' "$store" 2>/dev/null
}
overlays() {
  local n=0 w
  for w in $(visible_windows lumistrip); do
    read -r _ _ ww hh < <(geometry "$w")
    [ "$ww" = "$pw" ] && [ "$hh" = "$ph" ] && n=$((n + 1))
  done
  echo "$n"
}
start_first() {
  "$app" >"$work/first.log" 2>&1 &
  app_pid=$!
  wait_until 10 window_with_size lumistrip "$pw" "$ph" || fail "no overlay window of the panel's size"
  sleep 0.5
}
# second_start: checks the hand-over; sets sw and sh to the settings window's
# width and height
second_start() {
  local t0 status=0
  t0=$(ms)
  "$app" >"$work/second.log" 2>&1 || status=$?
  local took=$(( $(ms) - t0 ))
  note "second start ended with $status after $took ms: $(tr '\n' ' ' <"$work/second.log")"
  [ "$status" -eq 0 ] || fail "the second start ended with status $status"
  [ "$took" -lt 3000 ] || fail "the second start took $took ms to hand over"
  wait_until 5 settings_window || fail "the running copy did not open its settings window"
  sleep 0.5
  kill -0 "$app_pid" || fail "the first copy ended"
  [ "$(overlays)" = 1 ] || fail "$(overlays) strips over the panel"
  read -r _ _ sw sh < <(geometry "$(settings_window)")
}
# end_with SIGNAL: sets status to the program's exit status
end_with() {
  status=0
  kill "-$1" "$app_pid"
  wait_until 5 bash -c "! kill -0 $app_pid" || fail "the program did not end on SIG$1"
  wait "$app_pid" || status=$?
  app_pid=""
}

note "one copy; the second start opens the first's settings window"
xrdb -remove 2>/dev/null || true
start_first
[ "$(theme)" = "0/0" ] || fail "dark was not forced at start: $(theme)"
[ "$(theme kept)" = "1/1" ] || fail "the user's values were not kept: $(theme kept)"
second_start
w_none=$sw h_none=$sh
note "settings window with no Xft.dpi: ${w_none}x$h_none"

note "killed while forcing dark: the values stay dark, the user's stay kept"
kill -KILL "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
[ "$(theme)" = "0/0" ] || fail "theme after the kill: $(theme)"
[ "$(theme kept)" = "1/1" ] || fail "kept copy after the kill: $(theme kept)"

note "the next run, ended by SIGTERM, gives the user's values back"
start_first
[ "$(theme)" = "0/0" ] || fail "dark was not forced at the next start: $(theme)"
end_with TERM
[ "$status" -eq 0 ] || fail "SIGTERM ended the program with status $status"
[ "$(theme)" = "1/1" ] || fail "SIGTERM did not give the theme back: $(theme)"
[ "$(theme kept)" = "/" ] || fail "the kept copy is still there: $(theme kept)"

note "the scale is the desktop's own"
echo "Xft.dpi: 96" | xrdb -merge
start_first
second_start
w96=$sw h96=$sh
end_with TERM
note "settings window at Xft.dpi 96: ${w96}x$h96"
[ "$w_none $h_none" = "$w96 $h96" ] ||
  fail "with no Xft.dpi the window is ${w_none}x$h_none, at 96 DPI ${w96}x$h96: scaled by the screen's physical size"
echo "Xft.dpi: 144" | xrdb -merge
start_first
second_start
w144=$sw h144=$sh
end_with TERM
note "settings window at Xft.dpi 144: ${w144}x$h144"
# One and a half times, give or take what rounding text to pixels does.
[ $((w144 * 100)) -ge $((w96 * 147)) ] && [ $((w144 * 100)) -le $((w96 * 153)) ] ||
  fail "at 144 DPI the window is $w144 wide, at 96 DPI $w96"
xrdb -remove
echo "1 passed, 0 failed"
