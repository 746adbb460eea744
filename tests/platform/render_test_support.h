#pragma once
// Helpers for the window, input and renderer tests: a log written into a temporary
// folder, and the renderer's state put back between tests.
#include <cstdlib>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/d3d9/d3d9.h"
#include "platform/logger.h"
#include "platform/render/d3d9_setup.h"
#include "platform/render/renderer.h"
#include "test_support.h"

// Opens the log in a temporary folder; Text() reads what was written so far.
class TestLog {
 public:
  TestLog() {
    setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
    InitializeLogger(dir_ / "scrivel");
  }
  ~TestLog() { UninitializeLogger(); }
  // Starts a fresh log (the old one is truncated).
  void Restart() {
    UninitializeLogger();
    InitializeLogger(dir_ / "scrivel");
  }
  std::string Text() const { return Logger != nullptr ? ReadWholeFile(Logger->LogFileName()) : std::string(); }
  bool Has(const std::string& line) const { return Text().find(line) != std::string::npos; }
  // Index of the first occurrence (npos when missing), for checking order.
  size_t Find(const std::string& line) const { return Text().find(line); }

 private:
  TempDir dir_;
};

inline bool HasDisplay() { return std::getenv("DISPLAY") != nullptr; }

// Puts the renderer, the Direct3D 9 stand-in and SDL back to their start-up state.
inline void ResetRendererState() {
  if (RendererType != tNone) UnInitializeRenderer();
  ReleaseDirect3D9Interfaces();
  ResetD3D9StandIn();
  SDL_Quit();
  SDLStarted = false;
  StretchMode = true;
  unsetenv("SDL_VIDEO_WINDOW_POS");
}
