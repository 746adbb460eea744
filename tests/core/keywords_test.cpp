/*
 * Checks name lookups against the global CurrentScreenSet: visuals, items, locations, and the
 * moves, animations and friendly variables of one item. The fixture refills that global before
 * each test and blanks it afterwards, so a test may change it freely. Lookups answer a table index
 * or -1, and the Compute forms write such an answer into a keyword's id. The last test needs no
 * fixture: it covers script text and event names.
 */
#include "core/keywords.h"

#include <gtest/gtest.h>

#include "core/screen_set.h"

namespace {

class KeywordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CurrentScreenSet = TLevelCoreStuff();
    TLevelCoreStuff& l = CurrentScreenSet;
    l.nbVisuals = 3;
    l.visual[0].key.key = "Door";
    l.visual[1].key.key = "Sky";
    l.visual[2].key.key = "DOOR";
    l.visual[3].key.key = "Hidden";  // past the count
    l.nbLocations = 2;
    l.location[0].key.key = "Hall";
    // The lookup below asks with 0xE9, the small é, so ignoring case has to reach beyond the ASCII
    // letters.
    l.location[1].key.key = "Caf\xC9";  // "Café" in Windows-1252
    l.nbItems = 2;
    l.item.resize(2);
    l.item[0].key.key = "Key";
    l.item[1].key.key = "Lamp";
    // Taken only after item.resize, because resizing can move the elements and leave an earlier
    // reference dangling.
    TItemCoreStuff& lamp = l.item[1];
    lamp.nbMoves = 2;
    lamp.move.resize(2);
    lamp.move[0].key.key = "Swing";
    lamp.move[1].key.key = "Fall";
    lamp.nbAnimations = 2;
    lamp.animation[0].key.key = "Idle";
    lamp.animation[1].key.key = "Glow";
  }
  void TearDown() override { CurrentScreenSet = TLevelCoreStuff(); }
};

TEST_F(KeywordsTest, LookupsScanTheWholeTableWithoutRegardToCase) {
  struct Case {
    const char* what;
    int32_t found;
    int32_t expected;
  } cases[] = {
      {"visual door: the later of Door and DOOR", GetVisualKeyword("door"), 2},
      {"visual sky", GetVisualKeyword("SKY"), 1},
      {"visual past the count", GetVisualKeyword("Hidden"), -1},
      {"visual prefix only", GetVisualKeyword("Doo"), -1},
      {"item lamp", GetItemKeyword("lAMP"), 1},
      {"item unknown", GetItemKeyword("Rope"), -1},
      {"location hall", GetLocationKeyword("HALL"), 0},
      {"location with an accented capital", GetLocationKeyword("caf\xE9"), 1},
      {"move fall", GetMoveKeyword(1, "fall"), 1},
      {"move of an item without moves", GetMoveKeyword(0, "fall"), -1},
      {"move of an item that is not there", GetMoveKeyword(7, "fall"), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.found, c.expected) << c.what;
}

TEST_F(KeywordsTest, ComputeFormsFillTheKeywordId) {
  // 99 is an id that no lookup here answers, so the check proves the call wrote the field, also
  // when it writes -1.
  TKeyWord kw{"sky", 99};
  ComputeVisualKeyword(kw);
  EXPECT_EQ(kw.id, 1);
  kw = TKeyWord{"nowhere", 99};
  ComputeLocationKeyword(kw);
  EXPECT_EQ(kw.id, -1);
  kw = TKeyWord{"SWING", 99};
  ComputeItemMoveKeyword(1, kw);
  EXPECT_EQ(kw.id, 0);
  kw = TKeyWord{"glow", 99};
  ComputeItemAnimationKeyword(1, kw);
  EXPECT_EQ(kw.id, 1);
  // Glow is entry 1 of item 1, but item 0 has no animations: the search must stay within the item
  // given.
  kw = TKeyWord{"glow", 99};
  ComputeItemAnimationKeyword(0, kw);
  EXPECT_EQ(kw.id, -1);
}

TEST_F(KeywordsTest, AnEmptyScreenSetFindsNothing) {
  CurrentScreenSet = TLevelCoreStuff();
  EXPECT_EQ(GetVisualKeyword(""), -1);
  EXPECT_EQ(GetItemKeyword("Key"), -1);
  EXPECT_EQ(GetLocationKeyword("Hall"), -1);
  EXPECT_EQ(GetMoveKeyword(0, "Swing"), -1);
  EXPECT_EQ(GetFriendlyVariableID(0, "score"), -1);
  EXPECT_EQ(AddFriendlyVariableID(0, "score"), -1);
}

TEST_F(KeywordsTest, FriendlyVariablesAreKeptUpperCased) {
  TItemCoreStuff& key = CurrentScreenSet.item[0];
  // Set while the slot is still unused, so that the check after the add can tell a kept value from
  // a cleared one.
  key.friendlyVariable[0].floatValue = 4.5f;
  EXPECT_EQ(AddFriendlyVariableID(0, "Score"), 0);
  EXPECT_EQ(key.nbFriendlyVariables, 1);
  EXPECT_EQ(key.friendlyVariable[0].key, "SCORE");
  EXPECT_EQ(key.friendlyVariable[0].floatValue, 4.5f);  // the value is left as it was
  EXPECT_EQ(GetFriendlyVariableID(0, "score"), 0);
  EXPECT_EQ(AddFriendlyVariableID(0, "SCORE"), 0);
  EXPECT_EQ(key.nbFriendlyVariables, 1);
  // A key written in lower case by other means is never found.
  key.friendlyVariable[1].key = "lives";
  // Raising the count by hand puts slot 1 in use, which is why the next add lands at index 2.
  key.nbFriendlyVariables = 2;
  // The name asked for is upper-cased and then compared exactly, and LIVES does not equal lives.
  EXPECT_EQ(GetFriendlyVariableID(0, "lives"), -1);
  // Names are cut to 64 characters.
  EXPECT_EQ(AddFriendlyVariableID(0, std::string(70, 'n')), 2);
  EXPECT_EQ(key.friendlyVariable[2].key, std::string(64, 'N'));
}

TEST_F(KeywordsTest, TheSixtyFifthFriendlyVariableIsRefused) {
  // v0 to v63 take the indexes 0 to 63 and fill the table. ASSERT stops at the first wrong index,
  // since the checks after the loop need a full table.
  for (int i = 0; i < 64; ++i) ASSERT_EQ(AddFriendlyVariableID(1, "v" + std::to_string(i)), i);
  EXPECT_EQ(AddFriendlyVariableID(1, "one more"), -1);
  EXPECT_EQ(CurrentScreenSet.item[1].nbFriendlyVariables, 64);
  EXPECT_EQ(AddFriendlyVariableID(1, "V63"), 63);  // an existing one is still found
}

TEST(ScreenSetModel, ScriptTextAndEventNames) {
  TScriptCode code;
  EXPECT_EQ(CodeToString(code), "");
  code.script = {'a', 'b', 0, 'c'};
  EXPECT_EQ(CodeToString(code), "");  // size 0
  code.size = 4;
  // The explicit length of 4 keeps the zero byte in the expected string; from the literal alone it
  // would end after "ab".
  EXPECT_EQ(CodeToString(code), std::string("ab\0c", 4));
  code.size = -1;
  EXPECT_EQ(CodeToString(code), "");
  code.size = 10;  // never past the bytes held
  EXPECT_EQ(CodeToString(code).size(), 4u);

  EXPECT_STREQ(ItemEventProcedure(EVT_ONPHOTO), "ONPHOTO");
  EXPECT_STREQ(ItemEventProcedure(4), "ONPATHNODEREACH");
  // Numbers without a procedure (8, 19 and 20 here) give an empty string and not null, which
  // EXPECT_STREQ would report as different.
  EXPECT_STREQ(ItemEventProcedure(8), "");
  EXPECT_STREQ(ItemEventProcedure(14), "ONHINT");
  EXPECT_STREQ(ItemEventProcedure(18), "ONVIGNETTECLOSED");
  EXPECT_STREQ(ItemEventProcedure(19), "");
  EXPECT_STREQ(ItemEventProcedure(20), "");
}

}  // namespace
