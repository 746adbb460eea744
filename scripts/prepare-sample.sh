#!/usr/bin/env bash
# Readies sample/ for a run, after a build: places the start-up font, taken from Debian's
# fonts-dejavu-core, under the file name the program asks for, makes the sample's sounds
# (tools/make-sample-sounds.sh), music layers (scripts/make-sample-music.sh) and cut-scene
# media (scripts/make-sample-cutscenes.sh), and packs the data folders into
# sample/data.pak with the key that sample/properties.ini names.
# It also draws the content placeholder pictures the repository does not keep. None of
# these is committed.
# Only what is missing or stale is made, so that a run on a sample already prepared takes
# about two seconds. The sounds, the music and the cut-scenes are made again when their
# script changed, the archive when a packed file, the key or the packing tool changed, and
# a placeholder picture when its drawing changed: each step keeps a stamp of its inputs
# in sample/.prepared/, written once it has finished. (Few programs are started on the
# way: starting one costs tens of milliseconds on some machines.)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
stamps=sample/.prepared
[ -d "$stamps" ] || mkdir -p "$stamps"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# An older set-up kept its one stamp inside the packed folder.
[ ! -e sample/data/.placeholder-art.stamp ] || rm -f sample/data/.placeholder-art.stamp

# current STEP STAMP: whether STEP last finished on inputs of this stamp.
current() {
  local recorded=
  { read -r recorded <"$stamps/$1"; } 2>/dev/null || true
  [ "$recorded" = "$2" ]
}
# keep FILE STEP: puts FILE in place as STEP's stamp, by way of a name of this run's own
# beside it (two build folders may prepare the sample at the same time).
keep() {
  mv "$1" "$stamps/$2.$$"
  mv "$stamps/$2.$$" "$stamps/$2"
}
# step STEP STAMP COMMAND...: runs the command, which makes what is missing, or with
# --remake, which makes all it makes, when the inputs changed since the step last finished.
step() {
  local name=$1 stamp=$2
  shift 2
  if current "$name" "$stamp"; then
    "$@"
  else
    "$@" --remake
    printf '%s\n' "$stamp" >"$work/$name"
    keep "$work/$name" "$name"
  fi
}
# The digests of the steps' scripts and of the packing tool, by file name.
declare -A sum
while read -r hash file; do sum[$file]=$hash; done < <(sha1sum scripts/make-sample-music.sh \
  tools/make-sample-sounds.sh scripts/make-sample-cutscenes.sh "$build/pack_archive")

font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
[ -d sample/data/font ] || mkdir -p sample/data/font
[ sample/data/font/KozGoPro-Heavy.ttf -ef "$font" ] || ln -sfn "$font" sample/data/font/KozGoPro-Heavy.ttf
step music "${sum[scripts/make-sample-music.sh]}" bash scripts/make-sample-music.sh

# The placeholder pictures of the content manifests (tools/content_art) that the repository
# does not keep: drawn here, the way tools/make-sample-images.sh draws the kept ones. The
# tool draws those (in a moment) and lists only the stale pictures to store: one that is
# missing, or a PNG of another size than its line (a kept one too), or one whose drawing
# differs from what the record (sample/.prepared/placeholder-art) says was stored. Git
# tells which pictures the repository does not keep: a kept picture of the right size is
# never touched.
git ls-files -z --others --ignored --exclude-standard -- sample >"$work/not-kept" 2>/dev/null || : >"$work/not-kept"
"$build/make_sample_images" --placeholder-art tools/content_art sample "$work" \
  --stale "$work/not-kept" "$stamps/placeholder-art" >"$work/art.list"
while read -r raw size target; do  # ffmpeg must not read the list
  case "${target,,}" in
    *.jpg | *.jpeg) options=(-q:v 2) ;;
    *) options=(-pix_fmt rgba) ;;
  esac
  part=${target%/*}/.part-${target##*/}
  ffmpeg -v error -y -f rawvideo -pix_fmt rgba -s "$size" -i "$work/$raw" -frames:v 1 "${options[@]}" "$part" </dev/null
  mv "$part" "$target"
done <"$work/art.list"
keep "$work/record" placeholder-art

# The wallpaper viewer offers every wallpaper in four sizes; the repository keeps the
# 800 x 600 pictures (and two larger ones), and the other sizes are scaled from them here.
shopt -s nullglob nocaseglob
for small in sample/data/Art/Wallpaper/wallpaper_[0-9]_800x600.jpg; do
  name=${small##*/}
  number=${name:10:1}
  for size in 1680x1050 1280x720 1024x768; do
    scaled=(sample/data/Art/Wallpaper/wallpaper_"${number}_${size}".jp[g])
    [ ${#scaled[@]} -gt 0 ] ||
      ffmpeg -v error -y -i "$small" -vf "scale=${size/x/:}" -q:v 3 "sample/data/Art/Wallpaper/WallPaper_${number}_${size}.jpg" </dev/null
  done
done
shopt -u nullglob nocaseglob

step sounds "${sum[tools/make-sample-sounds.sh]}" bash tools/make-sample-sounds.sh sample/data
step cutscenes "${sum[scripts/make-sample-cutscenes.sh]}" bash scripts/make-sample-cutscenes.sh "$build"

# The archive, packed again when a packed file (its name, size or time), the key or the
# packing tool changed, or when it is not the archive this step packed last.
key=$(sed -n 's/^[[:space:]]*ArchiveKey[[:space:]]*=[[:space:]]*//p' sample/properties.ini | tr -d '\r' | head -n 1)
packed=$({
  printf '%s\n%s\n' "$key" "${sum[$build/pack_archive]}"
  find -L sample/data sample/data_i18n -type f -printf '%p %s %T@\n' | LC_ALL=C sort
} | sha1sum)
archive() { find sample/data.pak -maxdepth 0 -printf '%s %T@' 2>/dev/null || :; }
if ! current pack "${packed%% *} $(archive)"; then
  "$build/pack_archive" sample sample/data.pak "$key" data data_i18n >/dev/null
  printf '%s\n' "${packed%% *} $(archive)" >"$work/pack"
  keep "$work/pack" pack
fi
