#include "platform/os/utf16_reader.h"
#include "platform/render/cursor_gamma.h"

#include <SDL.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/archive.h"
#include "platform/d3d9/d3d9.h"
#include "platform/logger.h"
#include "platform/os/window.h"
#include "platform/render/frame_draw.h"
#include "platform/render/gl_functions.h"
#include "platform/render/image_file.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_store.h"

TCursorSlot CursorSlots[CursorSlotCount];
int32_t CurrentCursor = 0;
bool MouseVisible = true;
bool AlphaCursors = isWindowsXP();
bool VistaOrLater = isWindowsVista();
float DisplayGamma = 0;
uintptr_t AppliedCursor = 0;

namespace {

constexpr int32_t kShotWidth = 1024;
constexpr int32_t kShotHeight = 768;


// The picture's pixels as blue, green, red, 255; rows from the bottom, as a BMP holds
// them. Whatever lies outside the window stays black.
using TShot = std::vector<uint8_t>;

void PutPixel(TShot& shot, int32_t x, int32_t yFromTop, uint8_t r, uint8_t g, uint8_t b) {
  uint8_t* p = &shot[(static_cast<size_t>(kShotHeight - 1 - yFromTop) * kShotWidth + x) * 4];
  p[0] = b;
  p[1] = g;
  p[2] = r;
}

void ReadOpenGL(TShot& shot) {
  const SDL_Surface* window = SDL_GetVideoSurface();
  if (window == nullptr) return;
  const int32_t w = std::min(window->w, kShotWidth), h = std::min(window->h, kShotHeight);
  if (w <= 0 || h <= 0) return;
  // The window's top rows, bottom row first. They are read from the back buffer, which
  // holds the frame last drawn (the swap leaves it there): a window's front buffer does
  // not read back on every display (virtual and composited ones answer black).
  std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, window->h - h, w, h, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
  for (int32_t row = 0; row < h; ++row) {
    const uint8_t* src = &rows[static_cast<size_t>(row) * w * 4];
    const int32_t yFromTop = h - 1 - row;
    for (int32_t x = 0; x < w; ++x) PutPixel(shot, x, yFromTop, src[4 * x + 2], src[4 * x + 1], src[4 * x]);
  }
}

void ReadSoftware(TShot& shot) {
  SDL_Surface* s = ScreenSurface;
  if (s == nullptr || SDL_LockSurface(s) != 0) return;
  const int32_t w = std::min(s->w, kShotWidth), h = std::min(s->h, kShotHeight);
  const int bpp = s->format->BytesPerPixel;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = row + static_cast<ptrdiff_t>(x) * bpp;
      uint32_t value = 0;
      for (int i = 0; i < bpp; ++i) value |= static_cast<uint32_t>(p[i]) << (8 * i);
      uint8_t r, g, b;
      SDL_GetRGB(value, s->format, &r, &g, &b);
      PutPixel(shot, x, y, r, g, b);
    }
  }
  SDL_UnlockSurface(s);
}

void ReadDirect3D9(TShot& shot) {
  if (Direct3DDevice == nullptr) return;
  IDirect3DSurface9* back = nullptr;
  if (FAILED(Direct3DDevice->GetBackBuffer(0, 0, 0, &back)) || back == nullptr) return;
  D3DSURFACE_DESC desc;
  D3DLOCKED_RECT locked;
  back->GetDesc(&desc);
  if ((desc.Format == D3DFMT_X8R8G8B8 || desc.Format == D3DFMT_A8R8G8B8) &&
      SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    const int32_t w = std::min<int32_t>(static_cast<int32_t>(desc.Width), kShotWidth);
    const int32_t h = std::min<int32_t>(static_cast<int32_t>(desc.Height), kShotHeight);
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch;
      for (int32_t x = 0; x < w; ++x) PutPixel(shot, x, y, row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    }
    back->UnlockRect();
  }
  back->Release();
}

void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

void ShowMouse(bool visible) {
  if (visible == MouseVisible) return;
  MouseVisible = visible;
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SetMouseCursor(int32_t index) { CurrentCursor = index; }

void RenderMouse() {
  if (!MouseVisible || CurrentCursor < 0 || CurrentCursor >= CursorSlotCount) return;
  const TCursorSlot& slot = CursorSlots[CurrentCursor];
  // SDL has no system cursors to select; the choice is kept for the drawn cursor.
  if (VistaOrLater || AlphaCursors) AppliedCursor = slot.handle;
  else AppliedCursor = static_cast<uintptr_t>(slot.safeID);
}

bool LoadMouseCursor(const std::string& fileName, int32_t slot, int32_t classicCursor, int32_t width, int32_t height,
                     int32_t hotspotX, int32_t hotspotY) {
  if (slot < 0 || slot >= CursorSlotCount) return false;
  TSprite& sprite = CursorSlots[slot].Sprite;
  // A reload (a new language) frees the previous image first.
  if (sprite.ColorData != nullptr || sprite.AlphaData != nullptr) DisposeSprite(sprite);
  CreateSprite(sprite);
  LoadSpritePNGorJPGWithAlpha(fileName, sprite);
  return LoadMouseCursor(sprite, slot, classicCursor, width, height, hotspotX, hotspotY);
}

bool LoadMouseCursor(const TSprite& sprite, int32_t slot, int32_t classicCursor, int32_t /*width*/,
                     int32_t /*height*/, int32_t /*hotspotX*/, int32_t /*hotspotY*/) {
  if (slot < 0 || slot >= CursorSlotCount) return false;
  CursorSlots[slot].safeID = classicCursor;
  AlphaCursors = false;
  if (sprite.ColorData == nullptr || sprite.AlphaData == nullptr) {
    LogError("Error loading cursor:the cursor image has no pixel data,Swithching to classic cursor system",
             "LoadMouseCursor");
    return false;
  }
  // Colour cursors are never available here, so every cursor takes this way: one line
  // says so for the whole run.
  static std::atomic<bool> unavailableLogged{false};
  if (!unavailableLogged.exchange(true)) {
    LogError("Error loading cursor:no colour cursors from 32-bit images on this system,Swithching to classic cursor system",
             "LoadMouseCursor");
  }
  return false;
}

float GetGamma() { return DisplayGamma; }

int32_t SetGamma(float gamma) {
  DisplayGamma = gamma;
  float g = gamma;
  if (g < 0.2f) g = 0.2f;
  if (g < 0.25f) g = 0.25f;
  // SDL 1.2 crashes on a gamma change before a window exists: there is nothing to apply
  // it to yet, and the next renderer set-up applies DisplayGamma.
  if (SDL_GetVideoSurface() == nullptr) {
    LogWarning("Gamma not supported");
    return -1;
  }
  const int32_t result = SDL_SetGamma(g, g, g);
  if (result == -1) LogWarning("Gamma not supported");
  return result;
}

void SetStretchMode(bool keep) {
  StretchMode = keep;
  if (keep) {
    PictureLeft = LetterboxLeft;
    PictureWidth = LetterboxWidth;
    PictureTop = LetterboxTop;
    PictureHeight = LetterboxHeight;
  } else {
    PictureLeft = 0;
    PictureWidth = 1;
    PictureTop = 0;
    PictureHeight = 1;
  }
  // One cleared frame, so that the old bars disappear.
  BeginRendering();
  ClearScreen(0, 0, 0, 1);
  EndRendering();
  SetRenderingRectangle(0, 0, 1, 1);
}

bool GetStretchMode() { return StretchMode; }

void SetVideoFilter(bool red, bool green, bool blue) {
  switch (RendererType) {
    case tOpenGL:
      ChannelRed = red;
      ChannelGreen = green;
      ChannelBlue = blue;
      glColorMask(red ? GL_TRUE : GL_FALSE, green ? GL_TRUE : GL_FALSE, blue ? GL_TRUE : GL_FALSE, GL_TRUE);
      break;
    case tSoftware:
      ChannelRed = red;
      ChannelGreen = green;
      ChannelBlue = blue;
      break;
    case tDirect3D9:
      // Direct3D 9 writes all channels or alpha only, by the red flag.
      if (Direct3DDevice != nullptr) Direct3DDevice->SetRenderState(D3DRS_COLORWRITEENABLE, red ? 0xFu : 0x8u);
      break;
    default: break;
  }
}

void SetWindowTitle(const std::u16string& title) {
  WindowTitle = title;
  SetWindowCaption(WideToUtf8(title));
}

void SetWindowIcon(const std::string& fileName) {
  const std::string path = pck_LoadFile(fileName, true);
  if (path.empty()) return;
  SDL_Surface* image = LoadImageFile(path.substr(0, 511), fileName);
  if (image != nullptr) {
    SDL_WM_SetIcon(image, nullptr);
    SDL_FreeSurface(image);
  }
  pck_EndFile(path);
}

void TakeScreenShot(std::string fileName) {
  if (fileName.empty()) {
    fileName = (std::filesystem::temp_directory_path() / ("ScreenShot_" + std::to_string(SDL_GetTicks()) + ".bmp"))
                   .string();
  }
  TShot shot(static_cast<size_t>(kShotWidth) * kShotHeight * 4, 0);
  for (size_t i = 3; i < shot.size(); i += 4) shot[i] = 255;
  switch (RendererType) {
    case tOpenGL: ReadOpenGL(shot); break;
    case tSoftware: ReadSoftware(shot); break;
    case tDirect3D9: ReadDirect3D9(shot); break;
    default: break;
  }

  const std::filesystem::path target(fileName);
  if (target.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (error) throw std::runtime_error("Cannot create the folder of " + fileName + ": " + error.message());
  }
  // A standard BMP: file header, 40-byte information header, 32 bits per pixel without
  // compression, rows from the bottom.
  const uint32_t pixelBytes = static_cast<uint32_t>(shot.size());
  std::vector<uint8_t> header;
  header.push_back('B');
  header.push_back('M');
  PutLE(header, 14 + 40 + pixelBytes, 4);
  PutLE(header, 0, 4);
  PutLE(header, 14 + 40, 4);
  PutLE(header, 40, 4);
  PutLE(header, kShotWidth, 4);
  PutLE(header, kShotHeight, 4);
  PutLE(header, 1, 2);
  PutLE(header, 32, 2);
  PutLE(header, 0, 4);  // no compression
  PutLE(header, pixelBytes, 4);
  PutLE(header, 2835, 4);  // 72 dots per inch
  PutLE(header, 2835, 4);
  PutLE(header, 0, 4);
  PutLE(header, 0, 4);
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (out) {
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    out.write(reinterpret_cast<const char*>(shot.data()), static_cast<std::streamsize>(shot.size()));
    out.flush();
  }
  if (!out) throw std::runtime_error("Cannot write the screenshot " + fileName);
}
