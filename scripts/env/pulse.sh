#!/usr/bin/env bash
# A headless sound server for the loopback-capture tests: PulseAudio with a
# null sink "ci_sink" (48000 Hz, 2 channels) as the default output, optionally
# playing a sine tone into it. No sound card, D-Bus or login session needed.
# usage: pulse.sh start [TONE_HZ [VOLUME]] | stop     VOLUME: 0 to 1 of full scale (default 0.5)
#        pulse.sh sink NAME [TONE_HZ [VOLUME]]        one more null sink like it, with its own tone
#                                                     (each tone stays on its sink when the default changes)
#        pulse.sh unload NAME                         that sink's tone and module gone again
#   LUMISTRIP_PULSE_DIR  the server's own folder (default /tmp/lumistrip-pulse);
#                        clients reach it with PULSE_SERVER=unix:$LUMISTRIP_PULSE_DIR/pulse/native
# Needs pulseaudio, pulseaudio-utils and sox (scripts/setup.sh --test).
set -euo pipefail
R=${LUMISTRIP_PULSE_DIR:-/tmp/lumistrip-pulse}
export XDG_RUNTIME_DIR=$R PULSE_SERVER=unix:$R/pulse/native

# play SINK HZ VOLUME NAME: a tone into that sink, for good. The server moves
# a stream onto the new default sink when the default changes, unless it was
# made not to move, which only a module can do: the player plays into a sink
# of its own, "lumistrip_NAME", whose monitor a loopback that never moves
# carries into SINK, with room enough not to run dry on a busy machine.
# $R/NAME.pid holds the player's process id, $R/NAME.modules the two modules.
play() {
  # Below any other sink in the server's choice of a default (a "monitor" class).
  pactl load-module module-null-sink sink_name="lumistrip_$4" rate=48000 channels=2 \
    sink_properties=device.class=monitor >"$R/$4.modules"
  # Ten minutes of it, made as it plays. A short player latency also spares
  # the monitor's first read a long stall.
  pacat --device="lumistrip_$4" --latency-msec=20 --format=s16le --rate=48000 --channels=2 \
    < <(sox -q -n -t raw -r 48000 -c 2 -b 16 -e signed-integer - synth 600 sine "$2" vol "$3") >/dev/null 2>&1 &
  echo $! >"$R/$4.pid"
  pactl load-module module-loopback source="lumistrip_$4.monitor" sink="$1" latency_msec=200 \
    source_dont_move=true sink_dont_move=true >>"$R/$4.modules"
  # The loopback takes about a second to start: the tone is there when this
  # returns, so that a test hears it at once.
  # (The recorder and od end on a broken pipe once awk has seen enough.)
  (set +o pipefail
   timeout 10 parec --device="$1.monitor" --raw --format=s16le --rate=48000 --channels=2 --latency-msec=20 2>/dev/null |
     od -An -td2 -w2 -v | awk '$1 > 3 || $1 < -3 {found = 1; exit} END {exit !found}') ||
    { echo "pulse.sh: no tone on $1 after 10 s" >&2; exit 1; }
}

# silence NAME: that tone gone, its player first.
silence() {
  local pid m
  if [ -f "$R/$1.pid" ]; then
    pid=$(cat "$R/$1.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  fi
  if [ -f "$R/$1.modules" ]; then
    # Unloading the sink may have taken its loopback with it.
    for m in $(tac "$R/$1.modules"); do pactl unload-module "$m" 2>/dev/null || true; done
  fi
  rm -f "$R/$1.pid" "$R/$1.modules"
}

stop() {
  for f in "$R"/*.pid; do [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null || true; done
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
  if [ -n "${2:-}" ]; then play ci_sink "$2" "${3:-0.5}" tone; fi
  ;;
sink)
  name=${2:?usage: $0 sink NAME [TONE_HZ [VOLUME]]}
  pactl load-module module-null-sink sink_name="$name" rate=48000 channels=2 \
    sink_properties=device.description="$name" >"$R/module-$name"
  if [ -n "${3:-}" ]; then play "$name" "$3" "${4:-0.5}" "tone-$name"; fi
  ;;
unload)
  name=${2:?usage: $0 unload NAME}
  # The tone goes first: the server would move it onto the sink that is left.
  silence "tone-$name"
  pactl unload-module "$(cat "$R/module-$name")"
  rm -f "$R/module-$name"
  ;;
stop) stop ;;
*) echo "usage: $0 start [TONE_HZ [VOLUME]] | sink NAME [TONE_HZ [VOLUME]] | unload NAME | stop" >&2; exit 2 ;;
esac
