// The sound functions of the script API on the real sound manager, the mixer on SDL's
// dummy driver and tiny generated Ogg tones: each call reaches the manager operation it
// names, the looping-sound cap holds, and script-named files stay inside the content.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <functional>

#include <string>
#include <vector>

#include "api_call_support.h"
#include "platform/logger.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"
#include "services/sound_services_support.h"
#include "services/sound_wrp.h"

namespace {

// Plays, pauses, fades and stops sounds by host function name and then inspects the sound objects
// and mixer channels behind them. The tests advance fades with Step and handle ended channels with
// DispatchFinishedChannels, so a check between the two sees the state in between. Sounds are found
// again by id, and a kept pointer shows whether a call reused the old object or made a new one.
// The last test runs without a manager at all.
constexpr const char* kLong = "data\\sfx\\long.ogg";
constexpr const char* kShort = "data\\sfx\\short.ogg";

// Adds a log file and short lookups by id to the sound fixture. The lookups return null for an id
// that is not registered, which many checks rely on.
class ApiSoundTest : public SoundServicesTest {
 protected:
  void SetUp() override {
    SoundServicesTest::SetUp();
    // Set before the logger starts, so that whatever looks up the user data directory lands in the
    // test's temporary one.
    setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
    InitializeLogger(dir_ / "apisound");
    WriteEvents("GLOBAL.xml", Event("Chime", "", File(kLong)));
    Manager();
  }
  void TearDown() override {
    // The sounds are shut down while the logger is still there; it goes afterwards.
    SoundServicesTest::TearDown();
    UninitializeLogger();
    unsetenv("XDG_DATA_HOME");
  }
  std::string Log() const { return Logger != nullptr ? ReadWholeFile(Logger->LogFileName()) : std::string(); }
  TSoundWrp* Loop(const std::string& id) { return manager_->GetLoopingSound(id); }
  TSoundWrp* OneShot(const std::string& id) { return manager_->GetOneShotSound(id); }
  // A missing sound or one without a channel counts as not paused. The channel test matters
  // because Mix_Paused(-1) would give the number of all paused channels.
  static bool ChannelPaused(const TSoundWrp* s) { return s != nullptr && s->m_Channel >= 0 && Mix_Paused(s->m_Channel) != 0; }
};

// Each row calls one function through the game's dispatcher, then reads the manager.
TEST_F(ApiSoundTest, EachCallReachesItsManagerOperation) {
  struct Row {
    const char* name;
    std::vector<HostArg> args;
    std::function<void(const TScVariant&)> check;
  };
  // The rows run in order and build on each other: "fx", "wind" and "Chime" are each started by
  // one row, used by the following ones and stopped by a later one. Moving a row changes what the
  // next ones find.
  const std::vector<Row> rows = {
      {"PLAYSOUNDEFFECT", {"fx", kLong, 0.5f},
       [this](const TScVariant&) {
         ASSERT_NE(OneShot("fx"), nullptr);
         EXPECT_TRUE(OneShot("fx")->m_IsPlaying);
         EXPECT_EQ(OneShot("fx")->m_FileName.empty(), false);
       }},
      {"PAUSESOUNDEFFECT", {"fx"}, [this](const TScVariant&) { EXPECT_TRUE(ChannelPaused(OneShot("fx"))); }},
      {"RESUMESOUNDEFFECT", {"fx"}, [this](const TScVariant&) { EXPECT_FALSE(ChannelPaused(OneShot("fx"))); }},
      {"STOPSOUNDEFFECT", {"fx"},
       [this](const TScVariant&) {
         // A one-shot sound is looked for only after its ended channel has been handled; a stopped
         // loop, in the last row, is gone from the list before that.
         DispatchFinishedChannels();
         EXPECT_EQ(OneShot("fx"), nullptr);
       }},
      {"PLAYLOOPINGSOUNDEFFECT", {"wind", kLong, 0.5f, 0},
       [this](const TScVariant& res) {
         EXPECT_EQ(res.ts32, 0);
         ASSERT_NE(Loop("wind"), nullptr);
         EXPECT_TRUE(Loop("wind")->m_Loop);
         Step(30);
       }},
      {"GETLOOPINGSOUNDEFFECTVOLUME", {"wind"}, [this](const TScVariant& res) { EXPECT_FLOAT_EQ(res.tsingle, 0.5f); }},
      {"ISLOOPINGSOUNDEFFECTPLAYING", {"wind"}, [this](const TScVariant& res) { EXPECT_NE(res.tu8, 0); }},
      {"SETLOOPINGSOUNDEFFECTVOLUME", {"wind", 0.25f},
       [this](const TScVariant&) { EXPECT_FLOAT_EQ(Loop("wind")->m_CurrentVolume, 0.25f); }},
      {"PAUSELOOPINGSOUNDEFFECT", {"wind"},
       [this](const TScVariant&) {
         EXPECT_TRUE(ChannelPaused(Loop("wind")));
         // A paused loop stays registered but does not count as playing.
         EXPECT_FALSE(IsLoopingSoundEffectPlaying("wind"));
       }},
      {"RESUMELOOPINGSOUNDEFFECT", {"wind"},
       [this](const TScVariant&) {
         EXPECT_FALSE(ChannelPaused(Loop("wind")));
         EXPECT_TRUE(IsLoopingSoundEffectPlaying("wind"));
       }},
      {"GETLOOPINGSOUNDEFFECTVOLUME", {"never"}, [this](const TScVariant& res) { EXPECT_FLOAT_EQ(res.tsingle, -1.0f); }},
      {"ISLOOPINGSOUNDEFFECTPLAYING", {"never"}, [this](const TScVariant& res) { EXPECT_EQ(res.tu8, 0); }},
      {"PLAYSOUNDEVENT", {"Chime"}, [this](const TScVariant&) { EXPECT_NE(manager_->GetEvent("Chime"), nullptr); }},
      {"SETSOUNDEVENTVOLUME", {"Chime", 0.3f},
       [this](const TScVariant&) { EXPECT_FLOAT_EQ(manager_->GetEvent("Chime")->m_CurrentVolume, 0.3f); }},
      {"SETSOUNDEVENTVOLUMEWITHFADE", {"Chime", 0.1f, 100.0f},
       [this](const TScVariant&) {
         TSoundWrp* chime = manager_->GetEvent("Chime");
         // The fade goes from 0.3 to 0.1 over 100 ms, so straight after the call the volume is
         // still near 0.3. The step of 200 ms is twice the fade.
         EXPECT_GT(chime->m_CurrentVolume, 0.2f);  // the fade has not run yet
         Step(200);
         EXPECT_NEAR(chime->m_CurrentVolume, 0.1f, 0.01f);
       }},
      {"PAUSESOUNDEVENT", {"Chime"}, [this](const TScVariant&) { EXPECT_TRUE(ChannelPaused(manager_->GetEvent("Chime"))); }},
      {"RESUMESOUNDEVENT", {"Chime"}, [this](const TScVariant&) { EXPECT_FALSE(ChannelPaused(manager_->GetEvent("Chime"))); }},
      {"STOPSOUNDEVENTWITHFADE", {"Chime"},
       [this](const TScVariant&) {
         DispatchFinishedChannels();
         EXPECT_EQ(manager_->GetEvent("Chime"), nullptr);
       }},
      {"STOPLOOPINGSOUNDEFFECT", {"wind", 0},
       [this](const TScVariant&) {
         EXPECT_EQ(Loop("wind"), nullptr);
         DispatchFinishedChannels();
         // Nothing may be left on the mixer, so this also catches a channel leaked by an earlier
         // row.
         EXPECT_EQ(ChannelsPlaying(), 0);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TScVariant res = CallHost(row.name, row.args);
    row.check(res);
    // An ASSERT inside a check leaves only that lambda. Stopping here keeps the later rows from
    // dereferencing the sound that was not found.
    if (HasFatalFailure()) return;
  }
}

TEST_F(ApiSoundTest, StopSoundEventAndItsFadeFormAreTheSameStop) {
  for (const char* stop : {"STOPSOUNDEVENT", "STOPSOUNDEVENTWITHFADE"}) {
    SCOPED_TRACE(stop);
    CallHost("PLAYSOUNDEVENT", {"Chime"});
    TSoundWrp* chime = manager_->GetEvent("Chime");
    ASSERT_NE(chime, nullptr);
    // Copied before the stop, because the sound object may not be used after it.
    const int32_t channel = chime->m_Channel;
    CallHost(stop, {"Chime"});
    // Stopped at once, without stepping any fade.
    EXPECT_EQ(manager_->GetEvent("Chime"), nullptr);
    // Asks the mixer itself: the channel is silent, and the event not merely taken off the list.
    EXPECT_EQ(Mix_Playing(channel), 0);
    DispatchFinishedChannels();
  }
}

TEST_F(ApiSoundTest, LoopingSoundKeepResumeAndFadeOutUnderTheSameId) {
  // Twice while it plays: one sound, unchanged.
  PlayLoopingSoundEffect("rain", kLong, 0.5f, 0);
  Step(20);
  // Kept to tell the same object from a new one in the checks below.
  TSoundWrp* first = Loop("rain");
  ASSERT_NE(first, nullptr);
  CallHost("PLAYLOOPINGSOUNDEFFECT", {"rain", kLong, 0.9f, 0});
  EXPECT_EQ(Loop("rain"), first);
  // The 0.9 of the second call is ignored while the sound plays.
  EXPECT_FLOAT_EQ(first->m_CurrentVolume, 0.5f);
  EXPECT_EQ(ChannelsPlaying(), 1);

  // Paused, then played with a new volume: the same sound resumes, fading in to it.
  CallHost("PAUSELOOPINGSOUNDEFFECT", {"rain"});
  CallHost("PLAYLOOPINGSOUNDEFFECT", {"rain", kLong, 0.8f, 200});
  EXPECT_EQ(Loop("rain"), first);
  EXPECT_TRUE(first->m_IsPlaying);
  // The fade-in has just begun, so the volume is below its goal; the 300 ms step outlasts the 200
  // ms fade.
  EXPECT_LT(first->m_CurrentVolume, 0.8f);
  Step(300);
  EXPECT_NEAR(first->m_CurrentVolume, 0.8f, 0.01f);

  // Stopped with a fade, then started again at once: the old one fades on, unregistered.
  CallHost("STOPLOOPINGSOUNDEFFECT", {"rain", 2000});
  EXPECT_EQ(Loop("rain"), nullptr);
  CallHost("PLAYLOOPINGSOUNDEFFECT", {"rain", kLong, 0.5f, 0});
  ASSERT_NE(Loop("rain"), nullptr);
  EXPECT_NE(Loop("rain"), first);
  EXPECT_EQ(ChannelsPlaying(), 2);
  // A quarter of the 2000 ms fade-out: the old sound is quieter than 0.8 but still heard.
  Step(500);
  EXPECT_GT(first->m_CurrentVolume, 0.0f);
  EXPECT_LT(first->m_CurrentVolume, 0.8f);
  // With the 500 ms above this passes the end of the fade. The old sound may be gone now, so its
  // pointer is not read again.
  Step(2000);
  DispatchFinishedChannels();
  EXPECT_EQ(ChannelsPlaying(), 1);
}

TEST_F(ApiSoundTest, AScriptHoldsAtMost64LoopingSounds) {
  for (int i = 0; i < kMaxScriptLoopingSounds; ++i) {
    script_api::PlayLoopingSoundEffect("loop" + std::to_string(i), kShort, 0.1f, 0);
  }
  // The rest of the test only means something when the list is exactly full.
  ASSERT_EQ(manager_->m_loopingSounds.getCount(), kMaxScriptLoopingSounds);
  CallHost("PLAYLOOPINGSOUNDEFFECT", {"one-too-many", kShort, 0.1f, 0});
  EXPECT_EQ(Loop("one-too-many"), nullptr);
  EXPECT_EQ(manager_->m_loopingSounds.getCount(), kMaxScriptLoopingSounds);
  EXPECT_NE(Log().find("one-too-many"), std::string::npos) << Log();
  // A held id still resumes past the cap, and a freed place takes a new id.
  CallHost("PAUSELOOPINGSOUNDEFFECT", {"loop3"});
  CallHost("PLAYLOOPINGSOUNDEFFECT", {"loop3", kShort, 0.1f, 0});
  EXPECT_TRUE(IsLoopingSoundEffectPlaying("loop3"));
  // With a fade of 0 the place is free at once, so the next call can take it.
  CallHost("STOPLOOPINGSOUNDEFFECT", {"loop0", 0});
  CallHost("PLAYLOOPINGSOUNDEFFECT", {"one-too-many", kShort, 0.1f, 0});
  EXPECT_NE(Loop("one-too-many"), nullptr);
}

TEST_F(ApiSoundTest, ScriptNamedFilesStayInsideTheContent) {
  // The full path of a file that does exist in the content, which shows that the form of the name
  // decides and not where it leads.
  const std::string inside = (dir_ / "data/sfx/long.ogg");
  struct Case {
    std::string file;
    bool plays;
  };
  // Letter case and the kind of slash do not matter. A name with ".." is refused even where it
  // would resolve to the same file inside the content.
  const std::vector<Case> cases = {
      {kLong, true},
      {"DATA/SFX/LONG.OGG", true},
      {"\\data\\sfx\\long.ogg", true},  // the content root's own rooted form
      {inside, false},                  // a host path, even to a file of the content
      {"C:\\game\\data\\sfx\\long.ogg", false},
      {"\\\\server\\share\\long.ogg", false},
      {"..\\sfx\\long.ogg", false},
      {"data\\sfx\\..\\sfx\\long.ogg", false},
      {"data/../data/sfx/long.ogg", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // New ids for each case, so that a sound left from an earlier one cannot pass for this one's.
    const std::string oneShot = "shot" + std::to_string(n), loop = "loop" + std::to_string(n);
    ++n;
    CallHost("PLAYSOUNDEFFECT", {oneShot, c.file, 1.0f});
    const TScVariant res = CallHost("PLAYLOOPINGSOUNDEFFECT", {loop, c.file, 1.0f, 0});
    // The result is 0 whether the file plays or is refused, so only the lookups below tell the two
    // apart.
    EXPECT_EQ(res.ts32, 0);
    EXPECT_EQ(OneShot(oneShot) != nullptr, c.plays);
    EXPECT_EQ(Loop(loop) != nullptr, c.plays);
    if (!c.plays) {
      // The log grows over all the cases; searching for the message together with the file name
      // finds this case's own entry.
      EXPECT_NE(Log().find("refused sound file outside the game data: " + c.file), std::string::npos) << Log();
    }
  }
}

TEST(ApiSoundWithoutManager, CallsDoNothingAndGettersGiveNeutralValues) {
  // No fixture here: the calls must cope with a null manager by themselves.
  EngineSoundManager = nullptr;
  CallHost("PLAYSOUNDEFFECT", {"a", kLong, 1.0f});
  CallHost("STOPLOOPINGSOUNDEFFECT", {"a", 100});
  CallHost("SETSOUNDEVENTVOLUMEWITHFADE", {"a", 0.5f, 10.0f});
  EXPECT_EQ(CallHost("PLAYLOOPINGSOUNDEFFECT", {"a", kLong, 1.0f, 0}).ts32, 0);
  // The same -1 that an unknown id gives when there is a manager.
  EXPECT_FLOAT_EQ(CallHost("GETLOOPINGSOUNDEFFECTVOLUME", {"a"}).tsingle, -1.0f);
  EXPECT_EQ(CallHost("ISLOOPINGSOUNDEFFECTPLAYING", {"a"}).tu8, 0);
}

}  // namespace
