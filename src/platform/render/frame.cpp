/*
 * Brackets a frame for the OpenGL and software back ends: set the viewport, clear, then swap or
 * flip and count. The software paths test the screen surface first, so a missing one is tolerated.
 */
#include "platform/render/frame.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include "platform/render/renderer.h"

namespace {

unsigned long FramesPresented = 0;

}  // namespace

void BeginRendering() {
  if (RendererType == tOpenGL) glViewport(0, 0, ScreenWidth, ScreenHeight);
}

void EndRendering() {
  switch (RendererType) {
    case tOpenGL: SDL_GL_SwapBuffers(); break;
    case tSoftware:
      if (ScreenSurface != nullptr) SDL_Flip(ScreenSurface);
      break;
    // Returning instead of breaking keeps other back ends out of the count.
    default: return;
  }
  ++FramesPresented;
}

void ClearScreen(float red, float green, float blue, float alpha) {
  switch (RendererType) {
    case tOpenGL:
      glClearColor(red, green, blue, alpha);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case tSoftware:
      if (ScreenSurface != nullptr) {
        // Limits first, then rounds: 0.5 gives 128.
        const auto byte = [](float v) { return static_cast<Uint8>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f); };
        SDL_FillRect(ScreenSurface, nullptr, SDL_MapRGB(ScreenSurface->format, byte(red), byte(green), byte(blue)));
      }
      break;
    default: break;
  }
}

unsigned long PresentedFrameCount() { return FramesPresented; }
