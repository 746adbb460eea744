#include "platform/render/vram_usage.h"

#include <mutex>

#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_store.h"

int32_t getVRAMUsage() {
  std::lock_guard<std::recursive_mutex> lock(SpriteLock);
  // Summed in unsigned arithmetic: a table of huge sprites wraps instead of overflowing.
  uint32_t total = 0;
  for (int32_t i = 0; i < SpriteCount; ++i) {
    const TSprite* sprite = SpriteTable[i];
    if (sprite == nullptr) continue;
    total += static_cast<uint32_t>(sprite->Width) * static_cast<uint32_t>(sprite->Height) * 4u;
  }
  VRAMUsage = static_cast<int32_t>(total);
  return VRAMUsage;
}
