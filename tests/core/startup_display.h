#pragma once
// Holds one connection to the X display for the rest of the test process. An X server
// resets when its last client leaves and refuses connections while it does; the
// renderer's restore, and each program the tests start, close their window and the next
// one opens at once.
#include <dlfcn.h>
#include <unistd.h>

// Also keeps the software OpenGL driver loaded to the end of the process, so that the
// sanitiser's leak report can name the driver's own process-long memory (and its
// suppressions match) instead of addresses in an unloaded module.
inline const char* SoftwareGLDriver() { return "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"; }

inline bool HoldDisplay() {
  static void* display = nullptr;
  if (display != nullptr) return true;
  dlopen(SoftwareGLDriver(), RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (x11 == nullptr) return false;
  auto open = reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
  for (int attempt = 0; open != nullptr && attempt < 50 && display == nullptr; ++attempt) {
    display = open(nullptr);
    if (display == nullptr) usleep(100000);
  }
  return display != nullptr;
}
