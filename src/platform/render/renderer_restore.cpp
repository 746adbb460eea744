#include "platform/render/renderer_restore.h"

#include <SDL.h>

#include "core/game_globals.h"
#include "platform/logger.h"
#include "platform/render/display.h"
#include "platform/render/frame.h"
#include "platform/render/render_state.h"

namespace {

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 256 ? static_cast<char>(c) : '?';
  return out;
}

}  // namespace

bool ChangeRendererSettings(int32_t width, int32_t height, int32_t windowX, int32_t windowY, int32_t hostWindow,
                            bool fullScreen, const std::string& title, TRendererType renderer) {
  if (ChangingRenderer) return false;
  ChangingRenderer = true;
  if (RenderTargetActive) StopRenderTarget(true);
  LogStatus("Changing screen resolution");
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  bool started = InitializeRenderer(width, height, windowX, windowY, hostWindow, fullScreen, title, renderer);
  for (int attempt = 0; !started && attempt < 21; ++attempt) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Delay(1000);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    started = InitializeRenderer(width, height, windowX, windowY, hostWindow, fullScreen, title, renderer);
  }
  ShowMouse(true);
  SetGamma(GetGamma());
  BeginRendering();
  ClearScreen(0, 0, 0, 1.0f);
  EndRendering();
  ChangingRenderer = false;
  return true;
}

void RestoreRenderer() {
  LogStatus("Restore Renderer Called");
  if (ChangingRenderer) return;
  const uint32_t now = SDL_GetTicks();
  const uint32_t elapsed = now - LastRestoreTicks;
  if (elapsed < 10000) {
    ++RestoreCount;
  } else if (elapsed > 15000) {
    RestoreCount = 0;
  }
  LogError("Restore Count :" + std::to_string(RestoreCount));
  LogError("SDL_TICK :" + std::to_string(now));
  LogError("Restore Chrono Count :" + std::to_string(LastRestoreTicks));
  LastRestoreTicks = now;
  // The platform reports no outer rectangle of an SDL window: the configured position
  // stands for it.
  ChangeRendererSettings(RequestedWidth, RequestedHeight, ConfiguredWindowX, ConfiguredWindowY, -1, IsFullScreen,
                         Narrow(WindowTitle), RendererType);
  RendererRestored = true;
}

int32_t GetRestoreCount() { return RestoreCount; }
