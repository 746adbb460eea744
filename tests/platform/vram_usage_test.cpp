/*
 * Checks that the video memory total rises by width times height times four bytes for a reserved
 * sprite and falls by the same amount when that sprite is disposed of.
 */
#include "platform/render/vram_usage.h"

#include <gtest/gtest.h>

#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_store.h"

namespace {

TEST(VRAMUsage, SumsFourBytesPerPixelOverRegisteredSprites) {
  // Measured as differences, so sprites counted earlier do not matter.
  const int32_t before = getVRAMUsage();
  TSprite a, b;
  CreateSprite(a);
  CreateSprite(b);
  ASSERT_TRUE(ReserveSprite(10, 20, a));
  ASSERT_TRUE(ReserveSprite(3, 7, b));
  EXPECT_EQ(getVRAMUsage(), before + 10 * 20 * 4 + 3 * 7 * 4);
  EXPECT_EQ(VRAMUsage, before + 10 * 20 * 4 + 3 * 7 * 4);
  DisposeSprite(a);
  EXPECT_EQ(getVRAMUsage(), before + 3 * 7 * 4);
  DisposeSprite(b);
  EXPECT_EQ(getVRAMUsage(), before);
}

}  // namespace
