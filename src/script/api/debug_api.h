#pragma once
// Script API functions for developer feedback and sound events that the engine itself
// also calls: scripts and game code use them alike. DebugLog and the overlay texts come
// from the platform layer, PlaySoundEvent from the sound services.
#include <string>

#include "platform/debug_text.h"
#include "services/sound_manager.h"

// Replaces the script API's one free debug text (shown after "UserDebugValue: ").
void SetUserDebugValue(const std::string& value);
