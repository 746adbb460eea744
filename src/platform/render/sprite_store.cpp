#include "platform/render/sprite_store.h"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "platform/archive.h"
#include "platform/d3d9/d3d9.h"
#include "platform/logger.h"
#include "platform/render/gl_functions.h"
#include "platform/render/image_file.h"
#include "platform/render/renderer.h"
#include "platform/render/renderer_restore.h"
#include "platform/render/sprite_upload.h"

TSprite* SpriteTable[MaxSprites] = {};
int32_t SpriteCount = 0;
std::recursive_mutex SpriteLock;
std::atomic<bool> ThreadSafeGfx{false};

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

void RestoreRendererAfterFailure() { RestoreRenderer(); }

std::string UpperTrimmed(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  std::string out = text.substr(begin, end - begin);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
  return out;
}

// The text after the last ".", upper-cased and trimmed; empty without a ".".
std::string Extension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : UpperTrimmed(name.substr(dot + 1));
}

// The name up to, not including, its first ".".
std::string BaseName(const std::string& name) { return name.substr(0, name.find('.')); }

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

uint32_t ReadPixelValue(const uint8_t* p, int bytes) {
  switch (bytes) {
    case 1: return p[0];
    case 2: {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case 3:
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
      return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
#else
      return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
#endif
    default: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

// Paletted and 16-bit images, images with a colour key and 32-bit images without an alpha
// channel are turned into 24-bit (blue, green, red) or, with a colour key, 32-bit images
// with alpha (the key transparent), so that the channel rules below see one byte per
// channel. Other images come back as they are. Called holding SpriteLock; the input is
// freed when a new image is returned.
SDL_Surface* ToDirectColour(SDL_Surface* in) {
  const SDL_PixelFormat* f = in->format;
  const bool keyed = (in->flags & SDL_SRCCOLORKEY) != 0;
  const int bytes = f->BytesPerPixel;
  if (!keyed && (bytes == 3 || (bytes == 4 && f->Amask != 0))) return in;
  const bool withAlpha = keyed || (bytes == 4 && f->Amask != 0);
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
  SDL_Surface* out = withAlpha ? SDL_CreateRGBSurface(SDL_SWSURFACE, in->w, in->h, 32, 0x0000FF00u, 0x00FF0000u,
                                                      0xFF000000u, 0x000000FFu)
                               : SDL_CreateRGBSurface(SDL_SWSURFACE, in->w, in->h, 24, 0xFF, 0xFF00, 0xFF0000, 0);
#else
  SDL_Surface* out = withAlpha ? SDL_CreateRGBSurface(SDL_SWSURFACE, in->w, in->h, 32, 0x00FF0000u, 0x0000FF00u,
                                                      0x000000FFu, 0xFF000000u)
                               : SDL_CreateRGBSurface(SDL_SWSURFACE, in->w, in->h, 24, 0xFF0000, 0xFF00, 0xFF, 0);
#endif
  if (out == nullptr) return in;
  if (SDL_MUSTLOCK(in)) SDL_LockSurface(in);
  const uint32_t key = f->colorkey;
  const int outBytes = withAlpha ? 4 : 3;
  for (int y = 0; y < in->h; ++y) {
    const uint8_t* src = static_cast<const uint8_t*>(in->pixels) + static_cast<size_t>(y) * in->pitch;
    uint8_t* dst = static_cast<uint8_t*>(out->pixels) + static_cast<size_t>(y) * out->pitch;
    for (int x = 0; x < in->w; ++x) {
      const uint32_t value = ReadPixelValue(src + static_cast<size_t>(x) * bytes, bytes);
      Uint8 r, g, b, a;
      SDL_GetRGBA(value, in->format, &r, &g, &b, &a);
      if (keyed && value == key) a = 0;
      uint8_t* d = dst + static_cast<size_t>(x) * outBytes;
      d[0] = b;
      d[1] = g;
      d[2] = r;
      if (withAlpha) d[3] = a;
    }
  }
  if (SDL_MUSTLOCK(in)) SDL_UnlockSurface(in);
  SDL_FreeSurface(in);
  return out;
}

SDL_Surface* Decode(const std::string& path, const std::string& name) {
  SDL_Surface* surface = LoadImageFile(path, name);
  return surface != nullptr ? ToDirectColour(surface) : nullptr;
}

void FreePlanes(TSprite& s) {
  delete[] s.ColorData;
  delete[] s.AlphaData;
  s.ColorData = nullptr;
  s.AlphaData = nullptr;
}

bool Unregister(const TSprite& s) {
  for (int32_t i = 0; i < SpriteCount; ++i) {
    if (SpriteTable[i] != &s) continue;
    std::memmove(&SpriteTable[i], &SpriteTable[i + 1], sizeof(TSprite*) * static_cast<size_t>(SpriteCount - i - 1));
    --SpriteCount;
    SpriteTable[SpriteCount] = nullptr;
    return true;
  }
  return false;
}

// The two SDL images of one load; freed (holding SpriteLock) however the load ends.
struct TDecodedImages {
  SDL_Surface* colour = nullptr;
  SDL_Surface* alpha = nullptr;
  bool locked = false;
  ~TDecodedImages() {
    Guard lock(SpriteLock);
    for (SDL_Surface* s : {colour, alpha}) {
      if (s == nullptr) continue;
      if (locked && SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
      SDL_FreeSurface(s);
    }
  }
};

}  // namespace

int32_t GetNextPowerOf2(int32_t n) {
  int32_t value = 1;
  while ((value < n || value < 2) && value < (1 << 30)) value *= 2;
  return value;
}

void CreateSprite(TSprite& s) {
  s.ColorData = nullptr;
  s.AlphaData = nullptr;
  s.Width = 0;
  s.Height = 0;
  s.isTarget = false;
  s._mustRefresh = false;
  s._mustDispose = false;
  s.isLoadedInVRAM = false;
  s.OpenGLTextureIndex = -1;
  s.OpenGLFrameBuffer = -1;
  s.m_Name.clear();
}

bool ReserveSprite(int32_t width, int32_t height, TSprite& s) {
  if (s.Width != width || s.Height != height || s.ColorData == nullptr) {
    s.Width = width;
    s.Height = height;
    s.isTarget = false;
    s._mustRefresh = false;
    s._mustDispose = false;
    s.isLoadedInVRAM = false;
    s.m_Name.clear();
    const size_t pixels = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    Guard lock(SpriteLock);
    // The planes of another size are not needed any more: a sprite owns its planes.
    FreePlanes(s);
    s.ColorData = new uint8_t[pixels * 3]();
    s.AlphaData = new uint8_t[pixels]();
    s.m_UseSystemMem = false;
  }
  Guard lock(SpriteLock);
  if (std::find(SpriteTable, SpriteTable + SpriteCount, &s) != SpriteTable + SpriteCount) return true;
  if (SpriteCount >= MaxSprites) {
    LogError("Sprite table full (" + std::to_string(MaxSprites) + " sprites), not registering " + s.m_Name,
             "ReserveSprite");
    return false;
  }
  SpriteTable[SpriteCount++] = &s;
  return true;
}

namespace {

// The load itself; missingPng names the PNG whose JPEG pair is being tried in its place
// (empty otherwise), so that a picture found nowhere is reported by the name asked for.
bool LoadSpriteFrom(const std::string& name, const std::string& alphaName, TSprite& s, const std::string& missingPng) {
  if (name.empty() || name == ".jpg" || name == "null") {
    LogError("error loading image:" + name, "LoadSprite");
    return false;
  }
  s.NoAlphaMode = alphaName.empty();
  const std::string ext = Extension(name);
  bool result = false;
  try {
    std::string path;
    {
      Guard lock(SpriteLock);
      path = pck_LoadFile(name, false);
    }
    if (ext == "PNG" && path.empty()) {
      const std::string base = BaseName(name);
      return LoadSpriteFrom(base + ".jpg", base + "_a.jpg", s, name);
    }
    TDecodedImages images;
    {
      Guard lock(SpriteLock);
      // The colour image is decoded before the alpha image is asked for: a second
      // request to the archive releases the copy extracted for the first.
      images.colour = Decode(path, name);
      const std::string alphaPath = pck_LoadFile(alphaName, false);
      if (!alphaPath.empty() && !IsRegularFile(alphaPath))
        LogError("Image Alpha asset doesnt exist: " + alphaPath);
      images.alpha = Decode(alphaPath, alphaName);
    }
    if (images.colour == nullptr) {
      // A picture that is not there says so: a file that is there but cannot be read has
      // had its reason logged by the decoder.
      std::string missing;
      if (path.empty()) {
        missing = missingPng.empty() ? " (missing: it is neither among the game's files nor in the data archive)"
                                     : " (missing: neither " + missingPng + " nor " + name +
                                           " is among the game's files or in the data archive)";
      }
      LogError("error loading image 1:" + name + missing, "LoadSprite");
      return false;
    }
    {
      Guard lock(SpriteLock);
      for (SDL_Surface* surface : {images.colour, images.alpha}) {
        if (surface != nullptr && SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
      }
      images.locked = true;
    }

    const SDL_Surface* colour = images.colour;
    const SDL_Surface* alpha = images.alpha;
    const int32_t w = colour->w, h = colour->h;
    const int b = colour->format->BytesPerPixel;
    ReserveSprite(w, h, s);
    s.m_Name = name;
    if (b == 4) s.NoAlphaMode = false;

    const int blue = colour->format->Bshift / 8, green = colour->format->Gshift / 8, red = colour->format->Rshift / 8;
    const int own = colour->format->Ashift / 8;
    // The alpha of a pixel that no alpha image covers.
    const uint8_t plain = ext == "JPG" ? 255 : (w == 1024 && h == 1024 ? 0 : 255);
    const int alphaBytes = alpha != nullptr ? alpha->format->BytesPerPixel : 0;
    if (alpha != nullptr && b != 4 && (alpha->w < w || alpha->h < h))
      LogWarning("Image Alpha asset smaller than its image: " + alphaName, "LoadSprite");

    uint8_t* colourOut = s.ColorData;
    uint8_t* alphaOut = s.AlphaData;
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* row = static_cast<const uint8_t*>(colour->pixels) + static_cast<size_t>(y) * colour->pitch;
      const uint8_t* alphaRow = alpha != nullptr && y < alpha->h
                                    ? static_cast<const uint8_t*>(alpha->pixels) + static_cast<size_t>(y) * alpha->pitch
                                    : nullptr;
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t* p = row + static_cast<size_t>(x) * b;
        *colourOut++ = p[blue];
        *colourOut++ = p[green];
        *colourOut++ = p[red];
        uint8_t a;
        if (b == 4) a = p[own];
        else if (alphaRow != nullptr && x < alpha->w) a = alphaRow[static_cast<size_t>(x) * alphaBytes];
        else a = plain;
        // A named JPEG carries no alpha of its own; only an alpha image gives it one.
        if (alpha == nullptr && ext == "JPG") a = 255;
        *alphaOut++ = a;
      }
    }
    result = true;
  } catch (const std::exception& e) {
    if (!ThreadSafeGfx) {
      LogError(std::string("Error Loading Sprite without refreshing:") + e.what() + ",Reinitializing renderer in SOFTWARE",
               "LoadSpriteWithoutRefreshing");
      RestoreRendererAfterFailure();
    }
  }
  return result;
}

}  // namespace

bool LoadSpriteWithoutRefreshing(const std::string& name, const std::string& alphaName, TSprite& s) {
  return LoadSpriteFrom(name, alphaName, s, {});
}

namespace {

enum class TLoadOutcome { Loaded, NotLoaded, Raised };

// LoadSprite, telling a picture that is missing or undecodable (the loader has logged it)
// from an error raised on the way.
TLoadOutcome LoadAndRefresh(const std::string& name, const std::string& alphaName, TSprite& s) {
  try {
    if (!LoadSpriteWithoutRefreshing(name, alphaName, s)) return TLoadOutcome::NotLoaded;
    RefreshSpriteData(s);
    return TLoadOutcome::Loaded;
  } catch (const std::exception& e) {
    if (!ThreadSafeGfx) {
      LogError(std::string("Error Loading Sprite:") + e.what() + ",Reinitializing renderer in SOFTWARE", "LoadSprite");
      RestoreRendererAfterFailure();
    }
    return TLoadOutcome::Raised;
  }
}

}  // namespace

bool LoadSprite(const std::string& name, const std::string& alphaName, TSprite& s) {
  return LoadAndRefresh(name, alphaName, s) == TLoadOutcome::Loaded;
}

bool LoadSpritePNGorJPGWithAlpha(const std::string& name, TSprite& s) {
  // A missing PNG has had its JPEG pair tried already, and a missing picture of another
  // kind has been logged once: only an error raised on the way sends it to the pair.
  const TLoadOutcome outcome = LoadAndRefresh(name, "", s);
  if (outcome != TLoadOutcome::Raised) return outcome == TLoadOutcome::Loaded;
  const std::string base = BaseName(name);
  return LoadSprite(base + ".jpg", base + "_a.jpg", s);
}

void RefreshSpriteData(TSprite& s) {
  if (ThreadSafeGfx) {
    s._mustRefresh = true;
    return;
  }
  s._mustRefresh = false;
  RefreshSpriteDataDirect(s);
}

bool DisposeSpriteDetailed(TSprite& s, bool freePixels, bool freeTextures) {
  s._mustDispose = false;
  bool result = false;
  {
    Guard lock(SpriteLock);
    if (freePixels) FreePlanes(s);
    Unregister(s);
  }
  if (!ThreadSafeGfx && freeTextures && s.isLoadedInVRAM) {
    if (RendererType == tDirect3D9) {
      s.isTarget = false;
      if (s.D3D9Text != nullptr) s.D3D9Text->Release();
      s.D3D9Text = nullptr;
    } else if (RendererType == tOpenGL) {
      if (s.OpenGLTextureIndex >= 0) {
        const GLuint name = static_cast<GLuint>(s.OpenGLTextureIndex);
        glDeleteTextures(1, &name);
        s.OpenGLTextureIndex = -1;
        processGlErrors("glDeleteTextures(DisposeSpriteDetailed)");
      }
      if (s.OpenGLFrameBuffer >= 0) {
        const GLuint name = static_cast<GLuint>(s.OpenGLFrameBuffer);
        if (GLFunctions.DeleteFramebuffersEXT != nullptr) GLFunctions.DeleteFramebuffersEXT(1, &name);
        s.OpenGLFrameBuffer = -1;
      }
    }
    s.isLoadedInVRAM = false;
    result = true;
  } else if (!ThreadSafeGfx && freePixels && RendererType == tDirect3D9 && s.isTarget && s.D3D9Text != nullptr) {
    // A Direct3D 9 render target receives no upload, so it never counts as loaded and the
    // step above passes it by; when the whole record goes, its texture goes with it.
    s.D3D9Text->Release();
    s.D3D9Text = nullptr;
  }
  return result;
}

bool DisposeSprite(TSprite& s) { return DisposeSpriteDetailed(s, true, s.isLoadedInVRAM); }

void CopySprite(const TSprite& source, TSprite& dest) {
  ReserveSprite(source.Width, source.Height, dest);
  dest.Width = source.Width;
  dest.Height = source.Height;
  dest.NoAlphaMode = source.NoAlphaMode;
  dest.OpenGLTextureWidth = source.OpenGLTextureWidth;
  dest.OpenGLTextureHeight = source.OpenGLTextureHeight;
  dest.OpenGLPBuffer = source.OpenGLPBuffer;
  dest.OpenGLTargetHDC = source.OpenGLTargetHDC;
  dest.OpenglTargetHGLRC = source.OpenglTargetHGLRC;
  dest.isTarget = source.isTarget;
  dest._mustRefresh = source._mustRefresh;
  dest._mustDispose = source._mustDispose;
  dest.m_Name = source.m_Name;
  dest.isLoadedInVRAM = source.isLoadedInVRAM;
  dest.D3DText = nullptr;
  if (dest.D3D9Text != nullptr) dest.D3D9Text->Release();
  dest.D3D9Text = nullptr;
  if (&source != &dest && source.ColorData != nullptr && source.AlphaData != nullptr) {
    const size_t pixels = static_cast<size_t>(std::max(source.Width, 0)) * static_cast<size_t>(std::max(source.Height, 0));
    std::memcpy(dest.ColorData, source.ColorData, pixels * 3);
    std::memcpy(dest.AlphaData, source.AlphaData, pixels);
  }
  RefreshSpriteDataDirect(dest);
}

void StartThreadSafeGfx() { ThreadSafeGfx = true; }

void StopThreadSafeGfx() {
  ThreadSafeGfx = false;
  try {
    // The loading thread has finished: the table is read without the lock.
    const int32_t count = SpriteCount;
    for (int32_t i = 0; i < count; ++i) {
      TSprite* s = SpriteTable[i];
      if (s == nullptr || !s->_mustRefresh) continue;
      try {
        RefreshSpriteData(*s);
      } catch (...) {
        // One failed upload does not keep the others from being made.
      }
    }
  } catch (...) {
    LogError("problem while restoring ThreadSafeGfx");
  }
}
