/*
 * Remembers gamma, title and mouse visibility and hands them to SDL once video is running or a
 * window exists. SetStretchMode instead changes the shared picture rectangle, then presents a
 * black frame so that nothing of the old layout stays in the borders.
 */
#include "platform/render/display.h"

#include <SDL.h>

#include "platform/logger.h"
#include "platform/os/window.h"
#include "platform/render/frame.h"
#include "platform/render/renderer.h"

namespace {

float DisplayGamma = 0.0f;
bool MouseVisible = true;
int32_t SelectedCursor = 0;

std::string ToUtf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    // A surrogate pair becomes one code point, and the index moves past its second half: D83D DE00
    // gives 0x10000 + 0xF400 + 0x200 = 0x1F600. An unpaired half falls through and is written as
    // three bytes.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

int32_t SetGamma(float gamma) {
  // Stored before the limits are applied, so GetGamma returns 0.1 after SetGamma(0.1) although SDL
  // receives 0.25.
  DisplayGamma = gamma;
  float g = gamma;
  if (g < 0.2f) g = 0.2f;
  if (g < 0.25f) g = 0.25f;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return -1;
  const int result = SDL_SetGamma(g, g, g);
  if (result == -1) LogWarning("Gamma not supported");
  return result;
}

float GetGamma() { return DisplayGamma; }

void SetStretchMode(bool keep) {
  StretchMode = keep;
  if (keep) {
    PictureLeft = LetterboxLeft;
    PictureWidth = LetterboxWidth;
    PictureTop = LetterboxTop;
    PictureHeight = LetterboxHeight;
  } else {
    // The picture is placed in fractions of the window, so 0 and 1 cover it completely.
    PictureLeft = 0;
    PictureWidth = 1;
    PictureTop = 0;
    PictureHeight = 1;
  }
  BeginRendering();
  ClearScreen(0, 0, 0, 1.0f);
  EndRendering();
}

bool GetStretchMode() { return StretchMode; }

void SetWindowTitle(const std::u16string& title) {
  WindowTitle = title;
  if (SDL_GetVideoSurface() != nullptr) SetWindowCaption(ToUtf8(title));
}

void ShowMouse(bool visible) {
  if (visible == MouseVisible) return;
  MouseVisible = visible;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SetMouseCursor(int32_t slot) { SelectedCursor = slot; }

void RenderMouse() {
  // No system cursor images exist on SDL 1.2, so the selected slot has nothing to apply.
  (void)SelectedCursor;
}
