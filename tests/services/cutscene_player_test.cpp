// The cut-scene player: the .cutscene file field by field, the files it refuses, the
// fades and cross-fade of a frame, the layer order, the image cache, the movie's
// companion files and the frame sounds.
#include "services/cutscene_player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cutscene_test_support.h"
#include "platform/binary_codec.h"
#include "platform/hash_map.h"
#include "platform/localisation.h"
#include "platform/os/content_path.h"
#include "platform/sound.h"
#include "services/sound_wrp.h"
#include "services/subtitles.h"
#include "services/video.h"
#include "sound_services_support.h"
#include "test_support.h"

namespace {

// A cut-scene of n frames whose fields carry their frame's number, so a field read from
// the wrong place shows.
TCutScene MakeCutscene(int frames) {
  TCutScene cutscene;
  cutscene.MusicFile = "data\\music\\theme.ogg";
  cutscene.numberOfFrames = frames;
  // The vector has to match numberOfFrames, since the two are separate fields that the reader also
  // fills together.
  cutscene.frame.resize(static_cast<size_t>(frames));
  for (int f = 0; f < frames; ++f) {
    TCutSceneFrame& frame = cutscene.frame[static_cast<size_t>(f)];
    frame.numberOfLayers = 2;
    frame.duration = 1000 + f;
    frame.transitionInDuration = 100 + f;
    frame.transitionOutDuration = 200 + f;
    frame.subTitleText = "SUB_" + std::to_string(f);
    frame.subTitleX = 0.25f;
    frame.subTitleY = 0.75f;
    frame.subTitleWidth = 0.5f;
    frame.SoundFile = "data\\sfx\\frame" + std::to_string(f) + ".ogg";
    for (int l = 0; l < 2; ++l) {
      TCutSceneLayer& layer = frame.layer[l];
      layer.visualFilename = "data\\art\\f" + std::to_string(f) + "l" + std::to_string(l) + ".png";
      // Emitter name and flip are set on layer 1 alone and the text on layer 0 alone, so mixing up
      // the two layers shows.
      layer.emitterName = l == 1 ? "Sparks" : "";
      layer.flipX = l == 1;
      layer.Zorder = 10 * f + l;
      // Just keyframe 1 is filled; keyframe 0 keeps its defaults, so reading one for the other is
      // noticed.
      layer.keyframe[1].screenX = 0.5f + f;
      layer.keyframe[1].alpha = 0.25f;
      layer.keyframe[1].BTint = 7;
      layer.layerText = l == 0 ? "TEXT" : "";
      layer.layerFont = "Title";
      layer.layerTextAlignement = 2;
    }
  }
  return cutscene;
}

// Copies the bytes because fields sit at odd offsets such as 57, where reading through a cast
// pointer would be undefined. There is no range check: offset + 4 must not exceed the size.
float F32At(const std::string& bytes, size_t offset) {
  float v;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}
// The integer counterpart, with the same precondition on the offset.
int32_t I32At(const std::string& bytes, size_t offset) {
  int32_t v;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

class CutsceneFileTest : public ::testing::Test {
 protected:
  // Names such as "data\\Cutscenes\\x.cutscene" are resolved against this root, while Write uses
  // the real path below the same folder.
  void SetUp() override { SetContentRoot(dir_.path()); }
  void TearDown() override { SetContentRoot(""); }
  // Returns the raw bytes just written. Calls with the same name overwrite the file, so a test
  // that needs an earlier version has to keep the returned string.
  std::string Write(const TCutScene& cutscene, const std::string& name = "x.cutscene") {
    std::filesystem::create_directories(dir_ / "data/Cutscenes");
    EXPECT_TRUE(WriteCutsceneFile(dir_ / ("data/Cutscenes/" + name), cutscene));
    return ReadWholeFile(dir_ / ("data/Cutscenes/" + name));
  }
  TempDir dir_;
};

TEST_F(CutsceneFileTest, FramesOfOneToThreeAreStoredWholeAndReadBack) {
  for (int frames = 1; frames <= 3; ++frames) {
    SCOPED_TRACE(frames);
    const std::string bytes = Write(MakeCutscene(frames));
    // The size has no term for text lengths or layers in use: a frame takes the same number of
    // bytes whatever it holds.
    ASSERT_EQ(bytes.size(), static_cast<size_t>(CutsceneHeadBytes + frames * CutsceneFrameBytes));
    TCutScene read;
    ReadCutsceneFile("data\\Cutscenes\\x.cutscene", read);
    ASSERT_EQ(read.numberOfFrames, frames);
    ASSERT_EQ(read.frame.size(), static_cast<size_t>(frames));
    EXPECT_EQ(read.MusicFile, "data\\music\\theme.ogg");
    // The last frame is checked because an error in the size of a record grows with each frame
    // before it.
    const TCutSceneFrame& last = read.frame.back();
    const int f = frames - 1;
    EXPECT_EQ(last.duration, 1000 + f);
    EXPECT_EQ(last.transitionInDuration, 100 + f);
    EXPECT_EQ(last.transitionOutDuration, 200 + f);
    EXPECT_EQ(last.subTitleText, "SUB_" + std::to_string(f));
    EXPECT_FLOAT_EQ(last.subTitleWidth, 0.5f);
    EXPECT_EQ(last.SoundFile, "data\\sfx\\frame" + std::to_string(f) + ".ogg");
    const TCutSceneLayer& layer = last.layer[1];
    EXPECT_EQ(layer.visualFilename, "data\\art\\f" + std::to_string(f) + "l1.png");
    EXPECT_EQ(layer.emitterName, "Sparks");
    EXPECT_TRUE(layer.flipX);
    // flipX is set and flipY is not, so the two flags cannot be swapped unnoticed.
    EXPECT_FALSE(layer.flipY);
    EXPECT_EQ(layer.Zorder, 10 * f + 1);
    EXPECT_FLOAT_EQ(layer.keyframe[1].screenX, 0.5f + f);
    EXPECT_FLOAT_EQ(layer.keyframe[1].alpha, 0.25f);
    EXPECT_EQ(layer.keyframe[1].BTint, 7);
    EXPECT_EQ(layer.layerFont, "Title");
    EXPECT_EQ(layer.layerTextAlignement, 2);
    EXPECT_EQ(last.layer[0].layerText, "TEXT");
  }
}

TEST_F(CutsceneFileTest, FieldsSitAtTheirOffsets) {
  const std::string bytes = Write(MakeCutscene(2));
  // Offsets are taken in the second frame, so they depend on the size of the head and of a whole
  // frame as well as on the field's own place.
  const size_t frame1 = CutsceneHeadBytes + CutsceneFrameBytes;
  // A frame's own fields take 317 bytes before its layers begin; one more layer's size leads to
  // layer 1.
  const size_t layer1 = frame1 + 317 + CutsceneLayerBytes;
  struct Row {
    const char* field;
    size_t offset;
    int32_t value;
  } ints[] = {{"numberOfFrames", 256, 2},       {"numberOfLayers", frame1, 2},
              {"duration", frame1 + 4, 1001},   {"transitionOutDuration", frame1 + 12, 201},
              {"Zorder", layer1 + 323, 11}};
  // The values follow from MakeCutscene with frame 1 and layer 1: duration 1000 + 1, fade-out 200
  // + 1, Zorder 10 * 1 + 1.
  for (const Row& row : ints) EXPECT_EQ(I32At(bytes, row.offset), row.value) << row.field;
  // A text field begins with a byte holding its length, here 20. The field fills 256 bytes
  // whatever the length, which is why the frame count sits at 256.
  EXPECT_EQ(bytes[0], static_cast<char>(std::strlen("data\\music\\theme.ogg")));
  EXPECT_EQ(bytes[frame1 + 16], 5);  // "SUB_1"
  EXPECT_FLOAT_EQ(F32At(bytes, frame1 + 57), 0.5f);  // subTitleWidth
  EXPECT_EQ(bytes[layer1 + 256], 6);  // "Sparks"
  EXPECT_EQ(bytes[layer1 + 321], 1);  // flipX
  // Keyframe 1 starts 374 bytes into the layer, so these three fields lie at 390, 414 and 420 of
  // it. screenX is 0.5 + 1 for frame 1.
  EXPECT_FLOAT_EQ(F32At(bytes, layer1 + 374 + 16), 1.5f);  // keyframe 1 screenX
  EXPECT_FLOAT_EQ(F32At(bytes, layer1 + 374 + 40), 0.25f);  // keyframe 1 alpha
  EXPECT_EQ(bytes[layer1 + 374 + 46], 7);  // keyframe 1 BTint
  EXPECT_EQ(bytes[layer1 + 454], 5);  // "Title"
  EXPECT_EQ(bytes[layer1 + 487], 2);  // alignment
}

TEST_F(CutsceneFileTest, BrokenFilesAreRefused) {
  const std::string good = Write(MakeCutscene(2));
  // Works on a copy, so each row is damaged in one place and is otherwise the good file.
  auto patched = [&](size_t offset, int32_t value) {
    std::string bytes = good;
    std::memcpy(bytes.data() + offset, &value, 4);
    return bytes;
  };
  const size_t frame1 = CutsceneHeadBytes + CutsceneFrameBytes;
  struct Row {
    const char* what;
    std::string bytes;
  } rows[] = {
      {"empty", ""},
      {"head only", good.substr(0, 200)},
      {"second frame missing", good.substr(0, frame1)},
      {"second frame cut short", good.substr(0, frame1 + 5000)},
      {"513 frames", patched(256, 513)},
      {"negative frames", patched(256, -1)},
      {"33 layers", patched(frame1, 33)},
      {"negative layers", patched(frame1, -2)},
      {"text longer than its field", [&] {
         std::string bytes = good;
         // Changes just the length byte of the subtitle text, from 5 to 40. The file keeps its
         // size, so the refusal has to come from the length itself and not from a short read.
         bytes[frame1 + 16] = 40;
         return bytes;
       }()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    WriteWholeFile(dir_ / "data/Cutscenes/broken.cutscene", row.bytes);
    // Starts with a frame already in it: the checks below then show that a refused file empties
    // the cut-scene and does not leave the old content behind.
    TCutScene read = MakeCutscene(1);
    EXPECT_ANY_THROW(ReadCutsceneFile("data\\Cutscenes\\broken.cutscene", read));
    EXPECT_EQ(read.numberOfFrames, 0);
    EXPECT_TRUE(read.frame.empty());
  }
  TCutScene read;
  EXPECT_ANY_THROW(ReadCutsceneFile("data\\Cutscenes\\missing.cutscene", read));
}

TEST(CutsceneFrameAlpha, FadesAndCrossFade) {
  // Fields not named here, such as layers and texts, keep their defaults.
  auto frame = [](int duration, int in, int out) {
    TCutSceneFrame f;
    f.duration = duration;
    f.transitionInDuration = in;
    f.transitionOutDuration = out;
    return f;
  };
  // t is the share of the frame that has passed. The expected values fit a length of duration + 1
  // ms: 999 gives 1000, so a 200 ms fade-out starts at 800 / 1000 = 0.8 and is half done at 0.9. A
  // 100 ms fade-in is half done at 0.05.
  struct Row {
    const char* what;
    TCutSceneFrame f;
    float t;
    bool transitions;
    float alpha;
  } rows[] = {
      {"before the fade-out", frame(999, 0, 200), 0.5f, true, 1.0f},
      {"fade-out starts at 0.8", frame(999, 0, 200), 0.8f, true, 1.0f},
      {"half-way through the fade-out", frame(999, 0, 200), 0.9f, true, 0.5f},
      {"end of the fade-out", frame(999, 0, 200), 1.0f, true, 0.0f},
      {"no out-transition never fades", frame(999, 0, 0), 1.0f, true, 1.0f},
      {"no in-transition starts at full", frame(999, 0, 0), 0.0f, true, 1.0f},
      {"half-way through the fade-in", frame(999, 100, 0), 0.05f, true, 0.5f},
      {"fade-in over", frame(999, 100, 0), 0.2f, true, 1.0f},
      {"no duration: no fades", frame(0, 100, 200), 0.9f, true, 1.0f},
      {"without transitions", frame(999, 100, 200), 0.9f, false, 1.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_NEAR(CutsceneFrameAlpha(row.f, row.t, row.transitions), row.alpha, 1e-5);
  }
  // Without an out-transition the start of the way out is the duration itself, with no extra
  // millisecond.
  EXPECT_FLOAT_EQ(CutsceneOutStart(frame(999, 0, 0)), 999.0f);
  // The next frame under the cross-fade at t 0.9: its alpha base is 0.5.
  const TCutSceneFrame next = frame(499, 0, 0);
  // Half of the 200 ms fade-out is over, so the next frame has already run for 100 ms of its 499 +
  // 1.
  EXPECT_NEAR(CutsceneNextFrameProgress(frame(999, 0, 200), next, 0.5f), 100.0f / 500.0f, 1e-6);
}

TEST(CutsceneLayerOrder, HighestZorderIsDrawnFirst) {
  TCutSceneFrame frame;
  frame.numberOfLayers = 3;
  frame.layer[0].Zorder = 5;
  frame.layer[1].Zorder = 1;
  frame.layer[2].Zorder = 3;
  // With the highest value of the four it would come first if layers beyond numberOfLayers were
  // sorted too.
  frame.layer[3].Zorder = 99;  // not in use
  // Z-orders 5, 3 and 1 belong to layers 0, 2 and 1. What is drawn first lies underneath, so the
  // lowest Zorder ends up on top.
  EXPECT_EQ(CutsceneLayerOrder(frame), std::vector<int32_t>({0, 2, 1}));
  frame.numberOfLayers = 0;
  EXPECT_TRUE(CutsceneLayerOrder(frame).empty());
}

TEST(CutsceneCompanionFile, TakesTheNameUpToItsFirstDot) {
  struct Row {
    const char* name;
    const char* audio;
  } rows[] = {
      {"DATA\\Cutscenes\\Ending\\Ending.mp4", "DATA\\Cutscenes\\Ending\\Ending.ogg"},
      {"DATA\\Cutscenes\\Intro\\qx2_intro_full.mp4", "DATA\\Cutscenes\\Intro\\qx2_intro_full.ogg"},
      {"data\\v1.2\\clip.mp4", "data\\v1.ogg"},
      {"data\\noextension", ""},
  };
  // The third name shows the price of cutting at the first dot: a dot in a folder name cuts the
  // path there. A name without a dot has no companion and gives an empty name.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CutsceneCompanionFile(row.name, ".ogg"), row.audio);
  }
  EXPECT_EQ(CutsceneCompanionFile("a\\b.mp4", ".xml"), "a\\b.xml");
  EXPECT_EQ(CutsceneEmitterName(3, 0), "CUTSCENE3_0");
}

// Loads on the software back end (the load draws one frame that readies every image).
class CutsceneLoadTest : public CutsceneDrawingTest {
 protected:
  // A fatal failure in SetUp makes the test framework skip the test body, so the tests do not run
  // without an open player.
  void SetUp() override { ASSERT_TRUE(OpenPlayer(tSoftware)); }
  void Write(const TCutScene& cutscene) {
    std::filesystem::create_directories(dir_ / "data/Cutscenes");
    // ASSERT leaves this helper but not the calling test, which carries on with its load after the
    // failure is recorded.
    ASSERT_TRUE(WriteCutsceneFile(dir_ / "data/Cutscenes/x.cutscene", cutscene));
  }
};

TEST_F(CutsceneLoadTest, LayersShareTheirImagesAndTheCacheHoldsAHundred) {
  // 4 frames of 26 layers: the second layer without image, then 101 distinct images,
  // then the first one again.
  TCutScene cutscene;
  // Four times 26 layers less the one without image make 103 uses: images 0 to 100 once each, then
  // image 0 twice more.
  cutscene.numberOfFrames = 4;
  cutscene.frame.resize(4);
  int image = 0;
  for (int f = 0; f < 4; ++f) {
    cutscene.frame[f].numberOfLayers = 26;
    cutscene.frame[f].duration = 100;
    for (int l = 0; l < 26; ++l) {
      // Skips the layer without advancing image, so the numbering stays unbroken: frame 0 uses 0
      // to 24, frame 1 goes on from 25 and frame 3 from 77.
      if (f == 0 && l == 1) continue;
      const int n = image <= 100 ? image : 0;
      cutscene.frame[f].layer[l].visualFilename = "data\\art\\i" + std::to_string(n) + ".png";
      ++image;
    }
  }
  cutscene.frame[0].layer[30].visualFilename = "data\\art\\unused.png";  // beyond the layers in use
  Write(cutscene);
  CutSceneLoad("data\\Cutscenes\\x.cutscene", 0x000000, 0, 0);
  EXPECT_FALSE(CutsceneIsMovie);
  EXPECT_EQ(CurrentCutsceneName, "data\\Cutscenes\\x.cutscene");
  ASSERT_EQ(CutsceneFrames.size(), 4u);
  EXPECT_FLOAT_EQ(CutsceneFrames[3].duration, 100);
  // The cache stops at its limit although 101 different images were named.
  EXPECT_EQ(CutsceneImageCount, MaxCutsceneImages);
  EXPECT_EQ(CutsceneLayerImage[0][0], 0);
  EXPECT_EQ(CutsceneLayerImage[0][1], -1);  // no image
  EXPECT_EQ(CutsceneLayerImage[0][2], 1);
  EXPECT_EQ(CutsceneLayerImage[0][30], -1);
  // Frame 3 starts at image 77, so layer 22 holds 77 + 22 = 99, layer 23 holds 100, and layer 24
  // is back at image 0.
  EXPECT_EQ(CutsceneLayerImage[3][22], 99);  // the 100th distinct image
  EXPECT_EQ(CutsceneLayerImage[3][23], -1);  // the 101st: not cached
  EXPECT_EQ(CutsceneLayerImage[3][24], 0);   // the first image again: shared
  // One line, for the single image that found no room; the repeats of image 0 after it still
  // resolve to their cache entry.
  EXPECT_EQ(Count(log.Text(), "are not shown"), 1u);
  EXPECT_TRUE(log.Has("cutscene nb frames:4"));

  CutSceneClear();
  EXPECT_EQ(CutsceneImageCount, 0);
  EXPECT_TRUE(CutsceneFrames.empty());
  // Clearing puts the table back to -1, so no layer keeps an index into the emptied cache.
  EXPECT_EQ(CutsceneLayerImage[0][0], -1);
}

TEST_F(CutsceneLoadTest, EnglishImagesComeFromTheCurrentLanguage) {
  TCutScene cutscene = MakeCutscene(1);
  cutscene.frame[0].layer[0].visualFilename = "data_i18n\\EN\\Art\\title.png";
  Write(cutscene);
  CutSceneLoad("data\\Cutscenes\\x.cutscene", 0, 0, 0);
  // Stops the test before entry 0 is read from a cache that may be empty.
  ASSERT_GE(CutsceneImageCount, 1);
  // The leading "data_i18n\\EN\\" is replaced by the current language's folder and the rest of the
  // path is kept. Layer 0 is the first one loaded, so its image is entry 0.
  EXPECT_EQ(CutsceneImageCache[0].path, GetLocalizationFolder() + "Art\\title.png");
}

TEST_F(CutsceneLoadTest, ARefusedFileEndsTheCutSceneInsteadOfRaising) {
  // Called on the spot, so the good bytes are in hand before the loop overwrites the same file.
  const std::string good = [&] {
    Write(MakeCutscene(2));
    return ReadWholeFile(dir_ / "data/Cutscenes/x.cutscene");
  }();
  // 1000 bytes hold the head but end inside the first frame; 100 bytes end inside the head itself.
  for (const std::string& bytes : {good.substr(0, 1000), good.substr(0, 100)}) {
    WriteWholeFile(dir_ / "data/Cutscenes/x.cutscene", bytes);
    EXPECT_NO_THROW(CutSceneLoad("data\\Cutscenes\\x.cutscene", 0, 0, 0));
    EXPECT_TRUE(CutsceneFrames.empty());
    EXPECT_EQ(LoadedCutscene.numberOfFrames, 0);
    EXPECT_EQ(CutsceneImageCount, 0);
  }
  // The log is not emptied between the two loads, so one line from each makes two.
  EXPECT_EQ(Count(log.Text(), "Cutscene file data\\Cutscenes\\x.cutscene cannot be played: "), 2u) << log.Text();
  // Drawing a frame of the empty cut-scene draws nothing and does not fail.
  CutsceneRenderFrame(0, 0.5f, true);
}

// A cut-scene that cannot be opened plays as an empty one too, and the log names the
// cause: a missing file is missing, a refused name says why, a file cut short ends early.
TEST_F(CutsceneLoadTest, ACutSceneThatCannotBeReadIsLoggedWithItsCause) {
  // x.cutscene has to exist and be good: the second row's path leads to it, so that refusal is due
  // to the ".." in the name alone.
  Write(MakeCutscene(2));
  const std::string good = ReadWholeFile(dir_ / "data/Cutscenes/x.cutscene");
  WriteWholeFile(dir_ / "data/Cutscenes/cut.cutscene", good.substr(0, 100));
  const std::pair<std::string, std::string> rows[] = {
      {"DATA\\Cutscenes\\Credits.cutscene", "the file is missing"},
      {"data\\Cutscenes\\..\\Cutscenes\\x.cutscene",
       "refused: its name climbs out of the game's folders with \"..\""},
      {"data\\Cutscenes\\cut.cutscene", "Error reading out of EOF"},
  };
  for (const auto& [name, cause] : rows) {
    EXPECT_NO_THROW(CutSceneLoad(name, 0, 0, 0));
    EXPECT_EQ(LoadedCutscene.numberOfFrames, 0) << name;
    EXPECT_TRUE(CutsceneFrames.empty()) << name;
    // The search text includes the line end, so the cause has to be the end of the message, with
    // nothing after it.
    EXPECT_EQ(Count(log.Text(), "Cutscene file " + name + " cannot be played: " + cause + "\r\n"), 1u)
        << name << "\n" << log.Text();
  }
}

TEST_F(CutsceneLoadTest, AMissingMovieIsNotPlayingAfterItsLoad) {
  CutSceneLoad("data\\Videos\\none.mp4", 0, 0, 128);
  // There is no file to look into, so the load goes by the name when it takes this for a movie.
  EXPECT_TRUE(CutsceneIsMovie);
  EXPECT_FALSE(CutsceneMoviePlaying);
  ASSERT_NE(CutsceneVideo, nullptr);
  EXPECT_FALSE(CutsceneVideo->IsPlaying());
  // The sound's name is worked out from the movie's name, whether or not either file exists.
  EXPECT_EQ(CutsceneVideo->AudioFileName(), "data\\Videos\\none.ogg");
}

// The frame sounds and the cut-scene's music, on SDL's dummy sound driver.
class CutsceneSoundTest : public SoundServicesTest {
 protected:
  void SetUp() override {
    SoundServicesTest::SetUp();
    Manager();
    // The cut-scene is put straight into the global that the player reads, without going through a
    // file and a load.
    LoadedCutscene = MakeCutscene(2);
    LoadedCutscene.MusicFile = "data\\sfx\\other.ogg";
    LoadedCutscene.frame[0].SoundFile = "data\\sfx\\long.ogg";
    LoadedCutscene.frame[1].SoundFile = "data\\sfx\\other.ogg";
    CutsceneIsMovie = false;
    // These globals outlive a test; a flag or name left from an earlier one would change what the
    // first launch does.
    CutsceneMusicStarted = false;
    CutsceneSoundName.clear();
  }
  // The music is stopped and the cut-scene's globals are reset before the base class takes the
  // sound services down.
  void TearDown() override {
    StopMusic();
    LoadedCutscene = TCutScene();
    CutsceneSoundName.clear();
    CutsceneMusicStarted = false;
    SoundServicesTest::TearDown();
  }
};

TEST_F(CutsceneSoundTest, EachFrameSoundStopsThePreviousAndTheMusicStartsOnce) {
  CutSceneLaunchSounds(0);
  EXPECT_TRUE(CutsceneMusicStarted);
  EXPECT_TRUE(IsMusicPlaying());
  EXPECT_EQ(CutsceneSoundName, "data\\sfx\\long.ogg");
  // Looked up by file name, since launching returns no handle to the sound it started.
  TSoundWrp* first = Manager().GetOneShotSound("data\\sfx\\long.ogg");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->m_IsPlaying);
  CutSceneLaunchSounds(1);
  EXPECT_EQ(CutsceneSoundName, "data\\sfx\\other.ogg");
  // Looked up afresh instead of through first, because a stopped sound may already have been
  // removed. Either outcome passes: gone, or present and not playing.
  TSoundWrp* stopped = Manager().GetOneShotSound("data\\sfx\\long.ogg");
  EXPECT_TRUE(stopped == nullptr || !stopped->m_IsPlaying);
  TSoundWrp* second = Manager().GetOneShotSound("data\\sfx\\other.ogg");
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->m_IsPlaying);
}

TEST_F(CutsceneSoundTest, MusicAlreadyPlayingIsKept) {
  // Different from the cut-scene's own music, so the last check can tell which of the two is
  // playing.
  PlayMusic("data\\sfx\\long.ogg");
  ASSERT_TRUE(IsMusicPlaying());
  CutSceneLaunchSounds(0);
  // The flag tells whether the cut-scene started the music itself; here it found some playing and
  // left it alone.
  EXPECT_FALSE(CutsceneMusicStarted);
  EXPECT_EQ(GetCurrentlyPlayingMusic(), "data\\sfx\\long.ogg");
}

}  // namespace

namespace {

// The sample's cut-scenes (made by scripts/prepare-sample.sh): the slide show's pictures,
// sounds and music exist, and the movie's subtitles and sound sit beside it.
TEST(SampleCutscenes, EveryFileTheyNameIsThere) {
  // The root is the sample in the source tree, not a temporary folder, so this test checks the
  // shipped content itself.
  const std::string root = std::string(ENGINE_SOURCE_DIR) + "/sample";
  SetContentRoot(root);
  TCutScene slides;
  ReadCutsceneFile("data\\Cutscenes\\AtticSlides\\AtticSlides.cutscene", slides);
  ASSERT_GE(slides.numberOfFrames, 2);
  EXPECT_TRUE(ContentFileExists(slides.MusicFile)) << slides.MusicFile;
  for (const TCutSceneFrame& frame : slides.frame) {
    // An empty name means the frame has no sound, which is allowed; the same goes for a layer's
    // image below.
    if (!frame.SoundFile.empty()) {
      EXPECT_TRUE(ContentFileExists(frame.SoundFile)) << frame.SoundFile;
    }
    for (int l = 0; l < frame.numberOfLayers; ++l) {
      const std::string& image = frame.layer[l].visualFilename;
      if (!image.empty()) {
        EXPECT_TRUE(ContentFileExists(image)) << image;
      }
    }
  }
  const std::string movie = "data\\Cutscenes\\AtticDream\\AtticDream.mp4";
  EXPECT_TRUE(ContentFileExists(movie));
  // The player derives the sound's and the subtitles' names from the movie's, so the files have to
  // carry the same base name beside it.
  EXPECT_TRUE(ContentFileExists(CutsceneCompanionFile(movie, ".ogg")));
  TSubtitleEngine subtitles;
  subtitles.LoadSubtitle(CutsceneCompanionFile(movie, ".xml"), 0, 128);
  EXPECT_EQ(subtitles.Count(), 2);
  SetContentRoot("");
}

// A frame's subtitle line and its text layers are drawn at the frame's alpha, and while the
// frame cross-fades into the next one that frame's lines are drawn over them at the same
// places: two frames' lines that meet in a cross-fade read as neither. In the slide show and
// in the credits no two frames with lines meet.
TEST(SampleCutscenes, NoTwoFramesWithLinesCrossFadeIntoEachOther) {
  SetContentRoot(std::string(ENGINE_SOURCE_DIR) + "/sample");
  // Joins the subtitle and the texts of the layers in use with blanks; an empty result means that
  // the frame has no lines. The joined text also goes into the failure message.
  const auto lines = [](const TCutSceneFrame& frame) {
    std::string said = frame.subTitleText;
    for (int32_t l = 0; l < frame.numberOfLayers; ++l)
      if (!frame.layer[l].layerText.empty()) said += (said.empty() ? "" : " ") + frame.layer[l].layerText;
    return said;
  };
  const struct {
    const char* file;
    int framesWithLines;
  } kCutscenes[] = {
      {"data\\Cutscenes\\AtticSlides\\AtticSlides.cutscene", 2},  // the dusk's and the dawn's captions
      {"data\\Cutscenes\\Credits.cutscene", 4},                      // the title, the engine, the art, the thanks
  };
  for (const auto& cutscene : kCutscenes) {
    SCOPED_TRACE(cutscene.file);
    TCutScene read;
    ReadCutsceneFile(cutscene.file, read);
    ASSERT_GE(read.numberOfFrames, 2);
    int withLines = 0;
    for (int32_t i = 0; i < read.numberOfFrames; ++i) {
      const TCutSceneFrame& frame = read.frame[static_cast<size_t>(i)];
      // Counted before the continue below, so the last frame and frames without a cross-fade are
      // included.
      withLines += lines(frame).empty() ? 0 : 1;
      // The last frame has nothing to fade into, and a frame without an out-transition does not
      // overlap the next one.
      if (i + 1 == read.numberOfFrames || frame.transitionOutDuration <= 0) continue;
      const TCutSceneFrame& next = read.frame[static_cast<size_t>(i + 1)];
      EXPECT_TRUE(lines(frame).empty() || lines(next).empty())
          << "frame " << i << "'s lines (" << lines(frame) << ") cross-fade into frame " << i + 1 << "'s ("
          << lines(next) << ")";
    }
    // Keeps the test from passing for nothing: a file that had lost its lines would satisfy the
    // cross-fade check for each pair.
    EXPECT_EQ(withLines, cutscene.framesWithLines);
  }
  SetContentRoot("");
}

}  // namespace
