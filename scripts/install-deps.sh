#!/usr/bin/env bash
# Installs what the build, the tests and the demo need. Quick when all is there already.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config git
  # libraries
  qt6-base-dev qt6-qpa-plugins zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # barcode decoder that cross-checks printed barcodes in the tests
  libzxing-dev
  # foreign readers that cross-check the metafiles we write (EMF and WMF to SVG)
  emf2svg libwmf-bin gsfonts
  # fonts used by tests and the demo: a fixed Latin font and a CJK font
  fonts-dejavu-core fonts-wqy-microhei
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
