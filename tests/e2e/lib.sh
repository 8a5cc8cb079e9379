# Shared pieces of the desktop tests: sourced, not run.
# Expects LUMISTRIP_TEST_DISPLAY (default :99) and uses scripts/env/desktop.sh.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export LUMISTRIP_TEST_DISPLAY=${LUMISTRIP_TEST_DISPLAY:-:99}
export DISPLAY=$LUMISTRIP_TEST_DISPLAY
export XDG_RUNTIME_DIR=/tmp/runtime-root
# An X11 desktop: a Wayland session around the tests would take the program there.
unset WAYLAND_DISPLAY WAYLAND_SOCKET
work=$(mktemp -d /tmp/lumistrip-e2e.XXXXXX)
app_pid=""

fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "-- $*"; }

cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  "$root/scripts/env/desktop.sh" stop || true
  rm -rf "$work"
}

start_desktop() {
  trap cleanup EXIT
  "$root/scripts/env/desktop.sh" start
}

# wait_until SECONDS COMMAND...: polls every 0.1 s.
wait_until() {
  local limit=$(( $1 * 10 )); shift
  for _ in $(seq "$limit"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# within MS COMMAND...: polls every 0.05 s until the command succeeds, for
# at most MS milliseconds of wall time (slow commands included)
within() {
  local deadline=$(( $(ms) + $1 )); shift
  while :; do
    "$@" >/dev/null 2>&1 && return 0
    [ "$(ms)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

ms() { date +%s%3N; }

# geometry WINDOW -> "x y width height" in root coordinates
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
                           /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

# visible_windows CLASS -> one window id per line
visible_windows() { xdotool search --onlyvisible --class "$1" 2>/dev/null || true; }

# settings_window -> the program's settings window, the first visible
# window of the program larger than a strip or a menu
settings_window() {
  local w ww hh
  for w in $(visible_windows lumistrip); do
    read -r _ _ ww hh < <(geometry "$w")
    [ "$ww" -gt 200 ] && [ "$hh" -gt 150 ] && { echo "$w"; return 0; }
  done
  return 1
}

# window_with_size CLASS WIDTH HEIGHT -> the first visible window of that size
window_with_size() {
  local w
  for w in $(visible_windows "$1"); do
    read -r _ _ ww hh < <(geometry "$w")
    [ "$ww" = "$2" ] && [ "$hh" = "$3" ] && { echo "$w"; return 0; }
  done
  return 1
}

# pixel IMAGE X Y -> "r g b" (0-255)
pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]\n" info:
}

# differing_pixels A B GEOMETRY [GEOMETRY_B] -> how many pixels of the crop
# differ by more than 3 % (B cropped at GEOMETRY_B when given)
differing_pixels() {
  convert "$1" -crop "$3" +repage "$work/crop-a.png"
  convert "$2" -crop "${4:-$3}" +repage "$work/crop-b.png"
  compare -metric AE -fuzz 3% "$work/crop-a.png" "$work/crop-b.png" null: 2>&1 | cut -d' ' -f1 || true
}

# keep_shot NAME IMAGE GEOMETRY [IMAGE GEOMETRY...]: with LUMISTRIP_E2E_SHOTS
# set, these crops one under the other, a dark line between, are left in that
# folder as NAME (the README's pictures of the desktop)
keep_shot() {
  [ -n "${LUMISTRIP_E2E_SHOTS:-}" ] || return 0
  local name=$1 crops=()
  shift
  while [ $# -ge 2 ]; do
    crops+=("$work/keep-${#crops[@]}.png")
    convert "$1" -crop "$2" +repage "${crops[-1]}"
    shift 2
  done
  mkdir -p "$LUMISTRIP_E2E_SHOTS"
  convert "${crops[@]}" -background '#1e1e1e' -gravity south -splice 0x4 -append -chop 0x4 +repage \
    "$LUMISTRIP_E2E_SHOTS/$name"
}

# tray_icon OVERLAY PANEL_TOP -> the program's tray icon: a small window of its
# own in the panel (the overlay excepted)
tray_icon() {
  local w x y width height
  for w in $(visible_windows lumistrip); do
    [ "$w" = "$1" ] && continue
    read -r x y width height < <(geometry "$w")
    [ "$width" -le 64 ] && [ "$y" -ge "$2" ] && { echo "$w"; return 0; }
  done
  return 1
}

# new_window KNOWN... -> a visible window of the program that is none of these
new_window() {
  local w
  for w in $(visible_windows lumistrip); do
    [[ " $* " == *" $w "* ]] || { echo "$w"; return 0; }
  done
  return 1
}

# open_tray_menu ICON KNOWN... -> the context menu, opened by a right click on
# the tray icon (KNOWN: the program's other windows, the icon among them)
open_tray_menu() {
  local icon=$1 x y width height
  read -r x y width height < <(geometry "$icon")
  xdotool mousemove $((x + width / 2)) $((y + height / 2)) click 3
  wait_until 5 new_window "$@" || return 1
  sleep 0.3  # mapped; let it draw
  new_window "$@"
}

# lumistrip_program [PATH] -> PATH when given, else the build's program, which
# is built first when it is not there yet (build output on standard error)
lumistrip_program() {
  local app=${1:-$root/build/app/lumistrip}
  if [ ! -x "$app" ]; then
    cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
    cmake --build "$root/build" -j"$(nproc)" --target lumistrip >&2
  fi
  echo "$app"
}
