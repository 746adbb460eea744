#pragma once
// The node that shows text: a wide string laid out in lines in one font, justified about
// the node's position, optionally revealed character by character (a typewriter text)
// and optionally rendered once into a cached texture.
//
// The node works in the font's pixels in its own local space (x right, y down, the
// node's position at the origin); its world matrix places, scales and rotates the result.
// "§" starts a new line, "^" toggles the font's highlight colour; neither is shown.
//
// Text nodes are often built on the loading thread: construction lays the text out with
// uploads not allowed, and LoadImageIntoVRAM on the main thread uploads the glyphs.
//
// The layout keeps the font's glyph slots, which a reload of the font in place (a language
// change) empties: a node whose layout is older than its font's cache lays its text out
// again, with its last wrap width, in its next update (on the main thread, outside any
// render target, so the new glyphs are uploaded at once), or else before it draws or
// uploads.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene/nodes/base_scene_node.h"

struct TFont;
struct TFontGlyph;
class TSpriteWrp;
class TTextSceneNodeLine;

enum TTextSceneNodeJustification : uint8_t { TLeftJustify = 0, TCenterJustify = 1, TRightJustify = 2 };
enum TTextSceneNodeVerticleJustification : uint8_t {
  TVeritcleTopJustify = 0,
  TVeritcleCenterJustify = 1,
  TVeritcleBottomJustify = 2
};

class TTextSceneNode : public TBaseSceneNode {
 public:
  // A negative wrap width means no wrapping.
  TTextSceneNode(const std::u16string& text, TFont& font, float wrapWidth, TTextSceneNodeJustification justification,
                 TTextSceneNodeVerticleJustification verticalJustification, float scale, bool smoothed, bool modal);
  TTextSceneNode(const std::u16string& text, TFont* font, float wrapWidth, TTextSceneNodeJustification justification,
                 TTextSceneNodeVerticleJustification verticalJustification, float scale, bool smoothed, bool modal);
  ~TTextSceneNode() override;

  // The copy draws directly: the cached texture is not copied.
  std::unique_ptr<TBaseSceneNode> Clone() const override;
  void Update(TMatrixStack& stack, TCamera* camera, float frameTime) override;
  void Render(int32_t width, int32_t height, float alpha, float lightness, bool renderBoundingVolumes,
              bool smoothed, bool stencilPass, TMatrix* extraMatrix, bool toStencil, TCamera* camera) override;
  void UnloadImageFromVRAM() override;
  void LoadImageIntoVRAM() override;
  // Lays the text out again.
  virtual void SetText(const std::u16string& text, bool uploadsAllowed, float wrapWidth);

  // Lays the current text out again in the font, without wrapping.
  void SetFont(TFont* font);
  float GetTextWidth() const;
  float GetTextHeight() const;
  float GetTextBlockHeight() const;
  void SetUseRenderToTexture(bool use, bool uploadNow);
  void AddFrameBoundingVolume();

  int32_t LineCount() const { return static_cast<int32_t>(m_TextLines.size()); }
  const TTextSceneNodeLine& Line(int32_t index) const { return *m_TextLines[static_cast<size_t>(index)]; }

  std::u16string m_Text;
  int32_t m_TextLength = 0;
  TFont* m_Font = nullptr;  // not owned
  std::vector<std::unique_ptr<TTextSceneNodeLine>> m_TextLines;
  TTextSceneNodeJustification m_Justification = TLeftJustify;
  TTextSceneNodeVerticleJustification m_VerticleJustification = TVeritcleTopJustify;
  int32_t m_NumCharactersShown = 0;
  bool m_IsModal = false;
  bool m_UseRenderToTexture = false;
  std::unique_ptr<TSpriteWrp> m_TextRenderToTexture;
  bool m_IsTextureRenderedTo = false;
  bool m_RenderToTextureEveryFrame = false;

 protected:
  TTextSceneNode(const TTextSceneNode& source);

 private:
  void Init(const std::u16string& text, TFont* font, float wrapWidth, TTextSceneNodeJustification justification,
            TTextSceneNodeVerticleJustification verticalJustification, float scale, bool modal);
  void AddLine(const std::u16string& text, bool uploadsAllowed);
  // Lays the text out again when the font has been reloaded since the last layout.
  void RefreshStaleLayout(bool uploadsAllowed);
  // Width of the glyphs from..to (inclusive) in the current font at the x scale; "^" and
  // spaces take no room, as in the running measure of the layout.
  float MeasureRun(size_t from, size_t to) const;
  // Creates or resizes the cached texture for the current layout.
  void SizeTexture(bool upload);
  // Draws (glyph, x, y, highlighted) with x and y the glyph image's top left in the
  // node's pixels.
  using TGlyphDrawer = std::function<void(const TFontGlyph& glyph, float x, float y, bool highlighted)>;
  // y offset of the first line for the vertical justification: one line's height.
  float VerticalOrigin() const;
  // Walks the glyphs to draw, line by line from y, each line justified in an area of the
  // width (0: about x = 0) with its width at the scale; the typewriter and highlight
  // rules apply.
  void WalkGlyphs(float y, float lineScale, float areaWidth, const TGlyphDrawer& draw) const;
  void RenderDirect(int32_t width, int32_t height, float alpha, float lightness, bool smoothed,
                    TMatrix* extraMatrix);
  void RenderFromTexture(int32_t width, int32_t height, float alpha, float lightness, bool smoothed,
                         bool stencilPass, TMatrix* extraMatrix);

  float m_WrapWidth = -1.0f;        // of the last layout
  uint32_t m_LayoutGeneration = 0;  // the font's cache generation the layout was made in
};

// Measures of an 8-bit text laid out in a temporary node (left and top justified,
// scale 1): the widest line, and the block height.
float GetTextWidth(const std::string& text, TFont* font, float wrapWidth);
float GetTextHeight(const std::string& text, TFont* font, float wrapWidth);
