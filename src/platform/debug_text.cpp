#include "platform/debug_text.h"

std::string DebugText;
std::string UserDebugValue;

void DebugLog(const std::string& message) {
  if (message.empty()) return;
  DebugText += message;
  DebugText += kDebugTextSeparator;
  if (DebugText.size() <= kDebugTextCap) return;
  // Scripts may log every frame: the oldest messages go, whole, so the overlay never
  // starts with half a line. A single message longer than the cap keeps its end.
  const size_t excess = DebugText.size() - kDebugTextCap;
  const size_t end = DebugText.find(kDebugTextSeparator, excess - 1);
  DebugText.erase(0, end + 1 < DebugText.size() ? end + 1 : excess);
}
