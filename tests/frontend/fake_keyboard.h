#pragma once
// The keyboard of the display the program shows on, typed through XTEST beside the
// pointer of program_process.h (include this after it: it uses Xlib and the slowdown).
// The XTEST library is found at run time, as for the pointer; capitals are typed with
// Shift held.
#include <dlfcn.h>
#include <unistd.h>
#include <X11/keysym.h>

#include <cctype>
#include <string>

struct FakeKeyboard {
  using KeyFn = int (*)(Display*, unsigned int, int, unsigned long);
  void* library = dlopen("libXtst.so.6", RTLD_NOW);
  KeyFn key = library != nullptr ? reinterpret_cast<KeyFn>(dlsym(library, "XTestFakeKeyEvent")) : nullptr;
  ~FakeKeyboard() {
    if (library != nullptr) dlclose(library);
  }
  FakeKeyboard() = default;
  FakeKeyboard(const FakeKeyboard&) = delete;
  FakeKeyboard& operator=(const FakeKeyboard&) = delete;
  bool Ready() const { return key != nullptr; }

  // One key by its key symbol: down for some frames, then up for some frames, so that a
  // program polling once per frame sees both.
  void Tap(Display* display, KeySym symbol, bool shift = false) {
    const KeyCode code = XKeysymToKeycode(display, symbol);
    const KeyCode shiftCode = XKeysymToKeycode(display, XK_Shift_L);
    if (code == 0) return;
    if (shift) Send(display, shiftCode, true);
    Send(display, code, true);
    // Counted in frames, not only time: the program reads the keys' state once a frame, and
    // on a busy machine a press and release within one frame would never be seen.
    Settle(120, 3);
    Send(display, code, false);
    if (shift) Send(display, shiftCode, false);
    Settle(120, 3);
  }
  // Letters, digits and blanks.
  void Type(Display* display, const std::string& text) {
    for (char c : text) {
      const auto u = static_cast<unsigned char>(c);
      if (c == ' ') {
        Tap(display, XK_space);
      } else if (std::isupper(u)) {
        Tap(display, static_cast<KeySym>(std::tolower(u)), true);
      } else {
        Tap(display, static_cast<KeySym>(u));
      }
    }
  }

 private:
  void Send(Display* display, KeyCode code, bool down) {
    key(display, code, down ? True : False, 0);
    XSync(display, False);
  }
};
