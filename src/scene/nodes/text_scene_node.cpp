#include "scene/nodes/text_scene_node.h"

#include <algorithm>
#include <cmath>

#include "core/game_globals.h"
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

TTextSceneNode::TTextSceneNode(const TTextSceneNode& source)
    : TBaseSceneNode(source),
      m_Text(source.m_Text),
      m_TextLength(source.m_TextLength),
      m_Font(source.m_Font),
      m_Justification(source.m_Justification),
      m_VerticleJustification(source.m_VerticleJustification),
      m_NumCharactersShown(source.m_NumCharactersShown),
      m_IsModal(source.m_IsModal),
      m_RenderToTextureEveryFrame(source.m_RenderToTextureEveryFrame) {
  for (const auto& line : source.m_TextLines) m_TextLines.emplace_back(line->Clone());
}

TTextSceneNode::~TTextSceneNode() = default;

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
  m_NumCharactersShown = modal ? 0 : m_TextLength;
}

TBaseSceneNode* TTextSceneNode::Clone() const {
  auto* copy = new TTextSceneNode(*this);
  copy->ChangeParent(nullptr);
  return copy;
}

void TTextSceneNode::AddLine(const std::u16string& text, bool uploadsAllowed) {
  m_TextLines.push_back(std::make_unique<TTextSceneNodeLine>(text, *m_Font, uploadsAllowed));
}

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

void TTextSceneNode::SetText(const std::u16string& text, bool uploadsAllowed, float wrapWidth) {
  m_Text = text;
  m_TextLength = static_cast<int32_t>(text.size());
  m_TextLines.clear();
  const size_t n = text.size();
  if (m_Font != nullptr) {
    size_t lineStart = 0;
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
        if (lastSpace > lineStart && width >= wrapWidth) {
          AddLine(text.substr(lineStart, lastSpace - lineStart), uploadsAllowed);
          lineStart = lastSpace + 1;
          width = MeasureRun(lineStart, i);
        }
      }
    }
  }
  if (m_UseRenderToTexture) SizeTexture(uploadsAllowed);
  m_IsTextureRenderedTo = false;
}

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

float TTextSceneNode::GetTextBlockHeight() const {
  if (m_Font == nullptr) return 0;
  return GetTextHeight() * static_cast<float>(m_TextLines.size()) -
         static_cast<float>(m_Font->kernely) * m_Transform->m_Scale.m_Y;
}

void TTextSceneNode::SizeTexture(bool upload) {
  const int32_t w = static_cast<int32_t>(std::trunc(GetTextWidth())) + 5;
  const int32_t h = std::max(0, static_cast<int32_t>(std::trunc(GetTextBlockHeight())));
  if (m_TextRenderToTexture == nullptr) {
    m_TextRenderToTexture = std::make_unique<TSpriteWrp>(w, h, true, true, upload);
  } else {
    m_TextRenderToTexture->SetDimensions(w, h, true, true, upload);
  }
}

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
  if (!AddBoundingVolume(box, 0)) delete box;
}

void TTextSceneNode::LoadImageIntoVRAM() {
  if (m_Font != nullptr) {
    for (const auto& line : m_TextLines) line->LoadImageIntoVRAM(*m_Font);
  }
  if (m_TextRenderToTexture != nullptr) m_TextRenderToTexture->LoadIntoVRAM();
  m_IsTextureRenderedTo = false;
  TBaseSceneNode::LoadImageIntoVRAM();
}

void TTextSceneNode::UnloadImageFromVRAM() {
  if (m_TextRenderToTexture != nullptr) m_TextRenderToTexture->UnloadFromVRAM();
  TBaseSceneNode::UnloadImageFromVRAM();
}

void TTextSceneNode::Render(int32_t width, int32_t height, float alpha, float lightness, bool renderBoundingVolumes,
                            bool smoothed, bool stencilPass, TMatrix* extraMatrix, bool toStencil, TCamera* camera) {
  if (!m_Transform->m_Visible || m_Text.empty()) return;
  const float a = alpha * m_Transform->m_Alpha;
  const float l = lightness * m_Transform->m_Lightness;
  const bool volumes = m_IsRenderingBoundingVolumes || renderBoundingVolumes;
  for (size_t i = 0; i < m_Children.size(); ++i) {
    m_Children[i]->Render(width, height, a, l, renderBoundingVolumes, smoothed, stencilPass, extraMatrix, toStencil,
                          camera);
  }
  if (volumes) RenderBoundingVolumes();
}

namespace {

float MeasureWith(const std::string& text, TFont* font, float wrapWidth, bool block) {
  std::u16string wide;
  for (unsigned char c : text) wide += static_cast<char16_t>(c);
  TTextSceneNode node(wide, font, wrapWidth, TLeftJustify, TVeritcleTopJustify, 1, true, false);
  return block ? node.GetTextBlockHeight() : node.GetTextWidth();
}

}  // namespace

float GetTextWidth(const std::string& text, TFont* font, float wrapWidth) {
  return MeasureWith(text, font, wrapWidth, false);
}

float GetTextHeight(const std::string& text, TFont* font, float wrapWidth) {
  return MeasureWith(text, font, wrapWidth, true);
}
