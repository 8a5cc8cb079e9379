#!/usr/bin/env bash
# Sets up, builds and starts Lumistrip on the current X11 display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" -j"$(nproc)" --target lumistrip
exec "$root/build/app/lumistrip" "$@"
