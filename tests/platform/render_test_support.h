#pragma once
// Helpers for the window, input and renderer tests: a log written into a temporary
// folder, and the renderer's state put back between tests.
#include <cstdlib>

#include <dlfcn.h>
#include <unistd.h>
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

// Whether an X display is there; holds one connection to it for the rest of the test
// process. An X server resets when its last client leaves and refuses connections while
// it does, and the renderer's set-up quits SDL and opens a new window at once (the
// Direct3D 9 second pass, and every test's fresh set-up): the held connection keeps the
// server from resetting in between.
inline bool HasDisplay() {
  static void* display = nullptr;
  if (display != nullptr) return true;
  if (std::getenv("DISPLAY") == nullptr) return false;
  static void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (x11 == nullptr) return false;
  using OpenDisplay = void* (*)(const char*);
  auto open = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
  if (open == nullptr) return false;
  // The server may be in the middle of a reset left by an earlier test process.
  for (int attempt = 0; attempt < 50 && display == nullptr; ++attempt) {
    display = open(nullptr);
    if (display == nullptr) usleep(100000);
  }
  return display != nullptr;
}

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
