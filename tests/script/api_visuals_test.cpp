// The scene video, warble, visual, main-ground image and loading-symbol functions on a
// small world: item scripts drive the global video (a tiny clip made here with ffmpeg)
// and change the screen set's records; a finished video runs its trigger item's
// "OnVideoCompleted".
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "api_effects_support.h"
#include "core/loading_frames.h"
#include "core/scene_render.h"
#include "core/world_events.h"
#include "platform/os/content_path.h"
#include "platform/render/renderer.h"
#include "script/api/visuals_api.h"
#include "services/video.h"
#include "video_clip_support.h"

namespace {

// Each item's script notes a finished video in its string variable 0.
const char* const kRecorder =
    "procedure OnVideoCompleted;\r\nbegin\r\n  SetString(0, GetString(0) + 'V;');\r\nend;\r\n"
    "begin\r\nend.\r\n";

class ApiVisualsTest : public EffectsScriptFixture {
 protected:
  void SetUp() override {
    EffectsScriptFixture::SetUp();
    MakeItems({{"Lamp", kRecorder}, {"Door", kRecorder}, {"door", kRecorder}});
    for (TItemCoreStuff& item : CurrentScreenSet.item) item.handleEvent[EVT_ONVIDEOCOMPLETED] = true;
    Item(0).zOrder = 7;
    Item(1).zOrder = 3;
  }
  void TearDown() override {
    CurrentScreenSet = TLevelCoreStuff();
    EffectsScriptFixture::TearDown();
  }
  std::string Completed(size_t item) { return Item(item).variable[0].stringValue; }
};

// --- warble ------------------------------------------------------------------------------

TEST_F(ApiVisualsTest, WarbleCallsChangeTheNamedItemsWarble) {
  Run(0, "StartItemWarble('DOOR', 5, 4, 0.1, 0.2, 3, 4, 0.5, 0.25);\r\n"
         "SetItemWarbleXAnchor('door', 2); SetItemWarbleYAnchor('Door', 7);");
  const TItemCoreStuff& door = Item(2);  // the last of the two named alike
  EXPECT_FALSE(Item(1).m_EnableWarble);
  EXPECT_TRUE(door.m_EnableWarble);
  EXPECT_EQ(door.m_WarbleNumXGridPoints, 5);
  EXPECT_EQ(door.m_WarbleNumYGridPoints, 4);
  EXPECT_EQ(door.m_WarbleGridPoints.size(), 20u);
  EXPECT_FLOAT_EQ(door.m_WarbleXAmplitude, 0.1f);
  EXPECT_FLOAT_EQ(door.m_WarbleYAmplitude, 0.2f);
  EXPECT_FLOAT_EQ(door.m_WarbleXFrequency, 3.0f);
  EXPECT_FLOAT_EQ(door.m_WarbleYFrequency, 4.0f);
  EXPECT_FLOAT_EQ(door.m_WarbleXWaveLength, 0.5f);
  EXPECT_FLOAT_EQ(door.m_WarbleYWaveLength, 0.25f);
  EXPECT_EQ(door.m_WarbleXAnchor, 2);
  EXPECT_EQ(door.m_WarbleYAnchor, 7) << "no range check";
  // Started again: one grid of the new counts, the anchors back to none.
  Run(0, "StartItemWarble('door', 3, 3, 0, 0, 0, 0, 0, 0);");
  EXPECT_EQ(door.m_WarbleGridPoints.size(), 9u);
  EXPECT_EQ(door.m_WarbleXAnchor, 0);
  EXPECT_EQ(door.m_WarbleYAnchor, 0);
  Run(0, "StopItemWarble('door'); StopItemWarble('Lamp'); StartItemWarble('Nobody', 3, 3, 0, 0, 0, 0, 0, 0);");
  for (size_t i : {0u, 2u}) {
    EXPECT_FALSE(Item(i).m_EnableWarble);
    EXPECT_EQ(Item(i).m_WarbleNumXGridPoints, 0);
    EXPECT_EQ(Item(i).m_WarbleNumYGridPoints, 0);
    EXPECT_TRUE(Item(i).m_WarbleGridPoints.empty());
  }
}

TEST_F(ApiVisualsTest, WarbleGridCountsAreHeldToTwoToSixtyFourASide) {
  struct Row {
    int32_t x, y, heldX, heldY;
  } rows[] = {{1, 100, 2, 64}, {0, -5, 2, 2}, {-2147483647, 2147483647, 2, 64}, {2, 64, 2, 64}, {10, 3, 10, 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.x) + " x " + std::to_string(row.y));
    StartItemWarble("Lamp", row.x, row.y, 0.1f, 0.1f, 1, 1, 1, 1);
    EXPECT_EQ(Item(0).m_WarbleNumXGridPoints, row.heldX);
    EXPECT_EQ(Item(0).m_WarbleNumYGridPoints, row.heldY);
    EXPECT_EQ(Item(0).m_WarbleGridPoints.size(), static_cast<size_t>(row.heldX * row.heldY));
  }
}

// --- visuals, main ground, loading symbol -----------------------------------------------

TEST_F(ApiVisualsTest, SetCurrentVisualTakesTheLastAnimationOfThatExactName) {
  TItemCoreStuff& lamp = Item(0);
  lamp.nbAnimations = 4;
  const char* names[] = {"idle", "open", "lit", "open"};
  for (size_t a = 0; a < 4; ++a) {
    lamp.animation[a].key.key = names[a];
    lamp.animation[a].FrameEnd = 9;  // every one has the current frame
  }
  lamp.animation[4].key.key = "hidden";  // past the count
  lamp.currentFrame = 5;
  lamp.currentFrameChrono = 12.0f;
  struct Row {
    const char* name;
    int32_t expected;
  } rows[] = {{"lit", 2}, {"open", 3}, {"OPEN", 3}, {"hidden", 3}, {"", 3}, {"idle", 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Run(0, std::string("SetCurrentVisual('") + row.name + "');");
    EXPECT_EQ(lamp.currentAnimation, row.expected);
  }
  EXPECT_EQ(lamp.currentFrame, 5);
  EXPECT_EQ(lamp.currentFrameChrono, 12.0f);
  EXPECT_EQ(Item(1).currentAnimation, 0);
}

// The frame drawn is a cell of the current animation: a frame that the new visual does
// not have (a shut chest's cell 0 when the open one is cell 1) moves to the new visual's
// first frame, so that the new visual shows; one that it has stays.
TEST_F(ApiVisualsTest, SetCurrentVisualShowsTheNewVisualsFrame) {
  TItemCoreStuff& chest = Item(0);
  struct Row {
    int32_t start, end, frame, expected;
  } rows[] = {
      {1, 1, 0, 1},  // one cell past the old one
      {4, 7, 2, 4},  // before the range
      {4, 7, 9, 4},  // after it
      {4, 7, 6, 6},  // inside: carried over
      {7, 4, 5, 5},  // a range played backwards
      {7, 4, 3, 7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.start) + ".." + std::to_string(row.end) + " from " + std::to_string(row.frame));
    chest.nbAnimations = 2;
    chest.animation[0].key.key = "shut";
    chest.animation[1].key.key = "open";
    chest.animation[1].FrameStart = row.start;
    chest.animation[1].FrameEnd = row.end;
    chest.currentAnimation = 0;
    chest.currentFrame = row.frame;
    chest.currentFrameChrono = 30.0f;
    Run(0, "SetCurrentVisual('open');");
    EXPECT_EQ(chest.currentAnimation, 1);
    EXPECT_EQ(chest.currentFrame, row.expected);
    EXPECT_EQ(chest.currentFrameChrono, 30.0f) << "the frame clock runs on";
  }
}

TEST_F(ApiVisualsTest, MaingroundImageTakesTheFirstVisualOfThatNameAndIgnoresOtherLocations) {
  TLevelCoreStuff& level = CurrentScreenSet;
  level.nbVisuals = 4;
  const char* names[] = {"Day", "Night", "Dusk", "Night"};
  for (int32_t v = 0; v < 4; ++v) level.visual[static_cast<size_t>(v)].key = TKeyWord{names[v], v};
  level.nbLocations = 2;
  for (TLocationEntry& location : level.location) location.mainLayer = TKeyWord{"Day", 0};
  struct Row {
    const char* call;
    int32_t location;
    const char* key;
    int32_t id;
  } rows[] = {
      {"SetMaingroundBackgroundImage(1, 'Night');", 1, "Night", 1},
      {"SetMaingroundBackgroundImage(1, 'night');", 1, "Night", 1},
      {"SetMaingroundBackgroundImage(1, 'Nothing');", 1, "Night", 1},
      {"SetMaingroundBackgroundImage(0, 'Dusk');", 0, "Dusk", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    Run(0, row.call);
    EXPECT_EQ(level.location[static_cast<size_t>(row.location)].mainLayer.key, row.key);
    EXPECT_EQ(level.location[static_cast<size_t>(row.location)].mainLayer.id, row.id);
  }
  // Indexes outside the screen set's two locations change nothing, nor crash.
  Run(0, "SetMaingroundBackgroundImage(2, 'Dusk'); SetMaingroundBackgroundImage(-1, 'Dusk');"
         "SetMaingroundBackgroundImage(100000, 'Dusk');");
  EXPECT_EQ(level.location[2].mainLayer.key, "Day");
  EXPECT_EQ(level.location[0].mainLayer.key, "Dusk");
  EXPECT_EQ(level.location[1].mainLayer.key, "Night");
}

TEST_F(ApiVisualsTest, LoadingSymbolSwitch) {
  ShowLoadingScreen = false;
  Run(0, "SetShowLoadingScreen(true);");
  EXPECT_TRUE(ShowLoadingScreen);
  Run(0, "SetShowLoadingScreen(false);");
  EXPECT_FALSE(ShowLoadingScreen);
}

// --- the scene video ---------------------------------------------------------------------

class ApiVideoTest : public ApiVisualsTest {
 protected:
  void SetUp() override {
    ApiVisualsTest::SetUp();
    ASSERT_TRUE(WriteClip(content / "data/Videos/clip.mp4", 4)) << "ffmpeg could not write the clip";
    SetContentRoot(content.path());
    RendererType = tNone;
    // As at start-up: the stop of a video that does not loop reaches the world.
    GlobalVideo = std::make_unique<TVideo>();
    GlobalVideo->SetOnStopCallbackFunction([] { GlobalVideo->ProcessLevelVideoCompleteEvent(); });
    VideoCompletedHook = [] { ProcessVideoCompletedEvent(); };
    VideoTriggerItem = -1;
    VideoZOrder = 0;
  }
  void TearDown() override {
    // Freed while it plays, the video stops: nobody is told any more.
    GlobalVideo->SetOnStopCallbackFunction(nullptr);
    GlobalVideo.reset();
    VideoCompletedHook = nullptr;
    VideoTriggerItem = -1;
    SetContentRoot("");
    ApiVisualsTest::TearDown();
  }
  // Steps the video in 40 ms frames until it stops, its reading thread feeding it at its
  // own pace.
  void PlayToTheEnd() {
    WaitForSign([] {
      if (GlobalVideo->IsPlaying()) GlobalVideo->Update(40);
      return !GlobalVideo->IsPlaying();
    });
  }

  TempDir content;
};

TEST_F(ApiVideoTest, CallsDriveTheGlobalVideoAndItsTrigger) {
  Run(0, "PlayVideo('data\\Videos\\clip.mp4', '', 100, 50, false);");
  EXPECT_TRUE(GlobalVideo->IsPlaying());
  EXPECT_EQ(GlobalVideo->m_VideoFileName, "data\\Videos\\clip.mp4");
  EXPECT_EQ(GlobalVideo->m_XPos, 100.0f);
  EXPECT_EQ(GlobalVideo->m_YPos, 50.0f);
  EXPECT_FALSE(GlobalVideo->IsLooping());
  EXPECT_EQ(VideoTriggerItem, 0);
  EXPECT_EQ(VideoZOrder, 7);
  Run(1, "PauseVideo();");
  EXPECT_TRUE(GlobalVideo->IsPaused());
  Run(1, "ResumeVideo();");
  EXPECT_FALSE(GlobalVideo->IsPaused());
  EXPECT_TRUE(GlobalVideo->IsPlaying());
  // The stop's completion event runs once the calling script has returned.
  EXPECT_EQ(Run(0, "StopVideo(); Seen1('during: ' + GetString(0));"), std::vector<std::string>{"during: "});
  EXPECT_FALSE(GlobalVideo->IsPlaying());
  EXPECT_EQ(Completed(0), "V;");
  EXPECT_EQ(VideoTriggerItem, -1);
  // Nothing plays: pause, resume and stop do nothing.
  Run(0, "PauseVideo(); ResumeVideo(); StopVideo();");
  EXPECT_FALSE(GlobalVideo->IsPlaying());
  EXPECT_FALSE(GlobalVideo->IsPaused());
  EXPECT_EQ(Completed(0), "V;");
}

TEST_F(ApiVideoTest, ASecondPlayOnlyMovesTheTriggerAndTheLaterItemHearsTheEnd) {
  Run(0, "PlayVideo('data\\Videos\\clip.mp4', '', 0, 0, false);");
  Run(1, "PlayVideo('data\\Videos\\other.mp4', '', 5, 5, true);");
  EXPECT_EQ(VideoTriggerItem, 1);
  EXPECT_EQ(GlobalVideo->m_VideoFileName, "data\\Videos\\clip.mp4");
  EXPECT_FALSE(GlobalVideo->IsLooping());
  EXPECT_EQ(VideoZOrder, 7) << "the z-order of the item that started it";
  PlayToTheEnd();
  EXPECT_FALSE(GlobalVideo->IsPlaying());
  EXPECT_EQ(Completed(0), "");
  EXPECT_EQ(Completed(1), "V;");
}

TEST_F(ApiVideoTest, ALoopingVideoNeverCompletes) {
  Run(1, "PlayVideo('data\\Videos\\clip.mp4', '', 0, 0, true);");
  for (int i = 0; i < 60; ++i) {  // past its end more than once
    GlobalVideo->Update(40);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(GlobalVideo->IsPlaying());
  Run(1, "StopVideo();");
  EXPECT_FALSE(GlobalVideo->IsPlaying());
  EXPECT_EQ(Completed(1), "");
  // A resume after the stop starts nothing.
  Run(1, "ResumeVideo();");
  EXPECT_FALSE(GlobalVideo->IsPlaying());
}

TEST_F(ApiVideoTest, AVideoThatCannotStartCompletesAfterTheCallingScript) {
  EXPECT_EQ(Run(1, "PlayVideo('data\\Videos\\missing.mp4', '', 0, 0, false); Seen1('during: ' + GetString(0));"),
            std::vector<std::string>{"during: "});
  EXPECT_FALSE(GlobalVideo->IsPlaying());
  EXPECT_EQ(Completed(1), "V;");
  EXPECT_EQ(VideoTriggerItem, -1);
}

TEST_F(ApiVideoTest, NamesOutsideTheGameDataAreRefused) {
  struct Row {
    const char* video;
    const char* audio;
  } rows[] = {
      {"/etc/passwd", ""},
      {"..\\..\\clip.mp4", ""},
      {"data\\..\\..\\clip.mp4", ""},
      {"C:\\Videos\\clip.mp4", ""},
      {"\\\\server\\share\\clip.mp4", ""},
      {"data\\Videos\\clip.mp4", "/home/someone/a.ogg"},
      {"data\\Videos\\clip.mp4", "data/../../a.ogg"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.video) + " / " + row.audio);
    const size_t before = LogLines("PlayVideo: refused").size();
    PlayVideo(row.video, row.audio, 0, 0, false);
    EXPECT_FALSE(GlobalVideo->IsPlaying());
    EXPECT_EQ(VideoTriggerItem, -1);
    EXPECT_EQ(LogLines("PlayVideo: refused").size(), before + 1);
  }
  // The content root's own leading backslash is a content name.
  CurrentItem = 1;
  PlayVideo("\\data\\Videos\\clip.mp4", "", 0, 0, false);
  EXPECT_TRUE(GlobalVideo->IsPlaying());
}

}  // namespace
