// Drawing text on the software back end: highlight marks, the snapped start, "§" lines,
// centring and wrapping, read back from the picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "../test_support.h"
#include "drawing_test_support.h"
#include "platform/os/content_path.h"
#include "platform/text/fonts.h"

namespace {

class TextDisplay : public DrawingTest {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    ASSERT_TRUE(Open(tSoftware));
    InitTTFEngine();
    std::filesystem::create_directories(dir / "data/font");
    std::filesystem::copy_file(kDejaVu, dir / "data/font/DejaVuSans.ttf");
    SetContentRoot(dir.path());
    LoadTTFFont("data\\font\\DejaVuSans.ttf", 32, 255, 255, 255, 1024, 768, 0, 0, false, false, false, false, font);
    SetFontHighlightColor(255, 0, 0, font);
    BeginRendering();
    ClearScreen(0, 0, 0, 1);
  }
  void TearDown() override {
    FreeTTFFont(font);
    SetContentRoot("");
    EndTTFEngine();
    DrawingTest::TearDown();
  }
  // Pixels in the rows [y0, y1) that are lit red (highlight) or white (text).
  int Count(int y0, int y1, bool red) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = 0; x < 1024; ++x) {
        const TRgb p = Pixel(x, y);
        if (red ? (p.r > 150 && p.g < 60) : (p.r > 150 && p.g > 150)) ++n;
      }
    }
    return n;
  }
  // The first column with a lit pixel in the rows, -1 when none.
  int FirstLitColumn(int y0, int y1) const {
    for (int x = 0; x < 1024; ++x) {
      for (int y = y0; y < y1; ++y) {
        if (Pixel(x, y).r > 100) return x;
      }
    }
    return -1;
  }
  TempDir dir;
  TFont font;
};

TEST_F(TextDisplay, HighlightMarksToggleAndALoneMarkCarriesOver) {
  // One mark before and one after a word: the word is red, the rest white.
  DisplayText(u"^II^ II", false, font, 0.1f, 0.0f, 1, 1);
  EXPECT_GT(Count(0, 60, true), 20);
  EXPECT_GT(Count(0, 60, false), 20);
  EXPECT_FALSE(font._CurrentCharHighlighted);
  // A lone mark leaves the font highlighted for the next call.
  DisplayText(u"^", false, font, 0.1f, 0.2f, 1, 1);
  EXPECT_TRUE(font._CurrentCharHighlighted);
  DisplayText(u"II", false, font, 0.1f, 0.5f, 1, 1);
  EXPECT_GT(Count(384, 460, true), 20);
  EXPECT_EQ(Count(384, 460, false), 0);
}

TEST_F(TextDisplay, StartSnapsToThe800Grid) {
  DisplayText(u"I", false, font, 0.5f, 0.1f, 1, 1);
  const int reference = FirstLitColumn(76, 140);
  ASSERT_GE(reference, 0);
  ClearScreen(0, 0, 0, 1);
  DisplayText(u"I", false, font, 0.50030f, 0.1f, 1, 1);  // 400.24 / 800 snaps to 0.5
  EXPECT_EQ(FirstLitColumn(76, 140), reference);
  ClearScreen(0, 0, 0, 1);
  DisplayText(u"I", false, font, 0.5025f, 0.1f, 1, 1);  // 402 / 800: two 800ths further
  EXPECT_GE(FirstLitColumn(76, 140), reference + 2);
}

TEST_F(TextDisplay, LineBreaksCentringAndWrapping) {
  const TFontGlyph& b = font.Character[getCharIndex(u'B', font, true)];
  // "§" returns to the line start one line lower; the width is that of the last line.
  const float width = DisplayText(u"A\u00A7B", false, font, 0.1f, 0.1f, 1, 1);
  EXPECT_NEAR(width, static_cast<float>(b.advance) / 1024, 1e-6);
  EXPECT_GT(Count(76, 76 + 40, false), 20);
  EXPECT_GT(Count(76 + 40, 76 + 90, false), 20);
  // Centring of an empty text draws nothing.
  EXPECT_EQ(DisplayCenteredText(u"", false, font, 0.5f, 0.5f, 1, 1), -1);
  EXPECT_EQ(DisplayPaddedText(u"", false, font, 0.5f, 0.25f, 1, 0.3f, 1), 0.25f);
  // Wrapping: the block height is a whole number of lines.
  const float line = static_cast<float>(font.TTFAscent + font.kernely) / 768;
  EXPECT_NEAR(DisplayPaddedText(u"one two three four five six", false, font, 0.1f, 0.5f, 1, 0.15f, 1), 3 * line,
              line * 1.01f);
  const float single = DisplayPaddedText(u"one", false, font, 0.1f, 0.5f, 1, 0.5f, 1);
  EXPECT_NEAR(single, line, 1e-6);
  // Text without spaces in a script above code 256 still wraps between characters.
  const std::u16string cyrillic(30, u'\u0416');
  EXPECT_GT(DisplayPaddedText(cyrillic, false, font, 0.0f, 0.0f, 1, 0.2f, 1), 2 * line);
  EXPECT_GT(DisplayCenteredPaddedText(cyrillic, false, font, 0.0f, 0.0f, 1, 0.2f, 1), 2 * line);
  EXPECT_NEAR(DisplayCenteredPaddedText(u"WW WW", false, font, 0.0f, 0.0f, 1, 0.5f, 1), line, 1e-6);
}

TEST_F(TextDisplay, RotatedTextDrawsAlongItsLine) {
  DisplayRotatedAndPaddedTextAligned(u"II\u00A7II", 0, false, 0.1f, 0.1f, 0, 1, 1, font);
  EXPECT_GT(Count(40, 110, false), 20);
  ClearScreen(0, 0, 0, 1);
  DisplayCenteredRotatedText(u"IIII", false, font, 0.5f, 0.5f, 1.5707964f, 1, 1);
  // Turned by a quarter: the text runs downwards from above the centre.
  int lit = 0;
  for (int y = 300; y < 500; ++y) lit += Pixel(512, y).r > 100 || Pixel(500, y).r > 100 || Pixel(520, y).r > 100;
  EXPECT_GT(lit, 10);
}

}  // namespace
