#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
# Quick when everything is already there.
set -euo pipefail
PKGS=(
  build-essential cmake pkg-config git
  libsdl2-dev libx11-dev xvfb
  libfreetype-dev libfontconfig-dev fonts-ipafont-gothic
  libvorbis-dev libogg-dev
  libjpeg62-turbo-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  libpng-dev libsndfile1-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
