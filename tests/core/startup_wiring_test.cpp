// What start-up builds before anything else runs: the engine's tables and the callbacks
// through which the lower layers reach the higher ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/app_main.h"
#include "core/game_engine.h"
#include "core/level_cache.h"
#include "core/loaded_screen_set.h"
#include "core/new_game.h"
#include "core/screen_set.h"
#include "core/world_definition.h"
#include "platform/factorials.h"
#include "platform/sound.h"
#include "platform/vectors.h"
#include "scene/animation/curve_functions.h"
#include "scene/animation/listeners.h"
#include "services/sound_manager.h"
#include "services/sound_wrp.h"
#include "services/sweeteners.h"
#include "platform/render_test_support.h"
#include "test_support.h"

namespace {

TEST(StartupTables, BezierCurvesHaveTheirValuesAfterStartUp) {
  // A fresh process: nothing has filled the table yet.
  std::fill(std::begin(FactorialArray), std::end(FactorialArray), 0.0);
  InitializeEngineTables();
  TVec3List nodes;
  nodes.push_back(std::make_unique<TVec3>(0, 0, 0));
  nodes.push_back(std::make_unique<TVec3>(10, 20, 0));
  nodes.push_back(std::make_unique<TVec3>(20, 0, 0));
  TVec3 point;
  EvaluateBezier(nodes, 0, 2, point, 0.5f);
  ASSERT_FALSE(std::isnan(point.m_X)) << "the binomial coefficients read an empty table";
  EXPECT_FLOAT_EQ(point.m_X, 10.0f);
  EXPECT_FLOAT_EQ(point.m_Y, 10.0f);
  EXPECT_EQ(GetBinomialCoefficient(4, 2), 6.0);
}

// A sound without a file that notes the volumes it is given.
class NotedSound : public TSoundWrp {
 public:
  void SetCurrentVolume(float volume) override { noted = volume; }
  float noted = -1.0f;
};

TEST(StartupCallbacks, LowerLayersReachTheHigherOnesThroughTheInstalledCallbacks) {
  InstallLayerCallbacks();

  // An animation's sound-event listener plays through the sound services, whose warning
  // names the game core's current screen set (the profile's, by the world definition);
  // the sweeteners read the same screen set's name and its current location.
  TestLog log;
  TProfileLevelState level;
  level.currentScreenSetID = 1;
  NewGameHooks.CurrentProfile = [&level] { return &level; };
  WorldDefinition.numberOfScreenSets = 2;
  WorldDefinition.screenSet[0].name = "STUDY";
  WorldDefinition.screenSet[1].name = "CELLAR";
  WorldDefinition.screenSet[1].filename = "data\\levels\\Cellar.level";
  CurrentScreenSet.currentLocation = 3;
  TLevelDisplayStuff display;
  currentLevelDisplay = &display;
  TPlaySoundEventListener listener("SFX_Creak");
  listener.Run();
  EXPECT_TRUE(log.Has(":Event Not Found:SFX_Creak:Cellar.level\r\n")) << log.Text();
  EXPECT_EQ(SweetenerHooks.ScreenSetNames(), (std::vector<std::string>{"STUDY", "CELLAR"}));
  EXPECT_EQ(SweetenerHooks.CurrentScreenSetName(), "CELLAR");
  EXPECT_EQ(SweetenerHooks.CurrentLocation(), 3);

  // The engine's sound manager looks the event up in the scene's own list first: a scene
  // whose list is missing says so. On the title (no level display: before the first scene,
  // or after the way back cleared the cache) the profile still names its screen set, but
  // no screen set's sounds are loaded and none is looked for.
  {
    TGameEngine engine;
    engine.m_SoundManager = std::make_unique<TSoundManager>();
    TGameEngine* saved = GameEngine;
    const bool published = GameEnginePublished;
    GameEngine = &engine;
    GameEnginePublished = true;
    log.Restart();
    PlaySoundEvent("SFX_Creak");
    EXPECT_TRUE(log.Has("EventDefList Not Find:Cellar.level")) << log.Text();
    currentLevelDisplay = nullptr;
    log.Restart();
    PlaySoundEvent("SFX_Creak");
    EXPECT_FALSE(log.Has("EventDefList Not Find")) << log.Text();
    EXPECT_TRUE(log.Has(":Event Not Found:SFX_Creak:\r\n")) << log.Text();
    GameEngine = saved;
    GameEnginePublished = published;
  }
  currentLevelDisplay = nullptr;
  WorldDefinition = TWorldDefinition();
  CurrentScreenSet = TLevelCoreStuff();
  InstallLayerCallbacks();

  // The sound output's sample volume reaches the engine's sound manager.
  TGameEngine engine;
  engine.m_SoundManager = std::make_unique<TSoundManager>();
  TSoundManager& manager = *engine.m_SoundManager;
  TGameEngine* saved = GameEngine;
  GameEngine = &engine;
  NotedSound sound;
  manager.m_loopingSounds.setValue("loop", &sound);
  SetSampleVolume(0.5f);
  EXPECT_EQ(sound.noted, 0.5f);
  // The script functions reach the engine's sound manager once the engine is published.
  const bool published = GameEnginePublished;
  GameEnginePublished = false;
  EXPECT_EQ(EngineSoundManager(), nullptr);
  GameEnginePublished = true;
  EXPECT_EQ(EngineSoundManager(), &manager);
  GameEnginePublished = published;
  manager.m_loopingSounds.remove("loop");
  GameEngine = saved;
  SetSampleVolume(1.0f);
}

}  // namespace
