#pragma once
// The sound manager of the gameplay services: the one place through which the game plays
// sound effects by name. It keeps the sound event lists ("GLOBAL", "NAMES" and one per
// loaded screen set), the playing named sounds (one-shot and looping, each registered
// under an id the caller chooses; an event's sound under the event's name) and the
// sounds preloaded per screen set. Every sound is a TSoundWrp of the sound output.
//
// The stop callbacks run on the main thread (the sound output completes finished
// channels there). The loading thread registers event lists and preloaded sounds, so
// m_SoundCS (re-entrant) guards every access of the manager's maps.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/hash_map.h"

struct Mix_Chunk;
class TSoundWrp;
class TSoundEvent;
class TSoundEventList;

class TSoundManager {
 public:
  // Reads "DATA\sfx\eventDefinitions\GLOBAL.xml" and "...\NAMES.xml" into the lists
  // "GLOBAL" and "NAMES" (empty lists when the files are absent).
  TSoundManager();
  // Stops and frees the named sounds, frees the preloaded sounds and the event lists.
  virtual ~TSoundManager();
  TSoundManager(const TSoundManager&) = delete;
  TSoundManager& operator=(const TSoundManager&) = delete;

  // --- Event lists (keys: the file-name part of the name, without regard to case) ---
  // Registers the list unless one is registered under the name already (logged as an
  // error); the manager then owns it and list is emptied. False when it was refused
  // (the caller keeps the list).
  bool AddLevelEventDefintions(const std::string& name, std::unique_ptr<TSoundEventList>& list);
  void RemoveLevelEventDefinitions(const std::string& name);
  void ClearAllLevelEventDefinitions();
  TSoundEventList* GetLevelEventDefinition(const std::string& name);
  // The first event of that name (case-sensitive) in the list, or null; a list that is
  // not registered is logged.
  TSoundEvent* GetEventDefinition(const std::string& listName, const std::string& eventName);
  // Plays the event found first in the current screen set's list, "NAMES", "GLOBAL";
  // the play's number (0, 1, ...) or -1 when no list defines it.
  int32_t PlayEvent(const std::string& eventName, float volume);
  // Whether one of the lists PlayEvent looks in defines the event; nothing is logged.
  bool DefinesEvent(const std::string& eventName);
  // The loading job's sound step for one screen set: unless an event list is registered
  // for the screen set already, reads eventDefinitionFile, registers it under the
  // file-name part of levelFileName and preloads (volume 1, not looping) every file
  // whose own or whose event's preload flag is set, telling progress each file's name.
  // False when the list was registered already (nothing is read or preloaded then).
  bool LoadScreenSetSoundEvents(const std::string& levelFileName, const std::string& eventDefinitionFile,
                                const std::function<void(const std::string& soundFile)>& progress = {});

  // --- One-shot sounds ---
  void PlayOneShotSound(const std::string& soundID, const std::string& fileName, float volume);
  void StopOneShotSound(const std::string& soundID);
  void PauseOneShotSound(const std::string& soundID);
  void ResumeOneShotSound(const std::string& soundID);
  TSoundWrp* GetOneShotSound(const std::string& soundID);

  // --- Looping sounds ---
  void PlayLoopingSoundEffect(const std::string& soundID, const std::string& fileName,
                              const std::string& levelFileName, float volume, int32_t fadeInMs);
  bool AddLoopingSound(const std::string& soundID, TSoundWrp* sound, bool takeOwnership);
  TSoundWrp* GetLoopingSound(const std::string& soundID);
  // Forgets the looping sound registered under the id (neither stopped nor freed).
  void RemoveLoopingSound(const std::string& soundID);
  void ResumeLoopingSound(const std::string& soundID);
  bool IsLoopingSoundPlaying(const std::string& soundID);

  // --- Sounds by event name: the one-shot sound of that id, else the looping one ---
  TSoundWrp* GetEvent(const std::string& name);
  void PauseEvent(const std::string& name);
  void ResumeEvent(const std::string& name);
  void StopEvent(const std::string& name);
  void SetSoundEventVolume(const std::string& name, float volume, bool withFade, float fadeMs);

  // --- All named sounds ---
  // SetCurrentVolume on every looping and one-shot sound.
  void SetVolume(float volume);
  // Fades every playing named sound out and forgets them all at once.
  void GlobalStopAll(float fadeOutMs);
  void GlobalPauseAll();
  // Resumes what GlobalPauseAll paused; sounds paused before it stay paused.
  void GlobalResumeAll();
  void ClearLoopingSounds();
  void ClearOneShotSounds();

  // --- Preloaded sounds (per screen-set file name, then per sound file path) ---
  // Takes the sound over; a file already preloaded for the screen set keeps its first
  // sound and the new one is freed (false).
  bool AddPreloadedSound(const std::string& fileName, const std::string& levelFileName,
                         std::unique_ptr<TSoundWrp> sound);
  TSoundWrp* GetPreloadedSound(const std::string& fileName, const std::string& levelFileName);
  // Frees the screen set's preloaded sounds (a playing one once its channel has ended);
  // the screen set's map stays registered, empty.
  void ClearPreloadedSounds(const std::string& levelFile);
  void ClearAllPreloadedSounds();

  // --- Stop callbacks ---
  // Forgets the looping sound (when it is still the one registered under its id) and
  // queues it for freeing.
  void OnLoopStop(TSoundWrp* sound);
  // Forgets the one-shot sound (when it is still the one registered under its id) and,
  // unless it is preloaded, queues it for freeing.
  void OnOneShotStop(TSoundWrp* sound);

  tStringHash m_loopingSounds;  // id -> TSoundWrp, ids without regard to case
  tStringHash m_oneShotSounds;
  std::recursive_mutex m_SoundCS;
  tStringHash m_preLoadedSounds;   // screen-set file name -> TPreloadedSounds
  tStringHash m_eventDefinitions;  // list name -> TSoundEventList
  int32_t m_eventCounter = -1;

 private:
  // The manager's own sounds that are not freed yet, registered or not: a sound replaced
  // under its id plays on unregistered, and still calls back into the manager when it
  // ends, so the manager frees whatever is left of them when it goes.
  std::unordered_set<TSoundWrp*> m_ownSounds;
  // Sample data of the short files played so far, by file name without regard to case:
  // a sound that is not preloaded (every sound of the "GLOBAL" and "NAMES" lists, a menu's
  // key click) would otherwise read and decode its file on the main thread at each play.
  // Longer files (a cut-scene's track) are loaded for each play and let go with it.
  std::unordered_map<std::string, std::shared_ptr<Mix_Chunk>> m_loadedSounds;
  // A new sound of the file, over its kept data when the file was loaded before.
  TSoundWrp* NewSound(const std::string& fileName, float volume, bool loop);
  // Takes an own sound that has ended or been dropped out of the bookkeeping and queues
  // it for freeing.
  void FreeOwnSound(TSoundWrp* sound);
  // Empties a sound map, stopping or releasing each sound still in it.
  void ClearSounds(tStringHash& map);
  TSoundWrp* GetSound(tStringHash& map, const std::string& key);
  tStringHash* GetSoundHash(const std::string& levelFileName);
  // A sound that left a map without a stop that will call back: the manager's own
  // sound is freed here, since nothing else would ever free it.
  void ReleaseDropped(TSoundWrp* sound);
  // Stops a sound that holds a channel, else releases it as dropped.
  void StopOrRelease(TSoundWrp* sound);
  // Forgets every named entry that holds the sound.
  void ForgetSound(TSoundWrp* sound);
};

// The engine's sound manager (null while there is none); the game core installs it.
extern std::function<TSoundManager*()> EngineSoundManager;
// The current screen set's file as the world definition names it (empty while there is
// none); the game core installs it.
extern std::function<std::string()> CurrentScreenSetName;

// Script API functions that the engine calls as well, as thin calls of the engine's
// sound manager (nothing happens while there is none).
// Plays the named sound event once at volume 1.
void PlaySoundEvent(const std::string& eventName);
// Whether the engine's sound manager defines the event (false while there is none).
bool SoundEventDefined(const std::string& eventName);
// Plays the file once under the id.
void PlaySoundEffect(const std::string& soundID, const std::string& fileName, float volume);
// Starts or resumes a looping sound under the id, for the current screen set.
void PlayLoopingSoundEffect(const std::string& soundID, const std::string& fileName, float volume,
                            int32_t fadeInMs);
