#!/usr/bin/env bash
# Sets up, builds and runs every test: unit and widget tests (offscreen), the
# end-to-end tests on a headless desktop, the Debian package checked by lintian,
# installed, run and removed there, the unit and widget tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the thread tests under
# ThreadSanitizer, and the
# Windows program built with mingw-w64, its packages, and its tests under wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
# The tests name the program's English texts: they run in English whatever
# language the machine speaks (the German session's test sets its own).
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES LANGUAGE
"$root/scripts/setup.sh" --test

echo "== build and run the tests"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMISTRIP_WERROR=ON \
  -DLUMISTRIP_BUILD_TESTS=ON -DLUMISTRIP_BUILD_BENCH=ON
cmake --build "$root/build" -j"$jobs"
ctest --test-dir "$root/build" --output-on-failure

echo "== the Debian package: lintian, then installed with apt-get, run on the test desktop, removed"
# Packaged from the build just tested (its program stripped by CPack) rather
# than from a Release build of its own, which scripts/package-linux.sh makes
# when it is run alone.
LUMISTRIP_DEB_BUILD_DIR=$root/build "$root/scripts/package-linux.sh"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build/CMakeCache.txt")
"$root/tests/package/deb_desktop.sh" "$root/dist/lumistrip_${version}_$(dpkg --print-architecture).deb"

echo "== unit and widget tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DLUMISTRIP_WERROR=ON \
  -DLUMISTRIP_SANITIZE=address,undefined -DLUMISTRIP_BUILD_BENCH=OFF
cmake --build "$root/build-asan" -j"$jobs"
LSAN_OPTIONS=suppressions=$root/tests/sanitizers/lsan.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -LE e2e

echo "== thread tests under ThreadSanitizer"
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=Debug -DLUMISTRIP_WERROR=ON \
  -DLUMISTRIP_SANITIZE=thread -DLUMISTRIP_BUILD_BENCH=OFF
cmake --build "$root/build-tsan" -j"$jobs" --target test_config_threads test_spectrum test_capture test_audio_processor \
  test_pulse_capture test_pulse_follow
# Qt is not built with ThreadSanitizer: accesses made inside its libraries are
# left out, and tests/sanitizers/tsan.supp names the rest of its machinery.
TSAN_OPTIONS=suppressions=$root/tests/sanitizers/tsan.supp:halt_on_error=1:ignore_noninstrumented_modules=1 \
  ctest --test-dir "$root/build-tsan" --output-on-failure -L threads

echo "== the Windows program, cross-compiled, packaged and run under wine"
"$root/scripts/test-windows.sh"
