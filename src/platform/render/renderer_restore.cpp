/*
 * Rebuilds the renderer while the game runs, after a settings change, a restore or a switch of
 * back end. The three entry points for restoring and switching end up in ChangeRendererSettings,
 * which frees the sprite textures, restarts SDL's video subsystem, calls InitializeRenderer until
 * it succeeds or the attempts run out, and uploads the sprites again from their kept pixels.
 * ChangingRenderer guards against a second change starting inside the first. RestoreCount and
 * LastRestoreTicks record how closely restores follow each other.
 */
#include "platform/render/renderer_restore.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstring>
#include <mutex>

#include "platform/d3d9/d3d9.h"
#include "platform/logger.h"
#include "platform/os/utf16_reader.h"
#include "platform/render/cursor_gamma.h"
#include "platform/render/frame_draw.h"
#include "platform/render/gl_functions.h"
#include "platform/render/render_state.h"
#include "platform/render/sprite_store.h"
#include "platform/render/sprite_upload.h"

// Set at the end of RestoreRenderer even when the rebuild failed, so it tells that a restore ran,
// not that it worked.
bool RendererRestored = false;

// The clock and the pause are replaceable functions; RestoreRenderer and the retry loop go through
// them instead of calling SDL directly.
std::function<uint32_t()> RendererTicks = [] { return static_cast<uint32_t>(SDL_GetTicks()); };
std::function<void(uint32_t)> RendererSleep = [](uint32_t ms) { SDL_Delay(ms); };
// Both hooks may stay empty; RestoreRenderer tests them before calling.
std::function<void()> DisposeWorkSpritesHook;
std::function<void()> CreateWorkSpritesHook;

namespace {

// Where the last settings change placed the window; the answer when the window's own
// position cannot be read.
int32_t LastWindowX = 0, LastWindowY = 0;

// The window's top-left corner on the desktop, read from the window system.
bool ReadWindowPosition(int32_t& x, int32_t& y) {
  // Every failing path leaves x and y untouched, so the caller's preset fallback survives.
  if (SDL_GetVideoSurface() == nullptr) return false;
  SDL_SysWMinfo info;
  std::memset(&info, 0, sizeof info);
  // SDL_GetWMInfo checks this version, so it must be filled in first.
  SDL_VERSION(&info.version);
  if (SDL_GetWMInfo(&info) <= 0) return false;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem != SDL_SYSWM_X11) return false;
  // The X library is already loaded by SDL; its functions are looked up, not linked.
  static void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (x11 == nullptr) return false;
  using RootWindowFn = Window (*)(Display*);
  using TranslateFn = int (*)(Display*, Window, Window, int, int, int*, int*, Window*);
  auto root = reinterpret_cast<RootWindowFn>(dlsym(x11, "XDefaultRootWindow"));
  auto translate = reinterpret_cast<TranslateFn>(dlsym(x11, "XTranslateCoordinates"));
  if (root == nullptr || translate == nullptr) return false;
  // SDL may use the same display connection from its own code, so direct Xlib calls go between its
  // lock and unlock functions.
  info.info.x11.lock_func();
  int wx = 0, wy = 0;
  Window child = 0;
  // Maps the window's own point (0, 0) to root window coordinates, which is its corner on the
  // desktop. A zero result means the two windows are on different screens.
  const int ok = translate(info.info.x11.display, info.info.x11.wmwindow, root(info.info.x11.display), 0, 0, &wx, &wy,
                           &child);
  info.info.x11.unlock_func();
  if (ok == 0) return false;
  x = wx;
  y = wy;
  return true;
#else
  (void)x;
  (void)y;
  return false;
#endif
}

// Frees every registered sprite's textures; the pixels stay for the upload afterwards.
void ReleaseSpriteTextures() {
  // Held for the whole walk, so the table and the texture fields stay consistent with other users
  // of SpriteLock.
  std::lock_guard<std::recursive_mutex> guard(SpriteLock);
  for (int32_t i = 0; i < SpriteCount; ++i) {
    TSprite* s = SpriteTable[i];
    if (s == nullptr) continue;
    if (s->D3D9Text != nullptr) {
      s->D3D9Text->Release();
      s->D3D9Text = nullptr;
    }
    if (RendererType == tOpenGL) {
      if (s->OpenGLTextureIndex >= 0) {
        const GLuint name = static_cast<GLuint>(s->OpenGLTextureIndex);
        glDeleteTextures(1, &name);
      }
      if (s->OpenGLFrameBuffer >= 0 && GLFunctions.DeleteFramebuffersEXT != nullptr) {
        const GLuint name = static_cast<GLuint>(s->OpenGLFrameBuffer);
        GLFunctions.DeleteFramebuffersEXT(1, &name);
      }
      // -1 means no texture or frame buffer. Without the reset, the later upload could take a name
      // from the destroyed context for a live one.
      s->OpenGLTextureIndex = -1;
      s->OpenGLFrameBuffer = -1;
      processGlErrors("glDeleteTexture(changeRendererSettings)");
    }
  }
}

void RefreshAllSprites() {
  std::lock_guard<std::recursive_mutex> guard(SpriteLock);
  for (int32_t i = 0; i < SpriteCount; ++i)
    if (SpriteTable[i] != nullptr) RefreshSpriteDataDirect(*SpriteTable[i]);
}

}  // namespace

// On failure the textures are already gone but the pixels remain, so a later call can still
// complete the change.
bool ChangeRendererSettings(int32_t width, int32_t height, int32_t windowX, int32_t windowY, int32_t hostWindow,
                            bool fullScreen, const std::string& title, TRendererType renderer) {
  // A nested call is refused; each exit below must clear the flag, or no later change could start.
  if (ChangingRenderer) return false;
  ChangingRenderer = true;
  if (RenderTargetActive) StopRenderTarget(true);
  LogStatus("Changing screen resolution");
  LogStatus("Releasing all the " + std::to_string(SpriteCount) + " sprites");
  // Must precede the video shutdown, because OpenGL names can be deleted only while their context
  // exists.
  ReleaseSpriteTextures();

  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  bool ready = InitializeRenderer(width, height, windowX, windowY, hostWindow, fullScreen, title, renderer);
  // The first try above counts as attempt 0, so a total of N attempts sleeps N - 1 times, one
  // second each.
  for (int32_t attempt = 1; !ready && attempt < RendererSetUpAttempts; ++attempt) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    RendererSleep(1000);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    ready = InitializeRenderer(width, height, windowX, windowY, hostWindow, fullScreen, title, renderer);
  }
  LastWindowX = windowX;
  LastWindowY = windowY;
  if (!ready) {
    // No back end to present to or upload into: the sprites keep their pixels for the
    // next attempt, and the caller learns that this one failed.
    LogError("The renderer could not be created again after " + std::to_string(RendererSetUpAttempts) + " attempts");
    ChangingRenderer = false;
    return false;
  }

  ShowMouse(true);
  SetGamma(DisplayGamma);
  // Presents one black frame before the sprite upload, which may take a while.
  BeginRendering();
  ClearScreen(0, 0, 0, 1);
  EndRendering();
  LogStatus("Refreshing all the " + std::to_string(SpriteCount) + " sprites");
  RefreshAllSprites();
  ChangingRenderer = false;
  LogStatus("Refreshing all the sprites : DONE");
  return true;
}

// Recreates the renderer with the current settings at the window's present position. Returns false
// when a change is already running or the rebuild fails.
bool RestoreRenderer() {
  LogStatus("Restore Renderer Called");
  if (ChangingRenderer) return false;
  const uint32_t now = RendererTicks();
  // Unsigned subtraction survives the wrap of the tick counter: now 5 and last 0xFFFFFFFB give 10.
  const uint32_t elapsed = now - LastRestoreTicks;
  // Under 10 seconds counts as another restore in a row and over 15 seconds starts afresh; from 10
  // to 15 seconds the count stays as it is.
  if (elapsed < 10000) ++RestoreCount;
  else if (elapsed > 15000) RestoreCount = 0;
  LogError("Restore Count :" + std::to_string(RestoreCount));
  LogError("SDL_TICK :" + std::to_string(now));
  LogError("Restore Chrono Count :" + std::to_string(LastRestoreTicks));
  LastRestoreTicks = now;

  if (DisposeWorkSpritesHook) DisposeWorkSpritesHook();
  int32_t x = LastWindowX, y = LastWindowY;
  ReadWindowPosition(x, y);
  // Passes the requested size, not ScreenWidth and ScreenHeight, which hold the desktop's size in
  // full screen and would lose the aspect ratio.
  const bool restored = ChangeRendererSettings(RequestedWidth, RequestedHeight, x, y, -1, IsFullScreen,
                                               WideToAnsi(WindowTitle), RendererType);
  // Runs after a failed rebuild too, pairing with the disposal above.
  if (CreateWorkSpritesHook) CreateWorkSpritesHook();
  RendererRestored = true;
  return restored;
}

void SwitchToSoftwareRenderer() {
  LogStatus("Switching to SOFTWARE renderer", "SwitchToSoftwareRenderer");
  // Makes the elapsed time in RestoreRenderer close to zero, so the count set next is raised by
  // one to 10000000 rather than reset.
  LastRestoreTicks = RendererTicks();
  RestoreCount = 9999999;
  RestoreRenderer();
  RenderTargetActive = false;
  SoftwareTarget = false;
  BeginRendering();
}

void SwitchToHardwareRenderer() {
  LogStatus("Switching to HARDWARE renderer", "SwitchToHardwareRenderer");
  // With the time just taken, RestoreRenderer counts this switch as a restore, and the count goes
  // from 0 to 1.
  LastRestoreTicks = RendererTicks();
  RestoreCount = 0;
  // RestoreRenderer passes RendererType on as the wanted back end; InitializeRenderer turns it
  // into OpenGL when Direct3D 9 is not available.
  RendererType = tDirect3D9;
  RestoreRenderer();
  RenderTargetActive = false;
  SoftwareTarget = false;
}

int32_t GetRestoreCount() { return RestoreCount; }
