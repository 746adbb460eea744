// The level maintenance tools over a temporary data folder: files of the previous format,
// files written by the engine's own writer, files that cannot be read, and things in the
// folder that are not .level files.
#include "core/level_tools.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/level_file.h"
#include "core/loaded_screen_set.h"
#include "platform/hash_map.h"
#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "scene/collision/bounding_hierarchy.h"
#include "scene/collision/bounding_volume.h"
#include "screen_set_samples.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

class LevelToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    InitializeLogger(dir / "tools");
    SetContentRoot(dir.path());
    fs::create_directories(data);
    Reset();
  }
  void TearDown() override {
    Reset();
    SetContentRoot("");
    UninitializeLogger();
    unsetenv("XDG_DATA_HOME");
  }
  static void Reset() { ResetScreenSetReader(); }
  std::string Log() const { return ReadWholeFile(Logger->LogFileName()); }
  // The error messages logged since `from` characters of the log.
  std::vector<std::string> ErrorsSince(size_t from) const {
    std::vector<std::string> errors;
    std::istringstream in(Log().substr(from));
    std::string line;
    const std::string mark = "** ERROR **:";
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind(mark, 0) != 0) continue;
      line.erase(0, mark.size());
      if (line.size() > 9 && line[2] == ':' && line[5] == ':' && line[8] == ':') line.erase(0, 9);
      errors.push_back(line);
    }
    return errors;
  }
  // The .level files of the data folder in the order the tools see them.
  std::vector<std::string> Listed() const {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(data)) {
      std::string ext = entry.path().extension().string();
      for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (!entry.is_directory() && ext == ".level") files.push_back(Path(entry.path().filename().string()));
    }
    return files;
  }
  std::string Path(const std::string& name) const { return data + "/" + name; }
  // Writes the record through the engine's writer.
  void WriteLevel(const std::string& name, TLevelCoreStuff level) {
    CurrentScreenSet = std::move(level);
    ASSERT_TRUE(SaveScreenSetToFile(Path(name)));
    Reset();
  }
  static bool ReadBack(const std::string& path) { return ReadScreenSetAfresh(path); }
  static TLevelCoreStuff Sample() {
    TLevelCoreStuff level;
    MakeSampleScreenSet(level);
    return level;
  }

  TempDir dir;
  const std::string data = dir / "data";
};

// One item of each kind of fault, beside a clean one.
TLevelCoreStuff FaultyScreenSet() {
  TLevelCoreStuff level;
  level.nbVisuals = 2;
  level.visual[0] = TVisualEntry{KW("A", 0), "data\\a.png", false};
  level.visual[1] = TVisualEntry{KW("B", 1), "data\\b.png", false};
  level.item.reserve(3);  // the references below stay valid
  auto item = [&](const std::string& key) -> TItemCoreStuff& {
    level.item.emplace_back();
    level.nbItems = static_cast<int32_t>(level.item.size());
    TItemCoreStuff& it = level.item.back();
    it.key = KW(key, 0);
    it.nbAnimations = 1;
    it.animation[0].key = KW("still", 0);
    it.animation[0].FrameVisual = KW("A", 1);
    return it;
  };
  auto path = [](TItemCoreStuff& it, const std::string& key, const std::vector<std::string>& animations) {
    TItemMove move;
    move.key = KW(key, 0);
    move.nbSteps = static_cast<int32_t>(animations.size());
    for (const std::string& a : animations) {
      TMoveStep step;
      step.animation = KW(a, 0);
      move.step.push_back(step);
    }
    it.move.push_back(move);
    it.nbMoves = static_cast<int32_t>(it.move.size());
  };
  path(item("Clean"), "idle", {"still"});
  // A visual id equal to the visual count and a negative one; no paths: only "no paths",
  // whatever the path table holds past the count.
  TItemCoreStuff& edge = item("Edge");
  edge.nbAnimations = 3;
  edge.animation[1].key = KW("Walk", 0);
  edge.animation[1].FrameVisual = KW("C", 2);
  edge.animation[2].key = KW("Run", 0);
  edge.animation[2].FrameVisual = KW("D", -1);
  edge.animation[3].FrameVisual = KW("past the count", 99);
  TItemCoreStuff& paths = item("Paths");
  path(paths, "Empty", {});
  path(paths, "Three", {"still", "still", ""});
  edge.move = paths.move;  // nbMoves stays 0
  return level;
}

const std::vector<std::string> kFaultLines = {
    "Edge:Walk:no visual defined", "Edge:Run:no visual defined", "Edge:no paths", "Paths:Empty:path with no nodes",
    "Paths:Three:Step 2:Missing visual"};

TEST_F(LevelToolsTest, ValidationLogsEachFaultOnce) {
  CurrentScreenSet = FaultyScreenSet();
  const size_t from = Log().size();
  ValidateLevelItems();
  EXPECT_EQ(ErrorsSince(from), kFaultLines);
}

TEST_F(LevelToolsTest, MigrationRewritesPreviousFilesInTheCurrentFormat) {
  WriteWholeFile(Path("First.level"), SampleLevelBytes(true).bytes);
  WriteWholeFile(Path("SECOND.LEVEL"), SampleLevelBytes(true).bytes);
  WriteWholeFile(Path("notes.txt"), "not a screen set");
  fs::create_directories(Path("folder.level"));
  const size_t from = Log().size();
  MigrateAllLevels(data);

  const std::vector<std::string> files = Listed();
  ASSERT_EQ(files.size(), 2u);
  // The message grows file after file, without separator.
  EXPECT_EQ(LevelToolsMessage(), files[0] + " PROCESSED" + files[1] + " PROCESSED");
  const std::string log = Log().substr(from);
  EXPECT_NE(log.find("Starting level migration for folder:" + data), std::string::npos);
  for (const std::string& file : files) EXPECT_NE(log.find("Processing:" + file), std::string::npos) << file;
  EXPECT_EQ(log.find("notes.txt"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(Path("notes.txt")), "not a screen set");
  EXPECT_TRUE(ErrorsSince(from).empty());

  const TLevelCoreStuff expected = Sample();
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    // Read by the current-format reader: the previous reader's colourless items became
    // items with a stored pose colour.
    const std::string bytes = ReadWholeFile(file);
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[4]) | (static_cast<uint8_t>(bytes[5]) << 8), 40);
    ASSERT_TRUE(ReadBack(file));
    const TLevelCoreStuff& got = CurrentScreenSet;
    EXPECT_EQ(got.labelsFile, expected.labelsFile);
    EXPECT_EQ(got.nbVisuals, 2);
    EXPECT_EQ(got.visual[1].filename, expected.visual[1].filename);
    EXPECT_TRUE(got.visual[1].isMainLayerVisualToLoadOnDemand);
    EXPECT_EQ(got.location[0].adjacentLevelId[1], 5);
    EXPECT_EQ(got.location[0].hints[0].required_lens, "LENS_X");
    EXPECT_EQ(got.lastGameMusicPlayed, "Theme");
    ASSERT_EQ(got.nbItems, 1);
    const TItemCoreStuff& item = got.item[0];
    EXPECT_EQ(CodeToString(item.source), "begin end.");
    EXPECT_EQ(item.animation[0].m_BoundingHierarchyName, "KeyHit");
    EXPECT_EQ(item.friendlyVariable[0].key, "SCORE");
    EXPECT_EQ(item.m_Emitters[0], "Sparks");
    EXPECT_EQ(item.Darkness, 200);
    EXPECT_EQ(item.ClipHeight, 0.75f);
    // The current pose is not copied: a new item holds zeroes.
    EXPECT_EQ(item.X, 0.0f);
    EXPECT_EQ(item.Alpha, 0.0f);
    EXPECT_EQ(item.currentPopupID, "");
    // Every path node untinted, also the one the old file tinted 1, 2, 3.
    ASSERT_EQ(item.move[0].step.size(), 2u);
    for (const TMoveStep& step : item.move[0].step) {
      EXPECT_EQ(step.red, 255);
      EXPECT_EQ(step.green, 255);
      EXPECT_EQ(step.blue, 255);
    }
  }

  // Validating the migrated files is clean; the message names only the last file.
  const size_t validated = Log().size();
  ValidateLevels(data);
  EXPECT_TRUE(ErrorsSince(validated).empty());
  EXPECT_EQ(LevelToolsMessage(), files[1] + " PROCESSED");
}

TEST_F(LevelToolsTest, MigrationCopiesContentAndHierarchiesButNotTheCurrentState) {
  // The current screen set has two items with a state of their own.
  CurrentScreenSet.item.resize(2);
  CurrentScreenSet.nbItems = 2;
  CurrentScreenSet.item[0].X = 0.7f;
  CurrentScreenSet.item[0].currentStep = 3;
  CurrentScreenSet.item[0].Red = 9;
  CurrentScreenSet.visual[3].filename = "past the count";

  TLevelCoreStuffPrevious previous;
  MakeSampleScreenSet(previous);
  TItemCoreStuff& old = previous.item[0];
  old.X = 0.1f;
  old.currentStep = 1;
  old.Red = 200;
  old.move[0].step[1].red = 1;
  old.m_BoundingHierarchy = THierarchyMap(new tStringHash(true, 10));
  auto* hit = new TBoundingHierarchy(new TBoundingCircle("ring", 10.0f, 20.0f, 0.0f, 5.0f), "Hit");
  old.m_BoundingHierarchy->setValue("Hit", hit);
  auto* alt = new TBoundingHierarchy("own name");
  old.m_BoundingHierarchy->setValue("Alt", alt);

  MigrateLevelFromPreviousFormat(previous);
  TLevelCoreStuff& level = CurrentScreenSet;
  ASSERT_EQ(level.nbItems, 1);
  ASSERT_EQ(level.item.size(), 1u);
  const TItemCoreStuff& item = level.item[0];
  EXPECT_EQ(item.key.key, "Key");
  EXPECT_EQ(item.hintName, "KeyHint");
  EXPECT_EQ(item.move[0].step[1].red, 255);
  EXPECT_EQ(old.move[0].step[1].red, 1);  // the record itself is left as read
  // What the item held stays; the record's state is not taken.
  EXPECT_EQ(item.X, 0.7f);
  EXPECT_EQ(item.currentStep, 3);
  EXPECT_EQ(item.Red, 9);
  // Past the visual count the table keeps what it held.
  EXPECT_EQ(level.visual[3].filename, "past the count");
  EXPECT_EQ(level.visual[0].filename, "data\\Art\\door.png");

  // Copies under their own names; the record keeps its hierarchies.
  ASSERT_NE(item.m_BoundingHierarchy, nullptr);
  EXPECT_EQ(item.m_BoundingHierarchy->getCount(), 2);
  EXPECT_FALSE(item.m_BoundingHierarchy->containsKey("Alt"));
  auto* hitCopy = static_cast<TBoundingHierarchy*>(item.m_BoundingHierarchy->getValue("Hit"));
  auto* altCopy = static_cast<TBoundingHierarchy*>(item.m_BoundingHierarchy->getValue("own name"));
  ASSERT_NE(hitCopy, nullptr);
  ASSERT_NE(altCopy, nullptr);
  EXPECT_NE(hitCopy, hit);
  EXPECT_NE(altCopy, alt);
  EXPECT_EQ(old.m_BoundingHierarchy->getValue("Hit"), hit);
  EXPECT_EQ(old.m_BoundingHierarchy->getValue("Alt"), alt);
  EXPECT_NE(item.m_WorldMatrix, nullptr);
  EXPECT_NE(item.m_InvertWorldMatrix, nullptr);
}

TEST_F(LevelToolsTest, ValidationOverFilesGoesOnPastUnreadableOnes) {
  // The writer stores as many paths as the table holds: the pathless item gets none.
  TLevelCoreStuff faulty = FaultyScreenSet();
  faulty.item[1].move.clear();
  WriteLevel("Faults.level", std::move(faulty));
  TLevelCoreStuff clean = FaultyScreenSet();
  clean.item.resize(1);
  clean.nbItems = 1;
  WriteLevel("Clean.level", std::move(clean));
  WriteWholeFile(Path("Broken.level"), "not a screen set at all");
  WriteWholeFile(Path("Empty.level"), "");

  const size_t from = Log().size();
  ValidateLevels(data);
  const std::vector<std::string> errors = ErrorsSince(from);
  std::vector<std::string> faults;
  int unreadable = 0;
  for (const std::string& e : errors) {
    if (e.find("Level file not processed: ") == 0) ++unreadable;
    for (const std::string& line : kFaultLines)
      if (e == line) faults.push_back(e);
  }
  EXPECT_EQ(faults, kFaultLines);
  EXPECT_EQ(unreadable, 2) << ::testing::PrintToString(errors);
  // The message names the last file that was validated.
  std::string last;
  for (const std::string& file : Listed())
    if (file.find("Broken") == std::string::npos && file.find("Empty") == std::string::npos) last = file;
  EXPECT_EQ(LevelToolsMessage(), last + " PROCESSED");
  const std::string log = Log().substr(from);
  EXPECT_NE(log.find("Validating levels  for folder: " + data), std::string::npos);
}

TEST_F(LevelToolsTest, UnreadableFilesAreLeftAsTheyAre) {
  // Each tool, over a good file and two it cannot read (a current-format file is not one
  // of the previous format, and a file cut short).
  const std::string cut = SampleLevelBytes(false).bytes.substr(0, 300);
  struct Row {
    const char* name;
    std::function<void(const std::string&)> tool;
    bool previousGood;
  } rows[] = {{"migrate", MigrateAllLevels, true}, {"validate", ValidateLevels, false},
              {"reset", ResetLevels, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(data);
    fs::create_directories(data);
    if (row.previousGood) {
      WriteWholeFile(Path("Good.level"), SampleLevelBytes(true).bytes);
    } else {
      TLevelCoreStuff good = Sample();
      good.item[0].source = TScriptCode();
      WriteLevel("Good.level", std::move(good));
    }
    WriteWholeFile(Path("Cut.level"), cut);
    WriteWholeFile(Path("Text.level"), "hello");
    row.tool(data);
    EXPECT_EQ(ReadWholeFile(Path("Cut.level")), cut);
    EXPECT_EQ(ReadWholeFile(Path("Text.level")), "hello");
    EXPECT_EQ(LevelToolsMessage().find("Cut.level"), std::string::npos);
    EXPECT_NE(LevelToolsMessage().find(Path("Good.level") + " PROCESSED"), std::string::npos);
    EXPECT_TRUE(ReadBack(Path("Good.level")));
    EXPECT_EQ(CurrentScreenSet.nbItems, 1);
  }
}

TEST_F(LevelToolsTest, ResetStoresTheStartingState) {
  TLevelCoreStuff level = Sample();
  TItemCoreStuff& item = level.item[0];
  item.source = TScriptCode();  // no script to compile
  item.DisableCoef = 5;
  item.IdleCoef = 7;
  item.currentPopupID = "pop";
  item.currentStep = 1;
  item.MustApplyClipping = true;
  WriteLevel("Scene.level", std::move(level));
  const size_t from = Log().size();
  ResetLevels(data);
  EXPECT_NE(Log().substr(from).find("Resetting levels  for folder: " + data), std::string::npos);
  EXPECT_EQ(LevelToolsMessage(), Path("Scene.level") + " PROCESSED");
  ASSERT_TRUE(ReadBack(Path("Scene.level")));
  const TItemCoreStuff& reset = CurrentScreenSet.item[0];
  EXPECT_EQ(reset.DisableCoef, 0);
  EXPECT_EQ(reset.IdleCoef, 0);
  EXPECT_EQ(reset.currentPopupID, "");
  EXPECT_EQ(reset.currentStep, 0);
  EXPECT_FALSE(reset.MustApplyClipping);
  EXPECT_TRUE(reset.MustPlayStartPathEvent);
}

TEST_F(LevelToolsTest, AFolderWithoutLevelFilesOnlyLogsItsStart) {
  WriteWholeFile(Path("readme.txt"), "x");
  for (const auto& tool : {MigrateAllLevels, ValidateLevels, ResetLevels}) {
    const size_t from = Log().size();
    tool(data);
    const std::string log = Log().substr(from);
    EXPECT_NE(log.find(data), std::string::npos);
    EXPECT_EQ(log.find("Processing:"), std::string::npos);
    EXPECT_EQ(LevelToolsMessage(), "");
  }
}

}  // namespace
