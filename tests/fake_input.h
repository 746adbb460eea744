#pragma once
// Real pointer input for tests under Xvfb: motion and button events sent to the X server
// through its XTEST extension, which SDL then reads like a user's. Include it last: the
// X11 headers that SDL_syswm.h pulls in define macros that clash with other headers.
#include <dlfcn.h>

#include <SDL.h>
#include <SDL_syswm.h>

// The few XTEST and Xlib calls, found at run time (the test links neither library).
struct FakeInput {
  using MotionFn = int (*)(void*, int, int, int, unsigned long);
  using ButtonFn = int (*)(void*, unsigned int, int, unsigned long);
  using SyncFn = int (*)(void*, int);
  void* xtst = nullptr;
  void* x11 = nullptr;
  MotionFn motion = nullptr;
  ButtonFn button = nullptr;
  SyncFn sync = nullptr;
  void* display = nullptr;

  bool Open() {
    xtst = dlopen("libXtst.so.6", RTLD_NOW);
    x11 = dlopen("libX11.so.6", RTLD_NOW);
    if (xtst == nullptr || x11 == nullptr) return false;
    motion = reinterpret_cast<MotionFn>(dlsym(xtst, "XTestFakeMotionEvent"));
    button = reinterpret_cast<ButtonFn>(dlsym(xtst, "XTestFakeButtonEvent"));
    sync = reinterpret_cast<SyncFn>(dlsym(x11, "XSync"));
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1) return false;
    display = info.info.x11.display;
    return motion != nullptr && button != nullptr && sync != nullptr && display != nullptr;
  }
  ~FakeInput() {
    if (xtst != nullptr) dlclose(xtst);
    if (x11 != nullptr) dlclose(x11);
  }
  void MoveTo(int x, int y) {
    motion(display, -1, x, y, 0);
    sync(display, 0);
  }
  void Button(bool down) {
    button(display, 1, down ? 1 : 0, 0);
    sync(display, 0);
  }
};
