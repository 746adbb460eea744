/*
 * Plays a random sound after each random delay, drawn by weight from the pool of the current
 * screen set. The manager's constructor reads an ini file into one pool per screen set name, and
 * sounds tied to a screen go into a location inside that pool. Update counts the delay down, then
 * asks SweetenerHooks for the current set and location and lets the pool draw. The ScreenSetNames
 * hook must be set before the manager is constructed, because pools are built only there.
 */
#include "services/sweeteners.h"

#include "platform/archive.h"
#include "platform/logger.h"
#include "platform/os/ini_file.h"
#include "platform/random.h"
#include "services/sound_manager.h"

// Each hook is tested before it is called. Without them there are no names to load, the current
// set name is empty and the location is -1.
TSweetenerHooks SweetenerHooks;

namespace {

// The first item, in list order, whose slice [c, c + weight) of the running sum c holds r.
TSoundSweetnerItem* ItemAt(const std::vector<std::unique_ptr<TSoundSweetnerItem>>& items, float r) {
  // Weights 1, 2 and 1 give the slices [0, 1), [1, 3) and [3, 4), so r = 2.5 picks the second
  // item. An item of weight 0 has an empty slice and is never picked. An r outside all slices
  // gives null, which callers must expect.
  float c = 0.0f;
  for (const std::unique_ptr<TSoundSweetnerItem>& item : items) {
    if (c <= r && r < c + item->m_Weight) return item.get();
    c += item->m_Weight;
  }
  return nullptr;
}

}  // namespace

TSoundSweetnerItem::TSoundSweetnerItem(std::string filePath, float weight, int32_t screenID)
    : m_FilePath(std::move(filePath)), m_Weight(weight), m_ScreenID(screenID) {}

// --- TSoundSweetnersLocation --------------------------------------------------------------

TSoundSweetnersLocation::TSoundSweetnersLocation(int32_t id) : m_ID(id) {}

void TSoundSweetnersLocation::AddSweetnerSound(std::unique_ptr<TSoundSweetnerItem> item) {
  // The weight is added before the move empties the pointer. The total must match the list, since
  // draws are scaled by it.
  m_TotalWeight += item->m_Weight;
  m_SweetnerSounds.push_back(std::move(item));
}

TSoundSweetnerItem* TSoundSweetnersLocation::GetRandomSweenter() const {
  if (m_SweetnerSounds.empty()) return nullptr;
  return ItemAt(m_SweetnerSounds, Random() * m_TotalWeight);
}

// --- TSoundSweetnersSceneSet --------------------------------------------------------------

TSoundSweetnersSceneSet::TSoundSweetnersSceneSet(std::string name) : m_Name(std::move(name)) {}

void TSoundSweetnersSceneSet::AddSweetnerSound(std::unique_ptr<TSoundSweetnerItem> item) {
  m_TotalWeight += item->m_Weight;
  m_SweetnerSounds.push_back(std::move(item));
}

void TSoundSweetnersSceneSet::AddLocation(std::unique_ptr<TSoundSweetnersLocation> location) {
  m_LocationSweetnerSounds.push_back(std::move(location));
}

TSoundSweetnersLocation* TSoundSweetnersSceneSet::GetLocation(int32_t id) const {
  for (const std::unique_ptr<TSoundSweetnersLocation>& location : m_LocationSweetnerSounds) {
    if (location->m_ID == id) return location.get();
  }
  return nullptr;
}

// The location's weight extends the range of the draw. With 3 for the set and 1 for the location,
// r = 2 picks one of the set's own sounds, while r = 3.5 passes to the location, which makes a new
// draw of its own. An id of -1, or one without a location, adds no weight.
TSoundSweetnerItem* TSoundSweetnersSceneSet::GetRandomSweenter(int32_t locationID) const {
  TSoundSweetnersLocation* location = locationID != -1 ? GetLocation(locationID) : nullptr;
  const float locationWeight = location != nullptr ? location->m_TotalWeight : 0.0f;
  const float r = Random() * (m_TotalWeight + locationWeight);
  if (r > m_TotalWeight) return location != nullptr ? location->GetRandomSweenter() : nullptr;
  return ItemAt(m_SweetnerSounds, r);
}

void TSoundSweetnersSceneSet::PlayRandomSweetner(int32_t locationID) const {
  if (TSoundSweetnerItem* item = GetRandomSweenter(locationID)) PlaySoundEffect(item->m_FilePath, item->m_FilePath, 1.0f);
}

// --- TSoundSweetnersManager ---------------------------------------------------------------

TSoundSweetnersManager::TSoundSweetnersManager(const std::string& iniFile) : m_SceneSetSweetners(true, 20) {
  LogStatus("Initializing Sweetner Sounds", "SoundSweetnersManager");
  const std::string path = pck_LoadFile(iniFile, false);
  // Without the file the manager has no pools and keeps the delays it was created with.
  if (!path.empty()) {
    const TIniFile ini(path);
    m_MinDelay = static_cast<float>(ini.ReadInteger("Delay", "MIN_DELAY", 5000));
    m_MaxDelay = static_cast<float>(ini.ReadInteger("Delay", "MAX_DELAY", 10000));
    const std::vector<std::string> names =
        SweetenerHooks.ScreenSetNames ? SweetenerHooks.ScreenSetNames() : std::vector<std::string>();
    for (const std::string& name : names) {
      std::unique_ptr<TSoundSweetnersSceneSet> pool;
      // The numbered sections end at the first gap.
      for (int32_t n = 0;; ++n) {
        // Sections are named "<name> 0", "<name> 1" and so on; if 0, 1 and 3 exist, 3 is not read.
        // The pool is made at the first section found, so a name without sections gets none.
        const std::string section = name + " " + std::to_string(n);
        if (!ini.SectionExists(section)) break;
        if (pool == nullptr) pool = std::make_unique<TSoundSweetnersSceneSet>(name);
        auto item = std::make_unique<TSoundSweetnerItem>(ini.ReadString(section, "FilePath", ""),
                                                         static_cast<float>(ini.ReadFloat(section, "Weight", 1.0)),
                                                         ini.ReadInteger(section, "ScreenID", -1));
        // A sound without a ScreenID belongs to the whole set; the others are grouped by their id.
        if (item->m_ScreenID == -1) {
          pool->AddSweetnerSound(std::move(item));
          continue;
        }
        TSoundSweetnersLocation* location = pool->GetLocation(item->m_ScreenID);
        if (location == nullptr) {
          pool->AddLocation(std::make_unique<TSoundSweetnersLocation>(item->m_ScreenID));
          location = pool->m_LocationSweetnerSounds.back().get();
        }
        location->AddSweetnerSound(std::move(item));
      }
      // A name listed twice keeps its first pool.
      if (pool != nullptr && !m_SceneSetSweetners.containsKey(name)) m_SceneSetSweetners.setValue(name, pool.release());
    }
  }
  // The ini reader has gone out of scope by now, so the file is given back after its last use. The
  // timer follows, as it needs the delays just read.
  pck_EndFile(path);
  ResetTimer();
}

// The pools were released into the map as raw pointers, so they must be deleted here.
TSoundSweetnersManager::~TSoundSweetnersManager() { m_SceneSetSweetners.deleteAll(); }

void TSoundSweetnersManager::Update(float frameTime) {
  // Time beyond the end of the delay is not carried over: one long frame plays at most one sound,
  // and the next delay starts in full. It restarts even when nothing was played.
  m_TimeLeft -= frameTime;
  if (m_TimeLeft > 0.0f) return;
  PlaySweetner();
  ResetTimer();
}

// Delays of 5000 and 10000 with a random value of 0.5 give 7500.
void TSoundSweetnersManager::ResetTimer() { m_TimeLeft = m_MinDelay + Random() * (m_MaxDelay - m_MinDelay); }

void TSoundSweetnersManager::PlaySweetner() {
  // The set and location are asked for at each play, so a change of screen counts from the next
  // sound on.
  const std::string name = SweetenerHooks.CurrentScreenSetName ? SweetenerHooks.CurrentScreenSetName() : std::string();
  TSoundSweetnersSceneSet* pool = GetSceneSet(name);
  if (pool == nullptr) return;
  pool->PlayRandomSweetner(SweetenerHooks.CurrentLocation ? SweetenerHooks.CurrentLocation() : -1);
}

TSoundSweetnersSceneSet* TSoundSweetnersManager::GetSceneSet(const std::string& name) {
  // The cast holds because only TSoundSweetnersSceneSet objects are put into the map.
  return static_cast<TSoundSweetnersSceneSet*>(m_SceneSetSweetners.getValue(name));
}
