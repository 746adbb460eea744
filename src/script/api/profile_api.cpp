#include "script/api/profile_api.h"

#include <cwctype>

#include "core/game_engine.h"
#include "core/profile_engine.h"
#include "platform/utilities.h"
#include "services/achievements.h"
#include "services/dialog_manager.h"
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

TAchievementManager* Achievements() {
  if (!CollectorsEdition) return nullptr;
  TProfile* profile = Profile();
  return profile != nullptr ? profile->m_AchievementManager.get() : nullptr;
}

bool StarInRange(int32_t id) { return id >= 0 && id < kNumScriptStars; }

// Decodes UTF-8, upper-cases each code point by the C library's wide-character rules
// and encodes it again; bytes that are not valid UTF-8 stay as they are.
std::string UpperCaseText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    bool valid = length != 0 && i + length <= text.size();
    uint32_t code = length == 1 ? lead : length == 2 ? lead & 0x1Fu : length == 3 ? lead & 0x0Fu : lead & 0x07u;
    for (size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3Fu);
    }
    if (!valid) {
      out += text[i++];
      continue;
    }
    i += length;
    code = code < 0x80 ? static_cast<uint32_t>(code >= 'a' && code <= 'z' ? code - 32 : code)
                       : static_cast<uint32_t>(std::towupper(static_cast<wint_t>(code)));
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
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
  SetAchievementComplete("CollectRedStars");
}

void WindowOpened() {
  PlaySoundEvent("SFX_OpenWindow");
  if (TAchievementManager* achievements = Achievements()) {
    achievements->OpenWindow();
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
  return profile != nullptr ? UpperCaseText(profile->m_Name) : std::string();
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
  return profile != nullptr ? profile->m_DifficultyMode : 0;
}

void ShowUIBar(bool vAutoHide) {
  if (ActiveUIBar != nullptr) ActiveUIBar->Show(vAutoHide);
}

void HideUIBar() {
  if (ActiveUIBar == nullptr) return;
  TGameEngine* engine = PublishedGameEngine();
  const TDialogManager* dialogs = engine != nullptr ? engine->DialogManager() : nullptr;
  if (dialogs != nullptr && dialogs->m_Up == "Tutorial_Dozidazi") return;
  ActiveUIBar->Hide();
}
