#pragma once
// The developer overlay's texts. The platform layer writes to them itself (the window's
// focus changes) and the script API hands scripts the same functions, so they live here,
// below everything that writes them.
#include <cstddef>
#include <string>

// The line separator: the section sign in the game's 8-bit code page.
constexpr char kDebugTextSeparator = '\xA7';
// The most bytes the debug text keeps: past it the oldest messages are dropped.
constexpr size_t kDebugTextCap = 64 * 1024;

// Appends the message and the line separator to the developer overlay's debug text;
// an empty message does nothing. The text keeps at most kDebugTextCap bytes: the
// oldest whole messages are dropped first.
void DebugLog(const std::string& message);

// The developer overlay's debug text: messages each ended by the line separator "\xA7"
// (the section sign in the game's 8-bit code page, which starts a new line on screen).
extern std::string DebugText;
// The free debug text set by the script API's SetUserDebugValue.
extern std::string UserDebugValue;
