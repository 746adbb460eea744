#!/usr/bin/env bash
# Draws the sample's pictures (tools/make_sample_images.cpp) and stores them as the PNG
# and JPEG files the program reads. Run after a build; the results are committed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/make_sample_images" "$work"
convert() {  # raw file, size, target
  ffmpeg -v error -y -f rawvideo -pix_fmt rgba -s "$2" -i "$work/$1" -frames:v 1 "${@:4}" "$3"
}
mkdir -p sample/data/Art/cursors sample/data_i18n/EN/Art/UI/pause
convert loading_cursor.rgba 32x32 sample/data/Art/cursors/loading.png -pix_fmt rgba
convert paused_bg.rgba 1024x768 sample/data_i18n/EN/Art/UI/pause/Paused_BG.png -pix_fmt rgba
convert splash0.rgba 1024x768 sample/Splash0.jpg -q:v 6
convert splash1.rgba 1024x768 sample/Splash1.jpg -q:v 6
