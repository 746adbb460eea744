/*
 * Passes script calls for sound and music to the engine, after the checks that scripts need. Sound
 * calls fetch the sound manager each time and music sequence calls go through WithMusic, so a call
 * made while a manager is absent falls through quietly. Starting a sound first checks the file
 * name, and a looping sound is also held to a cap. Looping sounds are shared state guarded by the
 * manager's m_SoundCS, which is held here where a lookup and a following step must agree. Stopping
 * streamed music takes a separate path that yields to a running cut-scene.
 */
#include "script/api/sound_music_api.h"

#include <algorithm>

#include "core/game_engine.h"
#include "core/screen_set.h"
#include "core/screen_state.h"
#include "platform/logger.h"
#include "platform/sound.h"
#include "script/api/script_file_names.h"
#include "services/music_manager.h"
#include "services/sound_manager.h"
#include "services/sound_wrp.h"

namespace {

// EngineSoundManager is itself a hook that may be unset, so it is tested before it is called. The
// result may still be null, and callers test that too.
TSoundManager* Sounds() { return EngineSoundManager ? EngineSoundManager() : nullptr; }

// Two things can be absent, the published engine and its music manager; both come out as null.
TMusicManager* Music() {
  TGameEngine* engine = PublishedGameEngine();
  return engine != nullptr ? engine->MusicManager() : nullptr;
}

// Runs act at once and only with a manager present. The lambdas below may therefore capture their
// arguments by reference, as nothing is stored for later.
template <class F>
void WithMusic(F act) {
  if (TMusicManager* music = Music()) act(*music);
}

void StopStreamedMusic(bool fade) {
  // A cut-scene owns the streamed music while it plays.
  if (CutsceneRunning) return;
  // This comes after the cut-scene test, so a stop that is ignored leaves lastGameMusicPlayed as
  // it was.
  CurrentScreenSet.lastGameMusicPlayed.clear();
  if (fade) {
    StopMusicFadeOut();
  } else {
    StopMusic();
  }
}

}  // namespace

bool ScriptSoundFileAllowed(const std::string& fileName, const char* function) {
  return ScriptContentFileAllowed(fileName, function, "sound file");
}

namespace script_api {

// The leading :: on the call below selects the engine's function. Without it the name would
// resolve to this one and recurse without end.
void PlaySoundEffect(const std::string& vSoundID, const std::string& filename, float volume) {
  if (!ScriptSoundFileAllowed(filename, "PlaySoundEffect")) return;
  ::PlaySoundEffect(vSoundID, filename, volume);
}

int32_t PlayLoopingSoundEffect(const std::string& soundID, const std::string& filename, float volume,
                               int32_t fadingInTimeMs) {
  if (!ScriptSoundFileAllowed(filename, "PlayLoopingSoundEffect")) return 0;
  TSoundManager* sounds = Sounds();
  if (sounds == nullptr) return 0;
  {
    // The lookup and the count are taken under one lock, so both describe the same set of sounds.
    // The inner block ends the lock before the engine's function is called. With 64 sounds
    // registered, a call for a known id goes on, while a new id is logged and dropped.
    std::lock_guard<std::recursive_mutex> lock(sounds->m_SoundCS);
    // A known id only keeps or resumes its sound, so only a new id counts against the cap.
    if (sounds->GetLoopingSound(soundID) == nullptr &&
        sounds->m_loopingSounds.getCount() >= kMaxScriptLoopingSounds) {
      LogError("PlayLoopingSoundEffect: " + std::to_string(kMaxScriptLoopingSounds) +
                   " looping sounds play already, not starting " + soundID,
               "ScriptAPI");
      return 0;
    }
  }
  ::PlayLoopingSoundEffect(soundID, filename, volume, fadingInTimeMs);
  return 0;
}

}  // namespace script_api

void PauseSoundEffect(const std::string& vSoundID) {
  if (TSoundManager* s = Sounds()) s->PauseOneShotSound(vSoundID);
}
void ResumeSoundEffect(const std::string& vSoundID) {
  if (TSoundManager* s = Sounds()) s->ResumeOneShotSound(vSoundID);
}
void StopSoundEffect(const std::string& vSoundID) {
  if (TSoundManager* s = Sounds()) s->StopOneShotSound(vSoundID);
}

// The lock spans the lookup, the removal and the start of the fade. The pointer is fetched first
// because the id no longer leads to the sound once it is removed.
void StopLoopingSoundEffect(const std::string& soundID, int32_t fadingOutTimeMs) {
  TSoundManager* s = Sounds();
  if (s == nullptr) return;
  std::lock_guard<std::recursive_mutex> lock(s->m_SoundCS);
  TSoundWrp* sound = s->GetLoopingSound(soundID);
  if (sound == nullptr) return;
  // The id is free at once for a new sound while this one fades out; its stop
  // callback then finds it unregistered and frees it.
  s->RemoveLoopingSound(soundID);
  // A negative time counts as zero: -200 gives a fade of 0 ms to silence.
  sound->FadeOutSound(static_cast<float>(std::max(fadingOutTimeMs, 0)), 0.0f);
}

// Pausing acts on the sound found under the id, while resuming is left to the manager, which gets
// the id itself. An unknown id does nothing here.
void PauseLoopingSoundEffect(const std::string& soundID) {
  if (TSoundManager* s = Sounds())
    if (TSoundWrp* sound = s->GetLoopingSound(soundID)) sound->PauseSound();
}
void ResumeLoopingSoundEffect(const std::string& soundID) {
  if (TSoundManager* s = Sounds()) s->ResumeLoopingSound(soundID);
}
void SetLoopingSoundEffectVolume(const std::string& soundID, float volume) {
  if (TSoundManager* s = Sounds())
    if (TSoundWrp* sound = s->GetLoopingSound(soundID)) sound->SetCurrentVolume(volume);
}
// The result is -1 when the manager or the id is missing, so a script can tell that from a sound
// whose volume is 0.
float GetLoopingSoundEffectVolume(const std::string& soundID) {
  TSoundManager* s = Sounds();
  TSoundWrp* sound = s != nullptr ? s->GetLoopingSound(soundID) : nullptr;
  return sound != nullptr ? sound->m_CurrentVolume : -1.0f;
}
bool IsLoopingSoundEffectPlaying(const std::string& soundID) {
  TSoundManager* s = Sounds();
  return s != nullptr && s->IsLoopingSoundPlaying(soundID);
}

void PauseSoundEvent(const std::string& vEventID) {
  if (TSoundManager* s = Sounds()) s->PauseEvent(vEventID);
}
void ResumeSoundEvent(const std::string& vEventID) {
  if (TSoundManager* s = Sounds()) s->ResumeEvent(vEventID);
}
void StopSoundEvent(const std::string& vEventID) {
  if (TSoundManager* s = Sounds()) s->StopEvent(vEventID);
}
void StopSoundEventWithFade(const std::string& vEventID) { StopSoundEvent(vEventID); }
// This is the same manager call as in SetSoundEventVolumeWithFade, with false and a zero duration
// in place of true and vDuration.
void SetSoundEventVolume(const std::string& vEventID, float vVolume) {
  if (TSoundManager* s = Sounds()) s->SetSoundEventVolume(vEventID, vVolume, false, 0.0f);
}
void SetSoundEventVolumeWithFade(const std::string& vEventID, float vVolume, float vDuration) {
  if (TSoundManager* s = Sounds()) s->SetSoundEventVolume(vEventID, vVolume, true, vDuration);
}

// The streamed background music is the music sequences' job now; these two stay for
// the scripts that still call them.
void PlayBackgroundMusic(const std::string&) {}
void PlayBackgroundMusicNoFade(const std::string&) {}
// Both stop functions share StopStreamedMusic, so a running cut-scene blocks the abrupt stop as
// well as the fading one.
void StopBackgroundMusic() { StopStreamedMusic(true); }
void StopBackgroundMusicNofade() { StopStreamedMusic(false); }
std::string GetCurrentMusic() { return GetCurrentlyPlayingMusic(); }

void SetMusicSequence(const std::string& vSequenceID) {
  WithMusic([&](TMusicManager& m) { m.SetSequence(vSequenceID, -1, -1, true); });
}
void StopMusicSequence() {
  WithMusic([](TMusicManager& m) { m.StopSequence(true); });
}
void PauseMusicSequence() {
  WithMusic([](TMusicManager& m) { m.PauseSequence(); });
}
void ResumeMusicSequence() {
  WithMusic([](TMusicManager& m) { m.ResumeSequence(true); });
}
void IncMusicTrack() {
  WithMusic([](TMusicManager& m) { m.IncTrack(true); });
}
void DecMusicTrack() {
  WithMusic([](TMusicManager& m) { m.DecTrack(true); });
}
void SetMusicTrackID(int32_t vTrackID) {
  WithMusic([&](TMusicManager& m) { m.SetTrack(vTrackID, 0, true); });
}
// The argument's type picks the SetTrack overload: a string selects by name here, an integer by id
// in SetMusicTrackID.
void SetMusicTrackName(const std::string& vTrackName) {
  WithMusic([&](TMusicManager& m) { m.SetTrack(vTrackName, 0, true); });
}
void IncMusicLayer() {
  WithMusic([](TMusicManager& m) { m.IncLayer(true); });
}
void DecMusicLayer() {
  WithMusic([](TMusicManager& m) { m.DecLayer(true); });
}
void SetMusicLayer(int32_t vLayerID) {
  WithMusic([&](TMusicManager& m) { m.SetLayer(vLayerID, true); });
}
void PlayCurrentLevelMusic() {
  WithMusic([](TMusicManager& m) { m.PlayCurrentLevelMusic(); });
}
