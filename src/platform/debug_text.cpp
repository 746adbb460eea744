#include "platform/debug_text.h"

std::string DebugText;
std::string UserDebugValue;

void DebugLog(const std::string& message) {
  if (message.empty()) return;
  DebugText += message;
  DebugText += '\xA7';
}
