#pragma once
// Script API functions for developer feedback, the game clock, random numbers and the
// lookups of the current item's name and of label texts; scripts and game code call
// them alike. DebugLog and the overlay texts come from the platform layer,
// PlaySoundEvent from the sound services.
#include <cstdint>
#include <string>

#include "platform/debug_text.h"
#include "services/sound_manager.h"

// Replaces the script API's one free debug text (shown after "UserDebugValue: ").
void SetUserDebugValue(const std::string& value);
// Empties the debug text.
void ClearLog();
// Hints need no switching on: the call changes nothing.
void EnableHints();

// The platform layer's GetChrono gives the clock as a single; the script's form keeps
// the game's name in its own namespace.
namespace script_api {
// The game clock in whole milliseconds (a half to the even number).
int32_t GetChrono();
}  // namespace script_api

// All random numbers come from the game's one generator (platform/random.h).
// A uniform integer 0 .. range - 1; 0, the lower bound, for a range of 0 or less.
int32_t RandomNumber(int32_t range);
// A uniform integer min .. max, both included; min when max is below min, and also
// when the span does not fit a 32-bit count.
int32_t Rand(int32_t min, int32_t max);

// The current item's key; empty when no item of the current screen set is current.
std::string GetName();
// The localised text of the label in the game's 8-bit code page; the key itself when
// there is no such label.
std::string GetLabelFromID(const std::string& vLabelID);
