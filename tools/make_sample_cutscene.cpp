// Writes the sample's slide-show cut-scenes with the engine's own .cutscene writer:
// make_sample_cutscene attic|credits <output file>.
//
// attic: over the attic, a dusk picture drifting and zooming under a title, then a dawn
// picture turning slowly, each with a subtitle line and a sound; between them a short
// frame without a caption cross-fades the two pictures, so that the two captions never
// show at once. The attic's drone plays under all of it.
//
// credits: the credits that Extras plays and that follow the game's end: four frames of
// one to three lines of text each, rising slowly and fading in over two still pictures
// whose top rows share one plain colour, to the title's bells; between two of them a short
// frame without lines cross-fades the pictures, so that two frames' lines never show at once.
//
// The pictures are made by scripts/make-sample-cutscenes.sh.
#include <cstdio>
#include <iterator>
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

// The cut-scene player draws a frame's subtitle line at the frame's alpha, and during a
// cross-fade the next frame's line over it at the same place: two captions cross-faded into
// one another would read as neither. So the captions never share a cross-fade: the dusk's
// line fades out with the dusk into a short frame without a caption, in which the dawn
// picture fades in over the dusk picture, and the dawn's line fades in with the dawn frame
// that follows it.
TCutScene AtticSlides() {
  TCutScene cutscene;
  cutscene.MusicFile = "data\\music\\attic_drone.ogg";
  cutscene.numberOfFrames = 3;
  cutscene.frame.resize(3);

  TCutSceneFrame& dusk = cutscene.frame[0];
  dusk.numberOfLayers = 2;
  dusk.duration = 3999;
  dusk.transitionInDuration = 800;
  dusk.transitionOutDuration = 300;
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

  // The pictures' cross-fade: the dusk as the dusk frame leaves it, and over it the dawn as
  // the dawn frame takes it up, rising from nothing to full.
  TCutSceneFrame& bridge = cutscene.frame[1];
  bridge.numberOfLayers = 2;
  bridge.duration = 999;
  bridge.transitionOutDuration = 300;
  bridge.layer[0] = Picture("dusk.png", 1.15f, 1.15f, 0.0f, 10);
  for (TCutSceneKeyframe& key : bridge.layer[0].keyframe) key.screenX = 0.46f;
  bridge.layer[1] = Picture("dawn.png", 1.1f, 1.1f, 0.0f, 5);
  bridge.layer[1].keyframe[0].alpha = 0.0f;

  TCutSceneFrame& dawn = cutscene.frame[2];
  dawn.numberOfLayers = 1;
  dawn.duration = 3999;
  dawn.transitionOutDuration = 800;
  SubtitleAndSound(dawn, "ATTIC_SLIDES_2", "data\\sfx\\chime.ogg");
  dawn.layer[0] = Picture("dawn.png", 1.1f, 1.0f, 0.05f, 10);
  return cutscene;
}

// A line of the credits, centred, rising a little and fading in as its frame goes on.
void CreditLine(TCutSceneLayer& layer, const std::string& label, const std::string& font, float y) {
  layer.Zorder = 1;
  layer.layerText = label;
  layer.layerFont = font;
  layer.layerTextAlignement = 1;
  for (int k = 0; k < 2; ++k) {
    layer.keyframe[k].screenX = 0.5f;
    layer.keyframe[k].screenY = k == 0 ? y + 0.03f : y;
    layer.keyframe[k].alpha = k == 0 ? 0.2f : 1.0f;
  }
}

// The credits' still picture, centred; drawn from the alpha given at the frame's start.
TCutSceneLayer CreditsPicture(const char* image, int32_t zorder, float alphaFrom) {
  TCutSceneLayer layer;
  layer.visualFilename = std::string("data\\Cutscenes\\Credits\\") + image;
  layer.Zorder = zorder;
  for (TCutSceneKeyframe& key : layer.keyframe) key.screenX = key.screenY = 0.5f;
  layer.keyframe[0].alpha = alphaFrom;
  return layer;
}

// The lines of two frames would meet at the same places in a cross-fade and read as
// neither (as the slide show's captions would), so no two frames with lines cross-fade into
// each other: between them a short frame without lines fades the next picture in over the
// last one.
TCutScene Credits() {
  TCutScene cutscene;
  cutscene.MusicFile = "data\\music\\menu_bells.ogg";
  const struct {
    const char* picture;
    const char* heading;
    const char* line;  // may be empty
    const char* second;
  } kFrames[] = {
      {"night.png", "CREDITS_TITLE", "CREDITS_SUBTITLE", ""},
      {"ember.png", "CREDITS_ENGINE_HEAD", "CREDITS_ENGINE", ""},
      {"night.png", "CREDITS_ART_HEAD", "CREDITS_ART", "CREDITS_FONT"},
      {"ember.png", "CREDITS_THANKS", "", ""},
  };
  const size_t count = std::size(kFrames);
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) {
      TCutSceneFrame bridge;
      bridge.duration = 700;
      bridge.transitionOutDuration = 300;
      bridge.layer[0] = CreditsPicture(kFrames[i - 1].picture, 10, 1.0f);
      bridge.layer[1] = CreditsPicture(kFrames[i].picture, 5, 0.0f);
      bridge.numberOfLayers = 2;
      cutscene.frame.push_back(bridge);
    }
    TCutSceneFrame frame;
    frame.duration = 2500;
    frame.transitionInDuration = i == 0 ? 500 : 0;
    frame.transitionOutDuration = i + 1 == count ? 500 : 300;
    frame.layer[0] = CreditsPicture(kFrames[i].picture, 10, 1.0f);
    int32_t layers = 1;
    CreditLine(frame.layer[layers++], kFrames[i].heading, "CreditsHeading", 0.40f);
    if (*kFrames[i].line != '\0') CreditLine(frame.layer[layers++], kFrames[i].line, "CutSceneFont", 0.52f);
    if (*kFrames[i].second != '\0') CreditLine(frame.layer[layers++], kFrames[i].second, "CutSceneFont", 0.60f);
    frame.numberOfLayers = layers;
    cutscene.frame.push_back(frame);
  }
  cutscene.numberOfFrames = static_cast<int32_t>(cutscene.frame.size());
  return cutscene;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc == 3 ? argv[1] : "";
  if (kind != "attic" && kind != "credits") {
    std::fprintf(stderr, "usage: %s attic|credits <output file>\n", argv[0]);
    return 2;
  }
  if (!WriteCutsceneFile(argv[2], kind == "attic" ? AtticSlides() : Credits())) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
