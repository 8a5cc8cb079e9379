#!/usr/bin/env bash
# The Debian package as a user meets it, on the headless test desktop:
# - lintian, Debian's package checker, has nothing to say about it (a tag
#   left on purpose is in the package's overrides file, with the reason);
# - apt-get installs it; `lumistrip` is on PATH, a link to the program in
#   /usr/lib/lumistrip; the menu entry and the AppStream data are valid, and
#   the entry's program and icon are found as a menu finds them; `man
#   lumistrip` shows its manual page; the copyright file is machine-readable;
# - `lumistrip` started from PATH with a fresh configuration folder lies over
#   the panel with its picture and its font;
# - "Start at login" (the sign-in switch in the settings window) writes an
#   autostart entry for the installed program, and the session's autostart
#   runner (openbox's) starts it from there;
# - `apt-get remove --purge` leaves none of the package's files; the user's
#   autostart entry stays (it is the user's), and the runner now skips it.
# The package is removed however the test ends; it refuses to start when a
# lumistrip package is already on the machine.
# usage: tests/package/deb_desktop.sh dist/lumistrip_<version>_<arch>.deb   (as root)
#   LUMISTRIP_TEST_DISPLAY  the display to use (default :99)
set -euo pipefail
deb=$(realpath "$1")
source "$(dirname "$0")/../e2e/lib.sh"
package=lumistrip
# openbox's runner of the XDG autostart entries, as an openbox session runs it at sign-in
autostart_runner=$(dpkg -L openbox 2>/dev/null | grep '/openbox-xdg-autostart$' || true)

# Known to dpkg in any state but "not installed" (configuration files left, half installed, ...).
on_machine() {
  local status
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) || return 1
  [ -n "$status" ] && [[ "$status" != *" not-installed" ]]
}
apt() { apt-get -y -q -o DPkg::Lock::Timeout=600 "$@"; }
# desktop-file-validate exits with 0 on warnings and on errors it calls "fatal
# in the future": a clean entry is one it has nothing to say about.
validate_entry() {
  local said
  said=$(desktop-file-validate "$1" 2>&1) && [ -z "$said" ] || fail "desktop-file-validate $1: $said"
}

# Checked before anything else, so that a package which was there stays.
on_machine && rm -rf "$work" && fail "a $package package is already on this machine; this test installs and removes its own (apt-get remove --purge $package)"
[ -x "$autostart_runner" ] || { rm -rf "$work"; fail "no openbox-xdg-autostart (scripts/setup.sh --test installs openbox)"; }

finish() {
  local status=$?
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  if on_machine; then
    note "removing the package"
    apt remove --purge "$package" >"$work/remove.log" 2>&1 || cat "$work/remove.log" >&2
    on_machine && echo "the $package package could not be removed" >&2 && status=1
  fi
  cleanup
  exit "$status"
}
# Before anything is installed. lintian warns when run by root, so it runs as
# nobody, on a copy that nobody can read. Overridden tags print nothing.
note "lintian $deb"
lintian_dir=$(mktemp -d)
cp "$deb" "$lintian_dir/"
chmod 755 "$lintian_dir" && chmod 644 "$lintian_dir/$(basename "$deb")"
said=$(cd "$lintian_dir" && runuser -u nobody -- lintian --fail-on error,warning "$(basename "$deb")" 2>&1) && lintian_status=0 || lintian_status=$?
rm -rf "$lintian_dir"
[ "$lintian_status" = 0 ] && [ -z "$said" ] || { rm -rf "$work"; fail "lintian (status $lintian_status): $said"; }

start_desktop
trap finish EXIT

# What the package holds, and which of those paths (shared folders such as
# /usr/share/icons/hicolor/48x48/apps) were there before it.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' | grep -v '^/\?$' >"$work/paths"
: >"$work/there-before"
while read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then
    [ -d "$path" ] && [ ! -L "$path" ] || fail "$path is on the machine already and is not a folder"
    echo "$path" >>"$work/there-before"
  fi
done <"$work/paths"

note "apt-get install $deb"
apt install "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "apt-get could not install the package"; }
on_machine || fail "the package is not installed after apt-get install"
note "Depends: $(dpkg-query -W -f='${Depends}' "$package")"
note "Recommends: $(dpkg-query -W -f='${Recommends}' "$package")"
# dpkg-shlibdeps found the linked libraries; libpulse, loaded at run time, is only recommended.
dpkg-query -W -f='${Depends}' "$package" | grep -q 'libqt5widgets5' || fail "Depends does not name Qt's widgets library"
dpkg-query -W -f='${Depends}' "$package" | grep -q 'libpulse' && fail "Depends names libpulse"
dpkg-query -W -f='${Recommends}' "$package" | grep -q 'libpulse0' || fail "libpulse0 is not recommended"

program=$(command -v lumistrip) || fail "lumistrip is not on PATH"
real_program=$(readlink -f "$program")
note "$program -> $real_program"
[ -L "$program" ] && [ "$real_program" = /usr/lib/lumistrip/lumistrip ] || fail "$program is not a link to /usr/lib/lumistrip/lumistrip"

note "the menu entry and the AppStream data"
mapfile -t entries < <(dpkg -L "$package" | grep '^/usr/share/applications/.*\.desktop$')
[ "${#entries[@]}" = 1 ] || fail "not one menu entry in the package: ${entries[*]}"
entry=${entries[0]}
id=$(basename "$entry" .desktop)
validate_entry "$entry"
metainfo=/usr/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate --no-net $metainfo"
# As a menu reads it: the name, a command that is found on PATH, an icon
# that the icon theme finds at each size the package brings.
read -r name exec icon < <(/usr/bin/python3 -c '
import sys
from xdg.DesktopEntry import DesktopEntry
e = DesktopEntry(sys.argv[1])
print(e.getName(), e.getExec(), e.getIcon())' "$entry")
note "$entry: Name=$name Exec=$exec Icon=$icon"
[ "$name" = Lumistrip ] || fail "the menu entry's name is $name"
[ "$(command -v "$exec")" = "$program" ] || fail "the menu entry's command $exec is not the installed lumistrip"
[ "$icon" = "$id" ] || fail "the icon $icon is not named after the id $id"
for size in 48 128 256; do
  found=$(/usr/bin/python3 -c '
import sys
from xdg.IconTheme import getIconPath
print(getIconPath(sys.argv[1], int(sys.argv[2]), extensions=["png"]) or "")' "$icon" "$size")
  [ "$found" = "/usr/share/icons/hicolor/${size}x$size/apps/$icon.png" ] || fail "the $size px icon was found at '$found'"
  [ "$(identify -format '%wx%h' "$found")" = "${size}x$size" ] || fail "$found is not $size px"
done
[ -s "/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon"
for doc in LICENSE THIRD-PARTY-NOTICES.txt copyright changelog.gz; do
  [ -s "/usr/share/doc/$package/$doc" ] || fail "no /usr/share/doc/$package/$doc"
done
# The machine-readable copyright: the program's licence and the font's.
head -1 "/usr/share/doc/$package/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  || fail "the copyright file is not in the machine-readable format"
for licence in GPL-3+ OFL-1.1; do
  grep -qx "License: $licence" "/usr/share/doc/$package/copyright" || fail "the copyright file has no $licence"
done

note "man lumistrip"
page=$(MANWIDTH=80 man lumistrip 2>"$work/man.err" | col -b) || fail "man lumistrip: $(cat "$work/man.err")"
[ ! -s "$work/man.err" ] || fail "man lumistrip said: $(cat "$work/man.err")"
for words in 'lumistrip - dress the taskbar' 'SIGTERM' 'XDG_CONFIG_HOME' 'APPDATA' 'lumistrip.lock' 'autostart/lumistrip.desktop'; do
  grep -qF -- "$words" <<<"$page" || fail "the manual page does not show '$words'"
done

note "lumistrip from PATH, with a fresh configuration folder"
export HOME=$work/home XDG_CONFIG_HOME=$work/config
# No system-wide autostart entries: the runner below sees only the user's.
export XDG_CONFIG_DIRS=$work/no-system-config
unset APPDATA
mkdir -p "$HOME" "$XDG_CONFIG_DIRS"
panel=$(xdotool search --class tint2 | head -1)
read -r px py pw ph < <(geometry "$panel")
import -window root "$work/before.png"
(cd "$HOME" && exec lumistrip) >"$work/app.log" 2>&1 &
app_pid=$!
wait_until 10 window_with_size lumistrip "$pw" "$ph" || fail "no overlay over the panel: $(cat "$work/app.log")"
overlay=$(window_with_size lumistrip "$pw" "$ph")
sleep 0.5
read -r ox oy ow oh < <(geometry "$overlay")
[ "$ox $oy $ow $oh" = "$px $py $pw $ph" ] || fail "overlay at $ox,$oy ${ow}x$oh, panel at $px,$py ${pw}x$ph"
import -window root "$work/after.png"
inside=$(differing_pixels "$work/before.png" "$work/after.png" "${pw}x$((ph - 5))+$px+$((py + 5))")
note "pixels changed over the panel: $inside of $((pw * (ph - 5)))"
[ "$inside" -gt $((pw * (ph - 5) * 9 / 10)) ] || fail "the picture does not show over the panel"
# The default picture, from /usr/lib/lumistrip/assets: a dusk sky, bluish at the top.
read -r r g b < <(pixel "$work/after.png" 300 $((py + 8)))
[ "$b" -gt "$g" ] || fail "unexpected colour $r $g $b over the panel"
grep -q "Bungee font loaded." "$work/app.log" || fail "the font was not loaded: $(cat "$work/app.log")"
[ -d "$XDG_CONFIG_HOME/Lumistrip" ] || fail "no configuration folder in XDG_CONFIG_HOME"

note "Start at login, from the settings window's System tab"
wait_until 5 tray_icon "$overlay" "$py" || fail "no tray icon in the panel"
icon_window=$(tray_icon "$overlay" "$py")
menu=$(open_tray_menu "$icon_window" "$overlay") || fail "the tray menu did not open"
xdotool key Up Up Return  # from the bottom: "Exit", then over the separator "Settings"
settings_window() {
  local w width height
  w=$(new_window "$overlay" "$icon_window" "$menu") || return 1
  read -r _ _ width height < <(geometry "$w")
  [ "$width" -gt 200 ] && [ "$height" -gt 150 ] && echo "$w"
}
wait_until 5 settings_window || fail "the settings window did not open"
read -r wx wy ww wh < <(geometry "$(settings_window)")
sleep 0.5
# Along the tab bar until the page below it has changed to the System tab's;
# its boxes stand in a column at the left: "Pet drawn for a dark panel", then
# "Start at login".
wanted=3; grep -q "Audio visualizer will be disabled" "$work/app.log" && wanted=2
page=0 last=""
for x in $(seq $((wx + 15)) 12 $((wx + ww - 10))); do
  xdotool mousemove "$x" $((wy + 50)) click 1
  sleep 0.3
  import -window root "$work/root.png"
  now=$(convert "$work/root.png" -crop "${ww}x$((wh - 80))+$wx+$((wy + 80))" +repage rgb:- | md5sum)
  [ -z "$last" ] && last=$now && continue
  [ "$now" = "$last" ] && continue
  last=$now
  page=$((page + 1))
  [ "$page" = "$wanted" ] && break
done
[ "$page" = "$wanted" ] || fail "found $page tabs after the first, not the System tab"
xdotool mousemove $((wx + 33)) $((wy + 138)) click 1
autostart=$XDG_CONFIG_HOME/autostart/lumistrip.desktop
wait_until 5 test -s "$autostart" || fail "no autostart entry at $autostart"
wait_until 5 grep -q '"start_with_windows": true' "$XDG_CONFIG_HOME/Lumistrip/config.json" || fail "the switch did not reach the file"
cat "$autostart"
validate_entry "$autostart"
grep -qx "Exec=\"$real_program\"" "$autostart" || fail "the entry's Exec is not the installed program $real_program"
grep -qx "TryExec=$real_program" "$autostart" || fail "the entry's TryExec is not the installed program $real_program"
xdotool key Escape

note "Exit"
menu=$(open_tray_menu "$icon_window" "$overlay") || fail "the tray menu did not open"
xdotool key Up Return
wait_until 5 bash -c "! kill -0 $app_pid" || fail "the program did not end after Exit"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "exit status $status"

note "sign-in: the session's autostart runner starts the installed program from the entry"
"$autostart_runner" --list >"$work/list.txt"
cat "$work/list.txt"
grep -qx '\[\*\] Lumistrip' "$work/list.txt" || fail "the runner would not start the entry"
window_with_size lumistrip "$pw" "$ph" >/dev/null && fail "an overlay is there before the runner ran"
"$autostart_runner" >"$work/runner.log" 2>&1 || fail "the autostart runner failed: $(cat "$work/runner.log")"
wait_until 10 window_with_size lumistrip "$pw" "$ph" || fail "the runner did not start the program"
overlay=$(window_with_size lumistrip "$pw" "$ph")
app_pid=$(xdotool getwindowpid "$overlay") || fail "no process id on the overlay"
[ "$(readlink "/proc/$app_pid/exe")" = "$real_program" ] || fail "the runner started $(readlink "/proc/$app_pid/exe")"
wait_until 5 tray_icon "$overlay" "$py" || fail "no tray icon in the panel"
icon_window=$(tray_icon "$overlay" "$py")
open_tray_menu "$icon_window" "$overlay" >/dev/null || fail "the tray menu did not open"
xdotool key Up Return
# Not our child: once ended it may stay a zombie that nobody reaps.
ended() { [ ! -e "/proc/$1" ] || grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null; }
wait_until 5 ended "$app_pid" || fail "the program started at sign-in did not end after Exit"
app_pid=""

note "apt-get remove --purge"
apt remove --purge "$package" >"$work/remove.log" 2>&1 || { cat "$work/remove.log" >&2; fail "apt-get could not remove the package"; }
on_machine && fail "the package is still known to dpkg after purging"
left=0
while read -r path; do
  if grep -qxF "$path" "$work/there-before"; then
    [ -d "$path" ] || { echo "gone: $path, which was there before" >&2; left=1; }
  elif [ -e "$path" ] || [ -L "$path" ]; then
    echo "left behind: $path" >&2
    left=1
  fi
done <"$work/paths"
[ "$left" = 0 ] || fail "the removal did not leave the machine as it was"
command -v lumistrip >/dev/null && fail "lumistrip is still on PATH"

note "the user's autostart entry stays, and the session skips it"
[ -s "$autostart" ] || fail "the user's autostart entry went with the package"
"$autostart_runner" --list >"$work/list.txt"
cat "$work/list.txt"
grep -qx '\[ \] Lumistrip' "$work/list.txt" || fail "the runner would still start the entry"
grep -qF "Excluded by: TryExec ($real_program)" "$work/list.txt" || fail "the entry is not skipped for its missing program"
echo "1 passed, 0 failed"
