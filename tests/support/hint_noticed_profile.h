#pragma once
// The start profile "Player" as a new game, except that the player has already noticed the
// toolbar's hint. A new game otherwise nudges the player after 45 s of play: it dims the
// screen under a dialog, slides the toolbar up over the foot of the screen and takes the
// pointer off whatever it was over (a stroke on a sketch board ends there). A program test
// whose moves outlast that on a slow machine (under ThreadSanitizer they take minutes)
// starts from this profile, so that its moves meet the screen they were made for.
// Include it from a file of its own, like sample_profiles.h.
#include <string>

#include "core/profile.h"
#include "support/sample_profiles.h"

inline void WriteHintNoticedStartProfile(const std::string& storageFolder) {
  const std::string sample = std::string(ENGINE_SOURCE_DIR) + "/sample";
  WithSampleProfiles(sample, storageFolder, [](TProfileEngine& profiles) {
    profiles.CreateProfile("Player", true);  // with its copies of the screen sets, as a new game
    TProfile* profile = profiles.currProfile.get();
    if (profile == nullptr) return;
    profile->m_hasNoticedHint = true;
    profile->SaveProfile();
    profiles.SetCurrentProfile(nullptr);
  });
}
