#!/usr/bin/env bash
# The program started in a German session (LANG=de_DE.UTF-8, nothing chosen in
# its settings) speaks German: its tray menu, read off the screen, says
# "Einstellungen" and "Beenden", and "Beenden" ends it. Its standard output,
# which is for logs, stays English.
# usage: language_desktop.sh PATH/TO/lumistrip
set -euo pipefail
app=$1
source "$(dirname "$0")/lib.sh"
start_desktop

panel=$(xdotool search --class tint2 | head -1)
read -r px py pw ph < <(geometry "$panel")
export APPDATA=$work/appdata
unset LC_ALL LC_MESSAGES LANGUAGE
LANG=de_DE.UTF-8 "$app" >"$work/app.log" 2>&1 &
app_pid=$!

wait_until 10 window_with_size lumistrip "$pw" "$ph" || fail "no overlay window of the panel's size"
overlay=$(window_with_size lumistrip "$pw" "$ph")
wait_until 5 tray_icon "$overlay" "$py" || fail "no tray icon in the panel"
icon=$(tray_icon "$overlay" "$py")
menu=$(open_tray_menu "$icon" "$overlay") || fail "the tray menu did not open"
read -r mx my mw mh < <(geometry "$menu")
note "menu at $mx,$my ${mw}x$mh"
import -window root "$work/screen.png"
# Light letters on the dark menu: made dark on white and enlarged for the
# reader, as a page would be.
convert "$work/screen.png" -crop "${mw}x${mh}+${mx}+${my}" +repage -colorspace Gray -negate \
  -resize 400% -threshold 55% "$work/menu.png"
tesseract "$work/menu.png" "$work/menu" -l deu --psm 6 >/dev/null 2>&1 || fail "tesseract could not read the menu"
read_text=$(tr '\n' ' ' <"$work/menu.txt")
note "read: $read_text"
[ -n "${LUMISTRIP_E2E_SHOTS:-}" ] && cp "$work/screen.png" "$LUMISTRIP_E2E_SHOTS/tray-menu-de.png"
for entry in Einstellungen Beenden; do
  grep -qi "$entry" "$work/menu.txt" || fail "no '$entry' in the menu (read: $read_text)"
done

note "Beenden"
xdotool mousemove $((mx + mw / 2)) $((my + mh - 12)) click 1
wait_until 5 bash -c "! kill -0 $app_pid" || fail "the program did not end after Beenden"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "^Bungee font loaded.$" "$work/app.log" || fail "standard output is not English: $(cat "$work/app.log")"
echo "1 passed, 0 failed"
