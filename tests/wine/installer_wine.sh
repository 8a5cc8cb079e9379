#!/usr/bin/env bash
# The Windows installer's round trip under wine, with the program running:
# first, over a window of the program's close-target class that ignores
# WM_CLOSE, a silent install gives up after its wait and writes nothing; then
# a silent per-user install; the installed program starts, lays its overlay
# on the taskbar and shows a JPEG picture through the packaged reader; the
# same installer run again while it runs closes it through its own Exit (the
# forced theme is written back) and lays down the new files; then, with the
# program running again, the uninstaller closes it the same way and removes
# every installed file, the Start-menu entry, its registration and the Run
# value, and keeps the user's configuration.
# usage: installer_wine.sh SETUP_EXE ZIP PROBE_EXE
# Expects what scripts/test-windows.sh sets up: WINEPREFIX, DISPLAY with the
# shell desktop, wine's services running.
set -euo pipefail
setup=$1 zip=$2 probe=$3
work=$(mktemp -d /tmp/lumistrip-wine-setup.XXXXXX)
source "$(dirname "$0")/lib.sh"
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
has_value() { wine reg query "$1" /v "$2" >/dev/null 2>&1 </dev/null; }
has_key() { wine reg query "$1" >/dev/null 2>&1 </dev/null; }
reg_value() {  # reg_value KEY NAME -> the data, or nothing
  wine reg query "$1" /v "$2" 2>/dev/null </dev/null | tr -d '\r' | awk -v n="$2" '$1 == n { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}

run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumistrip'
pixel() {  # pixel IMAGE X Y -> "r g b"
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]\n" info:
}

theme_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
install_dir=$(windows_folder LOCALAPPDATA)/Programs/Lumistrip
shortcut=$(windows_folder APPDATA)/Microsoft/Windows/Start\ Menu/Programs/Lumistrip.lnk
config_dir=$(windows_folder APPDATA)/Lumistrip

# The user's theme is light; the program forces dark while it runs, and only
# its Exit writes light back (a killed program leaves dark).
set_light_theme() {
  for v in AppsUseLightTheme SystemUsesLightTheme; do
    wine reg add "$theme_key" /v "$v" /t REG_DWORD /d 1 /f >/dev/null 2>&1 </dev/null
  done
}
theme_is() {  # theme_is 0x0|0x1
  [ "$(reg_value "$theme_key" AppsUseLightTheme)" = "$1" ] && [ "$(reg_value "$theme_key" SystemUsesLightTheme)" = "$1" ]
}
start_installed() {
  start_program "$install_dir/lumistrip.exe"
  wait_until 10 theme_is 0x0 || fail "the installed program did not force the dark theme"
}
# After an installer or uninstaller that closed the program: it ended with
# status 0, through Exit.
expect_closed_through_exit() {
  wait_until 10 bash -c "! kill -0 $app_pid" || fail "the program still runs after the $1"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" = 0 ] || fail "the program ended with status $status during the $1"
  [ -z "$(probe pid lumistrip.exe)" ] || fail "a lumistrip.exe process is left after the $1"
  theme_is 0x1 || fail "the theme was not written back: the program did not end through its Exit"
}

# What an earlier test left in the prefix is not this test's.
rm -rf "$config_dir"
set_light_theme

note "a program that does not end when asked: the silent installer gives up and writes nothing"
stubborn_log=$work/stubborn.log
wine "$probe" stubborn 40 >"$stubborn_log" 2>/dev/null </dev/null &
stubborn_pid=$!
wait_until 20 grep -q ready "$stubborn_log" || fail "the stubborn window did not come up"
started=$(date +%s)
status=0
wine "$setup" /S </dev/null >/dev/null 2>&1 || status=$?
waited=$(( $(date +%s) - started ))
kill "$stubborn_pid" 2>/dev/null || true
wait "$stubborn_pid" 2>/dev/null || true
note "the installer ended with status $status after $waited s"
[ "$status" != 0 ] || fail "the installer went on over a program that did not end"
[ ! -e "$install_dir" ] || fail "the installer wrote files over a program that did not end"
[ "$waited" -ge 7 ] && [ "$waited" -le 30 ] || fail "the installer waited $waited s, not its 8 s"

note "silent install"
wine "$setup" /S </dev/null >/dev/null 2>&1 || fail "the installer failed"
[ -f "$install_dir/lumistrip.exe" ] || fail "no $install_dir/lumistrip.exe"
for f in Qt5Core.dll platforms/qwindows.dll imageformats/qgif.dll imageformats/qjpeg.dll assets/cats.gif pets \
         icon.png Uninstall.exe licenses/THIRD-PARTY-NOTICES.txt translations/qtbase_de.qm; do
  [ -e "$install_dir/$f" ] || fail "not installed: $f"
done
[ -f "$shortcut" ] || fail "no Start-menu entry"
has_key "$uninstall_key" || fail "no Uninstall registration under the current user"
note "$(find "$install_dir" -type f | wc -l) files in $install_dir"
# The program's manifest declares Windows 10/11, 8.1, 8 and 7, and leaves
# DPI awareness to Qt.
manifest=$(probe manifest "$(winepath -w "$install_dir/lumistrip.exe")") || fail "no manifest in lumistrip.exe"
for id in 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a 1f676c76-80e1-4239-95bb-83d0f6d0da78 \
          4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 35138b9a-5d96-4fbd-8e2d-a2440225f93a; do
  grep -q "<supportedOS Id=\"{$id}\"/>" <<<"$manifest" || fail "the manifest lacks the supportedOS entry $id"
done
grep -qi dpiaware <<<"$manifest" && fail "the manifest sets DPI awareness"

note "the installed program, with an orange JPEG stretched over the taskbar"
convert -size 64x16 xc:'#ff8000' -quality 95 "$work/orange.jpg"
mkdir -p "$config_dir"
cat >"$config_dir/config.json" <<JSON
{"file_path": "$(winepath -w "$work/orange.jpg" | sed 's/\\/\\\\/g')", "display_mode": "Stretch",
 "enable_glass_effect": false, "opacity": 1.0}
JSON
start_installed
read -r ol ot or ob _ < <(probe overlay lumistrip.exe)
# Wine's shell desktop, with its taskbar, lives while a program does.
[ "$ol $ot $or $ob" = "$(probe taskbar)" ] || fail "the overlay does not cover the taskbar"
note "overlay on the taskbar at ($ol,$ot)-($or,$ob)"
sleep 2
import -window root "$work/strip.png"
for x in $((ol + 5)) $(( (ol + or) / 2 )) $((or - 5)); do
  read -r r g b < <(pixel "$work/strip.png" "$x" $(( (ot + ob) / 2 )))
  [ "$r" -ge 240 ] && [ "$g" -ge 112 ] && [ "$g" -le 144 ] && [ "$b" -le 15 ] ||
    fail "pixel ($x) is $r $g $b, not the JPEG's orange"
done
note "the JPEG covers the taskbar"

note "the installer again, silent, over the running program"
# A file of the older install, to be replaced.
echo old >"$install_dir/licenses/THIRD-PARTY-NOTICES.txt"
wine "$setup" /S </dev/null >/dev/null 2>&1 || fail "the installer over the running program failed"
expect_closed_through_exit installer
mkdir "$work/zip"
unzip -q "$zip" -d "$work/zip"
packaged=$(dirname "$(find "$work/zip" -name lumistrip.exe | head -1)")
diff -r -x Uninstall.exe "$packaged" "$install_dir" >"$work/diff" || fail "the installed files are not the new ones: $(head "$work/diff")"
note "closed through Exit; every installed file is the new one"

note "silent uninstall, with the program running"
set_light_theme
start_installed
# A Run value as "Start with Windows" writes it.
wine reg add "$run_key" /v Lumistrip /d "\"$(winepath -w "$install_dir/lumistrip.exe")\"" /f >/dev/null 2>&1 </dev/null
wine "$install_dir/Uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the uninstaller failed"
# The uninstaller runs from a copy of itself and returns at once.
wait_until 30 bash -c "[ ! -e '$install_dir' ]" || fail "left behind: $(find "$install_dir" | head)"
expect_closed_through_exit uninstaller
[ ! -e "$shortcut" ] || fail "the Start-menu entry is left"
has_value "$run_key" Lumistrip && fail "the Run value is left"
has_key "$uninstall_key" && fail "the Uninstall registration is left"
[ -f "$config_dir/config.json" ] || fail "the user's configuration was removed"
echo "1 passed, 0 failed"
