#!/usr/bin/env bash
# Builds the Windows program with mingw-w64 and leaves in dist/:
#   lumistrip-<version>-win64.zip        a portable folder: unzip anywhere and run
#   lumistrip-<version>-win64-setup.exe  a per-user installer (NSIS)
# It builds what it needs: the dependencies (scripts/windows-deps.sh, cached
# outside the repository) and the program.
#   LUMISTRIP_WINE_BUILD_DIR  the build folder (default build-windows)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMISTRIP_WINE_BUILD_DIR:-$root/build-windows}
"$root/scripts/setup.sh" --windows

deps=$("$root/scripts/windows-deps.sh")
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_PREFIX_PATH="$deps" -DCMAKE_BUILD_TYPE=Release -DLUMISTRIP_WERROR=ON -DLUMISTRIP_BUILD_BENCH=OFF
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -C Release)
ls -l "$root"/dist/lumistrip-*-win64.zip "$root"/dist/lumistrip-*-win64-setup.exe
