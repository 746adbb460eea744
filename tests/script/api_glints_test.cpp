// The glint functions: item scripts add, switch and remove glints and glint groups of
// the engine's glint manager.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api_effects_support.h"
#include "core/game_engine.h"
#include "platform/factorials.h"
#include "script/api/glint_api.h"
#include "services/glints.h"

namespace {

// Fixture that publishes an engine with a glint manager and one item, Lamp. Scripts reach the
// manager through the global engine while the tests inspect the same object through Glints, so
// each test sees directly what a call did.
class ApiGlintsTest : public EffectsScriptFixture {
 protected:
  void SetUp() override {
    EffectsScriptFixture::SetUp();
    InitFactorialArray();
    engine.m_GlintManager = std::make_unique<TGlintManager>(nullptr);
    GameEngine = &engine;
    GameEnginePublished = true;
    MakeItems({{"Lamp", ""}});
  }
  void TearDown() override {
    // The engine is a member of this fixture, so both globals are withdrawn before it goes away.
    GameEnginePublished = false;
    GameEngine = nullptr;
    EffectsScriptFixture::TearDown();
  }
  // Dereferences without a check, so it must not be used once a test has reset the manager.
  TGlintManager& Glints() { return *engine.m_GlintManager; }
  // The group's item names in order; {"-"} when the group does not exist.
  std::vector<std::string> Group(const std::string& group) {
    const int32_t index = Glints().FindGlintGroup(group);
    // Keeps a missing group apart from an existing one without glints, which gives an empty list.
    if (index < 0) return {"-"};
    std::vector<std::string> out;
    for (TGlintNode* glint : Glints().m_glintGroups[static_cast<size_t>(index)]->m_glintNodes)
      out.push_back(glint->m_itemID);
    return out;
  }

  TGameEngine engine;
};

TEST_F(ApiGlintsTest, EveryCallReachesTheGlintManager) {
  // The rows run in order on one manager, so later rows rely on the groups and glints that earlier
  // ones made.
  struct Row {
    const char* statements;
    std::vector<std::string> reported;
    std::function<void()> check;
  };
  using V = std::vector<std::string>;
  const std::vector<Row> rows = {
      {"AddGlint('Lamp', ''); if IsGlintActive('Lamp', 'Lamp') then Seen1('on');", {"on"},
       [&] {
         EXPECT_EQ(Group("Lamp"), V{"Lamp"});
         EXPECT_NE(dynamic_cast<TLevelGlintNode*>(Glints().FindGlint("Lamp", "")), nullptr);
       }},
      {"AddGlint('Lamp', 'Lamp'); AddPositionGlint('Lamp', '', 10, 20);", {},
       [&] {
         EXPECT_EQ(Group("Lamp"), V{"Lamp"}) << "one glint, still following its item";
         // The node's type tells which call made it: AddGlint makes a TLevelGlintNode and
         // AddPositionGlint a TPositionGlintNode. Still finding the first shows that the second
         // call did not replace it.
         EXPECT_NE(dynamic_cast<TLevelGlintNode*>(Glints().FindGlint("Lamp", "Lamp")), nullptr);
       }},
      {"AddPositionGlint('Key', 'Shelf', 100, 200); if IsGlintGroupActive('Shelf') then Seen1('on');", {"on"},
       [&] {
         auto* glint = dynamic_cast<TPositionGlintNode*>(Glints().FindGlint("Key", "Shelf"));
         // Fatal, because the pointer is read next.
         ASSERT_NE(glint, nullptr);
         EXPECT_EQ(glint->m_x, 100.0f);
         EXPECT_EQ(glint->m_y, 200.0f);
       }},
      {"SetGlintActive('Key', 'Shelf', false); if not IsGlintActive('Key', 'Shelf') then Seen1('off');", {"off"},
       [&] { EXPECT_FALSE(Glints().FindGlint("Key", "Shelf")->m_active); }},
      {"AddGlintGroup('Empty'); if IsGlintGroupActive('Empty') then Seen1('on');", {"on"},
       [&] { EXPECT_EQ(Group("Empty"), V{}); }},
      {"SetGlintGroupActive('Shelf', false); if not IsGlintGroupActive('Shelf') then Seen1('off');", {"off"},
       [&] { EXPECT_EQ(Group("Shelf"), V{"Key"}) << "the group keeps its glints"; }},
      {"SetGlintGroupActive('Shelf', true); if IsGlintGroupActive('Shelf') then Seen1('on');", {"on"}, [] {}},
      {"if IsGlintGroupActive('shelf') or IsGlintActive('key', 'Shelf') then Seen1('case');", {}, [] {}},
      {"RemoveGlint('Key', 'Shelf');", {}, [&] { EXPECT_EQ(Group("Shelf"), V{}); }},
      {"RemoveGlint('Nobody', 'Lamp'); RemoveGlintGroup('Nothing');", {},
       [&] {
         EXPECT_EQ(Group("Lamp"), V{"Lamp"});
         // Lamp, Shelf and Empty. Shelf still counts although the row before removed its only
         // glint: a group goes only when it is removed itself.
         EXPECT_EQ(Glints().m_glintGroups.size(), 3u);
       }},
      {"RemoveGlintGroup('Shelf'); if not IsGlintGroupActive('Shelf') then Seen1('gone');", {"gone"},
       [&] { EXPECT_EQ(Group("Shelf"), V{"-"}); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.statements);
    EXPECT_EQ(Run(0, row.statements), row.reported);
    row.check();
  }
}

TEST_F(ApiGlintsTest, WithoutAGlintManagerNothingHappensAndQueriesAnswerFalse) {
  // The engine stays published and only its manager is gone, so the calls get as far as the
  // missing manager.
  engine.m_GlintManager.reset();
  // The or yields false only if both queries answer false, so one reported text covers the two.
  EXPECT_EQ(Run(0, "AddGlint('Lamp', ''); AddPositionGlint('Key', '', 1, 2); AddGlintGroup('G');\r\n"
                   "SetGlintActive('Lamp', '', true); SetGlintGroupActive('G', true);\r\n"
                   "if IsGlintActive('Lamp', '') or IsGlintGroupActive('G') then Seen1('true') else Seen1('false');\r\n"
                   "RemoveGlint('Lamp', ''); RemoveGlintGroup('G');"),
            std::vector<std::string>{"false"});
  // The calls must also leave no line with an item tag in the log.
  EXPECT_TRUE(LogLines("[item=").empty()) << Log();
}

}  // namespace
