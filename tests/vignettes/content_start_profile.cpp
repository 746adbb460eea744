// Kept apart from content_program_test.cpp: the profile engine's headers and the program
// helper's share the storage folder's name.
#include "content_start_profile.h"

#include "support/hint_noticed_profile.h"

void WriteHintNoticedProfile(const std::string& storageFolder) { WriteHintNoticedStartProfile(storageFolder); }
