# Shared pieces of the KWin desktop tests: sourced after lib.sh, not run.
# start_kwin [--plasma] starts a headless KWin (1280x720, output Virtual-0)
# on a Wayland socket, runtime folder and D-Bus session bus of its own, and
# with --plasma the Plasma shell with its panel; as_kwin runs a client in
# that session; kwin_shot FILE takes a screenshot (PNG) through KWin's D-Bus
# interface. Expects $kwin_tool (the tests' kwin_tool).
#
# KWin and Plasma run as the user running the test, root included: neither
# refuses it. Every process of the session carries LUMISTRIP_KWIN_SESSION in
# its environment, the helpers that Plasma starts on its own too (KIO's
# workers leave its process group): on exit each of them is ended by its
# process id, also when the test is ended from outside.

kwin_run=$work/run
kwin_display=wayland-kwin
kwin_log=$work/kwin.log
plasma_log=$work/plasma.log

# the processes of this session, found by the mark in their environment
kwin_session_pids() {
  local environ pid
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    [ "$pid" = "$$" ] && continue
    grep -qzx "LUMISTRIP_KWIN_SESSION=$work" "$environ" 2>/dev/null && echo "$pid"
  done
  return 0
}

kwin_session_gone() { [ -z "$(kwin_session_pids)" ]; }

kwin_cleanup() {
  local pid pids
  for pid in $(jobs -p); do kill "$pid" 2>/dev/null || true; done
  pids=$(kwin_session_pids)
  # shellcheck disable=SC2086
  [ -n "$pids" ] && kill $pids 2>/dev/null
  wait_until 5 kwin_session_gone || true
  pids=$(kwin_session_pids)
  if [ -n "$pids" ]; then
    note "still running, killed: $(ps -o pid=,comm= -p "$(echo $pids | tr ' ' ',')" | tr '\n' ' ')"
    # shellcheck disable=SC2086
    kill -KILL $pids 2>/dev/null || true
    wait_until 2 kwin_session_gone || true
  fi
  rm -rf "$work" 2>/dev/null || { sleep 0.5; rm -rf "$work"; }
}

# as_kwin COMMAND...: runs COMMAND in the session (as_kwin_exec replaces the
# shell with it, so that $! of "as_kwin_exec ... &" is COMMAND itself).
as_kwin_exec() {
  local sanitizers=() name
  # (a sanitizer build's options and suppressions reach the probe)
  for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    [ -n "${!name:-}" ] && sanitizers+=("$name=${!name}")
  done
  exec env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$kwin_run" LANG=C.UTF-8 \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$kwin_run/bus" WAYLAND_DISPLAY="$kwin_display" \
    LUMISTRIP_KWIN_SESSION="$work" "${sanitizers[@]}" "$@"
}
as_kwin() { (as_kwin_exec "$@"); }

# The environment Plasma's own programs expect of a Plasma session.
plasma_env=(XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 QT_QPA_PLATFORM=wayland
            QT_QUICK_BACKEND=software)

start_kwin() {
  trap kwin_cleanup EXIT
  trap 'exit 1' TERM INT  # ended from outside (a test's timeout): clean up all the same
  mkdir -p "$kwin_run" "$work/home"
  chmod 700 "$kwin_run"
  local t0
  t0=$(ms)
  as_kwin_exec dbus-daemon --session --address="unix:path=$kwin_run/bus" --nofork >"$work/dbus.log" 2>&1 &
  wait_until 5 test -S "$kwin_run/bus" || fail "no session bus: $(cat "$work/dbus.log")"
  # The installed binary carries a file capability (cap_sys_resource) that
  # some containers refuse to execute: a copy carries none.
  cp /usr/bin/kwin_wayland "$work/kwin_wayland"
  # (the screenshot interface asks no permission; O2 on llvmpipe: with the
  # QPainter compositor KWin has no screenshot effect)
  as_kwin_exec env KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_COMPOSE=O2 \
    "$work/kwin_wayland" --virtual --width 1280 --height 720 --socket "$kwin_display" --no-lockscreen \
    >"$kwin_log" 2>&1 &
  wait_until 10 test -S "$kwin_run/$kwin_display" || fail "KWin made no socket: $(tail -20 "$kwin_log")"
  as_kwin "$kwin_tool" wait-name org.kde.KWin 10 || fail "KWin is not on the bus: $(tail -20 "$kwin_log")"
  note "KWin is up after $(( $(ms) - t0 )) ms"
  [ "${1:-}" = --plasma ] || return 0

  # Plasma's activity manager aborts when the bus starts it: started by
  # hand, before the shell, which gives up without it.
  as_kwin_exec env "${plasma_env[@]}" /usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd >"$work/kamd.log" 2>&1 &
  as_kwin "$kwin_tool" wait-name org.kde.ActivityManager 10 || fail "no activity manager: $(cat "$work/kamd.log")"
  as_kwin_exec env "${plasma_env[@]}" plasmashell --no-respawn >"$plasma_log" 2>&1 &
  plasma_has_panel() { [ "$(as_kwin "$kwin_tool" script 'print(panels().length)')" -ge 1 ]; }
  wait_until 60 plasma_has_panel || fail "Plasma shows no panel: $(tail -20 "$plasma_log")"
  note "Plasma and its panel are up after $(( $(ms) - t0 )) ms"
}

# kwin_shot FILE: the whole screen (PNG, device pixels)
kwin_shot() { as_kwin timeout 20 "$kwin_tool" shot "$1"; }
