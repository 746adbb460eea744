#pragma once
// A content folder, an animation engine and the engine's achievement pop-up on a layer
// of its own, with every sound event recorded with the time and the banner text of the
// moment it played. No sound manager is installed, so each played event leaves its
// "Event Not Found" line in a private log, which the fixture reads after every call and
// every frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "scene/animation/animation_engine.h"
#include "scene/animation/listeners.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "services/achievement_display.h"
#include "services/sound_manager.h"
#include "test_support.h"

class BannerTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 10.0f;  // ms per stepped frame

  struct Sound {
    float at;
    std::string event;
    std::string banner;
  };

  void SetUp() override {
    setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
    InitializeLogger(dir_ / "bannertest");
    SetContentRoot(dir_.path());
    ActiveAnimationEngine = &animations_;
    EngineSoundManager = nullptr;
    display_ = std::make_unique<TAchievementDisplayManager>(&layer_);
    ActiveAchievementDisplayManager = display_.get();
  }
  void TearDown() override {
    display_.reset();
    ActiveAchievementDisplayManager = nullptr;
    animations_.Update(0);
    ActiveAnimationEngine = nullptr;
    SetContentRoot("");
    UninitializeLogger();
    unsetenv("XDG_DATA_HOME");
  }
  // Records the sound events played since the last look, at the current time and banner.
  const std::vector<Sound>& Sounds() {
    const std::string log = Logger != nullptr ? ReadWholeFile(Logger->LogFileName()) : std::string();
    static const std::string kMark = "Event Not Found:";
    for (size_t at = log.find(kMark, logRead_); at != std::string::npos; at = log.find(kMark, at + 1)) {
      const size_t name = at + kMark.size();
      sounds_.push_back({now_, log.substr(name, log.find(':', name) - name), Banner()});
    }
    logRead_ = log.size();
    return sounds_;
  }
  // The text of the banner last shown.
  std::string Banner() const {
    const std::u16string& text = display_->m_AchievementLabel->m_Text;
    return std::string(text.begin(), text.end());
  }
  // The banners asked for and not yet over: the one on screen, then the queue.
  std::vector<std::string> Shown() const {
    std::vector<std::string> names;
    if (display_->IsShowing()) names.push_back(Banner());
    names.insert(names.end(), display_->Queue().begin(), display_->Queue().end());
    return names;
  }
  // Steps whole frames until the time is reached.
  void RunUntil(float ms) {
    while (now_ < ms) {
      animations_.Update(kFrame);
      now_ += kFrame;
      Sounds();
    }
  }

  TempDir dir_;
  TAnimationEngine animations_;
  TBaseSceneNode layer_;
  std::unique_ptr<TAchievementDisplayManager> display_;
  std::vector<Sound> sounds_;
  size_t logRead_ = 0;
  float now_ = 0;
};
