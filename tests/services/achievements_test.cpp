/*
 * Drives the achievement manager through definition files written to a temporary content folder
 * and checks which achievements complete and which banners they ask for. Load writes the XML and
 * builds a fresh manager from it. The tests then report stars, sketches and windows, and call
 * CompleteAchievement, which is the moment a rule is checked. Banners are read back from the
 * display set up by the base fixture; no frames are stepped here, so they pile up in the order
 * asked for. The save tests encode a manager, inspect or damage the bytes, and decode them against
 * the definition file present at that time.
 */
#include "services/achievements.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/binary_codec.h"
#include "platform/hash_map.h"
#include "platform/os/content_path.h"
#include "scene/animation/animation_engine.h"
#include "scene/nodes/base_scene_node.h"
#include "services/achievement_display.h"
#include "scene/nodes/text_scene_node.h"
#include "stored_bytes.h"
#include "banner_fixture.h"
#include "test_support.h"

namespace {

// Achievements.xml with the special names, 21 plain ones and the meta one last.
std::string TwentyFive() {
  // The order matters to the tests: the three special names take indices 0 to 2, Plain0 to Plain20
  // take 3 to 23, and the meta achievement is 24.
  std::string xml = "<Achievements>\n  <!-- the rules -->\n";
  xml += "  <A Name=\"CollectRedStars\" Icon=\"icons\\stars.png\" Hidden=\"TRUE\"/>\n";
  xml += "  <Other Name=\"CatBurglar\" Hidden=\"yes\"/>\n";
  xml += "  <A Name=\"QuickScrivel\" Hidden=\"true\"/>\n";
  for (int i = 0; i < 21; ++i) xml += "  <A Name=\"Plain" + std::to_string(i) + "\"/>\n";
  xml += "  <A Name=\"Zerezarivuv\"/>\n</Achievements>\n";
  return xml;
}

class AchievementsTest : public BannerTest {
 protected:
  // The file has to be written before the manager is built, because the constructor reads it. A
  // second Load destroys the previous manager, so references returned earlier dangle from then on.
  TAchievementManager& Load(const std::string& xml) {
    WriteWholeFile(dir_ / "data/Achievements.xml", xml);
    manager_ = std::make_unique<TAchievementManager>();
    return *manager_;
  }
  // The name must be in the loaded list: an unknown one gives a null pointer, which is
  // dereferenced here.
  bool Completed(const std::string& name) const { return manager_->GetAchievement(name)->m_Completed; }

  std::unique_ptr<TAchievementManager> manager_;
};

TEST_F(AchievementsTest, ReadsEveryChildWhateverItsName) {
  // Longer than the 255 characters a name keeps, so the cut shows.
  const std::string longName(300, 'N');
  TAchievementManager& m =
      Load("<R><A Name=\"" + longName + "\" Icon=\"i.png\" Hidden=\"tRuE\"/><!-- c --><B Name=\"b\" Hidden=\"1\"/></R>");
  ASSERT_EQ(m.Count(), 2);
  EXPECT_EQ(m.GetAchievement(0)->m_Name, std::string(255, 'N'));
  EXPECT_EQ(m.GetAchievement(0)->m_IconPath, "i.png");
  // The value is compared without regard to case, but it has to be the word: "1" on the second
  // entry leaves the flag false.
  EXPECT_TRUE(m.GetAchievement(0)->m_DesciptionHidden);
  EXPECT_EQ(m.GetAchievement(1)->m_Name, "b");
  EXPECT_EQ(m.GetAchievement(1)->m_IconPath, "");
  EXPECT_FALSE(m.GetAchievement(1)->m_DesciptionHidden);
  EXPECT_FALSE(m.GetAchievement(1)->m_Completed);
  EXPECT_EQ(m.GetAchievement(2), nullptr);
  EXPECT_EQ(m.GetAchievement(-1), nullptr);
  // The window count starts at 1, not 0, which shifts the CatBurglar arithmetic by one.
  EXPECT_EQ(m.m_WindowsOpen, 1);
}

TEST_F(AchievementsTest, MissingFileGivesAnEmptyListThatCompletesNothing) {
  // Built directly instead of through Load, so no definition file has been written.
  TAchievementManager m;
  EXPECT_EQ(m.Count(), 0);
  m.CompleteAchievement("Zerezarivuv");
  EXPECT_TRUE(Shown().empty());
}

TEST_F(AchievementsTest, LookupIgnoresCaseButTheRulesGoByTheStoredName) {
  struct Row {
    std::string stored, asked;
    bool completes;
  };
  const std::vector<Row> rows = {
      {"CatBurglar", "catburglar", false},   // found, but its rule waits for 31 windows
      {"catburglar", "CatBurglar", true},    // stored in another spelling: a plain one
      {"QuickScrivel", "QUICKSCRIVEL", false},
      {"Plain", "pLAIN", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored + " asked as " + row.asked);
    Load("<R><A Name=\"" + row.stored + "\"/></R>");
    // Both lookups must give the same object, which proves that the spelling asked for does not
    // matter.
    ASSERT_EQ(manager_->GetAchievement(row.asked), manager_->GetAchievement(0));
    manager_->CompleteAchievement(row.asked);
    // The rule is picked by the stored spelling: "catburglar" does not equal "CatBurglar", so it
    // has no window rule and completes at once.
    EXPECT_EQ(manager_->GetAchievement(0)->m_Completed, row.completes);
  }
  // The list still holds "Plain" from the last row; a trailing blank is not trimmed in the lookup.
  EXPECT_EQ(manager_->GetAchievement("Plain "), nullptr);
}

TEST_F(AchievementsTest, RedStarsShowOnEveryStarUntilTheTwentieth) {
  Load(TwentyFive());
  auto setStarComplete = [this](int32_t n) {
    manager_->SetStarFound(n);
    manager_->CompleteAchievement("CollectRedStars");
  };
  // Stars 0 to 17 are marked without asking for completion, so no banner is up when the first row
  // adds the nineteenth star.
  for (int32_t n = 0; n < 18; ++n) manager_->SetStarFound(n);
  struct Row {
    int32_t star;
    int32_t found;
    bool completed;
    size_t shown;
  };
  const std::vector<Row> rows = {
      {18, 19, false, 1},  // the nineteenth: a banner, still open
      {3, 19, false, 2},   // a star found before: a banner again
      {-1, 19, false, 3},  // outside the stars: ignored, but the banner shows
      {19, 20, true, 4},   // the twentieth completes it
      {19, 20, true, 4},   // later calls do nothing
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.star);
    setStarComplete(row.star);
    EXPECT_EQ(manager_->GetNumberStarsFound(), row.found);
    EXPECT_EQ(Completed("CollectRedStars"), row.completed);
    EXPECT_EQ(Shown().size(), row.shown);
  }
  // The four requests before and at completion each left a banner; the fifth, made after it, added
  // none.
  EXPECT_EQ(Shown(), std::vector<std::string>(4, "CollectRedStars"));
  // Stars run from 0 to 19, and an index outside that range reads as not found.
  EXPECT_FALSE(manager_->GetStarFound(20));
  EXPECT_FALSE(manager_->GetStarFound(-1));
  EXPECT_TRUE(manager_->GetStarFound(19));
}

TEST_F(AchievementsTest, CatBurglarCompletesAtExactlyThirtyOneWindows) {
  for (bool closeOne : {false, true}) {
    SCOPED_TRACE(closeOne ? "one window closed" : "no window closed");
    Load(TwentyFive());
    int32_t completedAt = 0;
    // The limit of 40 ends the loop if the achievement never completes; completedAt then stays 0
    // and the check below fails.
    for (int32_t call = 1; call <= 40 && completedAt == 0; ++call) {
      manager_->OpenWindow();
      manager_->CompleteAchievement("CatBurglar");
      // The close comes after the check. Call 10 sees 11 windows and leaves 10, so from then on
      // call n sees n windows and reaches 31 at call 31. Without the close, call n sees n + 1 and
      // call 30 is enough.
      if (closeOne && call == 10) manager_->CloseWindow();
      if (Completed("CatBurglar")) completedAt = call;
    }
    EXPECT_EQ(completedAt, closeOne ? 31 : 30);
    EXPECT_EQ(manager_->m_WindowsOpen, 31);
  }
}

TEST_F(AchievementsTest, QuickScrivelWaitsForEightSketches) {
  Load(TwentyFive());
  // Seven of the eight sketches, leaving out 7; 8 and -1 lie outside the range 0 to 7 and are
  // ignored.
  for (int32_t n : {0, 1, 2, 3, 4, 5, 6, 8, -1}) manager_->SetSketchDone(n);
  EXPECT_EQ(manager_->GetNumberSketchesDone(), 7);
  EXPECT_FALSE(manager_->GetSketchDone(8));
  manager_->CompleteAchievement("QuickScrivel");
  EXPECT_FALSE(Completed("QuickScrivel"));
  // Unlike the red stars, an unfinished set of sketches asks for no banner.
  EXPECT_TRUE(Shown().empty());
  manager_->SetSketchDone(7);
  manager_->CompleteAchievement("QuickScrivel");
  EXPECT_TRUE(Completed("QuickScrivel"));
  EXPECT_EQ(Shown(), std::vector<std::string>{"QuickScrivel"});
}

TEST_F(AchievementsTest, TheLastOtherAchievementCompletesTheMetaOneBehindIt) {
  Load(TwentyFive());
  // The progress behind the three special rules is completed first, so that the loop below can
  // complete them by name. Thirty opens on top of the initial window make 31.
  for (int32_t n = 0; n < 20; ++n) manager_->SetStarFound(n);
  for (int32_t n = 0; n < 8; ++n) manager_->SetSketchDone(n);
  for (int32_t n = 0; n < 30; ++n) manager_->OpenWindow();
  const int32_t last = manager_->Count() - 1;
  // With 25 entries last is 24, so the loop covers 0 to 22 and leaves Plain20 at 23 and the meta
  // achievement at 24.
  for (int32_t i = 0; i < last - 1; ++i) manager_->CompleteAchievement(manager_->GetAchievement(i)->m_Name);
  EXPECT_FALSE(Completed("Zerezarivuv"));
  const size_t before = Shown().size();
  manager_->CompleteAchievement("Plain20");
  EXPECT_TRUE(Completed("Zerezarivuv"));
  const std::vector<std::string> shown = Shown();
  ASSERT_EQ(shown.size(), before + 2);
  EXPECT_EQ(shown[before], "Plain20");
  EXPECT_EQ(shown[before + 1], "Zerezarivuv");
}

class AchievementSaveTest : public AchievementsTest {
 protected:
  std::string Save(const TAchievementManager& m) {
    // An EXPECT, because the fatal ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(m.Encode("profile/achievement.save"));
    return ReadWholeFile(dir_ / "profile/achievement.save");
  }
  void SetUp() override {
    AchievementsTest::SetUp();
    // Encode does not create folders: it fails when the target's folder is absent.
    std::filesystem::create_directories(dir_ / "profile");
  }
};

TEST_F(AchievementSaveTest, FileBytesOneRowPerField) {
  TAchievementManager& m = Load("<R><A Name=\"First\"/><A Name=\"Second\"/></R>");
  m.CompleteAchievement("second");
  m.SetStarFound(0);
  m.SetStarFound(19);
  m.SetSketchDone(7);
  // The count goes from 1 to 0 to -1 and is not held at zero, so the file stores a negative
  // number.
  m.CloseWindow();
  m.CloseWindow();
  std::string stars(20, '\0');
  stars[0] = stars[19] = 1;
  std::string sketches(8, '\0');
  sketches[7] = 1;
  ExpectFields(Save(m), {
                            {"count", LE32(2)},
                            {"name 1", Str256("First")},
                            {"completed 1", Byte(0)},
                            {"name 2", Str256("Second")},
                            {"completed 2", Byte(1)},
                            {"stars", stars},
                            {"sketches", sketches},
                            {"windows open", LE32(-1)},
                        });
  // Twenty-five achievements: 4 + 25 x 257 + 20 + 8 + 4 bytes.
  EXPECT_EQ(Save(Load(TwentyFive())).size(), 6461u);
}

TEST_F(AchievementSaveTest, LoadTakesTheStoredSpellingAndDropsUnknownNames) {
  TAchievementManager& saved = Load("<R><A Name=\"Alpha\"/><A Name=\"Gone\"/><A Name=\"Beta\"/></R>");
  saved.CompleteAchievement("Alpha");
  saved.CompleteAchievement("Gone");
  saved.SetStarFound(5);
  saved.SetSketchDone(2);
  saved.OpenWindow();
  // Has to happen before the next Load, which destroys the manager that saved refers to.
  Save(saved);
  // The definition changed: another spelling, one dropped, one added.
  Load("<R><A Name=\"ALPHA\" Icon=\"a.png\"/><A Name=\"Beta\"/><A Name=\"New\"/></R>");
  std::unique_ptr<TAchievementManager> loaded = TAchievementManager::CreateDecode("profile/achievement.save");
  // The list comes from the current definition, while the completed flags and the spelling of
  // matching names come from the save.
  ASSERT_EQ(loaded->Count(), 3);
  EXPECT_EQ(loaded->GetAchievement(0)->m_Name, "Alpha");
  EXPECT_EQ(loaded->GetAchievement(0)->m_IconPath, "a.png");
  EXPECT_TRUE(loaded->GetAchievement(0)->m_Completed);
  EXPECT_FALSE(loaded->GetAchievement(1)->m_Completed);
  EXPECT_FALSE(loaded->GetAchievement(2)->m_Completed);
  EXPECT_EQ(loaded->GetAchievement("Gone"), nullptr);
  EXPECT_TRUE(loaded->GetStarFound(5));
  EXPECT_EQ(loaded->GetNumberStarsFound(), 1);
  EXPECT_TRUE(loaded->GetSketchDone(2));
  EXPECT_EQ(loaded->m_WindowsOpen, 2);
}

TEST_F(AchievementSaveTest, MissingOrShortFileRaisesTheReadError) {
  TAchievementManager& saved = Load(TwentyFive());
  const std::string bytes = Save(saved);
  // Cuts at three places: an empty file, the count with three whole records of 257 bytes, and
  // everything but the final window count.
  for (size_t cut : {size_t{0}, size_t{4 + 257 * 3}, bytes.size() - 4}) {
    SCOPED_TRACE(cut);
    WriteWholeFile(dir_ / "profile/short.save", bytes.substr(0, cut));
    EXPECT_THROW(TAchievementManager::CreateDecode("profile/short.save"), EEngineError);
  }
  // A count below 0 is refused; one the file cannot hold fails before any record.
  WriteWholeFile(dir_ / "profile/negative.save", LE32(-1) + bytes.substr(4));
  EXPECT_THROW(TAchievementManager::CreateDecode("profile/negative.save"), EBinaryFormatRefused);
  WriteWholeFile(dir_ / "profile/huge.save", LE32(INT32_MAX) + bytes.substr(4));
  EXPECT_THROW(TAchievementManager::CreateDecode("profile/huge.save"), EEngineError);
  // Written out as a try block because the message is checked as well as the type.
  try {
    TAchievementManager::CreateDecode("profile/none.save");
    FAIL() << "expected the read error";
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "Error reading out of EOF");
  }
}

TEST_F(AchievementSaveTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
  TAchievementManager& m = Load(TwentyFive());
  const std::string before = Save(m);
  // The target is a folder: nothing can be renamed over it.
  std::filesystem::create_directories(dir_ / "profile/blocked.save");
  EXPECT_FALSE(m.Encode("profile/blocked.save"));
  EXPECT_FALSE(m.Encode("no/such/folder/achievement.save"));
  // Nothing is left beside the targets, and the earlier file is whole.
  size_t files = 0;
  // Adds 1 for a regular file and 0 for a folder, so blocked.save does not count but a leftover
  // temporary file would.
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "profile")) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);
  EXPECT_EQ(ReadWholeFile(dir_ / "profile/achievement.save"), before);
}

}  // namespace
