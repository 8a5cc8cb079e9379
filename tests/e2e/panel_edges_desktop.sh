#!/usr/bin/env bash
# The real program over a tint2 panel along the top, the left and the right
# edge of the screen in turn, read from the composited screen: the strip
# covers the panel, the glass edge lies along the panel's inner side (none on
# the screen's edge), the picture stands upright on the top panel and runs
# along the long side of a side panel, its top towards the screen's middle.
# The picture tells its sides apart: red on its left half, blue on its
# right, white along its bottom; shown at full opacity, in Stretch.
# With LUMISTRIP_E2E_SHOTS set, each panel's strip is left there.
# usage: panel_edges_desktop.sh PATH/TO/lumistrip
set -euo pipefail
app=$1
source "$(dirname "$0")/lib.sh"
start_desktop
desktop_dir=/tmp/lumistrip-x11-${LUMISTRIP_TEST_DISPLAY#:}
panel_pid=""
trap '[ -n "$panel_pid" ] && kill "$panel_pid" 2>/dev/null; cleanup' EXIT

convert -size 200x100 xc:'#dc0000' xc:'#0000dc' +append -fill white -draw 'rectangle 0,80 399,99' \
  "$work/signpost.png"
export APPDATA=$work/appdata
mkdir -p "$APPDATA/Lumistrip"
printf '{"display_mode": "Stretch", "file_path": "%s", "opacity": 1.0, "enable_glass_effect": true}\n' \
  "$work/signpost.png" >"$APPDATA/Lumistrip/config.json"

# panel POSITION SIZE: the desktop's panel replaced by one at that
# `panel_position`, of that `panel_size`; its geometry in px py pw ph
panel() {
  [ -n "$panel_pid" ] && kill "$panel_pid" 2>/dev/null
  if [ -f "$desktop_dir/tint2.pid" ]; then
    kill "$(cat "$desktop_dir/tint2.pid")" 2>/dev/null || true
    rm -f "$desktop_dir/tint2.pid"
  fi
  wait_until 5 bash -c '[ -z "$(xdotool search --onlyvisible --class tint2)" ]' || fail "the old panel stays"
  sed -e "s/^panel_position = .*/panel_position = $1/" -e "s/^panel_size = .*/panel_size = $2/" \
    "$desktop_dir/tint2rc" >"$work/tint2.rc"
  tint2 -c "$work/tint2.rc" >"$work/tint2.log" 2>&1 &
  panel_pid=$!
  wait_until 10 xdotool search --onlyvisible --class tint2 || fail "no panel at $1"
  sleep 0.3  # settled where it stays
  read -r px py pw ph < <(geometry "$(xdotool search --onlyvisible --class tint2 | head -1)")
  note "panel at $1: $px,$py ${pw}x$ph"
}

# strip_over: waits for the program's window on the panel, then a shot of
# the screen in $work/now.png
strip_over() {
  wait_until 10 window_with_size lumistrip "$pw" "$ph" || fail "no strip of the panel's size"
  local strip
  strip=$(window_with_size lumistrip "$pw" "$ph")
  read -r sx sy _ _ < <(geometry "$strip")
  [ "$sx $sy" = "$px $py" ] || fail "strip at $sx,$sy, panel at $px,$py"
  sleep 0.5  # placed and painted
  import -window root "$work/now.png"
}

# at X Y -> "r g b" of the shot, X and Y from the panel's corner
at() { pixel "$work/now.png" $((px + $1)) $((py + $2)); }
red() { local r g b; read -r r g b < <(at "$1" "$2"); [ "$r" -gt 200 ] && [ "$g" -lt 20 ] && [ "$b" -lt 20 ]; }
blue() { local r g b; read -r r g b < <(at "$1" "$2"); [ "$b" -gt 200 ] && [ "$r" -lt 20 ] && [ "$g" -lt 20 ]; }
white() { local r g b; read -r r g b < <(at "$1" "$2"); [ "$r" -gt 245 ] && [ "$g" -gt 245 ] && [ "$b" -gt 245 ]; }
# The glass edge's outer line darkens what lies under it by a fifth: red to
# about 177, white to about 205.
dark_red() { local r g b; read -r r g b < <(at "$1" "$2"); [ "$r" -gt 160 ] && [ "$r" -lt 195 ] && [ "$g" -lt 20 ]; }
dark_white() {
  local r g b
  read -r r g b < <(at "$1" "$2")
  [ "$r" -gt 190 ] && [ "$r" -lt 220 ] && [ "$g" -gt 190 ] && [ "$g" -lt 220 ] && [ "$b" -gt 190 ] && [ "$b" -lt 220 ]
}
# check WHAT X Y: the pixel at X Y is WHAT
check() { "$1" "$2" "$3" || fail "not $1 at $2,$3 of the panel: $(at "$2" "$3")"; }

"$app" >"$work/app.log" 2>&1 &
app_pid=$!

note "a top panel: the picture upright, the glass along its bottom"
panel "top center horizontal" "100% 40"
strip_over
keep_shot panel-top.png "$work/now.png" "${pw}x$ph+$px+$py"
check red 320 10
check blue 960 10
check white 320 34        # the picture's bottom, inward
check dark_white 320 39   # the glass edge's outer line, on the inner side
check red 320 0           # the screen's edge: no glass

note "a left panel: the picture from the top down, its top to the right"
panel "center left vertical" "100% 48"
strip_over
keep_shot panel-left.png "$work/now.png" "${pw}x$ph+$px+$py"
check red 30 200
check blue 30 600
check white 3 200         # the picture's bottom, on the screen's edge
check dark_red 47 200     # the glass edge, on the inner side
check white 3 2           # the top end: no glass there either

note "a right panel: the picture from the bottom up, its top to the left"
panel "center right vertical" "100% 48"
strip_over
keep_shot panel-right.png "$work/now.png" "${pw}x$ph+$px+$py"
check red 18 600
check blue 18 200
check white 44 200
check dark_red 0 600
check white 44 797

kill -0 "$app_pid" || fail "the program ended"
echo "1 passed, 0 failed"
