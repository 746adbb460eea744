// The menu screens as the sample lays them out: its own fonts, label texts and pictures,
// placed by the screens' own code. On each screen, every text that shows lies inside the
// screen, clear of every other text, clear of every labelled button that is not its own,
// inside the page it is written on (clear of the page's rim) and off the frame it is the
// caption of; a text that runs over another, off the screen, under a button or across its
// page's edge is what a player would see.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/achievement_menu.h"
#include "frontend/concept_art_menu.h"
#include "frontend/extras_menu.h"
#include "frontend/language_menu.h"
#include "frontend/main_menu.h"
#include "frontend/menu_widgets.h"
#include "frontend/options_menu.h"
#include "frontend/pause_menu.h"
#include "frontend/profile_select_menu.h"
#include "frontend/quit_menu.h"
#include "frontend/sound_menu.h"
#include "frontend/upsell_menu.h"
#include "frontend/wallpaper_menu.h"
#include "layout_box.h"
#include "menu_world.h"
#include "offered_languages.h"
#include "scene/collision/bounding_hierarchy.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"

namespace sample_menu_layout_test {
namespace {

using menu_test::MenuClock;
using menu_test::MenuWorld;

const std::filesystem::path kSample = std::filesystem::path(ENGINE_SOURCE_DIR) / "sample";

using layout_test::Box;
using layout_test::OnScreen;
using layout_test::TextBox;

// Shown: visible up to the root and not faded out.
bool Shown(const TBaseSceneNode* node) {
  for (const TBaseSceneNode* n = node; n != nullptr; n = n->Parent()) {
    if (!n->Transform()->Visible()) return false;
    if (std::fabs(n->Transform()->m_Alpha) < 0.05f) return false;
  }
  return true;
}

bool Within(const TBaseSceneNode* node, const TBaseSceneNode* ancestor) {
  for (const TBaseSceneNode* n = node; n != nullptr; n = n->Parent())
    if (n == ancestor) return true;
  return false;
}

struct Layout {
  struct Text {
    std::string text;
    const TTextSceneNode* node;
    Box box;
    std::string page;  // the picture it is written on, if any
    Box pageBox;
    std::vector<std::pair<std::string, Box>> beside;
  };
  struct Button {
    const TBaseSceneNode* node;
    Box box;
  };
  std::vector<Text> texts;
  std::vector<Button> buttons;
};

void BoxesOfHierarchy(const TBaseSceneNode& node, const TBoundingHierarchy& hierarchy, std::vector<Box>& boxes) {
  for (const TBoundingVolume* volume : hierarchy.BoundingVolumes())
    if (const auto* box = dynamic_cast<const TBoundingBox*>(volume))
      boxes.push_back(OnScreen(node, box->m_Min.m_X, box->m_Min.m_Y, box->m_Max.m_X, box->m_Max.m_Y));
  for (const TBoundingHierarchy* child : hierarchy.BoundingHierarchies()) BoxesOfHierarchy(node, *child, boxes);
}

bool HasOwnText(const TBaseSceneNode* node) {
  for (const TBaseSceneNode* child : node->Children()) {
    if (const auto* text = dynamic_cast<const TTextSceneNode*>(child); text != nullptr && !text->m_Text.empty())
      return true;
    if (HasOwnText(child)) return true;
  }
  return false;
}

void Collect(TBaseSceneNode* node, Layout& layout) {
  if (!Shown(node)) return;
  if (auto* text = dynamic_cast<TTextSceneNode*>(node); text != nullptr && !text->m_Text.empty()) {
    Layout::Text entry{std::string(text->m_Text.begin(), text->m_Text.end()), text, TextBox(*text), "", {}, {}};
    // A picture the text is written on directly: a page, a panel, a sign.
    if (const auto* page = dynamic_cast<const TSceneNode*>(text->Parent());
        page != nullptr && page->GetCurrentVisual() != nullptr && page->GetCurrentVisualWidth() > 0) {
      entry.page = page->Name();
      entry.pageBox = OnScreen(*page, 0, 0, static_cast<float>(page->GetCurrentVisualWidth()),
                               static_cast<float>(page->GetCurrentVisualHeight()));
    }
    // A frame beside it, under the same parent: the text is its caption, written below or
    // beside the frame, not across it.
    if (const TBaseSceneNode* parent = text->Parent())
      for (const TBaseSceneNode* sibling : parent->Children()) {
        const auto* picture = dynamic_cast<const TSceneNode*>(sibling);
        if (picture == nullptr || picture->Name() != "Frame" || !Shown(picture)) continue;
        const float w = static_cast<float>(picture->GetCurrentVisualWidth());
        const float h = static_cast<float>(picture->GetCurrentVisualHeight());
        if (w > 0 && h > 0) entry.beside.push_back({picture->Name(), OnScreen(*picture, 0, 0, w, h)});
      }
    layout.texts.push_back(entry);
  }
  // A button that carries its own label: another text under it reads as part of it. (A
  // button whose label is written beside it in the screen's text, like the boards' rows,
  // is hit over that text by design.)
  if (dynamic_cast<TMenuButton*>(node) != nullptr && HasOwnText(node)) {
    std::vector<Box> boxes;
    if (std::vector<TBoundingHierarchy*>* hierarchies = node->GetBoundingHierarchies())
      for (const TBoundingHierarchy* hierarchy : *hierarchies) BoxesOfHierarchy(*node, *hierarchy, boxes);
    for (const Box& box : boxes) layout.buttons.push_back({node, box});
  }
  for (TBaseSceneNode* child : node->Children()) Collect(child, layout);
}

// The sample's own data in the menu world: its folders linked into the content folder, its
// label files read.
class SampleMenuLayout : public MenuWorld, public ::testing::WithParamInterface<const char*> {
 protected:
  void WriteContent() override {
    for (const char* entry : {"data", "data_i18n", "Upsell", "properties.ini"})
      std::filesystem::create_symlink(kSample / entry, content_ / entry);
  }
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(kSample / "data/font/KozGoPro-Heavy.ttf"))
        << "scripts/prepare-sample.sh places the sample's font";
    CurrentLanguageCode = "EN";
    MenuWorld::SetUp();
    if (HasFatalFailure()) return;
    InitializeLocalizationEngine();
    // The screens read their labels as they are built: the engine again, with the labels.
    FreeEngine();
    BuildEngine();
  }
  void TearDown() override {
    MenuWorld::TearDown();
    UnInitializeLocalizationEngine();
  }

  // Every text of the screen now shown, checked against the screen, the others, the
  // buttons and its page.
  void CheckLayout(const std::string& name, TBaseSceneNode* screen) {
    SCOPED_TRACE(name);
    ASSERT_NE(screen, nullptr) << "the screen was made";
    ASSERT_TRUE(Shown(screen)) << "the screen shows";
    GameEngine->Update();  // the matrices of what the last step moved
    Layout layout;
    Collect(screen, layout);
    ASSERT_FALSE(layout.texts.empty()) << "the screen shows texts";
    const Box edge{0, 0, 1024, 768};
    for (size_t i = 0; i < layout.texts.size(); ++i) {
      const Layout::Text& text = layout.texts[i];
      EXPECT_TRUE(text.box.Inside(edge, 0)) << "\"" << text.text << "\" at " << text.box << " runs off the screen";
      // Clear of the page's rim (a thirty-second of its smaller side) by two pixels.
      const float rim =
          std::max(2.0f, std::min(text.pageBox.x1 - text.pageBox.x0, text.pageBox.y1 - text.pageBox.y0) / 32);
      if (!text.page.empty()) {
        EXPECT_TRUE(text.box.Inside(text.pageBox, rim + 2))
            << "\"" << text.text << "\" at " << text.box << " reaches the edge of its page " << text.page << " at "
            << text.pageBox;
      }
      for (const auto& [picture, box] : text.beside)
        EXPECT_FALSE(text.box.Overlaps(box))
            << "\"" << text.text << "\" at " << text.box << " runs over its " << picture << " at " << box;
      for (size_t j = i + 1; j < layout.texts.size(); ++j)
        EXPECT_FALSE(text.box.Overlaps(layout.texts[j].box))
            << "\"" << text.text << "\" at " << text.box << " overlaps \"" << layout.texts[j].text << "\" at "
            << layout.texts[j].box;
      for (const Layout::Button& button : layout.buttons) {
        if (Within(text.node, button.node)) continue;
        EXPECT_FALSE(text.box.Overlaps(button.box))
            << "\"" << text.text << "\" at " << text.box << " lies under the button " << button.node->Name() << " at "
            << button.box;
      }
    }
  }
};

// A screen opened from the title, as far as the menu engine opens it, and its node.
using TOpen = std::function<TBaseSceneNode*(TMenuEngine&)>;
const std::vector<std::pair<std::string, TOpen>>& Screens() {
  static const std::vector<std::pair<std::string, TOpen>> screens = {
      {"title", [](TMenuEngine& menus) -> TBaseSceneNode* { return menus.MainMenu(); }},
      {"options",
       [](TMenuEngine& menus) -> TBaseSceneNode* {
         menus.ShowOptionsMenu();
         return menus.OptionsMenu();
       }},
      {"quit",
       [](TMenuEngine& menus) -> TBaseSceneNode* {
         menus.ShowQuitMenu();
         return menus.QuitMenu();
       }},
      {"players",
       [](TMenuEngine& menus) -> TBaseSceneNode* {
         menus.ShowProfileSelectMenu();
         return menus.ProfileSelectMenu();
       }},
      {"new player",
       [](TMenuEngine& menus) -> TBaseSceneNode* {
         menus.ShowProfileSelectMenu();
         MenuClock::Step(1500);
         menus.ProfileSelectMenu()->ShowCreateNewProfileMenu();
         return menus.ProfileSelectMenu();
       }},
      {"language",
       [](TMenuEngine& menus) -> TBaseSceneNode* {
         menus.ShowLanguageMenu();
         return menus.LanguageMenu();
       }},
      {"extras",
       [](TMenuEngine& menus) -> TBaseSceneNode* {
         menus.ShowExtrasMenu();
         return menus.ExtrasMenu();
       }},
      {"other games",
       [](TMenuEngine& menus) -> TBaseSceneNode* {
         menus.ShowUpsellMenu();
         return menus.UpsellMenu();
       }},
      {"achievements",
       [](TMenuEngine& menus) -> TBaseSceneNode* {
         menus.ShowAchievementMenu();
         return menus.AchievmentMenu();
       }},
      {"concept art",
       [](TMenuEngine& menus) -> TBaseSceneNode* {
         menus.ShowConceptArtMenu();
         return menus.ConceptArtMenu();
       }},
      {"wallpapers",
       [](TMenuEngine& menus) -> TBaseSceneNode* {
         menus.ShowWallPaperMenu();
         return menus.WallPaperMenu();
       }},
      {"sound track",
       [](TMenuEngine& menus) -> TBaseSceneNode* {
         menus.ShowSoundMenu();
         return menus.SoundMenu();
       }},
      {"pause",
       [](TMenuEngine& menus) -> TBaseSceneNode* {
         menus.ShowPauseMenu();
         return menus.PauseMenu();
       }},
  };
  return screens;
}

TEST_P(SampleMenuLayout, TextsStayClearOfEachOtherTheButtonsAndTheEdges) {
  const std::string name = GetParam();
  const auto row = std::find_if(Screens().begin(), Screens().end(), [&](const auto& s) { return s.first == name; });
  ASSERT_NE(row, Screens().end());
  ShowTitle();
  TBaseSceneNode* screen = row->second(Menus());
  MenuClock::Step(1500);
  CheckLayout(name, screen);
}

// The quit dialog in every language the language page offers: its question wraps inside
// its panel, clear of the panel's rim and of the OK button beside it (a longer language's
// line reaches further than English's).
TEST_F(SampleMenuLayout, TheQuitQuestionFitsItsPanelInEveryLanguage) {
  const std::vector<std::string> languages = OfferedLanguageCodes();
  ASSERT_GE(languages.size(), 2u) << "the sample's languages";
  for (const std::string& language : languages) {
    SCOPED_TRACE(language);
    UnInitializeLocalizationEngine();
    CurrentLanguageCode = language;
    InitializeLocalizationEngine();
    FreeEngine();
    BuildEngine();
    ShowTitle();
    Menus().ShowQuitMenu();
    TQuitMenu* screen = Menus().QuitMenu();
    MenuClock::Step(1500);
    CheckLayout("quit", screen);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->m_MenuText, nullptr) << "the quit question";
    EXPECT_EQ(screen->m_MenuText->m_Text, GetLabel("QuitUI_YouSure")) << "the language's own question";
  }
  UnInitializeLocalizationEngine();
  CurrentLanguageCode = "EN";
  InitializeLocalizationEngine();
}

INSTANTIATE_TEST_SUITE_P(Screens, SampleMenuLayout,
                         ::testing::Values("title", "options", "quit", "players", "new player", "language",
                                           "extras", "other games", "achievements", "concept art", "wallpapers",
                                           "sound track", "pause"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

}  // namespace
}  // namespace sample_menu_layout_test
