#include "services/sound_manager.h"

#include <vector>

#include "platform/logger.h"
#include "platform/utilities.h"
#include "services/sound_wrp.h"

std::function<std::string()> CurrentScreenSetName;

namespace {

std::vector<TSoundWrp*> SoundsOf(tStringHash& table) {
  std::vector<TSoundWrp*> sounds;
  auto it = table.getIterator();
  while (it->validEntry()) {
    sounds.push_back(static_cast<TSoundWrp*>(it->getValue()));
    it->next();
  }
  return sounds;
}

// The stop callbacks run from inside the sound's own code, so the sound is freed at the
// clean-up manager's next update; with no clean-up manager it is freed at once, since
// nothing else would ever free it.
void QueueForFreeing(TSoundWrp* sound) {
  if (ActiveCleanUpManager != nullptr) {
    ActiveCleanUpManager->AddItemToDelete(sound);
  } else {
    delete sound;
  }
}

}  // namespace

TSoundManager::TSoundManager() : m_loopingSounds(false, 20), m_oneShotSounds(false, 20) {}

void TSoundManager::SetVolume(float volume) {
  for (TSoundWrp* sound : SoundsOf(m_loopingSounds)) sound->SetCurrentVolume(volume);
  for (TSoundWrp* sound : SoundsOf(m_oneShotSounds)) sound->SetCurrentVolume(volume);
}

void TSoundManager::RemoveLoopingSound(const std::string& soundID) { m_loopingSounds.remove(soundID); }

void TSoundManager::OnLoopStop(TSoundWrp* sound) {
  RemoveLoopingSound(sound->m_soundID);
  QueueForFreeing(sound);
}

void TSoundManager::OnOneShotStop(TSoundWrp* sound) {
  m_oneShotSounds.remove(sound->m_soundID);
  if (!sound->m_preloadedSound) QueueForFreeing(sound);
}

void PlaySoundEvent(const std::string& eventName) {
  // The sound manager's event table does not exist yet, so no event name is known: every
  // request takes the unknown-event path. Once the sound services land, a known event is
  // played here through the engine's sound manager (PlayEvent(eventName, 1.0)) and its
  // play handle dropped.
  const std::string screenSet = CurrentScreenSetName ? CurrentScreenSetName() : std::string();
  LogWarning("Event Not Found:" + eventName + ":" + screenSet, "PlaySoundEvent");
}
