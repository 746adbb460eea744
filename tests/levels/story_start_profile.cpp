// Kept apart from story_program_test.cpp: the profile engine's headers and the program
// helper's share the storage folder's name.
#include "story_start_profile.h"

#include "support/hint_noticed_profile.h"

// Writes a saved profile for a level run to start from: with no values it hands over to
// WriteHintNoticedStartProfile, otherwise it creates a Player profile, marks the hint as noticed,
// sets the named script variables and saves before the current profile is let go.
void WriteStoryStartProfile(const std::string& storageFolder, const std::vector<std::pair<std::string, float>>& values) {
  if (values.empty()) {
    WriteHintNoticedStartProfile(storageFolder);
    return;
  }
  WithSampleProfiles(std::string(ENGINE_SOURCE_DIR) + "/sample", storageFolder, [&values](TProfileEngine& profiles) {
    profiles.CreateProfile("Player", true);
    TProfile* profile = profiles.currProfile.get();
    if (profile == nullptr) return;
    profile->m_hasNoticedHint = true;
    for (const auto& [name, value] : values) {
      // A negative id has no slot in friendlyVariable, so that value is skipped.
      const int32_t id = profile->AddFriendlyVariableID(name);
      if (id >= 0) profile->friendlyVariable[static_cast<size_t>(id)].floatValue = value;
    }
    profile->SaveProfile();
    profiles.SetCurrentProfile(nullptr);
  });
}
