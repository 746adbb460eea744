#pragma once
// Sound output: opening and closing the mixer and the three master volumes.
//
// LEAST FORM. Only what start-up, the options and shut-down need exists yet: InitSound
// and EndSound really open and close the SDL_mixer device, the master volumes are stored
// and applied to the mixer's music volume, and StopMusic/MusicPump act on the streamed
// music, which nothing can start yet. Sound chunks, the one-shot ring, channel callbacks,
// streamed music with fades and TSoundWrp come with the sound output unit proper, which
// replaces this file.
#include <string>

// The mixer is open.
extern bool SoundEnabled;

// Opens the mixer (44,100 Hz, signed 16-bit little-endian stereo, chunks of 2,048, 32
// channels) unless the driver word, upper-cased, is "NULL".
void InitSound(const std::string& driverWord);
// Closes the mixer while it is open.
void EndSound();

void SetMusicVolume(float volume);
void SetSampleVolume(float volume);
void SetStreamVolume(float volume);
// The stored values; music and stream read 0 while the mixer is closed.
float GetMusicVolume();
float GetSampleVolume();
float GetStreamVolume();

// Stops and frees the streamed music (none can be started yet).
void StopMusic();
// Per-frame music housekeeping.
void MusicPump();
