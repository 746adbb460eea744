#!/usr/bin/env bash
# Makes the sample's music layers (sample/data/music/*.ogg) with ffmpeg's signal
# generator: short original loops, written only when missing (all of them with --remake,
# which scripts/prepare-sample.sh gives when this script changed). The layers of one track
# share their length and harmony, so that any of them can take over from another.
set -euo pipefail
cd "$(dirname "$0")/.."
remake=false
if [ "${1:-}" = --remake ]; then remake=true; fi
out=sample/data/music
mkdir -p "$out"

# made FILE: the layer is there and need not be made again.
made() { ! $remake && [ -s "$out/$1" ]; }
# layer FILE SECONDS EXPRESSION: one mono Ogg Vorbis loop of the expression (in t).
layer() {
  local file=$out/$1
  made "$1" && return 0
  ffmpeg -hide_banner -loglevel error -y -f lavfi \
    -i "aevalsrc=exprs='$3':s=22050:d=$2" -c:a libvorbis -q:a 0 "$file.tmp.ogg"
  mv "$file.tmp.ogg" "$file"
}

# Building blocks: a soft chord (root frequency r) and a note envelope that restarts
# every d seconds.
chord() { echo "(sin(2*PI*$1*t)+0.6*sin(2*PI*$1*1.26*t)+0.5*sin(2*PI*$1*1.5*t))"; }
pluck() { echo "exp(-4*mod(t,$1))"; }

# The title: a pad, then the pad with slow bells over it.
pad=$(chord 196)
layer menu_pad.ogg 8 "0.18*$pad"
layer menu_bells.ogg 8 "0.18*$pad+0.2*$(pluck 1)*sin(2*PI*784*pow(2,(2*mod(floor(t),4))/12)*t)"

# The study: a quiet pad, the pad with a walking figure, then the figure with a pulse.
pad=$(chord 220)
figure="0.22*$(pluck 0.5)*sin(2*PI*440*pow(2,(if(lt(mod(floor(t*2),4),2),4*mod(floor(t*2),2),7-2*mod(floor(t*2),2)))/12)*t)"
layer study_pad.ogg 8 "0.2*$pad"
layer study_figure.ogg 8 "0.16*$pad+$figure"
layer study_pulse.ogg 8 "0.12*$pad+$figure+0.25*$(pluck 0.25)*sin(2*PI*110*t)"

# The attic: a low drone, then the drone with a high shimmer.
drone="0.25*sin(2*PI*98*t)*(0.7+0.3*sin(2*PI*0.25*t))"
layer attic_drone.ogg 8 "$drone"
layer attic_shimmer.ogg 8 "$drone+0.12*$(pluck 2)*sin(2*PI*1174.7*t)*sin(2*PI*3*t)"

# The sound-track screen's later chapters: one loop a piece, each a chord of its own with a
# figure over it.
piece() {  # FILE ROOT STEP-SECONDS NOTE
  made "$1" && return 0  # checked first: writing out the expression starts two subshells
  layer "$1" 8 "0.16*$(chord "$2")+0.2*$(pluck "$3")*sin(2*PI*$4*t)"
}
piece hub_dusk.ogg 174.6 1 698.5
piece library_hush.ogg 146.8 2 587.3
piece crypt_chime.ogg 130.8 0.5 1046.5
piece toad_cave.ogg 110 0.25 440
piece windmill_turn.ogg 196 0.75 987.8
piece theater_waltz.ogg 164.8 0.33 659.3
piece underground_drip.ogg 98 1.5 1318.5
piece beacon_call.ogg 233.1 1 932.3
piece tower_bells.ogg 261.6 0.5 1568
