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
convert black.rgba 8x8 sample/data/Art/black.jpg -q:v 2
convert white.rgba 16x16 sample/data/Art/white.jpg -q:v 2
convert line.rgba 8x8 sample/data/Art/line.png -pix_fmt rgba
mkdir -p sample/data/Art/SmartGuide
convert ring.rgba 128x128 sample/data/Art/SmartGuide/Ring.png -pix_fmt rgba
for guide in TASK_STUDY-STEP_FINDQUILL TASK_STUDY-STEP_LIGHTLAMP TASK_STUDY_DONE-STEP_DONE; do
  convert guide_$guide.rgba 400x300 sample/data/Art/SmartGuide/$guide.png -pix_fmt rgba
done
mkdir -p sample/data/Art/UI/Achievements
convert achievement_bg.rgba 420x72 sample/data/Art/UI/Achievements/Background.png -pix_fmt rgba
mkdir -p sample/data/Art/UI/Dialog sample/data/Art/UI/General
convert dialog_circle.rgba 256x256 sample/data/Art/UI/Dialog/Circle.png -pix_fmt rgba
convert sparkle.rgba 32x32 sample/data/Art/UI/General/sparkle.png -pix_fmt rgba
c=sample/data/Art/cursors
convert cursor_pointer.rgba 26x35 $c/Pointer.png -pix_fmt rgba
for i in 0 1 2 3; do mkdir -p $c/talk; convert cursor_talk$i.rgba 64x64 $c/talk/$i.png -pix_fmt rgba; done
cursor() {  # name, size, folder
  mkdir -p "$3/$1"
  convert "cursor_$1.rgba" "$2" "$3/$1/0.png" -pix_fmt rgba
}
cursor left 65x27 $c; cursor right 65x27 $c; cursor up 27x65 $c; cursor down 27x65 $c
cursor vignette 45x45 $c; cursor upright 51x46 $c; cursor downright 51x46 $c; cursor downleft 51x46 $c
cursor upleft 51x46 $c; cursor in 59x29 $c; cursor out 86x25 $c; cursor puzzle 32x38 $c
cursor hand 38x41 $c; cursor rotate 65x65 $c
cursor exitpainting 106x44 sample/data_i18n/EN/Art/cursors
l=sample/data/Art/levels
mkdir -p $l
convert study.rgba 1024x768 $l/study.jpg -q:v 3
convert garden.rgba 1024x768 $l/garden.jpg -q:v 3
convert attic.rgba 1024x768 $l/attic.jpg -q:v 3
convert quill.rgba 96x96 $l/quill.png -pix_fmt rgba
convert lamp.rgba 64x128 $l/lamp.png -pix_fmt rgba
convert brazier.rgba 64x128 $l/brazier.png -pix_fmt rgba
convert key.rgba 128x64 $l/key.png -pix_fmt rgba
convert bell.rgba 64x80 $l/bell.png -pix_fmt rgba
convert gate.rgba 64x64 $l/gate.png -pix_fmt rgba
convert note.rgba 96x96 $l/note.png -pix_fmt rgba
convert reel.rgba 64x80 $l/reel.png -pix_fmt rgba
convert study_window.rgba 1024x768 $l/study_window.png -pix_fmt rgba
convert night_sky.rgba 1024x768 $l/night_sky.jpg -q:v 3
convert alcove.rgba 1024x768 $l/alcove.jpg -q:v 3
for piece in moon:48x48 cards:360x160 candle:96x192 weight:40x140 door:80x180; do
  convert "${piece%%:*}.rgba" "${piece#*:}" "$l/${piece%%:*}.png" -pix_fmt rgba
done
i=sample/data/Art/inventory
mkdir -p $i
# The icons at the size of a toolbar slot (48 of the 50 a slot is hit in; slots lie 56 apart).
convert inv_quill_icon.rgba 64x64 $i/quill_icon.png -pix_fmt rgba -vf scale=48:48
for n in 1 2 3; do convert inv_key_icon$n.rgba 64x64 $i/key_icon0$n.png -pix_fmt rgba -vf scale=48:48; done
convert inv_key_cursor.rgba 64x64 $i/key_cursor.png -pix_fmt rgba
u=sample/data/Art/UI/UIBar
mkdir -p $u
convert uibar_bar.rgba 1024x127 $u/bar.png -pix_fmt rgba
convert uibar_lock.rgba 28x32 $u/UIBAR_Lock.png -pix_fmt rgba
convert uibar_unlock.rgba 28x32 $u/UIBAR_Unlock.png -pix_fmt rgba
convert uibar_lockglow.rgba 40x40 $u/UIBAR_LockGlow.png -pix_fmt rgba
convert uibar_unlockglow.rgba 40x40 $u/UIBAR_UnLockGlow.png -pix_fmt rgba
convert uibar_scarf.rgba 130x28 $u/SmartGuideRollover.png -pix_fmt rgba
convert uibar_portrait.rgba 80x90 $u/Frank_rollover.png -pix_fmt rgba
convert chest.rgba 160x64 $l/chest.png -pix_fmt rgba
convert uibar_arrow_over.rgba 24x24 $u/arrow_over.png -pix_fmt rgba
convert title_bg.rgba 1024x768 sample/data/Art/UI/title/Background.png -pix_fmt rgba
# The dye powders' icons (also their cursor pictures) and glows, under the names the engine
# gives them, the second beacon's giver of each powder, and the particles' default emitter
# shape.
t=sample/data/Art/Chapter3/Toad_Poster/icons
mkdir -p $t sample/data/Art/Particles/EmitterShapes
for dye in Red Yellow Blue; do
  convert "powder_${dye,,}_icon.rgba" 48x48 "$t/Powder${dye}_icon.png" -pix_fmt rgba
  convert "powder_${dye,,}_add.rgba" 48x48 "$t/${dye,,}_add.png" -pix_fmt rgba
  convert "powder_giver_${dye,,}.rgba" 64x64 "$l/powder_giver_${dye,,}.png" -pix_fmt rgba
done
convert smile.rgba 64x64 sample/data/Art/Particles/EmitterShapes/Smile.jpg -q:v 2
# The help page says, in its language, how the game is played: the lines are lettered on
# the page's plate (drawn by make_sample_images), clear of the ornaments that hang over it.
cat >"$work/help_en.txt" <<'TEXT'
How to play

Move the pointer over the scene: where
it changes, a click goes on, looks closer
or takes a thing.
Things you take wait in the toolbar at the
foot of the screen: move the pointer down
to show it, click a thing to hold it, then
click where to use it.
Stuck? The portrait in the toolbar gives
a hint; the padlock keeps the toolbar in
view. Menu pauses the game and keeps it.
TEXT
cat >"$work/help_fr.txt" <<'TEXT'
Comment jouer

Passez le pointeur sur la scène : là où
il change, un clic fait avancer, regarde
de près ou prend un objet.
Les objets pris attendent dans la barre
du bas : descendez le pointeur pour la
voir, cliquez un objet pour le tenir,
puis là où vous voulez l'utiliser.
Bloqué ? Le portrait de la barre donne
un indice ; le cadenas la garde visible.
Menu met le jeu en pause et le garde.
TEXT
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
for lang in EN FR; do
  h=sample/data_i18n/$lang/Art/UI/help
  mkdir -p $h
  convert help_bg_${lang,,}.rgba 1024x768 $h/help_BG.jpg -q:v 2 \
    -vf "drawtext=fontfile=$font:textfile=$work/help_${lang,,}.txt:fontcolor=white:fontsize=16:line_spacing=5:x=62:y=86"
  convert help_back_${lang,,}.rgba 200x60 $h/back_rollover.png -pix_fmt rgba
done
# The profile page with the words of its New and Delete buttons, and each language's entry
# on the language page, named in its own language in the program's lettering.
for lang in EN FR; do
  mkdir -p sample/data_i18n/$lang/Art/UI/profile
  convert profile_bg_${lang,,}.rgba 210x360 sample/data_i18n/$lang/Art/UI/profile/Profile_BG.png -pix_fmt rgba
done
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
mkdir -p sample/data/Art/UI/Languages
for entry in EN:English FR:Français; do
  convert "language_$(tr A-Z a-z <<<"${entry%%:*}").rgba" 150x30 "sample/data/Art/UI/Languages/${entry%%:*}.png" -pix_fmt rgba \
    -vf "drawtext=fontfile=$font:text=${entry#*:}:fontcolor=white:fontsize=15:x=38:y=4"
done
# The content's placeholder pictures, one per line of tools/content_art/*.txt (paths
# under sample/; folders that differ only in letter case are one).
mkdir -p "$work/art"
"$build/make_sample_images" --placeholder-art tools/content_art sample "$work/art" >"$work/art.list"
while read -r raw size target; do  # ffmpeg must not read the list
  case "${target,,}" in
    *.jpg | *.jpeg) convert "art/$raw" "$size" "$target" -q:v 2 </dev/null ;;
    *) convert "art/$raw" "$size" "$target" -pix_fmt rgba </dev/null ;;
  esac
done <"$work/art.list"
"$build/make_sample_levels" sample/data
