#!/usr/bin/env bash
# Builds Release and runs every benchmark program in bench/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh" build bench peers
export BUILD_DIR="$root/build/release"
export QEL_CMAKE_OPTIONS="-DQEL_BUILD_BENCH=ON -DQEL_BUILD_TESTS=OFF"
bash "$root/scripts/build.sh" Release >/dev/null
export QT_QPA_PLATFORM=offscreen
for b in "$BUILD_DIR"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
