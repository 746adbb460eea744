// The close-ups as the sample shows them, in every language it offers: each close-up that
// carries a text (a note, a scarf, a page) built by its own code on the sample's pictures,
// fonts and label texts. Every text, as its node lays it out (font, wrap width, the label
// of the language) and as it is placed and turned, lies on its paper: the part of the
// picture it is written on that the picture's manifest line draws (the whole picture, or
// its part; the ellipse inside it for a disc or a note), no solid picture drawn after it
// covers it (only a light's rim may lie over it), every other picture drawn on its paper
// lies on that paper, and its font's colour reads on the paper's colour as the manifest
// draws it.
// And every close-up's picture lies on the screen, and a note's paper above the toolbar's
// strip, which covers the foot of the screen while the toolbar shows. A text that runs off
// its paper, a note cut by the screen's edge or hidden under the toolbar is what a player
// would see.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "content/content_world.h"
#include "frontend/layout_box.h"
#include "platform/localisation.h"
#include "platform/os/content_path.h"
#include "platform/os/utf16_reader.h"
#include "platform/render/sprite.h"
#include "platform/text/font_bank.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "vignettes/vignette.h"
#include "vignettes/vignette_manager.h"

namespace content_test::sample_closeup_layout_test {
namespace {

using layout_test::Box;
using layout_test::ManifestPictures;
using layout_test::OnScreen;

const std::filesystem::path kSample = std::filesystem::path(ENGINE_SOURCE_DIR) / "sample";

// The toolbar's strip: the close-ups' own catcher of the toolbar begins here, and the
// toolbar's picture covers the screen below it while it shows.
constexpr float kToolbarTop = 631.0f;

// The close-ups whose pictures carry a text, by their names.
const std::vector<std::string>& CloseUpsWithText() {
  static const std::vector<std::string> names = {
      "U1ScarfVignette", "LionMouth",     "AlcoveNote",     "FrankJournal",   "EPirateCardNote",
      "LBPopupNote",     "LBPopupNote2",  "LDeskNote",      "UndertakerNote", "ToadPosterNote",
      "CryptGateNote",   "U1Note",        "Beacon2Note",    "LBookcaseNote2"};
  return names;
}

// Close-ups without a text that still open over the scene as a framed picture.
const std::vector<std::string>& OtherFramedCloseUps() {
  static const std::vector<std::string> names = {"LionEye", "LBookBridgeNote", "LBookcaseNote", "TFFoyerNote",
                                                  "LCandleSolution"};
  return names;
}

// The picture a node shows, as its manifest line; null when it shows none of the manifests.
const placeholder_art::TArtLine* PictureOf(const TBaseSceneNode* node) {
  const auto* picture = dynamic_cast<const TSceneNode*>(node);
  if (picture == nullptr || picture->GetCurrentVisual() == nullptr) return nullptr;
  const TSprite* sprite = picture->GetCurrentVisual()->GetFrame();
  if (sprite == nullptr) return nullptr;
  const auto found = ManifestPictures().find(placeholder_art::NormalisedPath(sprite->m_Name));
  return found == ManifestPictures().end() ? nullptr : &found->second;
}

// The paper a text is written on: the nearest picture under it that a manifest draws as a
// surface (not a rim, a frame or a fading band), the text's parent or a picture drawn
// before it beside it; and the part of it that is drawn, in the picture's own pixels.
struct Paper {
  const TBaseSceneNode* node = nullptr;
  const placeholder_art::TArtLine* art = nullptr;
  Box part;
  bool oval = false;
};

const placeholder_art::TArtLine* SurfaceOf(const TBaseSceneNode* node) {
  const placeholder_art::TArtLine* art = PictureOf(node);
  if (art == nullptr) return nullptr;
  using placeholder_art::TShape;
  return art->shape == TShape::Ring || art->shape == TShape::Frame || art->shape == TShape::Alpha ? nullptr : art;
}

Paper PaperOf(const TBaseSceneNode* text) {
  const TBaseSceneNode* under = nullptr;
  const placeholder_art::TArtLine* art = nullptr;
  for (const TBaseSceneNode* node = text; node->Parent() != nullptr && art == nullptr; node = node->Parent()) {
    const std::vector<TBaseSceneNode*>& siblings = node->Parent()->Children();
    const auto self = std::find(siblings.begin(), siblings.end(), node);
    for (auto sibling = std::make_reverse_iterator(self); sibling != siblings.rend() && art == nullptr; ++sibling)
      if ((art = SurfaceOf(*sibling)) != nullptr) under = *sibling;
    if (art == nullptr && (art = SurfaceOf(node->Parent())) != nullptr) under = node->Parent();
  }
  if (art == nullptr) return {};
  Paper paper{under, art, {0, 0, static_cast<float>(art->width), static_cast<float>(art->height)},
              art->shape == placeholder_art::TShape::Disc || art->shape == placeholder_art::TShape::Note};
  if (art->partWidth > 0)
    paper.part = {static_cast<float>(art->partX), static_cast<float>(art->partY),
                  static_cast<float>(art->partX + art->partWidth), static_cast<float>(art->partY + art->partHeight)};
  return paper;
}

// Whether a point of the screen lies on the paper (a pixel's leeway at the rim).
bool OnPaper(const Paper& paper, const TVec3& screenPoint) {
  TMatrix toPicture = paper.node->WorldMatrix();
  toPicture.Invert();
  const TVec3 at = toPicture.Transform(screenPoint.m_X, screenPoint.m_Y, 0);
  const Box& p = paper.part;
  if (at.m_X < p.x0 - 1 || at.m_X > p.x1 + 1 || at.m_Y < p.y0 - 1 || at.m_Y > p.y1 + 1) return false;
  if (!paper.oval) return true;
  const float rx = (p.x1 - p.x0) / 2, ry = (p.y1 - p.y0) / 2;
  const float dx = (at.m_X - (p.x0 + rx)) / (rx + 1), dy = (at.m_Y - (p.y0 + ry)) / (ry + 1);
  return dx * dx + dy * dy <= 1.0f;
}

int32_t KindOf(const std::string& name) {
  return dynamic_cast<TVignetteManager*>(GameEngine->VignetteManager())->ConvertVignetteStringToType(name);
}

// The relative luminance of a colour, and the contrast of two (1 to 21): ink reads on
// paper from about 3.
float Luminance(uint8_t r, uint8_t g, uint8_t b) {
  const auto linear = [](uint8_t v) {
    const float c = v / 255.0f;
    return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * linear(r) + 0.7152f * linear(g) + 0.0722f * linear(b);
}

float Contrast(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

// The nodes of the tree in the order they are drawn: a node, then its children in order.
void DrawOrder(TBaseSceneNode* node, std::vector<TBaseSceneNode*>& nodes) {
  nodes.push_back(node);
  for (TBaseSceneNode* child : node->Children()) DrawOrder(child, nodes);
}

bool Shown(const TBaseSceneNode* node) {
  for (const TBaseSceneNode* n = node; n != nullptr; n = n->Parent())
    if (!n->Transform()->Visible() || std::fabs(n->Transform()->m_Alpha) < 0.05f) return false;
  return true;
}

// The part of a picture that its manifest line draws, on the screen.
Box DrawnBox(const TBaseSceneNode& node, const placeholder_art::TArtLine& art) {
  const float x = static_cast<float>(art.partX), y = static_cast<float>(art.partY);
  const float w = static_cast<float>(art.partWidth > 0 ? art.partWidth : art.width);
  const float h = static_cast<float>(art.partWidth > 0 ? art.partHeight : art.height);
  return OnScreen(node, x, y, x + w, y + h);
}

// The pictures of the close-ups in a world of their own, replaced by the sample's own
// files; the sample's label files and fonts of every language it offers.
class SampleCloseUpLayout : public ContentWorld {
 protected:
  SampleCloseUpLayout() {
    for (const char* area :
         {"chapter1_closeups", "chapter1_more", "closeups_one", "closeups_three", "closeups_four", "vignettes"})
      art.Manifest(area);
    art.Declare("data/Art/levels/shipwreck.jpg", 1024, 768);
    sounds = {"SFX_OpenVig"};
    screenSets = {{"SHIPWRECK", "data\\Shipwreck.level", "data\\Art\\levels\\shipwreck.jpg", {}, "SHIPWRECK", {}}};
    files["data/font/KozGoPro-Heavy.ttf"] = ReadWholeFile((kSample / "data/font/KozGoPro-Heavy.ttf").string());
    files["data_i18n/LabelFiles.ini"] = ReadWholeFile((kSample / "data_i18n/LabelFiles.ini").string());
    for (const std::string& language : Languages())
      for (const auto& entry : std::filesystem::recursive_directory_iterator(kSample / "data_i18n" / language)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && (entry.path().extension() == ".txt" || name == "FontSettings.ini"))
          files[std::filesystem::relative(entry.path(), kSample).generic_string()] = ReadWholeFile(entry.path().string());
      }
  }
  void SetUp() override {
    ContentWorld::SetUp();
    if (HasFatalFailure()) return;
    Enter("SHIPWRECK");
    const std::string content = ContentRoot();
    std::vector<std::pair<std::string, std::string>> found;  // sample file, content path
    SetContentRoot(kSample.string());
    for (const placeholder_art::TArtLine& line : art.Lines()) {
      bool exists = false;
      const std::string from = ResolveContentPath(line.path, &exists);
      if (exists) found.emplace_back(from, line.path);
    }
    SetContentRoot(content);
    for (const auto& [from, path] : found)
      std::filesystem::copy_file(from, placeholder_art::PlaceUnder(content, path),
                                 std::filesystem::copy_options::overwrite_existing);
    EXPECT_GE(found.size(), 40u) << "the close-ups' pictures were found in the sample";
  }
  void TearDown() override {
    UnInitializeLocalizationEngine();
    CurrentLanguageCode = "EN";
    ContentWorld::TearDown();
  }
  // The languages the sample offers (its Languages.ini).
  static std::vector<std::string> Languages() {
    std::vector<std::string> codes;
    const std::string ini = ReadWholeFile((kSample / "data_i18n/Languages.ini").string());
    for (size_t at = ini.find("Language="); at != std::string::npos; at = ini.find("Language=", at + 1)) {
      const size_t end = ini.find_first_of("\r\n", at);
      codes.push_back(ini.substr(at + 9, end == std::string::npos ? std::string::npos : end - at - 9));
    }
    return codes;
  }
  // The labels and fonts of the language, as a language switch loads them.
  void Speak(const std::string& language) {
    UnInitializeLocalizationEngine();
    CurrentLanguageCode = language;
    InitializeLocalizationEngine();
    DisposeFontBank();
    InitializeFontBank();
  }
  TVignette* OpenCloseUp(VignetteHost& host, const std::string& name) {
    TVignette* vignette = host.Get(name);
    if (vignette == nullptr) return nullptr;
    host.Open(name);
    ContentClock::Step(400);
    return vignette;
  }
};

TEST_F(SampleCloseUpLayout, EveryTextLiesOnItsPaperInEveryLanguage) {
  ASSERT_GE(Languages().size(), 2u) << "the sample's languages";
  for (const std::string& language : Languages()) {
    SCOPED_TRACE(language);
    Speak(language);
    int checked = 0;
    for (const std::string& name : CloseUpsWithText()) {
      SCOPED_TRACE(name);
      const int32_t kind = KindOf(name);
      VignetteHost host(kind);
      TVignette* vignette = OpenCloseUp(host, name);
      ASSERT_NE(vignette, nullptr);
      std::vector<TBaseSceneNode*> drawn;
      DrawOrder(vignette->m_VignetteRoot, drawn);
      std::vector<TTextSceneNode*> texts;
      for (TBaseSceneNode* node : drawn)
        if (auto* text = dynamic_cast<TTextSceneNode*>(node); text != nullptr && !text->m_Text.empty())
          texts.push_back(text);
      EXPECT_FALSE(texts.empty()) << "the close-up's text";
      for (TTextSceneNode* text : texts) {
        SCOPED_TRACE(text->Name());
        EXPECT_NE(text->m_Text, AnsiToWide(text->Name())) << "the sample's text, not its key";
        const Paper paper = PaperOf(text);
        ASSERT_NE(paper.art, nullptr) << "the text lies on a picture of the manifests";
        const Box block = layout_test::TextBlock(*text);
        for (const auto& [x, y] : {std::pair{block.x0, block.y0}, {block.x1, block.y0}, {block.x0, block.y1},
                                   {block.x1, block.y1}}) {
          const TVec3 at = text->WorldMatrix().Transform(x, y, 0);
          EXPECT_TRUE(OnPaper(paper, at))
              << "the corner (" << x << ", " << y << ") of the text \"" << WideToAnsi(text->m_Text) << "\" ("
              << text->LineCount() << " lines, " << text->GetTextWidth() << " wide) at (" << at.m_X << ", "
              << at.m_Y << ") is off its paper " << paper.art->path << " at "
              << OnScreen(*paper.node, paper.part.x0, paper.part.y0, paper.part.x1, paper.part.y1)
              << (paper.oval ? " (an ellipse)" : "");
          EXPECT_LE(at.m_Y, kToolbarTop) << "the text runs under the toolbar";
        }
        // The ink reads on the paper where the text's middle lies.
        const TVec3 middle = text->WorldMatrix().Transform((block.x0 + block.x1) / 2, (block.y0 + block.y1) / 2, 0);
        TMatrix toPaper = paper.node->WorldMatrix();
        toPaper.Invert();
        const TVec3 onPaper = toPaper.Transform(middle.m_X, middle.m_Y, 0);
        const placeholder_art::TPixel under = placeholder_art::PixelAt(
            *paper.art, "", placeholder_art::ColourFromPath(paper.art->path), static_cast<int>(onPaper.m_X),
            static_cast<int>(onPaper.m_Y));
        ASSERT_NE(text->m_Font, nullptr);
        const TFont& font = *text->m_Font;
        EXPECT_GE(Contrast(Luminance(font.FontR, font.FontG, font.FontB), Luminance(under.r, under.g, under.b)), 3.0f)
            << "the ink (" << int(font.FontR) << ", " << int(font.FontG) << ", " << int(font.FontB)
            << ") is faint on the paper's (" << int(under.r) << ", " << int(under.g) << ", " << int(under.b) << ")";
        // No picture drawn after the text covers it: only a light's rim (a ring) or a
        // frame's clear inside may lie over it; a fading band would still hide letters.
        const Box box = layout_test::TextBox(*text);
        for (auto after = std::find(drawn.begin(), drawn.end(), text) + 1; after != drawn.end(); ++after) {
          const placeholder_art::TArtLine* art = PictureOf(*after);
          if (art == nullptr || !Shown(*after) || art->shape == placeholder_art::TShape::Ring ||
              art->shape == placeholder_art::TShape::Frame)
            continue;
          EXPECT_FALSE(DrawnBox(**after, *art).Overlaps(box))
              << art->path << " at " << DrawnBox(**after, *art) << " covers the text at " << box;
        }
        // Every other picture laid on the paper (a puddle, a stain; not a light's rim, which
        // may shine past it) lies on the paper: a picture sticking out of a sheet is seen.
        for (const TBaseSceneNode* child : paper.node->Children()) {
          const placeholder_art::TArtLine* art = PictureOf(child);
          if (art == nullptr || !Shown(child) || art->shape == placeholder_art::TShape::Ring) continue;
          const Box part = DrawnBox(*child, *art);
          for (const auto& [x, y] : {std::pair{part.x0, part.y0}, {part.x1, part.y0}, {part.x0, part.y1},
                                     {part.x1, part.y1}})
            EXPECT_TRUE(OnPaper(paper, TVec3(x, y, 0)))
                << art->path << " at " << part << ": its corner (" << x << ", " << y << ") is off the paper "
                << paper.art->path;
        }
        ++checked;
      }
      host.Close(name);
      ContentClock::Step(500);
    }
    EXPECT_GE(checked, 16) << "the texts of the close-ups";
  }
}

// Each close-up's picture lies on the screen, and a note's (a close-up that opens over
// the scene to be read) above the toolbar, whose strip would hide its foot.
TEST_F(SampleCloseUpLayout, EveryCloseUpLiesOnTheScreenAndItsNoteAboveTheToolbar) {
  Speak("EN");
  std::vector<std::string> names = CloseUpsWithText();
  names.insert(names.end(), OtherFramedCloseUps().begin(), OtherFramedCloseUps().end());
  // A picture that reaches the screen's very edge looks cut off there.
  const Box screen{0, 0, 1024, 768}, aboveToolbar{0, 0, 1024, kToolbarTop};
  constexpr float kLeeway = 4.0f;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    VignetteHost host(KindOf(name));
    TVignette* vignette = OpenCloseUp(host, name);
    ASSERT_NE(vignette, nullptr);
    // Every picture of the close-up that a manifest draws, as drawn (its part).
    std::vector<const TBaseSceneNode*> stack{vignette->m_VignetteRoot};
    int pictures = 0;
    while (!stack.empty()) {
      const TBaseSceneNode* node = stack.back();
      stack.pop_back();
      for (const TBaseSceneNode* child : node->Children()) stack.push_back(child);
      const placeholder_art::TArtLine* art = PictureOf(node);
      if (art == nullptr || !node->Transform()->Visible()) continue;
      const Box drawn = DrawnBox(*node, *art);
      EXPECT_TRUE(drawn.Inside(screen, kLeeway)) << art->path << " at " << drawn << " is cut by the screen's edge";
      const bool note = std::find(OtherFramedCloseUps().begin(), OtherFramedCloseUps().end(), name) ==
                            OtherFramedCloseUps().end() ||
                        name.find("Note") != std::string::npos;
      if (note) {
        EXPECT_TRUE(drawn.Inside(aboveToolbar, kLeeway)) << art->path << " at " << drawn << " runs under the toolbar";
      }
      ++pictures;
    }
    EXPECT_GT(pictures, 0) << "the close-up's pictures";
    host.Close(name);
    ContentClock::Step(500);
  }
}

}  // namespace
}  // namespace content_test::sample_closeup_layout_test
