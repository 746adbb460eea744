// The animation bank: banks written with the engine's animation encoder, read back by
// name; broken banks keep what could be read and report the rest in the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation_bank_writer.h"
#include "core/app_main.h"
#include "levels/animation_tank.h"
#include "platform/logger.h"
#include "platform/render_test_support.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/transform_anims.h"

namespace {

using bank_test::Flight;
using bank_test::TBankEntry;
using bank_test::WriteBank;

const char* const kBankName = "DATA\\AnimationTank\\Test.sat";

class AnimationTankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeEngineTables();
    // The bank's content name is looked up under this root, so what WriteBank puts in dir_ is what
    // LoadAnimations opens.
    SetContentRoot(dir_.path());
  }
  void TearDown() override { SetContentRoot(""); }

  // Built anew for each call, because an entry owns its animation and cannot be copied. The path,
  // which holds two animations of its own, comes last, so a cut at the end of the file damages
  // that one.
  static std::vector<TBankEntry> ThreeEntries() {
    std::vector<TBankEntry> entries;
    entries.push_back({"FAIRY_GO_TO_TUBE_0", Flight({{800, 450}, {850, 500}, {870, 560}}, 900)});
    auto fade = std::make_unique<TAlphaAnim>(nullptr, 0.0f, 1.0f, 2.0f, true);
    entries.push_back({"Fade", std::move(fade)});
    auto path = std::make_unique<TAnimationPath>(new TScaleTimeAnim(nullptr, TVec3(1, 1, 1), TVec3(2, 2, 1), 300, false, false), false);
    path->AddPathNode(new TScaleTimeAnim(nullptr, TVec3(2, 2, 1), TVec3(1, 1, 1), 300, false, false));
    entries.push_back({"Grow_And_Shrink", std::move(path)});
    return entries;
  }

  TestLog log_;
  TempDir dir_;
};

TEST_F(AnimationTankTest, BanksReadWhatTheyHoldAndKeepWhatCouldBeRead) {
  struct Row {
    const char* name;
    std::vector<TBankEntry> entries;
    int32_t count;      // -1: as many as written
    size_t cut;         // bytes cut from the end
    bool extraUnknown;  // an entry of a kind that is not stored follows
    std::vector<std::string> found;
    bool errorLogged;
  };
  std::vector<Row> rows;
  rows.push_back({"empty", {}, -1, 0, false, {}, false});
  {
    // Filled and then moved, since an initializer list would have to copy the entry and its
    // unique_ptr forbids that.
    std::vector<TBankEntry> one;
    one.push_back({"FAIRY_MEANDER_1", Flight({{10, 10}, {40, 60}}, 500)});
    rows.push_back({"one entry", std::move(one), -1, 0, false, {"FAIRY_MEANDER_1"}, false});
  }
  rows.push_back({"three entries", ThreeEntries(), -1, 0, false, {"FAIRY_GO_TO_TUBE_0", "Fade", "Grow_And_Shrink"}, false});
  // The count claims a fourth entry that the file does not hold.
  rows.push_back({"truncated", ThreeEntries(), 4, 0, false, {"FAIRY_GO_TO_TUBE_0", "Fade", "Grow_And_Shrink"}, true});
  // The last entry cut in the middle of its record.
  rows.push_back({"cut record", ThreeEntries(), -1, 5, false, {"FAIRY_GO_TO_TUBE_0", "Fade"}, true});
  // The loop below adds two entries, so the count written is 5; reading stops at the fourth and
  // the three before it stay.
  rows.push_back({"unknown kind", ThreeEntries(), -1, 0, true, {"FAIRY_GO_TO_TUBE_0", "Fade", "Grow_And_Shrink"}, true});

  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Otherwise the stop line of an earlier row would satisfy the check at the end of this one.
    log_.Restart();
    std::vector<TBankEntry> entries = std::move(row.entries);
    if (row.extraUnknown) {
      entries.push_back({"Wait", std::make_unique<TDelayAnim>(false, 100.0f)});
      entries.push_back({"AfterTheWait", Flight({{0, 0}, {1, 1}}, 100)});
    }
    WriteBank(dir_.path(), kBankName, entries, row.count, row.cut);
    // Each row rewrites the same content name, so path lookups remembered from the row before are
    // dropped first.
    ClearContentPathCache();
    TAnimationTank tank;
    tank.LoadAnimations(kBankName);
    // A half-read entry does not count: with 5 bytes cut from the end, Grow_And_Shrink is lost and
    // the count is 2.
    EXPECT_EQ(tank.Count(), static_cast<int32_t>(row.found.size()));
    for (const std::string& name : row.found) {
      TBaseAnimation* animation = tank.GetAnimation(name);
      ASSERT_NE(animation, nullptr) << name;
    }
    EXPECT_EQ(tank.GetAnimation("AfterTheWait"), nullptr) << "nothing is read past an entry that cannot be rebuilt";
    EXPECT_EQ(tank.GetAnimation("Wait"), nullptr);
    EXPECT_EQ(log_.Has("Animation bank " + std::string(kBankName) + " stopped"), row.errorLogged) << log_.Text();
  }
}

TEST_F(AnimationTankTest, EntriesKeepTheirKindAndAreFoundInAnyLetterCase) {
  WriteBank(dir_.path(), kBankName, ThreeEntries());
  TAnimationTank tank;
  tank.LoadAnimations(kBankName);
  TBaseAnimation* flight = tank.GetAnimation("fairy_go_to_tube_0");
  ASSERT_NE(flight, nullptr);
  EXPECT_EQ(flight->AnimationType(), EC1SplineAnimation);
  auto* spline = dynamic_cast<TC1SplineAnimation*>(flight);
  ASSERT_NE(spline, nullptr);
  ASSERT_EQ(spline->Nodes().size(), 3u);
  // Equal pointers show that both spellings reach one stored animation, not copies; the next line
  // uses the pointer, so two nulls could not pass unnoticed.
  EXPECT_EQ(tank.GetAnimation("FADE"), tank.GetAnimation("Fade"));
  EXPECT_EQ(tank.GetAnimation("Fade")->AnimationType(), EAlphaAnim);
  EXPECT_EQ(tank.GetAnimation("grow_and_SHRINK")->AnimationType(), EAnimationPath);
  // Names match in full: the prefix shared with the _0 entry is not enough.
  EXPECT_EQ(tank.GetAnimation("FAIRY_GO_TO_TUBE_1"), nullptr);
  EXPECT_EQ(tank.GetAnimation(""), nullptr);
}

TEST_F(AnimationTankTest, AMissingBankIsLoggedAndLeavesTheTableEmpty) {
  TAnimationTank tank;
  tank.LoadAnimations("DATA\\AnimationTank\\Nowhere.sat");
  EXPECT_EQ(tank.Count(), 0);
  EXPECT_EQ(tank.GetAnimation("FAIRY_GO_TO_TUBE_0"), nullptr);
  EXPECT_TRUE(log_.Has("Nowhere.sat cannot be opened"));
}

TEST_F(AnimationTankTest, DestroyingTheBankWritesItsFourErrorLinesInOrder) {
  WriteBank(dir_.path(), kBankName, ThreeEntries());
  {
    // The inner scope ends the bank's life before the log is read, as the lines come from its
    // destruction.
    TAnimationTank tank;
    tank.LoadAnimations(kBankName);
    ASSERT_EQ(tank.Count(), 3);
  }
  const std::string text = log_.Text();
  size_t at = 0;
  // The first text needs its line ending because it is also the start of the other three; without
  // it Dispose1 would match.
  for (const char* line : {"Animation Tank Dispose\r\n", "Animation Tank Dispose1", "Animation Tank Dispose2",
                           "Animation Tank Dispose3"}) {
    SCOPED_TRACE(line);
    const size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << text;
    // Looks back to the line break before the message, so ERROR must stand earlier in the same
    // line. With no break before it the text is taken from 0.
    const size_t lineStart = text.rfind('\n', found);
    EXPECT_NE(text.substr(lineStart == std::string::npos ? 0 : lineStart, found - lineStart).find("ERROR"),
              std::string::npos)
        << "an error-level line";
    // Searching on from here enforces the order: a line that came earlier is no longer found.
    at = found + 1;
  }
}

}  // namespace
