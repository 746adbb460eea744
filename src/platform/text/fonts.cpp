/*
 * Turns characters into cached glyph sprites and measures lines of text with them. A text line
 * asks getCharIndex for a slot per character; a character not seen before is rendered through
 * SDL_ttf into a coverage sprite, plus a widened one for outline fonts, and stays in the font's
 * cache. Uploading may be postponed, and a later lookup or LoadCharIntoVRAM then does it. Loading
 * or freeing a font empties the cache, so lines must run SetText again before their slot numbers
 * are used. The cache functions take the font's recursive lock, which lets them call each other.
 */
#include "platform/text/fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>

#include "platform/archive.h"
#include "platform/logger.h"
#include "platform/render/render_state.h"
#include "platform/render/sprite_store.h"

namespace {

using CacheGuard = std::lock_guard<std::recursive_mutex>;

// Encodes one 16-bit unit as one, two or three bytes. For example 0xE9 is below 0x800 and gives
// 0xC3 (0xC0 | 3) followed by 0xA9 (0x80 | 0x29).
std::string GlyphName(uint16_t character) {
  // The glyph's sprite is named after its character (UTF-8 for readability in logs).
  std::string name;
  if (character < 0x80) {
    name += static_cast<char>(character);
  } else if (character < 0x800) {
    name += static_cast<char>(0xC0 | (character >> 6));
    name += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    name += static_cast<char>(0xE0 | (character >> 12));
    name += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    name += static_cast<char>(0x80 | (character & 0x3F));
  }
  return name;
}

// A white sprite of the size whose alpha plane is filled by the caller.
bool MakeWhiteSprite(TSprite& sprite, int32_t width, int32_t height, const std::string& name) {
  CreateSprite(sprite);
  ReserveSprite(width, height, sprite);
  // Null planes mean the reservation failed; the caller then skips filling and uploading this
  // image.
  if (sprite.ColorData == nullptr || sprite.AlphaData == nullptr) return false;
  std::memset(sprite.ColorData, 255, static_cast<size_t>(width) * height * 3);
  sprite.NoAlphaMode = false;
  sprite.m_Name = name;
  return true;
}

// Disposes only images that hold pixels, then resets the record so that the slot can be filled
// again from defaults.
void FreeGlyph(TFontGlyph& glyph) {
  if (glyph.visual.ColorData != nullptr || glyph.visual.AlphaData != nullptr) DisposeSprite(glyph.visual);
  if (glyph.visual_outline.ColorData != nullptr || glyph.visual_outline.AlphaData != nullptr) {
    DisposeSprite(glyph.visual_outline);
  }
  glyph = TFontGlyph();
}

// Renders the character into the glyph: the coverage image with its one-pixel border,
// the metrics, and the outline image for outline fonts.
void RenderGlyph(uint16_t character, TFont& font, TFontGlyph& glyph, bool uploadAllowed) {
  // A font that failed to open leaves the glyph without an image, yet getCharIndex still gives the
  // character a slot, so it is not tried again at each lookup.
  if (font.TTFFont == nullptr) return;
  const SDL_Color white{255, 255, 255, 0};
  const SDL_Color black{0, 0, 0, 0};
  SDL_Surface* image = TTF_RenderGlyph_Shaded(font.TTFFont, character, white, black);
  if (image == nullptr) return;
  if (SDL_LockSurface(image) != 0) {
    SDL_FreeSurface(image);
    return;
  }
  int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
  TTF_GlyphMetrics(font.TTFFont, character, &minX, &maxX, &minY, &maxY, &advance);
  glyph.m_MinX = minX;
  glyph.m_MaxX = maxX;
  glyph.m_MinY = minY;
  glyph.m_MaxY = maxY;
  glyph.m_Advance = advance;
  glyph.deltaX = minX;
  glyph.deltaY = maxY;
  // The step is the rendered image's width plus one, so a 9-pixel image gives 10. A space uses the
  // font's own advance instead of its image width.
  glyph.advance = (character == u' ' ? advance : image->w) + 1;

  const int32_t w = image->w + 2;
  const int32_t h = image->h + 2;
  if (MakeWhiteSprite(glyph.visual, w, h, GlyphName(character))) {
    const SDL_Palette* palette = image->format != nullptr ? image->format->palette : nullptr;
    const auto* pixels = static_cast<const uint8_t*>(image->pixels);
    for (int32_t y = 1; y < h - 1; ++y) {
      for (int32_t x = 1; x < w - 1; ++x) {
        // Rows are stepped by pitch, since SDL may pad them beyond the width. The -1 offsets undo
        // the border: image pixel (0, 0) lands at (1, 1).
        uint8_t value = pixels[(y - 1) * image->pitch + (x - 1)];
        // Shaded glyphs are palette images from background to foreground: white on black
        // makes the palette entry's intensity the coverage.
        if (palette != nullptr && value < palette->ncolors) value = palette->colors[value].r;
        glyph.visual.AlphaData[y * w + x] = value;
      }
    }
    if (uploadAllowed) RefreshSpriteData(glyph.visual);
    if (font.makeOutline) {
      // Two more pixels on each side make room for the widened shape: a 10-pixel image gives w =
      // 12 and ow = 16.
      const int32_t ow = w + 4;
      const int32_t oh = h + 4;
      if (MakeWhiteSprite(glyph.visual_outline, ow, oh, GlyphName(character) + " outline")) {
        for (int32_t y = 0; y < oh; ++y) {
          for (int32_t x = 0; x < ow; ++x) {
            // Each outline pixel takes the strongest coverage in the 3 x 3 block around its
            // matching glyph pixel, which thickens the shape by one pixel all round. Outline (2,
            // 2) matches glyph (0, 0), so coverage at glyph x = 1 reaches outline x = 2 to 4.
            // Neighbours outside the glyph are skipped.
            uint8_t best = 0;
            for (int32_t dy = -1; dy <= 1; ++dy) {
              for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t sx = x - 2 + dx;
                const int32_t sy = y - 2 + dy;
                if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                best = std::max(best, glyph.visual.AlphaData[sy * w + sx]);
              }
            }
            glyph.visual_outline.AlphaData[y * ow + x] = best;
          }
        }
        if (uploadAllowed) RefreshSpriteData(glyph.visual_outline);
      }
    }
  }
  SDL_UnlockSurface(image);
  SDL_FreeSurface(image);
}

}  // namespace

// The glyph array is allocated once at full size and never grows, so references into it stay valid
// while slots are added.
TFont::TFont() : Character(new TFontGlyph[MaxFontGlyphs]) {}

TFont::~TFont() { FreeTTFFont(*this); }

// Must run before the first LoadTTFFont, because SDL_ttf cannot open a font until it is
// initialised.
void InitTTFEngine() { TTF_Init(); }

void EndTTFEngine() { TTF_Quit(); }

void LoadTTFFont(const std::string& fileName, int32_t pointSize, uint8_t red, uint8_t green, uint8_t blue,
                 int32_t referenceWidth, int32_t referenceHeight, int32_t kernelX, int32_t kernelY, bool bold,
                 bool italic, bool underline, bool outline, TFont& font) {
  const std::string path = pck_LoadFile(fileName, true);
  CacheGuard lock(font.CacheLock);
  // The old handle and glyphs go first, and the metrics are zeroed, so a font that fails to open
  // keeps nothing of its predecessor. FreeTTFFont takes the same lock again, which the recursive
  // mutex permits.
  FreeTTFFont(font);
  font.m_LineSkip = font.m_Ascent = font.m_FontHeight = font.TTFAscent = 0;
  font._CurrentCharHighlighted = false;
  font.ReferenceWidth = referenceWidth;
  font.ReferenceHeight = referenceHeight;
  font.kernel = kernelX;
  font.kernely = kernelY;
  font.TTFSize = pointSize;
  font.TTFFont = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pointSize);
  if (font.TTFFont != nullptr) {
    font.m_LineSkip = TTF_FontLineSkip(font.TTFFont);
    font.m_Ascent = TTF_FontAscent(font.TTFFont);
    font.m_FontHeight = TTF_FontHeight(font.TTFFont);
    TTF_SetFontStyle(font.TTFFont, (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0) |
                                       (underline ? TTF_STYLE_UNDERLINE : 0));
    font.TTFAscent = TTF_FontAscent(font.TTFFont) + 1;
  }
  font.isTTF = true;
  font.makeOutline = outline;
  // The highlight colour starts equal to the text colour, so SetFontHighlightColor has to be
  // called after loading, not before.
  font.FontR = font.FontHR = red;
  font.FontG = font.FontHG = green;
  font.FontB = font.FontHB = blue;
  if (!path.empty()) pck_EndFile(path);
}

void FreeTTFFont(TFont& font) {
  CacheGuard lock(font.CacheLock);
  try {
    // A font may be destroyed after EndTTFEngine, when its handle must no longer be passed to
    // SDL_ttf; the handle is then just dropped.
    if (font.TTFFont != nullptr && TTF_WasInit()) TTF_CloseFont(font.TTFFont);
    font.TTFFont = nullptr;
    for (int32_t i = 0; i < font.nbCharacters; ++i) FreeGlyph(font.Character[i]);
    font.nbCharacters = 0;
    font.isTTF = false;
    // Marks slot numbers obtained earlier as outdated: a holder that remembered the old value can
    // see that it must look its characters up again. Each load counts too, since it frees first.
    font.Generation.fetch_add(1);
  } catch (...) {
    // Freeing a font never fails for its caller.
  }
}

void SetFontColor(uint8_t red, uint8_t green, uint8_t blue, TFont& font) {
  font.FontR = red;
  font.FontG = green;
  font.FontB = blue;
}

void SetFontHighlightColor(uint8_t red, uint8_t green, uint8_t blue, TFont& font) {
  font.FontHR = red;
  font.FontHG = green;
  font.FontHB = blue;
}

void LoadCharIntoVRAM(int32_t slot, TFont& font) {
  CacheGuard lock(font.CacheLock);
  // Also filters out the -1 that getCharIndex returns for a full cache, so lines can pass their
  // slots unchecked.
  if (slot < 0 || slot >= font.nbCharacters) return;
  TFontGlyph& glyph = font.Character[slot];
  RefreshSpriteData(glyph.visual);
  if (font.makeOutline) RefreshSpriteData(glyph.visual_outline);
}

int32_t getCharIndex(uint16_t character, TFont& font, bool uploadAllowed) {
  CacheGuard lock(font.CacheLock);
  for (int32_t i = 0; i < font.nbCharacters; ++i) {
    TFontGlyph& glyph = font.Character[i];
    if (glyph.codeChar != character) continue;
    // A glyph made while uploading was not allowed is sent to video memory at its first lookup
    // that permits it, but not while a render target is active; the flag then stays set for a
    // later lookup.
    if (glyph.mustRefresh && uploadAllowed && !RenderTargetActive) {
      glyph.mustRefresh = false;
      RefreshSpriteData(glyph.visual);
      if (font.makeOutline) RefreshSpriteData(glyph.visual_outline);
    }
    return i;
  }
  if (font.nbCharacters >= MaxFontGlyphs) {
    // Evicting would invalidate slot numbers that lines and nodes keep, so a full cache
    // refuses the new character instead; it draws nothing.
    LogWarning("Glyph cache full, character not shown: " + std::to_string(character), "getCharIndex");
    return -1;
  }
  const int32_t slot = font.nbCharacters;
  TFontGlyph& glyph = font.Character[slot];
  RenderGlyph(character, font, glyph, uploadAllowed);
  glyph.codeChar = character;
  glyph.mustRefresh = !uploadAllowed;
  // The count rises only after the glyph is filled in. Slots are handed out in order, so the
  // search above needs to cover just the first nbCharacters entries.
  font.nbCharacters = slot + 1;
  return slot;
}

// --- TTextSceneNodeLine ------------------------------------------------------------------

TTextSceneNodeLine::TTextSceneNodeLine(const std::u16string& text, TFont& font, bool uploadAllowed) : m_Text(text) {
  SetText(font, uploadAllowed);
}

// Keeps m_CharIndex parallel to m_Text, one slot or -1 per character, highlight marks included.
// The measuring methods rely on this.
void TTextSceneNodeLine::SetText(TFont& font, bool uploadAllowed) {
  m_CharIndexLength = static_cast<int32_t>(m_Text.size());
  m_CharIndex.resize(m_Text.size());
  for (size_t i = 0; i < m_Text.size(); ++i) m_CharIndex[i] = getCharIndex(m_Text[i], font, uploadAllowed);
}

float TTextSceneNodeLine::GetTextWidth(const TFont& font, float scale) const {
  float width = 0;
  for (int32_t i = 0; i < m_CharIndexLength; ++i) {
    // Highlight marks and characters without a slot take no room. With advances 10 and 12, kernel
    // 1 and scale 2 the width is (11 + 13) x 2 = 48; the kernel is added after the last character
    // too.
    if (m_Text[i] == HighlightChar || m_CharIndex[i] < 0) continue;
    width += static_cast<float>(font.Character[m_CharIndex[i]].m_Advance + font.kernel) * scale;
  }
  return width;
}

// Gives the glyph's own left offset, scaled, not its distance from the start of the line. It can
// be negative when the glyph reaches left of its origin.
float TTextSceneNodeLine::GetCharStartX(int32_t position, const TFont& font, float scale) const {
  if (position < 0 || position >= m_CharIndexLength) return 0;
  if (m_Text[position] == HighlightChar || m_CharIndex[position] < 0) return 0;
  return static_cast<float>(font.Character[m_CharIndex[position]].m_MinX) * scale;
}

void TTextSceneNodeLine::LoadImageIntoVRAM(TFont& font) {
  for (int32_t slot : m_CharIndex) LoadCharIntoVRAM(slot, font);
}
