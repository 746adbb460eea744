/*
 * Creates or checks a saved profile inside a WithSampleProfiles callback, the one place where the
 * engine reference is used; the reader's verdict leaves through a captured local.
 */
#include "sample_profile.h"
#include "sample_profile_reader.h"

#include "support/sample_profiles.h"

void MakeSampleProfile(const std::string& sampleFolder, const std::string& storageFolder, const std::string& name) {
  WithSampleProfiles(sampleFolder, storageFolder, [&](TProfileEngine& profiles) { profiles.CreateProfile(name, false); });
}

void MakeSampleProfileWithCopies(const std::string& sampleFolder, const std::string& storageFolder,
                                 const std::string& name) {
  // The flag is the sole difference from MakeSampleProfile.
  WithSampleProfiles(sampleFolder, storageFolder, [&](TProfileEngine& profiles) { profiles.CreateProfile(name, true); });
}

std::string ReadSampleProfile(const std::string& sampleFolder, const std::string& storageFolder,
                              const std::string& name) {
  std::string problem;
  WithSampleProfiles(sampleFolder, storageFolder, [&](TProfileEngine& profiles) {
    // The order matters: the first failed check names the problem, and currProfile is examined
    // only once LoadProfile has returned true.
    if (!profiles.IsListed(name)) {
      problem = "not listed";
    } else if (!profiles.LoadProfile(name, true)) {
      problem = "refused";
    } else if (profiles.currProfile == nullptr || profiles.currProfile->name != name) {
      problem = "not current";
    } else if (profiles.currProfile->m_BadVersion || profiles.currProfile->m_VignetteSaveStateManager == nullptr) {
      // Reached although LoadProfile returned true, so that result alone does not prove a whole
      // read.
      problem = "read badly";
    }
    // Runs after a failed check too, so the callback ends with the current profile set to null.
    profiles.SetCurrentProfile(nullptr);
  });
  return problem;
}
