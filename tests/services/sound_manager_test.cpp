// The sound manager: event lookup, the counter, one-shot, looping and preloaded sounds,
// the global pause and stop, and the stop callbacks.
#include "services/sound_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/render_test_support.h"
#include "services/sound_events.h"
#include "services/sound_wrp.h"
#include "sound_services_support.h"

namespace {

using SoundManagerTest = SoundServicesTest;

const char* const kShort = "data\\sfx\\short.ogg";
const char* const kLong = "data\\sfx\\long.ogg";
const char* const kOther = "data\\sfx\\other.ogg";

TEST_F(SoundManagerTest, EventsAreLookedUpInTheScreenSetThenNamesThenGlobal) {
  WriteEvents("GLOBAL.xml", Event("E1", "", File("global1.ogg")) + Event("E2", "", File("global2.ogg")) +
                                Event("E3", "", File("global3.ogg")));
  WriteEvents("NAMES.xml", Event("E1", "", File("names1.ogg")) + Event("E2", "", File("names2.ogg")));
  WriteEvents("Garden.xml", Event("E1", "", File("garden1.ogg")) + Event("E1", "", File("garden1-second.ogg")));
  TSoundManager& manager = Manager();
  ASSERT_TRUE(manager.LoadScreenSetSoundEvents("data\\Garden.level", "data\\sfx\\eventDefinitions\\Garden.xml"));
  struct Case {
    const char* event;
    const char* file;  // null: not found
  } cases[] = {
      {"E1", "garden1.ogg"},  // the screen set's own, and the first of two of that name
      {"E2", "names2.ogg"},
      {"E3", "global3.ogg"},
      {"e1", nullptr},  // event names compare with case
      {"E4", nullptr},
  };
  TestLog log;
  for (const Case& c : cases) {
    EXPECT_EQ(manager.DefinesEvent(c.event), c.file != nullptr) << c.event << ": asked as PlayEvent looks";
    const int32_t before = manager.m_eventCounter;
    const int32_t result = manager.PlayEvent(c.event, 1.0f);
    TSoundWrp* sound = manager.GetOneShotSound(c.event);  // sound ids ignore case
    if (c.file == nullptr) {
      EXPECT_EQ(result, -1) << c.event;
      EXPECT_EQ(manager.m_eventCounter, before) << c.event;
      EXPECT_TRUE(log.Has(std::string("Event Not Found:") + c.event + ":Garden.level\r\n")) << log.Text();
    } else {
      EXPECT_EQ(result, before + 1) << c.event;
      ASSERT_NE(sound, nullptr) << c.event;
      EXPECT_EQ(sound->m_FileName, c.file);  // a file that does not exist registers all the same
    }
  }
  EXPECT_EQ(manager.GetEventDefinition("Garden.level", "E3"), nullptr);
  ASSERT_NE(manager.GetEventDefinition("GLOBAL", "E3"), nullptr);
  EXPECT_EQ(manager.GetEventDefinition("GLOBAL", "E3")->m_id, 2);

  // Without a list for the current screen set, the lookup says so and goes on.
  screenSetFile_ = "data\\Attic.level";
  log.Restart();
  EXPECT_EQ(manager.PlayEvent("E1", 1.0f), 3);
  EXPECT_EQ(manager.GetOneShotSound("E1")->m_FileName, "names1.ogg");
  EXPECT_TRUE(log.Has("EventDefList Not Find:Attic.level\r\n")) << log.Text();

  // Before any screen set (the title and its menus) there is no list to miss: the sound
  // plays from the named and global lists and no error is logged.
  screenSetFile_ = "";
  log.Restart();
  EXPECT_EQ(manager.PlayEvent("E1", 1.0f), 4);
  EXPECT_EQ(log.Text().find("EventDefList Not Find"), std::string::npos) << log.Text();
}

TEST_F(SoundManagerTest, TheCounterNumbersThePlaysFromZero) {
  WriteEvents("GLOBAL.xml", Event("SFX_A", "", File(kShort)));
  TSoundManager& manager = Manager();
  EXPECT_EQ(manager.PlayEvent("SFX_A", 1.0f), 0);
  EXPECT_EQ(manager.PlayEvent("SFX_A", 1.0f), 1);
  EXPECT_EQ(manager.PlayEvent("SFX_Missing", 1.0f), -1);
  EXPECT_EQ(manager.PlayEvent("SFX_A", 1.0f), 2);
}

TEST_F(SoundManagerTest, PlayEventScalesBySampleMasterVolume) {
  WriteEvents("GLOBAL.xml", Event("SFX_A", "", File(kLong)));
  TSoundManager& manager = Manager();
  SampleMasterVolume = 0.5f;
  manager.PlayEvent("SFX_A", 0.8f);
  ASSERT_NE(manager.GetOneShotSound("SFX_A"), nullptr);
  EXPECT_FLOAT_EQ(manager.GetOneShotSound("SFX_A")->m_PlayVolume, 0.4f);
}

TEST_F(SoundManagerTest, EventListsRegisterOnceAndRemoveByFileNamePart) {
  TSoundManager& manager = Manager();
  TestLog log;
  auto list = std::make_unique<TSoundEventList>();
  list->m_events.push_back(std::make_unique<TSoundEvent>());
  EXPECT_TRUE(manager.AddLevelEventDefintions("data\\levels\\Study.level", list));
  EXPECT_EQ(list, nullptr);
  EXPECT_NE(manager.GetLevelEventDefinition("STUDY.LEVEL"), nullptr);
  auto second = std::make_unique<TSoundEventList>();
  EXPECT_FALSE(manager.AddLevelEventDefintions("Study.level", second));
  EXPECT_NE(second, nullptr);  // the caller keeps it
  EXPECT_TRUE(log.Has("AddLevelEventDefinitions:Study.level EventDefList Already present")) << log.Text();
  manager.RemoveLevelEventDefinitions("other\\Study.level");
  EXPECT_EQ(manager.GetLevelEventDefinition("Study.level"), nullptr);
  manager.RemoveLevelEventDefinitions("Study.level");
  EXPECT_TRUE(log.Has("RemoveLevelEventDefinitions:Study.level EventDefList not present")) << log.Text();
  // "GLOBAL" and "NAMES" are there even without their files.
  EXPECT_NE(manager.GetLevelEventDefinition("GLOBAL"), nullptr);
  EXPECT_NE(manager.GetLevelEventDefinition("NAMES"), nullptr);
}

TEST_F(SoundManagerTest, ScreenSetLoadPreloadsFlaggedFilesOnce) {
  WriteEvents("Garden.xml",
              Event("SFX_FileFlag", "", File(kShort, "1", "minVolume=\"1\" maxVolume=\"1\"", " preload=\"true\"") +
                                            File(kLong)) +
                  Event("SFX_EventFlag", " preload=\"TRUE\"", File(kOther) + File(kShort)) +
                  Event("SFX_None", "", File("data\\sfx\\none.ogg")));
  TSoundManager& manager = Manager();
  std::vector<std::string> told;
  const auto progress = [&told](const std::string& file) { told.push_back(file); };
  EXPECT_TRUE(manager.LoadScreenSetSoundEvents("data\\Garden.level", "data\\sfx\\eventDefinitions\\Garden.xml", progress));
  EXPECT_EQ(told, (std::vector<std::string>{kShort, kOther, kShort}));
  struct Case {
    const char* file;
    bool preloaded;
  } cases[] = {{kShort, true}, {kOther, true}, {kLong, false}, {"data\\sfx\\none.ogg", false}};
  for (const Case& c : cases) {
    TSoundWrp* sound = manager.GetPreloadedSound(c.file, "garden.LEVEL");
    EXPECT_EQ(sound != nullptr, c.preloaded) << c.file;
    if (sound != nullptr) {
      EXPECT_TRUE(sound->m_preloadedSound);
      EXPECT_FALSE(sound->m_Loop);
      EXPECT_FLOAT_EQ(sound->m_PlayVolume, 1.0f);
      EXPECT_NE(sound->m_Sound, nullptr);
    }
  }
  // "GLOBAL" and "NAMES" are never preloaded, and a registered list is not read again.
  EXPECT_EQ(manager.GetPreloadedSound(kShort, "GLOBAL"), nullptr);
  TSoundWrp* first = manager.GetPreloadedSound(kShort, "Garden.level");
  told.clear();
  EXPECT_FALSE(manager.LoadScreenSetSoundEvents("Garden.level", "data\\sfx\\eventDefinitions\\Garden.xml", progress));
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(manager.GetPreloadedSound(kShort, "Garden.level"), first);
  // A second sound for a file already preloaded is refused; the first stays.
  EXPECT_FALSE(manager.AddPreloadedSound(kShort, "Garden.level", std::make_unique<TSoundWrp>(kShort, 1.0f, false)));
  EXPECT_EQ(manager.GetPreloadedSound(kShort, "Garden.level"), first);
}

TEST_F(SoundManagerTest, AnOlderOneShotEndingKeepsTheNewerRegistered) {
  TSoundManager& manager = Manager();
  TSoundWrp* older = nullptr;
  TSoundWrp* newer = nullptr;
  {
    // The mixer held until the newer one is paused: the short older one cannot end (and
    // hand the newer one its channel) before the newer one has a channel of its own.
    MixerHeld held;
    manager.PlayOneShotSound("SFX_Door", kShort, 1.0f);
    older = manager.GetOneShotSound("SFX_Door");
    manager.PlayOneShotSound("sfx_door", kLong, 1.0f);  // ids without regard to case
    newer = manager.GetOneShotSound("SFX_Door");
    manager.PauseOneShotSound("SFX_Door");  // the newer one cannot end meanwhile
  }
  ASSERT_NE(older, nullptr);
  ASSERT_NE(newer, nullptr);
  ASSERT_NE(newer, older);
  const int32_t channel = older->m_Channel;
  ASSERT_NE(channel, -1);
  ASSERT_NE(newer->m_Channel, channel);
  ASSERT_NO_FATAL_FAILURE(WaitForChannelEndAndDispatch(channel));
  EXPECT_EQ(manager.GetOneShotSound("SFX_Door"), newer);
  EXPECT_EQ(cleanUp_.PendingCount(), 1u);  // the older one is queued for freeing
  cleanUp_.Update();
  manager.ResumeOneShotSound("SFX_Door");
  EXPECT_TRUE(newer->m_IsPlaying);
  // The newer one ending forgets it.
  const int32_t newerChannel = newer->m_Channel;
  manager.StopOneShotSound("SFX_Door");
  EXPECT_EQ(manager.GetOneShotSound("SFX_Door"), nullptr);
  EXPECT_EQ(cleanUp_.PendingCount(), 1u);
  EXPECT_EQ(Mix_Playing(newerChannel), 0);
}

// Clearing the one-shots while some have ended on the mixer but not yet been completed:
// the first stop completes every ended channel, and those sounds must not be stopped or
// queued for freeing a second time by the clearing.
TEST_F(SoundManagerTest, ClearingOneShotsThatEndedUnseenFreesEachOnce) {
  TSoundManager& manager = Manager();
  const std::vector<std::string> ids = {"Tick1", "Tick2", "Tick3", "Tick4"};
  std::vector<int32_t> channels;
  {
    MixerHeld held;  // each on a channel of its own: none ends before the last has started
    for (const std::string& id : ids) {
      manager.PlayOneShotSound(id, kShort, 1.0f);
      if (manager.GetOneShotSound(id) != nullptr) channels.push_back(manager.GetOneShotSound(id)->m_Channel);
    }
    manager.PlayOneShotSound("Drone", kLong, 1.0f);
  }
  ASSERT_EQ(channels.size(), ids.size());
  // Let the short ones end on the mixer without completing them here.
  for (const int32_t channel : channels) ASSERT_TRUE(WaitForChannelEnd(channel));
  manager.ClearOneShotSounds();
  EXPECT_EQ(manager.m_oneShotSounds.count(), 0);
  EXPECT_EQ(cleanUp_.PendingCount(), ids.size() + 1) << "every sound queued for freeing once";
  cleanUp_.Update();
}

TEST_F(SoundManagerTest, APlayingPreloadedOneShotIsNeitherRestartedNorRegistered) {
  TSoundManager& manager = Manager();
  ASSERT_TRUE(manager.AddPreloadedSound(kLong, "Garden.level", std::make_unique<TSoundWrp>(kLong, 1.0f, false)));
  TSoundWrp* preloaded = manager.GetPreloadedSound(kLong, "Garden.level");
  manager.PlayOneShotSound("first", kLong, 0.5f);
  EXPECT_EQ(manager.GetOneShotSound("first"), preloaded);
  const int32_t channel = preloaded->m_Channel;
  ASSERT_NE(channel, -1);
  manager.PlayOneShotSound("second", kLong, 1.0f);
  EXPECT_EQ(manager.GetOneShotSound("second"), nullptr);
  manager.StopOneShotSound("second");  // nothing registered: nothing happens
  EXPECT_TRUE(preloaded->m_IsPlaying);
  EXPECT_EQ(preloaded->m_Channel, channel);
  EXPECT_FLOAT_EQ(preloaded->m_PlayVolume, 0.5f);
  // Once stopped it is forgotten but stays preloaded and is not freed.
  manager.StopOneShotSound("first");
  EXPECT_EQ(manager.GetOneShotSound("first"), nullptr);
  EXPECT_EQ(manager.GetPreloadedSound(kLong, "Garden.level"), preloaded);
  EXPECT_EQ(cleanUp_.PendingCount(), 0u);
}

TEST_F(SoundManagerTest, LoopsStartResumeAndStop) {
  TSoundManager& manager = Manager();
  manager.PlayLoopingSoundEffect("Wind", kLong, "Garden.level", 0.6f, 200);
  TSoundWrp* loop = manager.GetLoopingSound("wind");
  ASSERT_NE(loop, nullptr);
  EXPECT_TRUE(loop->m_Loop);
  EXPECT_TRUE(manager.IsLoopingSoundPlaying("Wind"));
  Step(300);
  EXPECT_FLOAT_EQ(loop->m_CurrentVolume, 0.6f);

  // A playing loop is left alone, volume included.
  manager.PlayLoopingSoundEffect("Wind", kOther, "Garden.level", 0.2f, 10);
  EXPECT_EQ(manager.GetLoopingSound("Wind"), loop);
  EXPECT_FLOAT_EQ(loop->m_PlayVolume, 0.6f);
  EXPECT_FLOAT_EQ(loop->m_CurrentVolume, 0.6f);

  // A paused loop resumes with a fade-in from silence to the new volume.
  manager.PauseEvent("Wind");
  EXPECT_FALSE(manager.IsLoopingSoundPlaying("Wind"));
  manager.PlayLoopingSoundEffect("Wind", kLong, "Garden.level", 0.8f, 100);
  EXPECT_TRUE(loop->m_IsPlaying);
  EXPECT_FLOAT_EQ(loop->m_CurrentVolume, 0.0f);
  Step(150);
  EXPECT_FLOAT_EQ(loop->m_CurrentVolume, 0.8f);

  // A stopped loop is forgotten and freed by the clean-up manager.
  manager.StopEvent("Wind");
  EXPECT_EQ(manager.GetLoopingSound("Wind"), nullptr);
  EXPECT_EQ(cleanUp_.PendingCount(), 1u);
  cleanUp_.Update();
}

TEST_F(SoundManagerTest, APreloadedLoopIsForgottenButKept) {
  TSoundManager& manager = Manager();
  ASSERT_TRUE(manager.AddPreloadedSound(kLong, "Garden.level", std::make_unique<TSoundWrp>(kLong, 1.0f, false)));
  TSoundWrp* preloaded = manager.GetPreloadedSound(kLong, "Garden.level");
  manager.PlayLoopingSoundEffect("Wind", kLong, "Garden.level", 0.5f, 10);
  EXPECT_EQ(manager.GetLoopingSound("Wind"), preloaded);
  EXPECT_TRUE(preloaded->m_Loop);
  EXPECT_EQ(preloaded->m_soundID, "Wind");
  manager.StopEvent("Wind");
  EXPECT_EQ(manager.GetLoopingSound("Wind"), nullptr);
  EXPECT_FALSE(preloaded->m_IsPlaying);
  EXPECT_EQ(manager.GetPreloadedSound(kLong, "Garden.level"), preloaded);
  EXPECT_EQ(cleanUp_.PendingCount(), 0u);
}

TEST_F(SoundManagerTest, GlobalStopAllForgetsEverythingAtOnceAndFadesOut) {
  TSoundManager& manager = Manager();
  manager.PlayLoopingSoundEffect("Wind", kLong, "Garden.level", 1.0f, 10);
  manager.PlayLoopingSoundEffect("Rain", kOther, "Garden.level", 1.0f, 10);
  manager.PlayOneShotSound("Door", kLong, 1.0f);
  manager.PlayLoopingSoundEffect("Paused", kOther, "Garden.level", 1.0f, 10);
  Step(20);
  manager.PauseEvent("Paused");
  TSoundWrp* wind = manager.GetLoopingSound("Wind");
  const int32_t channel = wind->m_Channel;
  manager.GlobalStopAll(500);
  for (const char* id : {"Wind", "Rain", "Paused"}) EXPECT_FALSE(manager.IsLoopingSoundPlaying(id)) << id;
  EXPECT_EQ(manager.GetOneShotSound("Door"), nullptr);
  EXPECT_EQ(manager.m_loopingSounds.count() + manager.m_oneShotSounds.count(), 0);
  EXPECT_NE(Mix_Playing(channel), 0);  // still fading out
  EXPECT_EQ(cleanUp_.PendingCount(), 1u);  // the paused loop ended at once
  Step(600);
  EXPECT_EQ(Mix_Playing(channel), 0);
  EXPECT_EQ(cleanUp_.PendingCount(), 4u);
  // A new loop under a forgotten id is not dropped by the old one's end.
  manager.PlayLoopingSoundEffect("Wind", kLong, "Garden.level", 1.0f, 10);
  EXPECT_NE(manager.GetLoopingSound("Wind"), nullptr);
}

TEST_F(SoundManagerTest, GlobalPauseKeepsEarlierPausesOnResume) {
  TSoundManager& manager = Manager();
  manager.PlayLoopingSoundEffect("Wind", kLong, "Garden.level", 1.0f, 10);
  manager.PlayLoopingSoundEffect("Rain", kOther, "Garden.level", 1.0f, 10);
  manager.PlayOneShotSound("Door", kLong, 1.0f);
  manager.PauseEvent("Rain");  // paused before the global pause
  manager.GlobalPauseAll();
  TSoundWrp* wind = manager.GetLoopingSound("Wind");
  TSoundWrp* rain = manager.GetLoopingSound("Rain");
  TSoundWrp* door = manager.GetOneShotSound("Door");
  for (TSoundWrp* sound : {wind, rain, door}) EXPECT_FALSE(sound->m_IsPlaying);
  EXPECT_NE(Mix_Paused(wind->m_Channel), 0);
  EXPECT_NE(Mix_Paused(door->m_Channel), 0);
  manager.GlobalResumeAll();
  EXPECT_TRUE(wind->m_IsPlaying);
  EXPECT_TRUE(door->m_IsPlaying);
  EXPECT_FALSE(rain->m_IsPlaying);
  EXPECT_EQ(Mix_Paused(wind->m_Channel), 0);
  EXPECT_NE(Mix_Paused(rain->m_Channel), 0);
  EXPECT_FALSE(wind->m_globalPause);
}

TEST_F(SoundManagerTest, EventVolumeWithoutFadeCancelsAFadeOut) {
  TSoundManager& manager = Manager();
  manager.PlayLoopingSoundEffect("Wind", kLong, "Garden.level", 1.0f, 10);
  Step(20);
  TSoundWrp* wind = manager.GetLoopingSound("Wind");
  wind->FadeOutSound(300, 0.0f);
  Step(50);
  manager.SetSoundEventVolume("Wind", 0.7f, false, 0.0f);
  Step(500);
  EXPECT_TRUE(wind->m_IsPlaying);
  EXPECT_EQ(manager.GetLoopingSound("Wind"), wind);
  EXPECT_FLOAT_EQ(wind->m_CurrentVolume, 0.7f);

  // With a fade the volume moves over the time given and the sound plays on.
  manager.SetSoundEventVolume("Wind", 0.2f, true, 200.0f);
  Step(100);
  EXPECT_GT(wind->m_CurrentVolume, 0.2f);
  EXPECT_LT(wind->m_CurrentVolume, 0.7f);
  Step(200);
  EXPECT_FLOAT_EQ(wind->m_CurrentVolume, 0.2f);
  EXPECT_TRUE(wind->m_IsPlaying);
}

TEST_F(SoundManagerTest, StopEventOnAOneShotStopsItAtOnce) {
  TSoundManager& manager = Manager();
  manager.PlayOneShotSound("Door", kLong, 1.0f);
  const int32_t channel = manager.GetOneShotSound("Door")->m_Channel;
  manager.StopEvent("Door");
  EXPECT_EQ(manager.GetOneShotSound("Door"), nullptr);
  EXPECT_EQ(Mix_Playing(channel), 0);
  // Operations on ids that are not registered do nothing.
  manager.StopEvent("Door");
  manager.PauseEvent("Door");
  manager.ResumeEvent("Door");
  manager.SetSoundEventVolume("Door", 0.5f, true, 10.0f);
  manager.ResumeLoopingSound("Door");
  manager.PauseOneShotSound("Door");
  manager.ResumeOneShotSound("Door");
  EXPECT_FALSE(manager.IsLoopingSoundPlaying("Door"));
}

TEST_F(SoundManagerTest, DroppedPreloadsAreFreedAndForgotten) {
  TSoundManager& manager = Manager();
  ASSERT_TRUE(manager.AddPreloadedSound(kLong, "Garden.level", std::make_unique<TSoundWrp>(kLong, 1.0f, false)));
  ASSERT_TRUE(manager.AddPreloadedSound(kOther, "Garden.level", std::make_unique<TSoundWrp>(kOther, 1.0f, false)));
  ASSERT_TRUE(manager.AddPreloadedSound(kShort, "Garden.level", std::make_unique<TSoundWrp>(kShort, 1.0f, false)));
  manager.PlayOneShotSound("Bell", kLong, 1.0f);  // playing
  manager.PlayLoopingSoundEffect("Wind", kOther, "Garden.level", 1.0f, 10);
  manager.PauseEvent("Wind");  // registered, not playing
  const int32_t channel = manager.GetOneShotSound("Bell")->m_Channel;
  manager.ClearPreloadedSounds("data\\Garden.level");
  EXPECT_EQ(manager.GetPreloadedSound(kLong, "Garden.level"), nullptr);
  EXPECT_EQ(manager.GetOneShotSound("Bell"), nullptr);
  EXPECT_EQ(manager.GetLoopingSound("Wind"), nullptr);
  EXPECT_EQ(Mix_Playing(channel), 0);
  EXPECT_EQ(cleanUp_.PendingCount(), 1u);  // the playing one, freed once its channel ended
  EXPECT_NE(manager.m_preLoadedSounds.getValue("Garden.level"), nullptr);  // the map stays
  // Global operations afterwards touch no freed sound (the sanitizer build checks).
  manager.GlobalPauseAll();
  manager.GlobalStopAll(0);
}

TEST_F(SoundManagerTest, SetVolumeReachesEveryNamedSound) {
  TSoundManager& manager = Manager();
  manager.PlayLoopingSoundEffect("Wind", kLong, "Garden.level", 1.0f, 10);
  manager.PlayOneShotSound("Door", kOther, 1.0f);
  Step(20);
  manager.SetVolume(0.25f);
  EXPECT_FLOAT_EQ(manager.GetLoopingSound("Wind")->m_CurrentVolume, 0.25f);
  EXPECT_FLOAT_EQ(manager.GetOneShotSound("Door")->m_CurrentVolume, 0.25f);
  EXPECT_EQ(Mix_Volume(manager.GetOneShotSound("Door")->m_Channel, -1), 32);
}

TEST_F(SoundManagerTest, ScriptFunctionsReachTheEnginesManager) {
  WriteEvents("GLOBAL.xml", Event("SFX_A", "", File(kLong)));
  TSoundManager& manager = Manager();
  PlaySoundEvent("SFX_A");
  EXPECT_NE(manager.GetOneShotSound("SFX_A"), nullptr);
  PlaySoundEffect("Door", kShort, 0.5f);
  ASSERT_NE(manager.GetOneShotSound("Door"), nullptr);
  EXPECT_FLOAT_EQ(manager.GetOneShotSound("Door")->m_PlayVolume, 0.5f);
  // The looping function passes the current screen set's file-name part on, so its
  // preloaded sound is the one that loops.
  ASSERT_TRUE(manager.AddPreloadedSound(kOther, "Garden.level", std::make_unique<TSoundWrp>(kOther, 1.0f, false)));
  PlayLoopingSoundEffect("Wind", kOther, 0.5f, 10);
  EXPECT_EQ(manager.GetLoopingSound("Wind"), manager.GetPreloadedSound(kOther, "Garden.level"));
  // Without a manager nothing happens.
  EngineSoundManager = nullptr;
  PlaySoundEffect("Later", kShort, 1.0f);
  PlayLoopingSoundEffect("Later", kShort, 1.0f, 10);
  EXPECT_EQ(manager.GetOneShotSound("Later"), nullptr);
  EXPECT_EQ(manager.GetLoopingSound("Later"), nullptr);
}

// A short file is read and decoded once: played again (as a one-shot or a loop, under
// any spelling of its name) it sounds from the data kept, even when the file has gone
// meanwhile. A long file is not kept: each play loads it anew.
TEST_F(SoundManagerTest, AShortFilePlayedAgainIsNotReadAgain) {
  struct Case {
    const char* tone;  // under data/sfx/
    bool kept;
  } cases[] = {{"short.ogg", true}, {"long.ogg", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tone);
    const std::string copy = std::string("copy-") + c.tone;
    std::filesystem::copy_file(dir_ / (std::string("data/sfx/") + c.tone), dir_ / ("data/sfx/" + copy),
                               std::filesystem::copy_options::overwrite_existing);
    TSoundManager& manager = Manager();
    manager.PlayOneShotSound("First", "data\\sfx\\" + copy, 1.0f);
    ASSERT_NE(manager.GetOneShotSound("First"), nullptr);
    ASSERT_NE(manager.GetOneShotSound("First")->m_Sound, nullptr) << "the file loads";
    manager.StopOneShotSound("First");
    cleanUp_.Update();  // the first sound is freed; the data it was made over must stay
    std::filesystem::remove(dir_ / ("data/sfx/" + copy));

    TestLog log;
    manager.PlayOneShotSound("Again", "DATA/SFX/" + copy, 1.0f);
    manager.PlayLoopingSoundEffect("Loop", "data\\Sfx\\" + copy, "Garden.level", 1.0f, 0);
    for (const char* id : {"Again", "Loop"}) {
      TSoundWrp* sound = std::string(id) == "Loop" ? manager.GetLoopingSound(id) : manager.GetOneShotSound(id);
      ASSERT_NE(sound, nullptr) << id;
      if (c.kept) {
        ASSERT_NE(sound->m_Sound, nullptr) << id << " plays from the kept data";
        EXPECT_NE(sound->m_Channel, -1) << id;
        EXPECT_EQ(Mix_Playing(sound->m_Channel), 1) << id;
      } else {
        EXPECT_EQ(sound->m_Sound, nullptr) << id << " is loaded anew, and the file has gone";
      }
    }
    EXPECT_EQ(log.Has("file not found"), !c.kept) << log.Text();
    manager_.reset();
    cleanUp_.Update();
  }
}

// With SDL's disk driver the mixed output is written to a file: a played event leaves
// sound in it.
TEST_F(SoundManagerTest, APlayedEventIsMixedIntoTheOutput) {
  WriteEvents("GLOBAL.xml", Event("SFX_A", "", File(kShort)));
  EndSound();
  const std::string output = dir_ / "mixed.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "5", 1);
  InitSound("disk");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(SoundEnabled) << Mix_GetError();
  {
    MixerHeld held;  // the short sound cannot end before the check sees it playing
    EXPECT_EQ(Manager().PlayEvent("SFX_A", 1.0f), 0);
    ASSERT_NE(Mix_Playing(-1), 0) << "the sound plays";
  }
  // Mixed whole once the mixer has played it to its end, however slowly its thread goes;
  // closing the device then writes out the last buffer the mixer filled.
  ASSERT_TRUE(WaitForSign([] { return Mix_Playing(-1) == 0; }));
  manager_.reset();
  EndSound();
  const std::string bytes = ReadWholeFile(output);
  ASSERT_GE(bytes.size(), 4096u);
  int32_t loudest = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    int16_t sample;
    std::memcpy(&sample, bytes.data() + i, 2);
    loudest = std::max<int32_t>(loudest, std::abs(static_cast<int32_t>(sample)));
  }
  EXPECT_GT(loudest, 1000);
}

}  // namespace
