#!/usr/bin/env bash
# Installs what is missing, builds everything (benchmarks included) and runs every test. The
# tests start what they need for themselves: a PostgreSQL server, and an X server with a window
# manager for the journeys of top-level windows (those are skipped, saying why, where it cannot
# start); all others run on Qt's offscreen platform.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh" build tests bench
# The README install test builds the libraries again in a copy of the tree inside this build
# folder. ccache gives it the units compiled here: with the checkout as its base, paths count
# from the build folder, which lies one level below the tree's root in both ("build-test" here,
# "build" in the README's commands), and the folder's own name is left out of the hash.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
export BUILD_DIR="$root/build-test"
export QEL_CMAKE_OPTIONS="-DQEL_BUILD_TESTS=ON -DQEL_BUILD_BENCH=ON -DQEL_BUILD_DEMO=ON -DQEL_BUILD_EXAMPLES=ON -C $root/cmake/TestBuild.cmake"
bash "$root/scripts/build.sh" RelWithDebInfo >/dev/null
export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "${QEL_JOBS:-$(nproc)}"
