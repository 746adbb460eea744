// Cursors, gamma, stretch mode, colour channels, window title and screenshots.
#include "platform/render/cursor_gamma.h"

#include <SDL.h>

#include <filesystem>

#include "drawing_test_support.h"
#include "platform/os/content_path.h"
#include "sprite_test_images.h"

namespace {

// Reads n bytes, at most four, lowest first: 34 12 gives 0x1234. The step through uint8_t keeps a
// char above 0x7F from spreading its sign into the higher bits.
uint32_t LE(const std::string& bytes, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return v;
}

// The cursor slots and flags are globals, so what one test sets would reach the next; TearDown
// puts them back and frees the images the slots hold.
class DisplaySoftware : public DrawingTest {
 protected:
  void SetUp() override { ASSERT_TRUE(Open(tSoftware)); }
  void TearDown() override {
    MouseVisible = true;
    AlphaCursors = false;
    CurrentCursor = 0;
    AppliedCursor = 0;
    for (TCursorSlot& slot : CursorSlots) {
      // Only a slot with pixels has something to free here; replacing the slot afterwards drops
      // the pointers to the freed image.
      if (slot.Sprite.ColorData != nullptr) DisposeSprite(slot.Sprite);
      slot = TCursorSlot();
    }
    DrawingTest::TearDown();
  }
};

TEST_F(DisplaySoftware, GammaKeepsTheChosenValue) {
  for (float gamma : {0.1f, 0.3f, 1.0f}) {
    // The return value depends on the display, so both answers are accepted as long as the log
    // agrees; GetGamma gives back the chosen value either way.
    const int32_t result = SetGamma(gamma);
    EXPECT_FLOAT_EQ(GetGamma(), gamma) << "stored unlimited";
    EXPECT_TRUE(result == 0 || result == -1);
    // A display without gamma control answers -1 and is reported.
    EXPECT_EQ(log.Has(":Gamma not supported"), result == -1);
    log.Restart();
  }
}

TEST_F(DisplaySoftware, MouseVisibilityAndCursorSelection) {
  ASSERT_TRUE(MouseVisible);
  ShowMouse(false);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  // The value already in effect calls nothing.
  SDL_ShowCursor(SDL_ENABLE);
  // SDL was switched on without ShowMouse, so MouseVisible is still false and this call leaves SDL
  // as it is.
  ShowMouse(false);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  ShowMouse(true);
  EXPECT_TRUE(MouseVisible);

  // No image cursors here: the load fails, the classic cursor is kept for the slot.
  TSprite image;
  CreateSprite(image);
  ReserveSprite(26, 35, image);
  AlphaCursors = true;
  EXPECT_FALSE(LoadMouseCursor(image, 3, 32512, 26, 35, 0, 0));
  DisposeSprite(image);
  EXPECT_FALSE(AlphaCursors);
  EXPECT_TRUE(log.Has("Error loading cursor:"));
  EXPECT_TRUE(log.Has(",Swithching to classic cursor system"));
  EXPECT_EQ(CursorSlots[3].safeID, 32512);
  // With AlphaCursors off, RenderMouse applies the safeID of the chosen slot, here 32512.
  SetMouseCursor(3);
  RenderMouse();
  EXPECT_EQ(AppliedCursor, 32512u);
  // While the mouse is hidden the cursor is left alone.
  SetMouseCursor(0);
  ShowMouse(false);
  RenderMouse();
  EXPECT_EQ(AppliedCursor, 32512u);
}

TEST_F(DisplaySoftware, CursorFromAFileKeepsItsImageForTheDrawnCursor) {
  TempDir dir;
  SetContentRoot(dir.path());
  WriteWholeFile(dir / "cursor.png", sprite_images::EncodePng(26, 35, 6, [](int x, int y) {
                   return sprite_images::TRgba{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 9, 200};
                 }));
  // False says that no colour cursor could be made; the decoded picture stays in the slot all the
  // same, with the alpha of 200 given above.
  EXPECT_FALSE(LoadMouseCursor("cursor.png", 0, 1, 26, 35, 0, 0));
  EXPECT_EQ(CursorSlots[0].Sprite.Width, 26);
  EXPECT_EQ(CursorSlots[0].Sprite.Height, 35);
  ASSERT_NE(CursorSlots[0].Sprite.AlphaData, nullptr);
  EXPECT_EQ(CursorSlots[0].Sprite.AlphaData[0], 200);
  // A reload frees the previous image first.
  const int32_t count = SpriteCount;
  EXPECT_FALSE(LoadMouseCursor("cursor.png", 0, 1, 26, 35, 0, 0));
  EXPECT_EQ(SpriteCount, count);
  SetContentRoot("");
}

TEST_F(DisplaySoftware, UnavailableColourCursorsAreLoggedOnce) {
  TSprite image;
  CreateSprite(image);
  ReserveSprite(8, 8, image);
  for (int32_t slot = 0; slot < 4; ++slot) EXPECT_FALSE(LoadMouseCursor(image, slot, 32512 + slot, 8, 8, 0, 0));
  DisposeSprite(image);
  const std::string text = log.Text();
  size_t lines = 0;
  for (size_t at = text.find("Error loading cursor:"); at != std::string::npos;
       at = text.find("Error loading cursor:", at + 1))
    ++lines;
  // One line for the run (none when an earlier test of this process wrote it already).
  EXPECT_LE(lines, 1u) << text;
  for (int32_t slot = 0; slot < 4; ++slot) EXPECT_EQ(CursorSlots[slot].safeID, 32512 + slot);
  // An image without pixels is a fault of that cursor and is logged every time.
  TSprite empty;
  CreateSprite(empty);
  log.Restart();
  EXPECT_FALSE(LoadMouseCursor(empty, 0, 1, 8, 8, 0, 0));
  EXPECT_FALSE(LoadMouseCursor(empty, 1, 1, 8, 8, 0, 0));
  const std::string again = log.Text();
  // The first and the last match differ only if the message is there at least twice, once for each
  // load.
  EXPECT_NE(again.find("has no pixel data"), again.rfind("has no pixel data")) << again;
}

TEST_F(DisplaySoftware, StretchModeAndTheRenderingRectangle) {
  LetterboxLeft = 0.125f;
  LetterboxWidth = 0.75f;
  LetterboxTop = 0;
  LetterboxHeight = 1;
  SetStretchMode(true);
  EXPECT_TRUE(GetStretchMode());
  EXPECT_FLOAT_EQ(PictureLeft, 0.125f);
  EXPECT_FLOAT_EQ(PictureWidth, 0.75f);
  // 0.125 x 1024 = 128 and (0.125 + 0.75) x 1024 = 896. With stretch mode off the letterbox values
  // don't count and the full width returns.
  EXPECT_EQ(RenderRectLeft, 128);
  EXPECT_EQ(RenderRectRight, 896);
  SetStretchMode(false);
  EXPECT_FALSE(GetStretchMode());
  EXPECT_FLOAT_EQ(PictureLeft, 0);
  EXPECT_FLOAT_EQ(PictureWidth, 1);
  EXPECT_EQ(RenderRectLeft, 0);
  EXPECT_EQ(RenderRectRight, 1024);
}

TEST_F(DisplaySoftware, WindowTitle) {
  SetWindowTitle(u"Scrivel \u00e9");
  EXPECT_EQ(WindowTitle, u"Scrivel \u00e9");
  char* title = nullptr;
  char* icon = nullptr;
  SDL_WM_GetCaption(&title, &icon);
  ASSERT_NE(title, nullptr);
  // The UTF-16 title reaches SDL as UTF-8, where U+00E9 takes the two bytes C3 A9.
  EXPECT_STREQ(title, "Scrivel \xC3\xA9");
  // An icon that does not load changes nothing and fails nothing.
  SetWindowIcon("no such icon.png");
}

TEST_F(DisplaySoftware, ScreenshotIsA1024x768BmpOfWhatWasDrawn) {
  BeginRendering();
  // ClearScreen fills just the current rendering rectangle, so two clears give a red upper and a
  // blue lower half. The rectangle is made whole again before the sprite is drawn.
  SetRenderingRectangle(0, 0, 1, 0.5f);
  ClearScreen(1, 0, 0, 1);
  SetRenderingRectangle(0, 0.5f, 1, 0.5f);
  ClearScreen(0, 0, 1, 1);
  TSprite& green = Sprite(64, 64, {0, 255, 0});
  SetRenderingRectangle(0, 0, 1, 1);
  RenderSprite(0, 0, 0.25f, 0.25f, 1, false, &green);
  EndRendering();

  TempDir dir;
  const std::string file = dir / "shots/new folder/shot.bmp";
  TakeScreenShot(file);
  const std::string bmp = ReadWholeFile(file);
  // A 14-byte file header and a 40-byte info header come before four bytes per pixel: 54 +
  // 3,145,728 = 3,145,782 bytes. The folders in the path did not exist before the call.
  ASSERT_EQ(bmp.size(), 54u + 1024 * 768 * 4);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(LE(bmp, 2, 4), bmp.size());
  EXPECT_EQ(LE(bmp, 10, 4), 54u);
  EXPECT_EQ(LE(bmp, 14, 4), 40u);
  EXPECT_EQ(LE(bmp, 18, 4), 1024u);
  EXPECT_EQ(LE(bmp, 22, 4), 768u) << "rows from the bottom";
  EXPECT_EQ(LE(bmp, 28, 2), 32u);
  EXPECT_EQ(LE(bmp, 30, 4), 0u);
  // Pixel (x, y from the top) as 0xRRGGBB.
  const auto pixel = [&](int x, int y) { return LE(bmp, 54 + ((767 - y) * 1024 + x) * 4, 3); };
  // The sprite covers the top left 256 x 192 pixels, which hold (20, 20); rows 100 and 700 lie on
  // either side of the colour change at row 384.
  EXPECT_EQ(pixel(20, 20), 0x00FF00u);
  EXPECT_EQ(pixel(600, 100), 0xFF0000u);
  EXPECT_EQ(pixel(600, 700), 0x0000FFu);

  // No name: the temporary folder, named after the tick count.
  const auto before = std::filesystem::directory_iterator(std::filesystem::temp_directory_path());
  TakeScreenShot("");
  bool found = false;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path())) {
    const std::string name = entry.path().filename().string();
    // The tick count in the name can't be foreseen, so the prefix, the extension and the size pick
    // out the file, which is then removed.
    if (name.rfind("ScreenShot_", 0) == 0 && entry.path().extension() == ".bmp" &&
        entry.file_size() == bmp.size()) {
      found = true;
      std::filesystem::remove(entry.path());
    }
  }
  EXPECT_TRUE(found);

  // A folder that cannot be made raises the error.
  WriteWholeFile(dir / "plain", "x");
  // Here plain is a file, so no folder of that name can be made for the picture.
  EXPECT_THROW(TakeScreenShot(dir / "plain/shot.bmp"), std::runtime_error);
}

TEST(DisplayD3D9, VideoFilterFollowsTheRedFlagOnly) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TestLog log;
  ResetRendererState();
  D3D9StandIn().Available = true;
  ASSERT_TRUE(InitializeRenderer(640, 480, 0, 0, -1, false, "Filter", tDirect3D9));
  uint32_t mask = 0;
  SetVideoFilter(false, true, true);
  Direct3DDevice->GetRenderState(D3DRS_COLORWRITEENABLE, &mask);
  // Red off with green and blue on leaves just the alpha bit, 8; red on with the others off opens
  // all four channels.
  EXPECT_EQ(mask, 8u);
  EXPECT_TRUE(ChannelRed) << "the flags are not changed on Direct3D 9";
  SetVideoFilter(true, false, false);
  Direct3DDevice->GetRenderState(D3DRS_COLORWRITEENABLE, &mask);
  EXPECT_EQ(mask, 0xFu);
  ResetRendererState();
}

TEST(DisplayGL, ScreenshotReadsTheShownPicture) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TestLog log;
  ResetRendererState();
  ASSERT_TRUE(InitializeRenderer(1024, 768, 0, 0, -1, false, "Shot", tOpenGL));
  BeginRendering();
  ClearScreen(0, 0, 1, 1);
  EndRendering();
  TempDir dir;
  TakeScreenShot(dir / "gl.bmp");
  const std::string bmp = ReadWholeFile(dir / "gl.bmp");
  ASSERT_EQ(bmp.size(), 54u + 1024 * 768 * 4);
  // The top-left pixel of the window, within what the window shows.
  EXPECT_EQ(LE(bmp, 54 + (767 * 1024) * 4, 3), 0x0000FFu);
  ResetRendererState();
}

}  // namespace
