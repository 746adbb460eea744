#include "program_profiles.h"

#include <cmath>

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
    for (int32_t i = 1; i < TCelloPuzzleSaveState::kPieces; ++i) {
      const TVec3 place = TCelloPuzzleVignette::GetFinalPos(i);
      cello->SetAngle(i, 0.0f);
      cello->SetXPos(i, static_cast<int32_t>(std::lround(place.m_X)));
      cello->SetYPos(i, static_cast<int32_t>(std::lround(place.m_Y)));
    }
    profile->SaveProfile();
    profiles.SetCurrentProfile(nullptr);
  });
}
