// The concept-art gallery: how many pictures it finds, how they fill the pages of nine,
// which arrows light and turn pages, the viewer stepping across pages, and the page's
// show and close over the extras board.
#include "frontend/concept_art_menu.h"

#include <set>

#include "frontend/extras_menu.h"
#include "frontend/image_viewer.h"
#include "menu_world.h"
#include "platform/factorials.h"
#include "platform/sprite_test_images.h"
#include "scene/nodes/scene_node.h"

namespace {

using menu_test::MenuClock;
using menu_test::MenuMouse;
using menu_test::MenuWorld;

// The back label overlaps the left arrow's right part: the arrow is probed at its left edge.
constexpr int kLeftX = 388 + 4, kLeftY = 720 + 20;
constexpr int kRightX = 567 + 30, kRightY = 721 + 20;

class ConceptArtTest : public MenuWorld {
 protected:
  void SetUp() override {
    MenuWorld::SetUp();
    InitFactorialArray();
  }
  // Pictures with these numbers, each with its thumbnail.
  void WritePictures(const std::set<int>& numbers) {
    std::filesystem::remove_all(content_ / "data/Art/ConceptArt");
    for (int n : numbers) {
      const auto colour = [](int, int) { return sprite_images::TRgba{100, 100, 200, 255}; };
      WriteWholeFile(content_ / ("data/Art/ConceptArt/Concept" + std::to_string(n) + ".jpg"),
                     sprite_images::EncodePng(80, 60, 6, colour));
      WriteWholeFile(content_ / ("data/Art/ConceptArt/Thumbs/Concept" + std::to_string(n) + ".jpg"),
                     sprite_images::EncodePng(40, 30, 6, colour));
    }
  }
  TConceptArtMenu& OpenPage() {
    ShowTitle();
    Menus().ShowExtrasMenu();
    MenuClock::Step(600);
    Menus().ExtrasMenu()->OnConceptArtButtonPressed(nullptr);
    MenuClock::Step(600);
    return *Menus().ConceptArtMenu();
  }
  // The picture numbers in the slots, -1 for an empty slot.
  static std::vector<int> Page(const TConceptArtMenu& page) {
    std::vector<int> ids;
    for (TBaseSceneNode* slot : page.m_ThumbnailRoots) {
      const auto* thumbnail = slot->m_Children.empty() ? nullptr : dynamic_cast<TConceptArtThumbnail*>(slot->m_Children[0]);
      ids.push_back(thumbnail != nullptr ? thumbnail->ID() : -1);
    }
    return ids;
  }
  // Hovers an arrow; whether it lit. Then presses it and lets the page turn.
  static bool HoverLights(int x, int y, const TSceneNode* arrow) {
    MenuMouse::MoveTo(x, y);
    MenuClock::Frame();
    const bool lit = arrow->Transform()->m_Alpha == 1.0f;
    MenuMouse::MoveTo(10, 10);
    return lit;
  }
  static void Press(int x, int y) {
    MenuMouse::Click(x, y);
    MenuClock::Step(700);
  }
};

TEST_F(ConceptArtTest, PicturesCountToTheFirstGapAndFillPagesOfNine) {
  struct Row {
    std::set<int> numbers;
    int count, pages;
  };
  const std::vector<Row> rows = {
      {{}, 0, 0},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8}, 9, 1},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10, 2},
      {{0, 1, 2, 3, 4, 6}, 5, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.count);
    WritePictures(row.numbers);
    TConceptArtMenu& page = OpenPage();
    EXPECT_EQ(page.ThumbnailCount(), row.count);
    EXPECT_EQ(page.m_MaxPageCount, row.pages);
    EXPECT_FALSE(HoverLights(kLeftX, kLeftY, page.m_LeftArrow));
    const bool more = row.pages > 1;
    EXPECT_EQ(HoverLights(kRightX, kRightY, page.m_RightArrow), more);
    if (more) {
      Press(kRightX, kRightY);
      EXPECT_EQ(Page(page), (std::vector<int>{9, -1, -1, -1, -1, -1, -1, -1, -1}));
    } else if (row.count == 0) {
      EXPECT_EQ(Page(page), std::vector<int>(9, -1));
    }
    TearDown();
    SetUp();
  }
}

TEST_F(ConceptArtTest, TwentyPicturesMakeThreePagesAndTheViewerStepsAcrossThem) {
  std::set<int> all;
  for (int n = 0; n < 20; ++n) all.insert(n);
  WritePictures(all);
  TConceptArtMenu& page = OpenPage();
  EXPECT_EQ(page.m_MaxPageCount, 3);
  EXPECT_EQ(Page(page), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_TRUE(HoverLights(kRightX, kRightY, page.m_RightArrow));
  Press(kRightX, kRightY);
  EXPECT_EQ(page.m_CurrentPage, 1);
  EXPECT_TRUE(HoverLights(kLeftX, kLeftY, page.m_LeftArrow));
  EXPECT_TRUE(HoverLights(kRightX, kRightY, page.m_RightArrow));
  Press(kRightX, kRightY);
  EXPECT_EQ(Page(page), (std::vector<int>{18, 19, -1, -1, -1, -1, -1, -1, -1}));
  EXPECT_FALSE(HoverLights(kRightX, kRightY, page.m_RightArrow));
  MenuMouse::Click(kRightX, kRightY);
  EXPECT_EQ(page.m_CurrentPage, 2) << "no page after the last";
  Press(kLeftX, kLeftY);
  Press(kLeftX, kLeftY);
  EXPECT_EQ(page.m_CurrentPage, 0);

  // The viewer steps from picture 8 to 9 although 9 is on the next page.
  page.OnThumbnailPressed(page.m_Thumbnails[8].get());
  std::string file, caption = "x";
  page.GetNextItem(file, caption);
  EXPECT_EQ(file, "DATA\\ART\\ConceptArt\\Concept9.jpg");
  EXPECT_EQ(caption, "");
  EXPECT_EQ(page.m_CurrentPage, 0) << "the page behind does not follow";
  EXPECT_FALSE(page.m_ImageViewer->m_1024x768->Transform()->Visible()) << "no sizes here";
}

TEST_F(ConceptArtTest, TheBackLabelLeavesForTheBoardOnlyWhenFullyShown) {
  WritePictures({0});
  TConceptArtMenu& page = OpenPage();
  EXPECT_FALSE(Menus().ExtrasMenu()->Transform()->Visible());
  page.OnBackButtonPressed();
  EXPECT_TRUE(Menus().ExtrasMenu()->Transform()->Visible());
  page.OnBackButtonPressed();  // during the fade-out: nothing more
  MenuClock::Step(600);
  EXPECT_EQ(Menus().ConceptArtMenu(), nullptr);
  EXPECT_EQ(NumMenusOpen, 1);
}

}  // namespace
