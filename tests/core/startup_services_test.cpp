// The platform services start-up relies on: the frame, the display
// operations, the renderer restore, fonts and the font bank, the sound output's volumes
// and the single-instance lock. Runs under the virtual display.
#include <cerrno>
#include <filesystem>
#include <functional>
#include <iostream>
#include <vector>

#include <SDL.h>
#include <SDL_opengl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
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

// Makes a folder that not even root can write in (the immutable flag), or undoes it;
// false where the file system has no such flag.
bool SetImmutable(const std::string& folder, bool on) {
  const int handle = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return false;
  int flags = 0;
  bool done = ioctl(handle, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  done = done && ioctl(handle, FS_IOC_SETFLAGS, &flags) == 0;
  close(handle);
  if (done && on && access((folder + "/.probe").c_str(), F_OK) != 0) {
    const int probe = open((folder + "/.probe").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (probe >= 0) {  // the flag does not stop this process: no such folder here
      close(probe);
      unlink((folder + "/.probe").c_str());
      return false;
    }
  }
  return done;
}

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

// A child process that takes the locks on its runtime and data folder (optionally as
// another user) and holds them until the test lets it go (its end: when the object goes,
// whatever the test found). Each process here is a child of the test's own, which takes no
// lock (a child would share its parent's locks).
class LockingChild {
 public:
  // Whether another process, in the runtime folder and on the data folder, gets both locks
  // (ends at once: it holds nothing afterwards).
  static bool Gets(const std::string& runtimeFolder, const std::string& dataFolder, bool asNobody = false) {
    const pid_t child = fork();
    if (child == 0) _exit(Acquire(runtimeFolder, dataFolder, asNobody) ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  LockingChild(const std::string& runtimeFolder, const std::string& dataFolder) {
    int told[2], hold[2];
    if (pipe(told) != 0 || pipe(hold) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(told[0]);
      close(hold[1]);
      const char got = Acquire(runtimeFolder, dataFolder, false) ? '1' : '0';
      if (write(told[1], &got, 1) != 1) _exit(2);
      char byte = 0;
      while (read(hold[0], &byte, 1) > 0) {
      }
      _exit(0);
    }
    close(told[1]);
    close(hold[0]);
    hold_ = hold[1];
    char got = 0;
    holds_ = read(told[0], &got, 1) == 1 && got == '1';
    close(told[0]);
  }
  ~LockingChild() { End(); }
  LockingChild(const LockingChild&) = delete;
  LockingChild& operator=(const LockingChild&) = delete;

  bool Holds() const { return holds_; }
  void End() {
    if (hold_ >= 0) close(hold_);
    hold_ = -1;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  static bool Acquire(const std::string& runtimeFolder, const std::string& dataFolder, bool asNobody) {
    if (asNobody && (setgid(65534) != 0 || setuid(65534) != 0)) return false;
    setenv("XDG_RUNTIME_DIR", runtimeFolder.c_str(), 1);
    return AcquireSingleInstance("startup-test-data-lock") &&
           AcquireDataFolderInstance(dataFolder) == TDataFolderLock::Taken;
  }
  pid_t pid_ = -1;
  int hold_ = -1;
  bool holds_ = false;
};

// The data folder's lock: another process on the same data folder is refused whatever
// its runtime folder; one on another data folder with a runtime folder of its own is not.
TEST(StartupSingleInstance, ADataFolderHasOneHolderWhateverTheRuntimeFolder) {
  TempDir runtime, otherRuntime, data, otherData;
  LockingChild first(runtime.path(), data.path());
  ASSERT_TRUE(first.Holds());

  struct Row {
    const char* what;
    std::string runtime;  // the other process's runtime folder
    std::string data;     // and data folder
    bool gets;
  };
  const Row rows[] = {
      {"same data folder, another runtime folder", otherRuntime.path(), data.path(), false},
      {"same data folder, a missing runtime folder", otherRuntime / "missing", data.path(), false},
      {"same data folder reached by another path", otherRuntime.path(), data.path() + "/./", false},
      {"same runtime folder, another data folder", runtime.path(), otherData.path(), false},
      {"another runtime folder and data folder", otherRuntime.path(), otherData.path(), true},
      {"another runtime folder, no data folder given", otherRuntime.path(), "", true},
  };
  for (const Row& row : rows) EXPECT_EQ(LockingChild::Gets(row.runtime, row.data), row.gets) << row.what;
  first.End();
  for (const Row& row : rows) EXPECT_TRUE(LockingChild::Gets(row.runtime, row.data)) << row.what << ", after the first copy ended";
}

// Whether a user other than the owner may pass through every folder down to the path.
bool OthersReach(const std::filesystem::path& path) {
  for (std::filesystem::path p = path; !p.empty(); p = p.parent_path()) {
    std::error_code ec;
    if ((std::filesystem::status(p, ec).permissions() & std::filesystem::perms::others_exec) ==
        std::filesystem::perms::none)
      return false;
    if (p == p.root_path()) break;
  }
  return true;
}

// Whatever lies in the data folder (a link or another user's file where a lock file could
// be, nothing at all in a folder that cannot be written), a second process on it is
// refused while the first one holds it.
TEST(StartupSingleInstance, NothingInTheDataFolderLetsASecondProcessIn) {
  struct Row {
    const char* what;
    std::function<bool(const TempDir& data)> plant;  // false: this machine cannot set it up
    bool secondAsNobody;  // the second process runs as another user
  };
  const std::string lockName = "TARNWICK-Scrivel.lock";
  const Row rows[] = {
      {"a link to /dev/null under the lock's name",
       [&](const TempDir& data) {
         std::filesystem::create_symlink("/dev/null", data / lockName);
         return true;
       },
       false},
      {"a folder that cannot be written, without a lock file",
       [](const TempDir& data) { return SetImmutable(data.path(), true); }, false},
      {"another user's lock file at 0600 (the second process is another user)",
       [&](const TempDir& data) {
         WriteWholeFile(data / lockName, "");
         std::filesystem::permissions(data / lockName, std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::owner_write);
         std::filesystem::permissions(data.path(), std::filesystem::perms::owner_all |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::group_exec |
                                                       std::filesystem::perms::others_read |
                                                       std::filesystem::perms::others_exec);
         // Only root can start the other user's process, and that user must reach the
         // folder: a private temporary folder (0700) above it keeps the row from this run.
         return geteuid() == 0 && OthersReach(data.path());
       },
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir runtime, otherRuntime, data;
    std::filesystem::permissions(otherRuntime.path(), std::filesystem::perms::all);
    if (!row.plant(data)) {
      SetImmutable(data.path(), false);
      std::cerr << "skipped on this machine: " << row.what << "\n";
      continue;
    }
    {
      LockingChild first(runtime.path(), data.path());
      EXPECT_TRUE(first.Holds());
      EXPECT_FALSE(LockingChild::Gets(otherRuntime.path(), data.path(), row.secondAsNobody)) << "a second process";
    }
    EXPECT_TRUE(LockingChild::Gets(otherRuntime.path(), data.path(), row.secondAsNobody)) << "after the first ended";
    SetImmutable(data.path(), false);
  }
}

// A data folder that cannot be opened is not taken, and says which folder and why; the
// process then holds no data folder lock.
TEST(StartupSingleInstance, ADataFolderThatCannotBeOpenedIsNotTakenAndSaysWhy) {
  TempDir data;
  const pid_t child = fork();
  if (child == 0) {
    std::string reason;
    const bool refused = AcquireDataFolderInstance(data / "missing", &reason) == TDataFolderLock::NotTaken &&
                         reason.find(data / "missing") != std::string::npos &&
                         reason.find("No such file or directory") != std::string::npos;
    // The same again from a file: no folder to lock either.
    WriteWholeFile(data / "file", "");
    reason.clear();
    const bool fileRefused = AcquireDataFolderInstance(data / "file", &reason) == TDataFolderLock::NotTaken &&
                             reason.find("Not a directory") != std::string::npos;
    _exit(refused && fileRefused ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
