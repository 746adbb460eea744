// The sample's texts for the menu screens a player meets: every text a screen draws is a
// label key in the menu world (its labels are their keys), and the sample's label files in
// each language give every such key a text, so no screen shows a raw key. The sample's
// achievements likewise: each has a title and a description, and a hidden one's title is a
// name that keeps its secret.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "frontend/extras_menu.h"
#include "frontend/help_menu.h"
#include "frontend/language_menu.h"
#include "frontend/options_menu.h"
#include "frontend/pause_menu.h"
#include "frontend/profile_select_menu.h"
#include "frontend/quit_menu.h"
#include "menu_world.h"
#include "scene/nodes/text_scene_node.h"
#include "script/api/profile_api.h"

namespace {

using menu_test::MenuClock;
using menu_test::MenuWorld;

const std::filesystem::path kSample = std::filesystem::path(ENGINE_SOURCE_DIR) / "sample";

// Every non-empty text under a node, hidden ones too (a panel that is not open yet still
// shows its texts once it is).
void CollectTexts(const TBaseSceneNode* node, std::set<std::string>& texts) {
  if (const auto* text = dynamic_cast<const TTextSceneNode*>(node); text != nullptr && !text->m_Text.empty())
    texts.insert(std::string(text->m_Text.begin(), text->m_Text.end()));
  for (const TBaseSceneNode* child : node->Children()) CollectTexts(child, texts);
}

// A language's labels as the sample's label files give them (key to text; UTF-16 with a
// byte-order mark, CR LF, '#' lines are comments), read without the engine.
std::map<std::string, std::u16string> SampleLabelTexts(const std::string& language) {
  std::map<std::string, std::u16string> labels;
  // The list of label files: a "FilePath=" line a file.
  std::istringstream list(ReadWholeFile(kSample / "data_i18n" / "LabelFiles.ini"));
  for (std::string name; std::getline(list, name);) {
    if (name.rfind("FilePath=", 0) != 0) continue;
    name = name.substr(9);
    if (!name.empty() && name.back() == '\r') name.pop_back();
    const std::string bytes = ReadWholeFile(kSample / "data_i18n" / language / name);
    std::u16string text;
    for (size_t at = 2; at + 1 < bytes.size(); at += 2)
      text += static_cast<char16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find(u'\n', start);
      if (end == std::u16string::npos) end = text.size();
      std::u16string line = text.substr(start, end - start);
      start = end + 1;
      if (!line.empty() && line.back() == u'\r') line.pop_back();
      const size_t equals = line.find(u'=');
      if (line.empty() || line[0] == u'#' || equals == std::u16string::npos) continue;
      labels.emplace(std::string(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(equals)),
                     line.substr(equals + 1));
    }
  }
  return labels;
}

class MenuLabels : public MenuWorld {
 protected:
  void SetUp() override {
    savedCollectors_ = CollectorsEdition;
    MenuWorld::SetUp();
  }
  void TearDown() override {
    MenuWorld::TearDown();
    CollectorsEdition = savedCollectors_;
  }
  // What the menu root holds now, added to the keys seen.
  void Collect() { CollectTexts(Menus().Root(), keys); }
  std::set<std::string> keys;
  bool savedCollectors_ = true;
};

TEST_F(MenuLabels, EveryTextOfTheMenusAPlayerMeetsHasASampleLabelInEachLanguage) {
  CollectorsEdition = true;  // every row of the extras board
  ShowTitle();
  Collect();
  Menus().ShowOptionsMenu();
  MenuClock::Step(600);
  Collect();
  Menus().ShowOptionsMenu();  // a second request closes it
  MenuClock::Step(600);
  Menus().ShowHelpMenu();
  MenuClock::Step(600);
  Collect();
  Menus().ShowHelpMenu();
  MenuClock::Step(600);
  Menus().ShowQuitMenu();
  MenuClock::Step(600);
  Collect();
  Menus().QuitMenu()->Hide();
  MenuClock::Step(600);
  Menus().ShowProfileSelectMenu();  // with its creation, deletion and name panels
  MenuClock::Step(600);
  Collect();
  Menus().ProfileSelectMenu()->OnBackButtonPressed();
  MenuClock::Step(600);
  Menus().ShowLanguageMenu();
  MenuClock::Step(600);
  Collect();
  Menus().LanguageMenu()->Hide();
  MenuClock::Step(600);
  Menus().ShowExtrasMenu();
  MenuClock::Step(600);
  Collect();
  Menus().ExtrasMenu()->Hide();
  MenuClock::Step(600);
  // In the game: the pause board.
  Menus().ShowPauseMenu();
  MenuClock::Step(600);
  Collect();
  ASSERT_TRUE(keys.count("MenuUI_Back")) << "the boards' Back was seen";
  ASSERT_TRUE(keys.count("OptionsUI_AspectRatio")) << "the options were seen";
  ASSERT_TRUE(keys.count("ProfileMenuMediumDescription")) << "the creation panel was seen";
  ASSERT_TRUE(keys.count("MainUI_QuitGame")) << "the pause board was seen";
  ASSERT_TRUE(keys.count("ExtrasUI_Soundtrack")) << "the extras board was seen";

  for (const char* language : {"EN", "FR"}) {
    SCOPED_TRACE(language);
    const std::map<std::string, std::u16string> labels = SampleLabelTexts(language);
    ASSERT_GT(labels.size(), 100u) << "the label files were read";
    for (const std::string& key : keys) {
      if (std::none_of(key.begin(), key.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
        continue;  // a number (the version) is not a label
      const auto found = labels.find(key);
      EXPECT_TRUE(found != labels.end() && !found->second.empty()) << key << " would be drawn as its key";
    }
  }
}

// The achievements page shows each achievement's title and, unless it is hidden and not yet
// earned, its description. A hidden achievement's title is shown from the start, so it is a
// name only; what earns it belongs in the description. And no text reads as the
// achievement's inner name.
TEST(SampleAchievements, EachHasATitleAndADescriptionAndAHiddenOnesTitleTellsNothing) {
  // The definitions: one element a line, a name and, for a hidden one, Hidden="true".
  const std::string xml = ReadWholeFile(kSample / "data" / "Achievements.xml");
  struct TEntry {
    std::string name;
    bool hidden;
  };
  std::vector<TEntry> entries;
  for (size_t at = xml.find("<Achievement "); at != std::string::npos; at = xml.find("<Achievement ", at + 1)) {
    const std::string element = xml.substr(at, xml.find("/>", at) - at);
    const size_t name = element.find("Name=\"") + 6;
    entries.push_back(
        {element.substr(name, element.find('"', name) - name), element.find("Hidden=\"true\"") != std::string::npos});
  }
  ASSERT_EQ(entries.size(), 15u) << "the page shows fifteen";
  int hidden = 0;
  for (const char* language : {"EN", "FR"}) {
    SCOPED_TRACE(language);
    const std::map<std::string, std::u16string> labels = SampleLabelTexts(language);
    ASSERT_TRUE(labels.count("HiddenDescription"));
    for (const TEntry& entry : entries) {
      SCOPED_TRACE(entry.name);
      ASSERT_TRUE(labels.count(entry.name) && labels.count(entry.name + "_Description"));
      if (std::string(language) != "EN") continue;  // the second language is a stand-in
      const std::u16string& title = labels.at(entry.name);
      const std::u16string& description = labels.at(entry.name + "_Description");
      EXPECT_EQ(title.find_first_of(u":."), std::u16string::npos) << "a title is a name, not a sentence";
      EXPECT_NE(title, std::u16string(entry.name.begin(), entry.name.end()))
          << "a title that reads as its key cannot be told from a missing label";
      std::u16string inner(entry.name.begin(), entry.name.end());
      for (char16_t& c : inner) c = static_cast<char16_t>(c < 128 ? std::tolower(static_cast<int>(c)) : c);
      std::u16string lowered = description;
      for (char16_t& c : lowered) c = static_cast<char16_t>(c < 128 ? std::tolower(static_cast<int>(c)) : c);
      EXPECT_EQ(lowered.find(inner), std::u16string::npos) << "the description names the inner name";
      if (entry.hidden) {
        ++hidden;
        std::u16string lowerTitle = title;
        for (char16_t& c : lowerTitle) c = static_cast<char16_t>(c < 128 ? std::tolower(static_cast<int>(c)) : c);
        EXPECT_EQ(lowerTitle.find(lowered.substr(0, lowered.size() - 1)), std::u16string::npos)
            << "the title gives the hidden description away";
      }
    }
  }
  EXPECT_GE(hidden, 2) << "the sample has hidden achievements";
}

}  // namespace
