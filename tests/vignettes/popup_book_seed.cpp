/*
 * Edits the saved "Player" profile through a callback that fills in its pop-up book record. An
 * error from the edit is returned first, then a message if the callback found no such record.
 */
#include "vignettes/popup_book_seed.h"

#include "core/profile.h"
#include "core/saved_profile_items.h"
#include "core/records/library_popup_records.h"
#include "core/save_state_registries.h"

std::string SeedPopupBookOneDecalShort(const std::string& storageFolder, const std::string& contentRoot) {
  bool found = false;
  const std::string problem = EditSavedProfile(storageFolder, contentRoot, "Player", [&found](TProfile& profile) {
    auto* record = dynamic_cast<TLBPopupSaveState*>(profile.m_VignetteSaveStateManager->GetSaveState(ELBPopup));
    // A missing record and one of another type both give null here, which leaves found false.
    if (record == nullptr) return;
    found = true;
    record->m_bookOpened = true;
    record->m_SymbolTaken = true;
    record->m_dropSelected = true;
    record->m_cloudSelected = true;
    record->m_swirlSelected = true;
    record->m_ringLeftActive = record->m_ringMidActive = record->m_ringRightActive = false;
    record->m_librarianRaised = true;
    for (int32_t i = 0; i < 4; ++i) record->SetDecalsPlaced(i, i != TFlake);
  });
  if (!problem.empty()) return problem;
  return found ? std::string() : "the profile holds no pop-up book record";
}
