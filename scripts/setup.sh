#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need.
# Packages already present are skipped; the package index is refreshed only when something is missing.
set -euo pipefail

packages=(
  cmake ninja-build pkg-config g++ make
  clang libclang-rt-14-dev
  libsqlite3-dev zlib1g-dev libpng-dev libjpeg62-turbo-dev libtiff-dev
  libogg-dev libvorbis-dev libfreetype-dev libfontconfig-dev
  qt6-base-dev libxcb1-dev libsdl2-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev
  xvfb xauth openbox x11-utils qt6-translations-l10n
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-dejavu-core
  librsvg2-bin sox libsox-fmt-base espeak-ng
  python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
