#include "platform/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "platform/archive.h"
#include "platform/input.h"
#include "platform/logger.h"
#include "platform/main_thread.h"

int32_t MaxChannelsInUse = 0;
std::function<void(float volume)> SampleVolumeChanged;

bool SoundEnabled = false;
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
// Who waits for each channel's end, and what runs then; main thread only.
struct TChannelWaiter {
  const void* Owner = nullptr;
  TChannelFinishedCallBack CallBack;
};
TChannelWaiter ChannelWaiters[SoundChannelCount];
// Channels that ended, one bit each; set by the mixer's callback on any thread.
std::atomic<uint32_t> FinishedChannels{0};

// Forgets the channel's registration, then runs its callback.
void RunChannelFinished(int32_t channel) {
  TChannelFinishedCallBack callBack = std::move(ChannelWaiters[channel].CallBack);
  ChannelWaiters[channel] = TChannelWaiter{};
  if (callBack) callBack();
}

bool ValidChannel(int32_t channel) { return channel >= 0 && channel < SoundChannelCount; }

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
  // The mixer knows 0..128 (a negative value only asks for the current one); anything
  // outside, or no number at all, must not reach the conversion, which would be undefined.
  const double scaled = static_cast<double>(volume) * master * MIX_MAX_VOLUME;
  if (!(scaled > 0)) return 0;
  return static_cast<int32_t>(std::nearbyint(std::min(scaled, static_cast<double>(MIX_MAX_VOLUME))));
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
  // The mixer marks a paused channel with the tick count at the pause, so a pause within
  // the first millisecond of SDL's clock would read as none: the clock is let pass it.
  while (opened && SDL_GetTicks() == 0) SDL_Delay(1);
  MusicPlaying = false;
  SoundEnabled = opened;
  FinishedChannels = 0;
  if (opened) Mix_ChannelFinished(OnChannelFinishedCallBack);
  for (TChannelWaiter& waiter : ChannelWaiters) waiter = TChannelWaiter{};
}

void EndSound() {
  if (!SoundEnabled) return;
  EmptySoundQueue();
  StopMusic();
  // Whoever waits for a channel learns that it has ended before the mixer goes.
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
  // A file the data does not have leaves the mixer's error text empty (or stale): say so.
  if (chunk == nullptr) {
    LogError(fileName + ": " + (path.empty() ? std::string("file not found") : std::string(Mix_GetError())), "LoadSound");
  }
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

void HaltChannel(int32_t channel) {
  if (SoundEnabled) Mix_HaltChannel(channel);
}

int32_t ChannelsPlaying() { return SoundEnabled ? Mix_Playing(-1) : 0; }

int32_t ChannelMixerVolume(int32_t channel) { return SoundEnabled ? Mix_Volume(channel, -1) : 0; }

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
float GetSetMusicVolume() { return MusicMasterVolume; }
float GetSetStreamVolume() { return StreamMasterVolume; }
void SetStreamVolume(float volume) { StreamMasterVolume = volume; }

void SetSampleVolume(float volume) {
  SampleMasterVolume = volume;
  if (SampleVolumeChanged) SampleVolumeChanged(volume);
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
  AssertMainThread();
  uint32_t finished = FinishedChannels.exchange(0);
  for (int32_t channel = 0; finished != 0; ++channel, finished >>= 1) {
    if ((finished & 1u) == 0) continue;
    // A channel already playing again belongs to an owner registered after the one that
    // ended there was completed.
    if (ChannelWaiters[channel].Owner != nullptr && (!SoundEnabled || Mix_Playing(channel) == 0))
      RunChannelFinished(channel);
  }
}

void OnChannelFinishedCallBack(int channel) {
  if (channel >= 0 && channel < SoundChannelCount) FinishedChannels.fetch_or(1u << channel);
}

void SetChannelFinishedCallBack(int32_t channel, const void* owner, TChannelFinishedCallBack callBack) {
  if (!ValidChannel(channel) || owner == nullptr) return;
  const void* previous = ChannelWaiters[channel].Owner;
  if (previous != nullptr && previous != owner) {
    // The mixer gave the channel out again, so the owner registered there has ended and
    // only its completion is still waiting: complete it first.
    RunChannelFinished(channel);
    previous = ChannelWaiters[channel].Owner;
  }
  if (previous == nullptr) ChannelWaiters[channel] = TChannelWaiter{owner, std::move(callBack)};
}

void ClearChannelFinishedCallBack(int32_t channel, const void* owner) {
  if (ValidChannel(channel) && ChannelWaiters[channel].Owner == owner) ChannelWaiters[channel] = TChannelWaiter{};
}

const void* ChannelFinishedOwner(int32_t channel) {
  return ValidChannel(channel) ? ChannelWaiters[channel].Owner : nullptr;
}
