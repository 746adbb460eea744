#pragma once
// Script API functions for developer feedback and sound events that the engine itself
// also calls: scripts and game code use them alike.
#include <string>

// Appends the message and the line separator to the developer overlay's debug text;
// an empty message does nothing.
void DebugLog(const std::string& message);
// Plays a named sound event through the engine's sound manager.
void PlaySoundEvent(const std::string& eventName);
// Replaces the script API's one free debug text (shown after "UserDebugValue: ").
void SetUserDebugValue(const std::string& value);

// The developer overlay's debug text: messages each ended by the line separator "\xA7"
// (the section sign in the game's 8-bit code page, which starts a new line on screen).
extern std::string DebugText;
// The free debug text set by SetUserDebugValue.
extern std::string UserDebugValue;
