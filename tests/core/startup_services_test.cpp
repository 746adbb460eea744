// The platform services start-up relies on: the frame, the display
// operations, the renderer restore, fonts and the font bank, the sound output's volumes
// and the single-instance lock. Runs under the virtual display.
#include <cerrno>
#include <filesystem>
#include <vector>

#include <SDL.h>
#include <SDL_opengl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/single_instance.h"
#include "platform/text/fonts.h"
#include "platform/text/font_bank.h"
#include "platform/os/content_path.h"
#include "platform/render/cursor_gamma.h"
#include "platform/render/frame_draw.h"
#include "platform/render/renderer.h"
#include "platform/render/renderer_restore.h"
#include "platform/sound.h"
#include "startup_display.h"
#include "test_support.h"

namespace {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class SoftwareWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(HoldDisplay()) << "these tests run under the virtual display";
    SetContentRoot(dir.path());
    std::filesystem::create_directories(dir / "data/font");
    std::filesystem::create_symlink(kDejaVu, dir / "data/font/KozGoPro-Heavy.ttf");
    ASSERT_TRUE(InitializeRenderer(320, 240, 0, 0, -1, false, "services", tSoftware));
    ASSERT_NE(ScreenSurface, nullptr);
    InitTTFEngine();
  }
  void TearDown() override {
    EndTTFEngine();
    UnInitializeRenderer();
    SetContentRoot("");
  }
  // Red, green and blue of a pixel of the screen surface.
  void Pixel(int x, int y, uint8_t& r, uint8_t& g, uint8_t& b) {
    SDL_LockSurface(ScreenSurface);
    const uint8_t* p = static_cast<const uint8_t*>(ScreenSurface->pixels) + y * ScreenSurface->pitch +
                       x * ScreenSurface->format->BytesPerPixel;
    uint32_t value = 0;
    for (int i = 0; i < ScreenSurface->format->BytesPerPixel; ++i) value |= static_cast<uint32_t>(p[i]) << (8 * i);
    SDL_UnlockSurface(ScreenSurface);
    SDL_GetRGB(value, ScreenSurface->format, &r, &g, &b);
  }
  int LitPixels(int x0, int y0, int x1, int y1) {
    int lit = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        uint8_t r, g, b;
        Pixel(x, y, r, g, b);
        if (r > 128 && g > 128 && b > 128) ++lit;
      }
    return lit;
  }
  TempDir dir;
};

TEST_F(SoftwareWindow, FramesAreClearedAndPresented) {
  BeginRendering();
  EXPECT_TRUE(FrameLocked) << "the software picture is open for drawing";
  ClearScreen(1.0f, 0.0f, 0.0f, 1.0f);
  uint8_t r, g, b;
  Pixel(10, 10, r, g, b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 0);
  EndRendering();
  EXPECT_FALSE(FrameLocked) << "the picture was handed to the window";
}

TEST_F(SoftwareWindow, TextIsDrawnInTheFontAtItsPlace) {
  TFont font;
  LoadTTFFont("data\\font\\KozGoPro-Heavy.ttf", 12, 255, 255, 255, 800, 600, 0, 0, false, false, false, false, font);
  ASSERT_NE(font.TTFFont, nullptr);
  EXPECT_GT(font.m_LineSkip, 0);
  EXPECT_EQ(font.TTFAscent, font.m_Ascent + 1);
  BeginRendering();
  ClearScreen(0, 0, 0, 1.0f);
  DisplayText(u"0123456789 %", false, font, 0.5f, 0.5f, 1.0f, 1.0f);
  // Drawn to the right of and below the middle of the window, nowhere else.
  EXPECT_GT(LitPixels(160, 120, 320, 160), 20);
  EXPECT_EQ(LitPixels(0, 0, 160, 120), 0);
  EndRendering();

  TFont missing;
  LoadTTFFont("data\\font\\Missing.ttf", 12, 255, 255, 255, 800, 600, 0, 0, false, false, false, false, missing);
  EXPECT_EQ(missing.TTFFont, nullptr);
  BeginRendering();
  ClearScreen(0, 0, 0, 1.0f);
  DisplayText(u"text", false, missing, 0.0f, 0.0f, 1.0f, 1.0f);
  EXPECT_EQ(LitPixels(0, 0, 320, 240), 0);
  EndRendering();
  FreeTTFFont(font);
}

TEST_F(SoftwareWindow, StretchModeChoosesThePicture) {
  LetterboxLeft = 0.125f, LetterboxWidth = 0.75f, LetterboxTop = 0.0f, LetterboxHeight = 1.0f;
  SetStretchMode(false);
  EXPECT_FALSE(GetStretchMode());
  EXPECT_EQ(PictureLeft, 0.0f);
  EXPECT_EQ(PictureWidth, 1.0f);
  SetStretchMode(true);
  EXPECT_TRUE(GetStretchMode());
  EXPECT_EQ(PictureLeft, 0.125f);
  EXPECT_EQ(PictureWidth, 0.75f);
  SetGamma(0.1f);
  EXPECT_FLOAT_EQ(GetGamma(), 0.1f);  // kept as given; applied no lower than 0.25
  SetGamma(1.0f);
}

TEST_F(SoftwareWindow, RestoresAreCountedAndTheWindowComesBack) {
  ASSERT_TRUE(RestoreRenderer());
  const int32_t first = GetRestoreCount();
  ASSERT_TRUE(RestoreRenderer());
  EXPECT_EQ(GetRestoreCount(), first + 1);  // within ten seconds of the last one
  ASSERT_TRUE(RestoreRenderer());
  EXPECT_EQ(GetRestoreCount(), first + 2);
  EXPECT_EQ(RendererType, tSoftware);
  ASSERT_NE(ScreenSurface, nullptr);
  EXPECT_EQ(ScreenSurface->w, 320);
  EXPECT_TRUE(RendererRestored);
  RendererRestored = false;
}

TEST(StartupOpenGL, TextIsDrawnOnTheOpenGLBackEnd) {
  ASSERT_TRUE(HoldDisplay());
  TempDir dir;
  SetContentRoot(dir.path());
  std::filesystem::create_directories(dir / "data/font");
  std::filesystem::create_symlink(kDejaVu, dir / "data/font/KozGoPro-Heavy.ttf");
  ASSERT_TRUE(InitializeRenderer(320, 240, 0, 0, -1, false, "services", tOpenGL));
  ASSERT_EQ(RendererType, tOpenGL);
  InitTTFEngine();
  TFont font;
  LoadTTFFont("data\\font\\KozGoPro-Heavy.ttf", 12, 255, 255, 255, 800, 600, 0, 0, false, false, false, false, font);
  BeginRendering();
  ClearScreen(0, 0, 0, 1.0f);
  DisplayText(u"0123456789 %", false, font, 0.5f, 0.5f, 1.0f, 1.0f);
  std::vector<uint8_t> pixels(320 * 240 * 4);
  glReadPixels(0, 0, 320, 240, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  int lowerRight = 0, elsewhere = 0;
  for (int y = 0; y < 240; ++y)  // OpenGL rows go upwards
    for (int x = 0; x < 320; ++x) {
      const uint8_t* p = &pixels[(y * 320 + x) * 4];
      if (p[0] <= 128 || p[1] <= 128 || p[2] <= 128) continue;
      if (x >= 160 && y < 120) {
        ++lowerRight;
      } else {
        ++elsewhere;
      }
    }
  EXPECT_GT(lowerRight, 20);
  EXPECT_EQ(elsewhere, 0);
  EndRendering();
  FreeTTFFont(font);
  EndTTFEngine();
  UnInitializeRenderer();
  SetContentRoot("");
}

TEST(StartupSound, NullDriverKeepsSoundOff) {
  InitSound("null");
  EXPECT_FALSE(SoundEnabled);
  SetMusicVolume(0.4f);
  SetSampleVolume(0.6f);
  SetStreamVolume(0.8f);
  EXPECT_EQ(GetMusicVolume(), 0.0f);
  EXPECT_EQ(GetStreamVolume(), 0.0f);
  EXPECT_FLOAT_EQ(GetSampleVolume(), 0.6f);
  InitSound("autodetect");
  ASSERT_TRUE(SoundEnabled);
  EXPECT_FLOAT_EQ(GetMusicVolume(), 0.4f);
  EXPECT_FLOAT_EQ(GetStreamVolume(), 0.8f);
  EndSound();
  EXPECT_FALSE(SoundEnabled);
}

TEST(StartupSingleInstance, AnotherProcessCannotTakeTheLockUntilItIsReleased) {
  TempDir runtime;
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  const std::string name = "startup-test-lock";
  EXPECT_EQ(SingleInstanceLockPath(name), runtime / (name + ".lock"));
  ASSERT_TRUE(AcquireSingleInstance(name));
  // Another process's own attempt on the same lock file.
  const auto otherProcessGets = [&] {
    const pid_t child = fork();
    if (child == 0) {
      const int fd = open(SingleInstanceLockPath(name).c_str(), O_RDWR | O_CLOEXEC);
      _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  EXPECT_FALSE(otherProcessGets());
  ReleaseSingleInstance();
  EXPECT_TRUE(otherProcessGets());
  unsetenv("XDG_RUNTIME_DIR");
}

// The data folder's lock: another process on the same data folder is refused whatever
// its runtime folder; one on another data folder with a runtime folder of its own is not.
// Each process here is a child of the test's own, which takes no lock (a child would share
// its parent's locks).
TEST(StartupSingleInstance, ADataFolderHasOneHolderWhateverTheRuntimeFolder) {
  TempDir runtime, otherRuntime, data, otherData;
  const std::string name = "startup-test-data-lock";
  EXPECT_EQ(DataFolderLockPath(name, data.path() + "/"), data / (name + ".lock"));
  const auto acquireIn = [&name](const std::string& runtimeFolder, const std::string& dataFolder) {
    setenv("XDG_RUNTIME_DIR", runtimeFolder.c_str(), 1);
    return AcquireSingleInstance(name) && AcquireDataFolderInstance(name, dataFolder);
  };
  // The first copy: holds its locks until the test closes the pipe it waits on.
  int told[2], hold[2];
  ASSERT_EQ(pipe(told), 0);
  ASSERT_EQ(pipe(hold), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    close(told[0]);
    close(hold[1]);
    const char got = acquireIn(runtime.path(), data.path()) ? '1' : '0';
    if (write(told[1], &got, 1) != 1) _exit(2);
    char byte = 0;
    while (read(hold[0], &byte, 1) > 0) {
    }
    _exit(0);
  }
  close(told[1]);
  close(hold[0]);
  char got = 0;
  ASSERT_EQ(read(told[0], &got, 1), 1);
  close(told[0]);
  ASSERT_EQ(got, '1');
  EXPECT_TRUE(std::filesystem::exists(data / (name + ".lock")));

  struct Row {
    const char* what;
    std::string runtime;  // the other process's runtime folder
    std::string data;     // and data folder
    bool gets;
  };
  const Row rows[] = {
      {"same data folder, another runtime folder", otherRuntime.path(), data.path(), false},
      {"same data folder, a missing runtime folder", otherRuntime / "missing", data.path(), false},
      {"same runtime folder, another data folder", runtime.path(), otherData.path(), false},
      {"another runtime folder and data folder", otherRuntime.path(), otherData.path(), true},
      {"another runtime folder, no data folder given", otherRuntime.path(), "", true},
  };
  const auto otherProcessGets = [&acquireIn](const Row& row) {
    const pid_t child = fork();
    if (child == 0) _exit(acquireIn(row.runtime, row.data) ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  for (const Row& row : rows) EXPECT_EQ(otherProcessGets(row), row.gets) << row.what;
  close(hold[1]);  // the first copy ends
  int status = 0;
  waitpid(holder, &status, 0);
  for (const Row& row : rows) EXPECT_TRUE(otherProcessGets(row)) << row.what << ", after the first copy ended";
}

}  // namespace
