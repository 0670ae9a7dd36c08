#!/usr/bin/env bash
# Installs what is missing, builds the demo and runs it. Usage: demo.sh [OUTDIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root/qeldemo-out}")"
bash "$root/scripts/install-deps.sh" build demo
export BUILD_DIR="$root/build/release"
export QEL_CMAKE_OPTIONS="-DQEL_BUILD_DEMO=ON -DQEL_BUILD_TESTS=OFF -DQEL_BUILD_BENCH=OFF"
bash "$root/scripts/build.sh" Release qeldemo >/dev/null
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi
mkdir -p "$out"
"$BUILD_DIR/apps/qeldemo/qeldemo" "$out"
