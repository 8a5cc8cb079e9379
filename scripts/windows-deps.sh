#!/usr/bin/env bash
# Builds what the Windows program needs, cross-compiled with mingw-w64 from
# Debian's own source packages, into a cache outside the repository:
#   Qt 5.15 (qtbase), FFTW 3 (double), PortAudio 19, and nlohmann/json's header.
# Prints the prefix that holds them all (bin/ has the DLLs, lib/cmake/ the CMake
# packages); pass it as CMAKE_PREFIX_PATH.
#
# Each piece has its own cache entry named by its version and a hash of the
# recipe that builds it, so only a changed recipe rebuilds, and only its piece.
# The first run on a machine builds (Qt alone takes about 35 minutes on two
# cores); later runs take seconds.
#   LUMISTRIP_CACHE     the cache folder (default ${XDG_CACHE_HOME:-~/.cache}/lumistrip)
#   LUMISTRIP_QT_SEED   a tar.xz of exactly the Qt build below, used instead of
#                       building it when its sha256 matches (default: the one in
#                       ../shared/prebuilt beside the repository, when present)
# Needs: scripts/setup.sh --windows (the mingw-w64 compilers).
set -euo pipefail
shopt -s inherit_errexit
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${LUMISTRIP_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumistrip}
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=$(nproc)
log() { echo "$@" >&2; }

QT_VERSION=5.15.8
QT_CONFIGURE_FLAGS=(-xplatform win32-g++ -device-option CROSS_COMPILE=x86_64-w64-mingw32-
  -opensource -confirm-license -release -shared -nomake examples -nomake tests
  -opengl no -no-dbus -no-icu -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-freetype -qt-harfbuzz
  -no-feature-sql -no-feature-tabletevent)
QT_SEED_SHA256=0b00af423b6aea0704bd0aa127b775923b73caaab435121b54d146efe24342bd
QT_SEED=${LUMISTRIP_QT_SEED:-$root/../shared/prebuilt/qt-5.15.8-mingw-w64-x86_64-posix.tar.xz}
FFTW_VERSION=3.3.10
PORTAUDIO_VERSION=19.6.0

# debian_source PACKAGE DIR: the upstream source of a Debian package (its
# .orig tarball) fetched and unpacked into DIR.
debian_source() {
  local package=$1 dir=$2
  if ! grep -rqs '^Types: deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    install -m 644 "$root/scripts/env/deb-src.sources" /etc/apt/sources.list.d/lumistrip-deb-src.sources
    apt-get update -q -o DPkg::Lock::Timeout=600 >&2
  fi
  command -v dpkg-source >/dev/null || apt-get install -y -q --no-install-recommends dpkg-dev >&2
  mkdir -p "$dir"
  (cd "$dir" && apt-get source -q --download-only "$package" >&2)
  tar -xf "$dir/${package}_"*.orig.tar.* -C "$dir"
}

build_qt() {
  local out=$1 work
  if [ -f "$QT_SEED" ] && echo "$QT_SEED_SHA256  $QT_SEED" | sha256sum --check --status; then
    log "Qt $QT_VERSION: unpacking the prebuilt copy $QT_SEED"
    mkdir -p "$out"
    tar -xJf "$QT_SEED" -C "$out" --strip-components=1
    return
  fi
  log "Qt $QT_VERSION: building from Debian's source (about 35 minutes on two cores)"
  work=$(mktemp -d)
  debian_source qtbase-opensource-src "$work"
  mkdir "$work/build"
  (cd "$work/build" && "$work/qtbase-everywhere-src-$QT_VERSION/configure" -prefix "$out" "${QT_CONFIGURE_FLAGS[@]}" -silent &&
    make -j"$jobs" && make install) >&2
  rm -rf "$work"
}

# mingw has no aligned malloc that FFTW knows: it brings its own.
build_fftw() {
  local out=$1 work
  work=$(mktemp -d)
  debian_source fftw3 "$work"
  cmake -S "$work/fftw-$FFTW_VERSION" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$out" -DBUILD_SHARED_LIBS=ON -DBUILD_TESTS=OFF \
    -DENABLE_SSE2=ON -DENABLE_THREADS=OFF -DDISABLE_FORTRAN=ON -DCMAKE_C_FLAGS=-DWITH_OUR_MALLOC -Wno-dev >&2
  cmake --build "$work/build" -j"$jobs" >&2
  cmake --install "$work/build" >&2
  rm -rf "$work"
}

# Debian's PortAudio 19.6 has no WASAPI loopback, and its WASAPI host does not
# build with mingw: the Windows MME host it is. The program captures through
# its own Core Audio backend when PortAudio offers no loopback device.
build_portaudio() {
  local out=$1 work
  work=$(mktemp -d)
  debian_source portaudio19 "$work"
  # libtool makes a Windows DLL only when told that the library leaves no
  # symbol undefined; without it the "DLL" is an import archive.
  (cd "$work/portaudio" &&
    ./configure -q --host=x86_64-w64-mingw32 --with-winapi=wmme --enable-shared --disable-static \
      CC=x86_64-w64-mingw32-gcc-posix &&
    make -j"$jobs" lib/libportaudio.la LDFLAGS=-no-undefined) >&2
  mkdir -p "$out/bin" "$out/include" "$out/share/doc/portaudio"
  install -m 644 "$work/portaudio/lib/.libs/libportaudio-2.dll" "$out/bin/"
  install -m 644 "$work/portaudio/include/portaudio.h" "$out/include/"
  install -m 644 "$work/portaudio/LICENSE.txt" "$out/share/doc/portaudio/"
  rm -rf "$work"
}

# nlohmann/json is header-only. Its CMake package finds the headers relative
# to itself, so both are copied: pointing the cross build at /usr/include would
# bring the host's C headers into it.
build_json() {
  local out=$1
  mkdir -p "$out/include" "$out/share/cmake"
  cp -r /usr/include/nlohmann "$out/include/"
  cp -r /usr/share/cmake/nlohmann_json "$out/share/cmake/"
}

# ensure NAME VERSION: the cache entry of one piece, built when missing, is
# added to `entries`.
entries=()
ensure() {
  local name=$1 version=$2 key entry
  key=$( { declare -f "build_$name"; echo "$version"; case $name in
             qt) echo "${QT_CONFIGURE_FLAGS[*]}" ;;
             json) dpkg-query -W -f='${Version}' nlohmann-json3-dev ;;
             *) cat "$toolchain" ;;
           esac; } | sha256sum | cut -c1-12)
  entry=$cache/$name-$version-$key
  if [ ! -f "$entry/.complete" ]; then
    rm -rf "$entry" "$entry.tmp"
    mkdir -p "$cache"
    "build_$name" "$entry.tmp"
    touch "$entry.tmp/.complete"
    mv "$entry.tmp" "$entry"
  fi
  entries+=("$entry")
}

ensure qt "$QT_VERSION"
ensure fftw "$FFTW_VERSION"
ensure portaudio "$PORTAUDIO_VERSION"
json_version=$(dpkg-query -W -f='${Version}' nlohmann-json3-dev)
ensure json "${json_version%%-*}"
# One prefix that names them all; CMake takes a list, but one path is easier
# to hand around.
IFS=';'; echo "${entries[*]}"
