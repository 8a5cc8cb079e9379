#!/usr/bin/env bash
# The Windows installer's round trip under wine: a silent per-user install,
# the installed program starts and lays its overlay on the taskbar, and the
# uninstaller removes every installed file, the Start-menu entry, its
# registration and the Run value, and keeps the user's configuration.
# usage: installer_wine.sh SETUP_EXE PROBE_EXE
# Expects what scripts/test-windows.sh sets up: WINEPREFIX, DISPLAY with the
# shell desktop, wine's services running.
set -euo pipefail
setup=$1 probe=$2
work=$(mktemp -d /tmp/lumistrip-wine-setup.XXXXXX)
source "$(dirname "$0")/lib.sh"
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
has_value() { wine reg query "$1" /v "$2" >/dev/null 2>&1 </dev/null; }
has_key() { wine reg query "$1" >/dev/null 2>&1 </dev/null; }

run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumistrip'
install_dir=$(windows_folder LOCALAPPDATA)/Programs/Lumistrip
shortcut=$(windows_folder APPDATA)/Microsoft/Windows/Start\ Menu/Programs/Lumistrip.lnk
config_dir=$(windows_folder APPDATA)/Lumistrip

note "silent install"
wine "$setup" /S </dev/null >/dev/null 2>&1 || fail "the installer failed"
[ -f "$install_dir/lumistrip.exe" ] || fail "no $install_dir/lumistrip.exe"
for f in Qt5Core.dll platforms/qwindows.dll imageformats/qgif.dll assets/cats.gif pets icon.png \
         Uninstall.exe licenses/THIRD-PARTY-NOTICES.txt; do
  [ -e "$install_dir/$f" ] || fail "not installed: $f"
done
[ -f "$shortcut" ] || fail "no Start-menu entry"
has_key "$uninstall_key" || fail "no Uninstall registration under the current user"
note "$(find "$install_dir" -type f | wc -l) files in $install_dir"

note "the installed program"
start_program "$install_dir/lumistrip.exe"
read -r ol ot or ob _ < <(probe overlay lumistrip.exe)
# Wine's shell desktop, with its taskbar, lives while a program does.
[ "$ol $ot $or $ob" = "$(probe taskbar)" ] || fail "the overlay does not cover the taskbar"
note "overlay on the taskbar at ($ol,$ot)-($or,$ob)"
# Its configuration, and a Run value as "Start with Windows" writes it.
mkdir -p "$config_dir"
echo '{"force_dark_mode": false}' >"$config_dir/config.json"
wine reg add "$run_key" /v Lumistrip /d "\"$(winepath -w "$install_dir/lumistrip.exe")\"" /f >/dev/null 2>&1 </dev/null
kill "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=""
wait_until 10 bash -c "[ -z \"\$(wine '$probe' pid lumistrip.exe 2>/dev/null)\" ]" || fail "the program did not end"

note "silent uninstall"
wine "$install_dir/Uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the uninstaller failed"
# The uninstaller runs from a copy of itself and returns at once.
wait_until 30 bash -c "[ ! -e '$install_dir' ]" || fail "left behind: $(find "$install_dir" | head)"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is left"
has_value "$run_key" Lumistrip && fail "the Run value is left"
has_key "$uninstall_key" && fail "the Uninstall registration is left"
[ -f "$config_dir/config.json" ] || fail "the user's configuration was removed"
echo "1 passed, 0 failed"
