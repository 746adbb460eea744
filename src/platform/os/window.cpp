#include "platform/os/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/logger.h"

namespace {

int32_t KnownDesktopWidth = 0;
int32_t KnownDesktopHeight = 0;
int32_t KnownDesktopBits = 0;

void ReadDesktop() {
  KnownDesktopWidth = KnownDesktopHeight = KnownDesktopBits = 0;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) return;
  const SDL_VideoInfo* info = SDL_GetVideoInfo();
  if (info == nullptr) return;
  KnownDesktopBits = info->vfmt != nullptr ? info->vfmt->BitsPerPixel : 0;
  // Either side unknown leaves the size unknown: callers choose what to do without it.
  if (info->current_w <= 0 || info->current_h <= 0) return;
  KnownDesktopWidth = info->current_w;
  KnownDesktopHeight = info->current_h;
}

}  // namespace

void QueryDesktopSize(int32_t& width, int32_t& height) {
  // Once a mode is set SDL reports the mode, not the desktop: keep the earlier reading.
  if (SDL_GetVideoSurface() == nullptr || KnownDesktopWidth == 0) ReadDesktop();
  width = KnownDesktopWidth;
  height = KnownDesktopHeight;
}

int32_t QueryDesktopBitsPerPixel() {
  if (SDL_GetVideoSurface() == nullptr || KnownDesktopWidth == 0) ReadDesktop();
  return KnownDesktopBits;
}

void SetNextWindowPosition(int32_t x, int32_t y) {
  char value[32];
  std::snprintf(value, sizeof value, "%d,%d", static_cast<int>(x), static_cast<int>(y));
  setenv("SDL_VIDEO_WINDOW_POS", value, 1);
}

void SetWindowCaption(const std::string& utf8Title) {
  SDL_WM_SetCaption(utf8Title.c_str(), utf8Title.c_str());
}

void IconifyWindow() {
  if (SDL_GetVideoSurface() != nullptr) SDL_WM_IconifyWindow();
}

uintptr_t NativeWindowHandle() {
  if (SDL_GetVideoSurface() == nullptr) return 0;
  SDL_SysWMinfo info;
  std::memset(&info, 0, sizeof info);
  SDL_VERSION(&info.version);
  if (SDL_GetWMInfo(&info) <= 0) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return static_cast<uintptr_t>(info.info.x11.window);
#endif
  return 0;
}

void ShowMessageBox(const std::string& text, const std::string& caption) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  LogError(caption + ": " + text, "MessageBox");
}

bool IsScreenSaverActive() {
  // SDL keeps the screen saver off while its window is open unless this variable says 1.
  const char* value = std::getenv("SDL_VIDEO_ALLOW_SCREENSAVER");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

void SetScreenSaverActive(bool active) { setenv("SDL_VIDEO_ALLOW_SCREENSAVER", active ? "1" : "0", 1); }
