# Shared pieces of the Wayland desktop tests: sourced after lib.sh, not run.
# start_sway CONFIG_BODY starts a headless sway (1280x720, output HEADLESS-1)
# with that configuration, as a user made for the test when run as root (sway
# will not run as root), with a runtime folder of its own; as_user runs a
# client there. With sway_session_bus=1 set first, a D-Bus session bus is
# started before sway (swaybar's tray lives on it) and given to every client. Everything started is ended, and the user removed, on exit.

sway_pid=""
sway_user=""
run_dir=$work/run
clicks_log=$work/clicks.log

sway_cleanup() {
  local pid
  for pid in $(jobs -p); do kill "$pid" 2>/dev/null || true; done
  if [ -n "$sway_pid" ]; then
    kill "$sway_pid" 2>/dev/null || true
    wait "$sway_pid" 2>/dev/null || true
  fi
  # sway ends its bar, whose status command ends with the bar's pipe
  if [ -n "$sway_user" ]; then
    wait_until 10 sh -c "! ps -u '$sway_user' >/dev/null" || note "still running as $sway_user: $(ps -u "$sway_user" -o pid=,comm= | tr '\n' ' ')"
    userdel "$sway_user" 2>/dev/null || true
  fi
  rm -rf "$work"
}

# as_user COMMAND...: runs COMMAND as the compositor's user in its session.
# as_user_exec replaces the shell with it: started with & it is COMMAND's own
# process that $! names.
as_user_exec() {
  local env=(PATH=/usr/local/bin:/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$run_dir"
             CLICKS_LOG="$clicks_log" LANG=C.UTF-8)
  # (sway takes an empty SWAYSOCK for its socket's path)
  [ -n "${wayland_display:-}" ] && env+=(WAYLAND_DISPLAY="$wayland_display")
  [ -n "${sway_socket:-}" ] && env+=(SWAYSOCK="$sway_socket")
  [ -n "${session_bus:-}" ] && env+=(DBUS_SESSION_BUS_ADDRESS="$session_bus")
  if [ -n "$sway_user" ]; then
    exec setpriv --reuid="$sway_user" --regid="$sway_user" --init-groups env -i "${env[@]}" "$@"
  else
    exec env -i "${env[@]}" "$@"
  fi
}
as_user() { (as_user_exec "$@"); }

start_sway() {
  trap sway_cleanup EXIT
  trap 'exit 1' TERM INT  # ended from outside (a test's timeout): clean up all the same
  chmod 755 "$work"
  mkdir -p "$run_dir" "$work/home" "$work/out"
  chmod 700 "$run_dir"
  if [ "$(id -u)" = 0 ]; then
    sway_user=lswl$$
    useradd -M -U -d "$work/home" -s /usr/sbin/nologin "$sway_user"
    chown "$sway_user" "$run_dir" "$work/home" "$work/out"
  fi
  : >"$clicks_log"
  chmod 666 "$clicks_log"
  printf '%s\n' "$1" >"$work/sway.config"
  if [ "${sway_session_bus:-0}" = 1 ]; then
    as_user_exec dbus-daemon --session --address="unix:path=$run_dir/bus" --nofork --nopidfile \
      >"$work/dbus.log" 2>&1 &
    wait_until 5 test -S "$run_dir/bus" || fail "no session bus: $(cat "$work/dbus.log")"
    session_bus="unix:path=$run_dir/bus"
  fi
  chmod 644 "$work/sway.config"
  as_user_exec env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
  sway_pid=$!
  wait_until 10 compgen -G "$run_dir/wayland-[0-9]" || fail "sway made no socket: $(cat "$work/sway.log")"
  wayland_display=$(basename "$(compgen -G "$run_dir/wayland-[0-9]" | head -1)")
  wait_until 5 compgen -G "$run_dir/sway-ipc.*.sock" || fail "sway made no IPC socket: $(ls "$run_dir"; tail -20 "$work/sway.log")"
  sway_socket=$(compgen -G "$run_dir/sway-ipc.*.sock" | head -1)
}

# shot FILE [OUTPUT]: the whole screen, or that output, in device pixels
shot() { as_user grim ${2:+-o "$2"} "$work/out/shot.png" && mv "$work/out/shot.png" "$1"; }
