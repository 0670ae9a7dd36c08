#!/usr/bin/env bash
# Installs the packages of the named groups that are missing (all but peers when none is named).
# Quick when all is there already. Usage: install-deps.sh [build] [tests] [bench] [peers] [demo]
#   build  what building the libraries needs
#   tests  what the tests and fuzz targets need besides
#   bench  what the benchmarks need besides
#   peers  the programs some benchmarks compare with, where the comparison is optional
#   demo   what running the demo needs besides
set -euo pipefail

# Fonts used by the tests and the demo: a fixed Latin font and a CJK font.
fonts=(fonts-dejavu-core fonts-wqy-microhei)
declare -A groups=(
  [build]="g++ cmake ninja-build ccache pkg-config git qt6-base-dev zlib1g-dev libdeflate-dev libicu-dev"
  # GoogleTest; the barcode decoder that cross-checks printed barcodes; foreign readers that
  # cross-check the metafiles and pictures we write (EMF and WMF to SVG, ImageMagick); python3
  # reads back what we write for other programs (zlib streams, INI files); Qt's SQLite driver for
  # the data sets, and SQLite's shell that reads back what they write; ImageMagick reads WMF
  # through its extra coders
  [tests]="libgtest-dev libgmock-dev libzxing-dev emf2svg libwmf-bin gsfonts imagemagick libmagickcore-6.q16-6-extra python3 libqt6sql6-sqlite sqlite3 ${fonts[*]}"
  # zint draws the barcodes that the barcode benchmark compares with; giflib decodes the GIF
  # benchmark's pictures beside ours
  [bench]="libbenchmark-dev libqt6sql6-sqlite libzint-dev libgif-dev"
  # A desktop spreadsheet program and its Python bridge: the formula benchmark times its full
  # recalculation of the same chain. Large, so only scripts/bench.sh asks for it.
  [peers]="libreoffice-calc-nogui python3-uno"
  # Qt's further window system platforms, for showing the demo window; the foreign readers that
  # check the exported pictures; Qt's SQLite driver for the demo's invoice database
  [demo]="qt6-qpa-plugins emf2svg imagemagick python3 libqt6sql6-sqlite ${fonts[*]}"
)
# The PostgreSQL server that the tests start for themselves, and Qt's driver that reaches it.
groups[tests]+=" postgresql libqt6sql6-psql"
# libxlsxwriter writes the Excel workbooks and libzip opens them for the import; openpyxl (for
# Debian's python3) reads them back in the tests, and writes the workbooks (pictures through
# PIL) that the import tests read.
groups[build]+=" libxlsxwriter-dev libzip-dev"
# expat parses each part of a written workbook through before the export reports it written.
groups[build]+=" libexpat1-dev"
groups[tests]+=" python3-openpyxl python3-pil"
# Qt Charts draws the charts; its CMake files look for those of Qt's OpenGL module.
groups[build]+=" qt6-charts-dev libqt6opengl6-dev"
# libgsf reads and writes the compound files that hold embedded objects; olefile (for Debian's
# python3) reads back the ones we write.
groups[build]+=" libgsf-1-dev"
groups[tests]+=" python3-olefile"
# Printing writes PDF files; poppler's tools read them back (page sizes, words and their
# places, pages as pixels, fonts). Qt Print Support comes with qt6-base-dev.
groups[tests]+=" poppler-utils"
# libcups gives the print queues' driver settings (the printer's properties dialog); the tests
# run a CUPS server of their own with a queue of CUPS's sample driver.
groups[build]+=" libcups2-dev"
groups[tests]+=" cups-daemon cups-client cups-ppdc"
# The journeys of top-level windows run a second time on a virtual X server under a window
# manager, which the tests start for themselves (tests/x-server.sh); Qt's X platform comes with
# Qt's GUI library.
groups[tests]+=" xvfb openbox"
# unrtf reads the rich text the rich edit writes as a program that numbers nothing itself does:
# the bullets and numbers it shows are the list text written beside the lists.
groups[tests]+=" unrtf"

names=("$@")
[ ${#names[@]} -gt 0 ] || names=(build tests bench demo)
packages=()
for name in "${names[@]}"; do
  [ -n "${groups[$name]+set}" ] || { echo "install-deps.sh: unknown group $name" >&2; exit 2; }
  read -r -a group <<<"${groups[$name]}"
  packages+=("${group[@]}")
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends $(printf '%s\n' "${missing[@]}" | sort -u)
fi
