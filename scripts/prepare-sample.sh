#!/usr/bin/env bash
# Readies sample/ for a run, after a build: places the start-up font, taken from Debian's
# fonts-dejavu-core, under the file name the program asks for, makes the sample's sounds
# (tools/make-sample-sounds.sh), music layers (scripts/make-sample-music.sh) and cut-scene
# media (scripts/make-sample-cutscenes.sh), and packs the data folders into
# sample/data.pak with the key that sample/properties.ini names.
# It also draws the content placeholder pictures the repository does not keep. None of
# these is committed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
mkdir -p sample/data/font
ln -sfn "$font" sample/data/font/KozGoPro-Heavy.ttf
bash scripts/make-sample-music.sh
# The placeholder pictures of the content manifests (tools/content_art) that the repository
# does not keep: drawn here, the way tools/make-sample-images.sh draws the kept ones.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/art"
"$build/make_sample_images" --placeholder-art tools/content_art sample "$work/art" >"$work/art.list"
# A PNG drawn before its manifest line changed size is drawn again; when the manifests or
# the drawing code changed since the last run, so is every picture the repository does not
# keep (a kept picture is never touched: git decides which those are).
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }
stamp_file=sample/data/.placeholder-art.stamp
stamp=$(cat tools/content_art/*.txt tools/placeholder_art.h tools/second_beacon_legend.h tools/make_sample_images.cpp |
  sha1sum | cut -d' ' -f1)
redraw=false
[ "$(cat "$stamp_file" 2>/dev/null)" = "$stamp" ] || redraw=true
while read -r raw size target; do  # ffmpeg must not read the list
  if [ -e "$target" ] && ! { $redraw && git check-ignore -q "$target" </dev/null 2>/dev/null; }; then
    case "${target,,}" in
      *.png) [ "$(png_size "$target" </dev/null)" = "$size" ] && continue ;;
      *) continue ;;
    esac
  fi
  mkdir -p "$(dirname "$target")"
  case "${target,,}" in
    *.jpg | *.jpeg) options=(-q:v 2) ;;
    *) options=(-pix_fmt rgba) ;;
  esac
  ffmpeg -v error -y -f rawvideo -pix_fmt rgba -s "$size" -i "$work/art/$raw" -frames:v 1 "${options[@]}" "$target" </dev/null
done <"$work/art.list"
echo "$stamp" >"$stamp_file"
# The wallpaper viewer offers every wallpaper in four sizes; the repository keeps the
# 800 x 600 pictures (and two larger ones), and the other sizes are scaled from them here.
for small in sample/data/Art/Wallpaper/[Ww]all[Pp]aper_[0-9]_800x600.jpg; do
  [ -e "$small" ] || continue
  number=$(basename "$small" | sed 's/^[Ww]all[Pp]aper_\([0-9]\)_.*/\1/')
  for size in 1680x1050 1280x720 1024x768; do
    if ! ls sample/data/Art/Wallpaper/ | grep -qi "^wallpaper_${number}_${size}\.jpg$"; then
      ffmpeg -v error -y -i "$small" -vf "scale=${size/x/:}" -q:v 3 "sample/data/Art/Wallpaper/WallPaper_${number}_${size}.jpg" </dev/null
    fi
  done
done
bash tools/make-sample-sounds.sh sample/data
bash scripts/make-sample-cutscenes.sh "$build"
key=$(sed -n 's/^[[:space:]]*ArchiveKey[[:space:]]*=[[:space:]]*//p' sample/properties.ini | tr -d '\r' | head -n 1)
"$build/pack_archive" sample sample/data.pak "$key" data data_i18n >/dev/null
