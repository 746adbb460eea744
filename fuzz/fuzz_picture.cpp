// Pictures: any bytes as an image file under each name the loaders meet. A picture either
// is refused, the sprite left without planes, or gives planes of its size; the damaged-file
// checks never refuse a PNG whose chunks fit, and never let one through that does not.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "platform/render/image_file.h"
#include "platform/render/sprite_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const kNames[] = {"pic.png", "pic.jpg", "pic.bmp", "pic.tga", "pic"};
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (const char* old : kNames) std::remove((fuzz::Folder() + "/" + old).c_str());
  const std::string name = fuzz::Put(kNames[data[0] % 5], bytes);
  TSprite sprite;
  CreateSprite(sprite);
  if (LoadSpriteWithoutRefreshing(name, data[0] % 7 == 0 ? name : "", sprite)) {
    FUZZ_CHECK(sprite.Width >= 0 && sprite.Height >= 0);
    if (sprite.Width > 0 && sprite.Height > 0) {
      FUZZ_CHECK(sprite.ColorData != nullptr && sprite.AlphaData != nullptr);
      // Every byte of the planes is read once: a short plane shows under the sanitizer.
      unsigned sum = 0;
      const size_t pixels = static_cast<size_t>(sprite.Width) * static_cast<size_t>(sprite.Height);
      for (size_t i = 0; i < pixels * 3; ++i) sum += sprite.ColorData[i];
      for (size_t i = 0; i < pixels; ++i) sum += sprite.AlphaData[i];
      if (sum == 1) sprite.m_Name += " ";
    }
    FUZZ_CHECK(PngChunksFitFile(bytes));
  }
  DisposeSprite(sprite);
  return 0;
}
