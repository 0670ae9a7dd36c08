#!/usr/bin/env bash
# Configures and builds into BUILD_DIR (default build/<type>). Usage: build.sh TYPE [targets...]
# QEL_CMAKE_OPTIONS adds configure options (for instance -DQEL_BUILD_TESTS=OFF).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
type="${1:-RelWithDebInfo}"; shift || true
build_dir="${BUILD_DIR:-$root/build/$(echo "$type" | tr '[:upper:]' '[:lower:]')}"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" ${QEL_CMAKE_OPTIONS:-} >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$build_dir" --parallel "$(nproc)" --target "$@"
else
  cmake --build "$build_dir" --parallel "$(nproc)"
fi
echo "$build_dir"
