#!/usr/bin/env bash
# Fails, naming the files, when a C++ file of the tree differs from the look .clang-format gives.
# The formatter's version is pinned: another version formats some lines differently.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -d '' files < <(find . -path ./build -prune -o -path ./.git -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 | sort -z)
if ! clang-format-14 --dry-run --Werror "${files[@]}" 2>/dev/null; then
  echo "not formatted (run clang-format-14 -i on them):" >&2
  for f in "${files[@]}"; do
    clang-format-14 --dry-run --Werror "$f" >/dev/null 2>&1 || echo "  ${f#./}" >&2
  done
  exit 1
fi
