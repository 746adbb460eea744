#include "platform/render/sprite_store.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/archive.h"
#include "platform/logger.h"

void CreateSprite(TSprite& sprite) {
  sprite = TSprite();
  sprite.OpenGLTextureIndex = -1;
  sprite.OpenGLFrameBuffer = -1;
}

bool LoadSprite(const std::string& fileName, const std::string& /*alphaFileName*/, TSprite& sprite) {
  DisposeSprite(sprite);
  const std::string path = pck_LoadFile(fileName, false);
  SDL_Surface* loaded = path.empty() ? nullptr : IMG_Load(path.c_str());
  if (loaded == nullptr) {
    LogError("error loading image:" + fileName, "LoadSprite");
    return true;
  }
  SDL_PixelFormat format{};
  format.BitsPerPixel = 32;
  format.BytesPerPixel = 4;
  format.Rmask = 0x000000FF, format.Gmask = 0x0000FF00, format.Bmask = 0x00FF0000, format.Amask = 0xFF000000;
  format.Rshift = 0, format.Gshift = 8, format.Bshift = 16, format.Ashift = 24;
  format.alpha = 255;
  SDL_Surface* rgba = SDL_ConvertSurface(loaded, &format, SDL_SWSURFACE);
  SDL_FreeSurface(loaded);
  if (rgba == nullptr) {
    LogError("error loading image:" + fileName, "LoadSprite");
    return true;
  }
  sprite.Width = rgba->w;
  sprite.Height = rgba->h;
  const size_t pixels = static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h);
  sprite.ColorData = new uint8_t[pixels * 3];
  sprite.AlphaData = new uint8_t[pixels];
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x) {
      const size_t i = static_cast<size_t>(y) * rgba->w + x;
      sprite.ColorData[3 * i] = row[4 * x + 2];
      sprite.ColorData[3 * i + 1] = row[4 * x + 1];
      sprite.ColorData[3 * i + 2] = row[4 * x];
      sprite.AlphaData[i] = row[4 * x + 3];
    }
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  sprite.m_Name = fileName;
  return true;
}

bool DisposeSprite(TSprite& sprite) {
  delete[] sprite.ColorData;
  delete[] sprite.AlphaData;
  sprite.ColorData = nullptr;
  sprite.AlphaData = nullptr;
  sprite.Width = 0;
  sprite.Height = 0;
  return false;
}
