// The text node's layout: "§" line breaks, wrapping at the last space, measures,
// typewriter start, copies, the hit box around the text, and a new layout once its font
// is loaded again in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>

#include "../test_support.h"
#include "platform/os/content_path.h"
#include "platform/text/fonts.h"
#include "scene/collision/bounding_hierarchy.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/transform.h"

namespace {

using Lines = std::vector<std::u16string>;

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class TextNodeLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    InitTTFEngine();
    std::filesystem::create_directories(dir / "data/font");
    std::filesystem::copy_file(kDejaVu, dir / "data/font/DejaVuSans.ttf");
    SetContentRoot(dir.path());
    LoadTTFFont("data\\font\\DejaVuSans.ttf", 24, 255, 255, 255, 1024, 768, 1, 4, false, false, false, false, font);
    ASSERT_NE(font.TTFFont, nullptr);
  }
  void TearDown() override {
    FreeTTFFont(font);
    SetContentRoot("");
    EndTTFEngine();
  }
  float Advance(char16_t c) {
    return static_cast<float>(font.Character[getCharIndex(c, font, false)].m_Advance + font.kernel);
  }
  std::vector<std::u16string> LinesOf(const TTextSceneNode& node) {
    std::vector<std::u16string> lines;
    for (int32_t i = 0; i < node.LineCount(); ++i) lines.push_back(node.Line(i).m_Text);
    return lines;
  }
  TTextSceneNode* Make(const std::u16string& text, float wrap, float scale = 1, bool modal = false) {
    return new TTextSceneNode(text, font, wrap, TLeftJustify, TVeritcleTopJustify, scale, true, modal);
  }

  TempDir dir;
  TFont font;
};

TEST_F(TextNodeLayout, LineBreaksWithoutWrapping) {
  const struct {
    std::u16string text;
    Lines lines;
  } cases[] = {
      {u"A\u00A7B", {u"A", u"B"}},
      {u"A\u00A7", {u"A"}},
      {u"", {}},
      {u"A\u00A7\u00A7B", {u"A", u"", u"B"}},
      {u"\u00A7A", {u"", u"A"}},
      {u"one two three", {u"one two three"}},
      {u"x^y^", {u"x^y^"}},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TTextSceneNode> node(Make(c.text, -1));
    EXPECT_EQ(LinesOf(*node), c.lines);
    EXPECT_EQ(node->m_TextLength, static_cast<int32_t>(c.text.size()));
  }
}

TEST_F(TextNodeLayout, WrapBreaksAtTheLastSpaceWhichStandsOnNeitherLine) {
  // "aaa" fills the box once the first "b" is added: the break falls at the space.
  const float fill = 3 * Advance(u'a') + Advance(u'b');
  std::unique_ptr<TTextSceneNode> node(Make(u"aaa bbb", fill));
  EXPECT_EQ(LinesOf(*node), (Lines{u"aaa", u"bbb"}));
  // Just wider than that, the text stays on one line.
  node->SetText(u"aaa bb", false, fill + 0.5f);
  EXPECT_EQ(LinesOf(*node), (Lines{u"aaa bb"}));
  // Several spaces: the last one before the overflowing character.
  node->SetText(u"a a a bbbbbb cc", false, 5 * Advance(u'a'));
  EXPECT_EQ(LinesOf(*node), (Lines{u"a a a", u"bbbbbb", u"cc"}));
  // A word wider than the box stays whole; the break comes at the first space after it.
  node->SetText(u"aaaaaaaa bb", false, 2 * Advance(u'a'));
  EXPECT_EQ(LinesOf(*node), (Lines{u"aaaaaaaa", u"bb"}));
  // "§" still breaks, and restarts the measure.
  node->SetText(u"aa\u00A7aa aa", false, 4 * Advance(u'a'));
  EXPECT_EQ(LinesOf(*node), (Lines{u"aa", u"aa aa"}));
  // Highlight marks take no room.
  node->SetText(u"^a^a^a^ bb", false, 3 * Advance(u'a') + Advance(u'b') + 0.5f);
  EXPECT_EQ(LinesOf(*node), (Lines{u"^a^a^a^ bb"}));
  // The last character never breaks, and a closing space keeps the last line.
  node->SetText(u"aaa b", false, 1);
  EXPECT_EQ(LinesOf(*node), (Lines{u"aaa b"}));
  node->SetText(u"ab ", false, 1000);
  EXPECT_EQ(LinesOf(*node), (Lines{u"ab "}));
  // The measure uses the node's scale.
  std::unique_ptr<TTextSceneNode> scaled(Make(u"aaa bbb", (3 * Advance(u'a') + 2 * Advance(u'b')) / 2 + 0.1f, 0.5f));
  EXPECT_EQ(LinesOf(*scaled), (Lines{u"aaa bbb"}));
  std::unique_ptr<TTextSceneNode> doubled(Make(u"aaa bbb", fill + 0.5f, 2));
  EXPECT_EQ(LinesOf(*doubled), (Lines{u"aaa", u"bbb"}));
}

TEST_F(TextNodeLayout, MeasuresAndTypewriterStart) {
  std::unique_ptr<TTextSceneNode> node(Make(u"ab\u00A7a^b^c", -1, 2));
  EXPECT_FLOAT_EQ(node->GetTextWidth(), (Advance(u'a') + Advance(u'b') + Advance(u'c')) * 2);
  EXPECT_FLOAT_EQ(node->GetTextHeight(), (font.m_FontHeight + 4) * 2.0f);
  EXPECT_FLOAT_EQ(node->GetTextBlockHeight(), (font.m_FontHeight + 4) * 2.0f * 2 - 4 * 2.0f);
  EXPECT_FLOAT_EQ(node->Transform()->Scale().m_X, 2);
  EXPECT_EQ(node->m_NumCharactersShown, node->m_TextLength);
  std::unique_ptr<TTextSceneNode> modal(Make(u"abc", -1, 1, true));
  EXPECT_EQ(modal->m_NumCharactersShown, 0);
  // Without lines: width 0, block height minus the line spacing.
  std::unique_ptr<TTextSceneNode> empty(Make(u"", -1));
  EXPECT_FLOAT_EQ(empty->GetTextWidth(), 0);
  EXPECT_FLOAT_EQ(empty->GetTextBlockHeight(), -4);
  // The unit's measures equal a node's.
  std::unique_ptr<TTextSceneNode> same(Make(u"aaa bbb", 3 * Advance(u'a') + Advance(u'b')));
  EXPECT_FLOAT_EQ(GetTextWidth("aaa bbb", &font, 3 * Advance(u'a') + Advance(u'b')), same->GetTextWidth());
  EXPECT_FLOAT_EQ(GetTextHeight("aaa bbb", &font, 3 * Advance(u'a') + Advance(u'b')), same->GetTextBlockHeight());
  EXPECT_FLOAT_EQ(GetTextHeight("a\xA7" "b", &font, -1), (font.m_FontHeight + 4) * 2.0f - 4);
}

TEST_F(TextNodeLayout, SetFontLaysOutAgainWithoutWrapping) {
  const float fill = 3 * Advance(u'a') + Advance(u'b');
  std::unique_ptr<TTextSceneNode> node(Make(u"aaa bbb", fill));
  ASSERT_EQ(node->LineCount(), 2);
  node->SetFont(&font);
  EXPECT_EQ(LinesOf(*node), (Lines{u"aaa bbb"}));
}

TEST_F(TextNodeLayout, CloneSharesTheFontAndCopiesTheLines) {
  TBaseSceneNode parent;
  auto* node = Make(u"one\u00A7two", -1, 1, true);
  parent.AddChild(node, true);
  node->m_NumCharactersShown = 3;
  node->m_RenderToTextureEveryFrame = true;
  node->m_UseRenderToTexture = true;
  std::unique_ptr<TBaseSceneNode> copy(node->Clone());
  auto* text = dynamic_cast<TTextSceneNode*>(copy.get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetParent(), nullptr);
  EXPECT_EQ(text->m_Font, &font);
  EXPECT_EQ(LinesOf(*text), (Lines{u"one", u"two"}));
  EXPECT_NE(&text->Line(0), &node->Line(0));
  EXPECT_EQ(text->m_NumCharactersShown, 3);
  EXPECT_TRUE(text->m_IsModal);
  EXPECT_TRUE(text->m_RenderToTextureEveryFrame);
  EXPECT_FALSE(text->m_UseRenderToTexture);
  EXPECT_EQ(text->m_TextRenderToTexture, nullptr);
}

TEST_F(TextNodeLayout, HitBoxFollowsTheJustification) {
  const struct {
    TTextSceneNodeJustification h;
    TTextSceneNodeVerticleJustification v;
    float x0, y0;  // in units of the width and the block height
  } cases[] = {
      {TLeftJustify, TVeritcleTopJustify, 0, 0},
      {TCenterJustify, TVeritcleCenterJustify, -0.5f, -0.5f},
      {TRightJustify, TVeritcleBottomJustify, -1, -1},
  };
  for (const auto& c : cases) {
    TTextSceneNode node(u"ab\u00A7c", font, -1, c.h, c.v, 1, true, false);
    node.AddFrameBoundingVolume();
    const float w = node.GetTextWidth(), h = node.GetTextBlockHeight();
    ASSERT_EQ(node.GetBoundingHierarchies()->size(), 1u);
    auto* box = static_cast<TBoundingBox*>((*node.GetBoundingHierarchies())[0]->BoundingVolumes()[0]);
    EXPECT_FLOAT_EQ(box->m_Min.m_X, c.x0 * w);
    EXPECT_FLOAT_EQ(box->m_Max.m_X, c.x0 * w + w);
    EXPECT_FLOAT_EQ(box->m_Min.m_Y, c.y0 * h);
    EXPECT_FLOAT_EQ(box->m_Max.m_Y, c.y0 * h + h);
  }
}

TEST_F(TextNodeLayout, ConstructionDefersUploadsAndLoadImageUploads) {
  std::unique_ptr<TTextSceneNode> node(Make(u"Qz", -1));
  const int32_t slot = node->Line(0).GetCharIndex(0);
  EXPECT_TRUE(font.Character[slot].mustRefresh);
  // Looked up again with uploads allowed (as drawing does), the mark goes.
  getCharIndex(u'Q', font, true);
  EXPECT_FALSE(font.Character[slot].mustRefresh);
}

TEST_F(TextNodeLayout, AFontLoadedAgainInPlaceIsLaidOutAgainBeforeUseWithTheSameWrapWidth) {
  // At 24 points "aa bb" fills the width; at 48 points each word needs a line of its own.
  const float wrap = 2 * Advance(u'a') + 2 * Advance(u'b') + 1;
  const std::function<void(TTextSceneNode&)> refreshes[] = {
      [](TTextSceneNode& node) {
        TMatrix base;
        TMatrixStack stack{&base};
        node.Update(stack, nullptr, 10);
      },
      [](TTextSceneNode& node) { node.LoadImageIntoVRAM(); },
  };
  for (size_t i = 0; i < std::size(refreshes); ++i) {
    LoadTTFFont("data\\font\\DejaVuSans.ttf", 24, 255, 255, 255, 1024, 768, 1, 4, false, false, false, false, font);
    std::unique_ptr<TTextSceneNode> node(Make(u"aa bb cc", wrap));
    ASSERT_EQ(LinesOf(*node), (Lines{u"aa bb", u"cc"})) << i;
    LoadTTFFont("data\\font\\DejaVuSans.ttf", 48, 255, 255, 255, 1024, 768, 1, 4, false, false, false, false, font);
    // Another character takes the emptied cache's first slots, where the old layout's
    // slot numbers now point.
    getCharIndex(u'z', font, false);
    getCharIndex(u'y', font, false);
    refreshes[i](*node);
    std::unique_ptr<TTextSceneNode> fresh(Make(u"aa bb cc", wrap));
    EXPECT_EQ(LinesOf(*node), (Lines{u"aa", u"bb", u"cc"})) << i;
    EXPECT_FLOAT_EQ(node->GetTextWidth(), fresh->GetTextWidth()) << i;
    for (int32_t line = 0; line < node->LineCount(); ++line)
      for (int32_t k = 0; k < node->Line(line).m_CharIndexLength; ++k)
        EXPECT_EQ(GlyphAt(font, node->Line(line).GetCharIndex(k)).codeChar, node->Line(line).m_Text[k]) << i;
  }
}

}  // namespace
