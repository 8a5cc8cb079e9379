#!/usr/bin/env bash
# Builds Lumistrip and its Debian package, dist/lumistrip_<version>_<arch>.deb
# (cmake/packaging-linux.cmake says what it holds). Install it with
#   apt-get install ./dist/lumistrip_<version>_amd64.deb
# and remove it with  apt-get remove --purge lumistrip
#   LUMISTRIP_DEB_BUILD_DIR  the build folder (default build-deb); one that is
#                            configured already is packaged as it is configured
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMISTRIP_DEB_BUILD_DIR:-$root/build-deb}
"$root/scripts/setup.sh" --deb

if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build"
else
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLUMISTRIP_WERROR=ON \
    -DLUMISTRIP_BUILD_TESTS=OFF -DLUMISTRIP_BUILD_BENCH=OFF
fi
cmake --build "$build" -j"$(nproc)" --target lumistrip
(cd "$build" && cpack -G DEB)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$root/dist/lumistrip_${version}_$(dpkg --print-architecture).deb
# The font comes from scripts/setup.sh, outside the repository: a package
# without it would start on fallback fonts without a word at build time.
files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t)
grep -qx './usr/lib/lumistrip/assets/Bungee-Regular.ttf' <<<"$files" || { echo "$deb has no Bungee font" >&2; exit 1; }
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends
ls -l "$deb"
