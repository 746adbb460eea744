#pragma once
// A content folder with a small music sequences file and generated layer sounds, the
// mixer on SDL's dummy driver, an animation engine stepped by fixed frame times and a
// private log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/debug_text.h"
#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "platform/sound.h"
#include "platform/utilities.h"
#include "scene/animation/animation_engine.h"
#include "sound_test_support.h"
#include "test_support.h"

// MAIN_MENU: one track of two layers. StudyTheme: "Calm" of three layers and "Tense" of
// two, sharing c.wav with "Calm". Other: a non-"Track" child (an empty track), then a
// track of one layer. A comment stands among the elements.
inline const char* kMusicSequencesXml = R"(<?xml version="1.0"?>
<MusicSequences>
  <!-- the title screen -->
  <Sequence name="MAIN_MENU">
    <Track name="Title" isLooping="TRUE">
      <Layer fileName="music\a.wav"/>
      <Layer fileName="music\b.wav"/>
    </Track>
  </Sequence>
  <Sequence name="StudyTheme">
    <Track name="Calm" isLooping="yes">
      <Layer fileName="music\a.wav"/>
      <!-- the middle layer -->
      <Layer fileName="music\b.wav"/>
      <Layer fileName="MUSIC\C.wav"/>
    </Track>
    <Track name="Tense">
      <Layer fileName="music\c.wav"/>
      <Sound fileName="music\d.wav"/>
    </Track>
  </Sequence>
  <Sequence name="Other">
    <Interlude name="skipped"><Layer fileName="music\a.wav"/></Interlude>
    <Track name="Only"><Layer fileName="music\d.wav"/></Track>
  </Sequence>
  <Empty name="Unnamed"/>
</MusicSequences>
)";

class MusicTestBase : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
    InitializeLogger(dir_ / "musictest");
    ActiveAnimationEngine = &animations_;
    ActiveCleanUpManager = &cleanUp_;
    MusicMasterVolume = 1.0f;
    SampleMasterVolume = 1.0f;
    MaxChannelsInUse = 0;
    DebugText.clear();
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SetContentRoot(dir_.path());
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"}) WriteWholeFile(dir_ / ("music/" + std::string(name)), MakeWav(300));
    WriteWholeFile(dir_ / "DATA/music/MusicSequences.xml", kMusicSequencesXml);
    InitSound("dummy");
    ASSERT_TRUE(SoundEnabled);
  }
  void TearDown() override {
    EndSound();
    animations_.PrepDestroy();
    cleanUp_.Update();
    ActiveAnimationEngine = nullptr;
    ActiveCleanUpManager = nullptr;
    SetContentRoot("");
    MusicMasterVolume = 1.0f;
    UninitializeLogger();
    unsetenv("XDG_DATA_HOME");
  }
  // Steps the animation engine `frames` times by dt ms.
  void Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) animations_.Update(dt);
  }
  std::string Log() const { return Logger != nullptr ? ReadWholeFile(Logger->LogFileName()) : std::string(); }
  int CountInLog(const std::string& part) const {
    std::istringstream in(Log());
    std::string line;
    int count = 0;
    while (std::getline(in, line)) count += line.find(part) != std::string::npos ? 1 : 0;
    return count;
  }

  TempDir dir_;
  TAnimationEngine animations_;
  TCleanUpManager cleanUp_;
};
