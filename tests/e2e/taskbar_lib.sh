# Shared pieces of the taskbar layer's desktop tests, which drive
# taskbar_probe rather than the program (or beside it): sourced after lib.sh,
# with `probe` naming the probe. start_probe_desktop replaces start_desktop.

declare -A started=()  # name -> pid of what the test started besides the desktop

stop_started() {
  local name
  for name in "${!started[@]}"; do kill "${started[$name]}" 2>/dev/null || true; done
}

start_probe_desktop() {
  start_desktop
  trap 'stop_started; cleanup' EXIT
}

# end NAME: ends what was started under that name
end() {
  [ -n "${started[$1]:-}" ] || return 0
  kill "${started[$1]}" 2>/dev/null || true
  unset "started[$1]"
}

# start_watch [ARGS...]: the probe's watch in the background; its output in
# $work/watch.log, the current list in $work/state
start_watch() {
  "$probe" watch 0 --state "$work/state" "$@" >"$work/watch.log" 2>&1 &
  started[watch]=$!
}

# show_window NAME X Y WIDTH HEIGHT [OPTIONS...]: a probe window, waited for
# until mapped; its id (decimal) in $shown
show_window() {
  local name=$1; shift
  "$probe" window "$@" --name "$name" >"$work/window-$name.log" 2>&1 &
  started[$name]=$!
  wait_until 10 grep -q '^window ' "$work/window-$name.log" || fail "window $name was not mapped"
  shown=$(printf '%d' "$(awk '/^window/{print $2}' "$work/window-$name.log")")
}

# The desktop's own files (desktop.sh): its panel's configuration and pid.
desktop_dir=/tmp/lumistrip-x11-${LUMISTRIP_TEST_DISPLAY#:}

# start_panel MONITOR(1|2): a tint2 panel like the desktop's along the bottom
# of that monitor, ended by `end panelMONITOR`
start_panel() {
  # The second panel has no tray: there is one tray per screen.
  local items=TSC
  [ "$1" = 2 ] && items=TC
  sed -e "s/^panel_monitor = .*/panel_monitor = $1/" -e "s/^panel_items = .*/panel_items = $items/" \
      "$desktop_dir/tint2rc" >"$work/tint2-$1.rc"
  tint2 -c "$work/tint2-$1.rc" >"$work/tint2-$1.log" 2>&1 &
  started[panel$1]=$!
}

# panel_at X -> the visible tint2 window whose left edge is X
panel_at() {
  local w x
  for w in $(visible_windows tint2); do
    read -r x _ _ _ < <(geometry "$w")
    [ "$x" = "$1" ] && { echo "$w"; return 0; }
  done
  return 1
}

# two_monitor_panels: the 2560x800 screen (LUMISTRIP_TEST_SCREEN) split into
# two RandR monitors side by side, the left one primary, with a panel of its
# own along the bottom of each instead of the desktop's; their windows in
# $left and $right
two_monitor_panels() {
  kill "$(cat "$desktop_dir/tint2.pid")"
  rm -f "$desktop_dir/tint2.pid"
  xrandr --setmonitor '*left' 1280/338x800/211+0+0 screen >/dev/null
  xrandr --setmonitor right 1280/338x800/211+1280+0 none >/dev/null
  xrandr --listmonitors
  start_panel 1
  start_panel 2
  wait_until 10 panel_at 0 || fail "no panel on the left monitor"
  wait_until 10 panel_at 1280 || fail "no panel on the right monitor"
  sleep 0.5  # let both settle where they stay
  left=$(panel_at 0)
  right=$(panel_at 1280)
}

taskbar_count() { awk '$1 == "count" { print $2 }' "$work/state" 2>/dev/null; }
count_is() { [ "$(taskbar_count)" = "$1" ]; }

# taskbar N -> the Nth taskbar line of the list (from 1), as the probe prints it:
# "taskbar ID L T R B monitor L T R B edge EDGE primary 0|1 fullscreen 0|1"
taskbar() { grep '^taskbar ' "$work/state" | sed -n "${1}p"; }

# taskbar_of ID -> the line of the taskbar with that window id (decimal)
taskbar_of() { grep "^taskbar $(printf '0x%x' "$1") " "$work/state"; }

# listed ID: whether a taskbar with that window id is in the list
listed() { taskbar_of "$1" >/dev/null; }

# rect_of LINE -> "L T R B" of the taskbar; monitor_of LINE -> its monitor's
rect_of() { awk '{ print $3, $4, $5, $6 }' <<<"$1"; }
monitor_of() { awk '{ print $8, $9, $10, $11 }' <<<"$1"; }
# word_after LINE NAME -> the word following NAME in the line
word_after() { awk -v k="$2" '{ for (i = 1; i < NF; i++) if ($i == k) { print $(i + 1); exit } }' <<<"$1"; }

# fullscreen_is ID 0|1: the taskbar of that window is listed with that flag
fullscreen_is() { [ "$(word_after "$(taskbar_of "$1")" fullscreen)" = "$2" ]; }

# panel_rect WINDOW -> "L T R B" of a window, from xwininfo
panel_rect() { local x y w h; read -r x y w h < <(geometry "$1"); echo "$x $y $((x + w)) $((y + h))"; }

# stats -> a fresh "stats ..." line of the watching probe (SIGUSR1)
stats() {
  local before
  before=$(grep -c '^stats' "$work/watch.log" || true)
  kill -USR1 "${started[watch]}"
  wait_until 5 bash -c "[ \$(grep -c '^stats' '$work/watch.log') -gt $before ]" || fail "the probe did not report"
  grep '^stats' "$work/watch.log" | tail -1
}

# above WINDOW OTHER: WINDOW comes before OTHER in the root's children, top first
above() {
  local children
  children=$(xwininfo -root -children)
  [ "$(awk -v a="$(printf '0x%x' "$1")" -v b="$(printf '0x%x' "$2")" \
         '$1 == a { print "yes"; exit } $1 == b { print "no"; exit }' <<<"$children")" = yes ]
}

# frame WINDOW -> the root's child holding it (the window manager's frame)
frame() {
  local w=$1 info
  for _ in 1 2 3 4 5 6; do
    info=$(xwininfo -tree -id "$w")
    [[ $info == *"Parent window id: "*"(the root window)"* ]] && break
    w=$(( $(awk '/Parent window id/ { print $4 }' <<<"$info") ))
  done
  echo "$w"
}
