#include "platform/sound.h"

#include <cmath>

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/os/utf16_reader.h"

bool SoundEnabled = false;

namespace {

float MusicMasterVolume = 0.0f;
float SampleMasterVolume = 0.0f;
float StreamMasterVolume = 0.0f;

int MixerVolume(float volume) { return static_cast<int>(std::nearbyint(volume * 128.0f)); }

}  // namespace

void InitSound(const std::string& driverWord) {
  SoundEnabled = false;
  if (UpperCaseAscii(driverWord) == "NULL") return;
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) return;
  if (Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 2048) < 0) return;
  Mix_AllocateChannels(32);
  SoundEnabled = true;
  Mix_VolumeMusic(MixerVolume(MusicMasterVolume));
}

void EndSound() {
  if (!SoundEnabled) return;
  Mix_HaltMusic();
  Mix_CloseAudio();
  SoundEnabled = false;
}

void SetMusicVolume(float volume) {
  MusicMasterVolume = volume;
  if (SoundEnabled) Mix_VolumeMusic(MixerVolume(volume));
}

void SetSampleVolume(float volume) { SampleMasterVolume = volume; }

void SetStreamVolume(float volume) { StreamMasterVolume = volume; }

float GetMusicVolume() { return SoundEnabled ? MusicMasterVolume : 0.0f; }

float GetSampleVolume() { return SampleMasterVolume; }

float GetStreamVolume() { return SoundEnabled ? StreamMasterVolume : 0.0f; }

void StopMusic() {
  if (SoundEnabled) Mix_HaltMusic();
}

void MusicPump() {}
