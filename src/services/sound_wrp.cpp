/*
 * Plays one sound through the SDL mixer, holding its chunk and at most one channel at a time, and
 * changes its volume over time with a fader animation. PlaySound takes a channel and registers
 * OnSoundComplete on it; when that runs, the sound goes back to idle and is handed to the stop
 * callback. The fader works on the sound from outside: each step goes through SetCurrentVolume,
 * and the end of a fade-out calls StopSound. Since sound and fader point at each other, the
 * fader's pointer is cut before the sound goes away.
 */
#include "services/sound_wrp.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>

#include "platform/logger.h"
#include "platform/os/string_list.h"
#include "platform/sound.h"

namespace {

std::string Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// True is written as -1, not 1.
std::string BoolText(bool value) { return value ? "-1" : "0"; }

// A chunk of its own over another chunk's sample data: freeing it leaves the data alone
// (the mixer frees the samples only of a chunk that allocated them). Null while the mixer
// is closed.
Mix_Chunk* ChunkOverData(const Mix_Chunk& data) {
  if (!SoundEnabled) return nullptr;
  Mix_Chunk* chunk = Mix_QuickLoad_RAW(data.abuf, data.alen);
  // Mix_QuickLoad_RAW gives a new chunk full volume, so the volume of the source chunk is carried
  // over.
  if (chunk != nullptr) chunk->volume = data.volume;
  return chunk;
}

}  // namespace

TSoundWrp::TSoundWrp(const std::string& fileName, float volume, bool loop) : m_FileName(fileName) {
  Init(LoadSound(fileName), loop, volume);
}

// m_SharedData keeps the samples alive for as long as this sound exists, since its own chunk only
// points into them. With null data m_Sound stays null, and playing and fading then do nothing.
TSoundWrp::TSoundWrp(const std::string& fileName, std::shared_ptr<Mix_Chunk> data, float volume, bool loop)
    : m_FileName(fileName), m_SharedData(std::move(data)) {
  Init(m_SharedData != nullptr ? ChunkOverData(*m_SharedData) : nullptr, loop, volume);
}

TSoundWrp::~TSoundWrp() {
  if (m_Channel >= 0 && m_Channel < SoundChannelCount) {
    // Halted without its stop callback: the object is going away.
    ClearChannelFinishedCallBack(m_Channel, this);
    HaltChannel(m_Channel);
    m_Channel = -1;
  }
  // The callback captures this object, so a registration left on any channel would call into freed
  // memory.
  for (int32_t channel = 0; channel < SoundChannelCount; ++channel) ClearChannelFinishedCallBack(channel, this);
  if (m_SoundFader) {
    // With a null sound the fader's destructor neither sets a volume nor stops a sound that is
    // already half torn down.
    m_SoundFader->m_Sound = nullptr;
    m_SoundFader.reset();
  }
  CloseSound(m_Sound);
  m_Sound = nullptr;
}

void TSoundWrp::Init(Mix_Chunk* chunk, bool loop, float volume) {
  m_SoundType = ESoundWrp;
  m_preloadedSound = false;
  m_Sound = chunk;
  m_Channel = -1;
  m_PlayVolume = volume;
  m_CurrentVolume = 0.0f;
  m_Loop = loop;
  m_IsPlaying = false;
  // One idle fader is made here and reused for every fade; the fade methods use it without a null
  // check.
  m_SoundFader = std::make_unique<TFadeSoundAnim>(this, 1.0f, true, 0.0f);
  m_globalPause = false;
  m_soundManagerCleanup = false;
}

// Limits the volume to 0..1, so 1.4 becomes 1.0. Without a channel the call has no effect: the
// value is not kept for the next play, which uses m_PlayVolume or the volume passed to it.
void TSoundWrp::SetCurrentVolume(float volume) {
  if (m_Sound == nullptr) return;
  volume = std::clamp(volume, 0.0f, 1.0f);
  if (m_Channel != -1) {
    SetSoundVolume(m_Channel, volume);
    m_CurrentVolume = volume;
  }
}

void TSoundWrp::PlaySound() { PlaySound(m_PlayVolume); }

void TSoundWrp::PlaySound(float volume) {
  if (m_Sound == nullptr) return;
  if (m_Channel != -1) StopSound();
  m_Channel = m_Loop ? PlaySoundLoop(m_Sound, volume) : PlaySoundVolume(m_Sound, volume);
  if (m_Channel != -1) {
    // Counted after the play has begun, so the number, and the peak kept in MaxChannelsInUse,
    // includes this sound.
    const int32_t inUse = ChannelsPlaying();
    LogStatus("SoundWrp:Playing: " + m_soundID + " Channel:" + std::to_string(m_Channel), "SoundWrp:PlaySound");
    LogStatus("SoundWrp:ChannelsInUse: " + std::to_string(inUse), "SoundWrp:PlaySound");
    m_CurrentVolume = volume;
    m_IsPlaying = true;
    SetSoundChannel(m_Channel);
    if (m_OnStartSoundCallBackFunction) m_OnStartSoundCallBackFunction(this);
    MaxChannelsInUse = std::max(MaxChannelsInUse, inUse);
  } else {
    LogWarning("SoundWrp cannot play:" + m_soundID, "SoundWrp:PlaySound");
  }
}

// The channel is kept, so a paused sound has m_IsPlaying false but m_Channel set; both fields are
// needed to tell it from an ended one.
void TSoundWrp::PauseSound() {
  if (m_Channel == -1) return;
  ::PauseSound(m_Channel);
  m_IsPlaying = false;
}

void TSoundWrp::ResumeSound() {
  if (m_Channel == -1) return;
  ::ResumeSound(m_Channel);
  m_IsPlaying = true;
}

// Only asks for the stop: m_Channel and m_IsPlaying are reset in OnSoundComplete, which also
// informs the owner.
void TSoundWrp::StopSound() {
  if (m_Channel == -1) return;
  m_CurrentVolume = 0.0f;
  StopChannel(m_Channel);
}

void TSoundWrp::FadeInSound(float durationMs, float startVolume) {
  if (m_Sound == nullptr) return;
  // A negative start volume means the fade goes on from the volume the sound has now.
  if (startVolume < 0.0f) {
    startVolume = m_CurrentVolume;
  } else {
    m_CurrentVolume = startVolume;
  }
  if (m_IsPlaying) {
    SetCurrentVolume(startVolume);
    if (m_SoundFader->IsRunning()) {
      m_SoundFader->m_IsFadingUp = true;  // its stop must not stop the sound
      m_SoundFader->StopAnimation();
    }
  } else {
    PlaySound();
  }
  // Besides giving the direction, this keeps OnStop from ending the sound when an earlier fade-out
  // has left m_StopSoundOnStop set.
  m_SoundFader->m_IsFadingUp = true;
  m_SoundFader->m_StartingVolume = startVolume;
  m_SoundFader->m_TargetVolume = m_PlayVolume;
  m_SoundFader->m_Duration = durationMs;
  m_SoundFader->StartAnimation();
  if (m_OnStartSoundCallBackFunction) m_OnStartSoundCallBackFunction(this);
}

void TSoundWrp::FadeOutSound(float durationMs, float targetVolume) {
  if (m_Sound == nullptr) return;
  if (durationMs <= 0.0f) {
    StopSound();
    return;
  }
  if (m_IsPlaying && m_SoundFader->IsRunning()) {
    // The fade under way keeps its own duration and target; those of this call are ignored.
    if (!m_SoundFader->m_IsFadingUp && m_SoundFader->m_StopSoundOnStop) return;  // already fading out to a stop
    m_SoundFader->StopAnimation();  // a fade-in, or a fade that keeps the sound: replaced
  }
  if (!m_IsPlaying) PlaySound();
  // Set only after the old fade has been stopped: OnStop reads these two flags, and setting them
  // earlier would cut the sound off at once.
  m_SoundFader->m_StopSoundOnStop = true;
  m_SoundFader->m_IsFadingUp = false;
  m_SoundFader->m_StartingVolume = m_CurrentVolume;
  m_SoundFader->m_TargetVolume = targetVolume;
  m_SoundFader->m_Duration = durationMs;
  m_SoundFader->StartAnimation();
}

void TSoundWrp::FadeTo(float targetVolume, float durationMs) {
  if (durationMs <= 0.0f) {
    SetCurrentVolume(targetVolume);
    return;
  }
  if (m_Sound == nullptr) return;
  // Cleared before StopAnimation, so that replacing a fade-out does not stop the sound. It also
  // lets a fade from 0.8 to 0.3 end with the sound still playing at 0.3.
  m_SoundFader->m_StopSoundOnStop = false;
  // A fade already under way is replaced; a running animation would not restart.
  m_SoundFader->StopAnimation();
  m_SoundFader->m_IsFadingUp = m_CurrentVolume < targetVolume;
  m_SoundFader->m_StartingVolume = m_CurrentVolume;
  m_SoundFader->m_TargetVolume = targetVolume;
  m_SoundFader->m_Duration = durationMs;
  m_SoundFader->StartAnimation();
}

void TSoundWrp::SetSoundChannel(int32_t channel) {
  // A sound still registered on the channel has ended and is completed first.
  SetChannelFinishedCallBack(channel, this, [this] { OnSoundComplete(); });
}

void TSoundWrp::OnSoundComplete() {
  // Must come before m_Channel is reset, as it needs the channel's number. All the state is idle
  // before the callback runs.
  ClearChannelFinishedCallBack(m_Channel, this);
  m_Channel = -1;
  m_CurrentVolume = 0.0f;
  m_IsPlaying = false;
  // The callback may free this sound (the sound manager's stop callbacks do when there
  // is no clean-up manager), so it runs from a copy and nothing here follows it.
  if (m_OnStopSoundCallBackFunction) {
    const TSoundCallBack callBack = m_OnStopSoundCallBackFunction;
    callBack(this);
  }
}

void TSoundWrp::DumpDebug(TStringList* list) {
  // The mixer counts volume from 0 to 128, so 64 is shown as 0.500, comparable with
  // m_CurrentVolume.
  const double actual = ChannelMixerVolume(m_Channel) / 128.0;
  const std::string line = "SoundWrp:" + m_soundID + " channel:" + std::to_string(m_Channel) +
                           " volume:" + Fixed(m_CurrentVolume, 3) + "actualVolume:" + Fixed(actual, 3);
  if (list != nullptr) {
    list->Add(line);
  } else {
    LogStatus(line, "");
  }
  if (m_SoundFader) m_SoundFader->DumpDebug(list);
}

// --- TFadeSoundAnim ----------------------------------------------------------------------

TFadeSoundAnim::TFadeSoundAnim(TSoundWrp* sound, float targetVolume, bool fadingUp, float durationMs)
    : TBaseAnimation(EFadeSoundAnim),
      m_Sound(sound),
      m_TargetVolume(targetVolume),
      m_IsFadingUp(fadingUp),
      m_Duration(durationMs) {
  // The pointer is kept so that the copy constructor can find this listener among the others.
  m_StopListener = new TBaseAnimationListener([this] { OnStop(); });
  AddOnStopAnimationListener(m_StopListener);
}

TFadeSoundAnim::TFadeSoundAnim(const TFadeSoundAnim& source)
    : TBaseAnimation(source),
      m_Sound(source.m_Sound),
      m_StartingVolume(source.m_StartingVolume),
      m_TargetVolume(source.m_TargetVolume),
      m_IsFadingUp(source.m_IsFadingUp),
      m_Duration(source.m_Duration),
      m_TimeLeft(source.m_TimeLeft),
      m_DeltaVolumePerSec(source.m_DeltaVolumePerSec) {
  // The copied table holds a clone of the source's own stop listener, still bound to
  // the source: bind that clone to this fader instead.
  const TListenerList* from = source.m_listenerManager->GetEvent(BaseAnimationOnStop);
  TListenerList* to = m_listenerManager->GetEvent(BaseAnimationOnStop);
  if (from != nullptr && to != nullptr) {
    // The clone stands at the same index as its original, so both lists are walked together.
    for (size_t i = 0; i < from->m_Items.size() && i < to->m_Items.size(); ++i) {
      if (from->m_Items[i] == source.m_StopListener) {
        m_StopListener = to->m_Items[i];
        m_StopListener->m_BaseAnimationCallBackFunction = [this] { OnStop(); };
        break;
      }
    }
  }
  // Without a stop listener of its own, the copy would never run OnStop.
  if (m_StopListener == nullptr) {
    m_StopListener = new TBaseAnimationListener([this] { OnStop(); });
    AddOnStopAnimationListener(m_StopListener);
  }
}

TFadeSoundAnim::~TFadeSoundAnim() {
  // A fader that goes while its sound lives leaves the sound at the target volume, not partway.
  if (m_Sound != nullptr) m_Sound->SetCurrentVolume(m_TargetVolume);
  StopAnimation();
}

std::unique_ptr<TBaseAnimation> TFadeSoundAnim::Clone() const {
  return std::unique_ptr<TBaseAnimation>(new TFadeSoundAnim(*this));
}

// Takes the start from the sound's actual volume, replacing the stored one, and works out the
// change per second. From 1.0 to 0.0 in 500 ms gives -1.0 / 0.5 = -2.0; a duration of zero gives
// 0, which makes Run jump to the target.
void TFadeSoundAnim::Reset() {
  if (m_Sound != nullptr) m_StartingVolume = m_Sound->m_CurrentVolume;
  m_TimeLeft = m_Duration;
  m_DeltaVolumePerSec = m_Duration > 0.0f ? (m_TargetVolume - m_StartingVolume) / (m_Duration / 1000.0f) : 0.0f;
}

// Returns true once the fade is done. dt is in milliseconds: at -2.0 per second a step of 16 ms
// changes the volume by -0.032, from 1.0 to 0.968, and leaves 484 of 500 ms.
bool TFadeSoundAnim::Run(float dt) {
  if (m_Sound == nullptr) return true;
  if (m_DeltaVolumePerSec == 0.0f || m_TimeLeft <= 0.0f) {
    m_Sound->SetCurrentVolume(m_TargetVolume);
    return true;
  }
  const float next = std::clamp(m_Sound->m_CurrentVolume + m_DeltaVolumePerSec / 1000.0f * dt, 0.0f, 1.0f);
  m_Sound->SetCurrentVolume(next);
  m_TimeLeft -= dt;
  if (m_TimeLeft <= 0.0f || m_Sound->m_CurrentVolume == m_TargetVolume) {
    // Sets the exact target, since the last step may fall short of it or go past it.
    m_Sound->SetCurrentVolume(m_TargetVolume);
    return true;
  }
  return false;
}

// Also runs when a fade is broken off by StopAnimation, so the flags must suit the old fade at
// that moment.
void TFadeSoundAnim::OnStop() {
  if (m_StopSoundOnStop && !m_IsFadingUp && m_Sound != nullptr) m_Sound->StopSound();
  m_TimeLeft = 0.0f;
}

void TFadeSoundAnim::DumpDebug(TStringList* list) {
  const std::string line = "SoundFader: start vol: " + Fixed(m_StartingVolume, 2) +
                           " target vol: " + Fixed(m_TargetVolume, 2) + " time left: " + Fixed(m_TimeLeft, 2) +
                           " fading in:" + BoolText(m_IsFadingUp) + " running:" + BoolText(m_IsRunning);
  if (list != nullptr) {
    list->Add(line);
  } else {
    LogStatus(line, "");
  }
}
