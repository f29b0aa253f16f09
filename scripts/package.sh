#!/usr/bin/env bash
# Builds the Debian package of twinsift from an optimised build without tests and prints the
# package's path. The build directory defaults to the one scripts/run.sh uses.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/ensure-packages.sh" "$root/scripts/packages-build.txt" \
  "$root/scripts/packages-package.txt"
build=${1:-$root/build/release}
# Quiet when it works; when it fails, the log says why.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
rm -f "$build"/twinsift_*.deb
if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTWINSIFT_BUILD_TESTS=OFF &&
       cmake --build "$build" &&
       (cd "$build" && cpack -G DEB); } >"$log" 2>&1; then
  cat "$log" >&2
  echo "twinsift: the package build failed (log above)" >&2
  exit 1
fi
ls "$build"/twinsift_*.deb
