#pragma once
// A content folder of tiny Ogg tones and event files for the sound services' tests, the
// mixer on SDL's dummy driver, and the hooks through which the services reach the
// engine's sound manager and the current screen set.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/os/content_path.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "platform/utilities.h"
#include "scene/animation/animation_engine.h"
#include "services/sound_manager.h"
#include "sound_test_support.h"
#include "test_support.h"

// Writes a sine tone as Ogg Vorbis with ffmpeg (installed by scripts/setup.sh).
inline bool WriteOggTone(const std::string& path, int ms, int hz) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i 'sine=frequency=" + std::to_string(hz) +
                              ":duration=" + std::to_string(ms / 1000.0) + "' -c:a libvorbis -ac 1 '" + path +
                              "' </dev/null";
  return std::system(command.c_str()) == 0;
}

// The tones, made once per test process: sfx/long.ogg (10 s), sfx/short.ogg (40 ms),
// sfx/other.ogg (10 s). The long ones outlast any test, even on a busy machine.
inline const std::string& ToneFolder() {
  static TempDir folder;
  static bool made = WriteOggTone(folder / "sfx/long.ogg", 10000, 440) &&
                     WriteOggTone(folder / "sfx/short.ogg", 40, 660) &&
                     WriteOggTone(folder / "sfx/other.ogg", 10000, 550);
  static const std::string none;
  return made ? folder.path() : none;
}

// A content root with the tones under "data\sfx\" and the event files the test writes.
class SoundServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(ToneFolder().empty()) << "ffmpeg could not write the Ogg tones";
    std::filesystem::create_directories(dir_ / "data/sfx");
    for (const char* tone : {"long.ogg", "short.ogg", "other.ogg"})
      std::filesystem::copy_file(ToneFolder() + "/sfx/" + tone, dir_ / (std::string("data/sfx/") + tone),
                                 std::filesystem::copy_options::overwrite_existing);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SetContentRoot(dir_.path());
    InitSound("dummy");
    ASSERT_TRUE(SoundEnabled) << Mix_GetError();
    ActiveAnimationEngine = &animations_;
    ActiveCleanUpManager = &cleanUp_;
    SampleMasterVolume = 1.0f;
    RandSeed(1234);
    EngineSoundManager = [this] { return manager_.get(); };
    CurrentScreenSetName = [this] { return screenSetFile_; };
  }
  void TearDown() override {
    manager_.reset();
    EndSound();
    animations_.PrepDestroy();
    cleanUp_.Update();
    ActiveAnimationEngine = nullptr;
    ActiveCleanUpManager = nullptr;
    EngineSoundManager = nullptr;
    CurrentScreenSetName = nullptr;
    SetContentRoot("");
    SampleMasterVolume = 1.0f;
  }

  // Writes a definition file under "data\sfx\eventDefinitions\".
  void WriteEvents(const std::string& name, const std::string& events) {
    WriteWholeFile(dir_ / ("data/sfx/eventDefinitions/" + name), "<?xml version=\"1.0\"?>\n<events>\n" + events + "</events>\n");
  }
  TSoundManager& Manager() {
    if (manager_ == nullptr) manager_ = std::make_unique<TSoundManager>();
    return *manager_;
  }
  // Steps the animation engine (the fades) by `ms` in 10 ms frames.
  void Step(float ms) {
    for (float t = 0.0f; t < ms; t += 10.0f) animations_.Update(10.0f);
  }
  // Waits until the channel has ended by itself, then completes it on this thread.
  static void WaitForChannelEndAndDispatch(int32_t channel) {
    ASSERT_TRUE(WaitForChannelEnd(channel));
    DispatchFinishedChannels();
  }

  TempDir dir_;
  TAnimationEngine animations_;
  TCleanUpManager cleanUp_;
  std::unique_ptr<TSoundManager> manager_;
  std::string screenSetFile_ = "data\\Garden.level";
};

// One event element with one file element per entry of files (already formatted).
inline std::string Event(const std::string& name, const std::string& extra, const std::string& files) {
  return "  <event name=\"" + name + "\" minVolume=\"1\" maxVolume=\"1\"" + extra + ">\n" + files + "  </event>\n";
}
inline std::string File(const std::string& fileName, const std::string& weight = "1",
                        const std::string& volumes = "minVolume=\"1\" maxVolume=\"1\"", const std::string& extra = "") {
  return "    <file name=\"f\" fileName=\"" + fileName + "\" weight=\"" + weight + "\" " + volumes +
         " fadeIn=\"0\"" + extra + "/>\n";
}
