// The drawing functions of the glyph cache: text in normalised screen units, glyph sizes
// divided by the font's reference size, line starts snapped to an 800 x 600 grid.
#include <algorithm>
#include <cmath>

#include "platform/localisation.h"
#include "platform/render/frame_draw.h"
#include "platform/text/fonts.h"

namespace {

// Rounds to the nearest 1/grid: 0.1234 on a grid of 800 is 98.72 steps, which gives 99 / 800 =
// 0.12375.
float Snap(float value, float grid) { return std::nearbyint(value * grid) / grid; }

// y is the top of the line; the ascent brings it down to the baseline, and only the sum is
// snapped. With ascent 24, reference height 768 and y = 0.5, 0.53125 becomes 319 / 600.
float Baseline(const TFont& font, float y, float scale) {
  return Snap(static_cast<float>(font.TTFAscent) * scale / static_cast<float>(font.ReferenceHeight) + y, 600);
}

float Advance(const TFontGlyph& glyph, const TFont& font, float scale) {
  return static_cast<float>(glyph.advance + font.kernel) * scale / static_cast<float>(font.ReferenceWidth);
}

// The glyph of a character for drawing (uploads allowed); null when the cache refused it.
const TFontGlyph* Glyph(char16_t c, TFont& font) {
  const int32_t slot = getCharIndex(c, font, true);
  return slot < 0 ? nullptr : &font.Character[slot];
}

// The width of the text after its last "§", as the drawers advance over it.
float LastLineWidth(const std::u16string& text, TFont& font, float scale, bool skipHighlight) {
  // Only the last line counts: "abc§de" measures "de". skipHighlight has to match the drawer that
  // follows: DisplayText gives "^" no width, while DisplayRotatedText advances over it like
  // another character.
  const size_t cut = text.rfind(NewLineChar);
  float width = 0;
  for (size_t i = cut == std::u16string::npos ? 0 : cut + 1; i < text.size(); ++i) {
    if (text[i] == NewLineChar || (skipHighlight && text[i] == HighlightChar)) continue;
    if (const TFontGlyph* g = Glyph(text[i], font)) width += Advance(*g, font, scale);
  }
  return width;
}

float ImageWidth(const TFontGlyph* glyph, const TFont& font, float scale) {
  return glyph == nullptr ? 0
                          : static_cast<float>(glyph->visual.Width) * scale / static_cast<float>(font.ReferenceWidth);
}

// Codes above 256 end a word on their own, so text written without spaces can wrap after such
// characters: U+4E2D allows a break, é (233) does not.
bool EndsWord(char16_t c) { return c == u' ' || c == NewLineChar || c > 256; }

}  // namespace

float DisplayText(const std::u16string& text, bool smooth, TFont& font, float x, float y, float alpha, float scale) {
  const float refW = static_cast<float>(font.ReferenceWidth);
  const float refH = static_cast<float>(font.ReferenceHeight);
  x = Snap(x, 800);
  const float start = x;
  float baseline = Baseline(font, y, scale);
  float lastHeight = 0;
  for (const char16_t c : text) {
    if (c == HighlightChar) {
      font._CurrentCharHighlighted = !font._CurrentCharHighlighted;
      continue;
    }
    if (c == NewLineChar) {
      x = start;
      // The step down is the image height of the last glyph drawn, so a text that begins with "§"
      // moves by kernely alone. y itself stays unsnapped, so rounding does not build up over the
      // lines.
      y += lastHeight * scale / refH + static_cast<float>(font.kernely) / refH;
      baseline = Baseline(font, y, scale);
      continue;
    }
    const TFontGlyph* g = Glyph(c, font);
    if (g == nullptr) continue;
    const bool high = font._CurrentCharHighlighted;
    RenderSpriteSubArea(x, baseline - static_cast<float>(g->deltaY) * scale / refH,
                        static_cast<float>(g->visual.Width) * scale / refW,
                        static_cast<float>(g->visual.Height) * scale / refH, 0, 0, 1, 1, alpha, false, false, smooth,
                        high ? font.FontHR : font.FontR, high ? font.FontHG : font.FontG,
                        high ? font.FontHB : font.FontB, const_cast<TSprite*>(&g->visual));
    lastHeight = static_cast<float>(g->visual.Height);
    x += Advance(*g, font, scale);
  }
  // x went back to start at each "§", so this is the width of the last line, not of the widest.
  return x - start;
}

// Measures first, then draws from half the width to the left of x. All lines share the left edge
// found for the last one: a width of 0.2 centred on 0.5 starts at 0.4.
float DisplayCenteredText(const std::u16string& text, bool smooth, TFont& font, float x, float y, float alpha,
                          float scale) {
  if (text.empty()) return -1;
  const float width = LastLineWidth(text, font, scale, true);
  return DisplayText(text, smooth, font, Snap(x - width / 2, 800), y, alpha, scale);
}

// Wraps by words: characters gather in word while x runs ahead, and lineStart is where the pending
// word will be drawn. When the limit is passed inside a word, the whole word moves down.
float DisplayPaddedText(const std::u16string& text, bool smooth, TFont& font, float x, float y, float alpha,
                        float width, float scale) {
  if (text.empty()) return y;
  const float refW = static_cast<float>(font.ReferenceWidth);
  const float refH = static_cast<float>(font.ReferenceHeight);
  x = std::max(x, 0.0f);
  const float left = x;
  float lineStart = x;
  const float lineHeight = static_cast<float>(font.TTFAscent + font.kernely) * scale / refH;
  float lastWidth = ImageWidth(Glyph(u' ', font), font, scale);
  float used = 0;
  std::u16string word;
  const float y0 = y;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool afterBreak = i == 0 ? c == NewLineChar : text[i - 1] == NewLineChar;
    if (used >= width || x >= left + width - lastWidth || afterBreak) {
      // The pending word keeps the width measured so far: with left 0.1, lineStart 0.38 and x
      // 0.42, x becomes 0.14 and used 0.04.
      x = left + (x - lineStart);
      lineStart = left;
      y += lineHeight;
      used = x - left;
    }
    if (c != NewLineChar) {
      word += c;
      if (c != HighlightChar) {
        const TFontGlyph* g = Glyph(c, font);
        lastWidth = ImageWidth(g, font, scale);
        if (!(c == u' ' && x == left) && g != nullptr) {
          const float advance = static_cast<float>(g->advance + font.kernel) * scale / refW;
          x += advance;
          used += advance;
        }
      }
    }
    if (i + 1 == text.size() || EndsWord(c)) {
      DisplayText(word, smooth, font, lineStart, y, alpha, scale);
      word.clear();
      lineStart = x;
    }
  }
  // The last line was never stepped past, so its height is added: two wraps at 0.04 each give 0.08
  // + 0.04 = 0.12.
  return (y - y0) + lineHeight;
}

// A line can be centred only once its content is known, so finished words collect in line, which
// is drawn when the next line starts. The word still in progress carries over.
float DisplayCenteredPaddedText(const std::u16string& text, bool smooth, TFont& font, float x, float y, float alpha,
                                float width, float scale) {
  if (text.empty()) return y;
  const float refW = static_cast<float>(font.ReferenceWidth);
  const float refH = static_cast<float>(font.ReferenceHeight);
  const float left = x;
  const float lineHeight = static_cast<float>(font.TTFAscent + font.kernely) * scale / refH;
  float used = 0;
  std::u16string word, line;
  float wordStart = x;
  const float y0 = y;
  const TFontGlyph* space = Glyph(u' ', font);
  const float spaceAdvance = space == nullptr ? 0 : static_cast<float>(space->advance + font.kernel) / refW;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (used >= width || (i > 0 && text[i - 1] == NewLineChar)) {
      DisplayCenteredText(line, smooth, font, left + width / 2, y, alpha, scale);
      x = left + (x - wordStart);
      wordStart = left;
      y += lineHeight;
      used = x - left;
      line.clear();
    }
    if (c != NewLineChar) {
      word += c;
      const TFontGlyph* g = Glyph(c, font);
      if (!(c == u' ' && x == left) && g != nullptr) {
        const float advance = static_cast<float>(g->advance + font.kernel) * scale / refW;
        x += advance;
        used += advance;
      }
    }
    if (i + 1 == text.size() || EndsWord(c)) {
      line += word;
      word.clear();
      wordStart = x + spaceAdvance;
    }
  }
  DisplayCenteredText(line, smooth, font, left + width / 2, y, alpha, scale);
  return (y - y0) + lineHeight;
}

// x and y act as a pen that moves along the angle (radians), glyph by glyph. y is the baseline
// itself here, not the top of the line as in DisplayText, and "^" does not switch colours.
void DisplayRotatedText(const std::u16string& text, bool smooth, TFont& font, float x, float y, float angle,
                        float alpha, float scale) {
  const float refW = static_cast<float>(font.ReferenceWidth);
  const float refH = static_cast<float>(font.ReferenceHeight);
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const float x0 = x, y0 = y;
  int32_t line = 0;
  bool lineStarted = false;
  const bool japanese = CurrentLanguageCode == "JP";
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && text[i - 1] == NewLineChar) {
      ++line;
      const TFontGlyph* a = Glyph(u'A', font);
      const float step = a == nullptr ? 0 : static_cast<float>(a->advance + font.kernel) * scale / refW;
      // Each line starts from x0, y0 and not from the line before, at a right angle to the writing
      // direction. The step is the advance of "A": at angle 0 and a step of 0.03, the second "§"
      // leads to y0 + 0.08.
      x = x0 - static_cast<float>(line) * s * step;
      y = y0 + static_cast<float>(line) * c * step * 4.0f / 3.0f;
      lineStarted = false;
    }
    const char16_t ch = text[i];
    if (ch == NewLineChar) continue;
    const TFontGlyph* g = Glyph(ch, font);
    if (g == nullptr) continue;
    const float advance = static_cast<float>(g->advance + (japanese ? g->m_MinX : 0) + font.kernel) * scale / refW;
    const float w = static_cast<float>(g->visual.Width) * scale / refW;
    const float h = static_cast<float>(g->visual.Height) * scale / refH;
    const float top = -static_cast<float>(g->deltaY) * scale / refH;
    if (angle == 0) {
      RenderSpriteSubArea(x, y + top, w, h, 0, 0, 1, 1, alpha, false, false, smooth, font.FontR, font.FontG,
                          font.FontB, const_cast<TSprite*>(&g->visual));
    } else {
      const float hc = top + h / 2;
      RenderRotatedSprite(x + w / 2 * c - hc * s, y + hc * c + w / 2 * s, angle, w, h, alpha, font.FontR, font.FontG,
                          font.FontB, smooth, const_cast<TSprite*>(&g->visual));
    }
    // Spaces before the first other character of a line do not move the pen; lineStarted is
    // cleared again after each "§".
    if (ch == u' ' && !lineStarted) continue;
    if (ch != u' ') lineStarted = true;
    x += c * advance;
    // x and y are fractions of different lengths, so the vertical part is stretched by 4 / 3: at a
    // quarter turn, an advance of 0.03 moves y by 0.04, which is 24 pixels either way at 800 x
    // 600.
    y += s * advance * 4.0f / 3.0f;
  }
}

void DisplayCenteredRotatedText(const std::u16string& text, bool smooth, TFont& font, float x, float y, float angle,
                                float alpha, float scale) {
  const float width = LastLineWidth(text, font, scale, false);
  DisplayRotatedText(text, smooth, font, x - std::cos(angle) * width / 2, y - std::sin(angle) * width / 2, angle,
                     alpha, scale);
}

// The whole width is taken off, where the centred form takes half: at angle 0 a text 0.2 wide with
// x = 0.9 starts at 0.7.
void DisplayRightRotatedText(const std::u16string& text, bool smooth, TFont& font, float x, float y, float angle,
                             float alpha, float scale) {
  const float width = LastLineWidth(text, font, scale, false);
  DisplayRotatedText(text, smooth, font, x - std::cos(angle) * width, y - std::sin(angle) * width, angle, alpha,
                     scale);
}

// Cuts the text at "§" and draws the pieces one by one, so each line is aligned by its own width
// rather than by that of the last line.
void DisplayRotatedAndPaddedTextAligned(const std::u16string& text, int32_t alignment, bool smooth, float x, float y,
                                        float angle, float alpha, float scale, TFont& font) {
  x = std::max(x, 0.0f);
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const TFontGlyph* a = Glyph(u'A', font);
  const float step = a == nullptr ? 0
                                  : static_cast<float>(a->visual.Height + font.kernely) * scale /
                                        static_cast<float>(font.ReferenceHeight);
  size_t start = 0;
  // An empty piece still counts as a line, and start passes text.size() to end the loop: "a§b"
  // gives starts 0, 2 and then 4.
  for (int32_t k = 0; start <= text.size(); ++k) {
    size_t cut = text.find(NewLineChar, start);
    if (cut == std::u16string::npos) cut = text.size();
    const std::u16string line = text.substr(start, cut - start);
    const float lx = x - static_cast<float>(k) * s * step;
    const float ly = y + static_cast<float>(k) * c * step * 4.0f / 3.0f;
    if (alignment == 1) {
      DisplayCenteredRotatedText(line, smooth, font, lx, ly, angle, alpha, scale);
    } else if (alignment == 2) {
      DisplayRightRotatedText(line, smooth, font, lx, ly, angle, alpha, scale);
    } else {
      DisplayRotatedText(line, smooth, font, lx, ly, angle, alpha, scale);
    }
    start = cut + 1;
  }
}
