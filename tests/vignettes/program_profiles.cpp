/*
 * Both functions pass a lambda to WithSampleProfiles, which hands it a profile engine. The lambda
 * creates the current profile, fetches one vignette's record from that profile's save states,
 * changes it in memory and then calls SaveProfile. A profile that is null, or a record that fails
 * its cast, ends the lambda before that call.
 */
#include "program_profiles.h"

#include <cmath>

#include "core/records/library_popup_records.h"
#include "core/records/window_records.h"
#include "core/save_state_registries.h"
#include "support/sample_profiles.h"
#include "vignettes/cello_jigsaw.h"

void WriteCelloOneMoveLeftProfile(const std::string& storageFolder) {
  const std::string sample = std::string(ENGINE_SOURCE_DIR) + "/sample";
  WithSampleProfiles(sample, storageFolder, [](TProfileEngine& profiles) {
    profiles.CreateProfile("Player", true);  // with its copies of the screen sets, as a new game
    TProfile* profile = profiles.currProfile.get();
    if (profile == nullptr) return;
    auto* cello = dynamic_cast<TCelloPuzzleSaveState*>(profile->m_VignetteSaveStateManager->GetSaveState(ECelloPuzzle));
    if (cello == nullptr) return;
    cello->m_PiecePlaced = true;
    // Starts at 1, so piece 0 keeps the angle and position of its new record and is the one left
    // to move.
    for (int32_t i = 1; i < TCelloPuzzleSaveState::kPieces; ++i) {
      const TVec3 place = TCelloPuzzleVignette::GetFinalPos(i);
      cello->SetAngle(i, 0.0f);
      // Rounds to the nearest whole pixel, where a bare cast would cut 120.6 down to 120.
      cello->SetXPos(i, static_cast<int32_t>(std::lround(place.m_X)));
      cello->SetYPos(i, static_cast<int32_t>(std::lround(place.m_Y)));
    }
    profile->SaveProfile();
    profiles.SetCurrentProfile(nullptr);
  });
}

void WritePopupBookOneDecalShortProfile(const std::string& storageFolder) {
  const std::string sample = std::string(ENGINE_SOURCE_DIR) + "/sample";
  WithSampleProfiles(sample, storageFolder, [](TProfileEngine& profiles) {
    profiles.CreateProfile("Player", true);
    TProfile* profile = profiles.currProfile.get();
    if (profile == nullptr) return;
    auto* record = dynamic_cast<TLBPopupSaveState*>(profile->m_VignetteSaveStateManager->GetSaveState(ELBPopup));
    if (record == nullptr) return;
    record->m_bookOpened = true;
    record->m_SymbolTaken = true;
    record->m_dropSelected = true;
    record->m_cloudSelected = true;
    record->m_swirlSelected = true;
    record->m_ringLeftActive = record->m_ringMidActive = record->m_ringRightActive = false;
    record->m_librarianRaised = true;
    // Writes all four flags: false at the index TFlake and true at the other three.
    for (int32_t i = 0; i < 4; ++i) record->SetDecalsPlaced(i, i != TFlake);
    profile->SaveProfile();
    profiles.SetCurrentProfile(nullptr);
  });
}
