#!/usr/bin/env bash
# Installs every build and test dependency from Debian packages when missing.
# Quick when everything is present: it asks dpkg first and calls apt only for what is absent.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev
  libsdl1.2-dev libsdl-mixer1.2-dev libsdl-ttf2.0-dev libsdl-image1.2-dev
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev
  libpugixml-dev
  xvfb xauth fonts-dejavu-core ffmpeg
  x11-apps imagemagick libxdamage1
  fp-compiler
  clang libclang-rt-dev lld
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
