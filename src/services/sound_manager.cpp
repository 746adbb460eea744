#include "services/sound_manager.h"

#include <SDL_mixer.h>

#include <cctype>
#include <vector>

#include "platform/logger.h"
#include "platform/sound.h"
#include "platform/utilities.h"
#include "services/sound_events.h"
#include "services/sound_wrp.h"

std::function<TSoundManager*()> EngineSoundManager;
std::function<std::string()> CurrentScreenSetName;

namespace {

const char* const kGlobalList = "GLOBAL";
const char* const kNamesList = "NAMES";

// The largest sample data the manager keeps loaded after a play: about six seconds of the
// mixer's 44.1 kHz 16-bit stereo, more than any effect and less than a cut-scene's track.
constexpr uint32_t kKeptSoundBytes = 1u << 20;

// The sounds preloaded for one screen set: sound file path -> TSoundWrp.
class TPreloadedSounds : public TObject {
 public:
  tStringHash m_sounds{false, 10};
};

std::string FileNamePart(const std::string& path) {
  const size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string CurrentScreenSetFile() { return CurrentScreenSetName ? CurrentScreenSetName() : std::string(); }

template <class T>
std::vector<std::pair<std::string, T*>> EntriesOf(tStringHash& table) {
  std::vector<std::pair<std::string, T*>> entries;
  auto it = table.getIterator();
  while (it->validEntry()) {
    entries.emplace_back(it->getKey(), static_cast<T*>(it->getValue()));
    it->next();
  }
  return entries;
}

// Stops can change a map through the stop callbacks, so the maps are walked as copies.
std::vector<TSoundWrp*> SoundsOf(tStringHash& table) {
  std::vector<TSoundWrp*> sounds;
  for (const auto& entry : EntriesOf<TSoundWrp>(table)) sounds.push_back(entry.second);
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

// A sound about to play for a caller: its id, its play volume and its current volume.
void Revoice(TSoundWrp& sound, const std::string& soundID, float volume) {
  sound.m_PlayVolume = volume;
  sound.SetCurrentVolume(volume);
  sound.m_soundID = soundID;
}

std::unique_ptr<TSoundEventList> ReadEventList(const std::string& fileName) {
  auto list = std::make_unique<TSoundEventList>();
  LoadLevelEventDefinitions(fileName, *list);
  return list;
}

// The event of that name in the list; null when the list has none.
TSoundEvent* EventInList(const TSoundEventList& list, const std::string& eventName) {
  for (const std::unique_ptr<TSoundEvent>& event : list.m_events)
    if (event->m_soundProperties->m_name == eventName) return event.get();
  return nullptr;
}

}  // namespace

TSoundManager::TSoundManager()
    : m_loopingSounds(false, 20), m_oneShotSounds(false, 20), m_preLoadedSounds(false, 20),
      m_eventDefinitions(false, 20) {
  std::unique_ptr<TSoundEventList> global = ReadEventList("DATA\\sfx\\eventDefinitions\\GLOBAL.xml");
  AddLevelEventDefintions(kGlobalList, global);
  std::unique_ptr<TSoundEventList> names = ReadEventList("DATA\\sfx\\eventDefinitions\\NAMES.xml");
  AddLevelEventDefintions(kNamesList, names);
}

TSoundManager::~TSoundManager() {
  ClearOneShotSounds();
  ClearLoopingSounds();
  ClearAllPreloadedSounds();
  ClearAllLevelEventDefinitions();
  // Sounds still fading out or replaced under their id: silenced without their callback.
  for (TSoundWrp* sound : m_ownSounds) {
    sound->SetOnStopSoundCallBackFunction(nullptr);
    delete sound;
  }
  m_ownSounds.clear();
  m_loadedSounds.clear();
}

// --- Event lists --------------------------------------------------------------------------

bool TSoundManager::AddLevelEventDefintions(const std::string& name, std::unique_ptr<TSoundEventList>& list) {
  const std::string key = FileNamePart(name);
  std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
  if (m_eventDefinitions.containsKey(key)) {
    LogError("AddLevelEventDefinitions:" + name + " EventDefList Already present", "SoundManager");
    return false;
  }
  m_eventDefinitions.setValue(key, list.release());
  LogStatus("AddLevelEventDefinitions:" + name, "SoundManager");
  return true;
}

void TSoundManager::RemoveLevelEventDefinitions(const std::string& name) {
  const std::string key = FileNamePart(name);
  std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
  if (!m_eventDefinitions.containsKey(key)) {
    LogWarning("RemoveLevelEventDefinitions:" + name + " EventDefList not present", "SoundManager");
    return;
  }
  delete static_cast<TSoundEventList*>(m_eventDefinitions.remove(key));
  LogStatus("RemoveLevelEventDefinitions:" + name, "SoundManager");
}

void TSoundManager::ClearAllLevelEventDefinitions() {
  std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
  for (const auto& entry : EntriesOf<TSoundEventList>(m_eventDefinitions)) RemoveLevelEventDefinitions(entry.first);
  m_eventDefinitions.clear();
}

TSoundEventList* TSoundManager::GetLevelEventDefinition(const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
  return static_cast<TSoundEventList*>(m_eventDefinitions.getValue(FileNamePart(name)));
}

TSoundEvent* TSoundManager::GetEventDefinition(const std::string& listName, const std::string& eventName) {
  const std::string key = FileNamePart(listName);
  std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
  auto* list = static_cast<TSoundEventList*>(m_eventDefinitions.getValue(key));
  if (list == nullptr) {
    LogError("EventDefList Not Find:" + key, "SoundManager");
    return nullptr;
  }
  return EventInList(*list, eventName);
}

bool TSoundManager::DefinesEvent(const std::string& eventName) {
  const std::string screenSet = FileNamePart(CurrentScreenSetFile());
  std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
  // The lists PlayEvent looks through, in its order; a missing list is no error here.
  for (const std::string& listName : {screenSet, std::string(kNamesList), std::string(kGlobalList)}) {
    const auto* list = listName.empty() ? nullptr : static_cast<TSoundEventList*>(m_eventDefinitions.getValue(listName));
    if (list != nullptr && EventInList(*list, eventName) != nullptr) return true;
  }
  return false;
}

int32_t TSoundManager::PlayEvent(const std::string& eventName, float volume) {
  const std::string screenSet = FileNamePart(CurrentScreenSetFile());
  std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
  // Before any screen set (the title and its menus) there is no screen set's list to
  // miss; the lookup starts with the named sounds.
  TSoundEvent* event = screenSet.empty() ? nullptr : GetEventDefinition(screenSet, eventName);
  if (event == nullptr) event = GetEventDefinition(kNamesList, eventName);
  if (event == nullptr) event = GetEventDefinition(kGlobalList, eventName);
  if (event == nullptr) {
    LogWarning("Event Not Found:" + eventName + ":" + screenSet, "SoundManager");
    return -1;
  }
  event->Play(eventName, -1, volume * GetSampleVolume());
  ++m_eventCounter;
  event->m_id = m_eventCounter;
  return m_eventCounter;
}

bool TSoundManager::LoadScreenSetSoundEvents(const std::string& levelFileName, const std::string& eventDefinitionFile,
                                             const std::function<void(const std::string&)>& progress) {
  const std::string key = FileNamePart(levelFileName);
  // Only the loading thread registers lists, so the list cannot appear between the
  // check and the registration; the files are read and decoded without the lock, which
  // the main thread's plays need meanwhile.
  if (GetLevelEventDefinition(key) != nullptr) return false;
  std::unique_ptr<TSoundEventList> list = ReadEventList(eventDefinitionFile);
  TSoundEventList* registered = list.get();
  if (!AddLevelEventDefintions(key, list)) return false;
  for (const std::unique_ptr<TSoundEvent>& event : registered->m_events) {
    for (int32_t i = 0; TSoundSource* source = event->GetSoundSource(i); ++i) {
      auto* file = dynamic_cast<TSoundFile*>(source);
      if (file == nullptr || !(file->m_soundProperties->m_preLoad || event->m_soundProperties->m_preLoad)) continue;
      if (progress) progress(file->m_fileName);
      AddPreloadedSound(file->m_fileName, key, std::make_unique<TSoundWrp>(file->m_fileName, 1.0f, false));
    }
  }
  return true;
}

// --- One-shot sounds ----------------------------------------------------------------------

void TSoundManager::PlayOneShotSound(const std::string& soundID, const std::string& fileName, float volume) {
  std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
  TSoundWrp* sound = GetPreloadedSound(fileName, FileNamePart(CurrentScreenSetFile()));
  if (sound != nullptr) {
    if (sound->m_IsPlaying) return;
    Revoice(*sound, soundID, volume);
  } else {
    sound = NewSound(fileName, volume, false);
    sound->m_soundID = soundID;
    m_ownSounds.insert(sound);
  }
  sound->m_Loop = false;
  sound->PlaySound();
  sound->SetOnStopSoundCallBackFunction([this](TSoundWrp* stopped) { OnOneShotStop(stopped); });
  // A sound registered before under the id goes on playing unregistered; its stop
  // callback frees it.
  TSoundWrp* previous = GetOneShotSound(soundID);
  m_oneShotSounds.setValue(soundID, sound);
  if (previous != nullptr && previous != sound) ReleaseDropped(previous);
}

void TSoundManager::StopOneShotSound(const std::string& soundID) {
  if (TSoundWrp* sound = GetOneShotSound(soundID)) sound->StopSound();
}

void TSoundManager::PauseOneShotSound(const std::string& soundID) {
  if (TSoundWrp* sound = GetOneShotSound(soundID)) sound->PauseSound();
}

void TSoundManager::ResumeOneShotSound(const std::string& soundID) {
  if (TSoundWrp* sound = GetOneShotSound(soundID)) sound->ResumeSound();
}

TSoundWrp* TSoundManager::GetOneShotSound(const std::string& soundID) { return GetSound(m_oneShotSounds, soundID); }

// --- Looping sounds -----------------------------------------------------------------------

void TSoundManager::PlayLoopingSoundEffect(const std::string& soundID, const std::string& fileName,
                                           const std::string& levelFileName, float volume, int32_t fadeInMs) {
  std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
  if (TSoundWrp* sound = GetLoopingSound(soundID)) {
    if (sound->m_IsPlaying) return;
    sound->m_PlayVolume = volume;
    sound->ResumeSound();
    sound->FadeInSound(static_cast<float>(fadeInMs), 0.0f);
    return;
  }
  TSoundWrp* sound = GetPreloadedSound(fileName, levelFileName);
  if (sound != nullptr) {
    AddLoopingSound(soundID, sound, false);
    Revoice(*sound, soundID, volume);
  } else {
    sound = NewSound(fileName, volume, true);
    Revoice(*sound, soundID, volume);
    AddLoopingSound(soundID, sound, true);
  }
  sound->PlaySound();
  sound->FadeInSound(static_cast<float>(fadeInMs), 0.0f);
}

bool TSoundManager::AddLoopingSound(const std::string& soundID, TSoundWrp* sound, bool takeOwnership) {
  std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
  if (m_loopingSounds.containsKey(soundID)) return false;
  m_loopingSounds.setValue(soundID, sound);
  if (takeOwnership) {
    sound->SetOnStopSoundCallBackFunction([this](TSoundWrp* stopped) { OnLoopStop(stopped); });
    m_ownSounds.insert(sound);
  }
  sound->m_Loop = true;
  return true;
}

TSoundWrp* TSoundManager::GetLoopingSound(const std::string& soundID) { return GetSound(m_loopingSounds, soundID); }

void TSoundManager::RemoveLoopingSound(const std::string& soundID) {
  std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
  m_loopingSounds.remove(soundID);
}

void TSoundManager::ResumeLoopingSound(const std::string& soundID) {
  if (TSoundWrp* sound = GetLoopingSound(soundID)) sound->ResumeSound();
}

bool TSoundManager::IsLoopingSoundPlaying(const std::string& soundID) {
  TSoundWrp* sound = GetLoopingSound(soundID);
  return sound != nullptr && sound->m_IsPlaying;
}

// --- Sounds by event name -----------------------------------------------------------------

TSoundWrp* TSoundManager::GetEvent(const std::string& name) {
  TSoundWrp* sound = GetOneShotSound(name);
  return sound != nullptr ? sound : GetLoopingSound(name);
}

void TSoundManager::PauseEvent(const std::string& name) {
  if (TSoundWrp* sound = GetEvent(name)) sound->PauseSound();
}

void TSoundManager::ResumeEvent(const std::string& name) {
  if (TSoundWrp* sound = GetEvent(name)) sound->ResumeSound();
}

void TSoundManager::StopEvent(const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
  TSoundWrp* sound = GetEvent(name);
  if (sound == nullptr) return;
  const bool looping = GetLoopingSound(name) == sound;
  sound->FadeOutSound(0.0f, 0.0f);
  // A loop that held no channel gets no stop callback, so forgetting it here is its end.
  if (looping && GetLoopingSound(name) == sound) {
    RemoveLoopingSound(name);
    ReleaseDropped(sound);
  } else {
    RemoveLoopingSound(name);
  }
}

void TSoundManager::SetSoundEventVolume(const std::string& name, float volume, bool withFade, float fadeMs) {
  TSoundWrp* sound = GetEvent(name);
  if (sound == nullptr) return;
  if (withFade) {
    sound->m_SoundFader->m_TargetVolume = volume;
    sound->m_SoundFader->Reset();
    sound->FadeTo(volume, fadeMs);
  } else {
    sound->m_SoundFader->m_StopSoundOnStop = false;
    sound->m_SoundFader->StopAnimation();
    sound->SetCurrentVolume(volume);
  }
}

// --- All named sounds ---------------------------------------------------------------------

void TSoundManager::SetVolume(float volume) {
  std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
  for (TSoundWrp* sound : SoundsOf(m_loopingSounds)) sound->SetCurrentVolume(volume);
  for (TSoundWrp* sound : SoundsOf(m_oneShotSounds)) sound->SetCurrentVolume(volume);
}

void TSoundManager::GlobalStopAll(float fadeOutMs) {
  std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
  std::vector<TSoundWrp*> sounds = SoundsOf(m_loopingSounds);
  for (TSoundWrp* sound : SoundsOf(m_oneShotSounds)) sounds.push_back(sound);
  m_loopingSounds.clear();
  m_oneShotSounds.clear();
  for (TSoundWrp* sound : sounds) {
    if (sound->m_IsPlaying) {
      sound->FadeOutSound(fadeOutMs, 0.0f);
    } else if (!sound->m_preloadedSound) {
      // Paused, or never given a channel: nothing would end it once it is forgotten.
      StopOrRelease(sound);
    }
  }
}

void TSoundManager::GlobalPauseAll() {
  std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
  for (tStringHash* map : {&m_loopingSounds, &m_oneShotSounds}) {
    for (TSoundWrp* sound : SoundsOf(*map)) {
      if (!sound->m_IsPlaying) continue;
      sound->m_globalPause = true;
      sound->PauseSound();
    }
  }
}

void TSoundManager::GlobalResumeAll() {
  std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
  for (tStringHash* map : {&m_loopingSounds, &m_oneShotSounds}) {
    for (TSoundWrp* sound : SoundsOf(*map)) {
      if (sound->m_IsPlaying || !sound->m_globalPause) continue;
      sound->m_globalPause = false;
      sound->ResumeSound();
    }
  }
}

// Stopping one sound delivers the ends of every channel that has finished meanwhile, and
// those sounds' callbacks take them out of the map and free them. So the map is emptied
// one sound at a time, never from a list taken before: a sound freed by another's stop is
// not in the map any more and is not stopped or freed again.
void TSoundManager::ClearSounds(tStringHash& map) {
  std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
  for (auto entries = EntriesOf<TSoundWrp>(map); !entries.empty(); entries = EntriesOf<TSoundWrp>(map)) {
    TSoundWrp* sound = entries.front().second;
    map.remove(entries.front().first);
    if (sound != nullptr) StopOrRelease(sound);
  }
}

void TSoundManager::ClearLoopingSounds() { ClearSounds(m_loopingSounds); }

void TSoundManager::ClearOneShotSounds() { ClearSounds(m_oneShotSounds); }

// --- Preloaded sounds ---------------------------------------------------------------------

bool TSoundManager::AddPreloadedSound(const std::string& fileName, const std::string& levelFileName,
                                      std::unique_ptr<TSoundWrp> sound) {
  sound->m_preloadedSound = true;
  std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
  tStringHash* sounds = GetSoundHash(levelFileName);
  if (sounds == nullptr) {
    auto created = new TPreloadedSounds();
    m_preLoadedSounds.setValue(levelFileName, created);
    sounds = &created->m_sounds;
  }
  if (sounds->containsKey(fileName)) return false;  // the first sound stays
  sounds->setValue(fileName, sound.release());
  return true;
}

TSoundWrp* TSoundManager::GetPreloadedSound(const std::string& fileName, const std::string& levelFileName) {
  std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
  tStringHash* sounds = GetSoundHash(levelFileName);
  return sounds != nullptr ? GetSound(*sounds, fileName) : nullptr;
}

void TSoundManager::ClearPreloadedSounds(const std::string& levelFile) {
  std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
  tStringHash* sounds = GetSoundHash(FileNamePart(levelFile));
  if (sounds == nullptr) return;
  const std::vector<TSoundWrp*> dropped = SoundsOf(*sounds);
  sounds->clear();
  for (TSoundWrp* sound : dropped) {
    // No named entry may outlive the sound.
    ForgetSound(sound);
    if (sound->m_IsPlaying) {
      // Freed once its channel has finished: the stop below ends it at once.
      sound->SetOnStopSoundCallBackFunction([this](TSoundWrp* stopped) {
        ForgetSound(stopped);
        QueueForFreeing(stopped);
      });
      sound->StopSound();
    } else {
      delete sound;
    }
  }
}

void TSoundManager::ClearAllPreloadedSounds() {
  std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
  for (const auto& entry : EntriesOf<TPreloadedSounds>(m_preLoadedSounds)) ClearPreloadedSounds(entry.first);
  m_preLoadedSounds.deleteAll();
}

// --- Stop callbacks -----------------------------------------------------------------------

void TSoundManager::OnLoopStop(TSoundWrp* sound) {
  {
    std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
    // A newer loop registered under the same id (after this one was forgotten) stays.
    if (GetLoopingSound(sound->m_soundID) == sound) RemoveLoopingSound(sound->m_soundID);
  }
  FreeOwnSound(sound);
}

void TSoundManager::OnOneShotStop(TSoundWrp* sound) {
  {
    std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
    // An older sound of the same id ending leaves the newer one registered.
    if (GetOneShotSound(sound->m_soundID) == sound) m_oneShotSounds.remove(sound->m_soundID);
  }
  if (!sound->m_preloadedSound) FreeOwnSound(sound);
}

// --- Internals ----------------------------------------------------------------------------

TSoundWrp* TSoundManager::GetSound(tStringHash& map, const std::string& key) {
  std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
  return static_cast<TSoundWrp*>(map.getValue(key));
}

tStringHash* TSoundManager::GetSoundHash(const std::string& levelFileName) {
  std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
  auto* sounds = static_cast<TPreloadedSounds*>(m_preLoadedSounds.getValue(levelFileName));
  return sounds != nullptr ? &sounds->m_sounds : nullptr;
}

void TSoundManager::ReleaseDropped(TSoundWrp* sound) {
  if (sound->m_Channel == -1 && !sound->m_preloadedSound) FreeOwnSound(sound);
}

TSoundWrp* TSoundManager::NewSound(const std::string& fileName, float volume, bool loop) {
  std::string key = fileName;
  for (char& c : key) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::shared_ptr<Mix_Chunk> data;
  if (const auto kept = m_loadedSounds.find(key); kept != m_loadedSounds.end()) {
    data = kept->second;
  } else if (Mix_Chunk* loaded = LoadSound(fileName)) {
    data.reset(loaded, [](Mix_Chunk* chunk) { CloseSound(chunk); });
    if (data->alen <= kKeptSoundBytes) m_loadedSounds.emplace(key, data);
  }
  return new TSoundWrp(fileName, std::move(data), volume, loop);
}

void TSoundManager::FreeOwnSound(TSoundWrp* sound) {
  {
    std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
    m_ownSounds.erase(sound);
  }
  QueueForFreeing(sound);
}

void TSoundManager::StopOrRelease(TSoundWrp* sound) {
  // A sound on a channel ends through its stop callback, which frees the manager's own
  // sounds; the sound must not be touched after the stop.
  if (sound->m_Channel != -1) {
    sound->StopSound();
  } else {
    ReleaseDropped(sound);
  }
}

void TSoundManager::ForgetSound(TSoundWrp* sound) {
  std::lock_guard<std::recursive_mutex> lock(m_SoundCS);
  m_loopingSounds.table().RemoveByValue(sound);
  m_oneShotSounds.table().RemoveByValue(sound);
}

// --- Script API ---------------------------------------------------------------------------

namespace {

TSoundManager* Manager() { return EngineSoundManager ? EngineSoundManager() : nullptr; }

}  // namespace

void PlaySoundEvent(const std::string& eventName) {
  if (TSoundManager* manager = Manager()) {
    manager->PlayEvent(eventName, 1.0f);
  } else {
    // Without a manager no list defines any event.
    LogWarning("Event Not Found:" + eventName + ":" + FileNamePart(CurrentScreenSetFile()), "PlaySoundEvent");
  }
}

bool SoundEventDefined(const std::string& eventName) {
  TSoundManager* manager = Manager();
  return manager != nullptr && manager->DefinesEvent(eventName);
}

void PlaySoundEffect(const std::string& soundID, const std::string& fileName, float volume) {
  if (TSoundManager* manager = Manager()) manager->PlayOneShotSound(soundID, fileName, volume);
}

void PlayLoopingSoundEffect(const std::string& soundID, const std::string& fileName, float volume, int32_t fadeInMs) {
  if (TSoundManager* manager = Manager())
    manager->PlayLoopingSoundEffect(soundID, fileName, FileNamePart(CurrentScreenSetFile()), volume, fadeInMs);
}
