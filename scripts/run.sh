#!/usr/bin/env bash
# Sets up, builds and starts Lumistrip on the current desktop (X11, or a
# Wayland session with the layer shell).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
# The program alone: the tests and benchmarks need what setup.sh --test installs.
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMISTRIP_BUILD_TESTS=OFF -DLUMISTRIP_BUILD_BENCH=OFF
cmake --build "$root/build" -j"$(nproc)" --target lumistrip
exec "$root/build/app/lumistrip" "$@"
