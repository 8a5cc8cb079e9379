#!/usr/bin/env bash
# A headless test desktop: Xvfb (1280x800), openbox, picom (compositor) and a
# bottom tint2 panel (40 px, opaque green #2a7a2a, with a system tray).
# usage: desktop.sh start|stop
#   LUMISTRIP_TEST_DISPLAY  the display to use (default :99)
#   LUMISTRIP_TEST_SCREEN   the screen's size (default 1280x800)
#   LUMISTRIP_TEST_PANEL    the panel's height in pixels (default 40)
#   LUMISTRIP_TEST_PANEL_ITEMS  tint2's panel_items (default TSC: tasks, system tray, clock)
# State lives in /tmp/lumistrip-x11-<display number>. Start takes 2-3 s.
set -euo pipefail
display=${LUMISTRIP_TEST_DISPLAY:-:99}
num=${display#:}
export DISPLAY=$display XDG_RUNTIME_DIR=/tmp/runtime-root
R=/tmp/lumistrip-x11-$num
here=$(cd "$(dirname "$0")" && pwd)
bg() { "${@:2}" >"$R/$1.log" 2>&1 & echo $! >"$R/$1.pid"; }
waitfor() { for _ in $(seq 200); do "${@:2}" >/dev/null 2>&1 && return 0; sleep 0.05; done; echo "timeout: $1" >&2; return 1; }
stop() {
  for n in tint2 picom openbox xvfb; do
    [ -f "$R/$n.pid" ] && kill "$(cat "$R/$n.pid")" 2>/dev/null || true
    rm -f "$R/$n.pid"
  done
  sleep 0.3
  rm -f "/tmp/.X$num-lock" "/tmp/.X11-unix/X$num"
}
case "${1:-}" in
start)
  mkdir -p "$R" && mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  if [ ! -x "$R/selowner" ]; then
    printf '#include <X11/Xlib.h>\nint main(int c,char**v){Display*d=XOpenDisplay(0);return !d||XGetSelectionOwner(d,XInternAtom(d,v[1],0))==None;}\n' >"$R/so.c"
    gcc -o "$R/selowner" "$R/so.c" -lX11
  fi
  stop
  items=${LUMISTRIP_TEST_PANEL_ITEMS:-TSC}
  sed -e "s/^panel_size = 100% 40$/panel_size = 100% ${LUMISTRIP_TEST_PANEL:-40}/" \
      -e "s/^panel_items = .*/panel_items = $items/" "$here/tint2rc" >"$R/tint2rc"
  bg xvfb Xvfb "$display" -screen 0 "${LUMISTRIP_TEST_SCREEN:-1280x800}x24" -nolisten tcp -noreset; waitfor Xvfb xdpyinfo
  bg openbox openbox --sm-disable;                                      waitfor WM "$R/selowner" WM_S0
  bg picom picom --backend xrender --config /dev/null;                  waitfor compositor "$R/selowner" _NET_WM_CM_S0
  bg tint2 tint2 -c "$R/tint2rc"
  if [[ $items == *S* ]]; then waitfor systray "$R/selowner" _NET_SYSTEM_TRAY_S0; else sleep 0.5; fi
  sleep 0.3
  ;;
stop) stop ;;
*) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
