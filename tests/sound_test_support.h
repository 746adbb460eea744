#pragma once
// Sound files that the sound tests write for themselves.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/os/content_path.h"
#include "platform/sound.h"
#include "test_support.h"

// A 16-bit stereo PCM WAV file of a square wave, `ms` long.
inline std::string MakeWav(int ms) {
  const uint32_t frames = 44100u * static_cast<uint32_t>(ms) / 1000u;
  const uint32_t dataSize = frames * 4;
  std::string bytes;
  auto u32 = [&bytes](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&bytes](uint16_t v) {
    bytes.push_back(static_cast<char>(v & 0xFF));
    bytes.push_back(static_cast<char>(v >> 8));
  };
  bytes += "RIFF";
  u32(36 + dataSize);
  bytes += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(2);
  u32(44100);
  u32(44100 * 4);
  u16(4);
  u16(16);
  bytes += "data";
  u32(dataSize);
  for (uint32_t i = 0; i < frames; ++i) {
    const uint16_t sample = ((i / 50) % 2 == 0) ? 8000 : static_cast<uint16_t>(-8000);
    u16(sample);
    u16(sample);
  }
  return bytes;
}

// Makes the folder the content root with long.wav (500 ms) and short.wav (10 ms) in it,
// and opens the mixer on SDL's dummy driver. Call it inside ASSERT_NO_FATAL_FAILURE.
inline void OpenMixerWithTestSounds(const TempDir& dir) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  SetContentRoot(dir.path());
  WriteWholeFile(dir / "long.wav", MakeWav(500));
  WriteWholeFile(dir / "short.wav", MakeWav(10));
  InitSound("dummy");
  ASSERT_TRUE(SoundEnabled) << Mix_GetError();
}

// Waits until the channel has ended by itself on the mixer's thread and the mixer has
// recorded its end. The mixer marks the channel idle first and then, in the same pass of
// its thread, calls the channel-finished callback; that pass holds the audio lock, so
// taking the lock once the channel reads idle waits for the rest of the pass (a busy
// machine can stop the mixer's thread between the two). False when the channel still
// plays after the wait's bound.
inline bool WaitForChannelEnd(int32_t channel) {
  const bool ended = WaitForSign([channel] { return Mix_Playing(channel) == 0; });
  SDL_LockAudio();
  SDL_UnlockAudio();
  return ended;
}

// Holds the mixer while it lives: no pass of the mixer's thread runs, so no sound started
// meanwhile can end (and free its channel for the next one) however slow the test is.
struct MixerHeld {
  MixerHeld() { SDL_LockAudio(); }
  ~MixerHeld() { SDL_UnlockAudio(); }
  MixerHeld(const MixerHeld&) = delete;
  MixerHeld& operator=(const MixerHeld&) = delete;
};
