// Renderer set-up: back-end choice, window size and the letter-boxed picture.
#include "platform/render/renderer.h"

#include <GL/gl.h>
#include <SDL.h>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/input.h"
#include "render_test_support.h"
#include "private_x_server.h"  // last: Xlib's macros

namespace {

// The renderer keeps its window, sizes and picture in globals, so each test here starts and ends
// with ResetRendererState; in between it calls InitializeRenderer and reads those globals and the
// log. The log member is built before SetUp and destroyed after TearDown, so both resets run while
// the log is open.
class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRendererState(); }
  void TearDown() override {
    ResetRendererState();
    // ResetRendererState leaves this variable alone; if "dummy" stayed set, later tests that need
    // the X display would open without one.
    unsetenv("SDL_VIDEODRIVER");
  }
  TestLog log;
};

TEST(RendererPolicy, SmallDesktopsRunFullScreen) {
  // 800 itself still forces full screen; 801 is the first value that does not.
  EXPECT_TRUE(DesktopForcesFullScreen(600));
  EXPECT_TRUE(DesktopForcesFullScreen(800));
  EXPECT_FALSE(DesktopForcesFullScreen(801));
  EXPECT_FALSE(DesktopForcesFullScreen(1080));
}

TEST(RendererPolicy, FullScreenPictureKeepsTheAspectRatio) {
  struct Row {
    int32_t desktopW, desktopH, w, h;
    float left, width, top, height;
  };
  // For 1920 x 1080 the height limits a 4:3 picture: 1080 x 4 / 3 = 1440 wide, 1440 / 1920 = 0.75,
  // and the remaining 0.25 is split into two bars of 0.125. For 1280 x 1024 the width limits it:
  // 960 high, 960 / 1024 = 0.9375, with bars of 0.03125.
  const Row rows[] = {
      {1920, 1080, 1024, 768, 0.125f, 0.75f, 0.0f, 1.0f},      // bars left and right
      {1280, 1024, 1024, 768, 0.0f, 1.0f, 0.03125f, 0.9375f},  // bars above and below
      {1600, 1200, 1024, 768, 0.0f, 1.0f, 0.0f, 1.0f},         // same aspect: whole window
      {1024, 768, 1024, 768, 0.0f, 1.0f, 0.0f, 1.0f},
  };
  for (const Row& r : rows) {
    // -1 is no valid fraction, so an output the function leaves unwritten fails its check.
    float left = -1, width = -1, top = -1, height = -1;
    ComputeFullScreenPicture(r.desktopW, r.desktopH, r.w, r.h, left, width, top, height);
    SCOPED_TRACE(std::to_string(r.desktopW) + "x" + std::to_string(r.desktopH));
    EXPECT_NEAR(left, r.left, 1e-6);
    EXPECT_NEAR(width, r.width, 1e-6);
    EXPECT_NEAR(top, r.top, 1e-6);
    EXPECT_NEAR(height, r.height, 1e-6);
  }
}

TEST_F(RendererTest, MissingDirect3D9OpensOpenGLWithoutSaying) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  // Cleared first, so the later check shows that the set-up itself marks the window active.
  WindowActive = false;
  ASSERT_TRUE(InitializeRenderer(1024, 768, 10, 10, -1, false, "Scrivel", tDirect3D9));
  EXPECT_EQ(RendererType, tOpenGL);
  ASSERT_NE(ScreenSurface, nullptr);
  EXPECT_NE(ScreenSurface->flags & SDL_OPENGL, 0u);
  EXPECT_EQ(ScreenWidth, 1024);
  EXPECT_EQ(ScreenHeight, 768);
  EXPECT_EQ(TargetWidth, 1024);
  EXPECT_FALSE(IsFullScreen);
  EXPECT_TRUE(RenderToTextureEnabled);
  EXPECT_TRUE(WindowActive);
  EXPECT_NE(WindowHandle, 0u);
  EXPECT_NE(GLVertexBuffer, 0u);
  EXPECT_NE(GLIndexBuffer, 0u);
  EXPECT_EQ(BatchIndices[0], 0);
  // The index table is the identity, entry i holding i; an early and a late entry are sampled.
  EXPECT_EQ(BatchIndices[2999], 2999);
  EXPECT_FLOAT_EQ(PictureWidth, 1.0f);
  EXPECT_FLOAT_EQ(PictureHeight, 1.0f);
  char* caption = nullptr;
  SDL_WM_GetCaption(&caption, nullptr);
  ASSERT_NE(caption, nullptr);
  EXPECT_STREQ(caption, "Scrivel");
  EXPECT_TRUE(WindowTitle == u"Scrivel");

  const std::string text = log.Text();
  // The fallback to OpenGL must be silent: the log may not mention D3D9 at all.
  EXPECT_EQ(text.find("D3D9"), std::string::npos) << text;
  const char* ordered[] = {"RTT enabled",
                           "Initiazing video mode : 1024 x 768, Window",
                           "Current Window Dimensions 1024x768",
                           "Window created, handle = ",
                           "OpenGL Version: ",
                           "VRAM found:",
                           "Keeping 32 bit colour texture storage",
                           "Initiazing video mode : DONE"};
  // Each search resumes where the previous line was found, so a line logged too early counts as
  // missing and the order is checked along with the presence.
  size_t at = 0;
  for (const char* line : ordered) {
    const size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << text;
    at = found;
  }
  // The state the OpenGL back end starts with.
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));

  // The glIsEnabled queries need a current context, so the renderer is closed only after them.
  // Closing it drops the surface but leaves SDL marked as started; ResetRendererState is what
  // quits SDL.
  EXPECT_TRUE(UnInitializeRenderer());
  EXPECT_EQ(RendererType, tNone);
  EXPECT_EQ(ScreenSurface, nullptr);
  EXPECT_TRUE(SDLStarted);
}

TEST_F(RendererTest, FullScreenUsesTheDesktopSizeWithBars) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  ASSERT_TRUE(InitializeRenderer(1024, 768, 0, 0, -1, true, "Scrivel", tOpenGL));
  // xvfb-run's screen is 1,280 x 1,024.
  ASSERT_EQ(DesktopWidth, 1280);
  ASSERT_EQ(DesktopHeight, 1024);
  // The requested size keeps the design's 1024 x 768, while the screen size becomes the desktop's.
  EXPECT_EQ(RequestedWidth, 1024);
  EXPECT_EQ(RequestedHeight, 768);
  EXPECT_EQ(ScreenWidth, 1280);
  EXPECT_EQ(ScreenHeight, 1024);
  EXPECT_TRUE(IsFullScreen);
  EXPECT_FLOAT_EQ(PictureLeft, 0.0f);
  EXPECT_FLOAT_EQ(PictureWidth, 1.0f);
  EXPECT_FLOAT_EQ(PictureTop, 0.03125f);
  EXPECT_FLOAT_EQ(PictureHeight, 0.9375f);
  EXPECT_FLOAT_EQ(LetterboxTop, 0.03125f);
  EXPECT_FLOAT_EQ(LetterboxHeight, 0.9375f);
  EXPECT_TRUE(log.Has("Initiazing video mode : 1280 x 1024, Fullscreen"));
}

TEST_F(RendererTest, StretchModeOffFillsTheWindow) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  // Set after SetUp, whose reset turns it on, and before the set-up that reads it; TearDown's
  // reset turns it on again.
  StretchMode = false;
  ASSERT_TRUE(InitializeRenderer(1024, 768, 0, 0, -1, true, "Scrivel", tOpenGL));
  EXPECT_FLOAT_EQ(PictureTop, 0.0f);
  EXPECT_FLOAT_EQ(PictureHeight, 1.0f);
  // The bars stay computed for when letter-boxing is switched back on.
  EXPECT_FLOAT_EQ(LetterboxHeight, 0.9375f);
}

TEST_F(RendererTest, AWindowLargerThanTheDesktopTakesTheDesktopSize) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  ASSERT_TRUE(InitializeRenderer(1600, 900, 0, 0, -1, false, "Scrivel", tOpenGL));
  // Only the width is too large, yet both sides are replaced.
  EXPECT_EQ(ScreenWidth, 1280);
  EXPECT_EQ(ScreenHeight, 1024);
  EXPECT_FALSE(IsFullScreen);
  // The surface is checked too, so the new size reached the real window and not just the globals.
  EXPECT_EQ(ScreenSurface->w, 1280);
}

TEST_F(RendererTest, WindowedModeFollowsTheNotedScreenSaverState) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  // With the screen saver noted as active, a window allows it ("1") and full screen still forbids
  // it ("0").
  ScreenSaverWasActive = true;
  ASSERT_TRUE(InitializeRenderer(640, 480, 0, 0, -1, false, "Scrivel", tOpenGL));
  EXPECT_STREQ(std::getenv("SDL_VIDEO_ALLOW_SCREENSAVER"), "1");
  UnInitializeRenderer();
  ASSERT_TRUE(InitializeRenderer(640, 480, 0, 0, -1, true, "Scrivel", tOpenGL));
  EXPECT_STREQ(std::getenv("SDL_VIDEO_ALLOW_SCREENSAVER"), "0");
  // ResetRendererState does not itself put back this flag or the variable, so the test does.
  ScreenSaverWasActive = false;
  unsetenv("SDL_VIDEO_ALLOW_SCREENSAVER");
}

TEST_F(RendererTest, SoftwareBackEndOpensItsSurfaceOnTheDummyDriver) {
  // Must come before InitializeRenderer, as SDL picks its driver when video starts. No display is
  // needed, hence no skip.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // Full screen asked, as the default settings do.
  ASSERT_TRUE(InitializeRenderer(1024, 768, 0, 0, -1, true, "Scrivel", tSoftware));
  EXPECT_EQ(RendererType, tSoftware);
  ASSERT_NE(ScreenSurface, nullptr);
  EXPECT_EQ(ScreenSurface->w, 1024);
  EXPECT_EQ(ScreenSurface->h, 768);
  EXPECT_EQ(ScreenSurface->format->BitsPerPixel, 24);
  // 24 bits are 3 bytes per pixel, and 3072 bytes is already a multiple of four, so rows carry no
  // padding.
  EXPECT_EQ(ScreenSurface->pitch, 1024 * 3);
  EXPECT_EQ(ScreenSurface->flags & SDL_OPENGL, 0u);
  // The dummy driver has no desktop, so its size is unknown: instead of a full-screen
  // mode of 0 x 0, a window of the design size, said in the log.
  EXPECT_EQ(DesktopWidth, 1024);
  EXPECT_EQ(DesktopHeight, 768);
  EXPECT_FALSE(IsFullScreen);
  EXPECT_EQ(ScreenSurface->flags & SDL_FULLSCREEN, 0u);
  EXPECT_EQ(ScreenWidth, 1024);
  EXPECT_FLOAT_EQ(PictureHeight, 1.0f);
  EXPECT_EQ(WindowHandle, 0u);
  EXPECT_TRUE(log.Has("Desktop size unknown: opening a window of 1024 x 768 instead of the full screen"))
      << log.Text();
  EXPECT_TRUE(log.Has("Initiazing video mode : 1024 x 768, Window"));
  EXPECT_FALSE(log.Has("OpenGL Version: "));
  EXPECT_TRUE(log.Has("Initiazing video mode : DONE"));
}

TEST_F(RendererTest, GlErrorsAreReportedOnePerCall) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  ASSERT_TRUE(InitializeRenderer(320, 240, 0, 0, -1, false, "Scrivel", tOpenGL));
  // Errors left by the set-up would otherwise be reported by the first processGlErrors call below.
  while (glGetError() != GL_NO_ERROR) {
  }
  EXPECT_FALSE(processGlErrors("nothing"));
  glEnable(0x7FFF);  // not a capability
  // The report consumes the error, so the next call finds none; the argument ends up in the logged
  // text.
  EXPECT_TRUE(processGlErrors("the test"));
  EXPECT_FALSE(processGlErrors("after"));
  EXPECT_TRUE(log.Has("** ERROR **:"));
  EXPECT_TRUE(log.Has(":OPENGL: GLenum argument out of range in the test\r\n"));
}

// The 256-colour rule needs a desktop of few colours: the test runs itself once more on a
// virtual X server of each depth, where the child part below does the checks.
TEST(RendererDesktopDepth, WindowOn256ColoursSwitchesToFullScreen) {
  // Only the re-run child has this variable; its value says whether full screen is expected ("1")
  // or not ("0").
  if (const char* expected = std::getenv("RENDERER_DEPTH_CHILD_EXPECTS_FULLSCREEN")) {
    unsetenv("RENDERER_DEPTH_CHILD_EXPECTS_FULLSCREEN");
    // An assertion and not a skip: a skipped run exits with 0, which the parent would take for a
    // pass.
    ASSERT_TRUE(HasDisplay());
    // There is no fixture here, so the test resets the renderer itself, before and after.
    ResetRendererState();
    TestLog log;
    Win256Message = u"Too few colours \u00e9";
    ASSERT_TRUE(InitializeRenderer(640, 480, 0, 0, -1, false, "Scrivel", tSoftware)) << log.Text();
    const bool full = std::string(expected) == "1";
    EXPECT_EQ(IsFullScreen, full);
    EXPECT_EQ(log.Has("** ERROR **:"), full);
    EXPECT_EQ(log.Has(":asking 256 colours in window mode, switching to fullscreen.\r\n"), full) << log.Text();
    EXPECT_EQ(log.Has("256 colors: Too few colours \xC3\xA9"), full) << log.Text();
    EXPECT_EQ(ScreenWidth, full ? 1280 : 640);
    ResetRendererState();
    Win256Message.clear();
    return;
  }
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs Xvfb";
  char self[4096] = {};
  // readlink adds no terminator; the zeroed buffer and the spare byte supply it.
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  // Depth 8 gives 2^8 = 256 colours and must switch to full screen; depth 16 gives 65,536 and must
  // stay a window.
  for (const auto& [depth, expected] : {std::pair<const char*, const char*>{"8", "1"}, {"16", "0"}}) {
    SCOPED_TRACE(std::string("depth ") + depth);
    // A server of its own; the run below inherits its display.
    PrivateXServer server(std::atoi(depth));
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      setenv("RENDERER_DEPTH_CHILD_EXPECTS_FULLSCREEN", expected, 1);
      // Running the program afresh gives the child its own SDL state and X connection, and the
      // filter limits it to this test.
      execl(self, self, "--gtest_filter=RendererDesktopDepth.WindowOn256ColoursSwitchesToFullScreen",
            static_cast<char*>(nullptr));
      // Reached only when execl fails; _exit ends the copy without running the parent's exit
      // handlers, and 127 fails the check below.
      _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code means something only after a normal exit, so a child killed by a signal fails
    // too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run on the " << depth << "-bit display failed";
  }
}

}  // namespace
