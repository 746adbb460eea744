#pragma once
// Script API: sound effects, looping sounds, named sound events, the streamed
// background music and the layered music sequences. Each function is a thin entry
// into the engine's sound manager or music manager; while a manager is missing the
// function does nothing (a getter gives its neutral value).
//
// Script-named sound files stay inside the game's content: a file name that is a
// host absolute path (leading "/", a drive letter, a network share) or has a ".."
// component is refused with a logged error, so a script never reaches a file outside
// the data folder or archive. A script can hold at most kMaxScriptLoopingSounds
// looping sounds at once; a new id past that logs and starts nothing.
#include <cstdint>
#include <string>

constexpr int32_t kMaxScriptLoopingSounds = 64;

// Whether a script may name this sound file (logs the refusal under function).
bool ScriptSoundFileAllowed(const std::string& fileName, const char* function);

// The two functions that the engine's own code also calls (services/sound_manager.h)
// take the same names there; the script forms add the file-name check and the cap.
namespace script_api {
void PlaySoundEffect(const std::string& vSoundID, const std::string& filename, float volume);
// Always 0: nothing is computed for the script.
int32_t PlayLoopingSoundEffect(const std::string& soundID, const std::string& filename, float volume,
                               int32_t fadingInTimeMs);
}  // namespace script_api

void PauseSoundEffect(const std::string& vSoundID);
void ResumeSoundEffect(const std::string& vSoundID);
void StopSoundEffect(const std::string& vSoundID);
void StopLoopingSoundEffect(const std::string& soundID, int32_t fadingOutTimeMs);
void PauseLoopingSoundEffect(const std::string& soundID);
void ResumeLoopingSoundEffect(const std::string& soundID);
void SetLoopingSoundEffectVolume(const std::string& soundID, float volume);
float GetLoopingSoundEffectVolume(const std::string& soundID);
bool IsLoopingSoundEffectPlaying(const std::string& soundID);
void PauseSoundEvent(const std::string& vEventID);
void ResumeSoundEvent(const std::string& vEventID);
void StopSoundEvent(const std::string& vEventID);
void StopSoundEventWithFade(const std::string& vEventID);
void SetSoundEventVolume(const std::string& vEventID, float vVolume);
void SetSoundEventVolumeWithFade(const std::string& vEventID, float vVolume, float vDuration);

void PlayBackgroundMusic(const std::string& filename);
void PlayBackgroundMusicNoFade(const std::string& filename);
void StopBackgroundMusic();
void StopBackgroundMusicNofade();
std::string GetCurrentMusic();

void SetMusicSequence(const std::string& vSequenceID);
void StopMusicSequence();
void PauseMusicSequence();
void ResumeMusicSequence();
void IncMusicTrack();
void DecMusicTrack();
void SetMusicTrackID(int32_t vTrackID);
void SetMusicTrackName(const std::string& vTrackName);
void IncMusicLayer();
void DecMusicLayer();
void SetMusicLayer(int32_t vLayerID);
void PlayCurrentLevelMusic();
