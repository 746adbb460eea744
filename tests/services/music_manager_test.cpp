/*
 * Checks how the music manager picks, starts, fades and stops sequences, and what it stores in the
 * player's progress. The fixture supplies progress and the level's sequence name through two
 * global callbacks, then builds a manager, which starts MAIN_MENU by itself. Tests drive the
 * manager, advance time with Step and read the result from ids, layer volumes, mixer channels and
 * log lines. The layers of a track play together and differ only in volume, so a playing channel
 * does not mean an audible one. A last test runs without the fixture, where no sequences file
 * exists.
 */
#include "services/music_manager.h"

#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <memory>
#include <string>
#include <vector>

#include "music_test_support.h"
#include "platform/os/string_list.h"
#include "services/music_progress.h"
#include "services/music_sequences.h"

namespace {

class MusicManagerTest : public MusicTestBase {
 protected:
  // A fatal failure in the base only leaves the base's SetUp, so the macro stops this one as well.
  // The callbacks come before the manager because its constructor already starts a sequence and
  // stores progress.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MusicTestBase::SetUp());
    CurrentMusicProgress = [this] { return withProfile_ ? &progress_ : nullptr; };
    // Both callbacks read the fixture's fields on each call, so a test can change withProfile_ or
    // levelSequence_ at any point.
    CurrentScreenSetMusicSequence = [this] { return levelSequence_; };
    manager_ = std::make_unique<TMusicManager>();
    manager_->LoadSequenceAssets("StudyTheme");
    manager_->LoadSequenceAssets("Other");
  }
  // The manager goes first, while the callbacks and whatever the base set up are still there for
  // its destructor.
  void TearDown() override {
    manager_.reset();
    CurrentMusicProgress = nullptr;
    CurrentScreenSetMusicSequence = nullptr;
    MusicTestBase::TearDown();
  }
  TMusicSequence& Seq(const std::string& name) { return *manager_->GetSequence(name); }
  // The layers of the sequence's current track that have a channel.
  int PlayingLayers(const std::string& name) {
    int playing = 0;
    // The test for -1 is needed: Mix_Playing(-1) asks about every channel together and would count
    // a layer that has none. Silent layers do count here, as long as their channel runs.
    for (TMusicWrp* layer : Seq(name).CurrentTrack().m_soundLayers)
      playing += layer->m_Channel != -1 && Mix_Playing(layer->m_Channel) == 1 ? 1 : 0;
    return playing;
  }
  // One entry per layer in layer order, so an index into the result is a layer id.
  std::vector<float> Volumes(const std::string& name) {
    std::vector<float> volumes;
    for (TMusicWrp* layer : Seq(name).CurrentTrack().m_soundLayers) volumes.push_back(layer->m_CurrentVolume);
    return volumes;
  }

  // When false, the progress callback answers null, as if no profile were chosen; progress_ keeps
  // its contents.
  bool withProfile_ = true;
  TMusicProgressManager progress_;
  std::string levelSequence_;
  std::unique_ptr<TMusicManager> manager_;
};

TEST_F(MusicManagerTest, CreationLoadsAndStartsTheMainMenu) {
  EXPECT_EQ(manager_->CrossFadeMS(), 500.0f);
  EXPECT_EQ(manager_->CurrSequenceID(), "MAIN_MENU");
  EXPECT_EQ(manager_->GetCurrentTrackID(), 0);
  EXPECT_EQ(manager_->GetCurrentLayerID(), 0);
  EXPECT_EQ(Seq("MAIN_MENU").NumReferences(), 1);
  EXPECT_EQ(PlayingLayers("MAIN_MENU"), 2);
  // Started without a fade: audible at once.
  EXPECT_EQ(Volumes("MAIN_MENU"), (std::vector<float>{1.0f, 0.0f}));
  EXPECT_EQ(progress_.GetProgress("MAIN_MENU")->m_trackDefID, 0);
}

// Asking for the running sequence must be a no-op, even with other capitals and with a fade
// requested.
TEST_F(MusicManagerTest, TheCurrentSequenceInAnyCaseGoesOnUnchanged) {
  TMusicWrp* audible = Seq("MAIN_MENU").CurrentTrack().m_soundLayers[0];
  int starts = 0;
  // Counts restarts, which the ids alone would not reveal.
  audible->SetOnStartSoundCallBackFunction([&starts](TSoundWrp*) { ++starts; });
  const int32_t channel = audible->m_Channel;
  manager_->SetSequence("main_menu", -1, -1, true);
  // A full second, twice the 500 ms cross-fade, so a fade begun by mistake would show in the
  // volume.
  Step(10, 100.0f);
  EXPECT_EQ(CountInLog("MusicManager:SetSequence:main_menu already playing"), 1);
  EXPECT_EQ(CountInLog("main_menu becoming active"), 0);
  EXPECT_EQ(manager_->CurrSequenceID(), "MAIN_MENU");
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(audible->m_Channel, channel);
  EXPECT_EQ(audible->m_CurrentVolume, 1.0f);
}

// A track and layer of -1 ask the manager to look in the profile. With no entry there it starts at
// 0 and 0, and either way the ids in use are written back.
TEST_F(MusicManagerTest, StartingResumesOnTheStoredTrackAndLayer) {
  struct Row {
    const char* what;
    bool stored;
    int32_t track, layer;  // stored ids
    int32_t expectedTrack, expectedLayer;
  };
  const Row rows[] = {
      {"never played", false, 0, 0, 0, 0},
      {"played before", true, 1, 1, 1, 1},
      {"played before, first track", true, 0, 2, 0, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Goes back to a known sequence without a fade, so each row starts alike. Progress is cleared
    // after this, since the row before stored its own ids for StudyTheme.
    manager_->StartSequence("MAIN_MENU", -1, -1, false);
    progress_.ClearProgress(true);
    if (row.stored) progress_.SetProgress("StudyTheme", row.track, row.layer);
    manager_->StartSequence("StudyTheme", -1, -1, true);
    EXPECT_EQ(manager_->CurrSequenceID(), "StudyTheme");
    EXPECT_EQ(manager_->PrevSequenceID(), "MAIN_MENU");
    EXPECT_EQ(manager_->GetCurrentTrackID(), row.expectedTrack);
    EXPECT_EQ(manager_->GetCurrentLayerID(), row.expectedLayer);
    EXPECT_EQ(progress_.GetTrackDefID("StudyTheme"), row.expectedTrack);
    EXPECT_EQ(progress_.GetLayerID("StudyTheme"), row.expectedLayer);
    // The new track's audible layer fades in over the cross-fade while the old one fades out.
    Step(3, 100.0f);
    EXPECT_GT(Volumes("StudyTheme")[static_cast<size_t>(row.expectedLayer)], 0.0f);
    EXPECT_LT(Volumes("StudyTheme")[static_cast<size_t>(row.expectedLayer)], 1.0f);
    // Steps of 300 ms and then 500 ms make 800, past the 500 ms cross-fade, so the new layer is at
    // full volume and the old sequence has no current track.
    Step(5, 100.0f);
    EXPECT_EQ(Volumes("StudyTheme")[static_cast<size_t>(row.expectedLayer)], 1.0f);
    EXPECT_EQ(Seq("MAIN_MENU").GetCurrentTrackID(), -1);
  }
  // Without a profile the ids are 0 and nothing is stored.
  withProfile_ = false;
  manager_->StopSequence(false);
  manager_->StartSequence("StudyTheme", -1, -1, false);
  EXPECT_EQ(manager_->GetCurrentTrackID(), 0);
  EXPECT_EQ(manager_->GetCurrentLayerID(), 0);
}

// A stored -1 differs from no entry, which would start track 0. It is passed on as it is, found
// out of range, and leaves no sequence current.
TEST_F(MusicManagerTest, AStoredTrackOfMinusOneLogsAndStaysSilent) {
  progress_.SetProgress("StudyTheme", -1, 0);
  manager_->StartSequence("StudyTheme", -1, -1, false);
  EXPECT_EQ(CountInLog("TMusicManager.SetSequence: No TrackDef data in profile"), 1);
  EXPECT_EQ(CountInLog("TMusicSequence.StartTrack: Track is out of Range:-1"), 1);
  EXPECT_EQ(manager_->CurrSequenceID(), "");
  EXPECT_EQ(manager_->GetCurrentTrackID(), -1);
  EXPECT_EQ(ChannelsPlaying(), 0);
}

// Unlike a bad track, a layer of -1 still lets the track start: both layers hold a channel at
// volume 0 and the sequence is current.
TEST_F(MusicManagerTest, AStoredLayerOfMinusOneStartsASilentCurrentSequence) {
  progress_.SetProgress("StudyTheme", 1, -1);
  manager_->StartSequence("StudyTheme", -1, -1, false);
  EXPECT_EQ(CountInLog("TMusicManager.SetSequence: No TrackLayer data in profile"), 1);
  EXPECT_EQ(manager_->CurrSequenceID(), "StudyTheme");
  EXPECT_EQ(manager_->GetCurrentTrackID(), 1);
  EXPECT_EQ(manager_->GetCurrentLayerID(), -1);
  EXPECT_EQ(PlayingLayers("StudyTheme"), 2);
  EXPECT_EQ(Volumes("StudyTheme"), (std::vector<float>{0.0f, 0.0f}));
  // IncLayer needs a current layer; SetLayer makes one audible.
  manager_->IncLayer(false);
  EXPECT_EQ(manager_->GetCurrentLayerID(), -1);
  manager_->SetLayer(1, false);
  EXPECT_EQ(Volumes("StudyTheme"), (std::vector<float>{0.0f, 1.0f}));
}

TEST_F(MusicManagerTest, AfterStopTheIdsAreMinusOneAndProgressStoresTheEmptyName) {
  // Taken as a base count because the log already has such a line from creation.
  const int stopAllBefore = CountInLog("MusicManager:StopSequence: Stop all");  // the creation's
  manager_->StopSequence(false);
  EXPECT_EQ(CountInLog("MusicManager:StopSequence: Stop all"), stopAllBefore + 1);
  EXPECT_EQ(manager_->CurrSequenceID(), "");
  EXPECT_EQ(manager_->PrevSequenceID(), "MAIN_MENU");
  EXPECT_EQ(manager_->GetCurrentTrackID(), -1);
  EXPECT_EQ(manager_->GetCurrentLayerID(), -1);
  EXPECT_EQ(ChannelsPlaying(), 0);
  // With nothing current the operation still stores progress, under the empty name and with both
  // ids at -1.
  manager_->IncLayer(true);
  const TMusicProgress* empty = progress_.GetProgress("");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->m_trackDefID, -1);
  EXPECT_EQ(empty->m_layerID, -1);
  // The next stop names the sequence that was current before.
  manager_->StopSequence(true);
  EXPECT_EQ(CountInLog("MusicManager:StopSequence:MAIN_MENU"), 1);
}

// The rows build on one another: each starts from the track and layer the row before left, so they
// can't be reordered alone. For example, IncTrack goes from track 0, layer 1 to track 1, layer 0,
// and a second IncTrack stays there because track 1 is the last.
TEST_F(MusicManagerTest, TrackAndLayerOperationsActOnTheCurrentSequenceAndStoreProgress) {
  manager_->StartSequence("StudyTheme", 0, 0, false);
  struct Row {
    const char* what;
    void (*op)(TMusicManager&);
    int32_t track, layer;
  };
  const Row rows[] = {
      {"IncLayer", [](TMusicManager& m) { m.IncLayer(false); }, 0, 1},
      {"SetLayer", [](TMusicManager& m) { m.SetLayer(2, true); }, 0, 2},
      {"DecLayer", [](TMusicManager& m) { m.DecLayer(true); }, 0, 1},
      {"IncTrack", [](TMusicManager& m) { m.IncTrack(true); }, 1, 0},
      {"IncTrack at the end", [](TMusicManager& m) { m.IncTrack(true); }, 1, 0},
      {"SetTrack by name", [](TMusicManager& m) { m.SetTrack("Calm", 2, false); }, 0, 2},
      {"SetTrack by id", [](TMusicManager& m) { m.SetTrack(1, 1, false); }, 1, 1},
      {"DecTrack", [](TMusicManager& m) { m.DecTrack(false); }, 0, 0},
      {"DecTrack at the start", [](TMusicManager& m) { m.DecTrack(false); }, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Emptied before each operation, so ids left by an earlier row can't satisfy the checks below.
    progress_.ClearProgress(true);
    row.op(*manager_);
    EXPECT_EQ(manager_->GetCurrentTrackID(), row.track);
    EXPECT_EQ(manager_->GetCurrentLayerID(), row.layer);
    EXPECT_EQ(progress_.GetTrackDefID("StudyTheme"), row.track);
    EXPECT_EQ(progress_.GetLayerID("StudyTheme"), row.layer);
    // 600 ms lets the 500 ms fade finish before the next row acts.
    Step(6, 100.0f);
  }
  progress_.ClearProgress(true);
  manager_->PauseSequence();
  EXPECT_TRUE(Seq("StudyTheme").CurrentTrack().m_paused);
  EXPECT_EQ(progress_.GetTrackDefID("StudyTheme"), 0);
  manager_->ResumeSequence(true);
  EXPECT_FALSE(Seq("StudyTheme").CurrentTrack().m_paused);
}

TEST_F(MusicManagerTest, DebugTraceLines) {
  // Creation has already started a sequence, so the text is emptied to hold only the calls below.
  DebugText.clear();
  manager_->SetSequence("StudyTheme", 1, 0, true);
  manager_->SetTrack(0, 2, true);
  manager_->SetLayer(1, false);
  manager_->PauseSequence();
  manager_->ResumeSequence(false);
  manager_->StopAllSequences(false);
  // A single byte, not a UTF-8 character. It follows each entry, the last one too.
  const std::string sep = "\xA7";
  // Seven entries come from six calls: SetSequence stops the others itself, so the first "ALL OF
  // THEM" follows its own entry and the second is the explicit stop.
  EXPECT_EQ(DebugText,
            "MusicManager:SetSequence:seq:StudyTheme trackID:1 layerID:0" + sep +
                "MusicManager:StopAllSequences:ALL OF THEM" + sep +
                "MusicManager:SetTrack:seq:StudyTheme trackID:0 layerID:2" + sep +
                "MusicManager:SetLayer:seq:StudyTheme layerID:1" + sep +
                "MusicManager:PauseSequence:seq:StudyTheme" + sep +
                "MusicManager:ResumeSequence:seq:StudyTheme" + sep +
                "MusicManager:StopAllSequences:ALL OF THEM" + sep);
  EXPECT_EQ(CountInLog("MusicManager:SetSequence:StudyTheme becoming active"), 1);
  EXPECT_EQ(CountInLog("MusicManager:StopSequence:MAIN_MENU"), 1);
}

// Assets are counted by reference. SetUp loaded Other once and this test loads it again, so the
// first unload changes nothing and the second frees the layers.
TEST_F(MusicManagerTest, UnloadingAnySequenceToZeroEndsTheCurrentOne) {
  manager_->LoadSequenceAssets("Other");
  manager_->UnloadSequenceAssets("Other");  // one reference left
  EXPECT_EQ(manager_->CurrSequenceID(), "MAIN_MENU");
  manager_->UnloadSequenceAssets("Other");
  EXPECT_EQ(Seq("Other").GetPreloadedLayer("music\\d.wav"), nullptr);
  // Another sequence's layers went, yet no sequence is current any more.
  EXPECT_EQ(manager_->CurrSequenceID(), "");
  EXPECT_EQ(PlayingLayers("MAIN_MENU"), 2);
  // As no sequence is current, this is a real start and not "already playing", although the layers
  // never stopped. The count of 2 includes the start at creation.
  manager_->SetSequence("MAIN_MENU", 0, 1, false);
  EXPECT_EQ(CountInLog("MusicManager:SetSequence:MAIN_MENU becoming active"), 2);
  EXPECT_EQ(manager_->CurrSequenceID(), "MAIN_MENU");
  EXPECT_EQ(manager_->GetCurrentLayerID(), 1);
  // Unloading the current sequence stops its layers at once.
  manager_->UnloadSequenceAssets("MAIN_MENU");
  EXPECT_EQ(manager_->CurrSequenceID(), "");
  EXPECT_EQ(Seq("MAIN_MENU").GetPreloadedLayer("music\\a.wav"), nullptr);
  // A name that no sequence has changes nothing.
  manager_->LoadSequenceAssets("Nowhere");
  manager_->UnloadSequenceAssets("Nowhere");
}

TEST_F(MusicManagerTest, AnUnknownOrUnloadedSequenceStopsTheMusicAndIsNotCurrent) {
  manager_->SetSequence("Nowhere", 0, 0, false);
  EXPECT_EQ(manager_->CurrSequenceID(), "");
  EXPECT_EQ(ChannelsPlaying(), 0);
  // SetUp holds the only reference, so one unload is enough to free the layers. The name is still
  // known, but without layers it can't become current.
  manager_->UnloadSequenceAssets("StudyTheme");
  manager_->SetSequence("StudyTheme", 0, 0, false);
  EXPECT_EQ(manager_->CurrSequenceID(), "");
  EXPECT_EQ(ChannelsPlaying(), 0);
}

// The current sequence takes the given volume at once, while one that is fading out may only be
// lowered.
TEST_F(MusicManagerTest, SetVolumeFollowsTheCurrentAndLowersTheFadingSequences) {
  manager_->SetSequence("StudyTheme", 0, 0, true);
  Step(2, 100.0f);  // MAIN_MENU is fading out, StudyTheme fading in
  // Guards the next check: had the fade already dropped below 0.3, the cap would prove nothing.
  ASSERT_GT(Seq("MAIN_MENU").GetVolume(), 0.3f);
  manager_->SetVolume(0.3f);
  EXPECT_LE(Seq("MAIN_MENU").GetVolume(), 0.3f);
  EXPECT_FLOAT_EQ(Volumes("StudyTheme")[0], 0.3f);
  // Focus loss: everything silent; regained: the audible layer comes back.
  Step(10, 100.0f);
  manager_->SetVolume(0.0f);
  EXPECT_EQ(Seq("StudyTheme").GetVolume(), 0.0f);
  manager_->SetVolume(0.7f);
  EXPECT_EQ(Volumes("StudyTheme"), (std::vector<float>{0.7f, 0.0f, 0.0f}));
  // MAIN_MENU finished its fade during the ten steps, so raising the volume must not bring it
  // back.
  EXPECT_EQ(Seq("MAIN_MENU").GetVolume(), 0.0f);
}

// With no sequence named for the screen set, the music playing now stays.
TEST_F(MusicManagerTest, PlayCurrentLevelMusicStartsTheScreenSetsSequence) {
  levelSequence_ = "";
  manager_->PlayCurrentLevelMusic();
  EXPECT_EQ(manager_->CurrSequenceID(), "MAIN_MENU");
  EXPECT_EQ(CountInLog("MusicManager: CurrSeq / PrevSeq: MAIN_MENU/"), 1);
  progress_.SetProgress("StudyTheme", 1, 1);
  levelSequence_ = "StudyTheme";
  manager_->PlayCurrentLevelMusic();
  EXPECT_EQ(manager_->CurrSequenceID(), "StudyTheme");
  EXPECT_EQ(manager_->GetCurrentTrackID(), 1);
  EXPECT_EQ(manager_->GetCurrentLayerID(), 1);
  EXPECT_EQ(CountInLog("MusicManager: CurrSeq / PrevSeq: StudyTheme/MAIN_MENU"), 1);
  // Each of the two calls so far wrote the state of every sequence to the log, hence two lines.
  EXPECT_EQ(CountInLog("MusicSequence: StudyTheme"), 2);
  // Again, for a move between locations: the music goes on.
  manager_->PlayCurrentLevelMusic();
  EXPECT_EQ(CountInLog("MusicManager:SetSequence:StudyTheme already playing"), 1);
}

// The first line is the manager's own and the sequences follow, so the count starts at index 1.
TEST_F(MusicManagerTest, DumpDebugListsTheManagerThenEverySequence) {
  TStringList lines;
  manager_->DumpDebug(&lines);
  ASSERT_GE(lines.Count(), 1);
  EXPECT_EQ(lines[0], "MusicManager: CurrSeq / PrevSeq: MAIN_MENU/");
  int sequences = 0;
  // rfind with position 0 matches only at the start of the line, so text further in is not
  // counted.
  for (int32_t i = 1; i < lines.Count(); ++i) sequences += lines[i].rfind("MusicSequence: ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(sequences, 4);
}

// Uses no fixture, so the content root is a fresh directory and no sequence can be found.
TEST(MusicManagerWithoutFileTest, NoSequencesFileMeansNoMusic) {
  TempDir dir;
  SetContentRoot(dir.path());
  TMusicManager manager;
  EXPECT_EQ(manager.CurrSequenceID(), "");
  EXPECT_EQ(manager.GetCurrentTrackID(), -1);
  // Both calls must be harmless with nothing current; there is no result to check beyond coming
  // back.
  manager.IncLayer(true);
  manager.SetVolume(0.5f);
  // The root is global, so it is reset to keep later tests from looking in this directory.
  SetContentRoot("");
}

}  // namespace
