#!/usr/bin/env bash
# Builds twinsift (optimised, without tests) and runs it with the given arguments.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/ensure-packages.sh" "$root/scripts/packages-build.txt"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTWINSIFT_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" >/dev/null
# The stand-in archiver comes last on PATH, so ZOLVO_BIN, ./zolvo-bin, ./zolvo or an installed zolvo win.
export PATH="${PATH:+$PATH:}$build/tools/zolvo"
exec "$build/app/twinsift" "$@"
