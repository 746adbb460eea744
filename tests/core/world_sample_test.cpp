// The sample's own screen sets: the moving items as the world update steps them (the
// study's quill walks its looping path, the garden's key turns), every item with a click
// procedure has a hit area, every label the sample asks for has a text, and every close-up
// that a screen set hosts is opened by one of its items.
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <utility>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "core/level_file.h"
#include "core/loaded_screen_set.h"
#include "core/screen_set.h"
#include "core/world.h"
#include "platform/localisation.h"
#include "platform/os/content_path.h"
#include "platform/os/utf16_reader.h"
#include "services/dialogs.h"
#include "test_support.h"
#include "vignettes/vignette_factory.h"
#include "vignettes/vignette_manager.h"

namespace {

class WorldSampleTest : public ::testing::Test {
 protected:
  void SetUp() override { SetContentRoot(std::string(ENGINE_SOURCE_DIR) + "/sample"); }
  void TearDown() override {
    CurrentScreenSet = TLevelCoreStuff();
    loadedScreenSetFile.clear();
    ScreenSetLoadPending = false;
    WorldLive = false;
    SetContentRoot("");
  }
  static TItemCoreStuff& Load(const std::string& file, const std::string& key) {
    EXPECT_TRUE(LoadScreenSetFromFile("data\\" + file));
    InitializeScreenSet();
    for (TItemCoreStuff& item : CurrentScreenSet.item)
      if (item.key.key == key) return item;
    ADD_FAILURE() << key << " is not in " << file;
    static TItemCoreStuff none;
    return none;
  }
};

TEST_F(WorldSampleTest, TheStudysQuillWalksItsLoopingPath) {
  TItemCoreStuff& quill = Load("Study.level", "Quill");
  ASSERT_EQ(quill.nbMoves, 1);
  ASSERT_EQ(quill.currentMove, 0);
  const float x0 = quill.XStart, y0 = quill.YStart;
  EXPECT_FLOAT_EQ(quill.X, x0);
  EXPECT_FLOAT_EQ(quill.Y, y0);
  // Updates of 450 ms, half a step each: the pose after each, in design-screen pixels
  // from the start, and the step it is on. The fourth step leads back to the start.
  struct Row {
    float dx, dy;
    int32_t step;
  } rows[] = {{18, -9, 0}, {36, -18, 1}, {54, -9, 1}, {72, 0, 2}, {54, 9, 2},
              {36, 18, 3}, {18, 9, 3},   {0, 0, 0},   {18, -9, 0}};
  int update = 0;
  for (const Row& row : rows) {
    UpdateWorldFor(450.0f);
    ++update;
    EXPECT_NEAR((quill.X - x0) * 1024.0f, row.dx, 0.01f) << "update " << update;
    EXPECT_NEAR((quill.Y - y0) * 768.0f, row.dy, 0.01f) << "update " << update;
    EXPECT_EQ(quill.currentStep, row.step) << "update " << update;
    EXPECT_FALSE(quill.MoveFinished);
  }
  EXPECT_FLOAT_EQ(quill.SizeX, 1.0f);
  EXPECT_FLOAT_EQ(quill.Alpha, 1.0f);
  EXPECT_TRUE(quill.visible);
}

TEST_F(WorldSampleTest, TheGardensKeyTurnsOverItsTwoCells) {
  TItemCoreStuff& key = Load("Garden.level", "Key");
  const TItemAnimation& turning = key.animation[0];
  EXPECT_EQ(turning.FrameStart, 0);
  EXPECT_EQ(turning.FrameEnd, 1);
  EXPECT_TRUE(turning.FrameLoop);
  EXPECT_EQ(key.currentFrame, 0);
  // Frames of 400 ms: a part of one waits, a whole one turns the key, the next turns it back.
  const struct {
    float t;
    int32_t frame;
  } rows[] = {{300, 0}, {100, 1}, {400, 0}, {400, 1}, {399, 1}, {1, 0}};
  for (const auto& row : rows) {
    UpdateWorldFor(row.t);
    EXPECT_EQ(key.currentFrame, row.frame) << "after " << row.t << " ms";
  }
}

TEST_F(WorldSampleTest, TheStudysLampStartsHidden) {
  const TItemCoreStuff& lamp = Load("Study.level", "Lamp");
  EXPECT_FALSE(lamp.visible);
  EXPECT_TRUE(lamp.active);
}

}  // namespace

namespace {

// Every item of the sample whose script has a click procedure can be clicked: it
// handles the click event and its current animation names a hit volume that it has.
TEST_F(WorldSampleTest, EveryItemWithAClickProcedureHasAHitArea) {
  int clickable = 0;
  for (const char* file : {"Study.level", "Garden.level", "Attic.level"}) {
    ASSERT_TRUE(LoadScreenSetFromFile(std::string("data\\") + file));
    for (const TItemCoreStuff& item : CurrentScreenSet.item) {
      const std::string script(item.source.script.begin(), item.source.script.end());
      if (script.find("procedure OnPhoto") == std::string::npos) continue;
      ++clickable;
      SCOPED_TRACE(std::string(file) + " " + item.key.key);
      EXPECT_TRUE(item.handleEvent[EVT_ONPHOTO]);
      ASSERT_GE(item.currentAnimation, 0);
      const std::string& hit = item.animation[static_cast<size_t>(item.currentAnimation)].m_BoundingHierarchyName;
      EXPECT_FALSE(hit.empty());
      ASSERT_TRUE(item.m_BoundingHierarchy != nullptr);
      EXPECT_NE(item.m_BoundingHierarchy->getValue(hit), nullptr);
    }
  }
  EXPECT_GE(clickable, 10);
}

}  // namespace

namespace {

// The screen sets of the sample's world definition, in its order: (name, level file).
std::vector<std::pair<std::string, std::string>> WorldScreenSets() {
  std::vector<std::pair<std::string, std::string>> sets;
  std::istringstream in(ReadWholeFile(std::string(ENGINE_SOURCE_DIR) + "/sample/data/WorldDefinition.ini"));
  std::string name;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("name=", 0) == 0) name = line.substr(5);
    if (line.rfind("file=", 0) == 0) sets.emplace_back(name, line.substr(5));
  }
  return sets;
}

// The scripts of the screen set's items, one text.
std::string ItemScripts(const std::string& file) {
  std::string all;
  EXPECT_TRUE(LoadScreenSetFromFile(file)) << file;
  for (const TItemCoreStuff& item : CurrentScreenSet.item)
    all += std::string(item.source.script.begin(), item.source.script.end()) + "\n";
  return all;
}

// Every close-up kind that a sample screen set hosts can be opened there: an item's script
// launches it by name, or the screen set's level opens it from its own scene (the pirate's
// note, the tree room's key sketch).
// And every close-up kind the factory builds for play is hosted and opened by some sample
// screen set: none is out of a player's reach. Six kinds have a class but no screen set of
// the engine's hosting table lists them, so the game never builds them in play (the bell,
// the compass, the hex aim, the foyer's letter, the fish room and the rail bench).
TEST_F(WorldSampleTest, EveryCloseUpAScreenSetHostsIsOpenedThere) {
  const std::set<std::string> openedByTheLevel = {"EPirateCardNote", "LKeySketch"};
  const auto sets = WorldScreenSets();
  ASSERT_GE(sets.size(), 50u);
  int hosted = 0;
  std::set<int32_t> reachable;
  for (const auto& [name, file] : sets) {
    const std::string scripts = ItemScripts(file);
    for (const int32_t kind : TVignetteManager::GetVignetteTypes(file)) {
      ++hosted;
      const std::string closeUp = TVignetteManager::ConvertVignetteTypeToString(kind);
      if (openedByTheLevel.count(closeUp) == 1 || scripts.find("LaunchVignette('" + closeUp + "'") != std::string::npos)
        reachable.insert(kind);
      else
        ADD_FAILURE() << name << " hosts " << closeUp << " but no item of it opens it";
    }
  }
  EXPECT_GE(hosted, 50) << "the screen sets' close-ups were listed";
  const std::set<std::string> neverHosted = {"BellVignette", "CompassVignette", "HexAim",
                                             "TFFoyerNote",  "DozidaziRoomFish", "RailTest"};
  int built = 0;
  for (int32_t kind = 0; kind < TVignetteManager::kNoVignette; ++kind) {
    if (VignetteFactoryRow(kind).className == nullptr) continue;
    ++built;
    const std::string closeUp = TVignetteManager::ConvertVignetteTypeToString(kind);
    if (neverHosted.count(closeUp) == 1) {
      // Should a screen set come to host one, it must be opened there like the others.
      bool hostedSomewhere = false;
      for (const auto& [name, file] : sets)
        for (const int32_t hostedKind : TVignetteManager::GetVignetteTypes(file)) hostedSomewhere |= hostedKind == kind;
      EXPECT_FALSE(hostedSomewhere) << closeUp << " is hosted now: take it off the list of kinds never built in play";
      continue;
    }
    EXPECT_EQ(reachable.count(kind), 1u) << closeUp << " is built by the factory but no sample screen set opens it";
  }
  EXPECT_GE(built, 50) << "the factory's kinds were listed";
}

// Every first argument of the calls that match in the text.
void AddMatches(std::set<std::string>& keys, const std::string& text, const std::regex& pattern) {
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) keys.insert((*it)[1].str());
}

// The label keys that a play of the sample asks for have a text in the sample's English
// labels: the engine's own (window, toolbar, tutorial nudge), the texts the items' scripts
// show, the tips and dialogs the built levels and close-ups show, the inventory items' names
// that the toolbar's strip shows, and the tasks, steps, hints and achievements.
TEST_F(WorldSampleTest, EveryLabelTheSampleAsksForHasAText) {
  const std::string sample = std::string(ENGINE_SOURCE_DIR) + "/sample";
  std::set<std::string> keys = {"WINDOW_TITLE", "WIN256_ERROR", "tutorial_gentlenudge", "UI_SMARTGUIDE", "UI_Hint",
                                "UI_Objective", "UI_AchievementComplete", "UI_HELP", "UI_MENU", "NO_HINT", "NO_TASK"};
  const std::regex shown("(?:ShowDialog|ShowDialogInfo|ShowDialogDetailed|ShowTip)\\s*\\(\\s*'([^']*)'");
  // Every screen set of the world: what a tour of the sample can reach.
  for (const auto& [name, file] : WorldScreenSets()) {
    ASSERT_TRUE(LoadScreenSetFromFile(file)) << name;
    for (const TItemCoreStuff& item : CurrentScreenSet.item) {
      const std::string script(item.source.script.begin(), item.source.script.end());
      AddMatches(keys, script, shown);
      // An item that puts itself into the inventory is named on the strip.
      if (script.find("AddMeToPlayerInventory") != std::string::npos) keys.insert(item.key.key);
    }
  }
  for (const auto& entry : std::filesystem::directory_iterator(sample + "/data/levels"))
    AddMatches(keys, ReadWholeFile(entry.path().string()), std::regex("ItemName\\s*=\\s*([^\\r\\n]+)"));
  // The tips and dialogs the built levels and close-ups show by a fixed key.
  // (a literal that is the whole argument; a key built from parts is the level's own test's)
  const std::regex levelShown("(?:ShowTip|ShowLevelDialog|ShowPirateDialog)\\(\"([^\"]+)\"\\)");
  for (const char* folder : {"/src/levels", "/src/vignettes"})
    for (const auto& entry : std::filesystem::directory_iterator(std::string(ENGINE_SOURCE_DIR) + folder))
      if (entry.path().extension() == ".cpp") AddMatches(keys, ReadWholeFile(entry.path().string()), levelShown);
  keys.insert("SKIP_BAR_NOT_CHARGED");
  keys.insert("PUZZLE_DIALOG_PedestalPanic");  // the sample close-up's help
  AddMatches(keys, ReadWholeFile(sample + "/data/Tasks.xml"), std::regex("label=\"([^\"]*)\""));
  AddMatches(keys, ReadWholeFile(sample + "/data/Achievements.xml"), std::regex("Name=\"([^\"]*)\""));
  EXPECT_GE(keys.size(), 20u) << "the lists were read";
  EXPECT_TRUE(keys.count("STUDY_ChestLockedKeyHeld") == 1 && keys.count("TOOL_Key") == 1);
  EXPECT_EQ(keys.count("TIP_PirateCard_Sun"), 1u) << "the levels' sources were read";
  EXPECT_EQ(keys.count("TIP_PEDESTAL_CLOSED"), 1u) << "every screen set's scripts were read";

  InitializeLanguages();
  CurrentLanguageCode = "EN";
  InitializeLocalizationEngine();
  for (const std::string& key : keys) {
    // The tasks' texts come from the hints' file first; every other text from the labels.
    EXPECT_NE(GetLabel(key, "Hints.txt"), AnsiToWide(key)) << key << " has no text: the player would see the key";
  }
  UnInitializeLocalizationEngine();
  UninitializeLanguages();
}

// Every dialog the sample can show has a text and a layout that wraps it inside the design
// screen, in both languages: without a layout ("<label>_INFO") a dialog's lines are not
// wrapped and a long one runs off both edges of the screen. The dialogs are the ones the
// items' scripts show, the ones the engine shows by a fixed key, and the labels named as
// dialogs (DIALOG_*, PUZZLE_DIALOG_*: the levels' and the close-ups' help).
TEST_F(WorldSampleTest, EveryDialogTheSampleShowsHasATextAndWrapsInsideTheScreen) {
  std::set<std::string> dialogs;
  const std::regex scripted(
      "Show(?:Persistant|Inventory)?Dialog(?:Info|Detailed|Series)?\\s*\\(\\s*'([^']+)'");
  for (const auto& [name, file] : WorldScreenSets()) AddMatches(dialogs, ItemScripts(file), scripted);
  const std::regex engineShown("Show(?:Level|Pirate)?Dialog\\(\\s*\"([^\"]+)\"");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(ENGINE_SOURCE_DIR) + "/src"))
    if (entry.path().extension() == ".cpp") AddMatches(dialogs, ReadWholeFile(entry.path().string()), engineShown);
  EXPECT_EQ(dialogs.count("STUDY_ChestOpen"), 1u) << "the scripts were read";
  EXPECT_EQ(dialogs.count("tutorial_gentlenudge"), 1u) << "the engine's sources were read";
  EXPECT_EQ(dialogs.count("DIALOG_Pirate_WrongTool"), 1u) << "the levels' own dialogs were read";

  // Labels named as dialogs, in either language: each language must have them all.
  for (const char* language : {"EN", "FR"}) {
    std::vector<std::u16string> lines;
    ASSERT_TRUE(ReadWideTextLines(std::string(ENGINE_SOURCE_DIR) + "/sample/data_i18n/" + language + "/labels.txt",
                                  lines));
    for (const std::u16string& line : lines) {
      const std::string key = WideToAnsi(line.substr(0, line.find(u'=')));
      const bool named = key.rfind("DIALOG_", 0) == 0 || key.rfind("PUZZLE_DIALOG_", 0) == 0;
      if (named && key.size() > 5 && key.compare(key.size() - 5, 5, "_INFO") != 0) dialogs.insert(key);
    }
  }
  // A key built from parts ("PUZZLE_DIALOG_" and the close-up's name) is matched by its prefix.
  std::erase_if(dialogs, [](const std::string& key) { return key.back() == '_'; });
  EXPECT_EQ(dialogs.count("PUZZLE_DIALOG_PedestalPanic"), 1u) << "the labels named as dialogs were read";

  InitializeLanguages();
  for (const char* language : {"EN", "FR"}) {
    SCOPED_TRACE(language);
    CurrentLanguageCode = language;
    InitializeLocalizationEngine();
    for (const std::string& label : dialogs) {
      EXPECT_NE(GetLabel(label), AnsiToWide(label)) << label << " has no text: the player would see the key";
      const std::string layout = WideToAnsi(GetLabel(label + "_INFO"));
      if (layout == label + "_INFO") {
        ADD_FAILURE() << label << " has no layout: its lines are not wrapped";
        continue;
      }
      const TDialog dialog(label, "", layout);
      EXPECT_GT(dialog.m_MaxTextWidth, 0.0f) << label << ": " << layout;
      EXPECT_GE(dialog.m_XPos - dialog.m_MaxTextWidth / 2, 0.0f) << label << " starts off the screen: " << layout;
      EXPECT_LE(dialog.m_XPos + dialog.m_MaxTextWidth / 2, 1024.0f) << label << " ends off the screen: " << layout;
    }
    UnInitializeLocalizationEngine();
  }
  UninitializeLanguages();
}

}  // namespace
