#pragma once
#include <string>
#include <utility>
#include <vector>

// The profile the story rows start from: a new game whose player has noticed the toolbar's
// hint (support/hint_noticed_profile.h says why), with the named script values given (the
// story a row's screen set waits for, as another screen set's scripts would have set it).
void WriteStoryStartProfile(const std::string& storageFolder,
                            const std::vector<std::pair<std::string, float>>& values = {});
