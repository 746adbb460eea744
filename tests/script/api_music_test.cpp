// The music functions of the script API on the real music manager (reached through the
// engine object, as in the game), generated layer sounds and the mixer on SDL's dummy
// driver; and the streamed background music's stop rule during a cut-scene.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "api_call_support.h"
#include "core/game_engine.h"
#include "core/screen_set.h"
#include "core/screen_state.h"
#include "services/music_manager.h"
#include "services/music_progress.h"
#include "services/music_sequences.h"
#include "services/music_test_support.h"

namespace {

class ApiMusicTest : public MusicTestBase {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MusicTestBase::SetUp());
    CurrentMusicProgress = [this] { return &progress_; };
    CurrentScreenSetMusicSequence = [this] { return levelSequence_; };
    engine_.m_MusicManager = std::make_unique<TMusicManager>();
    Music().LoadSequenceAssets("StudyTheme");
    Music().LoadSequenceAssets("Other");
    GameEngine = &engine_;
    GameEnginePublished = true;
  }
  void TearDown() override {
    GameEnginePublished = false;
    GameEngine = nullptr;
    engine_.m_MusicManager.reset();
    CurrentMusicProgress = nullptr;
    CurrentScreenSetMusicSequence = nullptr;
    CutsceneRunning = false;
    CurrentScreenSet.lastGameMusicPlayed.clear();
    MusicTestBase::TearDown();
  }
  TMusicManager& Music() { return *engine_.m_MusicManager; }

  TMusicProgressManager progress_;
  std::string levelSequence_;
  TGameEngine engine_;
};

// One sequence of calls; after each, the current sequence, track and layer.
TEST_F(ApiMusicTest, EachCallReachesItsManagerOperation) {
  struct Row {
    const char* name;
    std::vector<HostArg> args;
    const char* sequence;
    int32_t track, layer;
  };
  const std::vector<Row> rows = {
      {"SETMUSICSEQUENCE", {"StudyTheme"}, "StudyTheme", 0, 0},
      {"SETMUSICTRACKNAME", {"Tense"}, "StudyTheme", 1, 0},
      {"DECMUSICTRACK", {}, "StudyTheme", 0, 0},
      {"INCMUSICTRACK", {}, "StudyTheme", 1, 0},
      {"SETMUSICTRACKID", {0}, "StudyTheme", 0, 0},
      {"SETMUSICLAYER", {2}, "StudyTheme", 0, 2},
      {"DECMUSICLAYER", {}, "StudyTheme", 0, 1},
      {"INCMUSICLAYER", {}, "StudyTheme", 0, 2},
      {"SETMUSICSEQUENCE", {"MAIN_MENU"}, "MAIN_MENU", 0, 0},
      // Back to a sequence played before: its remembered track and layer.
      {"SETMUSICSEQUENCE", {"StudyTheme"}, "StudyTheme", 0, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CallHost(row.name, row.args);
    EXPECT_EQ(Music().CurrSequenceID(), row.sequence);
    EXPECT_EQ(Music().GetCurrentTrackID(), row.track);
    EXPECT_EQ(Music().GetCurrentLayerID(), row.layer);
    Step(8, 100.0f);  // past every cross-fade
  }
  EXPECT_EQ(progress_.GetLayerID("StudyTheme"), 2);
  // The cross-fade is the manager's: a layer change is not heard at once.
  CallHost("SETMUSICLAYER", {1});
  Step(2, 100.0f);
  EXPECT_LT(Music().CurrentSequence()->CurrentTrack().m_soundLayers[1]->m_CurrentVolume, 1.0f);

  CallHost("STOPMUSICSEQUENCE");
  Step(8, 100.0f);
  EXPECT_EQ(Music().GetSequence("StudyTheme")->GetCurrentTrackID(), -1);
}

TEST_F(ApiMusicTest, TheSequenceAlreadyPlayingInOtherCaseChangesNothing) {
  CallHost("SETMUSICSEQUENCE", {"StudyTheme"});
  Step(8, 100.0f);
  CallHost("SETMUSICSEQUENCE", {"STUDYTHEME"});
  EXPECT_EQ(CountInLog("MusicManager:SetSequence:STUDYTHEME already playing"), 1);
  EXPECT_EQ(Music().CurrSequenceID(), "StudyTheme");
  EXPECT_EQ(Music().PrevSequenceID(), "MAIN_MENU");
}

TEST_F(ApiMusicTest, PlayCurrentLevelMusicStartsTheScreenSetsSequenceOnce) {
  levelSequence_ = "Other";
  CallHost("PLAYCURRENTLEVELMUSIC");
  EXPECT_EQ(Music().CurrSequenceID(), "Other");
  EXPECT_EQ(CountInLog("MusicManager: CurrSeq / PrevSeq: Other/MAIN_MENU"), 1) << Log();
  // A second location change of the same screen set goes on without a restart.
  CallHost("PLAYCURRENTLEVELMUSIC");
  EXPECT_EQ(CountInLog("MusicManager:SetSequence:Other already playing"), 1);
  // No sequence named: nothing starts, the state is still logged.
  levelSequence_.clear();
  CallHost("PLAYCURRENTLEVELMUSIC");
  EXPECT_EQ(Music().CurrSequenceID(), "Other");
  EXPECT_EQ(CountInLog("MusicManager: CurrSeq / PrevSeq: Other/MAIN_MENU"), 3);
}

TEST_F(ApiMusicTest, StopBackgroundMusicWaitsForTheCutSceneToEnd) {
  PlayMusic("music\\a.wav");
  ASSERT_EQ(CallHost("GETCURRENTMUSIC").tstring, "music\\a.wav");
  CurrentScreenSet.lastGameMusicPlayed = "music\\a.wav";

  CutsceneRunning = true;
  CallHost("STOPBACKGROUNDMUSIC");
  CallHost("STOPBACKGROUNDMUSICNOFADE");
  EXPECT_EQ(CurrentScreenSet.lastGameMusicPlayed, "music\\a.wav");
  EXPECT_EQ(CallHost("GETCURRENTMUSIC").tstring, "music\\a.wav");

  CutsceneRunning = false;
  CallHost("STOPBACKGROUNDMUSIC");
  EXPECT_EQ(CurrentScreenSet.lastGameMusicPlayed, "");
  CurrentScreenSet.lastGameMusicPlayed = "music\\a.wav";
  CallHost("STOPBACKGROUNDMUSICNOFADE");
  EXPECT_EQ(CurrentScreenSet.lastGameMusicPlayed, "");
  EXPECT_EQ(CallHost("GETCURRENTMUSIC").tstring, "");
  // The two old start functions play nothing.
  CallHost("PLAYBACKGROUNDMUSIC", {"music\\b.wav"});
  CallHost("PLAYBACKGROUNDMUSICNOFADE", {"music\\b.wav"});
  EXPECT_EQ(CallHost("GETCURRENTMUSIC").tstring, "");
}

TEST_F(ApiMusicTest, WithoutAnEngineTheMusicCallsDoNothing) {
  GameEnginePublished = false;
  CallHost("SETMUSICSEQUENCE", {"StudyTheme"});
  CallHost("INCMUSICTRACK");
  CallHost("PLAYCURRENTLEVELMUSIC");
  EXPECT_EQ(Music().CurrSequenceID(), "MAIN_MENU");
}

}  // namespace
