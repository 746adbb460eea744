#pragma once
// Holds one connection to the X display for the rest of the test process. An X server
// resets when its last client leaves and refuses connections while it does; the
// renderer's restore, and each program the tests start, close their window and the next
// one opens at once.
#include <dlfcn.h>
#include <unistd.h>

inline bool HoldDisplay() {
  static void* display = nullptr;
  if (display != nullptr) return true;
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (x11 == nullptr) return false;
  auto open = reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
  for (int attempt = 0; open != nullptr && attempt < 50 && display == nullptr; ++attempt) {
    display = open(nullptr);
    if (display == nullptr) usleep(100000);
  }
  return display != nullptr;
}
