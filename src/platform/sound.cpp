#include "platform/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "core/game_engine.h"
#include "core/game_globals.h"
#include "platform/archive.h"
#include "platform/input.h"
#include "platform/logger.h"
#include "platform/os/string_list.h"
#include "services/sound_manager.h"

bool SoundEnabled = false;
TSoundWrp* ChannelSounds[SoundChannelCount] = {};
float MusicMasterVolume = 1.0f;
float StreamMasterVolume = 1.0f;
float SampleMasterVolume = 1.0f;
bool MusicPlaying = false;
std::string CurrentMusicName;
bool MusicFadingOut = false;
std::string PendingMusicName;
uint32_t MusicStartTicks = 0;
int32_t SoundQueueIndex = 0;

namespace {

Mix_Chunk* SoundQueue[SoundQueueSize] = {};
Mix_Music* CurrentMusic = nullptr;
std::string CurrentMusicPath;  // the file the stream reads (an extracted copy stays until stopped)
bool AudioSubsystemStarted = false;
// Channels that ended, one bit each; set by the mixer's callback on any thread.
std::atomic<uint32_t> FinishedChannels{0};

std::string Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::string BoolText(bool value) { return value ? "-1" : "0"; }

int32_t PlayChunk(Mix_Chunk* chunk, float volume, float master, int loops) {
  if (!SoundEnabled || chunk == nullptr) return -1;
  const int channel = Mix_PlayChannel(-1, chunk, loops);
  if (channel < 0) return -1;
  Mix_Volume(channel, MixerVolume(volume, master));
  return channel;
}

// The content file's path for the mixer, or "" when it does not exist.
std::string ResolveSoundFile(const std::string& fileName, bool persistent) {
  const std::string path = pck_LoadFile(fileName, persistent);
  if (path.empty()) return "";
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return "";
  std::fclose(f);
  return path;
}

}  // namespace

int32_t MixerVolume(float volume, float master) {
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(volume) * master * MIX_MAX_VOLUME));
}

void InitSound(const std::string& driver) {
  SoundEnabled = false;
  std::string word = driver;
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (word == "NULL") return;
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
      LogError(std::string("Sound device cannot start: ") + SDL_GetError(), "InitSound");
      return;
    }
    AudioSubsystemStarted = true;
  }
  const bool opened = Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 2048) == 0;
  if (!opened) LogError(std::string("Sound device cannot open: ") + Mix_GetError(), "InitSound");
  if (opened) Mix_AllocateChannels(SoundChannelCount);
  MusicPlaying = false;
  SoundEnabled = opened;
  FinishedChannels = 0;
  if (opened) Mix_ChannelFinished(OnChannelFinishedCallBack);
  std::fill(std::begin(ChannelSounds), std::end(ChannelSounds), nullptr);
}

void EndSound() {
  if (!SoundEnabled) return;
  EmptySoundQueue();
  StopMusic();
  // The sound objects learn that their channels have ended before the mixer goes.
  Mix_HaltChannel(-1);
  DispatchFinishedChannels();
  Mix_ChannelFinished(nullptr);
  Mix_CloseAudio();
  SoundEnabled = false;
  if (AudioSubsystemStarted) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    AudioSubsystemStarted = false;
  }
}

Mix_Chunk* LoadSound(const std::string& fileName) {
  if (!SoundEnabled) return nullptr;
  const std::string path = pck_LoadFile(fileName, false);
  Mix_Chunk* chunk = path.empty() ? nullptr : Mix_LoadWAV(path.c_str());
  if (chunk == nullptr) LogError(fileName + ": " + Mix_GetError(), "LoadSound");
  return chunk;
}

void CloseSound(Mix_Chunk* chunk) {
  if (chunk != nullptr) Mix_FreeChunk(chunk);
}

void PlaySoundQueue(const std::string& fileName, float volume) {
  if (!SoundEnabled) return;
  SoundQueueIndex = (SoundQueueIndex + 1) % SoundQueueSize;
  if (SoundQueue[SoundQueueIndex] != nullptr) {
    Mix_FreeChunk(SoundQueue[SoundQueueIndex]);
    SoundQueue[SoundQueueIndex] = nullptr;
  }
  SoundQueue[SoundQueueIndex] = LoadSound(fileName);
  PlaySoundVolume(SoundQueue[SoundQueueIndex], volume);
}

void EmptySoundQueue() {
  for (Mix_Chunk*& chunk : SoundQueue) {
    if (chunk != nullptr) Mix_FreeChunk(chunk);
    chunk = nullptr;
  }
  SoundQueueIndex = 0;
}

int32_t PlaySoundVolume(Mix_Chunk* chunk, float volume) { return PlayChunk(chunk, volume, SampleMasterVolume, 0); }
int32_t PlaySoundLoop(Mix_Chunk* chunk, float volume) { return PlayChunk(chunk, volume, SampleMasterVolume, -1); }
int32_t PlayMusic(Mix_Chunk* chunk, float volume) { return PlayChunk(chunk, volume, MusicMasterVolume, -1); }

void StopChannel(int32_t channel) {
  if (!SoundEnabled) return;
  Mix_HaltChannel(channel);
  DispatchFinishedChannels();
}

int32_t SetSoundVolume(int32_t channel, float volume) {
  if (!SoundEnabled) return 0;
  return Mix_Volume(channel, MixerVolume(volume, SampleMasterVolume));
}

void SetMusicVolume(int32_t channel, float volume) {
  if (!SoundEnabled) return;
  Mix_Volume(channel, MixerVolume(volume, GetMusicVolume()));
}

void PauseSound(int32_t channel) {
  if (SoundEnabled) Mix_Pause(channel);
}

void ResumeSound(int32_t channel) {
  if (SoundEnabled) Mix_Resume(channel);
}

void SetMusicVolume(float volume) {
  MusicMasterVolume = volume;
  if (SoundEnabled) Mix_VolumeMusic(MixerVolume(volume, 1.0f));
}

float GetMusicVolume() { return SoundEnabled ? MusicMasterVolume : 0.0f; }
float GetStreamVolume() { return SoundEnabled ? StreamMasterVolume : 0.0f; }
void SetStreamVolume(float volume) { StreamMasterVolume = volume; }

void SetSampleVolume(float volume) {
  SampleMasterVolume = volume;
  if (GameEngine != nullptr && GameEngine->m_SoundManager != nullptr) GameEngine->m_SoundManager->SetVolume(volume);
}

float GetSampleVolume() { return SampleMasterVolume; }

namespace {

// Loads the track and starts it (faded in or not); false when it cannot be played.
bool StartMusic(const std::string& fileName, bool fadeIn) {
  const std::string path = ResolveSoundFile(fileName, true);
  if (path.empty()) return false;
  try {
    CurrentMusic = Mix_LoadMUS(path.c_str());
    if (CurrentMusic == nullptr) {
      LogError(fileName + ": " + Mix_GetError(), "PlayMusic");
      pck_EndFile(path);
      return false;
    }
    CurrentMusicPath = path;
    if (!fadeIn) Mix_VolumeMusic(MixerVolume(MusicMasterVolume, 1.0f));
    const int started = fadeIn ? Mix_FadeInMusic(CurrentMusic, -1, MusicFadeMs) : Mix_PlayMusic(CurrentMusic, -1);
    if (started < 0) {
      LogError(fileName + ": " + Mix_GetError(), "PlayMusic");
      Mix_FreeMusic(CurrentMusic);
      CurrentMusic = nullptr;
      pck_EndFile(CurrentMusicPath);
      CurrentMusicPath.clear();
      return false;
    }
    MusicPlaying = true;
    MusicStartTicks = SDL_GetTicks();
    return true;
  } catch (const std::exception& e) {
    LogError(std::string("Music failed, sound switched off: ") + e.what(), "PlayMusic");
    SoundEnabled = false;
    return false;
  }
}

}  // namespace

void PlayMusic(const std::string& fileName) {
  if (!SoundEnabled) return;
  if (!isWindowActive()) {
    if (Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0) Mix_PauseMusic();
  } else if (Mix_PausedMusic() != 0) {
    Mix_ResumeMusic();
  }
  if (MusicPlaying && CurrentMusicName == fileName) return;
  StopMusic();
  CurrentMusicName = fileName;
  StartMusic(fileName, false);
}

void PlayMusicFadeIn(const std::string& fileName, bool) {
  if (!SoundEnabled) return;
  CurrentMusicName = fileName;
  if (MusicPlaying) {
    StopMusicFadeOut();
    PendingMusicName = fileName;
    return;
  }
  StartMusic(fileName, true);
}

void StopMusic() {
  if (!SoundEnabled || CurrentMusic == nullptr) return;
  Mix_HaltMusic();
  Mix_FreeMusic(CurrentMusic);
  CurrentMusic = nullptr;
  pck_EndFile(CurrentMusicPath);
  CurrentMusicPath.clear();
  MusicPlaying = false;
  MusicFadingOut = false;
  CurrentMusicName.clear();
}

void StopMusicFadeOut() {
  if (!SoundEnabled || CurrentMusic == nullptr) return;
  Mix_FadeOutMusic(MusicFadeMs);
  MusicStartTicks = SDL_GetTicks();
  MusicFadingOut = true;
  PendingMusicName.clear();
  CurrentMusicName.clear();
}

void PauseMusic() {
  if (SoundEnabled) Mix_PauseMusic();
}

void ResumeMusic() {
  if (SoundEnabled) Mix_ResumeMusic();
}

bool IsMusicPlaying() { return MusicPlaying; }

std::string GetCurrentlyPlayingMusic() { return CurrentMusicName; }

void MusicPump() {
  DispatchFinishedChannels();
  if (MusicFadingOut && SDL_GetTicks() - MusicStartTicks >= MusicFadeMs) {
    StopMusic();
    MusicFadingOut = false;
    if (!PendingMusicName.empty()) PlayMusicFadeIn(PendingMusicName);
  }
}

void DispatchFinishedChannels() {
  uint32_t finished = FinishedChannels.exchange(0);
  for (int32_t channel = 0; finished != 0; ++channel, finished >>= 1) {
    if ((finished & 1u) == 0) continue;
    TSoundWrp* sound = ChannelSounds[channel];
    // A channel already playing again belongs to a sound that SetSoundChannel recorded
    // after completing the one that ended there.
    if (sound != nullptr && (!SoundEnabled || Mix_Playing(channel) == 0)) sound->OnSoundComplete();
  }
}

void OnChannelFinishedCallBack(int channel) {
  if (channel >= 0 && channel < SoundChannelCount) FinishedChannels.fetch_or(1u << channel);
}

// --- TSoundWrp ---------------------------------------------------------------------------

TSoundWrp::TSoundWrp(const std::string& fileName, float volume, bool loop) : m_FileName(fileName) {
  Init(LoadSound(fileName), loop, volume);
}

TSoundWrp::~TSoundWrp() {
  if (m_Channel >= 0 && m_Channel < SoundChannelCount) {
    // Halted without its stop callback: the object is going away.
    if (ChannelSounds[m_Channel] == this) ChannelSounds[m_Channel] = nullptr;
    if (SoundEnabled) Mix_HaltChannel(m_Channel);
    m_Channel = -1;
  }
  for (TSoundWrp*& entry : ChannelSounds) {
    if (entry == this) entry = nullptr;
  }
  if (m_SoundFader) {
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
  m_SoundFader = std::make_unique<TFadeSoundAnim>(this, 1.0f, true, 0.0f);
  m_globalPause = false;
  m_soundManagerCleanup = false;
}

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
    const int32_t inUse = Mix_Playing(-1);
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

void TSoundWrp::StopSound() {
  if (m_Channel == -1) return;
  m_CurrentVolume = 0.0f;
  StopChannel(m_Channel);
}

void TSoundWrp::FadeInSound(float durationMs, float startVolume) {
  if (m_Sound == nullptr) return;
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
    if (!m_SoundFader->m_IsFadingUp && m_SoundFader->m_StopSoundOnStop) return;  // already fading out to a stop
    m_SoundFader->StopAnimation();  // a fade-in, or a fade that keeps the sound: replaced
  }
  if (!m_IsPlaying) PlaySound();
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
  if (channel < 0 || channel >= SoundChannelCount) return;
  TSoundWrp* previous = ChannelSounds[channel];
  if (previous != nullptr && previous != this) {
    // The mixer gave the channel out again, so the sound recorded there has ended and
    // only its completion is still waiting: complete it first.
    previous->OnSoundComplete();
    previous = ChannelSounds[channel];
  }
  if (previous == nullptr) ChannelSounds[channel] = this;
}

void TSoundWrp::OnSoundComplete() {
  if (m_Channel >= 0 && m_Channel < SoundChannelCount && ChannelSounds[m_Channel] == this) {
    ChannelSounds[m_Channel] = nullptr;
  }
  m_Channel = -1;
  m_CurrentVolume = 0.0f;
  m_IsPlaying = false;
  if (m_OnStopSoundCallBackFunction) m_OnStopSoundCallBackFunction(this);
}

void TSoundWrp::DumpDebug(TStringList* list) {
  const double actual = SoundEnabled ? Mix_Volume(m_Channel, -1) / 128.0 : 0.0;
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
    for (size_t i = 0; i < from->m_Items.size() && i < to->m_Items.size(); ++i) {
      if (from->m_Items[i] == source.m_StopListener) {
        m_StopListener = to->m_Items[i];
        m_StopListener->m_BaseAnimationCallBackFunction = [this] { OnStop(); };
        break;
      }
    }
  }
  if (m_StopListener == nullptr) {
    m_StopListener = new TBaseAnimationListener([this] { OnStop(); });
    AddOnStopAnimationListener(m_StopListener);
  }
}

TFadeSoundAnim::~TFadeSoundAnim() {
  if (m_Sound != nullptr) m_Sound->SetCurrentVolume(m_TargetVolume);
  StopAnimation();
}

std::unique_ptr<TBaseAnimation> TFadeSoundAnim::Clone() const {
  return std::unique_ptr<TBaseAnimation>(new TFadeSoundAnim(*this));
}

void TFadeSoundAnim::Reset() {
  if (m_Sound != nullptr) m_StartingVolume = m_Sound->m_CurrentVolume;
  m_TimeLeft = m_Duration;
  m_DeltaVolumePerSec = m_Duration > 0.0f ? (m_TargetVolume - m_StartingVolume) / (m_Duration / 1000.0f) : 0.0f;
}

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
    m_Sound->SetCurrentVolume(m_TargetVolume);
    return true;
  }
  return false;
}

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
