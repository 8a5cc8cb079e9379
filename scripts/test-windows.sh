#!/usr/bin/env bash
# The Windows program, cross-compiled with mingw-w64 and tested under wine:
#   1. builds the dependencies (scripts/windows-deps.sh, cached), the program,
#      its unit and widget tests, the portable zip and the installer
#      (scripts/package-windows.sh);
#   2. runs the tests under wine with no display: the Qt tests on Qt's
#      offscreen platform, the Windows layer's own tests;
#   3. on wine's "shell" virtual desktop on Xvfb (1920x1080, its taskbar along
#      the bottom): the Windows layer's desktop tests, the real program from
#      the portable zip (tests/wine/program_wine.sh) and the installer's round
#      trip (tests/wine/installer_wine.sh).
# Each run makes a new wine prefix in a temporary folder; the display, every
# wine process and the prefix are gone when the script ends.
#   LUMISTRIP_WINE_DISPLAY    the X display to start Xvfb on (default :94)
#   LUMISTRIP_WINE_BUILD_DIR  the build folder (default build-windows)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
display=${LUMISTRIP_WINE_DISPLAY:-:94}
build=${LUMISTRIP_WINE_BUILD_DIR:-$root/build-windows}
export LUMISTRIP_WINE_BUILD_DIR=$build
"$root/scripts/setup.sh" --test

echo "== build the Windows program, its tests and its packages"
"$root/scripts/package-windows.sh"
deps=$("$root/scripts/windows-deps.sh")

WINEPREFIX=$(mktemp -d /tmp/lumistrip-wine.XXXXXX)
export WINEPREFIX WINEDEBUG=-all WINEARCH=win64
xvfb_pid=
cleanup() {
  wineserver -k 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

# The test programs find the Qt, FFTW, PortAudio and mingw runtime DLLs on
# WINEPATH, and Qt's plugins (the offscreen platform) on QT_PLUGIN_PATH. The
# packaged program is run without either: it must find all of it beside it.
winepath_dirs=()
IFS=';' read -r -a dep_dirs <<<"$deps"
for d in "${dep_dirs[@]}"; do [ -d "$d/bin" ] && winepath_dirs+=("Z:${d//\//\\}\\bin"); done
for f in libstdc++-6.dll libwinpthread-1.dll; do
  d=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=$f)")
  winepath_dirs+=("Z:${d//\//\\}")
done
WINEPATH=$(IFS=';'; echo "${winepath_dirs[*]}")
export WINEPATH
qt_plugins="Z:${dep_dirs[0]//\//\\}\\plugins"

# ctest waits forever for wine's background services when they inherit its
# output, so they are started first, detached, and kept up between tests.
start_wine_services() {
  wineserver -p
  wine cmd /c exit >/dev/null 2>&1 </dev/null
}
stop_wine() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}

# Qt's variables reach a Windows process only from the prefix's own
# environment (HKCU\Environment), not from the Unix one.
qt_environment() {  # qt_environment offscreen|none
  if [ "$1" = offscreen ]; then
    wine reg add 'HKCU\Environment' /v QT_PLUGIN_PATH /d "$qt_plugins" /f >/dev/null 2>&1 </dev/null
    wine reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d offscreen /f >/dev/null 2>&1 </dev/null
  else
    wine reg delete 'HKCU\Environment' /v QT_PLUGIN_PATH /f >/dev/null 2>&1 </dev/null || true
    wine reg delete 'HKCU\Environment' /v QT_QPA_PLATFORM /f >/dev/null 2>&1 </dev/null || true
  fi
}

echo "== under wine, no display"
unset DISPLAY
wineboot -i >/dev/null 2>&1 </dev/null
qt_environment offscreen
wineserver -w
start_wine_services
ctest --test-dir "$build" --output-on-failure --timeout 300 -LE 'wine-desktop'
stop_wine

echo "== under wine, on the shell desktop ($display)"
num=${display#:}
if [ -f "/tmp/.X$num-lock" ]; then
  pid=$(tr -d ' ' <"/tmp/.X$num-lock")
  if kill -0 "$pid" 2>/dev/null; then
    echo "display $display is in use (process $pid); set LUMISTRIP_WINE_DISPLAY" >&2
    exit 1
  fi
  rm -f "/tmp/.X$num-lock" "/tmp/.X11-unix/X$num"  # left by an X server that is gone
fi
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start on $display" >&2; exit 1; }
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d shell /f >/dev/null 2>&1 </dev/null
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d 1920x1080 /f >/dev/null 2>&1 </dev/null
qt_environment none
wineserver -w
start_wine_services
ctest --test-dir "$build" --output-on-failure --timeout 300 -L 'wine-desktop'
stop_wine
