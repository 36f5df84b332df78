#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless: once normally, once under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzz targets for a bounded time.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
jobs=$(nproc)
status=0

echo "== normal build"
"$root/scripts/build.sh" "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir "$root/build/test" -j "$jobs" --output-on-failure || status=1

echo "== sanitizer build"
"$root/scripts/build.sh" "$root/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DBRAKMOOR_SANITIZE=ON \
  -DBRAKMOOR_BENCHMARKS=OFF
ctest --test-dir "$root/build/sanitize" -j "$jobs" --output-on-failure || status=1

echo "== fuzz build"
CC=clang-14 CXX=clang++-14 "$root/scripts/build.sh" "$root/build/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRAKMOOR_FUZZ=ON -DBRAKMOOR_TESTS=OFF -DBRAKMOOR_BENCHMARKS=OFF
ctest --test-dir "$root/build/fuzz" -j "$jobs" --output-on-failure -L fuzz --no-tests=ignore || status=1

exit $status
