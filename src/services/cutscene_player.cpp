/*
 * Loads, draws and clears one cut-scene at a time from unit-level state. CutSceneLoad picks the
 * path by name: a slide show is read into LoadedCutscene, its images go into CutsceneImageCache,
 * its emitters into the particle engine, and everything is drawn once off screen; a movie is
 * handed to a TVideo. After that, CutSceneLaunchSounds starts the music and the sound of a frame,
 * CutsceneRenderFrame draws it at a given progress, and CutSceneClear lets the content go.
 * InitializeCutSceneEngine must run before the first load, because it makes the subtitle engine
 * and fills the layer table with -1.
 */
#include "services/cutscene_player.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/archive.h"
#include "platform/binary_codec.h"
#include "platform/file_io.h"
#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/main_thread.h"
#include "platform/open_content_file.h"
#include "platform/render/frame_draw.h"
#include "platform/render/sprite_store.h"
#include "platform/sound.h"
#include "platform/text/font_bank.h"
#include "platform/text/fonts.h"
#include "platform/utilities.h"
#include "scene/particles/particle_engine.h"
#include "services/music_manager.h"
#include "services/sound_manager.h"
#include "services/subtitles.h"
#include "services/video.h"

TCutScene LoadedCutscene;
// The indices point into CutsceneImageCache and mean nothing once the cache is emptied, so both
// are cleared together. Static storage starts at 0, which is a valid index, hence the explicit
// fill with -1.
int32_t CutsceneLayerImage[MaxCutsceneFrames][MaxCutsceneLayers];
TCutsceneImage CutsceneImageCache[MaxCutsceneImages];
// Entries below this count hold a loaded sprite; ClearImageCache disposes of exactly those.
int32_t CutsceneImageCount = 0;
std::unique_ptr<TVideo> CutsceneVideo;
std::unique_ptr<TSubtitleEngine> CutsceneSubtitles;
std::string CurrentCutsceneName;
bool CutsceneMusicStarted = false;
std::string CutsceneSoundName;
std::vector<TCutsceneFrameTiming> CutsceneFrames;
bool CutsceneIsMovie = false;
bool CutsceneMoviePlaying = false;
TCutsceneHooks CutsceneHooks;

namespace {

const char* const kSource = "Cutscene";
const char* const kCutsceneFont = "CutSceneFont";
const char* const kEnglishFolder = "data_i18n\\EN\\";

// The live emitters this player added to the particle engine, freed by name.
std::vector<std::string> LiveEmitters;
// The movie's extracted copy, released when the cut-scene is cleared.
std::string MovieFile;
// One warning per load when the frames use more images than the cache holds.
bool CacheFullReported = false;

// ---- the stored form, both directions -------------------------------------------------

template <class IO, class K>
void KeyframeFields(IO& io, K& k) {
  // The order of these calls is the file format, for reading and writing alike. Eleven 4-byte
  // floats and three bytes make the 47 bytes of CutsceneKeyframeBytes.
  io.F32(k.sourceXA);
  io.F32(k.sourceYA);
  io.F32(k.sourceXB);
  io.F32(k.sourceYB);
  io.F32(k.screenX);
  io.F32(k.screenY);
  io.F32(k.angle);
  io.F32(k.centerX);
  io.F32(k.centerY);
  io.F32(k.zoom);
  io.F32(k.alpha);
  io.U8(k.RTint);
  io.U8(k.GTint);
  io.U8(k.BTint);
}

// A stored text takes one byte more than its limit, so a layer is 256 + 65 + 1 + 1 + 4 + 2 * 47 +
// 33 + 33 + 1 = 488 bytes, which is CutsceneLayerBytes. Adding, dropping or moving a field breaks
// the existing files.
template <class IO, class L>
void LayerFields(IO& io, L& layer) {
  io.Str(layer.visualFilename, 255);
  io.Str(layer.emitterName, 64);
  io.Bool(layer.flipX);
  io.Bool(layer.flipY);
  io.I32(layer.Zorder);
  KeyframeFields(io, layer.keyframe[0]);
  KeyframeFields(io, layer.keyframe[1]);
  io.Str(layer.layerText, 32);
  io.Str(layer.layerFont, 32);
  io.U8(layer.layerTextAlignement);
}

// The fields before the layers take 317 bytes (four integers 16, label 33, three floats 12, sound
// name 256). With 32 * 488 = 15616 bytes of layers this gives the 15933 of CutsceneFrameBytes.
template <class IO, class F>
void FrameFields(IO& io, F& frame) {
  io.Count(frame.numberOfLayers, MaxCutsceneLayers, "cut-scene layer");
  io.I32(frame.duration);
  io.I32(frame.transitionInDuration);
  io.I32(frame.transitionOutDuration);
  io.Str(frame.subTitleText, 32);
  io.F32(frame.subTitleX);
  io.F32(frame.subTitleY);
  io.F32(frame.subTitleWidth);
  io.Str(frame.SoundFile, 255);
  // Every frame holds all 32 layers, in use or not.
  for (auto& layer : frame.layer) LayerFields(io, layer);
}

// Pairs with the pck_LoadFile call in LoadMovie. The name is emptied afterwards, so a second call
// does nothing.
void ReleaseMovieFile() {
  if (!MovieFile.empty()) pck_EndFile(MovieFile);
  MovieFile.clear();
}

// Null when no accessor is installed, so callers test the result before they play anything.
TSoundManager* SoundManager() { return EngineSoundManager ? EngineSoundManager() : nullptr; }

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Starts from a copy of k0, so the tints stay those of the first keyframe and are not blended. The
// angle is blended as a plain number and does not take the shorter way round: from 0 to 6 radians
// the layer makes nearly a full turn.
TCutSceneKeyframe Interpolate(const TCutSceneKeyframe& k0, const TCutSceneKeyframe& k1, float t) {
  TCutSceneKeyframe k = k0;
  k.sourceXA = Lerp(k0.sourceXA, k1.sourceXA, t);
  k.sourceYA = Lerp(k0.sourceYA, k1.sourceYA, t);
  k.sourceXB = Lerp(k0.sourceXB, k1.sourceXB, t);
  k.sourceYB = Lerp(k0.sourceYB, k1.sourceYB, t);
  k.screenX = Lerp(k0.screenX, k1.screenX, t);
  k.screenY = Lerp(k0.screenY, k1.screenY, t);
  k.angle = Lerp(k0.angle, k1.angle, t);
  k.centerX = Lerp(k0.centerX, k1.centerX, t);
  k.centerY = Lerp(k0.centerY, k1.centerY, t);
  k.zoom = Lerp(k0.zoom, k1.zoom, t);
  k.alpha = Lerp(k0.alpha, k1.alpha, t);
  return k;
}

// The guard for frame numbers that come from callers; it also answers whether a frame after the
// current one exists.
bool InFrames(int32_t frame) { return frame >= 0 && frame < LoadedCutscene.numberOfFrames; }

// Clamped to the size of the layer array, so loops over the result stay inside it whatever the
// stored count says.
int32_t LayersInUse(const TCutSceneFrame& frame) {
  return std::clamp(frame.numberOfLayers, 0, MaxCutsceneLayers);
}

// Expects a frame and a layer already in range. Null means the layer has no image: its index is -1
// or lies beyond the images now in the cache.
TSprite* LayerSprite(int32_t frame, int32_t layer) {
  const int32_t index = CutsceneLayerImage[frame][layer];
  return index >= 0 && index < CutsceneImageCount ? &CutsceneImageCache[index].sprite : nullptr;
}

// Call it together with ClearLayerImages: once the cache fills again, an old index would show some
// other image.
void ClearImageCache() {
  for (int32_t i = 0; i < CutsceneImageCount; ++i) {
    DisposeSprite(CutsceneImageCache[i].sprite);
    CutsceneImageCache[i].path.clear();
  }
  CutsceneImageCount = 0;
}

void ClearLayerImages() {
  for (auto& frame : CutsceneLayerImage) std::fill(std::begin(frame), std::end(frame), -1);
}

// The frame's layers, texts, emitters and subtitle line; factor multiplies every alpha.
void RenderFrameContents(int32_t frameIndex, float t, float factor) {
  const TCutSceneFrame& frame = LoadedCutscene.frame[static_cast<size_t>(frameIndex)];
  TParticleEngine* particles = ActiveParticleEngine;
  // Back to front, since each layer is painted over those drawn before it.
  for (int32_t layerIndex : CutsceneLayerOrder(frame)) {
    const TCutSceneLayer& layer = frame.layer[layerIndex];
    const TCutSceneKeyframe k = Interpolate(layer.keyframe[0], layer.keyframe[1], t);
    const float alpha = k.alpha * factor;
    TSprite* sprite = LayerSprite(frameIndex, layerIndex);
    if (sprite != nullptr) {
      RenderRotatedSpriteArbitrary(k.sourceXA, k.sourceYA, k.sourceXB, k.sourceYB, k.screenX, k.screenY, k.angle,
                                   k.centerX, k.centerY, k.zoom, alpha, layer.flipX, layer.flipY, true, 255, 255, 255,
                                   1024, 768, sprite);
    }
    if (!layer.layerText.empty()) {
      if (TFont* font = getFont(layer.layerFont)) {
        // Text follows its image: the offset from the image's centre to its corner is turned by
        // the angle and added back to the centre. The 0.75 and 4/3 convert between height and
        // width fractions of the 4:3 screen, so the turn is not skewed. At angle 0 the offsets
        // cancel and the text sits at (screenX, screenY). For a 512 x 384 image at a quarter turn
        // it moves by +0.4375 and -0.083, that is 448 and -64 pixels. Without an image w and h are
        // 0 and the position is used as it stands.
        const float w = sprite != nullptr ? sprite->Width / 1024.0f : 0.0f;
        const float h = sprite != nullptr ? sprite->Height / 768.0f : 0.0f;
        const float ox = -w / 2, oy = -h / 2 * 0.75f;
        const float c = std::cos(k.angle), s = std::sin(k.angle);
        const float px = k.screenX + w / 2 + (ox * c - oy * s);
        const float py = k.screenY + h / 2 + (ox * s + oy * c) * 4.0f / 3.0f;
        DisplayRotatedAndPaddedTextAligned(GetLabel(layer.layerText), layer.layerTextAlignement, true, px, py, k.angle,
                                           alpha, k.zoom, *font);
      }
    }
    // For an emitter the screen position counts from the middle of the screen: (0, 0) becomes
    // pixel (512, 384). The angle is stored in radians and passed on in degrees. The emitter is
    // advanced here, as part of drawing its layer, so during a cross-fade the emitters of the next
    // frame already run.
    if (!layer.emitterName.empty() && particles != nullptr) {
      const std::string name = CutsceneEmitterName(frameIndex, layerIndex);
      particles->StartEmitter(name);
      particles->SetEmitterPosition(name, (k.screenX + 0.5f) * 1024.0f, (k.screenY + 0.5f) * 768.0f);
      particles->SetEmitterRotation(name, k.angle * 180.0f / std::numbers::pi_v<float>);
      particles->SetEmitterItemAlpha(name, alpha);
      particles->UpdateEmitter(name, static_cast<float>(getFrameDuration()));
      particles->Render(name);
    }
  }
  // The subtitle line has no keyframes, so only the fade factor of the frame applies to it.
  if (!frame.subTitleText.empty()) {
    if (TFont* font = getFont(kCutsceneFont)) {
      DisplayCenteredPaddedText(GetLabel(frame.subTitleText), true, *font, frame.subTitleX, frame.subTitleY, factor,
                                frame.subTitleWidth, 1.0f);
    }
  }
}

// Draws every image, text and subtitle line once off screen, so that textures and glyphs
// are ready before the first frame plays.
void PreloadFrame(uint32_t colour) {
  // The colour is split into its bytes and scaled to 0..1: 0xFF8000 clears to (1.0, 0.5, 0.0). The
  // drawing below uses x = -1, left of the visible screen, so only this colour is seen.
  BeginRendering();
  ClearScreen(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f, 1.0f);
  for (int32_t i = 0; i < CutsceneImageCount; ++i)
    RenderSprite(-1.0f, 0.0f, 0.1f, 0.1f, 1.0f, true, &CutsceneImageCache[i].sprite);
  TFont* subtitleFont = getFont(kCutsceneFont);
  for (const TCutSceneFrame& frame : LoadedCutscene.frame) {
    for (int32_t l = 0; l < LayersInUse(frame); ++l) {
      const TCutSceneLayer& layer = frame.layer[l];
      if (layer.layerText.empty()) continue;
      if (TFont* font = getFont(layer.layerFont)) DisplayText(GetLabel(layer.layerText), true, *font, -1.0f, 0, 1, 1);
    }
    if (!frame.subTitleText.empty() && subtitleFont != nullptr)
      DisplayText(GetLabel(frame.subTitleText), true, *subtitleFont, -1.0f, 0, 1, 1);
  }
  EndRendering();
}

// The order matters: the old video stops before its extracted file is released, because its thread
// may still be reading it. The subtitles are loaded before Play, so they are in place when the
// video starts.
void LoadMovie(const std::string& name, float x, float y) {
  const std::string audio = CutsceneCompanionFile(name, ".ogg");
  const std::string subtitles = CutsceneCompanionFile(name, ".xml");
  if (CutsceneVideo) CutsceneVideo->Stop();
  ReleaseMovieFile();
  // A persistent copy: the reading thread opens it later, and a plain extraction would
  // be deleted by the next file taken from the archive (the subtitles, say).
  MovieFile = pck_LoadFile(name, true);
  CutsceneVideo = std::make_unique<TVideo>(MovieFile, audio, false);
  CutsceneVideo->m_XPos = x;
  CutsceneVideo->m_YPos = y;
  if (CutsceneSubtitles) CutsceneSubtitles->LoadSubtitle(subtitles, x, y);
  CutsceneVideo->Play();
  CutsceneIsMovie = true;
  // Set at once, so the clock finds a true answer before the first CutsceneRenderFrame refreshes
  // it.
  CutsceneMoviePlaying = CutsceneVideo->IsPlaying();
  CurrentCutsceneName = name;
}

void LoadSlideShow(const std::string& name) {
  CutsceneIsMovie = false;
  CutsceneMoviePlaying = false;
  CurrentCutsceneName = name;
  LogStatus("opening cutscene file:" + name, kSource);
  try {
    ReadCutsceneFile(name, LoadedCutscene);
    LogStatus("cutscene nb frames:" + std::to_string(LoadedCutscene.numberOfFrames), kSource);
  } catch (const std::exception& error) {
    // A broken file plays as an empty cut-scene, which ends at its first step.
    LogError("Cutscene file " + name + " cannot be played: " + error.what(), kSource);
    LoadedCutscene = TCutScene();
  }
  // Rebuilt after a failed read too: LoadedCutscene is then empty, so no timings of the previous
  // cut-scene are left for the clock.
  CutsceneFrames.clear();
  for (const TCutSceneFrame& frame : LoadedCutscene.frame)
    CutsceneFrames.push_back({static_cast<float>(frame.duration), static_cast<float>(frame.transitionOutDuration)});
}

}  // namespace

// ---- the file ---------------------------------------------------------------------------

void ReadCutsceneFile(const std::string& fileName, TCutScene& cutscene) {
  // The target is emptied first and filled only after the last frame has been read. An exception
  // on the way therefore leaves an empty cut-scene, never a half-read one.
  cutscene = TCutScene();
  TOpenContentFile file(fileName, false);
  if (file.handle() < 0) throw EEngineError(file.Problem());
  int32_t position = 0;
  TBinaryReader in(file.handle(), position, file.size());
  TCutScene read;
  in.Str(read.MusicFile, 255);
  in.Count(read.numberOfFrames, MaxCutsceneFrames, "cut-scene frame");
  // Count has already refused a number outside 0..MaxCutsceneFrames, so the file cannot ask for an
  // arbitrary amount of memory here.
  read.frame.resize(static_cast<size_t>(read.numberOfFrames));
  for (TCutSceneFrame& frame : read.frame) FrameFields(in, frame);
  cutscene = std::move(read);
}

bool WriteCutsceneFile(const std::string& path, const TCutScene& cutscene) {
  int32_t handle = -1, size = 0;
  OpenFichier(path, handle, size);
  if (handle < 0) return false;
  int32_t position = 0;
  TBinaryWriter out(handle, position, "cut-scene", kSource);
  out.Str(cutscene.MusicFile, 255);
  // The count comes from the vector and not from numberOfFrames, so it matches the frames that are
  // written even if the two differ.
  int32_t count = static_cast<int32_t>(cutscene.frame.size());
  out.I32(count);
  for (const TCutSceneFrame& frame : cutscene.frame) {
    // FrameFields serves both directions and takes its fields by non-const reference, so it works
    // on a copy of the const frame.
    TCutSceneFrame copy = frame;
    FrameFields(out, copy);
  }
  CloseFichier(handle);
  return true;
}

// ---- the pieces of a frame ----------------------------------------------------------

float CutsceneFadeInFactor(const TCutSceneFrame& frame, float t) {
  // With duration 999 and a fade-in of 250 the fade ends at 250 / 1000 = 0.25, so t = 0.125 gives
  // 0.5. A frame without a fade-in, or without a duration, is at full strength from its start,
  // which also keeps the division away from zero.
  if (frame.duration <= 0 || frame.transitionInDuration <= 0) return 1.0f;
  const float inEnd = static_cast<float>(frame.transitionInDuration) / static_cast<float>(frame.duration + 1);
  return t > inEnd ? 1.0f : t / inEnd;
}

float CutsceneOutStart(const TCutSceneFrame& frame) {
  // 999 lies far beyond any progress in 0..1, so the comparisons with t fail and no fade-out
  // starts. With duration 999 and a fade-out of 250 the result is 0.75. The + 1 keeps the start
  // above 0 when the fade lasts as long as the frame.
  if (frame.duration <= 0 || frame.transitionOutDuration <= 0) return 999.0f;
  return 1.0f - static_cast<float>(frame.transitionOutDuration) / static_cast<float>(frame.duration + 1);
}

float CutsceneFrameAlpha(const TCutSceneFrame& frame, float t, bool withTransitions) {
  if (!withTransitions) return 1.0f;
  // With a start of 0.75, t = 0.875 gives 1 - 0.125 / 0.25 = 0.5. The two fades are multiplied, so
  // a short frame where they overlap may not reach full strength.
  const float outStart = CutsceneOutStart(frame);
  const float out = t >= outStart ? 1.0f - (t - outStart) / (1.0f - outStart) : 1.0f;
  return out * CutsceneFadeInFactor(frame, t);
}

// Turns the fade-out time already spent into progress of the next frame: with a fade-out of 250 ms
// and a = 0.5, 125 ms have passed, which is 0.25 of a next frame of duration 499.
float CutsceneNextFrameProgress(const TCutSceneFrame& frame, const TCutSceneFrame& next, float a) {
  return static_cast<float>(frame.transitionOutDuration) * a / static_cast<float>(next.duration + 1);
}

// The stable sort keeps equal Zorders in layer order, so the later layer ends up on top: Zorders
// 5, 0, 5 are drawn as layers 0, 2, 1.
std::vector<int32_t> CutsceneLayerOrder(const TCutSceneFrame& frame) {
  std::vector<int32_t> order;
  for (int32_t l = 0; l < LayersInUse(frame); ++l) order.push_back(l);
  // The highest Zorder is at the back, so it is drawn first.
  std::stable_sort(order.begin(), order.end(),
                   [&frame](int32_t a, int32_t b) { return frame.layer[a].Zorder > frame.layer[b].Zorder; });
  return order;
}

std::string CutsceneCompanionFile(const std::string& name, const std::string& extension) {
  // The search takes the first dot anywhere in the name, folders included: "a.b.avi" with ".ogg"
  // gives "a.ogg".
  const size_t dot = name.find('.');
  return dot == std::string::npos ? std::string() : name.substr(0, dot) + extension;
}

// The underscore keeps the names distinct: frame 1, layer 11 and frame 11, layer 1 would otherwise
// both end in 111.
std::string CutsceneEmitterName(int32_t frame, int32_t layer) {
  return "CUTSCENE" + std::to_string(frame) + "_" + std::to_string(layer);
}

// ---- the player -----------------------------------------------------------------------

void InitializeCutSceneEngine() {
  ClearLayerImages();
  for (TCutsceneImage& image : CutsceneImageCache) image.path.clear();
  CutsceneImageCount = 0;
  LoadedCutscene = TCutScene();
  CutsceneFrames.clear();
  LiveEmitters.clear();
  CutsceneSubtitles = std::make_unique<TSubtitleEngine>();
}

void EndCutSceneEngine() {
  // Nothing was started when start-up failed before the player.
  if (CutsceneSubtitles == nullptr) return;
  // Clearing comes first because it still needs the subtitle engine and the video that are dropped
  // next.
  CutSceneClear();
  CutsceneSubtitles.reset();
  CutsceneVideo.reset();
}

void CutSceneLoad(const std::string& name, uint32_t colour, float x, float y) {
  AssertMainThread();
  // Loading waits until the loading thread has finished; the hook draws a frame on each turn so
  // that the screen stays alive meanwhile.
  while (CutsceneHooks.LoadingThreadRunning && CutsceneHooks.LoadingThreadRunning()) {
    if (CutsceneHooks.RenderWaitingFrame) CutsceneHooks.RenderWaitingFrame();
  }
  if (name.find(".cutscene") == std::string::npos) {
    LoadMovie(name, x, y);
    return;
  }
  LoadSlideShow(name);
  // Only a slide show with music of its own stops the running sequence. CutSceneLaunchSounds
  // starts that music only when none is playing.
  if (!LoadedCutscene.MusicFile.empty() && CutsceneHooks.MusicManager) {
    if (TMusicManager* music = CutsceneHooks.MusicManager()) music->StopSequence(true);
  }
  // Must come before PreloadFrame, which draws from the image cache filled here.
  CutSceneRefreshCache();
  if (TFont* font = getFont(kCutsceneFont)) SetFontHighlightColor(255, 255, 0, *font);
  PreloadFrame(colour);
}

// Rebuilds images and emitters from LoadedCutscene, so it can be called again at any time during a
// slide show. The old indices, sprites and emitters go first, because the loop assigns cache slots
// from 0 and reuses the same emitter names.
void CutSceneRefreshCache() {
  if (CutsceneIsMovie) return;
  ClearLayerImages();
  ClearImageCache();
  CutsceneRemoveEmitters();
  CacheFullReported = false;
  TParticleEngine* particles = ActiveParticleEngine;
  for (int32_t f = 0; f < LoadedCutscene.numberOfFrames; ++f) {
    TCutSceneFrame& frame = LoadedCutscene.frame[static_cast<size_t>(f)];
    for (int32_t l = 0; l < LayersInUse(frame); ++l) {
      // A copy, because CutSceneSetLayerVisual assigns to this very field.
      const std::string visual = frame.layer[l].visualFilename;
      CutSceneSetLayerVisual(f, l, visual);
      const std::string& emitter = frame.layer[l].emitterName;
      if (!emitter.empty() && particles != nullptr) {
        const std::string name = CutsceneEmitterName(f, l);
        // Only emitters the engine really made are remembered for deletion.
        if (particles->AddEmitter(name, emitter, false, false) != nullptr) LiveEmitters.push_back(name);
      }
    }
  }
}

void CutSceneSetLayerVisual(int32_t frame, int32_t layer, const std::string& fileName) {
  if (!InFrames(frame) || layer < 0 || layer >= MaxCutsceneLayers) return;
  // The name is stored as given, before the language folder is put in, so a later
  // CutSceneRefreshCache can map it to the language then in use.
  LoadedCutscene.frame[static_cast<size_t>(frame)].layer[layer].visualFilename = fileName;
  int32_t found = -1;
  std::string path = fileName;
  if (path.compare(0, std::string(kEnglishFolder).size(), kEnglishFolder) == 0)
    path = GetLocalizationFolder() + path.substr(std::string(kEnglishFolder).size());
  // The cache is searched by the localised path, so layers that show the same picture share one
  // sprite and one slot.
  for (int32_t i = 0; i < CutsceneImageCount; ++i)
    if (CutsceneImageCache[i].path == path) found = i;
  // An empty name loads nothing and leaves -1, which takes the image off the layer. A replaced
  // image keeps its slot until the cache is next cleared.
  if (found < 0 && !fileName.empty()) {
    if (CutsceneImageCount >= MaxCutsceneImages) {
      if (!CacheFullReported)
        LogWarning("Cutscene uses more than " + std::to_string(MaxCutsceneImages) + " images; " + fileName +
                       " and later ones are not shown",
                   kSource);
      CacheFullReported = true;
    } else {
      TCutsceneImage& entry = CutsceneImageCache[CutsceneImageCount];
      entry.path = path;
      CreateSprite(entry.sprite);
      LoadSpritePNGorJPGWithAlpha(path, entry.sprite);
      // The new image takes the old count as its index, and the count then moves past it.
      found = CutsceneImageCount++;
    }
  }
  CutsceneLayerImage[frame][layer] = found;
}

void CutsceneRemoveEmitters() {
  if (TParticleEngine* particles = ActiveParticleEngine) {
    for (const std::string& name : LiveEmitters) particles->DeleteEmitter(name);
  }
  LiveEmitters.clear();
}

// Called per frame, it also starts the music again when it has run out by a later frame. The state
// is read first because starting the music changes it.
void CutSceneLaunchSounds(int32_t frame) {
  if (CutsceneIsMovie) return;
  const bool musicWasPlaying = IsMusicPlaying();
  if (!musicWasPlaying && !LoadedCutscene.MusicFile.empty()) {
    PlayMusicFadeIn(LoadedCutscene.MusicFile);
    CutsceneMusicStarted = true;
  }
  bool soundStarted = false;
  if (InFrames(frame)) {
    const std::string& sound = LoadedCutscene.frame[static_cast<size_t>(frame)].SoundFile;
    TSoundManager* sounds = SoundManager();
    if (!sound.empty() && sounds != nullptr) {
      // The previous sound is cut only when this frame brings its own; a frame without one lets it
      // play on.
      if (!CutsceneSoundName.empty()) sounds->StopOneShotSound(CutsceneSoundName);
      sounds->PlayOneShotSound(sound, sound, 1.0f);
      CutsceneSoundName = sound;
      soundStarted = true;
    }
  }
  // Starting sounds takes time that must not count as one long frame.
  if (!musicWasPlaying || soundStarted) ResetFrameRate();
}

void CutsceneRenderFrame(int32_t frame, float t, bool withTransitions) {
  // A movie ignores frame and t, as the video keeps its own time. The subtitles are updated from
  // the video's time and drawn after it, on top of the picture.
  if (CutsceneIsMovie) {
    if (CutsceneVideo) {
      CutsceneVideo->Update(static_cast<float>(getFrameDuration()));
      CutsceneMoviePlaying = CutsceneVideo->IsPlaying();
      if (CutsceneSubtitles)
        CutsceneSubtitles->Update(CutsceneVideo->NextRenderElaspedTime(), static_cast<float>(getFrameDuration()));
      CutsceneVideo->Render(0, 0, 1.0f);
    } else {
      CutsceneMoviePlaying = false;
    }
    if (CutsceneSubtitles) CutsceneSubtitles->Render();
    return;
  }
  ClearScreen(0, 0, 0, 1.0f);
  if (!InFrames(frame)) return;
  const TCutSceneFrame& current = LoadedCutscene.frame[static_cast<size_t>(frame)];
  const float alpha = CutsceneFrameAlpha(current, t, withTransitions);
  RenderFrameContents(frame, t, alpha);
  // The cross-fade: the next frame is drawn over the current one with the strength the current one
  // has lost, times its own fade-in. At alpha 0.25 the next frame gets 0.75. The last frame has no
  // successor and fades to the black cleared above.
  if (withTransitions && t >= CutsceneOutStart(current) && InFrames(frame + 1)) {
    const TCutSceneFrame& next = LoadedCutscene.frame[static_cast<size_t>(frame + 1)];
    const float a = 1.0f - alpha;
    const float t2 = CutsceneNextFrameProgress(current, next, a);
    RenderFrameContents(frame + 1, t2, a * CutsceneFadeInFactor(next, t2));
  }
}

void CutSceneClear() {
  if (CutsceneIsMovie) {
    // Stopped before its file is released, as in LoadMovie. The video object itself stays until
    // the next movie or EndCutSceneEngine.
    if (CutsceneVideo) CutsceneVideo->Stop();
    ReleaseMovieFile();
    CutsceneMoviePlaying = false;
    if (CutsceneSubtitles) CutsceneSubtitles->ClearSubtitles();
    return;
  }
  // CurrentCutsceneName, CutsceneSoundName and CutsceneMusicStarted are left as they are, so they
  // can still be read after the clear.
  CutsceneRemoveEmitters();
  ClearLayerImages();
  ClearImageCache();
  LoadedCutscene.numberOfFrames = 0;
  LoadedCutscene.frame.clear();
  LoadedCutscene.MusicFile.clear();
  CutsceneFrames.clear();
  StopMusicFadeOut();
}
