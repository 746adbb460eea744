#pragma once
// TrueType fonts and text drawing.
//
// LEAST FORM. InitTTFEngine/EndTTFEngine start and stop SDL_ttf, LoadTTFFont really opens
// a font (loose file or data archive) with its metrics, style and colours, and
// DisplayText draws one line of text in it on the OpenGL or software back end, at the
// font's point size, unscaled. The glyph cache, scaling to the reference screen, "§" line
// breaks, "^" highlights, outlines and the padded and centred forms come with the text
// rendering unit proper, which replaces this file.
#include <cstdint>
#include <string>

struct _TTF_Font;

struct TFont {
  _TTF_Font* handle = nullptr;  // none when the font did not open
  int32_t PointSize = 0;
  int32_t ReferenceWidth = 0;
  int32_t ReferenceHeight = 0;
  int32_t XKernel = 0;
  int32_t YKernel = 0;
  int32_t m_LineSkip = 0;
  int32_t m_Ascent = 0;
  int32_t m_FontHeight = 0;
  int32_t TTFAscent = 0;
  bool isTTF = false;
  bool makeOutline = false;
  uint8_t Red = 255, Green = 255, Blue = 255;
  uint8_t HighlightRed = 255, HighlightGreen = 255, HighlightBlue = 255;
};

void InitTTFEngine();
void EndTTFEngine();
// Opens the font; a font that does not open keeps no handle and draws nothing.
void LoadTTFFont(const std::string& fileName, int32_t pointSize, uint8_t red, uint8_t green, uint8_t blue,
                 int32_t referenceWidth, int32_t referenceHeight, int32_t xKernel, int32_t yKernel, bool bold,
                 bool italic, bool underline, bool outline, TFont& font);
void FreeTTFFont(TFont& font);
void SetFontColor(uint8_t red, uint8_t green, uint8_t blue, TFont& font);
void SetFontHighlightColor(uint8_t red, uint8_t green, uint8_t blue, TFont& font);
// Draws one line with its left edge at x and its top at y (fractions of the screen).
void DisplayText(const std::u16string& text, bool flag, TFont& font, float x, float y, float scaleX, float scaleY);
