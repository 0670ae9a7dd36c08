#!/usr/bin/env bash
# Configures and builds into BUILD_DIR (default build/<type>). Usage: build.sh TYPE [targets...]
# QEL_CMAKE_OPTIONS adds configure options (for instance -DQEL_BUILD_TESTS=OFF); QEL_JOBS caps
# the parallel jobs (default: every core).
# The build's progress goes to stderr, so a caller may take the build folder from stdout.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
type="${1:-RelWithDebInfo}"; shift || true
build_dir="${BUILD_DIR:-$root/build/$(echo "$type" | tr '[:upper:]' '[:lower:]')}"
# ccache, when installed, keeps compiled units across build folders and checkouts.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${launcher[@]}" ${QEL_CMAKE_OPTIONS:-} >&2
if [ $# -gt 0 ]; then
  cmake --build "$build_dir" --parallel "${QEL_JOBS:-$(nproc)}" --target "$@" >&2
else
  cmake --build "$build_dir" --parallel "${QEL_JOBS:-$(nproc)}" >&2
fi
echo "$build_dir"
