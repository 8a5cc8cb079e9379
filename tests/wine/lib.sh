# Shared pieces of the tests of the Windows program under wine: sourced, not
# run. Expects `probe` to name wine_probe.exe and `work` a folder of the test's.

# What is packaged must be enough: no DLL from elsewhere.
unset WINEPATH
app_pid=""

fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "-- $*"; }

# wait_until SECONDS COMMAND...: polls every 0.2 s.
wait_until() {
  local limit=$(( $1 * 5 )); shift
  for _ in $(seq "$limit"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.2; done
  return 1
}

probe() { wine "$probe" "$@" 2>/dev/null </dev/null | tr -d '\r'; }

# windows_folder VARIABLE -> the Unix path of %VARIABLE%
windows_folder() { winepath -u "$(wine cmd /c "echo %$1%" 2>/dev/null </dev/null | tr -d '\r')"; }

# start_program EXE: runs it from the test's folder, output in app.log, and
# waits for its overlay window.
start_program() {
  (cd "$work" && exec wine "$1" >"$work/app.log" 2>&1 </dev/null) &
  app_pid=$!
  wait_until 30 probe overlay lumistrip.exe || { cat "$work/app.log"; fail "no overlay window within 30 s"; }
}
