#!/usr/bin/env bash
# A headless sound server for the loopback-capture tests: PulseAudio with a
# null sink "ci_sink" (48000 Hz, 2 channels) as the default output, optionally
# playing a sine tone into it. No sound card, D-Bus or login session needed.
# usage: pulse.sh start [TONE_HZ [VOLUME]] | stop     VOLUME: 0 to 1 of full scale (default 0.5)
#   LUMISTRIP_PULSE_DIR  the server's own folder (default /tmp/lumistrip-pulse);
#                        clients reach it with PULSE_SERVER=unix:$LUMISTRIP_PULSE_DIR/pulse/native
# Needs pulseaudio, pulseaudio-utils and sox (scripts/setup.sh --test).
set -euo pipefail
R=${LUMISTRIP_PULSE_DIR:-/tmp/lumistrip-pulse}
export XDG_RUNTIME_DIR=$R PULSE_SERVER=unix:$R/pulse/native

stop() {
  [ -f "$R/play.pid" ] && kill "$(cat "$R/play.pid")" 2>/dev/null || true
  if [ -f "$R/pulse/pid" ]; then
    local pid
    pid=$(cat "$R/pulse/pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    # A server still there after 5 s is made to go: "stop" means its clients
    # lose it now, which the capture tests rely on.
    if kill -0 "$pid" 2>/dev/null; then
      echo "pulse.sh: the server ignored SIGTERM for 5 s; killing it" >&2
      kill -KILL "$pid" 2>/dev/null || true
      for _ in $(seq 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    fi
  fi
  rm -rf "$R"
}

case "${1:-}" in
start)
  stop
  mkdir -p -m 700 "$R"
  cat >"$R/ci.pa" <<'PA'
load-module module-native-protocol-unix auth-anonymous=1
load-module module-null-sink sink_name=ci_sink rate=48000 channels=2 sink_properties=device.description=CI-Null-Sink
set-default-sink ci_sink
PA
  pulseaudio -n -F "$R/ci.pa" --daemonize=yes --exit-idle-time=-1 --disallow-exit \
    --use-pid-file=yes --log-target=file:"$R/pulse.log" 2>>"$R/start.log"
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
  pactl info >/dev/null 2>&1 || { echo "pulse.sh: the server did not start (see $R)" >&2; exit 1; }
  if [ -n "${2:-}" ]; then
    sox -q -n -r 48000 -c 2 -b 16 "$R/tone.wav" synth 600 sine "$2" vol "${3:-0.5}"
    # A short player latency also spares the monitor's first read a long stall.
    paplay --latency-msec=20 "$R/tone.wav" >/dev/null 2>&1 &
    echo $! >"$R/play.pid"
  fi
  ;;
stop) stop ;;
*) echo "usage: $0 start [TONE_HZ [VOLUME]] | stop" >&2; exit 2 ;;
esac
