#!/usr/bin/env bash
# Builds twinsift (optimised, without tests) and runs it with the given arguments.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/ensure-packages.sh" "$root/scripts/packages-build.txt"
build="$root/build/release"
# The build is quiet when it works; when it fails, its log says why.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTWINSIFT_BUILD_TESTS=OFF &&
       cmake --build "$build"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "twinsift: the build failed (log above)" >&2
  exit 1
fi
rm -f "$log"
trap - EXIT
# The stand-in archiver comes last on PATH, so ZOLVO_BIN, ./zolvo-bin, ./zolvo or an installed zolvo win.
export PATH="${PATH:+$PATH:}$build/tools/zolvo"
exec "$build/app/twinsift" "$@"
