#pragma once
// One playing sound of the gameplay services and the animation that fades it:
// TSoundWrp (a sound with volume, looping, fades and start and stop callbacks) plays on
// the mixer channels of the sound output and registers itself there for its channel's
// end; TFadeSoundAnim ramps a sound's volume as an animation of the animation engine.
//
// Everything here runs on the main thread: the sound output runs the channel-finished
// callbacks there, so a sound's stop callback never runs on the mixer's thread.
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

enum ESoundType : uint8_t { ESoundWrp = 0, EMusicWrp = 1 };

using TSoundCallBack = std::function<void(TSoundWrp* sound)>;

class TSoundWrp : public TObject {
 public:
  // Loads the file (LoadSound), then Init.
  TSoundWrp(const std::string& fileName, float volume, bool loop);
  // Plays sample data loaded before (null: a sound without data, which plays nothing):
  // the sound gets a chunk of its own over that data, and keeps the data alive while it
  // lives, so that a file played again and again is read and decoded once.
  TSoundWrp(const std::string& fileName, std::shared_ptr<Mix_Chunk> data, float volume, bool loop);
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
  Mix_Chunk* m_Sound = nullptr;  // owned (its sample data too, unless m_SharedData holds it)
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

 private:
  // The loaded data m_Sound plays when it was made over shared data; released after the
  // chunk is freed.
  std::shared_ptr<Mix_Chunk> m_SharedData;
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
