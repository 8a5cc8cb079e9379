#!/usr/bin/env bash
# The real Windows program, unpacked from the portable zip, on wine's shell
# desktop (its taskbar Shell_TrayWnd along the bottom of a 1920x1080 screen),
# looked at from outside: Win32 queries through wine_probe.exe, the registry
# through `wine reg query`, and screenshots of the X display.
# usage: program_wine.sh ZIP PROBE_EXE
# Expects what scripts/test-windows.sh sets up: WINEPREFIX (a fresh prefix),
# DISPLAY (Xvfb with the shell desktop), wine's services running.
#   LUMISTRIP_E2E_SHOTS  a folder to copy the settings window's screenshot into
set -euo pipefail
zip=$1 probe=$2
work=$(mktemp -d /tmp/lumistrip-wine-e2e.XXXXXX)
pulse_dir=$work/pulse
source "$(dirname "$0")/lib.sh"
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  LUMISTRIP_PULSE_DIR=$pulse_dir "$(dirname "$0")/../../scripts/env/pulse.sh" stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

reg_value() {  # reg_value KEY NAME -> the data, or nothing
  wine reg query "$1" /v "$2" 2>/dev/null </dev/null | tr -d '\r' | awk -v n="$2" '$1 == n { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}
pixel() {  # pixel IMAGE X Y -> "r g b"
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]\n" info:
}
overlay_shown() { probe overlay lumistrip.exe >/dev/null; }
overlay_gone() { ! overlay_shown; }
running() { kill -0 "$app_pid" 2>/dev/null; }

theme_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
appdata=$(windows_folder APPDATA)
config=$appdata/Lumistrip/config.json

# A folder with a space in its name: the Run value must quote the path.
mkdir -p "$work/Portable Apps"
unzip -q "$zip" -d "$work/Portable Apps"
program=$(find "$work/Portable Apps" -name lumistrip.exe | head -1)
[ -n "$program" ] || fail "no lumistrip.exe in $zip"


# Waits for the program to end after "Exit"; it must end with status 0.
expect_clean_exit() {
  wait_until 10 bash -c "! kill -0 $app_pid" || fail "the program was still running 10 s after Exit"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" = 0 ] || fail "exit status $status"
}

# Wine's taskbar draws the notification icons itself, from its right end,
# with no window of their own; the only one here is the program's. The
# overlay lets the right click through to it, and the menu opens: a new
# window of the program appears.
tray_icon_centre() { echo "$((tr - 10)) $(( (tt + tb) / 2 ))"; }
open_menu() {
  local before x y
  before=$(probe windows lumistrip.exe | wc -l)
  read -r x y < <(tray_icon_centre) || fail "no tray icon"
  xdotool mousemove "$x" "$y" click 3
  wait_until 5 bash -c "[ \$(wine '$probe' windows lumistrip.exe 2>/dev/null | wc -l) -gt $before ]" ||
    fail "the tray menu did not open"
  sleep 0.5
}

note "first start, no configuration file"
start_program "$program"
# Wine's shell desktop, with its taskbar, lives while a program does.
read -r tl tt tr tb < <(probe taskbar) || fail "no taskbar on the shell desktop"
note "taskbar at ($tl,$tt)-($tr,$tb)"
sleep 2
running || fail "the program ended: $(cat "$work/app.log")"
[ ! -e "$config" ] || fail "a configuration file was written at start"
read -r ol ot or ob topmost < <(probe overlay lumistrip.exe)
note "overlay at ($ol,$ot)-($or,$ob), topmost $topmost"
[ "$ol $ot $or $ob" = "$tl $tt $tr $tb" ] || fail "the overlay does not cover the taskbar"
[ "$topmost" = 1 ] || fail "the overlay is not topmost"
[ "$(reg_value "$theme_key" AppsUseLightTheme)" = 0x0 ] || fail "the apps theme was not forced dark"
[ "$(reg_value "$theme_key" SystemUsesLightTheme)" = 0x0 ] || fail "the system theme was not forced dark"

note "the menu: Exit, its last entry"
open_menu
xdotool key Up Return
expect_clean_exit
[ ! -e "$config" ] || fail "Exit wrote a configuration file"
# There were no theme values before the start: the saved ones read as light.
[ "$(reg_value "$theme_key" AppsUseLightTheme)" = 0x1 ] || fail "Exit did not write the apps theme back"
[ "$(reg_value "$theme_key" SystemUsesLightTheme)" = 0x1 ] || fail "Exit did not write the system theme back"

note "second start: a magenta picture, stretched, no glass edge"
convert -size 64x16 xc:'#ff00ff' "$work/magenta.png"
mkdir -p "$(dirname "$config")"
cat >"$config" <<JSON
{"file_path": "$(winepath -w "$work/magenta.png" | sed 's/\\/\\\\/g')", "display_mode": "Stretch",
 "enable_glass_effect": false, "opacity": 1.0, "force_dark_mode": false}
JSON
start_program "$program"
sleep 2
import -window root "$work/strip.png"
for x in $((tl + 5)) $(( (tl + tr) / 2 )) $((tr - 5)); do
  for y in $((tt + 2)) $((tb - 2)); do
    read -r r g b < <(pixel "$work/strip.png" "$x" "$y")
    [ "$r" -ge 240 ] && [ "$g" -le 15 ] && [ "$b" -ge 240 ] || fail "pixel ($x,$y) is $r $g $b, not the picture's magenta"
  done
done
note "the picture covers the taskbar"

note "Enable Overlay off and on"
open_menu
xdotool key Down Return
wait_until 5 overlay_gone || fail "the overlay stayed after Enable Overlay was unchecked"
grep -q '"overlay_enabled": false' "$config" || fail "the pick did not reach the file"
# With the strip gone the tray icon shows: the program's picture, not the
# taskbar's plain face, at the right end.
sleep 0.5
import -window root "$work/bare.png"
read -r x y < <(tray_icon_centre)
convert "$work/bare.png" -crop "16x16+$((x - 8))+$((y - 8))" +repage "$work/icon.png"
colours=$(convert "$work/icon.png" -format "%k" info:)
note "tray icon at $x,$y: $colours colours"
[ "$colours" -ge 8 ] || fail "no tray icon in the notification area"
[ -n "${LUMISTRIP_E2E_SHOTS:-}" ] && convert "$work/bare.png" -crop "400x40+$((tr - 400))+$((tt - 20))" +repage "$LUMISTRIP_E2E_SHOTS/tray-wine.png"
open_menu
xdotool key Down Return
wait_until 5 overlay_shown || fail "the overlay did not come back"

note "Settings"
windows_before=$(probe windows lumistrip.exe | wc -l)
open_menu
xdotool key Up Up Return  # above the separator under "Settings" sits "Exit"
settings_window() {
  probe windows lumistrip.exe | awk '{ if ($4 - $2 > 300 && $5 - $3 > 200) { print $2, $3, $4, $5; exit } }' | grep .
}
wait_until 10 settings_window || fail "the settings window did not open"
read -r sl st sr sb < <(settings_window)
sleep 1
import -window root "$work/root.png"
convert "$work/root.png" -crop "$((sr - sl))x$((sb - st))+$sl+$st" +repage "$work/settings.png"
[ -n "${LUMISTRIP_E2E_SHOTS:-}" ] && cp "$work/settings.png" "$LUMISTRIP_E2E_SHOTS/settings-wine.png"
note "settings window at ($sl,$st)-($sr,$sb)"

note "Start with Windows, from the System tab"
# The tabs are found by clicking along the tab bar until the page below it
# has changed to the wanted one. On the System page the boxes stand in a
# column at the window's left, 39 px apart: "Force dark taskbar", then
# "Start with Windows".
wanted=3; grep -q "Audio visualizer will be disabled" "$work/app.log" && wanted=2
page=0 last=""
for x in $(seq $((sl + 15)) 12 $((sr - 10))); do
  xdotool mousemove "$x" $((st + 65)) click 1
  sleep 0.3
  import -window root "$work/root.png"
  now=$(convert "$work/root.png" -crop "$((sr - sl))x$((sb - st - 100))+$sl+$((st + 100))" +repage rgb:- | md5sum)
  [ -z "$last" ] && last=$now && continue
  [ "$now" = "$last" ] && continue
  last=$now
  page=$((page + 1))
  [ "$page" = "$wanted" ] && break
done
[ "$page" = "$wanted" ] || fail "found $page tabs after the first, not the System tab"
xdotool mousemove $((sl + 33)) $((st + 174)) click 1
windows_program=$(winepath -w "$program")
wait_until 5 wine reg query "$run_key" /v Lumistrip ||
  fail "no Run value after Start with Windows"
run=$(reg_value "$run_key" Lumistrip)
note "Run value: $run"
# The quoted program first; the quoted argument 0 follows.
[[ "$run" == "\"$windows_program\" "* ]] || fail "the Run value does not start with the quoted path of the running program"
grep -q '"start_with_windows": true' "$config" || fail "the pick did not reach the file"
xdotool key Escape

note "the visualizer, with a PulseAudio null sink playing a 1 kHz tone as wine's output"
LUMISTRIP_PULSE_DIR=$pulse_dir "$(dirname "$0")/../../scripts/env/pulse.sh" start 1000
export PULSE_SERVER=unix:$pulse_dir/pulse/native
# The sound server came after the program: a fresh start finds it.
open_menu
xdotool key Up Return
expect_clean_exit
start_program "$program"
open_menu
xdotool key Down Down Return  # "Enable Overlay", then "Enable Visualizer"
wait_until 5 grep -q '"viz_enabled": true' "$config" || fail "the pick did not reach the file"
sleep 3
running || fail "the program ended with the visualizer on: $(cat "$work/app.log")"
# Wine 8 plays through the sound server, but has no loopback capture: its
# Core Audio opens the loopback stream and then refuses it a capture client.
# The program says so in one line and runs on.
said=$(grep -E "Audio processing error|Could not find loopback device" "$work/app.log" | tr -d "\r" || true)
note "the visualizer said: $said"
expected="Audio processing error: Core Audio: IAudioClient::GetService(IAudioCaptureClient) failed (0x88890003 AUDCLNT_E_WRONG_ENDPOINT_TYPE)"
[ "$said" = "$expected" ] || fail "not the one line of wine's refusal: $said"

note "a second start hands over: the running copy opens its settings window"
status=0
(cd "$work" && wine "$program" >"$work/second.log" 2>&1 </dev/null) || status=$?
[ "$status" = 0 ] || fail "the second start ended with status $status: $(cat "$work/second.log")"
wait_until 10 settings_window || fail "the running copy did not open its settings window"
running || fail "the first copy ended"

note "Exit"
open_menu
xdotool key Up Return
expect_clean_exit
sleep 1
[ -z "$(probe pid lumistrip.exe)" ] || fail "a lumistrip.exe process is left"
echo "1 passed, 0 failed"
