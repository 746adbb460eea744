#pragma once
// TrueType text: fonts opened through SDL_ttf, a per-font cache of glyph images in the
// sprite store (a white image whose alpha is the glyph's coverage, with a transparent
// one-pixel border, and optionally a dilated outline image), and the drawing functions
// that place glyphs in normalised screen units (0..1 across the screen).
//
// Text is wide (UTF-16); each code unit is one glyph. Two characters steer drawing and
// are never shown: "^" toggles the font's highlight colour (the state stays with the
// font from one call to the next) and "§" starts a new line.
//
// Slots: a glyph keeps its slot number until the font is freed, so callers keep slot
// numbers instead of characters; every free (and so every load in place) moves the font
// to a new Generation, and slot numbers taken before it must be looked up again. The
// cache holds MaxFontGlyphs glyphs; once full, a new character gets no slot (-1) and
// draws nothing, while every cached slot stays valid.
//
// Threads: the loading thread looks glyphs up with uploads not allowed while the main
// thread draws; each font's cache is guarded by its own lock, and the slots never move,
// so a slot number read under the lock stays valid without it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/render/sprite.h"

struct _TTF_Font;

constexpr int32_t MaxFontGlyphs = 5001;
constexpr char16_t HighlightChar = u'^';
constexpr char16_t NewLineChar = u'\u00A7';

struct TFontGlyph {
  uint16_t codeChar = 0;
  bool mustRefresh = false;
  TSprite visual;
  TSprite visual_outline;
  int32_t deltaX = 0;
  int32_t deltaY = 0;
  int32_t advance = 0;
  int32_t m_MaxX = 0, m_MaxY = 0, m_MinX = 0, m_MinY = 0;
  int32_t m_Advance = 0;
};

struct TFont {
  TFont();
  ~TFont();
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;

  bool isTTF = false;
  bool makeOutline = false;
  uint8_t FontR = 255, FontG = 255, FontB = 255;
  uint8_t FontHR = 255, FontHG = 255, FontHB = 255;
  _TTF_Font* TTFFont = nullptr;
  int32_t TTFSize = 0;
  int32_t TTFAscent = 0;
  int32_t m_LineSkip = 0;
  int32_t m_Ascent = 0;
  int32_t m_FontHeight = 0;
  int32_t nbCharacters = 0;
  // MaxFontGlyphs slots, allocated once, never moved.
  std::unique_ptr<TFontGlyph[]> Character;
  int32_t ReferenceWidth = 0, ReferenceHeight = 0;
  int32_t kernel = 0;
  int32_t kernely = 0;
  bool _CurrentCharHighlighted = false;
  // Counts the frees of the cache: slot numbers taken in another generation mean nothing.
  std::atomic<uint32_t> Generation{0};
  // Guards the cache (slot search, nbCharacters, adding and uploading glyphs).
  std::recursive_mutex CacheLock;
};

void InitTTFEngine();
void EndTTFEngine();
// Opens the font (a content name, through the data archive) and prepares it, in place: a
// font that was loaded before is freed first and keeps nothing of its previous file, so
// whoever holds it draws with the new one. A font that does not open keeps no handle and
// renders no glyphs.
void LoadTTFFont(const std::string& fileName, int32_t pointSize, uint8_t red, uint8_t green, uint8_t blue,
                 int32_t referenceWidth, int32_t referenceHeight, int32_t kernelX, int32_t kernelY, bool bold,
                 bool italic, bool underline, bool outline, TFont& font);
// Closes the font, frees every cached image, empties the cache and starts a new Generation.
void FreeTTFFont(TFont& font);
void SetFontColor(uint8_t red, uint8_t green, uint8_t blue, TFont& font);
void SetFontHighlightColor(uint8_t red, uint8_t green, uint8_t blue, TFont& font);
// The glyph's slot, rendered into the next free slot on first use; -1 when the cache is
// full. Without uploads allowed the images are made in memory only and uploaded by the
// next lookup that allows it outside a render target.
int32_t getCharIndex(uint16_t character, TFont& font, bool uploadAllowed);
void LoadCharIntoVRAM(int32_t slot, TFont& font);
// The slot's glyph; slot must come from getCharIndex of this font (>= 0).
inline const TFontGlyph& GlyphAt(const TFont& font, int32_t slot) { return font.Character[slot]; }

// The drawing functions (see the file comment for units). Each returns what its name
// says: the width covered, or the block height for the padded ones.
float DisplayText(const std::u16string& text, bool smooth, TFont& font, float x, float y, float alpha, float scale);
float DisplayCenteredText(const std::u16string& text, bool smooth, TFont& font, float x, float y, float alpha,
                          float scale);
float DisplayPaddedText(const std::u16string& text, bool smooth, TFont& font, float x, float y, float alpha,
                        float width, float scale);
float DisplayCenteredPaddedText(const std::u16string& text, bool smooth, TFont& font, float x, float y, float alpha,
                                float width, float scale);
void DisplayRotatedText(const std::u16string& text, bool smooth, TFont& font, float x, float y, float angle,
                        float alpha, float scale);
void DisplayCenteredRotatedText(const std::u16string& text, bool smooth, TFont& font, float x, float y, float angle,
                                float alpha, float scale);
void DisplayRightRotatedText(const std::u16string& text, bool smooth, TFont& font, float x, float y, float angle,
                             float alpha, float scale);
void DisplayRotatedAndPaddedTextAligned(const std::u16string& text, int32_t alignment, bool smooth, float x, float y,
                                        float angle, float alpha, float scale, TFont& font);

// One laid-out line of a text node: its text and the glyph slot of each character in the
// font it was built for.
class TTextSceneNodeLine {
 public:
  TTextSceneNodeLine(const std::u16string& text, TFont& font, bool uploadAllowed);
  TTextSceneNodeLine(const TTextSceneNodeLine& source) = default;
  TTextSceneNodeLine& operator=(const TTextSceneNodeLine&) = delete;
  TTextSceneNodeLine* Clone() const { return new TTextSceneNodeLine(*this); }

  void SetText(TFont& font, bool uploadAllowed);
  int32_t GetCharIndex(int32_t position) const { return m_CharIndex[position]; }
  // Sum of (m_Advance + kernel) x scale over the characters other than "^".
  float GetTextWidth(const TFont& font, float scale) const;
  float GetCharStartX(int32_t position, const TFont& font, float scale) const;
  void LoadImageIntoVRAM(TFont& font);

  std::u16string m_Text;
  int32_t m_CharIndexLength = 0;
  std::vector<int32_t> m_CharIndex;
};
