/*
 * Builds the achievement list from the XML definitions, decides when each entry counts as
 * complete, and saves and restores that state. Init fills the list first; Decode then lays stored
 * flags over the entries it finds by name, so it needs a filled list. The star, sketch and window
 * setters only change counters: nothing completes until CompleteAchievement is called, so a caller
 * updates the counter before that call. Reading and writing go through the same two field
 * templates, which keeps both directions in one order.
 */
#include "services/achievements.h"

#include "platform/binary_codec.h"
#include "platform/file_io.h"
#include "platform/logger.h"
#include "platform/os/utf16_reader.h"
#include "platform/os/xml_doc.h"
#include "services/achievement_display.h"

namespace {

const char* const kLogSource = "Achievements";
const char* const kMetaAchievement = "Zerezarivuv";

void Show(const TAchievement& achievement) {
  // With no pop-up manager active the banner is skipped, but the completed flag set by the caller
  // stands.
  if (ActiveAchievementDisplayManager != nullptr) ActiveAchievementDisplayManager->ShowAchievement(achievement);
}

// An achievement's record: its name, then its completed flag.
template <class IO, class A>
void AchievementFields(IO& io, A& achievement) {
  io.Name(achievement.m_Name);
  io.Bool(achievement.m_Completed);
}

// The counters after the records.
template <class IO, class M>
void CounterFields(IO& io, M& manager) {
  // The array lengths are not stored in the file, so changing kNumStars or kNumSketches would
  // shift every field after them in existing saves.
  for (auto& star : manager.m_StarsFound) io.Bool(star);
  for (auto& sketch : manager.m_SketchesOnFirstTry) io.Bool(sketch);
  io.I32(manager.m_WindowsOpen);
}

int32_t CountSet(const bool* flags, int32_t count) {
  int32_t set = 0;
  for (int32_t i = 0; i < count; ++i) set += flags[i] ? 1 : 0;
  return set;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TAchievement

TAchievement::TAchievement(std::string name, std::string iconPath, bool hidden)
    : m_Name(std::move(name)), m_IconPath(std::move(iconPath)), m_DesciptionHidden(hidden) {}

std::unique_ptr<TAchievement> TAchievement::CreateDecode(int32_t handle, int32_t& position) {
  auto achievement = std::make_unique<TAchievement>("", "", false);
  achievement->Decode(handle, position);
  return achievement;
}

// The icon path and hidden flag stay as the XML defined them, since a stored record carries
// neither.
void TAchievement::Copy(const TAchievement& other) {
  m_Name = other.m_Name;
  m_Completed = other.m_Completed;
}

void TAchievement::Encode(int32_t handle, int32_t& position) const {
  TBinaryWriter out(handle, position, "achievement");
  AchievementFields(out, *this);
}

void TAchievement::Decode(int32_t handle, int32_t& position) {
  TBinaryReader in(handle, position);
  AchievementFields(in, *this);
}

// ---------------------------------------------------------------------------------------
// TAchievementManager

TAchievementManager::TAchievementManager() { Init(); }

std::unique_ptr<TAchievementManager> TAchievementManager::CreateDecode(const std::string& path) {
  auto manager = std::make_unique<TAchievementManager>();
  manager->Decode(path);
  return manager;
}

void TAchievementManager::Init() {
  std::unique_ptr<TXNode> root;
  try {
    TXDoc document("data\\Achievements.xml");
    root = document.GetRootNode();
  } catch (const EXmlError& error) {
    LogError(std::string("data\\Achievements.xml: ") + error.what(), kLogSource);
    // An unreadable definition file leaves the list empty; lookups then return null and completing
    // anything does nothing.
    return;
  }
  if (root == nullptr) return;
  const int32_t count = root->GetNumChildren();
  for (int32_t i = 0; i < count; ++i) {
    std::unique_ptr<TXNode> node = root->GetNode(i);
    if (node == nullptr) continue;  // a comment
    // The cut to 255 characters keeps a name within the 256 bytes its record has for it.
    m_Achievements.push_back(std::make_unique<TAchievement>(
        node->ReadString("Name").substr(0, 255), node->ReadString("Icon").substr(0, 255), node->ReadBoolean("Hidden")));
  }
}

TAchievement* TAchievementManager::GetAchievement(const std::string& name) const {
  const std::string wanted = UpperCaseAscii(name);
  for (const auto& achievement : m_Achievements) {
    if (UpperCaseAscii(achievement->m_Name) == wanted) return achievement.get();
  }
  return nullptr;
}

TAchievement* TAchievementManager::GetAchievement(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return m_Achievements[static_cast<size_t>(index)].get();
}

void TAchievementManager::CompleteAchievement(const std::string& name) {
  TAchievement* achievement = GetAchievement(name);
  if (achievement == nullptr || achievement->m_Completed) return;
  // The special rules go by the stored spelling, not by the name asked for.
  const std::string& stored = achievement->m_Name;
  if (stored == "CollectRedStars") {
    // With 19 of the 20 stars found the flag stays clear and only the banner shows; the twentieth
    // sets it, after which the check above ends further calls.
    if (GetNumberStarsFound() == kNumStars) achievement->m_Completed = true;
    Show(*achievement);  // also before the last star, as a progress banner
  } else if (stored == "CatBurglar") {
    // The count starts at 1, so it takes 30 more openings than closings to get here. The match is
    // exact: a call made at 32 completes nothing.
    if (m_WindowsOpen == 31) {
      achievement->m_Completed = true;
      Show(*achievement);
    }
  } else if (stored == "QuickScrivel") {
    if (GetNumberSketchesDone() == kNumSketches) {
      achievement->m_Completed = true;
      Show(*achievement);
    }
  } else {
    achievement->m_Completed = true;
    Show(*achievement);
  }

  const TAchievement* meta = GetAchievement(kMetaAchievement);
  if (meta == nullptr || meta->m_Completed) return;
  // The last entry is left out, so the meta achievement must come last in the XML; anywhere else
  // its own clear flag would end the loop. With four entries, 0 to 2 are checked.
  for (size_t i = 0; i + 1 < m_Achievements.size(); ++i) {
    if (!m_Achievements[i]->m_Completed) return;
  }
  // The nested call takes the general branch and sets the flag, then finds the meta achievement
  // complete and returns, so the recursion goes one level deep.
  CompleteAchievement(kMetaAchievement);
}

void TAchievementManager::SetStarFound(int32_t n) {
  if (n >= 0 && n < kNumStars) m_StarsFound[n] = true;
}

bool TAchievementManager::GetStarFound(int32_t n) const { return n >= 0 && n < kNumStars && m_StarsFound[n]; }

// Counted from flags, so finding the same star twice adds one.
int32_t TAchievementManager::GetNumberStarsFound() const { return CountSet(m_StarsFound, kNumStars); }

void TAchievementManager::SetSketchDone(int32_t n) {
  if (n >= 0 && n < kNumSketches) m_SketchesOnFirstTry[n] = true;
}

bool TAchievementManager::GetSketchDone(int32_t n) const {
  return n >= 0 && n < kNumSketches && m_SketchesOnFirstTry[n];
}

int32_t TAchievementManager::GetNumberSketchesDone() const { return CountSet(m_SketchesOnFirstTry, kNumSketches); }

// The count wraps as a 32-bit integer would.
void TAchievementManager::OpenWindow() {
  // Signed overflow is undefined in C++, hence the step through unsigned.
  m_WindowsOpen = static_cast<int32_t>(static_cast<uint32_t>(m_WindowsOpen) + 1u);
}

void TAchievementManager::CloseWindow() {
  // There is no floor: closing more than was opened takes the count below zero.
  m_WindowsOpen = static_cast<int32_t>(static_cast<uint32_t>(m_WindowsOpen) - 1u);
}

bool TAchievementManager::Encode(const std::string& path) const {
  return WriteFileBeside(
      path,
      [this](int32_t handle, int32_t& position) {
        TBinaryWriter out(handle, position, "achievement file");
        const int32_t count = Count();
        // The count goes first because Decode needs it to tell where the records end and the
        // counters begin.
        out.I32(count);
        for (const auto& achievement : m_Achievements) AchievementFields(out, *achievement);
        CounterFields(out, *this);
      },
      kLogSource);
}

void TAchievementManager::Decode(const std::string& path) {
  int32_t handle = -1;
  int32_t size = 0;
  int32_t position = 0;
  OpenFichierRead(path, handle, size);
  TBinaryReader in(handle, position, size);
  try {
    int32_t count = 0;
    in.I32(count);
    // Every record is read in turn, so a damaged count runs into the end of the file.
    in.CheckUnbounded(count, 257, "achievement");
    for (int32_t i = 0; i < count; ++i) {
      // Read into a temporary even when the name is no longer defined, so that the next record is
      // read from its proper place.
      TAchievement stored("", "", false);
      AchievementFields(in, stored);
      if (TAchievement* achievement = GetAchievement(stored.m_Name)) achievement->Copy(stored);
    }
    CounterFields(in, *this);
  } catch (...) {
    // Entries already updated keep their new state when a later read fails; CreateDecode discards
    // the half-filled manager as the exception passes through.
    if (handle >= 0) CloseFichier(handle);
    throw;
  }
  if (handle >= 0) CloseFichier(handle);
}
