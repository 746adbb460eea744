/*
 * Exercises sound playback through SDL_mixer: volume arithmetic, fades, the end of channels, the
 * one-shot ring and music tracks. Most tests run on a fixture that puts its own engine, animation
 * engine and clean-up manager into the globals the sound code reads. Time moves in two ways: a
 * sound's fade advances when a test updates the animation engine, while the mixer plays in real
 * time, so a test that needs a sound to end waits for its channel. Such an end reaches the sound's
 * state and its stop callback later, when MusicPump runs or the channel is given to another sound.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "core/app_main.h"
#include "core/game_engine.h"
#include "platform/os/content_path.h"
#include "platform/sound.h"
#include "platform/utilities.h"
#include "scene/animation/animation_engine.h"
#include "services/sound_manager.h"
#include "services/sound_wrp.h"
#include "sound_test_support.h"
#include "test_support.h"

namespace {

// Sounds that a test body holds as locals are destroyed before TearDown runs, so they go while the
// mixer is open and the globals still point at live objects.
class SoundOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallLayerCallbacks();
    savedEngine_ = GameEngine;
    GameEngine = &engine_;
    ActiveAnimationEngine = &animations_;
    ActiveCleanUpManager = &cleanUp_;
    SampleMasterVolume = 1.0f;
    MusicMasterVolume = 1.0f;
    // A fatal failure in here makes gtest skip the test body, but TearDown still runs, so it has
    // to cope with a mixer that did not open.
    ASSERT_NO_FATAL_FAILURE(OpenMixerWithTestSounds(dir_));
  }
  void TearDown() override {
    // Sound ends first, while the engine globals still point at the fixture's objects; they are
    // cleared only after the animations and the queued deletions are done.
    EndSound();
    animations_.PrepDestroy();
    cleanUp_.Update();
    GameEngine = savedEngine_;
    ActiveAnimationEngine = nullptr;
    ActiveCleanUpManager = nullptr;
    SetContentRoot("");
    // The master volumes are globals that tests change, so they go back to full for whatever test
    // runs next.
    SampleMasterVolume = 1.0f;
    MusicMasterVolume = 1.0f;
  }
  // Steps the animation engine until the fader has finished (at most `frames` frames).
  void StepFrames(int frames, float dt) {
    // Runs exactly `frames` updates of dt milliseconds, whether or not a fade has ended. A dt of 0
    // lets a newly started fader enter the engine without moving it.
    for (int i = 0; i < frames; ++i) animations_.Update(dt);
  }

  // Declared first and so destroyed last: the directory with the sound files outlives the engines
  // that follow.
  TempDir dir_;
  TGameEngine engine_;
  TAnimationEngine animations_;
  TCleanUpManager cleanUp_;
  TGameEngine* savedEngine_ = nullptr;
};

TEST(SoundOutputOffTest, NullDriverKeepsSoundOff) {
  // The mixed case shows that the driver name is matched without regard to case.
  InitSound("nUlL");
  EXPECT_FALSE(SoundEnabled);
  EXPECT_EQ(LoadSound("anything.wav"), nullptr);
  SetMusicVolume(0.5f);
  SetStreamVolume(0.5f);
  SetSampleVolume(0.3f);
  // With sound off the music and stream volumes read 0 although 0.5 was just set, while the sample
  // volume keeps its 0.3.
  EXPECT_EQ(GetMusicVolume(), 0.0f);
  EXPECT_EQ(GetStreamVolume(), 0.0f);
  EXPECT_EQ(GetSampleVolume(), 0.3f);
  TSoundWrp sound("anything.wav", 1.0f, false);
  sound.PlaySound();  // no chunk: nothing
  EXPECT_EQ(sound.m_Channel, -1);
  // There is no fixture here to restore the volumes, so the test puts them back by hand for the
  // tests after it.
  SetSampleVolume(1.0f);
  SetMusicVolume(1.0f);
  SetStreamVolume(1.0f);
}

TEST(SoundOutputOffTest, MixerVolumeRoundsHalvesToEven) {
  EXPECT_EQ(MixerVolume(0.5f, 1.0f), 64);
  EXPECT_EQ(MixerVolume(1.0f, 0.25f), 32);
  EXPECT_EQ(MixerVolume(1.0f, 1.0f), 128);
  // Dividing by 128 is exact in binary, so the product is a true half. Adding 0.5 and truncating
  // would give 1, 2 and 3 for these three rows instead of 0, 2 and 2.
  EXPECT_EQ(MixerVolume(0.5f / 128, 1.0f), 0);  // 0.5 -> 0
  EXPECT_EQ(MixerVolume(1.5f / 128, 1.0f), 2);  // 1.5 -> 2
  EXPECT_EQ(MixerVolume(2.5f / 128, 1.0f), 2);  // 2.5 -> 2
}

// Volumes from outside (a settings file, a script) may be anything: the mixer's volume is
// held to 0..128 and never comes from an out-of-range conversion.
TEST(SoundOutputOffTest, MixerVolumeStaysInTheMixersRange) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each row reaches a limit in its own way: 21474836 x 128 is above the largest int32_t, 3.4e38
  // squared overflows a float to infinity, 1.01 gives 129 after rounding, and infinity times 0 is
  // NaN. NaN compares false with everything, so limits alone need not catch it; it has to end as
  // 0.
  const struct {
    float volume, master;
    int32_t mixer;
  } rows[] = {
      {21474836.0f, 1.0f, 128}, {1.0f, 1000000.0f, 128}, {3.4e38f, 3.4e38f, 128}, {inf, 1.0f, 128},
      {1.01f, 1.0f, 128},       {-1.0f, 1.0f, 0},        {-21474836.0f, 1.0f, 0}, {-inf, 1.0f, 0},
      {1.0f, -0.5f, 0},         {nan, 1.0f, 0},          {1.0f, nan, 0},          {inf, 0.0f, 0},
  };
  for (const auto& row : rows)
    EXPECT_EQ(MixerVolume(row.volume, row.master), row.mixer) << row.volume << " x " << row.master;
}

TEST_F(SoundOutputTest, PlayedVolumeIsProductOfVolumesTimes128) {
  TSoundWrp sound("long.wav", 0.5f, true);
  ASSERT_NE(sound.m_Sound, nullptr);
  sound.PlaySound();
  ASSERT_NE(sound.m_Channel, -1);
  // A volume of -1 only asks for the channel's volume. Here it is 0.5 x 1.0 x 128 = 64.
  EXPECT_EQ(Mix_Volume(sound.m_Channel, -1), 64);
  EXPECT_EQ(ChannelFinishedOwner(sound.m_Channel), &sound);
  EXPECT_TRUE(sound.m_IsPlaying);
  EXPECT_GE(MaxChannelsInUse, 1);

  // The master is assigned directly here, not through SetSampleVolume, so it is SetCurrentVolume
  // that carries it to the channel: 1.0 x 0.25 x 128 = 32.
  SampleMasterVolume = 0.25f;
  sound.SetCurrentVolume(1.0f);
  EXPECT_EQ(Mix_Volume(sound.m_Channel, -1), 32);
  sound.SetCurrentVolume(3.0f);  // clamped to 1
  EXPECT_EQ(sound.m_CurrentVolume, 1.0f);

  // The sound manager passes a new master volume on to its sounds.
  engine_.m_SoundManager = std::make_unique<TSoundManager>();
  TSoundManager& manager = *engine_.m_SoundManager;
  manager.m_loopingSounds.setValue("loop", &sound);
  SetSampleVolume(1.0f);
  // A new master changes only what the mixer gets; the sound's own volume stays as it was.
  EXPECT_EQ(sound.m_CurrentVolume, 1.0f);
  EXPECT_EQ(Mix_Volume(sound.m_Channel, -1), 128);
  // The sound is a local object, so it leaves the manager's list before the manager is destroyed,
  // which could otherwise try to free it.
  manager.m_loopingSounds.remove("loop");
  engine_.m_SoundManager.reset();
}

TEST_F(SoundOutputTest, LosingFocusEndsRunningFadesSilent) {
  TGameEngine engine;
  engine.m_AnimationEngine = std::make_unique<TAnimationEngine>();
  ActiveAnimationEngine = engine.m_AnimationEngine.get();
  GameEngine = &engine;
  // FloorFaderVolume takes no argument and finds the running fades through the global engine, so
  // this test publishes an engine that owns its animation engine.
  GameEnginePublished = true;
  {
    // The inner block ends the sounds and their faders while the animation engine they are
    // registered with still exists.
    TSoundWrp fading("long.wav", 1.0f, true);
    TSoundWrp steady("long.wav", 1.0f, true);
    fading.PlaySound();
    steady.PlaySound();
    fading.FadeInSound(1000, 0.0f);
    engine.m_AnimationEngine->Update(0);  // the fader enters the engine
    engine.m_AnimationEngine->Update(100);
    EXPECT_NEAR(fading.m_CurrentVolume, 0.1f, 1e-5);
    // 1000 ms less the 100 already run and one step of 16 leaves 884. The fade alone would stand
    // at 0.116 by then, so the 0 checked below is set on top of the step.
    FloorFaderVolume();
    // One 16 ms step of every fade, then its sound is silent; other sounds keep theirs.
    EXPECT_NEAR(fading.m_SoundFader->m_TimeLeft, 884.0f, 1e-3);
    EXPECT_EQ(fading.m_CurrentVolume, 0.0f);
    EXPECT_EQ(steady.m_CurrentVolume, 1.0f);
  }
  engine.m_AnimationEngine->PrepDestroy();
  // The globals return to the fixture's objects before the local engine dies at the end of the
  // test.
  GameEnginePublished = false;
  GameEngine = &engine_;
  ActiveAnimationEngine = &animations_;
}

TEST_F(SoundOutputTest, NoFreeChannelReturnsMinusOneAndChangesNoVolume) {
  Mix_Chunk* chunk = LoadSound("long.wav");
  ASSERT_NE(chunk, nullptr);
  for (int i = 0; i < SoundChannelCount; ++i) ASSERT_EQ(PlaySoundLoop(chunk, 0.5f), i);
  // SDL_mixer takes channel -1 as all channels. Setting a volume on the failed result would
  // therefore raise every playing channel to 128, which the loop below would show.
  EXPECT_EQ(PlaySoundVolume(chunk, 1.0f), -1);
  for (int i = 0; i < SoundChannelCount; ++i) EXPECT_EQ(Mix_Volume(i, -1), 64);
  // Halts all channels, so none is still reading the chunk when it is closed.
  Mix_HaltChannel(-1);
  CloseSound(chunk);
}

TEST_F(SoundOutputTest, FadeOutToZeroFiresStopCallbackOnMainThread) {
  TSoundWrp sound("long.wav", 1.0f, true);
  std::vector<std::thread::id> stops;
  sound.SetOnStopSoundCallBackFunction([&stops](TSoundWrp*) { stops.push_back(std::this_thread::get_id()); });
  sound.PlaySound();
  // Kept apart because the sound's own m_Channel goes back to -1 when it stops, and the channel is
  // examined after that.
  const int32_t channel = sound.m_Channel;
  ASSERT_NE(channel, -1);
  sound.FadeOutSound(100, 0.0f);
  StepFrames(1, 0);  // the fader enters the engine
  StepFrames(1, 50);
  EXPECT_NEAR(sound.m_CurrentVolume, 0.5f, 1e-5);
  EXPECT_EQ(Mix_Volume(channel, -1), 64);
  // A second fade-out to a stop does not restart the first.
  sound.FadeOutSound(2000, 0.0f);
  EXPECT_EQ(sound.m_SoundFader->m_Duration, 100.0f);
  EXPECT_TRUE(stops.empty());
  // The second half of the 100 ms brings the volume to 0, and the stop happens inside this update,
  // without a pump.
  StepFrames(1, 50);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0], std::this_thread::get_id());
  EXPECT_EQ(sound.m_Channel, -1);
  EXPECT_FALSE(sound.m_IsPlaying);
  EXPECT_EQ(ChannelFinishedOwner(channel), nullptr);
  EXPECT_EQ(Mix_Playing(channel), 0);
  // Further frames must not report the same stop again.
  StepFrames(3, 50);
  EXPECT_EQ(stops.size(), 1u);
}

TEST_F(SoundOutputTest, FadeOutOfZeroStopsAtOnceAndFadeToKeepsPlaying) {
  TSoundWrp sound("long.wav", 1.0f, true);
  int stops = 0;
  sound.SetOnStopSoundCallBackFunction([&stops](TSoundWrp*) { ++stops; });
  sound.PlaySound();
  // With no duration the stop and its callback happen inside the call; no frame is stepped.
  sound.FadeOutSound(0, 0.0f);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(sound.m_Channel, -1);

  sound.PlaySound();
  sound.FadeTo(0.25f, 100);
  // Five frames of 40 ms go well past the 100 ms fade, so the volume must rest exactly on its
  // target and not run beyond it.
  StepFrames(5, 40);
  EXPECT_EQ(stops, 1);
  EXPECT_NE(sound.m_Channel, -1);
  EXPECT_EQ(sound.m_CurrentVolume, 0.25f);
  EXPECT_EQ(Mix_Volume(sound.m_Channel, -1), 32);
  EXPECT_FALSE(sound.m_SoundFader->IsRunning());

  // A fade-in from 0 climbs back to the play volume.
  sound.FadeInSound(100, 0.0f);
  // The goal is the play volume of 1.0, not the 0.25 left by the last fade: halfway gives 0.5,
  // where a climb to 0.25 would give 0.125.
  StepFrames(1, 0);
  StepFrames(1, 50);
  EXPECT_NEAR(sound.m_CurrentVolume, 0.5f, 1e-5);
  StepFrames(2, 50);
  EXPECT_EQ(sound.m_CurrentVolume, 1.0f);
  EXPECT_NE(sound.m_Channel, -1);
}

TEST_F(SoundOutputTest, ChannelEndingByItselfIsCompletedAtTheNextPumpOnTheMainThread) {
  engine_.m_SoundManager = std::make_unique<TSoundManager>();
  TSoundManager& manager = *engine_.m_SoundManager;
  // Allocated with new because the sound manager passes it to the clean-up manager, which deletes
  // it.
  auto* sound = new TSoundWrp("short.wav", 1.0f, false);
  sound->m_soundID = "Beep";
  std::thread::id stopThread;
  // The key differs from the sound's ID in case, and the entry must still be gone after the stop.
  manager.m_oneShotSounds.setValue("beep", sound);
  sound->SetOnStopSoundCallBackFunction([&](TSoundWrp* s) {
    stopThread = std::this_thread::get_id();
    manager.OnOneShotStop(s);
  });
  sound->PlaySound();
  ASSERT_NE(sound->m_Channel, -1);
  const int32_t channel = sound->m_Channel;
  // Wait for the mixer to finish the 10 ms sound.
  ASSERT_TRUE(WaitForChannelEnd(channel));
  // Nothing has changed the sound's state from the mixer's thread.
  EXPECT_EQ(sound->m_Channel, channel);
  EXPECT_EQ(manager.m_oneShotSounds.getCount(), 1);
  MusicPump();
  EXPECT_EQ(stopThread, std::this_thread::get_id());
  EXPECT_EQ(ChannelFinishedOwner(channel), nullptr);
  EXPECT_EQ(manager.m_oneShotSounds.getCount(), 0);
  // The stop runs inside the sound's own callback, so the sound is only queued here and is still
  // alive until the next clean-up.
  EXPECT_EQ(cleanUp_.PendingCount(), 1u);
  cleanUp_.Update();  // frees the sound
  engine_.m_SoundManager.reset();
}

// Counts its frees.
class CountedSound : public TSoundWrp {
 public:
  CountedSound(const std::string& fileName, int& freed) : TSoundWrp(fileName, 1.0f, false), freed_(freed) {}
  ~CountedSound() override { ++freed_; }

 private:
  // Refers to the test's counter, which must outlive the sound because the destructor writes to
  // it.
  int& freed_;
};

TEST_F(SoundOutputTest, WithoutACleanUpManagerAFinishedSoundIsFreedAtOnce) {
  // With nobody to queue the sound for, the manager's stop handlers delete it inside its own
  // callback. Code that fires the callback must therefore not touch the sound afterwards.
  ActiveCleanUpManager = nullptr;
  TSoundManager manager;
  int freed = 0;
  // A one-shot that ends by itself, and a loop stopped from outside.
  auto* shot = new CountedSound("short.wav", freed);
  shot->m_soundID = "Shot";
  manager.m_oneShotSounds.setValue("Shot", shot);
  shot->SetOnStopSoundCallBackFunction([&manager](TSoundWrp* s) { manager.OnOneShotStop(s); });
  shot->PlaySound();
  const int32_t channel = shot->m_Channel;
  ASSERT_NE(channel, -1);
  ASSERT_TRUE(WaitForChannelEnd(channel));
  MusicPump();
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(manager.m_oneShotSounds.getCount(), 0);

  auto* loop = new CountedSound("long.wav", freed);
  loop->m_soundID = "Loop";
  loop->m_Loop = true;
  manager.m_loopingSounds.setValue("Loop", loop);
  loop->SetOnStopSoundCallBackFunction([&manager](TSoundWrp* s) { manager.OnLoopStop(s); });
  loop->PlaySound();
  loop->StopSound();  // freed inside: not touched again
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(manager.m_loopingSounds.getCount(), 0);
}

TEST_F(SoundOutputTest, ReplayOnAChannelWhoseEndIsStillPendingCompletesTheOldSound) {
  TSoundWrp first("short.wav", 1.0f, false);
  int firstStops = 0;
  first.SetOnStopSoundCallBackFunction([&firstStops](TSoundWrp*) { ++firstStops; });
  first.PlaySound();
  const int32_t channel = first.m_Channel;
  ASSERT_TRUE(WaitForChannelEnd(channel));
  // The mixer hands the same channel to the next sound before any pump ran.
  TSoundWrp second("long.wav", 1.0f, true);
  second.PlaySound();
  ASSERT_EQ(second.m_Channel, channel);
  // The first sound's pending end was completed inside second.PlaySound(), before the channel got
  // its new owner.
  EXPECT_EQ(firstStops, 1);
  EXPECT_EQ(first.m_Channel, -1);
  EXPECT_EQ(ChannelFinishedOwner(channel), &second);
  // The old end must be used up by now; if the pump still acted on it, it would stop the second
  // sound.
  MusicPump();
  EXPECT_EQ(ChannelFinishedOwner(channel), &second);
  EXPECT_TRUE(second.m_IsPlaying);
}

TEST_F(SoundOutputTest, SoundFreedWhilePlayingIsHaltedFirst) {
  auto* sound = new TSoundWrp("long.wav", 1.0f, true);
  int stops = 0;
  sound->SetOnStopSoundCallBackFunction([&stops](TSoundWrp*) { ++stops; });
  sound->PlaySound();
  const int32_t channel = sound->m_Channel;
  ASSERT_NE(channel, -1);
  delete sound;
  EXPECT_EQ(Mix_Playing(channel), 0);
  EXPECT_EQ(ChannelFinishedOwner(channel), nullptr);
  MusicPump();
  // Deleting a sound halts its channel but does not fire the stop callback, neither at once nor at
  // a later pump.
  EXPECT_EQ(stops, 0);
  // The channel is free for the next sound.
  TSoundWrp next("long.wav", 1.0f, true);
  next.PlaySound();
  EXPECT_EQ(ChannelFinishedOwner(next.m_Channel), &next);
}

TEST_F(SoundOutputTest, FaderFreedWhileDrivingLeavesTheTargetVolume) {
  TSoundWrp sound("long.wav", 1.0f, true);
  sound.PlaySound();
  auto* fader = new TFadeSoundAnim(&sound, 0.25f, false, 1000);
  fader->m_StopSoundOnStop = false;
  fader->StartAnimation();
  animations_.Update(0);
  animations_.Update(100);
  // A tenth of the way from 1.0 to 0.25: 1.0 - 0.75 x 0.1 = 0.925.
  EXPECT_NEAR(sound.m_CurrentVolume, 0.925f, 1e-5);
  delete fader;
  EXPECT_EQ(sound.m_CurrentVolume, 0.25f);
  EXPECT_EQ(Mix_Volume(sound.m_Channel, -1), 32);
  // The deleted fader must have left the engine, or this update would call into freed memory. Only
  // the sound's own fader may remain in the list.
  animations_.Update(100);
  EXPECT_TRUE(animations_.Animations().empty() || animations_.Animations()[0] == sound.m_SoundFader.get());
}

TEST_F(SoundOutputTest, ClonedFaderStopsItsOwnSoundAfterTheSourceIsGone) {
  TSoundWrp sound("long.wav", 1.0f, true);
  sound.PlaySound();
  auto* source = new TFadeSoundAnim(&sound, 0.0f, false, 100);
  std::unique_ptr<TBaseAnimation> clone(source->Clone());
  delete source;
  EXPECT_NE(sound.m_Channel, -1);
  // The one listener must belong to the clone; one still bound to the source would now refer to a
  // deleted object.
  EXPECT_EQ(clone->GetNumOnStopAnimationListener(), 1);
  clone->StartAnimation();
  clone->StopAnimation();  // the clone's own stop listener ends the fade-down
  EXPECT_EQ(sound.m_Channel, -1);
}

TEST_F(SoundOutputTest, OneShotRingStartsAtSlotOne) {
  PlaySoundQueue("short.wav", 1.0f);
  EXPECT_EQ(SoundQueueIndex, 1);
  // The index moves on before a slot is used, so the first play lands on 1. With 29 more it
  // reaches 30 and wraps to 0: the ring has 30 slots.
  for (int i = 0; i < 29; ++i) PlaySoundQueue("short.wav", 1.0f);
  EXPECT_EQ(SoundQueueIndex, 0);
  PlaySoundQueue("short.wav", 1.0f);
  EXPECT_EQ(SoundQueueIndex, 1);
  EmptySoundQueue();
  EXPECT_EQ(SoundQueueIndex, 0);
}

class MusicTest : public SoundOutputTest {
 protected:
  void SetUp() override {
    SoundOutputTest::SetUp();
    // Needs ffmpeg with libvorbis on the path. b.ogg is a copy of a.ogg, so the two tracks differ
    // only in name, and && makes a failed encoding fail the whole command.
    const std::string command = "ffmpeg -loglevel error -y -i '" + (dir_ / "long.wav") + "' -c:a libvorbis '" +
                                (dir_ / "a.ogg") + "' && cp '" + (dir_ / "a.ogg") + "' '" + (dir_ / "b.ogg") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    WriteWholeFile(dir_ / "bad.ogg", "this is not an ogg stream at all");
  }
};

TEST_F(MusicTest, PlayMusicKeepsTheSameTrackAndRefusesBadFiles) {
  PlayMusic("a.ogg");
  ASSERT_TRUE(IsMusicPlaying());
  EXPECT_EQ(GetCurrentlyPlayingMusic(), "a.ogg");
  EXPECT_NE(Mix_PlayingMusic(), 0);
  const uint32_t started = MusicStartTicks;
  // Lets the millisecond clock move on, so that a restart would show as a different start time.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  PlayMusic("a.ogg");
  EXPECT_EQ(MusicStartTicks, started);  // not restarted

  PlayMusic("bad.ogg");
  EXPECT_FALSE(IsMusicPlaying());
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  // The name of the requested track is recorded even when it cannot be played, and the track
  // before it has stopped.
  EXPECT_EQ(GetCurrentlyPlayingMusic(), "bad.ogg");
  PlayMusic("missing.ogg");
  EXPECT_FALSE(IsMusicPlaying());
  EXPECT_EQ(GetCurrentlyPlayingMusic(), "missing.ogg");
}

TEST_F(MusicTest, FadeInWhilePlayingFadesOutThenInAfter750Ms) {
  PlayMusic("a.ogg");
  ASSERT_TRUE(IsMusicPlaying());
  PlayMusicFadeIn("b.ogg");
  // Between the tracks no name is current: the old one is fading out and the new one waits in
  // PendingMusicName until a pump finds the fade over.
  EXPECT_EQ(GetCurrentlyPlayingMusic(), "");
  EXPECT_TRUE(MusicFadingOut);
  EXPECT_EQ(PendingMusicName, "b.ogg");
  EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_OUT);
  MusicPump();  // too early: nothing changes
  EXPECT_TRUE(MusicFadingOut);
  // The fade runs in real time, so the test sleeps through it with 50 ms to spare.
  std::this_thread::sleep_for(std::chrono::milliseconds(MusicFadeMs + 50));
  MusicPump();
  EXPECT_FALSE(MusicFadingOut);
  EXPECT_TRUE(IsMusicPlaying());
  EXPECT_EQ(GetCurrentlyPlayingMusic(), "b.ogg");
  EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_IN);
  StopMusicFadeOut();
  EXPECT_EQ(GetCurrentlyPlayingMusic(), "");
  StopMusic();
  EXPECT_FALSE(IsMusicPlaying());
}

}  // namespace
