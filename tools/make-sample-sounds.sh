#!/usr/bin/env bash
# Makes the sample's sounds as small Ogg Vorbis files with ffmpeg (installed by
# scripts/setup.sh): tones and noises written from formulas, nothing recorded or copied.
# make-sample-sounds.sh <sample data folder> [--remake]. Files that exist are kept (with
# --remake, which scripts/prepare-sample.sh gives when this script changed, all are made
# again); each is written under a temporary name first, so an interrupted run leaves no
# broken file behind.
set -euo pipefail
out="${1:?usage: make-sample-sounds.sh <sample data folder> [--remake]}/sfx"
remake=false
if [ "${2:-}" = --remake ]; then remake=true; fi
mkdir -p "$out"
tone() {  # file, seconds, formula of t
  ! $remake && [ -f "$out/$1" ] && return 0
  ffmpeg -nostdin -v error -y -f lavfi -i "aevalsrc=$3:s=44100:d=$2" -c:a libvorbis -q:a 3 "$out/.part-$1"
  mv "$out/.part-$1" "$out/$1"
}
noise() {  # file, seconds, colour, extra filters
  ! $remake && [ -f "$out/$1" ] && return 0
  ffmpeg -nostdin -v error -y -f lavfi -i "anoisesrc=color=$3:amplitude=0.3:d=$2:r=44100" -af "$4" \
    -c:a libvorbis -q:a 3 "$out/.part-$1"
  mv "$out/.part-$1" "$out/$1"
}
bell() {  # partials of a struck bell over the fundamental $1, each dying away
  echo "0.45*sin(2*PI*$1*t)*exp(-2.5*t)+0.25*sin(2*PI*$1*2.76*t)*exp(-4*t)+0.12*sin(2*PI*$1*5.4*t)*exp(-7*t)"
}
tone bell.ogg 1.6 "$(bell 880)"
tone bell_low.ogg 1.8 "$(bell 587)"
tone chime.ogg 0.8 "$(bell 1175)"
# A rising two-note jingle for an item found.
tone item_found.ogg 0.6 "0.4*sin(2*PI*if(lt(t\,0.18)\,784\,1175)*t)*exp(-5*mod(t\,0.18))*lt(t\,0.5)"
# Birds: a fast warble sliding up, and a double chirp.
tone bird_warble.ogg 0.5 "0.3*sin(2*PI*(2600*t+60*sin(2*PI*28*t)+900*t*t))*exp(-6*t)"
tone bird_chirp.ogg 0.45 "0.3*sin(2*PI*(3200*t-1500*t*t))*exp(-30*mod(t\,0.2))*lt(t\,0.4)"
noise breeze.ogg 2.5 pink "lowpass=f=700,afade=t=in:d=0.8,afade=t=out:st=1.5:d=1"
noise quill_scratch.ogg 0.5 white "highpass=f=2500,afade=t=out:st=0.2:d=0.3"
# The common sounds of the events the levels, close-ups and menus play: a short wooden
# tick (a decaying low tone with a brief high click) and a soft swept whoosh.
tone tick.ogg 0.15 "0.5*sin(2*PI*520*t)*exp(-40*t)+0.2*sin(2*PI*1900*t)*exp(-90*t)"
noise whoosh.ogg 0.6 pink "bandpass=f=900:w=600,afade=t=in:d=0.25,afade=t=out:st=0.3:d=0.3"
