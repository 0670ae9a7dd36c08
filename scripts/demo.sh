#!/usr/bin/env bash
# Installs what is missing, builds the demo and the designer application, and runs the demo.
# Usage: demo.sh [OUTDIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root/qeldemo-out}")"
bash "$root/scripts/install-deps.sh" build demo
export BUILD_DIR="$root/build/release"
export QEL_CMAKE_OPTIONS="-DQEL_BUILD_DEMO=ON -DQEL_BUILD_TESTS=OFF -DQEL_BUILD_BENCH=OFF"
bash "$root/scripts/build.sh" Release qeldemo qeldesigner >/dev/null
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi
mkdir -p "$out"
"$BUILD_DIR/apps/qeldemo/qeldemo" "$out"

# The exported pictures must open in programs of their own: ImageMagick reads the GIF and
# emf2svg-conv converts the EMF. The EMF's frame (0.01 mm at 96 dpi) gives the GIF's size.
gif_size="$(identify -format '%w %h' "$out/grid-export.gif")"
emf2svg-conv -i "$out/grid-export.emf" -o "$out/grid-export.svg"
grep -q '<path' "$out/grid-export.svg"
rm -f "$out/grid-export.svg"
emf_size="$(python3 -c 'import struct, sys
frame = struct.unpack_from("<4i", open(sys.argv[1], "rb").read(40), 24)
print(round(frame[2] * 96 / 2540), round(frame[3] * 96 / 2540))' "$out/grid-export.emf")"
if [ "$gif_size" != "$emf_size" ]; then
  echo "demo.sh: grid-export.gif is $gif_size pixels, grid-export.emf $emf_size" >&2
  exit 1
fi
echo "grid-export.gif and grid-export.emf open in foreign readers, both $gif_size pixels"
