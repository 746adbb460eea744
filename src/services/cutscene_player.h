#pragma once
// The cut-scene player: one cut-scene at a time, either a layered slide show read from a
// ".cutscene" file (frames of up to 32 image layers moving between two keyframes, with
// texts, particle emitters, a subtitle line, a sound per frame and one music file) or a
// movie (any other name) played through a video with its own sound and subtitle file.
//
// A procedural unit with unit-level state: the cut-scene screen loads a cut-scene, the
// cut-scene clock steps its frames and starts their sounds, the screen renders the
// current frame every frame and clears the cut-scene at its end or when it is skipped.
// Main thread only.
//
// ".cutscene" files are outside input: a file that declares more frames or layers than
// the player has room for, or a negative count, is refused; one that ends early stops
// the load. Either way the cut-scene has no frames and ends at its first step.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/sprite.h"

class TVideo;
class TSubtitleEngine;
class TMusicManager;

constexpr int32_t MaxCutsceneFrames = 512;
constexpr int32_t MaxCutsceneLayers = 32;
constexpr int32_t MaxCutsceneImages = 100;
// Stored sizes: the head (music file, frame count), one frame, one layer, one keyframe.
constexpr int32_t CutsceneHeadBytes = 260;
constexpr int32_t CutsceneFrameBytes = 15933;
constexpr int32_t CutsceneLayerBytes = 488;
constexpr int32_t CutsceneKeyframeBytes = 47;

struct TCutSceneKeyframe {
  float sourceXA = 0, sourceYA = 0, sourceXB = 1, sourceYB = 1;
  float screenX = 0, screenY = 0;
  float angle = 0;
  float centerX = 0.5f, centerY = 0.5f;
  float zoom = 1;
  float alpha = 1;
  // Stored, but layers are drawn untinted.
  uint8_t RTint = 255, GTint = 255, BTint = 255;
};

struct TCutSceneLayer {
  std::string visualFilename;
  std::string emitterName;
  bool flipX = false;
  bool flipY = false;
  int32_t Zorder = 0;
  TCutSceneKeyframe keyframe[2];
  std::string layerText;
  std::string layerFont;
  uint8_t layerTextAlignement = 0;
};

struct TCutSceneFrame {
  int32_t numberOfLayers = 0;
  int32_t duration = 0;
  int32_t transitionInDuration = 0;
  int32_t transitionOutDuration = 0;
  std::string subTitleText;
  float subTitleX = 0, subTitleY = 0, subTitleWidth = 0;
  std::string SoundFile;
  TCutSceneLayer layer[MaxCutsceneLayers];
};

struct TCutScene {
  std::string MusicFile;
  int32_t numberOfFrames = 0;
  std::vector<TCutSceneFrame> frame;  // numberOfFrames entries
};

// Reads the file field by field. Raises EEngineError with the cause when the file cannot
// be opened (missing, or its name refused), "Error reading out of EOF" when the file ends
// before a field starts (a frame cut inside is read as far as it goes) and
// EBinaryFormatRefused for a count outside its table or a text longer than its field.
void ReadCutsceneFile(const std::string& fileName, TCutScene& cutscene);
// Writes a cut-scene (the sample tool and the tests make theirs with it); false when the
// file cannot be created.
bool WriteCutsceneFile(const std::string& path, const TCutScene& cutscene);

// The player's state.
struct TCutsceneImage {
  std::string path;
  TSprite sprite;
};
extern TCutScene LoadedCutscene;
// For each frame and layer the index of its image in the cache, -1 for none.
extern int32_t CutsceneLayerImage[MaxCutsceneFrames][MaxCutsceneLayers];
extern TCutsceneImage CutsceneImageCache[MaxCutsceneImages];
extern int32_t CutsceneImageCount;
// The movie of a movie cut-scene, and its subtitles (made at start-up).
extern std::unique_ptr<TVideo> CutsceneVideo;
extern std::unique_ptr<TSubtitleEngine> CutsceneSubtitles;

// The name of the cut-scene loaded last; empty when none.
extern std::string CurrentCutsceneName;
// The cut-scene started its music (the cut-scene screen fades it out when it ends).
extern bool CutsceneMusicStarted;
// The one-shot sound last started by a frame; empty when none.
extern std::string CutsceneSoundName;

// What the cut-scene clock reads: one entry per frame of the loaded slide show (ms), and
// for a movie whether its video still plays.
struct TCutsceneFrameTiming {
  float duration = 0.0f;
  float transitionOutDuration = 0.0f;
};
extern std::vector<TCutsceneFrameTiming> CutsceneFrames;
extern bool CutsceneIsMovie;
extern bool CutsceneMoviePlaying;

// What the player needs from the game core, installed at start-up; each may be empty.
struct TCutsceneHooks {
  std::function<bool()> LoadingThreadRunning;
  std::function<void()> RenderWaitingFrame;
  std::function<TMusicManager*()> MusicManager;
};
extern TCutsceneHooks CutsceneHooks;

void InitializeCutSceneEngine();
void EndCutSceneEngine();
// colour: 0xRRGGBB, the screen shown while a slide show loads; (x, y): the movie's
// top-left corner in design units.
void CutSceneLoad(const std::string& name, uint32_t colour, float x, float y);
void CutSceneLaunchSounds(int32_t frame);
// t: 0 at the frame's start, 1 at its end.
void CutsceneRenderFrame(int32_t frame, float t, bool withTransitions);
void CutSceneClear();
void CutSceneRefreshCache();
void CutSceneSetLayerVisual(int32_t frame, int32_t layer, const std::string& fileName);
void CutsceneRemoveEmitters();

// The pieces of a frame's drawing.
// The fade-in factor of the frame at progress t.
float CutsceneFadeInFactor(const TCutSceneFrame& frame, float t);
// Where the fade-out starts (999: never).
float CutsceneOutStart(const TCutSceneFrame& frame);
float CutsceneFrameAlpha(const TCutSceneFrame& frame, float t, bool withTransitions);
// The progress at which the next frame is shown under a cross-fade whose alpha base is a.
float CutsceneNextFrameProgress(const TCutSceneFrame& frame, const TCutSceneFrame& next, float a);
// The layers in use in drawing order: the highest Zorder first.
std::vector<int32_t> CutsceneLayerOrder(const TCutSceneFrame& frame);
// The name up to its first dot followed by the extension (".ogg"); empty without a dot.
std::string CutsceneCompanionFile(const std::string& name, const std::string& extension);
// The live emitter of a layer: "CUTSCENE<frame>_<layer>".
std::string CutsceneEmitterName(int32_t frame, int32_t layer);
