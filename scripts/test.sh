#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test, then
# the application's tests again in an optimised build. Exits non-zero when a build or a test fails,
# or when a C++ file is not formatted.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/ensure-packages.sh" "$root/scripts/packages-build.txt" "$root/scripts/packages-test.txt" \
  "$root/scripts/packages-package.txt"
build="$root/build/test"
jobs=$(nproc)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTWINSIFT_SANITIZE=ON -DTWINSIFT_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600

# The application's console and window tests once more against an optimised build without
# sanitizers, where faults of timing show first.
release="$root/build/test-release"
cmake -S "$root" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTWINSIFT_BUILD_TESTS=ON >/dev/null
cmake --build "$release" -j "$jobs"
ctest --test-dir "$release/tests/app" --output-on-failure -j "$jobs" --timeout 600

# Last, so that a line out of format does not hide what the tests say.
bash "$root/scripts/check-format.sh"
