// Writes the sample's slide-show cut-scene with the engine's own .cutscene writer:
// make_sample_cutscene <output file>. Two frames over the attic: the first drifts and
// zooms a dusk picture under a title, then cross-fades into the second, a dawn picture
// turning slowly. Each frame has a subtitle line and a sound; the attic's drone plays
// under both. The pictures are made by scripts/make-sample-cutscenes.sh.
#include <cstdio>
#include <string>

#include "services/cutscene_player.h"

namespace {

const char* const kFolder = "data\\Cutscenes\\AtticSlides\\";

TCutSceneLayer Picture(const std::string& image, float zoomFrom, float zoomTo, float angleTo, int32_t zorder) {
  TCutSceneLayer layer;
  layer.visualFilename = kFolder + image;
  layer.Zorder = zorder;
  for (int k = 0; k < 2; ++k) {
    TCutSceneKeyframe& key = layer.keyframe[k];
    key.screenX = 0.5f;
    key.screenY = 0.5f;
    key.zoom = k == 0 ? zoomFrom : zoomTo;
    key.angle = k == 0 ? 0.0f : angleTo;
  }
  return layer;
}

// The frame's subtitle line along the bottom and its sound.
void SubtitleAndSound(TCutSceneFrame& frame, const std::string& label, const std::string& sound) {
  frame.subTitleText = label;
  frame.subTitleX = 0.1f;
  frame.subTitleY = 0.85f;
  frame.subTitleWidth = 0.8f;
  frame.SoundFile = sound;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
    return 2;
  }
  TCutScene cutscene;
  cutscene.MusicFile = "data\\music\\attic_drone.ogg";
  cutscene.numberOfFrames = 2;
  cutscene.frame.resize(2);

  TCutSceneFrame& dusk = cutscene.frame[0];
  dusk.numberOfLayers = 2;
  dusk.duration = 3999;
  dusk.transitionInDuration = 800;
  dusk.transitionOutDuration = 1000;
  SubtitleAndSound(dusk, "ATTIC_SLIDES_1", "data\\sfx\\bell_low.ogg");
  dusk.layer[0] = Picture("dusk.png", 1.0f, 1.15f, 0.0f, 10);
  dusk.layer[0].keyframe[1].screenX = 0.46f;
  // A title above the picture, fading in as the frame goes on.
  TCutSceneLayer& title = dusk.layer[1];
  title.Zorder = 1;
  title.layerText = "ATTIC_SLIDES_TITLE";
  title.layerFont = "CutSceneFont";
  title.layerTextAlignement = 1;
  for (int k = 0; k < 2; ++k) {
    title.keyframe[k].screenX = 0.5f;
    title.keyframe[k].screenY = 0.15f;
    title.keyframe[k].alpha = k == 0 ? 0.0f : 1.0f;
  }

  TCutSceneFrame& dawn = cutscene.frame[1];
  dawn.numberOfLayers = 1;
  dawn.duration = 3999;
  dawn.transitionOutDuration = 800;
  SubtitleAndSound(dawn, "ATTIC_SLIDES_2", "data\\sfx\\chime.ogg");
  dawn.layer[0] = Picture("dawn.png", 1.1f, 1.0f, 0.05f, 10);

  if (!WriteCutsceneFile(argv[1], cutscene)) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
