# Shared pieces of the desktop tests: sourced, not run.
# Expects LUMISTRIP_TEST_DISPLAY (default :99) and uses scripts/env/desktop.sh.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export LUMISTRIP_TEST_DISPLAY=${LUMISTRIP_TEST_DISPLAY:-:99}
export DISPLAY=$LUMISTRIP_TEST_DISPLAY
export XDG_RUNTIME_DIR=/tmp/runtime-root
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

# geometry WINDOW -> "x y width height" in root coordinates
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
                           /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

# visible_windows CLASS -> one window id per line
visible_windows() { xdotool search --onlyvisible --class "$1" 2>/dev/null || true; }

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

# differing_pixels A B GEOMETRY -> how many pixels of the crop differ by more than 3 %
differing_pixels() {
  convert "$1" -crop "$3" +repage "$work/crop-a.png"
  convert "$2" -crop "$3" +repage "$work/crop-b.png"
  compare -metric AE -fuzz 3% "$work/crop-a.png" "$work/crop-b.png" null: 2>&1 | cut -d' ' -f1 || true
}
