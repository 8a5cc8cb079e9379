#!/usr/bin/env bash
# The real program on a real desktop: the overlay covers exactly the panel and
# shows the default picture through the compositor, clicks pass through it to
# the panel, the tray icon and its menu work, and "Exit" ends the program with
# status 0 without writing a configuration file.
# usage: overlay_desktop.sh PATH/TO/lumistrip
set -euo pipefail
app=$1
source "$(dirname "$0")/lib.sh"
start_desktop

panel=$(xdotool search --class tint2 | head -1)
read -r px py pw ph < <(geometry "$panel")
note "panel at $px,$py ${pw}x$ph"
import -window root "$work/before.png"

export APPDATA=$work/appdata
# The theme values, kept in the registry's stand-in beside the configuration.
theme() { awk -F'\t' '$1 == "number" && $3 == "AppsUseLightTheme" { a = $4 } $1 == "number" && $3 == "SystemUsesLightTheme" { s = $4 } END { print a "/" s }' "$APPDATA/Lumistrip/registry.txt" 2>/dev/null; }
"$app" >"$work/app.log" 2>&1 &
app_pid=$!

wait_until 10 window_with_size lumistrip "$pw" "$ph" || fail "no overlay window of the panel's size"
overlay=$(window_with_size lumistrip "$pw" "$ph")
sleep 0.5
read -r ox oy ow oh < <(geometry "$overlay")
[ "$ox $oy $ow $oh" = "$px $py $pw $ph" ] || fail "overlay at $ox,$oy ${ow}x$oh, panel at $px,$py ${pw}x$ph"
xwininfo -id "$overlay" | grep -q "Override Redirect State: yes" || fail "overlay is managed by the window manager"
# A new configuration's dark box follows the desktop's look: light here.
[ -z "$(theme | tr -d /)" ] || fail "a light desktop's new configuration forced the dark theme: $(theme)"

import -window root "$work/after.png"
inside=$(differing_pixels "$work/before.png" "$work/after.png" "${pw}x$((ph - 5))+$px+$((py + 5))")
above=$(differing_pixels "$work/before.png" "$work/after.png" "${pw}x$((py - 1))+0+0")
note "pixels changed over the panel: $inside of $((pw * (ph - 5))); above it: $above"
[ "$inside" -gt $((pw * (ph - 5) * 9 / 10)) ] || fail "the picture does not show over the panel"
[ "$above" -lt 50 ] || fail "the overlay paints outside the panel"
# The default picture is a dusk sky: bluish at the top, nothing like the panel's green.
read -r r g b < <(pixel "$work/after.png" 300 $((py + 8)))
[ "$b" -gt "$g" ] || fail "unexpected colour $r $g $b over the panel"

note "a click over the overlay reaches the panel"
xmessage -geometry +300+300 "click-through target" >/dev/null 2>&1 &
target_pid=$!
wait_until 5 xdotool search --name '^xmessage$' || fail "no test window"
target=$(xdotool search --name '^xmessage$' | head -1)
sleep 0.5
hidden() { xwininfo -id "$target" | grep -q "IsUnMapped"; }
# Its task button is the panel's first; a click iconifies the active window
# (a second click covers the case where the first only activated it).
for _ in 1 2; do
  hidden && break
  xdotool mousemove $((px + 60)) $((py + ph / 2)) click 1
  wait_until 2 hidden || true
done
hidden || fail "the click did not reach the panel's task button"
kill "$target_pid" 2>/dev/null || true

note "tray icon and menu"
wait_until 5 tray_icon "$overlay" "$py" || fail "no tray icon in the panel"
icon=$(tray_icon "$overlay" "$py")
read -r tx ty tw th < <(geometry "$icon")
note "tray icon at $tx,$ty ${tw}x$th"
menu=$(open_tray_menu "$icon" "$overlay") || fail "the tray menu did not open"
read -r mx my mw mh < <(geometry "$menu")
note "menu at $mx,$my ${mw}x$mh"
import -window root "$work/menu.png"
[ -n "${LUMISTRIP_E2E_SHOTS:-}" ] && cp "$work/menu.png" "$LUMISTRIP_E2E_SHOTS/tray-menu.png"
# Three entries and a separator: about three rows of text.
[ "$mh" -ge 60 ] && [ "$mh" -le 200 ] || fail "menu height $mh does not fit its entries"

note "Exit"
xdotool mousemove $((mx + mw / 2)) $((my + mh - 12)) click 1
wait_until 5 bash -c "! kill -0 $app_pid" || fail "the program did not end after Exit"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "exit status $status"
[ ! -e "$APPDATA/Lumistrip/config.json" ] || fail "Exit wrote a configuration file"
[ -d "$APPDATA/Lumistrip" ] || fail "the configuration folder was not created at start"
# Nothing forced, nothing to write back.
[ -z "$(theme | tr -d /)" ] || fail "Exit wrote theme values: $(theme)"
echo "1 passed, 0 failed"
