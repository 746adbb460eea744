#include "script/api/debug_api.h"

#include <cmath>

#include "core/world.h"
#include "platform/localisation.h"
#include "platform/os/utf16_reader.h"
#include "platform/random.h"
#include "platform/utilities.h"

void SetUserDebugValue(const std::string& value) { UserDebugValue = value; }

void ClearLog() { DebugText.clear(); }

void EnableHints() {}

int32_t script_api::GetChrono() { return static_cast<int32_t>(std::nearbyint(::GetChrono())); }

int32_t RandomNumber(int32_t range) { return Random(range); }

int32_t Rand(int32_t min, int32_t max) {
  // The count of values wraps as the game's 32-bit arithmetic does; a count that is not
  // above 0 (max below min, or a span past the largest count) draws 0.
  const int32_t count = static_cast<int32_t>(static_cast<uint32_t>(max) - static_cast<uint32_t>(min) + 1u);
  return static_cast<int32_t>(static_cast<uint32_t>(min) + static_cast<uint32_t>(Random(count)));
}

std::string GetName() {
  const TItemCoreStuff* item = GetWorldItem(CurrentItem);
  return item != nullptr ? item->key.key : std::string();
}

std::string GetLabelFromID(const std::string& vLabelID) { return WideToAnsi(GetLabel(vLabelID)); }
