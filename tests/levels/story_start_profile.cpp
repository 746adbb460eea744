// Kept apart from story_program_test.cpp: the profile engine's headers and the program
// helper's share the storage folder's name.
#include "story_start_profile.h"

#include "support/hint_noticed_profile.h"

void WriteStoryStartProfile(const std::string& storageFolder) { WriteHintNoticedStartProfile(storageFolder); }
