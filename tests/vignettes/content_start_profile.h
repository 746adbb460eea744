#pragma once
#include <string>

// A new game whose player has noticed the toolbar's hint (support/hint_noticed_profile.h
// says why), for the rows whose moves may outlast the new game's nudge.
void WriteHintNoticedProfile(const std::string& storageFolder);
