#pragma once
// Sound output on SDL_mixer: the mixer device, sound files as mixer chunks, a ring of 30
// fire-and-forget sounds, the master volumes (music, stream, sample), one streamed music
// track with 750 ms fades, TSoundWrp (one sound with volume, looping, fades and a stop
// callback) and TFadeSoundAnim (the animation that ramps a sound's volume).
//
// Everything runs on the main thread except the mixer's channel-finished callback, which
// the mixer calls on its own audio thread when a channel ends by itself. That callback
// only records which channel ended; the sound objects are brought up to date, and their
// stop callbacks run, on the main thread: at once after a halt made by StopChannel, and
// at the next MusicPump (or DispatchFinishedChannels) for channels that ended by
// themselves. No mixer call is made from inside the mixer's callback.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/base_object.h"
#include "scene/animation/base_animation.h"

struct Mix_Chunk;
class TStringList;
class TSoundWrp;
class TFadeSoundAnim;

constexpr int32_t SoundChannelCount = 32;
constexpr int32_t SoundQueueSize = 30;
constexpr uint32_t MusicFadeMs = 750;

// --- unit state --------------------------------------------------------------------------
extern bool SoundEnabled;
extern TSoundWrp* ChannelSounds[SoundChannelCount];
extern float MusicMasterVolume;
extern float StreamMasterVolume;
extern float SampleMasterVolume;
extern bool MusicPlaying;
extern std::string CurrentMusicName;
extern bool MusicFadingOut;
extern std::string PendingMusicName;
extern uint32_t MusicStartTicks;
extern int32_t SoundQueueIndex;

// A mixer volume: the product of the volumes times 128, rounded half to even.
int32_t MixerVolume(float volume, float master);

// Opens the mixer (44,100 Hz, signed 16-bit stereo, 2,048-sample chunks, 32 channels)
// unless the driver word is "NULL" (any case), which keeps sound off.
void InitSound(const std::string& driver);
void EndSound();
// The chunk of a content file, or null (logged) when it cannot be loaded or sound is off.
Mix_Chunk* LoadSound(const std::string& fileName);
void CloseSound(Mix_Chunk* chunk);
void PlaySoundQueue(const std::string& fileName, float volume);
void EmptySoundQueue();
// Play on the first free channel at volume x the master; the channel, or -1.
int32_t PlaySoundVolume(Mix_Chunk* chunk, float volume);
int32_t PlaySoundLoop(Mix_Chunk* chunk, float volume);
int32_t PlayMusic(Mix_Chunk* chunk, float volume);
// Halts the channel; a sound object that played on it is completed at once (its stop
// callback runs before this returns).
void StopChannel(int32_t channel);
// Sets the channel to volume x the sample master volume; the previous mixer volume.
int32_t SetSoundVolume(int32_t channel, float volume);
void SetMusicVolume(int32_t channel, float volume);
void PauseSound(int32_t channel);
void ResumeSound(int32_t channel);
void SetMusicVolume(float volume);
float GetMusicVolume();
float GetStreamVolume();
void SetStreamVolume(float volume);
void SetSampleVolume(float volume);
float GetSampleVolume();
// Streamed music.
void PlayMusic(const std::string& fileName);
void PlayMusicFadeIn(const std::string& fileName, bool unused = false);
void StopMusic();
void StopMusicFadeOut();
void PauseMusic();
void ResumeMusic();
bool IsMusicPlaying();
std::string GetCurrentlyPlayingMusic();
// Once per frame: completes the channels that ended by themselves, and ends a music
// fade-out after 750 ms (fading in the track that waits).
void MusicPump();
// Completes the sound objects of the channels that have ended (main thread only).
void DispatchFinishedChannels();
// The callback handed to the mixer: records the channel as ended.
void OnChannelFinishedCallBack(int channel);

// --- TSoundWrp ---------------------------------------------------------------------------

enum ESoundType : uint8_t { ESoundWrp = 0, EMusicWrp = 1 };

using TSoundCallBack = std::function<void(TSoundWrp* sound)>;

class TSoundWrp : public TObject {
 public:
  // Loads the file (LoadSound), then Init.
  TSoundWrp(const std::string& fileName, float volume, bool loop);
  // Halts a sound that still plays (without its stop callback), detaches and frees the
  // fader, frees the chunk.
  ~TSoundWrp() override;
  TSoundWrp(const TSoundWrp&) = delete;
  TSoundWrp& operator=(const TSoundWrp&) = delete;

  // Fields to their defaults; creates the fader (target 1, fading up, duration 0).
  void Init(Mix_Chunk* chunk, bool loop, float volume);

  virtual void SetCurrentVolume(float volume);
  virtual void PlaySound();
  virtual void PlaySound(float volume);
  virtual void StopSound();
  virtual void FadeInSound(float durationMs, float startVolume);
  virtual void FadeOutSound(float durationMs, float targetVolume);

  void PauseSound();
  void ResumeSound();
  void FadeTo(float targetVolume, float durationMs);
  void SetSoundChannel(int32_t channel);
  // The channel has finished: forget it, then the stop callback.
  void OnSoundComplete();
  void SetOnStopSoundCallBackFunction(TSoundCallBack callBack) { m_OnStopSoundCallBackFunction = std::move(callBack); }
  void SetOnStartSoundCallBackFunction(TSoundCallBack callBack) { m_OnStartSoundCallBackFunction = std::move(callBack); }
  void DumpDebug(TStringList* list);

  ESoundType m_SoundType = ESoundWrp;
  bool m_preloadedSound = false;
  std::string m_soundID;
  std::string m_FileName;
  Mix_Chunk* m_Sound = nullptr;  // owned
  int32_t m_Channel = -1;
  float m_PlayVolume = 0.0f;
  float m_CurrentVolume = 0.0f;
  bool m_Loop = false;
  bool m_IsPlaying = false;
  std::unique_ptr<TFadeSoundAnim> m_SoundFader;
  TSoundCallBack m_OnStartSoundCallBackFunction;
  TSoundCallBack m_OnStopSoundCallBackFunction;
  bool m_globalPause = false;
  bool m_soundManagerCleanup = false;

 protected:
  // For classes that load their own data.
  TSoundWrp() = default;
};

// Ramps a sound's volume linearly; a fade-down with StopSoundOnStop stops the sound
// when it ends.
class TFadeSoundAnim : public TBaseAnimation {
 public:
  TFadeSoundAnim(TSoundWrp* sound, float targetVolume, bool fadingUp, float durationMs);
  // While it still has a sound, leaves the sound at the target volume.
  ~TFadeSoundAnim() override;

  bool Run(float dt) override;
  std::unique_ptr<TBaseAnimation> Clone() const override;
  void OnStartAnimation() override { Reset(); }
  void Reset();
  // The stop listener: stops the sound at the end of a fade-down that should stop it.
  void OnStop();
  void DumpDebug(TStringList* list);

  TSoundWrp* m_Sound;  // not owned
  float m_StartingVolume = 0.0f;
  float m_TargetVolume;
  bool m_IsFadingUp;
  float m_Duration;
  float m_TimeLeft = 0.0f;
  float m_DeltaVolumePerSec = 0.0f;
  bool m_StopSoundOnStop = true;

 protected:
  TFadeSoundAnim(const TFadeSoundAnim& source);

 private:
  TBaseAnimationListener* m_StopListener = nullptr;  // held by the listener table
};
