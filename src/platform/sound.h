#pragma once
// Sound output on SDL_mixer: the mixer device, sound files as mixer chunks, a ring of 30
// fire-and-forget sounds, the master volumes (music, stream, sample), one streamed music
// track with 750 ms fades, and per-channel finished callbacks through which the sound
// objects of the services (TSoundWrp) learn that their channel has ended.
//
// Everything runs on the main thread except the mixer's channel-finished callback, which
// the mixer calls on its own audio thread when a channel ends by itself. That callback
// only records which channel ended; the channel's finished callback runs on the main
// thread: at once after a halt made by StopChannel, and at the next MusicPump (or
// DispatchFinishedChannels) for channels that ended by themselves. No mixer call is made
// from inside the mixer's callback.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct Mix_Chunk;

constexpr int32_t SoundChannelCount = 32;
constexpr int32_t SoundQueueSize = 30;
constexpr uint32_t MusicFadeMs = 750;

// --- unit state --------------------------------------------------------------------------
extern bool SoundEnabled;
extern float MusicMasterVolume;
extern float StreamMasterVolume;
extern float SampleMasterVolume;
extern bool MusicPlaying;
extern std::string CurrentMusicName;
extern bool MusicFadingOut;
extern std::string PendingMusicName;
extern uint32_t MusicStartTicks;
extern int32_t SoundQueueIndex;
// The most mixer channels seen in use at once (shown by the developer overlay).
extern int32_t MaxChannelsInUse;

// A mixer volume: the product of the volumes times 128, rounded half to even, held to
// 0..128 (0 for no number).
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
// Halts the channel; the channel's finished callback runs before this returns.
void StopChannel(int32_t channel);
// Halts the channel without running any finished callback (for a sound object that is
// going away and has forgotten its callback first).
void HaltChannel(int32_t channel);
// The number of channels playing now.
int32_t ChannelsPlaying();
// The channel's mixer volume (0 to 128); 0 while sound is off.
int32_t ChannelMixerVolume(int32_t channel);
// Sets the channel to volume x the sample master volume; the previous mixer volume.
int32_t SetSoundVolume(int32_t channel, float volume);
void SetMusicVolume(int32_t channel, float volume);
void PauseSound(int32_t channel);
void ResumeSound(int32_t channel);
void SetMusicVolume(float volume);
// The master volumes as the game hears them: 0 while sound is off.
float GetMusicVolume();
float GetStreamVolume();
// The master volumes as set, whether sound is on or not: what the settings keep, so that a
// start without a sound device does not mute the next one.
float GetSetMusicVolume();
float GetSetStreamVolume();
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
// Runs the finished callbacks of the channels that have ended (main thread only).
void DispatchFinishedChannels();
// The callback handed to the mixer: records the channel as ended.
void OnChannelFinishedCallBack(int channel);

// --- Per-channel finished callbacks ------------------------------------------------------
// Whoever plays on a channel registers, under an owner key (its own address), what runs
// when the channel ends. A registration is forgotten just before its callback runs.

using TChannelFinishedCallBack = std::function<void()>;

// Registers the owner's callback for the channel. Another owner still registered there
// has ended (the mixer gave the channel out again), so its callback runs first; the new
// one is registered unless that callback registered one itself. An owner that is already
// registered keeps its callback.
void SetChannelFinishedCallBack(int32_t channel, const void* owner, TChannelFinishedCallBack callBack);
// Forgets the owner's registration for the channel (another owner's stays).
void ClearChannelFinishedCallBack(int32_t channel, const void* owner);
// The owner registered for the channel, or null.
const void* ChannelFinishedOwner(int32_t channel);

// Called with the new volume by SetSampleVolume; the sound services install it at
// start-up so that their playing sounds follow the master volume.
extern std::function<void(float volume)> SampleVolumeChanged;
