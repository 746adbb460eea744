#include "services/sound_manager.h"

#include <vector>

#include "core/game_engine.h"
#include "platform/sound.h"
#include "platform/utilities.h"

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

void QueueForFreeing(TSoundWrp* sound) {
  if (GameEngine != nullptr && GameEngine->m_CleanUpManager != nullptr) {
    GameEngine->m_CleanUpManager->AddItemToDelete(sound);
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
