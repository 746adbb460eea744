#pragma once
// The fixture of a test that plays the real program: an X server of the test's own, a
// pointer and a keyboard that act on it, a fresh home whose options open the game in a
// window of the design screen's size at the corner, a connection that reads the screen
// back, and the frames the program draws counted for the waits. The test starts the
// program itself (Start(...) into `process`); whatever still runs at the end is killed.
// Without the XTEST library the test is skipped.
#include <gtest/gtest.h>

// After the engine's headers in the including file: Xlib's macros.
#include "program_process.h"
#include "frontend/fake_keyboard.h"

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(server.display.empty()) << "Xvfb started";
    if (!pointer.Ready() || !keyboard.Ready()) GTEST_SKIP() << "no XTEST library on this machine";
    WriteDesignScreenWindowSettings(home.path());
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    frames.Watch();
  }
  void TearDown() override {
    if (display != nullptr) XCloseDisplay(display);
    display = nullptr;
    if (process.pid > 0) WaitFor(process.pid, 0);  // killed unless it has ended
  }

  PrivateXServer server;
  FakePointer pointer;
  FakeKeyboard keyboard;
  TempDir home;
  Display* display = nullptr;
  FrameCounter frames;  // the waits of the test follow the program's frames
  Process process;
};
