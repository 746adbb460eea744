#pragma once
// The sound manager of the gameplay services, in the form the sound output needs: the
// tables of playing named sounds, the master-volume change and the stop callbacks that
// it sets on the sounds it plays. The sound services grow it into the full manager.
//
// The stop callbacks run on the main thread (the sound output completes finished
// channels there), so the tables need no lock for them.
#include <functional>
#include <string>

#include "platform/hash_map.h"

class TSoundWrp;

class TSoundManager {
 public:
  TSoundManager();
  TSoundManager(const TSoundManager&) = delete;
  TSoundManager& operator=(const TSoundManager&) = delete;

  // SetCurrentVolume on every looping and one-shot sound.
  void SetVolume(float volume);
  // Forgets the looping sound and queues it for freeing.
  void OnLoopStop(TSoundWrp* sound);
  // Forgets the one-shot sound and, unless it is preloaded, queues it for freeing.
  void OnOneShotStop(TSoundWrp* sound);
  // Forgets the looping sound registered under the id (neither stopped nor freed).
  void RemoveLoopingSound(const std::string& soundID);

  tStringHash m_loopingSounds;  // id -> TSoundWrp, ids without regard to case
  tStringHash m_oneShotSounds;
};

// Plays a named sound event through the engine's sound manager; an unknown event is a
// warning that names the current screen set.
void PlaySoundEvent(const std::string& eventName);
// The current screen set's file name for that warning; the game core, which reads the
// screen sets, installs it at start-up (none: an empty name).
extern std::function<std::string()> CurrentScreenSetName;
