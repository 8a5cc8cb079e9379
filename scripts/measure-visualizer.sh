#!/usr/bin/env bash
# Measures the visualizer on the test desktop with a 1 kHz tone playing into a
# PulseAudio null sink: the overlay with the capture worker connected, picture
# layer on (the default picture), CPU time of the whole process.
# usage: scripts/measure-visualizer.sh [SECONDS [nopicture]]   (default 30, after 3 s of settling)
# Needs a build (build/bench/visualizer_live) and the test packages.
set -euo pipefail
seconds=${1:-30}
source "$(dirname "$0")/../tests/e2e/lib.sh"
start_desktop
export LUMISTRIP_PULSE_DIR=$work/pulse APPDATA=$work/appdata
trap '"$root/scripts/env/pulse.sh" stop; cleanup' EXIT
"$root/scripts/env/pulse.sh" start 1000
export PULSE_SERVER=unix:$LUMISTRIP_PULSE_DIR/pulse/native
"$root/build/bench/visualizer_live" "$seconds" "${2:-}"
