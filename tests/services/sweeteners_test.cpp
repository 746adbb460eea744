// Ambient sweeteners: the pools of the INI file, the weighted draw and the timer.
#include "services/sweeteners.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/render_test_support.h"
#include "services/sound_wrp.h"
#include "sound_services_support.h"

namespace {

// The hooks answer from the fixture's fields, so a test moves the player by assigning
// screenSetName_ or location_.
class SweetenersTest : public SoundServicesTest {
 protected:
  void SetUp() override {
    SoundServicesTest::SetUp();
    SweetenerHooks.ScreenSetNames = [] { return std::vector<std::string>{"GARDEN", "STUDY", "ATTIC"}; };
    SweetenerHooks.CurrentScreenSetName = [this] { return screenSetName_; };
    SweetenerHooks.CurrentLocation = [this] { return location_; };
  }
  void TearDown() override {
    // The hooks capture this fixture, so they are cleared before it is destroyed.
    SweetenerHooks = TSweetenerHooks();
    SoundServicesTest::TearDown();
  }
  void WriteIni(const std::string& text) { WriteWholeFile(dir_ / "data/Sweetners.ini", text); }
  // How often each file is drawn at the location, over n draws.
  static std::map<std::string, int> Draws(const TSoundSweetnersSceneSet& pool, int32_t location, int n) {
    std::map<std::string, int> counts;
    for (int i = 0; i < n; ++i) {
      const TSoundSweetnerItem* item = pool.GetRandomSweenter(location);
      // A draw that finds nothing to play returns null and is counted under "none", so the counts
      // always add up to n.
      ++counts[item != nullptr ? item->m_FilePath : "none"];
    }
    return counts;
  }

  std::string screenSetName_ = "GARDEN";
  int32_t location_ = 0;
};

TEST_F(SweetenersTest, ReadsPoolsUpToTheFirstGap) {
  // Sections are named after a screen set and a running number. One without ScreenID belongs to
  // the whole set, one with it to that location only.
  WriteIni(
      "[Delay]\r\nMIN_DELAY=1000\r\nMAX_DELAY=2000\r\n"
      "[GARDEN 0]\r\nFilePath=data\\sfx\\short.ogg\r\nWeight=2.5\r\n"
      "[GARDEN 1]\r\nFilePath=data\\sfx\\long.ogg\r\nScreenID=2\r\nWeight=heavy\r\n"
      "[GARDEN 2]\r\nFilePath=data\\sfx\\other.ogg\r\nScreenID=2\r\n"
      "[GARDEN 3]\r\nFilePath=loc5.ogg\r\nScreenID=5\r\n"
      "[STUDY 0]\r\nFilePath=study0.ogg\r\n"
      "[STUDY 2]\r\nFilePath=study2.ogg\r\n"
      "[ATTIC 1]\r\nFilePath=attic1.ogg\r\n");
  TSoundSweetnersManager manager;
  EXPECT_FLOAT_EQ(manager.m_MinDelay, 1000.0f);
  EXPECT_FLOAT_EQ(manager.m_MaxDelay, 2000.0f);

  TSoundSweetnersSceneSet* garden = manager.GetSceneSet("GARDEN");
  ASSERT_NE(garden, nullptr);
  ASSERT_EQ(garden->m_SweetnerSounds.size(), 1u);
  EXPECT_EQ(garden->m_SweetnerSounds[0]->m_FilePath, "data\\sfx\\short.ogg");
  // Only the set-wide sound counts here; the locations keep totals of their own.
  EXPECT_FLOAT_EQ(garden->m_TotalWeight, 2.5f);
  // Two sections of ScreenID 2 make one location, in the order of first appearance.
  ASSERT_EQ(garden->m_LocationSweetnerSounds.size(), 2u);
  const TSoundSweetnersLocation* two = garden->GetLocation(2);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(garden->m_LocationSweetnerSounds[0].get(), two);
  ASSERT_EQ(two->m_SweetnerSounds.size(), 2u);
  // Section 2 gives no weight and also counts 1, so the total is 1 + 1.
  EXPECT_FLOAT_EQ(two->m_TotalWeight, 2.0f);  // a weight that is no number counts 1
  EXPECT_EQ(two->m_SweetnerSounds[1]->m_FilePath, "data\\sfx\\other.ogg");
  EXPECT_EQ(garden->m_LocationSweetnerSounds[1]->m_ID, 5);
  EXPECT_EQ(garden->GetLocation(7), nullptr);

  // Sections 0 and 2 without 1: only 0 is read; a pool needs section 0.
  TSoundSweetnersSceneSet* study = manager.GetSceneSet("STUDY");
  ASSERT_NE(study, nullptr);
  ASSERT_EQ(study->m_SweetnerSounds.size(), 1u);
  EXPECT_EQ(study->m_SweetnerSounds[0]->m_FilePath, "study0.ogg");
  EXPECT_EQ(manager.GetSceneSet("ATTIC"), nullptr);
  EXPECT_EQ(manager.GetSceneSet("garden"), nullptr);  // names compare with case
}

TEST_F(SweetenersTest, AMissingFileGivesTheDefaultPauseAndNoPools) {
  TestLog log;
  TSoundSweetnersManager manager;
  EXPECT_FLOAT_EQ(manager.m_MinDelay, 5000.0f);
  EXPECT_FLOAT_EQ(manager.m_MaxDelay, 10000.0f);
  EXPECT_EQ(manager.m_SceneSetSweetners.count(), 0);
  // The first pause is already drawn on construction, from the minimum up to but not including the
  // maximum.
  EXPECT_GE(manager.m_TimeLeft, 5000.0f);
  EXPECT_LT(manager.m_TimeLeft, 10000.0f);
  EXPECT_TRUE(log.Has("Initializing Sweetner Sounds")) << log.Text();
}

TEST_F(SweetenersTest, LocationAndScreenSetSoundsCompeteInOneDraw) {
  WriteIni(
      "[GARDEN 0]\r\nFilePath=wide.ogg\r\n"
      "[GARDEN 1]\r\nFilePath=at3.ogg\r\nScreenID=3\r\n"
      "[STUDY 0]\r\nFilePath=only4.ogg\r\nScreenID=4\r\n");
  TSoundSweetnersManager manager;
  const TSoundSweetnersSceneSet& garden = *manager.GetSceneSet("GARDEN");
  const int n = 4000;
  std::map<std::string, int> at3 = Draws(garden, 3, n);
  // Both sounds have the default weight 1, so each has 1 of 2 chances. Over 4000 draws the
  // standard deviation is about 0.008, so a tolerance of 0.03 leaves almost four of them and
  // chance failures stay rare.
  EXPECT_NEAR(at3["wide.ogg"] / static_cast<double>(n), 0.5, 0.03);
  EXPECT_NEAR(at3["at3.ogg"] / static_cast<double>(n), 0.5, 0.03);
  // A location without sounds of its own, or -1, still draws from the set-wide ones.
  EXPECT_EQ(Draws(garden, 1, 200), (std::map<std::string, int>{{"wide.ogg", 200}}));
  EXPECT_EQ(Draws(garden, -1, 200), (std::map<std::string, int>{{"wide.ogg", 200}}));
  // A pool of location sounds only plays at that location.
  const TSoundSweetnersSceneSet& study = *manager.GetSceneSet("STUDY");
  EXPECT_EQ(Draws(study, 4, 200), (std::map<std::string, int>{{"only4.ogg", 200}}));
  EXPECT_EQ(Draws(study, 0, 200), (std::map<std::string, int>{{"none", 200}}));
}

TEST_F(SweetenersTest, TheTimerPlaysOneSweetenerPerPauseWithinTheRange) {
  WriteIni(
      "[Delay]\r\nMIN_DELAY=5000\r\nMAX_DELAY=10000\r\n"
      "[GARDEN 0]\r\nFilePath=data\\sfx\\short.ogg\r\n"
      "[STUDY 0]\r\nFilePath=data\\sfx\\long.ogg\r\nScreenID=4\r\n");
  Manager();
  TSoundSweetnersManager manager;
  int plays = 0;
  float sinceLast = 0.0f;
  for (int frame = 0; frame < 6000; ++frame) {  // 100 s in 16 ms frames
    const float pause = manager.m_TimeLeft;
    // The timer may fall below zero, but by no more than the one frame that used it up.
    ASSERT_GE(pause, -16.0f);
    manager.Update(16.0f);
    sinceLast += 16.0f;
    // Within a pause the time left can only shrink, so a rise means that a new pause was drawn.
    if (manager.m_TimeLeft > pause) {  // a new pause began: a sweetener was played
      ASSERT_GE(manager.m_TimeLeft, 5000.0f);
      ASSERT_LT(manager.m_TimeLeft, 10000.0f);
      if (plays > 0) {
        EXPECT_GE(sinceLast, 5000.0f);
        // A pause can end only on a frame, so up to one frame of 16 ms is added to the longest
        // one.
        EXPECT_LT(sinceLast, 10000.0f + 16.0f);
      }
      ++plays;
      sinceLast = 0.0f;
      TSoundWrp* sound = manager_->GetOneShotSound("data\\sfx\\short.ogg");
      ASSERT_NE(sound, nullptr);
      EXPECT_EQ(sound->m_FileName, "data\\sfx\\short.ogg");
      EXPECT_FLOAT_EQ(sound->m_PlayVolume, 1.0f);
      // Stopped so that the next lookup can find only a newly played sound, not this one left
      // over.
      manager_->StopOneShotSound("data\\sfx\\short.ogg");
    }
  }
  // 6000 frames of 16 ms are 96 s. Pauses average 7.5 s, so about 12 or 13 plays are expected.
  // Pauses of at least 5 s allow no more than 19.
  EXPECT_GE(plays, 10);
  EXPECT_LE(plays, 20);

  // Elsewhere than at its location, or in a screen set without a pool, the pause runs out
  // and starts again without a sound.
  for (const auto& [name, location] : std::vector<std::pair<std::string, int32_t>>{{"STUDY", 0}, {"ATTIC", 0}}) {
    screenSetName_ = name;
    location_ = location;
    // Less than one frame is left, so a single update ends the pause.
    manager.m_TimeLeft = 10.0f;
    manager.Update(16.0f);
    EXPECT_GE(manager.m_TimeLeft, 5000.0f) << name;
    EXPECT_EQ(manager_->m_oneShotSounds.count(), 0) << name;
  }
  // The same set that was silent at location 0 plays at location 4, where its only sound belongs.
  screenSetName_ = "STUDY";
  location_ = 4;
  manager.m_TimeLeft = 10.0f;
  manager.Update(16.0f);
  EXPECT_NE(manager_->GetOneShotSound("data\\sfx\\long.ogg"), nullptr);
}

}  // namespace
