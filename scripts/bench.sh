#!/usr/bin/env bash
# Builds and runs the benchmarks, then measures the real program on the test
# desktop. Figures only: nothing here passes or fails on a number.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" --test
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$(nproc)"
tmp=$(mktemp -d)
# bench_capture reads a tone from a sound server of its own.
export LUMISTRIP_PULSE_DIR=$tmp/pulse
trap '"$root/scripts/env/pulse.sh" stop >/dev/null 2>&1 || true; rm -rf "$tmp"' EXIT
"$root/scripts/env/pulse.sh" start 1000 >/dev/null
export PULSE_SERVER=unix:$LUMISTRIP_PULSE_DIR/pulse/native
# A 1920x1080 two-frame GIF for the animated cases.
convert -size 1920x1080 gradient:navy-magenta gradient:magenta-navy -loop 0 "$tmp/big.gif"
# A 41x41 four-frame GIF: the most tiled copies per frame.
convert -size 41x41 xc:orange xc:teal xc:plum xc:gold -loop 0 "$tmp/tiny.gif"
for b in "$root"/build/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  LUMISTRIP_BENCH_GIF=$tmp/big.gif LUMISTRIP_BENCH_TINY_GIF=$tmp/tiny.gif "$b" --benchmark_min_time=0.2
done
unset PULSE_SERVER LUMISTRIP_PULSE_DIR
echo "== the program on the test desktop, overlay shown, 30 s"
"$root/scripts/measure-program.sh" 30
