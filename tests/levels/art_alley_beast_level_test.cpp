// The art alley's smoke beast in the content harness: what each entry plays and opens,
// by the second beacon's flag and the record; the retreat opening the exits at its end
// (at once when its clip is missing); the scripts' stop of the loop picture.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "content/content_world.h"
#include "core/records/second_beacon_records.h"
#include "levels/art_alley_beast_level.h"
#include "script/api/item_state_api.h"
#include "services/sound_wrp.h"
#include "services/video.h"
#include "services/video_scene_node.h"

namespace content_test::art_alley_beast_level_test {
namespace {

const char* const kLoopClip = "data/Videos/SmokeBeastLoop_QtrAlpha.mov";
const char* const kExitClip = "data/Videos/SmokeBeastExit_QtrAlpha.mov";

// A node that was never made counts as not playing, so rows without a retreat can ask about its
// clip too.
bool Playing(TVideoSceneNode* node) { return node != nullptr && node->Video()->IsPlaying(); }

// Steps frames until the clip has played out (its reading thread runs in real time).
void PlayOut(TVideoSceneNode* node) {
  const auto start = std::chrono::steady_clock::now();
  // Runs at least one frame, so a null or idle node returns quickly, and gives up after 20 s on a
  // clip that does not end. The 100 ms after the loop let the level act on the end.
  do {
    ContentClock::Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (Playing(node) && std::chrono::steady_clock::now() - start < std::chrono::seconds(20));
  ContentClock::Step(100);
}

class BeastWorld : public ContentWorld {
 protected:
  BeastWorld() {
    art.Manifest("second_beacon");
    sounds = {"SFX_ShadowLoop", "SFX_ShadowRecede"};
    loopingSounds = {"SFX_ShadowLoop"};
    // The exit clip must remain last: BeastWorldWithoutExitClip removes it with pop_back.
    videos = {{kLoopClip, 8}, {kExitClip, 8}};
    const std::string idle = "begin\r\nend.\r\n";
    TContentScreenSet set{"ARTALLEYBEAST", "data\\ArtAlleyBeast.level", "data\\Art\\levels\\artalleybeast.jpg", {},
                          "EXTERIOR", {}};
    // The last flag of each item sets the scene as it is before the beacon: beast shown, both
    // exits hidden.
    set.items.push_back({"CRECT_SmogMonster", "data\\Art\\levels\\smog_monster.png", 64, 64, 500, 400, idle, true});
    set.items.push_back({"TRANS_ExteriorToTheaterAlley", "data\\Art\\levels\\alley_exit.png", 64, 64, 80, 400, idle, false});
    set.items.push_back({"TRANS_ToCryptExt", "data\\Art\\levels\\alley_exit.png", 64, 64, 940, 400, idle, false});
    screenSets = {set};
  }
  TArtAlleyBeastLevel* Beast() {
    return dynamic_cast<TArtAlleyBeastLevel*>(GameEngine->LevelSceneGraphManager()->GetCurrentLevel());
  }
  // This is the record the level itself works on, so values written before Enter decide what the
  // entry does.
  TArtAlleyBeastLevelSaveState& Record() {
    return LevelRecord<TArtAlleyBeastLevelSaveState>(EArtAlleyBeast);
  }
  bool SoundPlaying(const std::string& name) {
    TSoundWrp* sound = GameEngine->SoundManager()->GetEvent(name);
    return sound != nullptr && sound->m_IsPlaying;
  }
  // Both exits must be active and visible, while BeastShown is true with either one alone, so a
  // half-switched item fails whichever check expects the change to be complete.
  bool ExitsOpen() {
    const TSceneItemState theater = Item("TRANS_ExteriorToTheaterAlley");
    const TSceneItemState crypt = Item("TRANS_ToCryptExt");
    return theater.active && theater.visible && crypt.active && crypt.visible;
  }
  bool BeastShown() { return Item("CRECT_SmogMonster").active || Item("CRECT_SmogMonster").visible; }
};

struct BeastEntry {
  const char* name;
  float beaconDone;
  bool exitPlayed;
  bool exitsOpenBefore;  // as a saved scene holds them
  // What the entry does.
  bool loop, retreat, exitsOpenAfter;
};

class BeastEntryTable : public BeastWorld, public ::testing::WithParamInterface<BeastEntry> {};

TEST_P(BeastEntryTable, EntryFollowsTheSecondBeaconAndTheRecord) {
  const BeastEntry& row = GetParam();
  Record().m_ExitVideoPlayed = row.exitPlayed;
  SetGlobalFriendlyValue("G_Beacon2Done", row.beaconDone);
  Enter("ARTALLEYBEAST", false);
  TArtAlleyBeastLevel* beast = Beast();
  ASSERT_NE(beast, nullptr);
  EXPECT_EQ(beast->SaveState(), &Record());
  // The first Enter has built the items in their starting state, so the open scene is set up by
  // hand and the screen left and entered once more.
  if (row.exitsOpenBefore) {
    SetItemActiveVisible("TRANS_ExteriorToTheaterAlley", true);
    SetItemActiveVisible("TRANS_ToCryptExt", true);
    SetItemActiveVisible("CRECT_SmogMonster", false);
    // Entered again, as a later visit.
    beast->OnScreenExit();
    beast->OnScreenEnter();
  }
  EXPECT_EQ(Playing(beast->m_SmokeLoopVideo), row.loop);
  EXPECT_EQ(SoundPlaying("SFX_ShadowLoop"), row.loop);
  EXPECT_EQ(Playing(beast->m_SmokeExitVideo), row.retreat);
  // A play number below 0 means the sound has not been played.
  EXPECT_EQ(SoundPlayNumber("SFX_ShadowRecede") >= 0, row.retreat);
  // FirstVisitAfter goes from false to true here, before the clip has ended, which is how the case
  // of quitting during the retreat arises.
  EXPECT_EQ(Record().m_ExitVideoPlayed, row.exitPlayed || row.retreat) << "set as the retreat starts";
  if (row.retreat) {
    EXPECT_FALSE(BeastShown()) << "the beast's hit area goes as the retreat starts";
    EXPECT_FALSE(ExitsOpen()) << "the exits wait for the retreat's end";
  }
  // With no retreat this merely advances a frame and 100 ms, so the closing checks serve each row
  // alike.
  PlayOut(beast->m_SmokeExitVideo);
  EXPECT_EQ(ExitsOpen(), row.exitsOpenAfter);
  EXPECT_EQ(BeastShown(), !row.exitsOpenAfter);
  beast->OnScreenExit();
  EXPECT_FALSE(SoundPlaying("SFX_ShadowLoop"));
  EXPECT_FALSE(Playing(beast->m_SmokeLoopVideo));
}

// A value of 0.5 behaves like 0: of the values tried here just 1.0 counts as done. The row names
// become parts of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Rows, BeastEntryTable,
    ::testing::Values(BeastEntry{"BeforeTheBeacon", 0.0f, false, false, true, false, false},
                      BeastEntry{"FirstVisitAfter", 1.0f, false, false, false, true, true},
                      BeastEntry{"LaterVisit", 1.0f, true, true, false, false, true},
                      // Quit while the retreat played: the next entry opens the exits.
                      BeastEntry{"FlagSetButExitsShut", 1.0f, true, false, false, false, true},
                      BeastEntry{"OtherFlagValue", 0.5f, false, false, true, false, false}),
    [](const ::testing::TestParamInfo<BeastEntry>& info) { return std::string(info.param.name); });

TEST_F(BeastWorld, TheScriptsStopThePictureOfTheLoopButNotItsSound) {
  Enter("ARTALLEYBEAST");
  TArtAlleyBeastLevel* beast = Beast();
  ASSERT_NE(beast, nullptr);
  ASSERT_TRUE(Playing(beast->m_SmokeLoopVideo));
  // Starts non-empty so that the check sees the call clear it.
  std::string result = "x";
  beast->CallFunction("TEMP_STOP_BEAST", "", result);
  EXPECT_EQ(result, "");
  EXPECT_FALSE(Playing(beast->m_SmokeLoopVideo));
  EXPECT_TRUE(SoundPlaying("SFX_ShadowLoop")) << "until the screen is left";
  beast->OnScreenExit();
  EXPECT_FALSE(SoundPlaying("SFX_ShadowLoop"));
}

class BeastWorldWithoutExitClip : public BeastWorld {
 protected:
  BeastWorldWithoutExitClip() { videos.pop_back(); }
};

TEST_F(BeastWorldWithoutExitClip, AMissingRetreatOpensTheExitsAtOnce) {
  SetGlobalFriendlyValue("G_Beacon2Done", 1.0f);
  Enter("ARTALLEYBEAST", false);
  ASSERT_NE(Beast(), nullptr);
  // No PlayOut comes first: with no clip end to wait for, the entry itself opens the exits and
  // sets the record.
  EXPECT_TRUE(ExitsOpen());
  EXPECT_TRUE(Record().m_ExitVideoPlayed);
  EXPECT_EQ(LogCount("SmokeBeastExit_QtrAlpha.mov could not be played"), 1) << Log();
}

}  // namespace
}  // namespace content_test::art_alley_beast_level_test
