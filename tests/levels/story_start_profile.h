#pragma once
#include <string>

// The profile the story rows start from: a new game whose player has noticed the toolbar's
// hint (support/hint_noticed_profile.h says why).
void WriteStoryStartProfile(const std::string& storageFolder);
