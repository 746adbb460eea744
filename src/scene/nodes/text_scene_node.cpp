/*
 * Lays a string out in lines of font glyphs and draws it, either glyph by glyph or through a
 * cached texture. Construction, SetFont and RefreshStaleLayout all go through SetText, which notes
 * the font's generation, cuts the text into lines and marks the cached texture out of date. The
 * text measures and the texture size are worked out from those lines, so they describe the last
 * layout. Render picks RenderDirect or RenderFromTexture, and both take their glyphs from
 * WalkGlyphs, which applies the justification, highlight and typewriter rules. The font is held by
 * plain pointer and has to outlive the node.
 */
#include "scene/nodes/text_scene_node.h"

#include <algorithm>
#include <cmath>

#include "platform/render/d3d9_setup.h"
#include "platform/render/renderer_restore.h"
#include "platform/render/cursor_gamma.h"
#include "platform/render/frame_draw.h"
#include "platform/render/render_state.h"
#include "platform/render/renderer.h"
#include <SDL.h>
#include "platform/sprite_wrappers.h"
#include "platform/text/fonts.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"

TTextSceneNode::TTextSceneNode(const std::u16string& text, TFont& font, float wrapWidth,
                               TTextSceneNodeJustification justification,
                               TTextSceneNodeVerticleJustification verticalJustification, float scale, bool smoothed,
                               bool modal)
    : TBaseSceneNode(smoothed) {
  Init(text, &font, wrapWidth, justification, verticalJustification, scale, modal);
}

TTextSceneNode::TTextSceneNode(const std::u16string& text, TFont* font, float wrapWidth,
                               TTextSceneNodeJustification justification,
                               TTextSceneNodeVerticleJustification verticalJustification, float scale, bool smoothed,
                               bool modal)
    : TBaseSceneNode(smoothed) {
  Init(text, font, wrapWidth, justification, verticalJustification, scale, modal);
}

// The lines are cloned together with the generation they were laid out in, so a copy of a stale
// layout is still recognised as stale. The render-to-texture members are left at their defaults;
// the font is shared with the source.
TTextSceneNode::TTextSceneNode(const TTextSceneNode& source)
    : TBaseSceneNode(source),
      m_Text(source.m_Text),
      m_TextLength(source.m_TextLength),
      m_Font(source.m_Font),
      m_Justification(source.m_Justification),
      m_VerticleJustification(source.m_VerticleJustification),
      m_NumCharactersShown(source.m_NumCharactersShown),
      m_IsModal(source.m_IsModal),
      m_RenderToTextureEveryFrame(source.m_RenderToTextureEveryFrame),
      m_WrapWidth(source.m_WrapWidth),
      m_LayoutGeneration(source.m_LayoutGeneration) {
  for (const auto& line : source.m_TextLines) m_TextLines.emplace_back(line->Clone());
}

TTextSceneNode::~TTextSceneNode() = default;

// The order matters: SetText lays nothing out without a font, measures wrapping at the x scale,
// and sizes a texture if the render-to-texture flag is set, so all of these are settled first. As
// this runs inside the constructor, the call reaches this class's SetText even when a derived
// class overrides it.
void TTextSceneNode::Init(const std::u16string& text, TFont* font, float wrapWidth,
                          TTextSceneNodeJustification justification,
                          TTextSceneNodeVerticleJustification verticalJustification, float scale, bool modal) {
  m_Font = font;
  m_Justification = justification;
  m_VerticleJustification = verticalJustification;
  m_IsModal = modal;
  m_UseRenderToTexture = false;
  m_IsTextureRenderedTo = false;
  m_RenderToTextureEveryFrame = false;
  m_Transform->m_Scale = TVec3(scale, scale, 1);
  SetText(text, false, wrapWidth);
  // Has to follow SetText, which sets m_TextLength. SetText leaves this count alone, so a later
  // text in a modal node keeps the count reached so far.
  m_NumCharactersShown = modal ? 0 : m_TextLength;
}

std::unique_ptr<TBaseSceneNode> TTextSceneNode::Clone() const {
  std::unique_ptr<TBaseSceneNode> copy(new TTextSceneNode(*this));
  copy->ChangeParent(nullptr);
  return copy;
}

// Needs a font, as the reference is taken without a check; SetText calls it only when there is
// one.
void TTextSceneNode::AddLine(const std::u16string& text, bool uploadsAllowed) {
  m_TextLines.push_back(std::make_unique<TTextSceneNodeLine>(text, *m_Font, uploadsAllowed));
}

// Reads m_Text, so SetText must have stored the new text before its wrapping loop calls this.
// Characters without a glyph slot add nothing.
float TTextSceneNode::MeasureRun(size_t from, size_t to) const {
  float width = 0;
  for (size_t k = from; k <= to && k < m_Text.size(); ++k) {
    const char16_t c = m_Text[k];
    if (c == HighlightChar || c == u' ') continue;
    const int32_t slot = getCharIndex(c, *m_Font, false);
    if (slot < 0) continue;
    width += static_cast<float>(GlyphAt(*m_Font, slot).m_Advance + m_Font->kernel) * m_Transform->m_Scale.m_X;
  }
  return width;
}

// Once SetText has recorded the current generation the test passes, so repeated calls cost one
// comparison. The text handed over is m_Text itself; the assignment in SetText is then a
// self-assignment, which leaves the string intact.
void TTextSceneNode::RefreshStaleLayout(bool uploadsAllowed) {
  if (m_Font == nullptr || m_Font->Generation.load() == m_LayoutGeneration) return;
  // Through the virtual SetText: a control that fits its box to the text fits it again.
  SetText(m_Text, uploadsAllowed, m_WrapWidth);
}

void TTextSceneNode::SetText(const std::u16string& text, bool uploadsAllowed, float wrapWidth) {
  // Taken before the slots: a reload meanwhile leaves the layout stale, not current.
  if (m_Font != nullptr) m_LayoutGeneration = m_Font->Generation.load();
  m_WrapWidth = wrapWidth;
  m_Text = text;
  m_TextLength = static_cast<int32_t>(text.size());
  m_TextLines.clear();
  const size_t n = text.size();
  if (m_Font != nullptr) {
    size_t lineStart = 0;
    // Here only "§" breaks a line: "ab§cd" gives "ab" and "cd". Two in a row leave an empty line
    // between them, but one at the very end adds no empty line after it, and an empty text has no
    // lines at all.
    if (wrapWidth < 0) {
      for (size_t i = 0; i < n; ++i) {
        if (text[i] == NewLineChar) {
          AddLine(text.substr(lineStart, i - lineStart), uploadsAllowed);
          lineStart = i + 1;
        } else if (i == n - 1) {
          AddLine(text.substr(lineStart), uploadsAllowed);
        }
      }
    } else {
      // lastSpace is the latest place where the line may be broken, and width is the measure from
      // lineStart up to the current character. Both start again after each "§".
      size_t lastSpace = lineStart;
      float width = 0;
      for (size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c == NewLineChar) {
          AddLine(text.substr(lineStart, i - lineStart), uploadsAllowed);
          lineStart = i + 1;
          lastSpace = lineStart;
          width = 0;
          continue;
        }
        if (i == n - 1) {
          // The last character never causes a break; a closing space included, so a
          // text that ends in a space keeps its last line.
          AddLine(text.substr(lineStart), uploadsAllowed);
          continue;
        }
        if (c == u' ') {
          lastSpace = i;
          continue;
        }
        if (c == HighlightChar) continue;
        const int32_t slot = getCharIndex(c, *m_Font, uploadsAllowed);
        if (slot >= 0) {
          width += static_cast<float>(GlyphAt(*m_Font, slot).m_Advance + m_Font->kernel) * m_Transform->m_Scale.m_X;
        }
        // The line is cut at the last space, not at the current character, so whole words move
        // down. With glyphs 10 wide and a wrap width of 30, "aa bb cc" reaches 30 at the first b:
        // "aa" is added, the next line starts at index 3 and its width is measured again as 10.
        // The result is "aa", "bb", "cc". A word with no space before it on its line runs past the
        // width, since lastSpace is not beyond lineStart.
        if (lastSpace > lineStart && width >= wrapWidth) {
          AddLine(text.substr(lineStart, lastSpace - lineStart), uploadsAllowed);
          // Exactly one character, the space, is dropped at a break, as with "§". WalkGlyphs
          // relies on this when it adds one position between lines.
          lineStart = lastSpace + 1;
          width = MeasureRun(lineStart, i);
        }
      }
    }
  }
  // Comes after the lines are rebuilt, because the texture size is measured from them.
  if (m_UseRenderToTexture) SizeTexture(uploadsAllowed);
  m_IsTextureRenderedTo = false;
}

// The wrap width of -1 is stored too, so a later refresh of a stale layout stays unwrapped. With a
// null font the old lines are cleared and nothing is laid out.
void TTextSceneNode::SetFont(TFont* font) {
  m_Font = font;
  SetText(m_Text, true, -1);
}

float TTextSceneNode::GetTextWidth() const {
  float width = 0;
  if (m_Font == nullptr) return 0;
  for (const auto& line : m_TextLines) width = std::max(width, line->GetTextWidth(*m_Font, m_Transform->m_Scale.m_X));
  return width;
}

float TTextSceneNode::GetTextHeight() const {
  if (m_Font == nullptr) return 0;
  return static_cast<float>(m_Font->m_FontHeight + m_Font->kernely) * m_Transform->m_Scale.m_Y;
}

// The extra line spacing lies between lines, so one kernely is taken off at the end. A font height
// of 20 with a kernely of 4 and three lines at scale 1 gives 24 * 3 - 4 = 68. With no lines and a
// positive kernely the result is negative, which SizeTexture raises to 0.
float TTextSceneNode::GetTextBlockHeight() const {
  if (m_Font == nullptr) return 0;
  return GetTextHeight() * static_cast<float>(m_TextLines.size()) -
         static_cast<float>(m_Font->kernely) * m_Transform->m_Scale.m_Y;
}

void TTextSceneNode::SizeTexture(bool upload) {
  // The added columns also make up for the fraction cut off by trunc: a width of 100.7 becomes
  // 105.
  const int32_t w = static_cast<int32_t>(std::trunc(GetTextWidth())) + 5;
  const int32_t h = std::max(0, static_cast<int32_t>(std::trunc(GetTextBlockHeight())));
  if (m_TextRenderToTexture == nullptr) {
    m_TextRenderToTexture = std::make_unique<TSpriteWrp>(w, h, true, true, upload);
  } else {
    m_TextRenderToTexture->SetDimensions(w, h, true, true, upload);
  }
}

// Switching on sizes the texture but draws nothing into it; the next Render does that. Switching
// off frees the texture.
void TTextSceneNode::SetUseRenderToTexture(bool use, bool uploadNow) {
  // The work-around draws text directly, always.
  if (IntelGMAWorkaround) return;
  m_UseRenderToTexture = use;
  if (use) {
    SizeTexture(uploadNow);
  } else {
    m_TextRenderToTexture.reset();
  }
  m_IsTextureRenderedTo = false;
}

// The box is a snapshot of the present layout: SetText in this class does not resize it. For a
// text 100 wide and 40 high, centring both ways gives x from -50 to 50 and y from -20 to 20.
void TTextSceneNode::AddFrameBoundingVolume() {
  const float w = GetTextWidth();
  const float h = GetTextBlockHeight();
  float x0 = 0, x1 = w, y0 = 0, y1 = h;
  if (m_Justification == TCenterJustify) {
    x0 = -w / 2;
    x1 = w / 2;
  } else if (m_Justification == TRightJustify) {
    x0 = -w;
    x1 = 0;
  }
  if (m_VerticleJustification == TVeritcleCenterJustify) {
    y0 = -h / 2;
    y1 = h / 2;
  } else if (m_VerticleJustification == TVeritcleBottomJustify) {
    y0 = -h;
    y1 = 0;
  }
  auto* box = new TBoundingBox(TVec3(x0, y0, 0), TVec3(x1, y1, 0), "");
  // A refused box is still owned here and has to be deleted; an accepted one must not be.
  if (!AddBoundingVolume(box, 0)) delete box;
}

void TTextSceneNode::LoadImageIntoVRAM() {
  // Must come before the uploads, so that the lines refer to glyph slots of the font's present
  // cache.
  RefreshStaleLayout(true);
  if (m_Font != nullptr) {
    for (const auto& line : m_TextLines) line->LoadImageIntoVRAM(*m_Font);
  }
  if (m_TextRenderToTexture != nullptr) m_TextRenderToTexture->LoadIntoVRAM();
  m_IsTextureRenderedTo = false;
  TBaseSceneNode::LoadImageIntoVRAM();
}

// Only the cached texture is released at this level. The glyph images sit in the font, which other
// nodes may be using.
void TTextSceneNode::UnloadImageFromVRAM() {
  if (m_TextRenderToTexture != nullptr) m_TextRenderToTexture->UnloadFromVRAM();
  TBaseSceneNode::UnloadImageFromVRAM();
}

namespace {

// Corners run top left, top right, bottom right, bottom left, the same order as the arrays built
// in RenderFromTexture.
const float kQuad[8] = {0, 0, 1, 0, 1, 1, 0, 1};
const float kUVs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
const float kDepths[4] = {1, 1, 1, 1};
const float kNormals[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};

}  // namespace

void TTextSceneNode::Update(TMatrixStack& stack, TCamera* camera, float frameTime) {
  RefreshStaleLayout(true);
  TBaseSceneNode::Update(stack, camera, frameTime);
}

void TTextSceneNode::Render(int32_t width, int32_t height, float alpha, float lightness, bool renderBoundingVolumes,
                            bool smoothed, bool stencilPass, TMatrix* extraMatrix, bool toStencil, TCamera* camera) {
  // An empty text returns here as well, so the children of such a node are not drawn either. A
  // missing font skips only the text.
  if (!m_Transform->m_Visible || m_Text.empty()) return;
  // Not updated since the font's reload: inside another node's render target the glyphs
  // are made in memory only, and uploaded by the next lookup or upload outside one.
  RefreshStaleLayout(!RenderTargetActive);
  const float a = alpha * m_Transform->m_Alpha;
  const float l = lightness * m_Transform->m_Lightness;
  const bool volumes = m_IsRenderingBoundingVolumes || renderBoundingVolumes;
  if (m_Font != nullptr) {
    if (m_UseRenderToTexture && m_TextRenderToTexture != nullptr) {
      RenderFromTexture(width, height, a, l, m_Smoothed || smoothed, stencilPass, extraMatrix);
    } else {
      RenderDirect(width, height, a, l, m_Smoothed || smoothed, extraMatrix);
    }
  }
  // Children come after the text and inherit its combined alpha and lightness. The smoothing and
  // bounding volume flags are passed on as received, without this node's own settings.
  for (size_t i = 0; i < m_Children.size(); ++i) {
    m_Children[i]->Render(width, height, a, l, renderBoundingVolumes, smoothed, stencilPass, extraMatrix, toStencil,
                          camera);
  }
  if (volumes) RenderBoundingVolumes();
}

float TTextSceneNode::VerticalOrigin() const {
  if (m_VerticleJustification == TVeritcleCenterJustify) return -GetTextHeight() / 2;
  if (m_VerticleJustification == TVeritcleBottomJustify) return -GetTextHeight();
  return 0;
}

// Needs a font. The highlight state is kept across lines: in "a^b§c^d" the b and c are
// highlighted, and d, at position 7, is not.
void TTextSceneNode::WalkGlyphs(float y, float lineScale, float areaWidth, const TGlyphDrawer& draw) const {
  // Positions count from 1 over the whole text; the "§" or the space between two lines
  // is one position of its own.
  int32_t position = 1;
  bool highlighted = false;
  for (const auto& line : m_TextLines) {
    const float lineWidth = line->GetTextWidth(*m_Font, lineScale);
    float x = 0;
    if (m_Justification == TCenterJustify) x = (areaWidth - lineWidth) / 2;
    if (m_Justification == TRightJustify) x = areaWidth - lineWidth;
    for (int32_t i = 0; i < line->m_CharIndexLength; ++i, ++position) {
      // The count is exclusive: 4 shows positions 1 to 3, and 0 or 1 shows nothing. Highlight
      // marks and characters without a glyph use up positions too.
      if (m_IsModal && position >= m_NumCharactersShown) return;
      if (line->m_Text[i] == HighlightChar) {
        highlighted = !highlighted;
        continue;
      }
      const int32_t slot = line->GetCharIndex(i);
      if (slot < 0) continue;
      const TFontGlyph& glyph = GlyphAt(*m_Font, slot);
      // Moves from the pen position to the image's corner. With an ascent of 20, a glyph whose
      // m_MaxY is 15 starts 5 pixels below the top of the line, so that all glyphs share one
      // baseline.
      draw(glyph, x + static_cast<float>(glyph.m_MinX), y + static_cast<float>(m_Font->m_Ascent - glyph.m_MaxY),
           highlighted);
      x += static_cast<float>(glyph.m_Advance + m_Font->kernel);
    }
    ++position;
    y += static_cast<float>(m_Font->m_FontHeight + m_Font->kernely);
  }
}

void TTextSceneNode::RenderDirect(int32_t width, int32_t height, float alpha, float lightness, bool smoothed,
                                  TMatrix* extraMatrix) {
  const TTransform& t = *m_Transform;
  const TFont& font = *m_Font;
  // The lines are justified about x = 0: an area of width 0.
  WalkGlyphs(VerticalOrigin(), t.m_Scale.m_X, 0, [&](const TFontGlyph& glyph, float x, float y, bool highlighted) {
    TMatrix matrix = TMatrix::CreateTranslationMatrix(x, y, 0).Multiply(m_WorldMatrix);
    matrix.Translate(t.m_Anchor);
    if (extraMatrix != nullptr) matrix.Multiply(*extraMatrix);
    // The font colour is already in 0 to 255, so the tint acts as a plain factor: 200 at a tint of
    // 0.5 gives 100. The product has to stay below 256, as converting a larger float to uint8_t is
    // undefined.
    const auto red = static_cast<uint8_t>((highlighted ? font.FontHR : font.FontR) * t.m_Red);
    const auto green = static_cast<uint8_t>((highlighted ? font.FontHG : font.FontG) * t.m_Green);
    const auto blue = static_cast<uint8_t>((highlighted ? font.FontHB : font.FontB) * t.m_Blue);
    RenderSprite(red, green, blue, lightness, alpha, smoothed, width, height, matrix,
                 const_cast<TSprite*>(&glyph.visual), kQuad, nullptr, kUVs, kDepths, kNormals, false, false);
  });
}

void TTextSceneNode::RenderFromTexture(int32_t width, int32_t height, float alpha, float lightness, bool smoothed,
                                       bool stencilPass, TMatrix* extraMatrix) {
  TSprite* texture = m_TextRenderToTexture->GetSprite();
  const TFont& font = *m_Font;
  if (RendererRestored) m_IsTextureRenderedTo = false;
  // The typewriter cut-off is baked into the texture, so a change of m_NumCharactersShown shows
  // only after a redraw, for which m_RenderToTextureEveryFrame can be set.
  if (!m_IsTextureRenderedTo || m_RenderToTextureEveryFrame) {
    m_IsTextureRenderedTo = true;
    SetRenderTarget(*texture, false, true);
    // Cleared to the font colour at zero alpha, so that soft glyph edges blend towards that colour
    // and not towards a dark fringe.
    ClearScreen(font.FontR / 255.0f, font.FontG / 255.0f, font.FontB / 255.0f, 0);
    const bool stencilAllows = m_StencilRenderType == 0 || (m_StencilRenderType == 1 && !stencilPass) ||
                               (m_StencilRenderType == 2 && stencilPass);
    if (stencilAllows) {
      const float textureWidth = static_cast<float>(texture->Width);
      const float textureHeight = static_cast<float>(texture->Height);
      const int32_t screenWidth = ScreenSurface != nullptr ? ScreenSurface->w : ScreenWidth;
      const int32_t screenHeight = ScreenSurface != nullptr ? ScreenSurface->h : ScreenHeight;
      const bool workaround = IntelGMAWorkaround;
      // Glyphs are placed from the texture's own top left at scale 1, without the world matrix,
      // which is applied when the finished texture is drawn.
      WalkGlyphs(0, 1, textureWidth, [&](const TFontGlyph& glyph, float x, float y, bool highlighted) {
        TMatrix matrix = TMatrix::CreateTranslationMatrix(x, y, 0);
        int32_t targetWidth = texture->Width;
        int32_t targetHeight = texture->Height;
        if (workaround && screenWidth > 0 && screenHeight > 0) {
          matrix.Translate(0, static_cast<float>(screenHeight) - textureHeight, 0);
          // Stretch mode uses the height ratio on both axes, which keeps the glyphs' proportions;
          // otherwise each axis has its own ratio.
          if (GetStretchMode()) {
            const float k = static_cast<float>(height) / static_cast<float>(screenHeight);
            matrix.Scale(k, k, 1);
          } else {
            matrix.Scale(static_cast<float>(width) / static_cast<float>(screenWidth),
                         static_cast<float>(height) / static_cast<float>(screenHeight), 1);
          }
          targetWidth = width;
          targetHeight = height;
        }
        const uint8_t red = highlighted ? font.FontHR : font.FontR;
        const uint8_t green = highlighted ? font.FontHG : font.FontG;
        const uint8_t blue = highlighted ? font.FontHB : font.FontB;
        // Each glyph is laid over itself once more; under ordinary alpha blending this makes its
        // soft edges more solid than a single pass would.
        for (int pass = 0; pass < 2; ++pass) {
          // Lightness and alpha are 1 and the tint is left out here, because the final draw
          // applies them and they would otherwise count twice.
          RenderSprite(red, green, blue, 1, 1, true, targetWidth, targetHeight, matrix,
                       const_cast<TSprite*>(&glyph.visual), kQuad, nullptr, kUVs, kDepths, kNormals, false, false);
        }
      });
    }
    // Ends the redirection before the texture is drawn below: Direct3D 9 does not allow reading a
    // texture while it is the render target.
    StopRenderTarget(true);
  }
  const TTransform& t = *m_Transform;
  float x = 0;
  if (m_Justification == TCenterJustify) x = -static_cast<float>(texture->Width) / 2;
  if (m_Justification == TRightJustify) x = -static_cast<float>(texture->Width);
  TMatrix matrix = TMatrix::CreateTranslationMatrix(x, VerticalOrigin(), 0).Multiply(m_WorldMatrix);
  if (extraMatrix != nullptr) matrix.Multiply(*extraMatrix);
  const float corners[8] = {t.m_TopLeftPoint.m_X,     t.m_TopLeftPoint.m_Y,     t.m_TopRightPoint.m_X,
                            t.m_TopRightPoint.m_Y,    t.m_BottomRightPoint.m_X, t.m_BottomRightPoint.m_Y,
                            t.m_BottomLeftPoint.m_X,  t.m_BottomLeftPoint.m_Y};
  const float uvs[8] = {t.m_TopLeftUV.m_X,     t.m_TopLeftUV.m_Y,     t.m_TopRightUV.m_X,   t.m_TopRightUV.m_Y,
                        t.m_BottomRightUV.m_X, t.m_BottomRightUV.m_Y, t.m_BottomLeftUV.m_X, t.m_BottomLeftUV.m_Y};
  // Only the tint is passed, as the font colour is already in the texture's pixels.
  RenderSprite(static_cast<uint8_t>(t.m_Red * 255), static_cast<uint8_t>(t.m_Green * 255),
               static_cast<uint8_t>(t.m_Blue * 255), lightness, alpha, smoothed, width, height, matrix, texture,
               corners, &m_UVMatrix, uvs, kDepths, kNormals, false, false);
}

namespace {

float MeasureWith(const std::string& text, TFont* font, float wrapWidth, bool block) {
  std::u16string wide;
  // Each byte becomes one character, so the text is read as Latin-1 and not as UTF-8. The unsigned
  // type matters: 0xE9 stays U+00E9, where a signed char would extend to 0xFFE9.
  for (unsigned char c : text) wide += static_cast<char16_t>(c);
  TTextSceneNode node(wide, font, wrapWidth, TLeftJustify, TVeritcleTopJustify, 1, true, false);
  return block ? node.GetTextBlockHeight() : node.GetTextWidth();
}

}  // namespace

float GetTextWidth(const std::string& text, TFont* font, float wrapWidth) {
  return MeasureWith(text, font, wrapWidth, false);
}

// Returns the height of the whole block, unlike the node's method of the same name, which gives
// one line's height.
float GetTextHeight(const std::string& text, TFont* font, float wrapWidth) {
  return MeasureWith(text, font, wrapWidth, true);
}
