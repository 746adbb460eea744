// The glyph cache: glyph images with their one-pixel border and outline, metrics and
// advances, slot reuse, deferred uploads, the bound of the cache, and the loading
// thread looking glyphs up while the main thread does.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "../test_support.h"
#include "platform/os/content_path.h"
#include "platform/render/render_state.h"
#include "platform/text/fonts.h"

namespace {

class GlyphCache : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    InitTTFEngine();
    std::filesystem::create_directories(dir / "data/font");
    std::filesystem::copy_file(kDejaVu, dir / "data/font/DejaVuSans.ttf");
    SetContentRoot(dir.path());
  }
  void TearDown() override {
    SetContentRoot("");
    RenderTargetActive = false;
    EndTTFEngine();
  }
  // The same glyph straight from SDL_ttf, for comparison.
  SDL_Surface* Reference(const TFont& font, char16_t c) {
    const SDL_Color white{255, 255, 255, 0}, black{0, 0, 0, 0};
    return TTF_RenderGlyph_Shaded(font.TTFFont, c, white, black);
  }
  TempDir dir;
};

TEST_F(GlyphCache, FontLoadsWithMetricsAndColours) {
  TFont font;
  LoadTTFFont("data\\font\\DejaVuSans.ttf", 24, 10, 20, 30, 1024, 768, 2, 3, false, false, false, true, font);
  ASSERT_NE(font.TTFFont, nullptr);
  EXPECT_TRUE(font.isTTF);
  EXPECT_TRUE(font.makeOutline);
  EXPECT_EQ(font.TTFSize, 24);
  EXPECT_EQ(font.m_Ascent, TTF_FontAscent(font.TTFFont));
  EXPECT_EQ(font.TTFAscent, TTF_FontAscent(font.TTFFont) + 1);
  EXPECT_EQ(font.m_FontHeight, TTF_FontHeight(font.TTFFont));
  EXPECT_EQ(font.m_LineSkip, TTF_FontLineSkip(font.TTFFont));
  EXPECT_EQ((std::vector<int>{font.FontR, font.FontG, font.FontB, font.FontHR, font.FontHG, font.FontHB}),
            (std::vector<int>{10, 20, 30, 10, 20, 30}));
  EXPECT_EQ(font.kernel, 2);
  EXPECT_EQ(font.kernely, 3);
  EXPECT_EQ(font.ReferenceWidth, 1024);
  // A missing file leaves the font without a handle: it renders no glyph, but the slot
  // is still taken for the character.
  TFont missing;
  LoadTTFFont("data\\font\\nothing.ttf", 24, 255, 255, 255, 1024, 768, 0, 0, false, false, false, false, missing);
  EXPECT_EQ(missing.TTFFont, nullptr);
  EXPECT_EQ(getCharIndex(u'A', missing, false), 0);
  EXPECT_EQ(missing.Character[0].visual.Width, 0);
}

TEST_F(GlyphCache, GlyphImageBorderOutlineAndAdvance) {
  TFont font;
  LoadTTFFont("data\\font\\DejaVuSans.ttf", 20, 255, 255, 255, 1024, 768, 0, 0, false, false, false, true, font);
  ASSERT_NE(font.TTFFont, nullptr);
  const int32_t slot = getCharIndex(u'W', font, false);
  ASSERT_EQ(slot, 0);
  const TFontGlyph& g = font.Character[slot];
  SDL_Surface* ref = Reference(font, u'W');
  ASSERT_NE(ref, nullptr);
  // The image is the rendered glyph with a transparent one-pixel border.
  EXPECT_EQ(g.visual.Width, ref->w + 2);
  EXPECT_EQ(g.visual.Height, ref->h + 2);
  // The outline is four pixels wider and higher.
  EXPECT_EQ(g.visual_outline.Width, ref->w + 6);
  EXPECT_EQ(g.visual_outline.Height, ref->h + 6);
  EXPECT_EQ(g.advance, ref->w + 1);
  int minX, maxX, minY, maxY, adv;
  TTF_GlyphMetrics(font.TTFFont, u'W', &minX, &maxX, &minY, &maxY, &adv);
  EXPECT_EQ((std::vector<int>{g.m_MinX, g.m_MaxX, g.m_MinY, g.m_MaxY, g.m_Advance, g.deltaX, g.deltaY}),
            (std::vector<int>{minX, maxX, minY, maxY, adv, minX, maxY}));
  const int32_t w = g.visual.Width, h = g.visual.Height;
  int border = 0;
  for (int32_t x = 0; x < w; ++x) border += g.visual.AlphaData[x] + g.visual.AlphaData[(h - 1) * w + x];
  for (int32_t y = 0; y < h; ++y) border += g.visual.AlphaData[y * w] + g.visual.AlphaData[y * w + w - 1];
  EXPECT_EQ(border, 0);
  // Inside, alpha is the coverage one pixel up and left; colour is white.
  SDL_LockSurface(ref);
  const auto* pixels = static_cast<const uint8_t*>(ref->pixels);
  int differences = 0, covered = 0;
  for (int32_t y = 0; y < ref->h; ++y) {
    for (int32_t x = 0; x < ref->w; ++x) {
      const uint8_t c = ref->format->palette->colors[pixels[y * ref->pitch + x]].r;
      covered += c > 0;
      differences += g.visual.AlphaData[(y + 1) * w + x + 1] != c;
    }
  }
  SDL_UnlockSurface(ref);
  SDL_FreeSurface(ref);
  EXPECT_GT(covered, 20);
  EXPECT_EQ(differences, 0);
  EXPECT_EQ(g.visual.ColorData[3 * (w + 1)], 255);
  // The outline is the image dilated by one pixel, centred with a two-pixel margin:
  // every covered image pixel is covered in the outline at +2, and so are its neighbours.
  const int32_t ow = g.visual_outline.Width;
  int outlineMisses = 0;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t a = g.visual.AlphaData[y * w + x];
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          outlineMisses += g.visual_outline.AlphaData[(y + 2 + dy) * ow + x + 2 + dx] < a;
        }
      }
    }
  }
  EXPECT_EQ(outlineMisses, 0);
  // Its outer ring of two pixels stays transparent (the image's border is).
  EXPECT_EQ(g.visual_outline.AlphaData[0], 0);
  EXPECT_EQ(g.visual_outline.AlphaData[ow + 1], 0);
  EXPECT_EQ(g.visual_outline.m_Name, "W outline");
  // The space advances by the font's advance + 1, not by its image.
  const TFontGlyph& space = font.Character[getCharIndex(u' ', font, false)];
  EXPECT_EQ(space.advance, space.m_Advance + 1);
}

TEST_F(GlyphCache, SecondLookupReusesTheSlotAndUploadsWhenAllowed) {
  TFont font;
  LoadTTFFont("data\\font\\DejaVuSans.ttf", 16, 255, 255, 255, 1024, 768, 0, 0, false, false, false, false, font);
  EXPECT_EQ(getCharIndex(u'a', font, false), 0);
  EXPECT_EQ(getCharIndex(u'b', font, false), 1);
  EXPECT_EQ(font.nbCharacters, 2);
  EXPECT_TRUE(font.Character[0].mustRefresh);
  // Inside a render target the glyph stays marked ...
  RenderTargetActive = true;
  EXPECT_EQ(getCharIndex(u'a', font, true), 0);
  EXPECT_TRUE(font.Character[0].mustRefresh);
  // ... and the next allowed lookup outside one uploads it.
  RenderTargetActive = false;
  EXPECT_EQ(getCharIndex(u'a', font, true), 0);
  EXPECT_FALSE(font.Character[0].mustRefresh);
  EXPECT_EQ(font.nbCharacters, 2);
  EXPECT_EQ(getCharIndex(u'c', font, true), 2);
  EXPECT_FALSE(font.Character[2].mustRefresh);
  // Code units above the Latin range are cached one by one, like any other.
  EXPECT_EQ(getCharIndex(0x0416, font, true), 3);
  EXPECT_EQ(font.Character[3].codeChar, 0x0416);
  FreeTTFFont(font);
  EXPECT_EQ(font.nbCharacters, 0);
  EXPECT_EQ(font.TTFFont, nullptr);
}

TEST_F(GlyphCache, FullCacheRefusesNewCharactersAndKeepsItsSlots) {
  TFont font;
  LoadTTFFont("data\\font\\DejaVuSans.ttf", 6, 255, 255, 255, 1024, 768, 0, 0, false, false, false, false, font);
  for (int32_t i = 0; i < MaxFontGlyphs; ++i) {
    ASSERT_EQ(getCharIndex(static_cast<uint16_t>(0x100 + i), font, false), i);
  }
  EXPECT_EQ(font.nbCharacters, MaxFontGlyphs);
  EXPECT_EQ(getCharIndex(u'!', font, true), -1);
  EXPECT_EQ(font.nbCharacters, MaxFontGlyphs);
  EXPECT_EQ(getCharIndex(0x100 + 4000, font, false), 4000);
  // A line over a refused character measures and draws without it.
  TTextSceneNodeLine line(std::u16string(u"!") + char16_t(0x100), font, false);
  EXPECT_EQ(line.GetCharIndex(0), -1);
  EXPECT_FLOAT_EQ(line.GetTextWidth(font, 1), static_cast<float>(font.Character[0].m_Advance));
}

TEST_F(GlyphCache, LookupsFromTwoThreadsShareOneSlotPerCharacter) {
  TFont font;
  LoadTTFFont("data\\font\\DejaVuSans.ttf", 10, 255, 255, 255, 1024, 768, 0, 0, false, false, false, true, font);
  std::vector<int32_t> first(300), second(300);
  std::thread loader([&] {
    for (int i = 0; i < 300; ++i) first[i] = getCharIndex(static_cast<uint16_t>(0x41 + i % 150), font, false);
  });
  for (int i = 0; i < 300; ++i) second[i] = getCharIndex(static_cast<uint16_t>(0x41 + (299 - i) % 150), font, false);
  loader.join();
  EXPECT_EQ(font.nbCharacters, 150);
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(font.Character[first[i]].codeChar, 0x41 + i % 150);
    EXPECT_EQ(font.Character[second[i]].codeChar, 0x41 + (299 - i) % 150);
  }
}

TEST_F(GlyphCache, LineMeasuresSkipTheHighlightMark) {
  TFont font;
  LoadTTFFont("data\\font\\DejaVuSans.ttf", 16, 255, 255, 255, 1024, 768, 3, 0, false, false, false, false, font);
  TTextSceneNodeLine line(u"A^B", font, false);
  EXPECT_EQ(line.m_CharIndexLength, 3);
  const TFontGlyph& a = font.Character[line.GetCharIndex(0)];
  const TFontGlyph& b = font.Character[line.GetCharIndex(2)];
  EXPECT_FLOAT_EQ(line.GetTextWidth(font, 2), (a.m_Advance + 3 + b.m_Advance + 3) * 2.0f);
  EXPECT_FLOAT_EQ(line.GetCharStartX(1, font, 2), 0);
  EXPECT_FLOAT_EQ(line.GetCharStartX(2, font, 2), b.m_MinX * 2.0f);
  std::unique_ptr<TTextSceneNodeLine> copy(line.Clone());
  EXPECT_EQ(copy->m_CharIndex, line.m_CharIndex);
}

}  // namespace
