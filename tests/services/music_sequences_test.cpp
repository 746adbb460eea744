/*
 * Checks music sequences read from a small XML file and the way a sequence plays all layers of its
 * current track at once, with one audible and the rest silent. Loading fills a hash of sequences
 * by name, LoadAssets loads their layer sounds, and StartTrack puts each layer on a mixer channel.
 * Layer, track and volume calls then act on those running layers, and fades advance only when a
 * test steps the animation engine. Assets have to be loaded before a track can play. The sequences
 * share the mixer, the clean-up queue and the log set up by the base fixture.
 */
#include "services/music_sequences.h"

#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "music_test_support.h"
#include "platform/os/string_list.h"
#include "platform/os/xml_doc.h"

namespace {

class MusicSequenceTest : public MusicTestBase {
 protected:
  void SetUp() override {
    // A fatal assert inside the base only returns from the base function, so this wrapper is
    // needed to stop here when the mixer did not start.
    ASSERT_NO_FATAL_FAILURE(MusicTestBase::SetUp());
    LoadMusicSequences("DATA\\music\\MusicSequences.xml", sequences_);
  }
  void TearDown() override {
    // The sequences go first, while the mixer, the animation engine and the clean-up queue still
    // exist; the base teardown ends all three.
    sequences_.deleteAll();
    MusicTestBase::TearDown();
  }
  TMusicSequence& Study() { return *Get("StudyTheme"); }
  // The cast is unchecked, so the hash may hold nothing but sequences. Lookup ignores case:
  // MAIN_MENU is also found as main_menu.
  TMusicSequence* Get(const std::string& name) { return static_cast<TMusicSequence*>(sequences_.getValue(name)); }
  // The layers of the current track, counting their starts from now on.
  std::vector<int>& CountStarts(TMusicSequence& sequence) {
    // There is one counter vector for the whole fixture. A second call resets it, and a reference
    // returned earlier then shows the new track's counts.
    starts_.assign(sequence.CurrentTrack().m_soundLayers.size(), 0);
    // The callback captures the index and not the element's address, since a later assign may move
    // the vector's storage.
    for (size_t i = 0; i < starts_.size(); ++i)
      sequence.CurrentTrack().m_soundLayers[i]->SetOnStartSoundCallBackFunction([this, i](TSoundWrp*) { ++starts_[i]; });
    return starts_;
  }
  std::vector<int32_t> Channels(TMusicSequence& sequence) {
    std::vector<int32_t> channels;
    for (TMusicWrp* layer : sequence.CurrentTrack().m_soundLayers) channels.push_back(layer->m_Channel);
    return channels;
  }
  // These are the layers' own volumes, before the master volume is applied; ChannelMixerVolume
  // shows the product the mixer uses.
  std::vector<float> Volumes(TMusicSequence& sequence) {
    std::vector<float> volumes;
    for (TMusicWrp* layer : sequence.CurrentTrack().m_soundLayers) volumes.push_back(layer->m_CurrentVolume);
    return volumes;
  }

  tStringHash sequences_{false, 10};
  std::vector<int> starts_;
};

TEST_F(MusicSequenceTest, ReadsSequencesTracksAndLayersInDocumentOrder) {
  // The comment is skipped; an element other than "Sequence" gives an unnamed sequence.
  ASSERT_EQ(sequences_.getCount(), 4);
  // This is the Empty element. Its name attribute, "Unnamed", is not used, so it sits under the
  // empty key.
  ASSERT_NE(Get(""), nullptr);
  EXPECT_TRUE(Get("")->TrackDefinitions().empty());

  const auto& title = Get("main_menu")->TrackDefinitions();
  ASSERT_EQ(title.size(), 1u);
  EXPECT_EQ(title[0]->m_name, "Title");
  EXPECT_TRUE(title[0]->m_isLooping);  // "TRUE" in any case

  const auto& study = Study().TrackDefinitions();
  ASSERT_EQ(study.size(), 2u);
  EXPECT_EQ(study[0]->m_name, "Calm");
  EXPECT_FALSE(study[0]->m_isLooping);  // "yes" is not "true"
  // File names keep the case they have in the document; case is ignored later, when a loaded layer
  // is looked up.
  EXPECT_EQ(study[0]->m_layers, (std::vector<std::string>{"music\\a.wav", "music\\b.wav", "MUSIC\\C.wav"}));
  // A layer's element name is not checked.
  EXPECT_EQ(study[1]->m_layers, (std::vector<std::string>{"music\\c.wav", "music\\d.wav"}));

  // A child that is not a "Track" is an empty track that still takes its id.
  const auto& other = Get("Other")->TrackDefinitions();
  ASSERT_EQ(other.size(), 2u);
  // The Interlude's own name and layer are dropped, but it holds position 0. Track ids are
  // positions, so leaving it out would turn "Only" from 1 into 0.
  EXPECT_EQ(other[0]->m_name, "");
  EXPECT_TRUE(other[0]->m_layers.empty());
  EXPECT_EQ(other[1]->m_name, "Only");
}

TEST_F(MusicSequenceTest, ALaterSequenceOfTheSameNameReplacesTheEarlier) {
  WriteWholeFile(dir_ / "dup.xml", R"(<Root><Sequence name="Dup"><Track/></Sequence>
    <Sequence name="DUP"><Track/><Track/></Sequence></Root>)");
  tStringHash sequences(false, 10);
  LoadMusicSequences("dup.xml", sequences);
  ASSERT_EQ(sequences.getCount(), 1);
  // The earlier sequence had one track, so two tracks show which of them was kept.
  EXPECT_EQ(static_cast<TMusicSequence*>(sequences.getValue("dup"))->TrackDefinitions().size(), 2u);
  // The fixture's teardown empties only its own hash, so this local one is emptied here. That also
  // makes the count of 0 below meaningful.
  sequences.deleteAll();
  // A file that does not exist gives no sequence.
  LoadMusicSequences("missing.xml", sequences);
  EXPECT_EQ(sequences.getCount(), 0);
}

TEST_F(MusicSequenceTest, LoadedTwiceUnloadedOnceKeepsTheLayers) {
  TMusicSequence& study = Study();
  EXPECT_EQ(study.GetPreloadedLayer("music\\a.wav"), nullptr);
  study.LoadAssets();
  TMusicWrp* a = study.GetPreloadedLayer("music\\a.wav");
  ASSERT_NE(a, nullptr);
  study.LoadAssets();
  EXPECT_EQ(study.GetPreloadedLayer("music\\a.wav"), a) << "the second reference loads nothing";
  EXPECT_EQ(study.NumReferences(), 2);
  EXPECT_FALSE(study.UnloadAssets());
  EXPECT_EQ(study.GetPreloadedLayer("music\\a.wav"), a);
  // Taken as a baseline because loading has already queued something: the replaced copy of c.wav.
  const size_t queuedBefore = cleanUp_.PendingCount();
  EXPECT_TRUE(study.UnloadAssets());
  EXPECT_EQ(study.GetPreloadedLayer("music\\a.wav"), nullptr);
  // Four distinct files were loaded; the last reference queues them for freeing.
  EXPECT_EQ(cleanUp_.PendingCount(), queuedBefore + 4);
}

TEST_F(MusicSequenceTest, AFileNamedTwiceIsOneLoadedLayerSharedByTheTracks) {
  TMusicSequence& study = Study();
  study.LoadAssets();
  // "Calm" names this file as MUSIC\C.wav and "Tense" as music\c.wav, yet both spellings lead to
  // one object.
  TMusicWrp* shared = study.GetPreloadedLayer("music\\c.wav");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(study.GetPreloadedLayer("MUSIC\\C.WAV"), shared);
  EXPECT_EQ(shared->m_SoundType, EMusicWrp);
  // The copy loaded first was replaced and is queued for freeing, not lost.
  EXPECT_EQ(cleanUp_.PendingCount(), 1u);
  ASSERT_TRUE(study.StartTrack(0, 2, 0.0f));
  EXPECT_EQ(study.CurrentTrack().m_soundLayers[2], shared);
  study.SetTrack(1, 0, 0.0f);
  EXPECT_EQ(study.CurrentTrack().m_soundLayers[0], shared);
  // The same object is stopped with "Calm" and started with "Tense". If the stop took effect last,
  // the channel would be -1 here.
  EXPECT_NE(shared->m_Channel, -1);
}

TEST_F(MusicSequenceTest, EveryLayerPlaysOnItsOwnChannel) {
  TMusicSequence& study = Study();
  study.LoadAssets();
  ASSERT_TRUE(study.StartTrack(0, 0, 0.0f));
  const std::vector<int32_t> channels = Channels(study);
  ASSERT_EQ(channels.size(), 3u);
  // A set drops duplicates, so its size stays 3 only when no two layers share a channel.
  EXPECT_EQ(std::set<int32_t>(channels.begin(), channels.end()).size(), 3u);
  for (int32_t channel : channels) {
    ASSERT_NE(channel, -1);
    EXPECT_EQ(Mix_Playing(channel), 1);
  }
  EXPECT_EQ(ChannelsPlaying(), 3);
  EXPECT_EQ(MaxChannelsInUse, 3);
  // Layer 0 is audible at the master volume, the others run silent.
  EXPECT_EQ(Volumes(study), (std::vector<float>{1.0f, 0.0f, 0.0f}));
  // 128 is SDL_mixer's full volume: 1.0 x 1.0 x 128.
  EXPECT_EQ(ChannelMixerVolume(channels[0]), 128);
  EXPECT_EQ(ChannelMixerVolume(channels[1]), 0);
  EXPECT_EQ(study.GetCurrentTrackID(), 0);
  EXPECT_EQ(study.GetCurrentLayerID(), 0);
}

TEST_F(MusicSequenceTest, LayerChangesAtTheEndsAndOnTheCurrentLayerChangeNothing) {
  struct Row {
    const char* what;
    int32_t startLayer;
    // Plain function pointers suffice because the lambdas capture nothing.
    void (*op)(TMusicSequence&);
    const char* warning;  // null: no warning
  };
  // The valid layers are 0 to 2. Stepping up from 2 asks for 3 and stepping down from 0 asks for
  // -1, and both end in the same range warning as a direct SetLayer. Asking for the current layer
  // is no error and logs nothing.
  const Row rows[] = {
      {"SetLayer current", 1, [](TMusicSequence& s) { s.SetLayer(1, 500.0f); }, nullptr},
      {"SetLayer count", 1, [](TMusicSequence& s) { s.SetLayer(3, 500.0f); }, "Layer is out of Range:3"},
      {"IncLayer last", 2, [](TMusicSequence& s) { s.IncLayer(500.0f); }, "Layer is out of Range:3"},
      {"DecLayer first", 0, [](TMusicSequence& s) { s.DecLayer(500.0f); }, "Layer is out of Range:-1"},
  };
  TMusicSequence& study = Study();
  study.LoadAssets();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Stops without a fade, so that no fade from the row before changes the volumes noted below.
    // On the first row there is no track to stop.
    study.StopCurrentTrack(0.0f);
    ASSERT_TRUE(study.StartTrack(0, row.startLayer, 0.0f));
    const std::vector<float> volumes = Volumes(study);
    const std::vector<int32_t> channels = Channels(study);
    const std::string anyWarning = "TMusicTrack.SetLayer: Layer is out of Range:";
    const int warningsBefore = CountInLog(anyWarning);
    // The log grows over the rows and two of them give the warning for 3, so each row compares
    // with the count before its own call.
    const int thisWarningBefore = row.warning != nullptr ? CountInLog(row.warning) : 0;
    row.op(study);
    // 1000 ms is twice the fade time asked for, so a fade started by mistake would have shown in
    // the volumes.
    Step(10, 100.0f);
    EXPECT_EQ(study.GetCurrentLayerID(), row.startLayer);
    EXPECT_EQ(Volumes(study), volumes);
    EXPECT_EQ(Channels(study), channels);
    EXPECT_EQ(CountInLog(anyWarning), warningsBefore + (row.warning != nullptr ? 1 : 0));
    if (row.warning != nullptr) {
      EXPECT_EQ(CountInLog(row.warning), thisWarningBefore + 1);
    }
  }
}

TEST_F(MusicSequenceTest, TrackChangesAtTheEndsAndOnTheCurrentTrackDoNotRestart) {
  TMusicSequence& study = Study();
  study.LoadAssets();
  ASSERT_TRUE(study.StartTrack(0, 1, 0.0f));
  std::vector<int>& starts = CountStarts(study);
  const std::vector<int32_t> channels = Channels(study);
  // The track is already current, so the whole call is ignored, its layer argument too: layer 1
  // stays.
  study.SetTrack(0, 2, 500.0f);
  study.SetTrack("Calm", 2, 500.0f);
  study.SetTrack("calm", 2, 500.0f);  // names compare exactly: no such track
  study.SetTrack("", 2, 500.0f);
  study.SetTrack(2, 0, 500.0f);  // outside the tracks
  study.DecTrack(500.0f);        // track 0 has no predecessor
  Step(10, 100.0f);
  EXPECT_EQ(study.GetCurrentTrackID(), 0);
  EXPECT_EQ(study.GetCurrentLayerID(), 1);
  EXPECT_EQ(starts, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(Channels(study), channels);

  // Moving to the next track begins at layer 0 and does not carry over layer 1.
  study.IncTrack(0.0f);
  EXPECT_EQ(study.GetCurrentTrackID(), 1);
  EXPECT_EQ(study.GetCurrentLayerID(), 0);
  // The new track has other layers, so the callbacks must be set again. From here on, starts and
  // tense are the same vector.
  std::vector<int>& tense = CountStarts(study);
  study.IncTrack(500.0f);  // the last track has no successor
  study.SetTrack("Tense", 1, 500.0f);
  Step(10, 100.0f);
  EXPECT_EQ(study.GetCurrentTrackID(), 1);
  EXPECT_EQ(tense, (std::vector<int>{0, 0}));
}

TEST_F(MusicSequenceTest, SetVolumeLowersEveryLayerAndSetsTheAudibleOne) {
  MusicMasterVolume = 0.5f;  // the audible layer fades in to the master volume
  TMusicSequence& study = Study();
  study.LoadAssets();
  ASSERT_TRUE(study.StartTrack(0, 1, 0.0f));
  ASSERT_EQ(Volumes(study), (std::vector<float>{0.0f, 0.5f, 0.0f}));
  // One lookup is enough: a volume change does not restart the layer, so its channel stays the
  // same.
  const int32_t audibleChannel = study.CurrentTrack().m_soundLayers[1]->m_Channel;
  struct Row {
    float volume;
    std::vector<float> expected;
    int32_t mixer;  // round(volume x master x 128)
  };
  // With the master at 0.5, 0.3 x 0.5 x 128 = 19.2 gives 19, and 0.8 x 0.5 x 128 = 51.2 gives 51.
  const Row rows[] = {
      {0.3f, {0.0f, 0.3f, 0.0f}, 19},
      {0.8f, {0.0f, 0.8f, 0.0f}, 51},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.volume);
    study.SetVolume(row.volume);
    EXPECT_EQ(Volumes(study), row.expected);
    EXPECT_EQ(ChannelMixerVolume(audibleChannel), row.mixer);
    EXPECT_FLOAT_EQ(study.GetVolume(), row.volume);
  }
}

TEST_F(MusicSequenceTest, ALayerChangeCrossFadesOver500MsWithoutRestarting) {
  TMusicSequence& study = Study();
  study.LoadAssets();
  ASSERT_TRUE(study.StartTrack(0, 0, 0.0f));
  std::vector<int>& starts = CountStarts(study);
  const std::vector<int32_t> channels = Channels(study);
  study.SetLayer(1, 500.0f);
  EXPECT_EQ(study.GetCurrentLayerID(), 1);
  float previousOut = 1.0f;
  float previousIn = 0.0f;
  for (int frame = 1; frame <= 5; ++frame) {
    SCOPED_TRACE(frame);
    Step(1, 100.0f);
    const std::vector<float> v = Volumes(study);
    // Equality is allowed, so a frame in which a fade does not move yet still passes; only a step
    // in the wrong direction fails.
    EXPECT_LE(v[0], previousOut);
    EXPECT_GE(v[1], previousIn);
    if (frame == 3) {
      // Half-way through, both layers are partly audible.
      EXPECT_GT(v[0], 0.0f);
      EXPECT_LT(v[0], 1.0f);
      EXPECT_NEAR(v[0] + v[1], 1.0f, 0.05f);
    }
    previousOut = v[0];
    previousIn = v[1];
    EXPECT_EQ(Channels(study), channels);
  }
  // Brings the total to 700 ms. The exact end values therefore do not depend on the very frame in
  // which the 500 ms fades finish.
  Step(2, 100.0f);
  EXPECT_EQ(Volumes(study), (std::vector<float>{0.0f, 1.0f, 0.0f}));
  EXPECT_EQ(ChannelMixerVolume(channels[0]), 0);
  EXPECT_EQ(ChannelMixerVolume(channels[1]), 128);
  // The faded-out layer keeps playing silently; nothing was started again.
  EXPECT_EQ(Mix_Playing(channels[0]), 1);
  EXPECT_EQ(starts, (std::vector<int>{0, 0, 0}));
}

TEST_F(MusicSequenceTest, StoppingFadesEveryPlayingLayerOutAndStopsIt) {
  TMusicSequence& study = Study();
  study.LoadAssets();
  ASSERT_TRUE(study.StartTrack(0, 0, 0.0f));
  const std::vector<int32_t> channels = Channels(study);
  study.StopCurrentTrack(500.0f);
  EXPECT_EQ(study.GetCurrentTrackID(), -1);
  EXPECT_EQ(study.GetCurrentLayerID(), -1);
  // The sequence lets go of the track at once, while its sounds still fade. That is why the
  // channels were noted before the stop.
  EXPECT_TRUE(study.CurrentTrack().m_soundLayers.empty());
  Step(3, 100.0f);
  EXPECT_EQ(Mix_Playing(channels[0]), 1) << "still fading";
  // 800 ms in all, past the end of the 500 ms fade.
  Step(5, 100.0f);
  for (int32_t channel : channels) EXPECT_EQ(Mix_Playing(channel), 0);
  // The preloaded layer outlives the track that played it, and -1 marks it as having no channel,
  // ready for another start.
  EXPECT_EQ(study.GetPreloadedLayer("music\\a.wav")->m_Channel, -1);
}

TEST_F(MusicSequenceTest, RestartingDuringAFadeOutKeepsTheNewLayersPlaying) {
  TMusicSequence& study = Study();
  study.LoadAssets();
  ASSERT_TRUE(study.StartTrack(0, 0, 0.0f));
  study.StopCurrentTrack(500.0f);
  Step(2, 100.0f);
  // Only 200 of the 500 ms have passed, so the old fade-outs are still under way on the same
  // preloaded layer objects that start again here.
  ASSERT_TRUE(study.StartTrack(0, 0, 0.0f));
  Step(10, 100.0f);
  // The fade-outs of the stopped track must not end the restarted layers.
  for (TMusicWrp* layer : study.CurrentTrack().m_soundLayers) {
    ASSERT_NE(layer->m_Channel, -1);
    EXPECT_EQ(Mix_Playing(layer->m_Channel), 1);
  }
  EXPECT_EQ(Volumes(study), (std::vector<float>{1.0f, 0.0f, 0.0f}));
  // With a fade of 0 the volumes change within the call, without a step of the engine.
  study.SetLayer(2, 0.0f);
  EXPECT_EQ(Volumes(study), (std::vector<float>{0.0f, 0.0f, 1.0f}));
}

TEST_F(MusicSequenceTest, TracksThatCannotStartPlayNothing) {
  TMusicSequence& study = Study();
  // Not loaded: the id is recorded, nothing plays.
  EXPECT_FALSE(study.StartTrack(1, 0, 0.0f));
  // The id is set although the start failed, so GetCurrentTrackID alone does not tell that music
  // is playing.
  EXPECT_EQ(study.GetCurrentTrackID(), 1);
  EXPECT_EQ(ChannelsPlaying(), 0);
  study.LoadAssets();
  // Ids outside the tracks: a stored -1, one past the end, a sequence without tracks.
  for (int32_t id : {-1, 2}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(study.StartTrack(id, 0, 0.0f));
    EXPECT_EQ(ChannelsPlaying(), 0);
    EXPECT_EQ(CountInLog("TMusicSequence.StartTrack: Track is out of Range:" + std::to_string(id)), 1);
  }
  TMusicSequence& unnamed = *Get("");
  unnamed.LoadAssets();
  EXPECT_FALSE(unnamed.StartTrack(0, 0, 0.0f));
  // An empty track starts with no layer to raise.
  TMusicSequence& other = *Get("Other");
  other.LoadAssets();
  // Track 0 of "Other" is the Interlude without layers. Starting it succeeds, unlike an id out of
  // range, but leaves the layer at -1.
  EXPECT_TRUE(other.StartTrack(0, 0, 0.0f));
  EXPECT_EQ(other.GetCurrentLayerID(), -1);
  EXPECT_EQ(ChannelsPlaying(), 0);
}

TEST_F(MusicSequenceTest, PauseAndResumeEveryLayer) {
  TMusicSequence& study = Study();
  study.Pause();  // no track: nothing
  study.LoadAssets();
  ASSERT_TRUE(study.StartTrack(0, 0, 0.0f));
  const std::vector<int32_t> channels = Channels(study);
  study.Pause();
  EXPECT_TRUE(study.CurrentTrack().m_paused);
  for (int32_t channel : channels) EXPECT_EQ(Mix_Paused(channel), 1);
  study.Resume(500.0f);
  EXPECT_FALSE(study.CurrentTrack().m_paused);
  // The channels leave the paused state within the call, before any step of the 500 ms fade.
  for (int32_t channel : channels) EXPECT_EQ(Mix_Paused(channel), 0);
}

TEST_F(MusicSequenceTest, ALayerWithoutAChannelLogsAndStaysSilent) {
  // Every mixer channel is taken by a looping sound.
  Mix_Chunk* chunk = LoadSound("music\\d.wav");
  ASSERT_NE(chunk, nullptr);
  // Looping sounds never end by themselves, so no channel comes free while the track starts.
  for (int32_t i = 0; i < SoundChannelCount; ++i) ASSERT_NE(PlaySoundLoop(chunk, 0.0f), -1);
  TMusicSequence& study = Study();
  study.LoadAssets();
  // Missing channels do not make the start fail; the track and its layer count as current all the
  // same.
  ASSERT_TRUE(study.StartTrack(0, 0, 0.0f));
  EXPECT_EQ(CountInLog("MusicWrp: errorstring: "), 4);  // three starts, one volume change
  // Layer a.wav is the one to be raised, so it logs twice: once for its start and once for its
  // volume.
  EXPECT_EQ(CountInLog("MusicWrp no valid channel(playback):music\\a.wav"), 1);
  EXPECT_EQ(CountInLog("MusicWrp no valid channel(volume):music\\a.wav"), 1);
  EXPECT_EQ(CountInLog("MusicWrp: max channels in use:"), 4);
  for (TMusicWrp* layer : study.CurrentTrack().m_soundLayers) EXPECT_EQ(layer->m_Channel, -1);
  EXPECT_EQ(study.GetCurrentLayerID(), 0);
  // Channel -1 means all channels. The loops still use this chunk, so they are halted before it is
  // closed.
  Mix_HaltChannel(-1);
  CloseSound(chunk);
}

TEST_F(MusicSequenceTest, DumpDebugNamesTheSequenceAndItsPlayingLayers) {
  TMusicSequence& study = Study();
  study.LoadAssets();
  ASSERT_TRUE(study.StartTrack(1, 0, 0.0f));
  TStringList lines;
  study.DumpDebug(&lines);
  ASSERT_GE(lines.Count(), 3);
  EXPECT_EQ(lines[0], "MusicSequence: StudyTheme");
  int soundLines = 0;
  // rfind with position 0 matches only at the start of the line, so a name further along does not
  // count.
  for (int32_t i = 1; i < lines.Count(); ++i) soundLines += lines[i].rfind("SoundWrp:music\\", 0) == 0 ? 1 : 0;
  EXPECT_EQ(soundLines, 2) << "the two layers of the playing track";
  // With no list given, the text goes to the log instead. The single match also shows that the
  // call with a list logged nothing.
  study.DumpDebug(nullptr);
  EXPECT_EQ(CountInLog("MusicSequence: StudyTheme"), 1);
}

}  // namespace
