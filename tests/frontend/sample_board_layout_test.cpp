// The toolbar's task board as the sample draws it: the board's texts (the "Objective"
// heading, each task text the sample has and each of its hints) are placed by the board's
// own code on the toolbar's picture, and every one of them lies on the board's slate,
// clear of its frame and of the picture's clear top, and clear of the other texts that
// show with it (the heading and the task, the toolbar's own "Hint" word). A text written
// across the slate's edge is what a player would see.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "layout_box.h"
#include "menu_world.h"
#include "platform/os/utf16_reader.h"
#include "platform/render/image_file.h"
#include "scene/nodes/text_scene_node.h"
#include "services/check_list.h"
#include "services/ui_bar.h"

namespace sample_board_layout_test {
namespace {

using menu_test::MenuClock;
using menu_test::MenuWorld;

const std::filesystem::path kSample = std::filesystem::path(ENGINE_SOURCE_DIR) / "sample";

using layout_test::Box;

// The text's laid-out block in its own units, placed by its justification.
Box LocalBox(const TTextSceneNode& text) {
  const float w = text.GetTextWidth(), h = text.GetTextBlockHeight();
  float x0 = 0, y0 = 0;
  if (text.m_Justification == TCenterJustify) x0 = -w / 2;
  if (text.m_Justification == TRightJustify) x0 = -w;
  if (text.m_VerticleJustification == TVeritcleCenterJustify) y0 = -h / 2;
  if (text.m_VerticleJustification == TVeritcleBottomJustify) y0 = -h;
  return {x0, y0, x0 + w, y0 + h};
}

// The toolbar's picture as the sample stores it.
class BarPicture {
 public:
  BarPicture() : surface_(LoadImageFile((kSample / "data/Art/UI/UIBar/bar.png").string(), "bar.png")) {}
  ~BarPicture() {
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
  }
  bool Loaded() const { return surface_ != nullptr; }
  int Height() const { return surface_->h; }
  // The colour at (x, y), alpha 0 outside the picture.
  SDL_Color At(float fx, float fy) const {
    const int x = static_cast<int>(std::floor(fx)), y = static_cast<int>(std::floor(fy));
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
    const auto* row = static_cast<const uint8_t*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch;
    uint32_t pixel = 0;
    const int bytes = surface_->format->BytesPerPixel;
    for (int i = 0; i < bytes; ++i) pixel |= static_cast<uint32_t>(row[x * bytes + i]) << (8 * i);
    SDL_Color c{};
    SDL_GetRGBA(pixel, surface_->format, &c.r, &c.g, &c.b, &c.unused);
    return c;
  }

 private:
  SDL_Surface* surface_;
};

// The sample's own data in the menu world, with its label files read.
class SampleBoardLayout : public MenuWorld, public ::testing::WithParamInterface<const char*> {
 protected:
  void WriteContent() override {
    for (const char* entry : {"data", "data_i18n", "Upsell", "properties.ini"})
      std::filesystem::create_symlink(kSample / entry, content_ / entry);
  }
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(kSample / "data/font/KozGoPro-Heavy.ttf"))
        << "scripts/prepare-sample.sh places the sample's font";
    MenuWorld::SetUp();
    if (HasFatalFailure()) return;
    // The language's own labels and fonts.
    CurrentLanguageCode = GetParam();
    InitializeFontBank();
    InitializeLocalizationEngine();
    FreeEngine();
    BuildEngine();
  }
  void TearDown() override {
    MenuWorld::TearDown();
    UnInitializeLocalizationEngine();
  }

  // The keys of the sample's board texts: its task and hint labels.
  std::vector<std::string> HintsKeys(const std::string& prefix) const {
    std::vector<std::string> keys;
    const std::string bytes = ReadWholeFile((kSample / "data_i18n" / GetParam() / "Hints.txt").string());
    EXPECT_FALSE(bytes.empty());
    for (const std::u16string& wide : SplitWideLines(DecodeUtf16Bytes(bytes, false)))
      if (const std::string line(wide.begin(), wide.end());
          line.rfind(prefix, 0) == 0 && line.find('=') != std::string::npos)
        keys.push_back(line.substr(0, line.find('=')));
    return keys;
  }
};

TEST_P(SampleBoardLayout, EveryTextOfTheBoardLiesOnItsSlateClearOfTheOthers) {
  TUIBar* bar = GameEngine->UIBar();
  ASSERT_NE(bar, nullptr);
  TCheckList& board = *bar->Checklist();
  BarPicture picture;
  ASSERT_TRUE(picture.Loaded());
  bar->Show(false);
  MenuClock::Step(500);
  GameEngine->Update();
  const TMatrix& toScreen = board.m_Root->WorldMatrix();
  TMatrix toBoard = toScreen;
  toBoard.Invert();
  // The picture hangs from the bottom of the screen.
  const float barTop = 768.0f - static_cast<float>(picture.Height());
  // The slate's own colour, at the middle of the board's hit area.
  const TVec3 middle = toScreen.Transform(135, 75, 0);
  const SDL_Color slate = picture.At(middle.m_X, middle.m_Y - barTop);
  ASSERT_EQ(slate.unused, 255) << "the board is drawn at the middle of its hit area";

  // The text's box in the board's units (the texts turn with the board), checked point by
  // point along its rim against the slate's colour.
  auto boardBox = [&](const TTextSceneNode& text) {
    const Box local = LocalBox(text);
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (const auto& [x, y] : {std::pair{local.x0, local.y0}, {local.x1, local.y0}, {local.x0, local.y1}, {local.x1, local.y1}}) {
      const TVec3 on = text.WorldMatrix().Transform(x, y, 0);
      const TVec3 at = toBoard.Transform(on.m_X, on.m_Y, 0);
      box.x0 = std::min(box.x0, at.m_X), box.y0 = std::min(box.y0, at.m_Y);
      box.x1 = std::max(box.x1, at.m_X), box.y1 = std::max(box.y1, at.m_Y);
    }
    return box;
  };
  auto onSlate = [&](const std::string& what, const Box& box) {
    int off = 0;
    std::ostringstream first;
    const int steps = 24;
    for (int i = 0; i <= steps; ++i) {
      const float t = static_cast<float>(i) / steps;
      for (const auto& [x, y] : {std::pair{box.x0 + t * (box.x1 - box.x0), box.y0}, {box.x0 + t * (box.x1 - box.x0), box.y1},
                                 {box.x0, box.y0 + t * (box.y1 - box.y0)}, {box.x1, box.y0 + t * (box.y1 - box.y0)}}) {
        const TVec3 on = toScreen.Transform(x, y, 0);
        const SDL_Color c = picture.At(on.m_X, on.m_Y - barTop);
        const bool same = c.unused == 255 && std::abs(c.r - slate.r) <= 6 && std::abs(c.g - slate.g) <= 6 &&
                          std::abs(c.b - slate.b) <= 6;
        if (!same && off++ == 0)
          first << "board (" << x << ", " << y << "), screen (" << on.m_X << ", " << on.m_Y << ") is ("
                << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.unused) << ")";
      }
    }
    EXPECT_EQ(off, 0) << what << " at " << box << " (board units) leaves the slate: " << first.str();
  };

  TCheckListItem& objective = *board.m_CheckListItem;
  const Box heading = boardBox(*objective.m_ObjectiveLabel);
  onSlate("the heading \"Objective\"", heading);
  ASSERT_NE(bar->m_HintText, nullptr);
  const Box hintWord = boardBox(*bar->m_HintText);

  const std::vector<std::string> tasks = HintsKeys("TASK_"), hints = HintsKeys("HINT_");
  ASSERT_FALSE(tasks.empty());
  ASSERT_FALSE(hints.empty());
  for (const std::string& task : tasks) {
    objective.SetText(GetLabel(task, "Hints.txt"), true, TCheckListItem::kMaxWidth);
    GameEngine->Update();
    const Box box = boardBox(objective);
    onSlate("the task " + task, box);
    EXPECT_FALSE(box.Overlaps(heading)) << "the task " << task << " at " << box << " runs into the heading at " << heading;
    EXPECT_FALSE(box.Overlaps(hintWord)) << "the task " << task << " at " << box << " runs into the word Hint at "
                                         << hintWord;
  }
  board.m_HintText->Transform()->SetVisible(true);
  for (const std::string& hint : hints) {
    board.m_HintText->SetText(GetLabel(hint, "Hints.txt"), true, TCheckListItem::kMaxWidth);
    GameEngine->Update();
    const Box box = boardBox(*board.m_HintText);
    onSlate("the hint " + hint, box);
    EXPECT_FALSE(box.Overlaps(hintWord)) << "the hint " << hint << " at " << box << " runs into the word Hint at "
                                         << hintWord;
  }
}

// Every language the sample offers (sample/data_i18n/Languages.ini).
INSTANTIATE_TEST_SUITE_P(Languages, SampleBoardLayout, ::testing::Values("EN", "FR"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace sample_board_layout_test
