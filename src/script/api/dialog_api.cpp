/*
 * Passes script calls on vignettes, dialogs and tips to the managers that the published engine
 * offers at that moment. The small helpers at the top look a manager up afresh for each call and
 * keep no pointer, so a call made while there is no engine or manager ends quietly. Showing a
 * dialog with an avatar takes one path: find the dialog manager, vet the picture's path, then hand
 * over the labels together with CurrentItem. The vignette getters read the current profile's
 * records instead and need the vignette manager only to turn a name into its kind.
 */
#include "script/api/dialog_api.h"

#include <vector>

#include "core/game_engine.h"
#include "core/keywords.h"
#include "core/profile_engine.h"
#include "core/save_state_registries.h"
#include "platform/localisation.h"
#include "platform/os/utf16_reader.h"
#include "script/api/debug_api.h"
#include "script/api/profile_api.h"
#include "script/api/script_content_names.h"
#include "script/host/script_host.h"
#include "services/dialogs.h"
#include "services/top_bar.h"

namespace {

// Handed to OpenVignette in place of an item keyword when the level, not an item, is the trigger.
constexpr int32_t kLevelCode = -2;
// The kind used when no vignette manager is there to convert a name.
constexpr int32_t kNoVignetteKind = 64;

TGameEngine* Engine() { return PublishedGameEngine(); }

IVignetteManager* Vignettes() { return Engine() != nullptr ? Engine()->VignetteManager() : nullptr; }

TDialogManager* Dialogs() { return Engine() != nullptr ? Engine()->DialogManager() : nullptr; }

// The fallback is reached only when the engine exists without a vignette manager: both callers ask
// for the kind after VignetteRecords has given them records, which already takes an engine.
int32_t VignetteKind(const std::string& name) {
  const IVignetteManager* vignettes = Vignettes();
  return vignettes != nullptr ? vignettes->ConvertVignetteStringToType(name) : kNoVignetteKind;
}

// Walks from the engine to the profile engine, the current profile and its records, and gives null
// as soon as one link is null. The records belong to the profile, so use the pointer at once and
// do not keep it across a profile change.
const TVignetteSaveStateManager* VignetteRecords() {
  TProfileEngine* profiles = Engine() != nullptr ? Engine()->ProfileEngine() : nullptr;
  TProfile* profile = profiles != nullptr ? profiles->currProfile.get() : nullptr;
  return profile != nullptr ? profile->m_VignetteSaveStateManager.get() : nullptr;
}

// The avatar picture as the dialog may use it: empty when a script names a file outside
// the game's content.
std::string Avatar(const std::string& path, const char* function) {
  // Each caller passes its own script name as the function; keep the two in step when copying one
  // of the dialog functions.
  return ScriptContentFileAllowed(path, function, "avatar picture") ? path : std::string();
}

// Packs the ten parameters in order, empty ones included; leaving out the empty ones is up to the
// dialog manager. A call with two labels and eight empty strings still hands over ten entries.
std::vector<std::string> Labels(const std::string& l1, const std::string& l2, const std::string& l3,
                                const std::string& l4, const std::string& l5, const std::string& l6,
                                const std::string& l7, const std::string& l8, const std::string& l9,
                                const std::string& l10) {
  return {l1, l2, l3, l4, l5, l6, l7, l8, l9, l10};
}

}  // namespace

void LaunchVignette(const std::string& vignetteName, const std::string& itemIDToTrigger) {
  IVignetteManager* vignettes = Vignettes();
  if (vignettes == nullptr) return;
  // The level's name is tested before any item lookup and without regard to case: "SceneGraph"
  // gives -2, other names go to GetItemKeyword. An item of that name can therefore not be the
  // trigger.
  const int32_t opener =
      UpperCaseAscii(itemIDToTrigger) == "SCENEGRAPH" ? kLevelCode : GetItemKeyword(itemIDToTrigger);
  vignettes->OpenVignette(vignettes->ConvertVignetteStringToType(vignetteName), opener);
}

void CloseVignette(const std::string& vignetteName) {
  IVignetteManager* vignettes = Vignettes();
  if (vignettes != nullptr) vignettes->CloseVignette(vignettes->ConvertVignetteStringToType(vignetteName), false);
}

bool GetVignetteCompleted(const std::string& vignetteName) {
  const TVignetteSaveStateManager* records = VignetteRecords();
  // The null test comes first, so the name is converted only when there are records to ask.
  return records != nullptr && records->GetIsComplete(VignetteKind(vignetteName));
}

bool GetVignetteShowSparkle(const std::string& vignetteName) {
  const TVignetteSaveStateManager* records = VignetteRecords();
  return records != nullptr && records->GetShowSparkle(VignetteKind(vignetteName));
}

void ShowDialog(const std::string& vLabel, const std::string& vAvatarPath) {
  // The path is vetted only once a dialog manager is found, so without one a refused path is not
  // reported either.
  if (TDialogManager* dialogs = Dialogs()) dialogs->ShowDialog(vLabel, Avatar(vAvatarPath, "ShowDialog"), CurrentItem);
}

void ShowDialogInfo(const std::string& vLabel, const std::string& vInfoLabel, const std::string& vAvatarPath) {
  if (TDialogManager* dialogs = Dialogs())
    dialogs->ShowDialogInfo(vLabel, vInfoLabel, Avatar(vAvatarPath, "ShowDialogInfo"), CurrentItem);
}

void ShowDialogDetailed(const std::string& vLabel, const std::string& vAvatarPath, float vXPos, float vYPos,
                        float vMaxTextWidth) {
  if (TDialogManager* dialogs = Dialogs())
    dialogs->ShowDialog(vLabel, Avatar(vAvatarPath, "ShowDialogDetailed"), CurrentItem, vXPos, vYPos, vMaxTextWidth);
}

void ShowDialogSeries(const std::string& vAvatarPath, const std::string& vLabel1, const std::string& vLabel2,
                      const std::string& vLabel3, const std::string& vLabel4, const std::string& vLabel5,
                      const std::string& vLabel6, const std::string& vLabel7, const std::string& vLabel8,
                      const std::string& vLabel9, const std::string& vLabel10) {
  if (TDialogManager* dialogs = Dialogs())
    dialogs->ShowDialogSeries(Avatar(vAvatarPath, "ShowDialogSeries"), CurrentItem,
                              Labels(vLabel1, vLabel2, vLabel3, vLabel4, vLabel5, vLabel6, vLabel7, vLabel8,
                                     vLabel9, vLabel10));
}

void ShowDialogSeriesDetailed(const std::string& vAvatarPath, float vXPos, float vYPos, float vMaxTextWidth,
                              const std::string& vLabel1, const std::string& vLabel2, const std::string& vLabel3,
                              const std::string& vLabel4, const std::string& vLabel5, const std::string& vLabel6,
                              const std::string& vLabel7, const std::string& vLabel8, const std::string& vLabel9,
                              const std::string& vLabel10) {
  if (TDialogManager* dialogs = Dialogs())
    dialogs->ShowDialogSeries(Avatar(vAvatarPath, "ShowDialogSeriesDetailed"), CurrentItem, vXPos, vYPos,
                              vMaxTextWidth,
                              Labels(vLabel1, vLabel2, vLabel3, vLabel4, vLabel5, vLabel6, vLabel7, vLabel8,
                                     vLabel9, vLabel10));
}

void ShowInventoryDialog(const std::string& vLabel, const std::string& vAvatarPath, const std::string& vItemToAddID) {
  // Two items go in and their order matters: first the one that the click gives to the player,
  // then the one that is told of the click.
  if (TDialogManager* dialogs = Dialogs())
    dialogs->ShowDialog(vLabel, Avatar(vAvatarPath, "ShowInventoryDialog"), vItemToAddID, CurrentItem);
}

void ShowInventoryDialogInfo(const std::string& vLabel, const std::string& vInfoLabel, const std::string& vAvatarPath,
                             const std::string& vItemToAddID) {
  if (TDialogManager* dialogs = Dialogs())
    dialogs->ShowDialogInfo(vLabel, vInfoLabel, Avatar(vAvatarPath, "ShowInventoryDialogInfo"), vItemToAddID,
                            CurrentItem);
}

void ShowPersistantDialog(const std::string& vLabel) {
  // Only the label is passed, with no avatar to vet and no CurrentItem.
  if (TDialogManager* dialogs = Dialogs()) dialogs->ShowPersistantDialog(vLabel);
}

void HidePersistantDialog() {
  if (TDialogManager* dialogs = Dialogs()) dialogs->HidePersistantDialog();
}

void ShowTip(const std::string& labelID) {
  TTopBar* banner = Engine() != nullptr ? Engine()->TopBar() : nullptr;
  // Leaving here also means that no random number is drawn without a banner, so the shared
  // generator does not move on.
  if (banner == nullptr) return;
  const std::string player = GetUserName();
  // GetLabel gives back the key when it knows no such label, so a text that differs from the name
  // shows that the name has a label. A label whose text equals its key counts as none.
  const bool ownLabel = GetLabel(player) != AnsiToWide(player);
  // Rand includes both bounds and so picks from 11 values: 0 to 3 show the player's own label, 4
  // to 10 the tip that was asked for.
  banner->Show(ownLabel && Rand(0, 10) < 4 ? player : labelID);
}
