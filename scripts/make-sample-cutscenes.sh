#!/usr/bin/env bash
# Makes the sample's cut-scene media: a short movie of the attic's dream (ffmpeg's Game of
# Life source, tinted) with its Ogg sound, the two pictures and the .cutscene file of the
# attic's slide show, and those of the credits (tools/make_sample_cutscene.cpp).
# The movie's subtitle file beside it is committed; the new player's intro, the story
# levels' clips and the other movies the engine plays by name (below) are not. Run after a
# build: make-sample-cutscenes.sh [build folder] [--remake].
# Media are written only when missing, or all of them with --remake, which
# scripts/prepare-sample.sh gives when this script changed. A .cutscene file is written
# again when the tool is newer than it; when it comes out the same, only its time moves on.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
remake=false
if [ "${2:-}" = --remake ]; then remake=true; fi
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
# made FILE: the file is there and need not be made again.
made() { ! $remake && [ -s "$1" ]; }
# written FILE TOOL ARGUMENT...: unless FILE is newer than the tool, runs the tool with a
# temporary file as its last argument, and puts that in place of FILE when the two differ
# (when they do not, FILE is touched, so that the tool is not asked again).
written() {
  local file=$1
  shift
  [ -s "$file" ] && [ "$file" -nt "$1" ] && return 0
  "$@" "$file.$$.tmp"
  if cmp -s "$file.$$.tmp" "$file"; then
    rm -f "$file.$$.tmp"
    touch "$file"
  else
    mv "$file.$$.tmp" "$file"
  fi
}

movie=sample/data/Cutscenes/AtticDream
mkdir -p "$movie"
if ! made "$movie/AtticDream.mp4"; then
  ff -f lavfi -i "life=s=128x64:mold=10:r=25:ratio=0.12:seed=39:death_color=#1a1020:life_color=#d8b070,scale=1024:512:flags=neighbor" \
    -t 4 -c:v mpeg4 -q:v 10 -pix_fmt yuv420p "$movie/AtticDream.tmp.mp4"
  mv "$movie/AtticDream.tmp.mp4" "$movie/AtticDream.mp4"
fi
if ! made "$movie/AtticDream.ogg"; then
  ff -f lavfi -i "aevalsrc=exprs='0.25*sin(2*PI*(196+40*sin(2*PI*0.5*t))*t)*(1-exp(-3*t))*exp(-0.3*t)':s=22050:d=4" \
    -c:a libvorbis -q:a 2 "$movie/AtticDream.tmp.ogg"
  mv "$movie/AtticDream.tmp.ogg" "$movie/AtticDream.ogg"
fi

slides=sample/data/Cutscenes/AtticSlides
mkdir -p "$slides"
made "$slides/dusk.png" ||
  ff -f lavfi -i "gradients=s=1024x768:c0=#2a1838:c1=#c06030:x0=0:y0=0:x1=0:y1=768:seed=1" -frames:v 1 "$slides/dusk.png"
made "$slides/dawn.png" ||
  ff -f lavfi -i "gradients=s=1024x768:c0=#f0d090:c1=#4070a0:x0=0:y0=768:x1=0:y1=0:seed=2" -frames:v 1 "$slides/dawn.png"
written "$slides/AtticSlides.cutscene" "$build/make_sample_cutscene" attic

# The credits (Extras' Credits, and after the game's end): two still pictures whose top 150
# rows are one plain colour, (32, 48, 80), below which each shades to its own floor colour.
credits=sample/data/Cutscenes/Credits
mkdir -p "$credits"
made "$credits/night.png" ||
  ff -f lavfi -i "gradients=s=1024x768:c0=#203050:c1=#402058:x0=0:y0=150:x1=0:y1=768:seed=3" -frames:v 1 "$credits/night.png"
made "$credits/ember.png" ||
  ff -f lavfi -i "gradients=s=1024x768:c0=#203050:c1=#6a3420:x0=0:y0=150:x1=0:y1=768:seed=4" -frames:v 1 "$credits/ember.png"
written sample/data/Cutscenes/Credits.cutscene "$build/make_sample_cutscene" credits

# The intro a new player sees once the profile is made: two seconds of a labelled colour.
# The game plays it at (0, 128) at its own size in design units, so it is 1024 x 512: the
# design screen's width, in the middle of its height.
intro=sample/data/Cutscenes/Intro
mkdir -p "$intro"
if ! made "$intro/qx2_intro_full.mp4"; then
  ff -f lavfi -i "color=c=#3a2a60:s=1024x512:d=2:r=25,drawtext=text='intro':fontcolor=white:fontsize=44:x=(w-tw)/2:y=(h-th)/2" \
    -c:v mpeg4 -q:v 4 -pix_fmt yuv420p "$intro/qx2_intro_full.tmp.mp4"
  mv "$intro/qx2_intro_full.tmp.mp4" "$intro/qx2_intro_full.mp4"
fi
# Its sound track, which the player reads beside the movie: a slow rising chord.
if ! made "$intro/qx2_intro_full.ogg"; then
  ff -f lavfi -i "aevalsrc=exprs='0.2*(sin(2*PI*220*t)+sin(2*PI*277*t)+sin(2*PI*330*t))*(1-exp(-2*t))*exp(-0.4*t)':s=22050:d=2" \
    -c:a libvorbis -q:a 2 "$intro/qx2_intro_full.tmp.ogg"
  mv "$intro/qx2_intro_full.tmp.ogg" "$intro/qx2_intro_full.ogg"
fi

# The story levels' videos: tiny labelled clips of one colour each, at the content names
# the levels play (the book bridge's build and float, the alley's smoke beast rising,
# lingering and retreating), each labelled along its bottom edge.
videos=sample/data/Videos
mkdir -p "$videos"
clip() {  # name, colour, size, seconds, label
  made "$videos/$1" && return 0
  ff -f lavfi -i "color=c=$2:s=$3:d=$4:r=25,drawtext=text='$5':fontcolor=white:fontsize=18:x=6:y=h-th-6" \
    -c:v mpeg4 -q:v 4 -pix_fmt yuv420p "$videos/$1.tmp.mp4"
  mv "$videos/$1.tmp.mp4" "$videos/$1"
}
clip BookBridge_enter_x264.mp4 '#a05a28' 480x360 1.2 'bridge builds'
clip BookBridge_loop_x264.mp4 '#2f8fd0' 192x112 1 'bridge floats'
clip c2_BlockingSmokeEntrance_x264.mp4 '#504060' 256x192 1.2 'smoke rises'
clip c2_BlockingSmokeCycle_x264.mp4 '#303048' 256x192 1 'smoke lingers'
clip c2_BlockingSmokeExit_x264.mp4 '#706080' 256x192 1.2 'smoke recedes'
# The pop-up book's clips: the book unfolding at each opening, and its folding into the box.
clip PopUpBeacons_x264.mp4 '#6a4a30' 1024x768 1 'book opens'
clip PopUpBeaconTransBox_x264.mp4 '#4a3a58' 1024x768 1 'book folds'

# The art alley's smoke beast, quarter size: the level shows it four times larger from
# (139, 0), a block of 704 x 768 over the alley, and blends it by its alpha. Only the beast
# is opaque, an oval over the beast's own item (the item's centre (563, 384) is (106, 96)
# in the clip); the rest is clear, so the alley's sign and torch show round it. (A clip
# without alpha that an earlier version of this script made is made again with the rest:
# a changed script makes the set-up give --remake.)
alpha_clip() {  # name, colour, seconds, label
  made "$videos/$1" && return 0
  ff -f lavfi -i "color=c=$2:s=176x192:d=$3:r=25,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='255*lte(pow((X-106)/36\,2)+pow((Y-96)/40\,2)\,1)',drawtext=text='$4':fontcolor=white:fontsize=9:x=106-tw/2:y=92" \
    -c:v qtrle -pix_fmt argb "$videos/$1.tmp.mov"
  mv "$videos/$1.tmp.mov" "$videos/$1"
}
alpha_clip SmokeBeastLoop_QtrAlpha.mov '#3a3050' 1 'beast lingers'
alpha_clip SmokeBeastExit_QtrAlpha.mov '#6a6090' 1.2 'beast recedes'
# The second beacon's ignition cut-scene.
# The crypt door's explosion, quarter size (the level shows it four times larger).
clip CryptDoorExplode_alpha.mov '#d08030' 256x192 1.2 'door explodes'
beacon2=sample/data/Cutscenes/Beacon2
mkdir -p "$beacon2"
if ! made "$beacon2/SecondBeacon_Ignite_x264_.mp4"; then
  ff -f lavfi -i "color=c=#c08030:s=640x360:d=2:r=25,drawtext=text='beacon ignites':fontcolor=white:fontsize=28:x=(w-tw)/2:y=(h-th)/2" \
    -c:v mpeg4 -q:v 4 -pix_fmt yuv420p "$beacon2/SecondBeacon_Ignite_x264_.tmp.mp4"
  mv "$beacon2/SecondBeacon_Ignite_x264_.tmp.mp4" "$beacon2/SecondBeacon_Ignite_x264_.mp4"
fi
# The library pop-up book's clip, played at each opening of the opened book.
clip 'library book_x264.mp4' '#5a4a70' 1024x768 0.5 'library book opens'
# The statue base: three marionettes dropping onto the base together, the horn player
# dropping, and each one playing its instrument and being pushed aside.
clip M_Enter.mp4 '#7a5a8a' 640x320 1.2 'band drops'
clip M_H_Enter_x264.mp4 '#8a6a40' 120x240 1 'horn drops'
for m in V T C H; do
  clip M_${m}_Play_x264.mp4 '#3a7a5a' 120x240 1 "$m plays"
  clip M_${m}_Push_x264.mp4 '#7a3a3a' 120x240 1 "$m pushed"
done
# The attic: the lamplighter sketch coming to life and lighting the lamp.
clip lamplighter.mp4 '#c09040' 320x240 1.5 'lamplighter lights the lamp'
# The rest of the movies the engine plays by name: the game's ending, the bonus content's
# intro and ending, the promotional movie and the first beacon's flame rising, each a
# labelled colour in the middle of the design screen's height like the intro.
movie() {  # content path under sample/, colour, size, seconds, label
  made "sample/$1" && return 0
  mkdir -p "$(dirname "sample/$1")"
  ff -f lavfi -i "color=c=$2:s=$3:d=$4:r=25,drawtext=text='$5':fontcolor=white:fontsize=28:x=(w-tw)/2:y=(h-th)/2" \
    -c:v mpeg4 -q:v 4 -pix_fmt yuv420p "sample/$1.tmp.mp4"
  mv "sample/$1.tmp.mp4" "sample/$1"
}
movie data/Cutscenes/Ending/Ending.mp4 '#402a50' 1024x512 2 'the end'
movie data/Cutscenes/BonusContentIntro/BonusContentIntro.mp4 '#2a4050' 1024x512 1.5 'bonus chapter'
movie data/Cutscenes/DozidaziFix/DozidaziFix.mp4 '#50402a' 1024x512 1.5 'bonus chapter ends'
movie data/Videos/Sizzle.mp4 '#603040' 1024x450 1.5 'coming soon'
movie data/Cutscenes/Beacon1/BeaconFlameUp_x264.mp4 '#d07020' 640x360 1.5 'beacon flame rises'
