/*
 * Gives scripts access to the current profile, its achievements and inventory, and the tool bar.
 * Profile() finds the profile through the published engine, and Achievements() adds the edition
 * test on top, so the star, window and achievement functions need only one null check for all
 * these conditions. The tool bar is reached through the global ActiveUIBar instead and needs no
 * profile.
 */
#include "script/api/profile_api.h"

#include <cwctype>

#include "core/game_engine.h"
#include "core/profile_engine.h"
#include "platform/os/utf16_reader.h"
#include "platform/utilities.h"
#include "services/achievements.h"
#include "services/dialog_manager.h"
#include "services/inventory.h"
#include "services/sound_manager.h"
#include "services/ui_bar.h"

bool CollectorsEdition = true;
bool BetaBuild = false;

namespace {

TProfile* Profile() {
  TGameEngine* engine = PublishedGameEngine();
  TProfileEngine* profiles = engine != nullptr ? engine->ProfileEngine() : nullptr;
  return profiles != nullptr ? profiles->currProfile.get() : nullptr;
}

// Null has three causes: the edition flag is off, there is no current profile, or the profile has
// no achievement manager.
TAchievementManager* Achievements() {
  if (!CollectorsEdition) return nullptr;
  TProfile* profile = Profile();
  return profile != nullptr ? profile->m_AchievementManager.get() : nullptr;
}

// Accepts 0 to 31: 31 passes, while 32 and -1 are refused before the manager sees them.
bool StarInRange(int32_t id) { return id >= 0 && id < kNumScriptStars; }

// Upper-cases every letter by the C library's wide-character rules (surrogate halves
// of letters beyond the basic plane are left as they are).
std::string UpperCaseText(const std::string& text) {
  std::u16string wide = Utf8ToWide(text);
  for (char16_t& c : wide) {
    // Units 0xD800 to 0xDFFF are halves of a pair, and changing one alone could break the
    // character. The mapping is one unit to one unit, so the length never changes and a sharp s
    // cannot become "SS". Which letters beyond ASCII change depends on the C locale in force.
    if (c < 0xD800 || c >= 0xE000) c = static_cast<char16_t>(std::towupper(static_cast<wint_t>(c)));
  }
  return WideToUtf8(wide);
}

}  // namespace

void SetAchievementComplete(const std::string& vAchievement) {
  if (TAchievementManager* achievements = Achievements()) achievements->CompleteAchievement(vAchievement);
}

bool GetStarComplete(int32_t vID) {
  TAchievementManager* achievements = Achievements();
  return achievements != nullptr && StarInRange(vID) && achievements->GetStarFound(vID);
}

void SetStarComplete(int32_t vID) {
  TAchievementManager* achievements = Achievements();
  if (achievements == nullptr || !StarInRange(vID)) return;
  achievements->SetStarFound(vID);
  // Sent after the star has been handed over, and on every accepted call, even for a star that was
  // already found.
  SetAchievementComplete("CollectRedStars");
}

void WindowOpened() {
  PlaySoundEvent("SFX_OpenWindow");
  if (TAchievementManager* achievements = Achievements()) {
    achievements->OpenWindow();
    // Follows OpenWindow, so the manager has been told of this window before the achievement
    // request reaches it. WindowClosed makes no such request.
    SetAchievementComplete("CatBurglar");
  }
}

void WindowClosed() {
  PlaySoundEvent("SFX_CloseWindow");
  if (TAchievementManager* achievements = Achievements()) achievements->CloseWindow();
}

bool IsCollectorsEdition() { return CollectorsEdition; }
bool GetIsBetaBuild() { return BetaBuild; }
float GetFrameElapsedTime() { return FrameElapsedTime; }

std::string GetUserName() {
  TProfile* profile = Profile();
  return profile != nullptr ? UpperCaseText(profile->name) : std::string();
}
void SetIsMainQuestComplete(bool vValue) {
  if (TProfile* profile = Profile()) profile->m_MainQuestFinished = vValue;
}
bool GetIsMainQuestComplete() {
  TProfile* profile = Profile();
  return profile != nullptr && profile->m_MainQuestFinished;
}
int32_t GetDifficulty() {
  TProfile* profile = Profile();
  // A script cannot tell a missing profile from a stored mode of 0.
  return profile != nullptr ? profile->m_DifficultyMode : 0;
}

void SetProgression(int32_t vProgression) {
  if (TProfile* profile = Profile()) profile->progressionID = vProgression;
}
int32_t GetNumberItems(const std::string& vItemName) {
  TProfile* profile = Profile();
  // No profile, no inventory and no such item all end as a null item and count as 0.
  const TInventoryItem* item = profile != nullptr && profile->m_InventoryManager != nullptr
                                   ? profile->m_InventoryManager->GetItem(vItemName)
                                   : nullptr;
  return item != nullptr ? item->m_NumItems : 0;
}

void ShowUIBar(bool vAutoHide) {
  if (ActiveUIBar != nullptr) ActiveUIBar->Show(vAutoHide);
}

void HideUIBar() {
  if (ActiveUIBar == nullptr) return;
  TGameEngine* engine = PublishedGameEngine();
  const TDialogManager* dialogs = engine != nullptr ? engine->DialogManager() : nullptr;
  // The bar stays only on an exact match of the dialog string. Without an engine or a dialog
  // manager the test is skipped and the bar is hidden.
  if (dialogs != nullptr && dialogs->GetCurrentDialogDisplayedString() == "Tutorial_Dozidazi") return;
  ActiveUIBar->Hide();
}
