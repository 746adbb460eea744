#pragma once
// A content folder, an animation engine and the engine's achievement pop-up on a layer
// of its own, with every sound event recorded with the time and the banner text of the
// moment it played.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/content_path.h"
#include "scene/animation/animation_engine.h"
#include "scene/animation/listeners.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "services/achievement_display.h"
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
    SetContentRoot(dir_.path());
    ActiveAnimationEngine = &animations_;
    savedPlayer_ = SoundEventPlayer;
    SoundEventPlayer = [this](const std::string& event) { sounds_.push_back({now_, event, Banner()}); };
    display_ = std::make_unique<TAchievementDisplayManager>(&layer_);
    ActiveAchievementDisplayManager = display_.get();
  }
  void TearDown() override {
    display_.reset();
    ActiveAchievementDisplayManager = nullptr;
    animations_.Update(0);
    ActiveAnimationEngine = nullptr;
    SoundEventPlayer = savedPlayer_;
    SetContentRoot("");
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
    }
  }

  TempDir dir_;
  TAnimationEngine animations_;
  TBaseSceneNode layer_;
  std::unique_ptr<TAchievementDisplayManager> display_;
  std::function<void(const std::string&)> savedPlayer_;
  std::vector<Sound> sounds_;
  float now_ = 0;
};
