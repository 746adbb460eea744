// The theater cart: its record's 349 bytes, the stage the record names, the play moved on
// by "SHOWNEXTLEVEL", the shared finale (exit hidden, finish timer, curtain down), the
// happy stage traced with the crayon, and the kingdom, sea and sky actors on the clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/theater_cart_records.h"
#include "levels/sketch_board.h"
#include "levels/theater_cart_destroy.h"
#include "levels/theater_cart_dragon.h"
#include "levels/theater_cart_happy.h"
#include "levels/theater_cart_level.h"
#include "levels/theater_cart_scenery.h"
#include "levels/theater_cart_sea_sky.h"
#include "levels/theater_cart_tower.h"
#include "levels/theater_cart_tower_top.h"
#include "platform/debug_text.h"
#include "platform/random.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/physical_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/nodes/render_to_texture_scene_node.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/stencil_scene_node.h"
#include "scene/nodes/warble_scene_node.h"
#include "scene/transform.h"
#include "script/api/path_api.h"
#include "script/api/script_variables_api.h"
#include "services/achievements.h"
#include "services/inventory.h"
#include "services/music_manager.h"

namespace content_test {
namespace {

// Drives the theater cart level through its stages and holds it to exact bytes, positions and
// times. The base fixture declares the art, sounds, tasks, music and screen set, and a fixture per
// later stage presets the stage name in the profile's record. That has to happen before Enter,
// because the level picks its stage from the record when it is built. Tests then act by mouse, by
// clock or by direct calls, and read back the same record, the curtain's path, the task steps and
// the sound play numbers. Waits are checked by stepping the clock to just short of a deadline and
// then past it.
constexpr size_t kRecordSize = 349;

// The fresh record: "Happy" at offset 4, zeros elsewhere.
std::string FreshBytes() {
  std::string bytes(kRecordSize, '\0');
  // The stage name is stored as a length byte at 4 with its characters from 5 on, so 5 here is the
  // length of Happy. Its buffer runs to offset 259, since the city flag follows at 260.
  bytes[4] = 5;
  std::memcpy(&bytes[5], "Happy", 5);
  return bytes;
}

// The content is declared in the constructor, which GoogleTest runs before SetUp, so a derived
// fixture's SetUp has just the record's stage name left to preset.
class TheaterCartWorld : public ContentWorld {
 protected:
  TheaterCartWorld() {
    art.Manifest("theater_cart");
    art.Declare("data/Art/Minigames/skip/stencil.jpg", 2, 2);
    // A sound the tests ask about by SoundPlayNumber is listed here by the same name. The tests
    // read a number below 0 as not played yet, and a number that has grown as played again.
    sounds = {"SFX_Gears",       "SFX_1Transition",    "SFX_3Lightning",      "SFX_CurtainUp",
              "SFX_CurtainDown", "SFX_PlayerDraw",     "SFX_2WavesLoop",      "SFX_2WingFlap",
              "SFX_2Banner",     "SFX_2PlaceDragonHead", "SFX_2PlaceWing",    "SFX_2PlaceLance",
              "SFX_2FireballGrowl", "SFX_2Volcano",   "SFX_3Fire",           "SFX_3Destruction",
              "SFX_4WaterLap",   "SFX_4MoonGlow",      "SFX_4TowerAppear",    "SFX_4IrisFire",
              "SFX_Tab",         "SFX_4Sunrise",       "SFX_5IrisAppear",     "SFX_5IrisDraw",
              "SFX_ImagesFloat"};
    // The labels have to match the ones the tests pass to TaskStepDone letter for letter. There is
    // one step for each action of the player: three sketches, three dragon pieces, the click on
    // the dragon's head, the iris tab and the lanterns.
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_THEATER_CART\"><Step label=\"DRAW_IN_SUN\"/><Step label=\"USE_DRAGON_HEAD\"/>"
        "<Step label=\"USE_DRAGON_WING\"/><Step label=\"USE_LANCE\"/><Step label=\"CLICK_ON_DRAGON_HEAD\"/>"
        "<Step label=\"DRAW_IN_MOON\"/><Step label=\"DRAW_IN_TOWER\"/><Step label=\"PULL_IRIS_TAB\"/>"
        "<Step label=\"LIGHT_ALL_LANTERNS\"/>"
        "</Task></Tasks>";
    files["data/Achievements.xml"] = "<Achievements><Achievement Name=\"QuickScrivel\"/></Achievements>";
    // Five layers, 0 to 4, match the five stages in playing order: the ShowNext test finds layer 0
    // under Happy, 1 under Dragon and 4 under TowerTop. With fewer layers the later stages would
    // have no layer of their own to switch to.
    files["data/music/MusicSequences.xml"] =
        "<MusicSequences><Sequence name=\"CART_TUNE\"><Track name=\"Cart\" isLooping=\"true\">"
        "<Layer fileName=\"data\\sfx\\silent.ogg\"/><Layer fileName=\"data\\sfx\\silent.ogg\"/>"
        "<Layer fileName=\"data\\sfx\\silent.ogg\"/><Layer fileName=\"data\\sfx\\silent.ogg\"/>"
        "<Layer fileName=\"data\\sfx\\silent.ogg\"/></Track></Sequence></MusicSequences>";
    const std::string idle = "begin\r\nend.\r\n";
    TContentScreenSet set{"THEATERCART", "data\\TheaterCart.level", "data\\Art\\levels\\theatercart.jpg", {}, "CART",
                          {"TOOL_TCCrayon", "TOOL_TCDragonHead", "TOOL_TCDragonWing", "TOOL_TCLance"}};
    TContentItem curtain{"AMB_curtain_main", "data\\Art\\levels\\tc_curtain.png", 1024, 768, 512, 384, idle, true};
    // GoDown is the path a finale sends the curtain along, and its name on the item is how the
    // tests know that a stage has ended. GoUp is set by the whole-play test between two stages.
    curtain.paths = {"GoDown", "GoUp"};
    // The way out of the screen, which a running finale hides and the end of the finale shows
    // again, whether the timer runs out or the player leaves early.
    TContentItem exit{"TRANS_ToDollMakerExt", "data\\Art\\levels\\tc_exit.png", 64, 64, 960, 700, idle, true};
    set.items = {curtain, exit};
    screenSets = {set};
  }

  // Asks the engine for its current level at each call, so it needs an Enter before it. Tests that
  // build the level in a LevelHost go through host.Level() instead.
  TTheaterCartLevel& Cart() {
    auto* level = dynamic_cast<TTheaterCartLevel*>(GameEngine->LevelSceneGraphManager()->GetCurrentLevel());
    EXPECT_NE(level, nullptr) << "the factory builds the theater cart for its screen set";
    return *level;
  }
  // Gives the profile's own record by reference: a field set before Enter decides what the level
  // restores, and a field read afterwards shows what the level has written.
  TTheaterCartLevelSaveState& Record() {
    return LevelRecord<TTheaterCartLevelSaveState>(ETheaterCart);
  }
  // Gives the layer checks a known start. From layer 0, the layer number equals the count of stage
  // changes made since, so four changes end on layer 4.
  void StartCartTune() {
    TMusicManager* music = GameEngine->MusicManager();
    music->LoadSequences();
    music->LoadSequenceAssets("CART_TUNE");
    music->StartSequence("CART_TUNE", 0, 0, false);
    ASSERT_EQ(MusicLayer(), 0);
  }
  void ShowNext(const std::string& name = "SHOWNEXTLEVEL", const std::string& params = "") {
    // Starts with a marker text, so that an empty result afterwards proves CallFunction cleared it
    // and did not merely leave it alone.
    std::string result = "untouched";
    Cart().CallFunction(name, params, result);
    EXPECT_EQ(result, "");
  }
  static bool Shown(TBaseSceneNode* node) { return node->Transform()->Visible(); }
  static bool Debugged(const std::string& text) { return DebugText.find(text) != std::string::npos; }
  // The stages hanging under the level's root.
  std::vector<TBaseSceneNode*> Stages() { return Cart().Root()->Children(); }

  // A crayon stroke across the middle of the sun's board.
  void Stroke(TSketchBoard* board) {
    int ox = 0, oy = 0;
    ContentMouse::NodeCentre(board, ox, oy);
    ContentMouse::MoveTo(ox + 40, oy + 150);
    ContentMouse::Press();
    ContentClock::Frame();
    // Four moves of 50 carry the pointer from ox + 40 to ox + 240 at one height, with the button
    // held throughout, so the board sees a stroke of several segments and judges it on the
    // release.
    for (int i = 1; i <= 4; ++i) ContentMouse::MoveTo(ox + 40 + 50 * i, oy + 150);
    ContentMouse::Release();
  }
  // The canvas as if the renderer had drawn a perfect stroke: the outline's own alpha.
  static void InkTheOutline(TSketchBoard* board) {
    TSprite* canvas = board->Canvas()->GetSprite();
    TSprite* trace = board->TraceImage()->GetCurrentVisual()->GetCurrentFrame();
    ASSERT_NE(canvas->AlphaData, nullptr);
    // The copy below moves Width x Height bytes, one alpha byte for each pixel, and takes the
    // count from the outline. Both pictures must therefore agree in size, or it would run past the
    // canvas or leave part of it bare.
    ASSERT_EQ(canvas->Width, trace->Width);
    ASSERT_EQ(canvas->Height, trace->Height);
    std::memcpy(canvas->AlphaData, trace->AlphaData, static_cast<size_t>(trace->Width) * trace->Height);
  }
  // Half a pixel suits a piece at rest. Callers widen the tolerance for pieces still on the move,
  // for example 12 for the dragon, whose bob is added to its flight.
  static void ExpectAt(TBaseSceneNode* node, float x, float y, const char* what, float tolerance = 0.5f) {
    EXPECT_NEAR(node->Transform()->Position().m_X, x, tolerance) << what;
    EXPECT_NEAR(node->Transform()->Position().m_Y, y, tolerance) << what;
  }
};

// ---- the record ---------------------------------------------------------------------------

TEST_F(TheaterCartWorld, TheRecordKeepsEachFieldAtItsOffsetAndTheLastLanternCopyWins) {
  // The 349 bytes divide into four flags at 0 to 3, the name at 4 to 259, five flags at 260 to
  // 264, nine copies of nine lantern bytes at 265 to 345 and the three tried flags at 346 to 348.
  EXPECT_EQ(RecordBytes(TTheaterCartLevelSaveState()), FreshBytes());
  struct Row {
    const char* field;
    void (*set)(TTheaterCartLevelSaveState&);
    // The bytes that must become 1 when set has run. The whole record is compared, so a setter
    // that touches a byte outside this list fails its row as well.
    std::vector<size_t> offsets;
  };
  std::vector<size_t> lantern4;
  // Lantern n of copy c lies at 265 + 9 x c + n. Lantern 4 therefore has its bytes at 269, 278 and
  // so on up to 341.
  for (size_t copy = 0; copy < 9; ++copy) lantern4.push_back(265 + 9 * copy + 4);
  const std::vector<Row> rows = {
      {"background", [](TTheaterCartLevelSaveState& r) { r.m_BackgroundPlaced = true; }, {0}},
      {"head", [](TTheaterCartLevelSaveState& r) { r.m_DragonHeadPlaced = true; }, {1}},
      {"wing", [](TTheaterCartLevelSaveState& r) { r.m_DragonWingPlaced = true; }, {2}},
      {"spear", [](TTheaterCartLevelSaveState& r) { r.m_SpearPlaced = true; }, {3}},
      {"city destroyed", [](TTheaterCartLevelSaveState& r) { r.m_CityDestroyed = true; }, {260}},
      {"sun", [](TTheaterCartLevelSaveState& r) { r.m_SunScrivel = true; }, {261}},
      {"moon", [](TTheaterCartLevelSaveState& r) { r.m_MoonScrivel = true; }, {262}},
      {"tower", [](TTheaterCartLevelSaveState& r) { r.m_TowerScrivel = true; }, {263}},
      {"iris", [](TTheaterCartLevelSaveState& r) { r.m_IrisPlaced = true; }, {264}},
      {"lantern 4, nine copies", [](TTheaterCartLevelSaveState& r) { r.SetTarget(4, true); }, lantern4},
      {"sun tried", [](TTheaterCartLevelSaveState& r) { r.m_SunTried = true; }, {346}},
      {"moon tried", [](TTheaterCartLevelSaveState& r) { r.m_MoonTried = true; }, {347}},
      {"tower tried", [](TTheaterCartLevelSaveState& r) { r.m_TowerTried = true; }, {348}},
  };
  for (const Row& row : rows) {
    TTheaterCartLevelSaveState written;
    row.set(written);
    std::string expected = FreshBytes();
    for (size_t at : row.offsets) expected[at] = 1;
    const std::string bytes = RecordBytes(written);
    EXPECT_EQ(bytes, expected) << row.field;
    TTheaterCartLevelSaveState read;
    // A wrong name goes in first, so that equal bytes after the read prove that the name was
    // replaced and not just left at its default.
    read.m_CurrentLevel = "Gibberish";
    // FromBytes must report all 349 bytes as read, which catches a field of the wrong width even
    // where the bytes around it are zeros.
    EXPECT_EQ(FromBytes(read, bytes), static_cast<int32_t>(kRecordSize)) << row.field;
    EXPECT_EQ(RecordBytes(read), bytes) << row.field;
  }

  // Copies that differ: every one is read, the last one stays.
  std::string mixed = FreshBytes();
  // Lantern 0 is set in the copies that start at 265 to 328, and lantern 7 in the last one alone,
  // at 337 + 7 = 344. Were the copies merged, both lanterns would come out lit.
  for (size_t copy = 0; copy < 8; ++copy) mixed[265 + 9 * copy + 0] = 1;
  mixed[265 + 9 * 8 + 7] = 1;
  TTheaterCartLevelSaveState read;
  EXPECT_EQ(FromBytes(read, mixed), static_cast<int32_t>(kRecordSize));
  EXPECT_FALSE(read.GetTarget(0)) << "copies 0..7 say lantern 0, the last says lantern 7";
  EXPECT_TRUE(read.GetTarget(7));
  EXPECT_TRUE(read.m_CurrentLevel == "Happy");
  std::string nine = FreshBytes();
  for (size_t copy = 0; copy < 9; ++copy) nine[265 + 9 * copy + 7] = 1;
  EXPECT_EQ(RecordBytes(read), nine) << "written back as nine equal copies";

  // A shorter name after a longer one: the buffer's tail is written as zeros.
  TTheaterCartLevelSaveState named;
  named.m_CurrentLevel = "TowerTop";
  named.m_CurrentLevel = "Tower";
  const std::string towerBytes = RecordBytes(named);
  EXPECT_EQ(towerBytes.substr(4, 6), std::string("\x05Tower", 6));
  // The 250 bytes from 10 to 259 are what remains of the buffer after the length and five letters.
  // Letters left over from TowerTop would show up at 10 to 12.
  EXPECT_EQ(towerBytes.substr(10, 250), std::string(250, '\0'));
}

// ---- the level and its stages -----------------------------------------------------------

TEST_F(TheaterCartWorld, ANewProfileBuildsTheHappyStageAndEntryStartsItsGears) {
  // The premise of the test: a new profile already holds the fresh record, so the level finds the
  // name Happy without any preparation.
  EXPECT_EQ(RecordBytes(Record()), FreshBytes());
  Enter("THEATERCART");
  TTheaterCartLevel& cart = Cart();
  EXPECT_EQ(cart.LocationName(), "CART");
  ASSERT_NE(cart.HappyLevel(), nullptr);
  EXPECT_EQ(cart.CurrentStage(), cart.HappyLevel());
  // The root has exactly one child. The level builds the stage it needs and leaves the others
  // null, which is why a test must ask for the stage that the record names.
  EXPECT_EQ(Stages(), std::vector<TBaseSceneNode*>{cart.HappyLevel()});
  EXPECT_EQ(cart.DragonLevel(), nullptr);
  EXPECT_TRUE(cart.HappyLevel()->GearAnim()->IsRunning());
  EXPECT_TRUE(cart.HappyLevel()->GearAnim2()->IsRunning());
  EXPECT_GE(SoundPlayNumber("SFX_Gears"), 0);
  EXPECT_TRUE(Shown(cart.HappyLevel()->SketchArea()));
  EXPECT_EQ(cart.HappyLevel()->SketchArea()->Name(), "SunDraw");
  EXPECT_FLOAT_EQ(cart.HappyLevel()->SketchArea()->m_matchAll, 0.7f);
  EXPECT_EQ(cart.HappyLevel()->SketchArea()->m_toolName, "TOOL_TCCrayon");

  // The exit is called straight on the level, which stays in place, so its stage can still be
  // asked whether the gears have stopped.
  cart.OnScreenExit();
  EXPECT_FALSE(cart.HappyLevel()->GearAnim()->IsRunning());
  EXPECT_FALSE(cart.HappyLevel()->GearAnim2()->IsRunning());
}

TEST_F(TheaterCartWorld, TheRecordsStageNameChoosesTheStageExactly) {
  struct Row {
    const char* name;
    int slot;  // -1: no stage
  };
  // The slot is the index in the stages array below, so Destroy is 2 and TowerTop is 4. The bad
  // names differ from good ones in different ways: happy by its case and Towe by its missing last
  // letter, so the match has to be on the whole name and its case.
  for (const Row& row : {Row{"Destroy", 2}, Row{"TowerTop", 4}, Row{"Gibberish", -1}, Row{"happy", -1},
                         Row{"Towe", -1}}) {
    SCOPED_TRACE(row.name);
    Record().m_CurrentLevel = row.name;
    DebugText.clear();
    // Built after the name is set, since the stage is chosen during the build. A new host for each
    // row gives a new level, so no stage is carried over from the row before.
    LevelHost<TTheaterCartLevel> host("data\\TheaterCart.level");
    ASSERT_NE(host.Level(), nullptr);
    TTheaterCartLevel& cart = *host.Level();
    TBaseSceneNode* stages[5] = {cart.DragonLevel(), cart.HappyLevel(), cart.DestroyLevel(), cart.TowerLevel(),
                                 cart.TowerTopLevel()};
    // Compares all five slots and not just the wanted one, so a second stage built by mistake
    // fails the row too. For slot -1 all five have to be null.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(stages[i] != nullptr, i == row.slot) << "stage " << i;
    EXPECT_EQ(cart.Root()->Children().size(), row.slot >= 0 ? 1u : 0u);
    host.Enter();
    if (row.slot >= 0) {
      EXPECT_TRUE(cart.CurrentStage()->GearAnim()->IsRunning()) << "the stage was entered";
    }
    host.Exit();
    if (row.slot < 0) {
      // Read before the call, because an unknown stage must leave the music layer as it was,
      // whatever its number is.
      const int32_t music = MusicLayer();
      std::string result;
      cart.CallFunction("SHOWNEXTLEVEL", "", result);
      EXPECT_EQ(cart.SaveState()->m_CurrentLevel, row.name) << "an unknown stage has no next one";
      EXPECT_EQ(MusicLayer(), music);
      EXPECT_TRUE(cart.Root()->Children().empty());
    }
    EXPECT_FALSE(Debugged("was nil on screen")) << "a known name has its stage, an unknown one logs nothing";
  }
}

// With the script value at 1 the level's entry leaves out the gear sound, while the happy stage
// starts its gear animation regardless. Sound and movement are thus started under separate
// conditions.
TEST_F(TheaterCartWorld, EntryPlaysTheGearsOnlyUntilTheSequenceIsDone) {
  SetGlobalFriendlyValue("G_TCSequenceDone", 1.0f);
  Enter("THEATERCART");
  EXPECT_LT(SoundPlayNumber("SFX_Gears"), 0);
  EXPECT_TRUE(Cart().HappyLevel()->GearAnim()->IsRunning()) << "the happy stage turns its gears all the same";
}

TEST_F(TheaterCartWorld, ShowNextLevelReplacesTheStageInAnyLetterCaseUntilTheTowerTop) {
  Enter("THEATERCART");
  StartCartTune();
  TTheaterCartStage* happy = Cart().CurrentStage();
  ShowNext("shownextlevel", "ignored, params");
  // The name matched in lower case and with parameters that have no effect. The layer is one up
  // from the 0 that StartCartTune set.
  EXPECT_EQ(MusicLayer(), 1);
  EXPECT_EQ(Record().m_CurrentLevel, "Dragon");
  EXPECT_EQ(Cart().HappyLevel(), nullptr);
  ASSERT_NE(Cart().DragonLevel(), nullptr);
  EXPECT_NE(static_cast<TTheaterCartStage*>(Cart().DragonLevel()), happy);
  EXPECT_EQ(Stages(), std::vector<TBaseSceneNode*>{Cart().DragonLevel()}) << "the happy stage left the root";
  EXPECT_TRUE(Cart().DragonLevel()->GearAnim()->IsRunning()) << "entered without the screen being left";

  // The old stage is exited before it goes: its running finale ends on the way out.
  Cart().DragonLevel()->OnDragonComplete();
  EXPECT_FALSE(Item("TRANS_ToDollMakerExt").visible);
  EXPECT_TRUE(Cart().DragonLevel()->FinishDelay()->IsRunning());
  ShowNext("ShowNextLevel");
  EXPECT_TRUE(Item("TRANS_ToDollMakerExt").visible);
  // Leaving the dragon stage finishes its finale the way the timer would: the exit is shown and
  // the curtain sent down, although no time has passed.
  EXPECT_EQ(Item("AMB_curtain_main").path, "GoDown");
  EXPECT_EQ(Record().m_CurrentLevel, "Destroy");
  ASSERT_NE(Cart().DestroyLevel(), nullptr);
  EXPECT_EQ(Cart().DragonLevel(), nullptr);
  // The first of these two calls leads from Destroy to Tower and the second from Tower to
  // TowerTop, which makes four changes in all and explains music layer 4.
  ShowNext();
  ShowNext();
  EXPECT_EQ(Record().m_CurrentLevel, "TowerTop");
  EXPECT_EQ(MusicLayer(), 4);
  TTheaterCartStage* top = Cart().CurrentStage();
  ShowNext();
  EXPECT_EQ(Record().m_CurrentLevel, "TowerTop") << "the play ends there";
  EXPECT_EQ(Cart().CurrentStage(), top);
  EXPECT_EQ(MusicLayer(), 4);

  // Other names go to the base class.
  std::string result;
  // Any stage change caused by a name other than SHOWNEXTLEVEL would be a mistake in the dispatch,
  // so the record is read once more.
  Cart().CallFunction("TESTFUNCTION", "", result);
  EXPECT_EQ(Record().m_CurrentLevel, "TowerTop");
}

// ---- the happy stage ----------------------------------------------------------------------

TEST_F(TheaterCartWorld, ThreeStrokesLightTheKingdomAndTheCurtainFallsThreeSecondsLater) {
  Enter("THEATERCART");
  GiveItem("TOOL_TCCrayon", true);
  TTheaterCartHappyLevel& stage = *Cart().HappyLevel();
  TSketchBoard* board = stage.SketchArea();
  // The harness draws nothing into the canvas: the first two strokes are wiped.
  Stroke(board);
  EXPECT_TRUE(Record().m_SunTried) << "a wiped stroke is remembered at once";
  EXPECT_FALSE(Record().m_SunScrivel);
  Stroke(board);
  // Still below 0 after two wiped strokes: the transition belongs to the accepted sketch and must
  // not start on a mere attempt.
  EXPECT_LT(SoundPlayNumber("SFX_1Transition"), 0);
  Stroke(board);
  ASSERT_TRUE(board->Complete()) << "the third stroke always completes";

  EXPECT_GE(SoundPlayNumber("SFX_1Transition"), 0);
  EXPECT_FALSE(Item("TRANS_ToDollMakerExt").visible);
  EXPECT_TRUE(stage.FinishDelay()->IsRunning());
  EXPECT_FALSE(Shown(board));
  EXPECT_FALSE(Shown(stage.ChalkOutline()));
  EXPECT_TRUE(Record().m_SunScrivel);
  EXPECT_TRUE(TaskStepDone("TASK_THEATER_CART", "DRAW_IN_SUN"));
  EXPECT_FALSE(Profile().m_AchievementManager->GetSketchDone(4)) << "not on the first try";
  EXPECT_TRUE(Inventory().empty()) << "the crayon is used up";

  // The kingdom rises while the timer runs; the sun fades in, the sunlight then breathes.
  ContentClock::Step(1500);
  EXPECT_FLOAT_EQ(stage.SunRoot()->Transform()->Alpha(), 1.0f);
  EXPECT_TRUE(stage.SunAddPulse()->IsRunning());
  // An alpha below 0 stands for an additive picture here, as with the storm's flashes, so a value
  // near -0.8 is a strong glow and not a faded one.
  EXPECT_LE(stage.SunAdd()->Transform()->Alpha(), -0.79f);
  EXPECT_NE(Item("AMB_curtain_main").path, "GoDown");
  // 1500 + 1520 = 3020 ms, just past the finale's three seconds. The check before this line shows
  // that the curtain had not started at 1500.
  ContentClock::Step(1520);
  EXPECT_FALSE(stage.FinishDelay()->IsRunning());
  EXPECT_EQ(Item("AMB_curtain_main").path, "GoDown");
  EXPECT_TRUE(Item("TRANS_ToDollMakerExt").visible);
}

TEST_F(TheaterCartWorld, AFirstStrokeMatchCountsForQuickScrivelAndLeavingEndsTheFinaleAtOnce) {
  // Marks seven of the eight sketches as done and leaves out 4, the sun's own, so that the stroke
  // below supplies the last one and brings the achievement.
  for (int32_t sketch : {0, 1, 2, 3, 5, 6, 7}) Profile().m_AchievementManager->SetSketchDone(sketch);
  // Saved after an earlier acceptance: the stage still starts untraced.
  Record().m_SunScrivel = true;
  Enter("THEATERCART");
  TTheaterCartHappyLevel& stage = *Cart().HappyLevel();
  EXPECT_TRUE(Shown(stage.SketchArea()));
  EXPECT_TRUE(Shown(stage.ChalkOutline()));
  EXPECT_FALSE(stage.SketchArea()->Complete());
  GiveItem("TOOL_TCCrayon", true);
  ContentClock::Frame();
  // The outline has to be in the canvas before the stroke ends, because the board compares the two
  // on release. The harness draws nothing itself, so without this the first stroke would be wiped
  // and m_SunTried set.
  InkTheOutline(stage.SketchArea());
  Stroke(stage.SketchArea());
  ASSERT_TRUE(stage.SketchArea()->Complete());
  EXPECT_FALSE(Record().m_SunTried);
  EXPECT_TRUE(Profile().m_AchievementManager->GetSketchDone(4));
  EXPECT_TRUE(AchievementDone("QuickScrivel")) << "the eighth sketch grants it";

  // Half a second into a finale of three, so its timer is still running when the level is left and
  // the exit has something to cut short.
  ContentClock::Step(500);
  ASSERT_TRUE(stage.FinishDelay()->IsRunning());
  Cart().OnScreenExit();
  EXPECT_FALSE(stage.FinishDelay()->IsRunning());
  EXPECT_EQ(Item("AMB_curtain_main").path, "GoDown") << "the finale ends at once";
  EXPECT_TRUE(Item("TRANS_ToDollMakerExt").visible);
  EXPECT_FALSE(stage.GearAnim()->IsRunning());
}

// ---- the actors on the clock --------------------------------------------------------------

TEST_F(TheaterCartWorld, SunnyPiecesRiseWobbleAndDropAsTheirTablesSay) {
  Enter("THEATERCART");
  TTheaterCartHappyLevel& stage = *Cart().HappyLevel();
  TTheaterCartHappyTrees& trees = *stage.Trees();
  TTheaterCartHappyBalloons& balloons = *stage.Balloons();
  // Built by the test and not taken from the stage, so the test also deletes it at the end, while
  // the stage it hangs under still exists.
  auto* flags = new TTheaterCartHappyFlags(&stage);
  stage.EmptyBackground()->AddChild(flags, true);

  trees.StartTravelAnim();
  balloons.StartTravelAnim();
  flags->StartTravelAnim();
  ContentClock::Step(304, 8);
  EXPECT_TRUE(trees.m_LeftTreeAnim->m_Spring->IsRunning()) << "the wobble follows the 300 ms rise";
  ContentClock::Step(1000, 8);
  // The balloons circle from the top of a circle one radius below the raised point.
  EXPECT_TRUE(balloons.m_LeftRotate->IsRunning());
  // Screen y grows downwards, so centre minus radius is the top of the circle. That point is the
  // balloon's raised position, 358 for the left and 82 for the middle one, and the circling can
  // begin there without a jump.
  EXPECT_FLOAT_EQ(balloons.m_LeftRotate->m_Center.m_Y - balloons.m_LeftRotate->m_Radius, 358.0f);
  EXPECT_FLOAT_EQ(balloons.m_MiddleRotate->m_Center.m_Y - balloons.m_MiddleRotate->m_Radius, 82.0f);
  ExpectAt(flags->m_LeftFlag, 346, 229, "the flag raised");
  // 304 + 1000 + 1400 = 2704 ms. The rise takes 300 ms and the wobble 2500, so the end is due at
  // 2800, between this check and the next one at 2904.
  ContentClock::Step(1400, 8);
  EXPECT_TRUE(trees.m_LeftTreeAnim->m_Spring->IsRunning()) << "2704 ms in: the wobble lasts 2500 ms";
  ContentClock::Step(200, 8);
  EXPECT_FALSE(trees.m_LeftTreeAnim->m_Path->IsRunning()) << "2904 ms in: the wobble is over";
  ExpectAt(trees.m_LeftTree, 45, 498, "the tree at rest at its raised point", 2.0f);
  ExpectAt(trees.m_RightTree, 726, 440, "the right tree at rest", 2.0f);

  // Dropped: the flag jumps 5 right as its fall begins; the tree hides after 300 ms.
  trees.Hide();
  flags->Hide();
  balloons.Hide();
  ContentClock::Frame(1);
  // The raised flag stood at x = 346, so the jump of 5 puts it at 351 in the first frame of the
  // fall.
  EXPECT_NEAR(flags->m_LeftFlag->Transform()->Position().m_X, 351.0f, 0.2f);
  // 280 ms and then 320 ms lie on either side of the 300 ms that a tree takes to drop, which pins
  // down the moment it is hidden.
  ContentClock::Step(280, 8);
  EXPECT_TRUE(Shown(trees.m_LeftTree));
  ContentClock::Step(40, 8);
  EXPECT_FALSE(Shown(trees.m_LeftTree));
  EXPECT_FALSE(Shown(trees.m_RightTree));
  EXPECT_TRUE(Shown(balloons.m_LeftBalloon)) << "a balloon falls for a second";
  // 320 + 800 = 1120 ms after the drop began, past the second that a balloon needs.
  ContentClock::Step(800, 8);
  EXPECT_FALSE(Shown(balloons.m_LeftBalloon));
  EXPECT_FALSE(Shown(flags->m_LeftFlag));
  EXPECT_TRUE(balloons.m_LeftRotate->IsRunning()) << "the circling is not stopped";
  delete flags;
}

TEST_F(TheaterCartWorld, DarkPiecesOnlyRiseAndASecondShowChangesNothing) {
  Enter("THEATERCART");
  TTheaterCartHappyLevel& stage = *Cart().HappyLevel();
  auto* statue = new TTheaterCartDarkStatue(&stage);
  auto* front = new TTheaterCartFrontDarkFlame(&stage);
  auto* moon = new TTheaterCartDarkMoon(&stage);
  // The vector's type is written out because the three actors are of different classes, and a bare
  // braced list would give the loop no common type to deduce.
  for (TBaseSceneNode* actor : std::vector<TBaseSceneNode*>{statue, front, moon}) stage.EmptyBackground()->AddChild(actor, true);
  // The moon's picture node does carry the name LeftTree, and the test holds it to that, so a
  // lookup by name must use it too.
  EXPECT_EQ(moon->m_Moon->Name(), "LeftTree");
  ExpectAt(statue->m_Root, 401, 342, "the statue waits at rest");
  statue->Show();
  front->Show();
  moon->Show();
  ContentClock::Step(150, 8);
  const TVec3 half = statue->m_Root->Transform()->Position();
  // The second Show comes halfway through the rise from y = 342 to 32. If it started the rise
  // anew, the next 150 ms would bring the statue back to about the same height as half and not
  // above it.
  statue->Show();
  ContentClock::Step(150, 8);
  EXPECT_LT(statue->m_Root->Transform()->Position().m_Y, half.m_Y) << "the first rise runs on";
  ContentClock::Step(3000, 8);
  ExpectAt(statue->m_Root, 401, 32, "the statue raised", 2.0f);
  ExpectAt(front->m_Flame, 460, 331, "the front flame raised");
  ExpectAt(moon->m_Moon, 195, 70, "the moon raised", 2.0f);
  // The child's position is relative to its root, so it stays at 0, 0 while the root travels. A
  // move applied to both would shift the picture twice.
  ExpectAt(statue->m_Statue, 0, 0, "the statue moves with its root");
  delete statue;
  delete front;
  delete moon;
}

TEST_F(TheaterCartWorld, WaveStripsFollowTheirNumber) {
  struct Row {
    int32_t n;
    float swing, swingMs, bobMs, cycleMs;
  };
  for (const Row& row : {Row{1, -20, 2000, 1000, 20000}, Row{2, 20, 4000, 2000, 40000}}) {
    SCOPED_TRACE(row.n);
    TTheaterCartWave wave(row.n, TVec3(0, 500, 0));
    // Direction times distance is the signed way travelled: strip 1 swings 20 to the left and
    // strip 2 swings 20 to the right, at half the speed. Neighbouring strips thus move against
    // each other.
    EXPECT_FLOAT_EQ(wave.m_LeftRightAnim->m_Direction.m_X * wave.m_LeftRightAnim->m_Distance, row.swing);
    EXPECT_FLOAT_EQ(wave.m_LeftRightAnim->Duration(), row.swingMs);
    EXPECT_FLOAT_EQ(wave.m_UpDownAnim->m_Direction.m_Y * wave.m_UpDownAnim->m_Distance, 10.0f);
    EXPECT_FLOAT_EQ(wave.m_UpDownAnim->Duration(), row.bobMs);
    EXPECT_FLOAT_EQ(wave.m_ScrollingAnim->m_CycleDuration, row.cycleMs);
    // The cycle length differs between the strips, but both scroll for 11 s, which is the time
    // from the dragon's third piece to the curtain.
    EXPECT_FLOAT_EQ(wave.m_ScrollingAnim->Duration(), 11000.0f);
    TTheaterCartTowerWave still(row.n, TVec3(0, 500, 0));
    EXPECT_FLOAT_EQ(still.m_LeftRightAnim->Duration(), row.swingMs);
  }
}

TEST_F(TheaterCartWorld, TheStormFlashesWithThunderUntilDisarmedAndDiesCleanlyMidWait) {
  Enter("THEATERCART");
  TTheaterCartHappyLevel& stage = *Cart().HappyLevel();
  // The waits between flashes are random. A fixed seed makes the storm draw the same ones in each
  // run.
  RandSeed(7);
  auto* storm = new TTheaterCartDarkClouds(&stage);
  stage.EmptyBackground()->AddChild(storm, true);
  // OnShowScreen arms the storm and Show sends the clouds in. Lightning needs both, as the third
  // storm of this test shows: it is disarmed during the slide and stays dark.
  storm->OnShowScreen();
  storm->Show();
  ContentClock::Step(2900);
  EXPECT_LT(SoundPlayNumber("SFX_3Lightning"), 0) << "no thunder while the clouds slide in";
  // 2900 + 120 = 3020 ms, just past the three seconds of the slide, whose end sets off the first
  // flashes.
  ContentClock::Step(120);
  EXPECT_GE(SoundPlayNumber("SFX_3Lightning"), 0);
  EXPECT_TRUE(storm->m_Lightning1PulsateAnim->IsRunning());
  EXPECT_TRUE(storm->m_Lightning2PulsateAnim->IsRunning());
  EXPECT_TRUE(storm->m_Lightning3PulsateAnim->IsRunning());
  EXPECT_LT(storm->m_Lightning1->Transform()->Alpha(), 0.0f) << "an additive flash";
  ContentClock::Step(520);
  for (TDelayAnim* delay : {storm->m_Lightning1DelayAnim.get(), storm->m_Lightning2DelayAnim.get(),
                            storm->m_Lightning3DelayAnim.get()}) {
    // By now the flashes are over and a random wait below 8000 ms has been drawn for each light. A
    // wait shorter than these 520 ms may have ended already, which is why a delay that is no
    // longer running can be right too.
    EXPECT_TRUE(delay->IsRunning() || delay->m_Duration < 520.0f);
    EXPECT_GE(delay->m_Duration, 0.0f);
    EXPECT_LT(delay->m_Duration, 8000.0f);
  }
  // Disarmed: a pending wait still ends in one flash, then the cycle stops.
  storm->OnLeaveScreen();
  // Longer than the longest possible wait of just under 8000 ms together with the flash that ends
  // it, so whatever was pending has had its turn.
  ContentClock::Step(9000, 50);
  for (TAlphaRandomAnim* pulse : {storm->m_Lightning1PulsateAnim.get(), storm->m_Lightning2PulsateAnim.get(),
                                  storm->m_Lightning3PulsateAnim.get()})
    EXPECT_FALSE(pulse->IsRunning());
  EXPECT_FALSE(storm->m_Lightning1DelayAnim->IsRunning());

  // Armed again and flashing, then freed in the middle of a wait.
  storm->OnShowScreen();
  // Reports the clouds as arrived without playing their slide, so the flashes begin at once and
  // the storm is soon in the middle of a wait.
  storm->OnCloudsEntered();
  ContentClock::Step(520);
  delete storm;
  // Nothing is expected here in so many words. The steps have to run through although the storm is
  // gone, so a wait that outlived it and called back into it would show up here.
  ContentClock::Step(9000, 50);

  // Left while the clouds still slide in: no lightning when they arrive.
  auto* late = new TTheaterCartDarkClouds(&stage);
  stage.EmptyBackground()->AddChild(late, true);
  late->OnShowScreen();
  late->Show();
  ContentClock::Step(1000);
  late->OnLeaveScreen();
  // 1000 + 2500 = 3500 ms, beyond the slide's three seconds, so the clouds have arrived and had
  // their chance to start the lightning.
  ContentClock::Step(2500);
  EXPECT_FALSE(late->m_Cloud1Enter->IsRunning());
  EXPECT_FALSE(late->m_Lightning1PulsateAnim->IsRunning());
  delete late;
}

// ---- the dragon stage ---------------------------------------------------------------------

class TheaterCartDragonWorld : public TheaterCartWorld {
 protected:
  // Sets the stage name ahead of any Enter, so the level is built on the dragon stage without the
  // happy stage being played first.
  void SetUp() override {
    TheaterCartWorld::SetUp();
    Record().m_CurrentLevel = "Dragon";
  }
  void Hold(const std::string& name) {
    // The name debug is not among the screen set's tools, so the item is made by hand and put on
    // the cursor. The hot spots accept it in place of the proper piece.
    if (name == "debug") {
      auto item = std::make_unique<TInventoryItem>(name);
      Profile().m_InventoryManager->AddItem(item);
      Profile().m_InventoryManager->SetItemOnCursor(name, false);
      return;
    }
    GiveItem(name, true);
  }
  bool Has(const std::string& name) {
    const std::vector<std::string> items = Inventory();
    return std::find(items.begin(), items.end(), name) != items.end();
  }
  // A point inside each hot spot that no other spot covers, on the screen.
  static void ClickSpot(TBaseSceneNode* spot, int dx, int dy) {
    int x = 0, y = 0;
    ContentMouse::NodeCentre(spot, x, y);
    ContentMouse::Click(x + dx, y + dy);
  }

 public:
  // These three are public because the piece table takes their addresses as
  // &TheaterCartDragonWorld::ClickHead. The language refuses a derived test class that form for a
  // protected member of its base.
  void ClickHead(TTheaterCartDragon* d) { ClickSpot(d->m_HeadOutline, 60, 100); }
  void ClickWing(TTheaterCartDragon* d) { ClickSpot(d->m_WingOutline, 20, 20); }
  void ClickSpear(TTheaterCartDragon* d) { ClickSpot(d->m_SpearOutline, 180, 20); }
};

TEST_F(TheaterCartDragonWorld, EachHotSpotTakesItsPieceOrDebugAndTipsOtherwise) {
  Enter("THEATERCART");
  TTheaterCartDragonLevel& stage = *Cart().DragonLevel();
  TTheaterCartDragon* d = stage.Dragon();
  // A row ties together what one hot spot touches: the tool it wants, the outline that is clicked,
  // the picture that replaces it, the record's flag, the task step, the two tips and the sound.
  // The same two loops can then check all three spots.
  struct Piece {
    const char* tool;
    void (TheaterCartDragonWorld::*click)(TTheaterCartDragon*);
    TBaseSceneNode* spot;
    TBaseSceneNode* shown;
    bool TTheaterCartLevelSaveState::*flag;
    const char* step;
    const char* needTip;
    const char* wrongTip;
    const char* sound;
  };
  const std::vector<Piece> pieces = {
      {"TOOL_TCDragonHead", &TheaterCartDragonWorld::ClickHead, d->m_HeadOutline, d->m_HeadRoot,
       &TTheaterCartLevelSaveState::m_DragonHeadPlaced, "USE_DRAGON_HEAD", "TIP_TheaterCart_DragonHead_NeedHead",
       "TIP_TheaterCart_DragonHead_WrongTool", "SFX_2PlaceDragonHead"},
      {"TOOL_TCDragonWing", &TheaterCartDragonWorld::ClickWing, d->m_WingOutline, d->m_Wing,
       &TTheaterCartLevelSaveState::m_DragonWingPlaced, "USE_DRAGON_WING", "TIP_TheaterCart_DragonWing_NeedWing",
       "TIP_TheaterCart_DragonWing_WrongTool", "SFX_2PlaceWing"},
      {"TOOL_TCLance", &TheaterCartDragonWorld::ClickSpear, d->m_SpearOutline, d->m_Spear,
       &TTheaterCartLevelSaveState::m_SpearPlaced, "USE_LANCE", "TIP_TheaterCart_Spear_NeedSpear",
       "TIP_TheaterCart_Spear_WrongTool", "SFX_2PlaceLance"},
  };
  // Nothing held, then the wrong piece, on every spot: tips only, and the held piece
  // goes back to the inventory.
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    SCOPED_TRACE(piece.tool);
    (this->*piece.click)(d);
    EXPECT_EQ(TipShown(), piece.needTip);
    // The next piece in the table, wrapping round at the end, serves as the wrong one: the wing is
    // tried on the head, the lance on the wing and the head on the spear.
    const char* other = pieces[(i + 1) % pieces.size()].tool;
    Hold(other);
    (this->*piece.click)(d);
    EXPECT_EQ(TipShown(), piece.wrongTip);
    EXPECT_EQ(CursorItem(), "");
    EXPECT_TRUE(Has(other)) << "the wrong piece stays in the inventory";
    EXPECT_FALSE(Record().*piece.flag);
    EXPECT_FALSE(Shown(piece.shown));
    EXPECT_TRUE(Shown(piece.spot));
    EXPECT_FALSE(TaskStepDone("TASK_THEATER_CART", piece.step));
    // The wrong piece went back to the inventory and would still be there in the next round, which
    // has to begin with nothing owned, as a player without the piece would.
    Profile().m_InventoryManager->ClearInventory();
  }
  // The right piece for the head and the wing, "debug" for the lance.
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    SCOPED_TRACE(piece.tool);
    const std::string held = i < 2 ? piece.tool : "debug";
    Hold(held);
    const int32_t before = SoundPlayNumber(piece.sound);
    (this->*piece.click)(d);
    EXPECT_GT(SoundPlayNumber(piece.sound), before);
    EXPECT_TRUE(Record().*piece.flag);
    EXPECT_TRUE(Shown(piece.shown));
    EXPECT_FALSE(Shown(piece.spot)) << "a placed piece's spot goes";
    // The check that a piece is used up applies to the real tools. For debug the test asks no more
    // than that the cursor is empty afterwards.
    if (held != "debug") {
      EXPECT_FALSE(Has(held)) << "the piece leaves the inventory";
    }
    EXPECT_EQ(CursorItem(), "");
    EXPECT_TRUE(TaskStepDone("TASK_THEATER_CART", piece.step));
    // The pieces go in one after another on the same stage, so the finish timer must be still
    // after the first two and running after the third.
    EXPECT_EQ(stage.FinishDelay()->IsRunning(), i == 2) << "the third piece completes the dragon";
  }
  EXPECT_TRUE(d->m_HeadRotationAnim->IsRunning());
  EXPECT_TRUE(d->m_WingRotationAnim->IsRunning());
  EXPECT_TRUE(d->m_DragonBobAnim->IsRunning());
  EXPECT_TRUE(Shown(d->m_SpearFlag));
}

TEST_F(TheaterCartDragonWorld, TheThirdPieceInAnyOrderSetsTheWorldTravellingAndTheCurtainFallsElevenSecondsLater) {
  using Place = void (TTheaterCartDragon::*)();
  // The wing comes last in the first order and the head in the second. The run played through
  // below ends with the lance, so each piece is the completing one once.
  const std::vector<std::vector<Place>> orders = {
      {&TTheaterCartDragon::OnSpearHotSpotPressed, &TTheaterCartDragon::OnHeadHotSpotPressed,
       &TTheaterCartDragon::OnWingHotSpotPressed},
      {&TTheaterCartDragon::OnWingHotSpotPressed, &TTheaterCartDragon::OnSpearHotSpotPressed,
       &TTheaterCartDragon::OnHeadHotSpotPressed},
  };
  for (const auto& order : orders) {
    // The record outlives the host of each round, and the round before has set all three flags.
    // Without the reset the new stage would restore a finished dragon.
    Record().m_DragonHeadPlaced = Record().m_DragonWingPlaced = Record().m_SpearPlaced = false;
    LevelHost<TTheaterCartLevel> host("data\\TheaterCart.level");
    ASSERT_NE(host.Level(), nullptr);
    host.Enter();
    TTheaterCartDragonLevel& stage = *host.Level()->DragonLevel();
    for (size_t i = 0; i < order.size(); ++i) {
      Hold("debug");
      (stage.Dragon()->*order[i])();
      // The ship stands for the whole travelling world: it must wait through the first two pieces
      // and leave with the third, whichever piece that is.
      EXPECT_EQ(stage.Ship()->TravelOutAnim()->IsRunning(), i == 2);
    }
    EXPECT_TRUE(stage.Volcano()->TravelOutAnim()->IsRunning());
    EXPECT_TRUE(stage.Kingdom()->TravelOutAnim()->IsRunning());
    EXPECT_TRUE(stage.Wave(0)->m_ScrollingAnim->IsRunning());
    EXPECT_TRUE(stage.Wave(1)->m_ScrollingAnim->IsRunning());
    host.Exit();
    EXPECT_FALSE(stage.FinishDelay()->IsRunning()) << "leaving ends the finale at once";
  }

  // Played through in the entered screen: 11 s after the third piece the curtain falls.
  Record().m_DragonHeadPlaced = Record().m_DragonWingPlaced = true;
  // The rounds above left this flag set. It has to be cleared before Enter so that the lance is
  // the one piece still missing.
  Record().m_SpearPlaced = false;
  Enter("THEATERCART");
  TTheaterCartDragonLevel& stage = *Cart().DragonLevel();
  ContentClock::Step(100);
  // The restored pair does not finish the stage on entry.
  EXPECT_FALSE(stage.FinishDelay()->IsRunning());
  Hold("TOOL_TCLance");
  ClickSpear(stage.Dragon());
  EXPECT_FALSE(Item("TRANS_ToDollMakerExt").visible);
  // 100 ms short of the eleven seconds. The 200 ms further down take the total to 11100, so the
  // curtain's start is caught between the two checks.
  ContentClock::Step(10900);
  EXPECT_NE(Item("AMB_curtain_main").path, "GoDown");
  ExpectAt(stage.Kingdom(), 700, 475, "the kingdom is nearly in", 30.0f);
  ContentClock::Step(200);
  EXPECT_EQ(Item("AMB_curtain_main").path, "GoDown");
  EXPECT_TRUE(Item("TRANS_ToDollMakerExt").visible);
  ExpectAt(stage.Kingdom(), 700, 475, "the kingdom has travelled in");
  ExpectAt(stage.Ship(), 250, 464, "the ship has left");
}

TEST_F(TheaterCartDragonWorld, AWholeDragonInTheRecordStartsTheFinaleOnEntryAndNodsAndBreathesFire) {
  Record().m_DragonHeadPlaced = Record().m_DragonWingPlaced = Record().m_SpearPlaced = true;
  Enter("THEATERCART");
  TTheaterCartDragonLevel& stage = *Cart().DragonLevel();
  TTheaterCartDragon* d = stage.Dragon();
  for (TBaseSceneNode* node : {static_cast<TBaseSceneNode*>(d->m_HeadRoot), static_cast<TBaseSceneNode*>(d->m_Wing),
                               static_cast<TBaseSceneNode*>(d->m_Spear)})
    EXPECT_TRUE(Shown(node));
  // A placed piece hides its hot spot, and a restore has to do the same, or the player could click
  // on a spot that is already filled.
  for (TBaseSceneNode* spot : {d->m_HeadOutline, d->m_WingOutline, d->m_SpearOutline}) EXPECT_FALSE(Shown(spot));
  EXPECT_FALSE(TaskStepDone("TASK_THEATER_CART", "USE_LANCE")) << "a restore completes no step";
  EXPECT_TRUE(stage.FinishDelay()->IsRunning()) << "otherwise nothing is left to do and the curtain never falls";
  EXPECT_FALSE(Item("TRANS_ToDollMakerExt").visible);
  EXPECT_TRUE(stage.Ship()->TravelOutAnim()->IsRunning());
  // The nod swings from -30 by 20 degrees.
  EXPECT_GE(d->m_HeadRoot->Transform()->Rotation(), -30.5f);
  // The swing runs from -30 to -30 + 20 = -10 degrees, with half a degree of slack at both ends.
  EXPECT_LE(d->m_HeadRoot->Transform()->Rotation(), -9.5f);

  // The fire timer shoots every 3 to 7 s, each wait picked anew.
  std::vector<int> fired;
  int32_t growl = SoundPlayNumber("SFX_2FireballGrowl");
  // Even if all waits were the longest, shots at 7, 14 and 21 s would fall within these 24 s,
  // which gives the three needed for two waits to compare.
  for (int t = 0; t < 24000; t += 20) {
    ContentClock::Step(20, 20);
    if (SoundPlayNumber("SFX_2FireballGrowl") != growl) fired.push_back(t), growl = SoundPlayNumber("SFX_2FireballGrowl");
  }
  ASSERT_GE(fired.size(), 3u);
  std::vector<int> waits;
  for (size_t i = 1; i < fired.size(); ++i) waits.push_back(fired[i] - fired[i - 1]);
  for (int wait : waits) {
    // A shot is noticed at the end of a 20 ms step, so both times of a difference can be off by
    // one step. That is the reason for the 40 ms of slack.
    EXPECT_GE(wait, 3000 - 40);
    EXPECT_LE(wait, 7000 + 40);
  }
  EXPECT_NE(*std::min_element(waits.begin(), waits.end()), *std::max_element(waits.begin(), waits.end()))
      << "not one fixed wait";
  EXPECT_TRUE(Shown(stage.FireBall()));

  // A click on the head breathes fire from the mouth, but not while the jaw moves.
  while (d->m_ShootFireBallAnim->IsRunning()) ContentClock::Frame();
  // The head nods and bobs, so its place on the screen keeps changing. A fixed point of the
  // picture, (60, 70), is turned into screen coordinates right before the click.
  const TVec3 centre = d->m_Head->WorldMatrix().GetTransform(TVec3(60, 70, 0));
  const int32_t before = SoundPlayNumber("SFX_2FireballGrowl");
  ContentMouse::Click(static_cast<int>(centre.m_X), static_cast<int>(centre.m_Y));
  const int32_t clicked = SoundPlayNumber("SFX_2FireballGrowl");
  EXPECT_GT(clicked, before) << "a click on the head breathes fire";
  EXPECT_TRUE(d->m_ShootFireBallAnim->IsRunning());
  // Read straight after the click and before the next frame, when the ball sets off. The three
  // pixels of tolerance cover what head and ball move in that one frame.
  const TVec3 mouth = d->m_Head->WorldMatrix().GetTransform(TVec3(90, 150, 0));
  ContentClock::Frame();
  EXPECT_NEAR(stage.FireBall()->Transform()->Position().m_X, mouth.m_X, 3.0f) << "the ball leaves from the mouth";
  EXPECT_NEAR(stage.FireBall()->Transform()->Position().m_Y, mouth.m_Y, 3.0f);
  ContentMouse::Click(static_cast<int>(centre.m_X), static_cast<int>(centre.m_Y));
  EXPECT_EQ(SoundPlayNumber("SFX_2FireballGrowl"), clicked) << "not while the jaw moves";
}

TEST_F(TheaterCartDragonWorld, WithoutTheHeadTheFireTimerRunsAndNothingBurnsAndTheBannerUnrollsFromItsFoot) {
  Record().m_SpearPlaced = true;
  Enter("THEATERCART");
  TTheaterCartDragon* d = Cart().DragonLevel()->Dragon();
  EXPECT_TRUE(d->m_FireDelay->IsRunning());
  // Longer than the longest wait of 7 s, so the timer has run out at least once. The silence is
  // then due to the missing head and not to a timer still waiting.
  ContentClock::Step(8000);
  EXPECT_LT(SoundPlayNumber("SFX_2FireballGrowl"), 0);
  EXPECT_FALSE(Shown(Cart().DragonLevel()->FireBall()));

  // The mask over the banner: height h x p from the banner's bottom edge up.
  TStencilSceneNode* stencil = d->m_Stencil;
  const float h = static_cast<float>(d->m_SpearFlag->GetCurrentVisualHeight());
  const float y = d->m_SpearFlag->Transform()->Position().m_Y;
  for (float p : {0.0f, 0.5f, 1.0f}) {
    SCOPED_TRACE(p);
    // Sets the progress by hand in place of stepping the clock: with 500 ms in all, p = 0.5 leaves
    // 250. UpdateUnroll then works out the mask from the time left.
    d->m_UnrollDelay->m_Duration = 500.0f;
    d->m_UnrollDelay->m_TimeLeft = 500.0f * (1.0f - p);
    d->UpdateUnroll();
    // The expected scale is the wanted height over 2, which matches the stencil picture of 2 by 2
    // pixels that the fixture declares: a banner 100 high and half unrolled would need a scale of
    // 25 for a mask 50 high.
    EXPECT_NEAR(stencil->MaskSceneNode()->Transform()->Scale().m_Y, h * p / 2.0f, 1e-3f);
    // The mask's top moves up from the banner's foot as p grows: y + h at 0, y + h / 2 at 0.5 and
    // y at 1. Its lower edge therefore stays at the foot throughout.
    EXPECT_NEAR(stencil->MaskSceneNode()->Transform()->Position().m_Y, y + h - h * p, 1e-3f);
  }
}

TEST_F(TheaterCartDragonWorld, TheVolcanoEruptsOnAPressAndRestartsItsSplash) {
  Enter("THEATERCART");
  TTheaterCartVolcano* volcano = Cart().DragonLevel()->Volcano();
  ContentMouse::ClickNode(volcano->m_Volcano);
  EXPECT_GE(SoundPlayNumber("SFX_2Volcano"), 0);
  ContentClock::Step(300);
  const float risen = volcano->m_Lava->Transform()->Position().m_Y;
  // The splash rests at y = 9 and y shrinks on the way up, so a value below 9 - 20 = -11 means it
  // has climbed more than 20.
  EXPECT_LT(risen, 9.0f - 20.0f) << "the splash rises";
  // Called while the first splash is still in the air. The position must go back to 9 at once,
  // because a rise continued from the old height would miss the crater.
  volcano->Erupt();
  EXPECT_NEAR(volcano->m_Lava->Transform()->Position().m_Y, 9.0f, 0.5f) << "a new eruption starts from the crater";
  ContentClock::Step(1100);
  // The full rise is 143, which takes the lava from 9 to -134. It stays up there, and it is the
  // alpha of 0 that makes it disappear.
  EXPECT_NEAR(volcano->m_Lava->Transform()->Position().m_Y, 9.0f - 143.0f, 0.5f);
  EXPECT_NEAR(volcano->m_Lava->Transform()->m_Alpha, 0.0f, 0.01f) << "then fades out";
}

// ---- the destroy stage --------------------------------------------------------------------

class TheaterCartDestroyWorld : public TheaterCartWorld {
 protected:
  void SetUp() override {
    TheaterCartWorld::SetUp();
    Record().m_CurrentLevel = "Destroy";
  }
  // A click in the middle of the dragon's head.
  static void ClickHead(TTheaterCartDestroyDragon* dragon) {
    // The point goes through the head's world matrix because the dragon flies, bobs and nods, so
    // no fixed screen position would keep hitting the head.
    const TVec3 at = dragon->m_Head->WorldMatrix().GetTransform(TVec3(60, 70, 0));
    ContentMouse::Click(static_cast<int>(at.m_X), static_cast<int>(at.m_Y));
  }
};

TEST_F(TheaterCartDestroyWorld, TheFirstFireballBurnsTheKingdomWhereItLandsAndTheJawKeepsASecondBack) {
  Enter("THEATERCART");
  TTheaterCartDestroyLevel& stage = *Cart().DestroyLevel();
  TTheaterCartDestroyDragon* dragon = stage.Dragon();
  EXPECT_TRUE(dragon->m_TravelAnim->IsRunning()) << "the dragon flies in";
  // The dragon is let in first, so the click below meets it near its final place. The kingdom has
  // to be untouched up to then.
  ContentClock::Step(4100);
  ExpectAt(dragon, -250, -50, "flown in", 12.0f);  // the bob moves it by up to (-3, 10)
  EXPECT_TRUE(Shown(stage.HappyBackground()));
  EXPECT_LT(SoundPlayNumber("SFX_3Fire"), 0) << "the sunny kingdom does not burn yet";

  ClickHead(dragon);
  const int32_t growl = SoundPlayNumber("SFX_2FireballGrowl");
  EXPECT_GE(growl, 0);
  EXPECT_TRUE(TaskStepDone("TASK_THEATER_CART", "CLICK_ON_DRAGON_HEAD"));
  ContentClock::Step(500);
  EXPECT_LT(SoundPlayNumber("SFX_3Destruction"), 0) << "not before the ball lands (250 + 300 ms)";
  EXPECT_FALSE(Record().m_CityDestroyed);
  ClickHead(dragon);
  EXPECT_EQ(SoundPlayNumber("SFX_2FireballGrowl"), growl) << "the jaw still moves: no second ball";
  // 600 ms from the click, past the 550 at which the ball lands. Sound, record, finish timer and
  // fire must all have begun with that landing.
  ContentClock::Step(100);
  const int32_t destruction = SoundPlayNumber("SFX_3Destruction");
  EXPECT_GE(destruction, 0);
  EXPECT_TRUE(Record().m_CityDestroyed);
  EXPECT_TRUE(stage.FinishDelay()->IsRunning());
  EXPECT_FALSE(Item("TRANS_ToDollMakerExt").visible);
  EXPECT_GE(SoundPlayNumber("SFX_3Fire"), 0);
  EXPECT_TRUE(stage.Moon()->m_MoonAnim != nullptr);
  ContentClock::Step(400);
  EXPECT_FALSE(Shown(stage.HappyBackground())) << "the sunny backdrop faded and went";
  EXPECT_FALSE(Shown(stage.CastleHappy()));

  // After the jaw closed (1050 ms from the click) a new ball flies; it burns nothing new.
  ContentClock::Step(200);
  ClickHead(dragon);
  EXPECT_GT(SoundPlayNumber("SFX_2FireballGrowl"), growl);
  // More than the 550 ms that the second ball needs to land, so it has hit the kingdom and the
  // unchanged play number shows that nothing was set off again.
  ContentClock::Step(700);
  EXPECT_EQ(SoundPlayNumber("SFX_3Destruction"), destruction) << "the kingdom burns once";

  // 600 + 400 + 200 + 700 + 1700 = 3600 ms from the first click, just past 550 + 3000. Had the
  // second ball restarted the finish timer, the curtain would still be up here.
  ContentClock::Step(1700);
  EXPECT_EQ(Item("AMB_curtain_main").path, "GoDown") << "three seconds after the landing";
  EXPECT_TRUE(Item("TRANS_ToDollMakerExt").visible);
}

TEST_F(TheaterCartDestroyWorld, LeavingDuringTheFinaleDropsTheCurtainAtOnceAndStopsTheFire) {
  Enter("THEATERCART");
  TTheaterCartDestroyLevel& stage = *Cart().DestroyLevel();
  // Starts the burning without a fireball, so the test needs neither the flight in nor a click on
  // the head.
  stage.BeginTransformation();
  EXPECT_TRUE(stage.FinishDelay()->IsRunning());
  TTheaterCartLevel& cart = Cart();
  cart.OnScreenExit();
  EXPECT_EQ(Item("AMB_curtain_main").path, "GoDown");
  EXPECT_TRUE(Item("TRANS_ToDollMakerExt").visible);
  // The exit has to end the repeating animations as well as the finale, since these have no end of
  // their own to wait for.
  EXPECT_FALSE(stage.FirePulse()->IsRunning());
  EXPECT_FALSE(stage.Dragon()->m_HeadRotationAnim->IsRunning());
}

TEST_F(TheaterCartDestroyWorld, ADestroyedRecordShowsTheDarkKingdomAndTheCurtainFallsThreeSecondsAfterEntry) {
  Record().m_CityDestroyed = true;
  Enter("THEATERCART");
  TTheaterCartDestroyLevel& stage = *Cart().DestroyLevel();
  EXPECT_FALSE(Shown(stage.HappyBackground()));
  EXPECT_FALSE(Shown(stage.CastleHappy()));
  EXPECT_GE(SoundPlayNumber("SFX_3Fire"), 0);
  EXPECT_LT(SoundPlayNumber("SFX_3Destruction"), 0) << "shown without the crash of its burning";
  EXPECT_TRUE(stage.DarkClouds()->m_Cloud1Enter->IsRunning()) << "the storm comes";
  EXPECT_FALSE(Item("TRANS_ToDollMakerExt").visible);
  const float statueY = stage.Statue()->m_Root->Transform()->Position().m_Y;
  // The entry's fade already ran some frames of the finale.
  const float left = stage.FinishDelay()->m_TimeLeft;
  // At least 500 ms must be left, so that the step of left - 100 below is long enough for the
  // statue to be seen moving.
  EXPECT_GE(left, 500.0f);
  EXPECT_LE(left, 3000.0f);
  // Counts from the time that is really left and not from 3000, and so stops 100 ms before the
  // curtain. The 200 ms that follow go past it by as much.
  ContentClock::Step(static_cast<int>(left) - 100);
  EXPECT_NE(stage.Statue()->m_Root->Transform()->Position().m_Y, statueY) << "the king's statue rises";
  EXPECT_NE(Item("AMB_curtain_main").path, "GoDown");
  ContentClock::Step(200);
  EXPECT_EQ(Item("AMB_curtain_main").path, "GoDown");
  ClickHead(stage.Dragon());
  // Longer than the 550 ms from a click to the landing, so the ball has come down on a kingdom
  // that is already burnt.
  ContentClock::Step(700);
  EXPECT_LT(SoundPlayNumber("SFX_3Destruction"), 0) << "no fireball burns it again";
}

// ---- the tower stage ----------------------------------------------------------------------

class TheaterCartTowerWorld : public TheaterCartWorld {
 protected:
  void SetUp() override {
    TheaterCartWorld::SetUp();
    Record().m_CurrentLevel = "Tower";
  }
  static float X(TBaseSceneNode* node) { return node->Transform()->Position().m_X; }
};

TEST_F(TheaterCartTowerWorld, MoonThenTowerTracedShowTheTabAndPullingItPlacesTheIris) {
  Enter("THEATERCART");
  TTheaterCartTowerLevel& stage = *Cart().TowerLevel();
  // The two sketches come in a fixed order: the tower's board is hidden until the moon is
  // accepted, and so cannot take a stroke meant for the moon.
  EXPECT_FALSE(Shown(stage.TowerSketchArea())) << "the tower cannot be traced first";
  GiveItem("TOOL_TCCrayon", true);
  for (int i = 0; i < 3; ++i) Stroke(stage.MoonSketchArea());
  EXPECT_TRUE(Record().m_MoonScrivel);
  EXPECT_TRUE(Record().m_MoonTried) << "the harness's first strokes are wiped";
  EXPECT_TRUE(TaskStepDone("TASK_THEATER_CART", "DRAW_IN_MOON"));
  EXPECT_GE(SoundPlayNumber("SFX_4MoonGlow"), 0);
  EXPECT_FALSE(Shown(stage.MoonSketchArea()));
  ASSERT_TRUE(Shown(stage.TowerSketchArea()));
  ContentClock::Step(600);
  EXPECT_NEAR(stage.Darkness()->Transform()->Alpha(), 0.0f, 0.01f) << "the darkness lifts";

  // A crayon is given anew for the tower, since an accepted sketch uses it up, as the happy
  // stage's test shows.
  GiveItem("TOOL_TCCrayon", true);
  for (int i = 0; i < 3; ++i) Stroke(stage.TowerSketchArea());
  EXPECT_TRUE(Record().m_TowerScrivel);
  EXPECT_TRUE(TaskStepDone("TASK_THEATER_CART", "DRAW_IN_TOWER"));
  TTheaterCartTowerIris* iris = stage.Iris();
  EXPECT_FALSE(iris->m_PullTab->m_IsExecutingMouseEvents);
  ContentClock::Step(1100);  // the iris fades in (0.5 s), then the tab pops up (0.5 s)
  EXPECT_NEAR(iris->Transform()->Alpha(), 1.0f, 0.01f);
  EXPECT_NEAR(iris->m_PullTab->Transform()->Position().m_Y, 20.0f, 0.5f);
  ASSERT_TRUE(iris->m_PullTab->m_IsExecutingMouseEvents);

  // Part way: the iris follows the tab, p = (687 - tab x) / 51; a later drag goes on.
  ContentMouse::Drag(700, 35, 680, 35, 4);
  const float tab = X(iris->m_PullTab);
  // The pointer moved 20 to the left, and the tab went with it from 687 to 667. That makes p = 20
  // / 51, about 0.39, and puts the iris near 657 - 36 = 621 and the arm's turn near 31 degrees.
  EXPECT_NEAR(tab, 667.0f, 1.0f);
  const float p = (687.0f - tab) / 51.0f;
  EXPECT_NEAR(X(iris->m_Iris), 657.0f - 91.0f * p, 0.01f);
  EXPECT_NEAR(X(iris->m_BrushArm), 600.0f - 91.0f * p, 0.01f);
  EXPECT_NEAR(iris->m_BrushArm->Transform()->Rotation(), 80.0f * p, 0.01f);
  EXPECT_FALSE(Record().m_IrisPlaced);
  // Takes hold 13 right of the tab's x, the same grip as 700 on the tab at 687. The 73 pixels to
  // the left overshoot the tab's range, so it also has to stop at its end.
  ContentMouse::Drag(static_cast<int>(tab) + 13, 35, static_cast<int>(tab) - 60, 35, 8);
  EXPECT_TRUE(Record().m_IrisPlaced);
  // Compared exactly and not within a tolerance, because placing the iris sets the end values
  // themselves: 657 - 91 = 566 here, 600 - 91 = 509 for the arm and 80 degrees for its turn.
  EXPECT_EQ(X(iris->m_Iris), 566.0f);
  EXPECT_EQ(X(iris->m_BrushArm), 509.0f);
  EXPECT_EQ(iris->m_BrushArm->Transform()->Rotation(), 80.0f);
  ExpectAt(iris->m_PullTab, 637, 20, "the tab rests at its left end");
  EXPECT_FALSE(iris->m_PullTab->m_IsExecutingMouseEvents);
  // The mouse passes from the tab to the arm. The tab can no longer be pulled back, and from now
  // on the arm can be swung to aim.
  EXPECT_TRUE(iris->m_BrushArm->m_IsExecutingMouseEvents);
  EXPECT_TRUE(TaskStepDone("TASK_THEATER_CART", "PULL_IRIS_TAB"));
  EXPECT_GE(SoundPlayNumber("SFX_Tab"), 0);
  ContentClock::Step(600);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(stage.Target(i)->Transform()->Alpha(), 1.0f, 0.01f) << "lantern " << i;
}

TEST_F(TheaterCartTowerWorld, TheBrushShootsFromItsTipAtTheArmsTurnLessAHundredAndTwenty) {
  Record().m_MoonScrivel = Record().m_TowerScrivel = Record().m_IrisPlaced = true;
  Enter("THEATERCART");
  TTheaterCartTowerLevel& stage = *Cart().TowerLevel();
  TTheaterCartTowerIris* iris = stage.Iris();
  EXPECT_EQ(iris->m_BrushArm->Transform()->Rotation(), 80.0f) << "placed on entry";
  for (float turn : {80.0f, 0.0f, 150.0f}) {
    SCOPED_TRACE(turn);
    // The ball of the previous turn may still be flying. It is stopped first, so that the checks
    // below see the new shot.
    stage.MagicBall()->StopAnimation();
    iris->m_BrushArm->Transform()->SetRotation(turn);
    // Letting go of the arm ends in this call. Made directly, it fires at exactly the turn set
    // above, without the rounding that a mouse drag would bring.
    iris->StopDragRotation();
    // The brush's tip is the point (11, 52) of the arm's own picture. It is worked out after the
    // turn is set, since it travels round the pivot with the arm.
    const TVec3 tip = iris->m_BrushArm->WorldMatrix().GetTransform(TVec3(11, 52, 0));
    // A turn of 80 gives -40, 0 gives -120 and 150 gives 30, so the result is plain subtraction,
    // with no clamping or wrapping in this range.
    EXPECT_NEAR(stage.MagicBall()->m_TrajectoryAnim->m_TrajectoryAngle, turn - 120.0f, 1e-4f);
    EXPECT_NEAR(X(stage.MagicBall()), tip.m_X, 0.5f);
    EXPECT_NEAR(stage.MagicBall()->Transform()->Position().m_Y, tip.m_Y, 0.5f);
    EXPECT_TRUE(stage.MagicBall()->m_TrajectoryAnim->IsRunning());
  }
}

// The player swings the placed iris's arm with the mouse: pressed on the arm, the pointer
// carried round the arm's pivot turns the arm by the angle it sweeps, and letting go
// shoots from the brush's tip at the arm's turn less 120 degrees.
TEST_F(TheaterCartTowerWorld, DraggingTheArmRoundItsPivotTurnsItAndLettingGoShoots) {
  Record().m_MoonScrivel = Record().m_TowerScrivel = Record().m_IrisPlaced = true;
  Enter("THEATERCART");
  TTheaterCartTowerLevel& stage = *Cart().TowerLevel();
  TTheaterCartTowerIris* iris = stage.Iris();
  TSceneNode* arm = iris->m_BrushArm;
  ASSERT_TRUE(arm->m_IsExecutingMouseEvents);
  ASSERT_EQ(arm->Transform()->Rotation(), 80.0f);
  ContentClock::Frame();
  // The pivot on the screen, and a point of the arm's picture well away from it.
  const TVec3 pivot = arm->WorldMatrix().GetTransform(TVec3(75, 6, 0).GetAdd(arm->Transform()->Anchor()));
  const TVec3 grip = arm->WorldMatrix().GetTransform(TVec3(20, 55, 0).GetAdd(arm->Transform()->Anchor()));
  const float radius = std::hypot(grip.m_X - pivot.m_X, grip.m_Y - pivot.m_Y);
  const float start = std::atan2(grip.m_Y - pivot.m_Y, grip.m_X - pivot.m_X);
  // Gives the point on the circle through the grip that lies the given degrees round the pivot, so
  // at(0) is the grip itself. Points are rounded to whole pixels, which is why the turns below are
  // allowed two degrees of error.
  auto at = [&](float degrees) {
    const float a = start + degrees * 3.14159265f / 180.0f;
    return std::pair<int, int>{static_cast<int>(std::lround(pivot.m_X + radius * std::cos(a))),
                               static_cast<int>(std::lround(pivot.m_Y + radius * std::sin(a)))};
  };
  const int32_t firesBefore = SoundPlayNumber("SFX_4IrisFire");
  ContentMouse::MoveTo(at(0).first, at(0).second);
  ContentMouse::Press();
  EXPECT_FALSE(stage.MagicBall()->m_TrajectoryAnim->IsRunning()) << "a press only takes hold of the arm";
  // Carried 30 degrees one way in small steps (the pointer's angle round the pivot grows
  // clockwise on the screen), then back by 10.
  for (int step = 1; step <= 10; ++step) ContentMouse::MoveTo(at(3.0f * step).first, at(3.0f * step).second);
  EXPECT_NEAR(arm->Transform()->Rotation(), 80.0f + 30.0f, 2.0f) << "the arm follows the pointer round its pivot";
  // Five steps of 2 lead from 28 back to 20 degrees. The arm must end at 80 + 20, so it follows
  // where the pointer is and does not add up the distance it has covered.
  for (int step = 1; step <= 5; ++step) ContentMouse::MoveTo(at(30.0f - 2.0f * step).first, at(30.0f - 2.0f * step).second);
  // Keeps the turn that was really reached. The shot's angle can then be checked to a thousandth
  // of a degree, although the turn itself is known to two degrees only.
  const float turned = arm->Transform()->Rotation();
  EXPECT_NEAR(turned, 80.0f + 20.0f, 2.0f);
  EXPECT_EQ(SoundPlayNumber("SFX_4IrisFire"), firesBefore) << "no shot while held";
  ContentMouse::Release();
  EXPECT_GT(SoundPlayNumber("SFX_4IrisFire"), firesBefore);
  EXPECT_TRUE(stage.MagicBall()->m_TrajectoryAnim->IsRunning());
  EXPECT_NEAR(stage.MagicBall()->m_TrajectoryAnim->m_TrajectoryAngle, turned - 120.0f, 1e-3f);
  // Moving the pointer after the release turns nothing.
  ContentMouse::MoveTo(at(60.0f).first, at(60.0f).second);
  EXPECT_EQ(arm->Transform()->Rotation(), turned);
}

TEST_F(TheaterCartTowerWorld, AShotLightsTheLanternsItTouchesInItsFirstTouchingFrameAndStops) {
  Record().m_MoonScrivel = Record().m_TowerScrivel = Record().m_IrisPlaced = true;
  Enter("THEATERCART");
  TTheaterCartTowerLevel& stage = *Cart().TowerLevel();
  struct Row {
    const char* what;
    std::vector<std::pair<int, TVec3>> lanterns;  // moved into the ball's way
    // The numbers expected to be lit out of those in lanterns. A lantern 60 below the ball's line
    // is missed, while those 5 or 10 beside it are hit.
    std::vector<int> lit;
  };
  // The ball flies from (100, 300) to the right (the up vector turned by 90 degrees); each
  // shot starts where the last one left the screen or stopped.
  const std::vector<Row> rows = {
      {"none in its way", {{0, TVec3(300, 360, 0)}}, {}},
      {"the first stops it", {{1, TVec3(300, 305, 0)}, {2, TVec3(500, 300, 0)}}, {1}},
      {"two at once", {{3, TVec3(400, 290, 0)}, {4, TVec3(400, 310, 0)}, {5, TVec3(700, 300, 0)}}, {3, 4}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Lanterns still unlit are parked off the screen, 40 apart from x = -500 leftwards, so that a
    // row meets just the ones it places itself. Lit ones stay where they are.
    for (int i = 0; i < 9; ++i)
      if (!stage.Target(i)->m_Hit) stage.Target(i)->Transform()->Position() = TVec3(-500.0f - 40 * i, -500, 0);
    for (const auto& [number, at] : row.lanterns) stage.Target(number)->Transform()->Position() = at;
    ContentClock::Frame();
    stage.ShootBrush(TVec3(100, 300, 0), 90.0f);
    // Long enough for the ball to be stopped or to leave the screen. In the second row lantern 2
    // stands 200 behind lantern 1 and must stay dark, because the ball ended at the first.
    ContentClock::Step(1500);
    EXPECT_FALSE(stage.MagicBall()->m_TrajectoryAnim->IsRunning()) << "stopped on a lantern or off the screen";
    for (const auto& [number, at] : row.lanterns) {
      const bool lit = std::find(row.lit.begin(), row.lit.end(), number) != row.lit.end();
      EXPECT_EQ(stage.Target(number)->m_Hit, lit) << "lantern " << number;
      EXPECT_EQ(Record().GetTarget(number), lit) << "lantern " << number;
    }
  }
  // The rows light lanterns 1, 3 and 4, three of nine, so the finale has no reason to start.
  EXPECT_FALSE(stage.FinishDelay()->IsRunning());
}

TEST_F(TheaterCartTowerWorld, TheNinthLanternBringsTheSunriseAndTheCurtainASecondLater) {
  Record().m_MoonScrivel = Record().m_TowerScrivel = Record().m_IrisPlaced = true;
  // Leaves lantern 8 as the last one. The restore has to count these eight without taking them for
  // the full set.
  for (int i = 0; i < 8; ++i) Record().SetTarget(i, true);
  Enter("THEATERCART");
  TTheaterCartTowerLevel& stage = *Cart().TowerLevel();
  EXPECT_FALSE(stage.FinishDelay()->IsRunning()) << "eight restored are not all";
  EXPECT_TRUE(stage.Target(7)->m_Hit);
  EXPECT_FALSE(stage.Target(8)->m_Hit);
  // A shot at lantern 8 from its left.
  const TVec3 at = stage.Target(8)->Transform()->Position();
  // Starts 100 to the left of the lantern at the same height and flies to the right, so it hits
  // whatever place the level gave the lantern.
  stage.ShootBrush(TVec3(at.m_X - 100, at.m_Y, 0), 90.0f);
  ContentClock::Step(200);
  EXPECT_TRUE(stage.Target(8)->m_Hit);
  EXPECT_TRUE(Record().GetTarget(8));
  EXPECT_TRUE(TaskStepDone("TASK_THEATER_CART", "LIGHT_ALL_LANTERNS"));
  EXPECT_GE(SoundPlayNumber("SFX_4Sunrise"), 0);
  EXPECT_FALSE(Item("TRANS_ToDollMakerExt").visible);
  ContentClock::Step(600);
  EXPECT_NE(Item("AMB_curtain_main").path, "GoDown");
  EXPECT_NEAR(stage.FireLight()->Transform()->Alpha(), -1.0f, 0.01f) << "the sunrise";
  // 200 + 600 + 400 = 1200 ms from the shot. The hit came within the first 200, so the curtain was
  // due between 1000 and 1200, after the check at 800 and before this one.
  ContentClock::Step(400);
  EXPECT_EQ(Item("AMB_curtain_main").path, "GoDown");
  EXPECT_TRUE(Item("TRANS_ToDollMakerExt").visible);
}

TEST_F(TheaterCartTowerWorld, ARestoreIsSilentAndNineRestoredLanternsStillEndThePlay) {
  Record().m_MoonScrivel = Record().m_TowerScrivel = Record().m_IrisPlaced = true;
  for (int i = 0; i < 9; ++i) Record().SetTarget(i, true);
  // Counted before Enter, so that a sketch wrongly credited by the restore would make the numbers
  // differ.
  const int32_t sketches = SketchesDone();
  Enter("THEATERCART");
  TTheaterCartTowerLevel& stage = *Cart().TowerLevel();
  for (const char* sound : {"SFX_4MoonGlow", "SFX_4TowerAppear"}) EXPECT_LT(SoundPlayNumber(sound), 0) << sound;
  for (const char* step : {"DRAW_IN_MOON", "DRAW_IN_TOWER"})
    EXPECT_FALSE(TaskStepDone("TASK_THEATER_CART", step)) << step;
  EXPECT_EQ(SketchesDone(), sketches);
  EXPECT_FALSE(Shown(stage.MoonSketchArea()));
  EXPECT_FALSE(Shown(stage.TowerSketchArea()));
  EXPECT_TRUE(Shown(stage.Iris()->m_Iris));
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(stage.Target(i)->m_Hit);
  EXPECT_GE(SoundPlayNumber("SFX_4Sunrise"), 0) << "the sunrise on entry";
  const float left = stage.FinishDelay()->m_TimeLeft;
  // The screen's entry runs some frames itself and may have used up the one-second timer. A timer
  // that has run out is therefore as good as one still running.
  ASSERT_TRUE(stage.FinishDelay()->IsRunning() || left <= 0.0f);
  ContentClock::Step(1100);
  EXPECT_EQ(Item("AMB_curtain_main").path, "GoDown");
}

// ---- the tower-top stage ------------------------------------------------------------------

class TheaterCartTowerTopWorld : public TheaterCartWorld {
 protected:
  void SetUp() override {
    TheaterCartWorld::SetUp();
    Record().m_CurrentLevel = "TowerTop";
  }
  TTheaterCartTowerTopLevel& Stage() { return *Cart().TowerTopLevel(); }
  // Steps until the curtain is sent down (at most the limit); the time it took.
  int StepUntilCurtain(int limitMs) {
    int t = 0;
    // Stops as soon as the curtain is on its way or the limit is reached. Callers read a result
    // below the limit as a curtain that was seen to fall.
    while (t < limitMs && Item("AMB_curtain_main").path != "GoDown") {
      ContentClock::Step(20, 20);
      t += 20;
    }
    return t;
  }
};

TEST_F(TheaterCartTowerTopWorld, TheShowEndsWithTheCurtainAboutFifteenSecondsAfterEntryAndThePlayIsOver) {
  Enter("THEATERCART");
  TTheaterCartTowerTopIris* iris = Stage().Iris();
  // The entry's fade already ran some of the first wait.
  const int waited = static_cast<int>(4000.0f - iris->m_Delay->m_TimeLeft);
  EXPECT_FALSE(Item("TRANS_ToDollMakerExt").visible);
  EXPECT_TRUE(Stage().GearAnim()->IsRunning());
  ContentClock::Step(4000 - waited - 100);
  EXPECT_LT(SoundPlayNumber("SFX_5IrisAppear"), 0);
  ContentClock::Step(200);
  EXPECT_GE(SoundPlayNumber("SFX_5IrisAppear"), 0);
  EXPECT_TRUE(Stage().Clouds()->m_Cloud1Out->IsRunning()) << "the clouds part";
  const int rest = StepUntilCurtain(15000);
  // The first three terms bring the total to 4100 ms counted from the start of the wait, and rest
  // adds the remainder. The links sum to 15125, and 60 ms allow for the frames lost between them.
  EXPECT_NEAR(4000 - 100 + 200 + rest, 15125, 60) << "4 + 1 + 1 + 8.125 + 1 s";
  EXPECT_GE(SoundPlayNumber("SFX_ImagesFloat"), 0);
  EXPECT_EQ(GlobalValue("G_TCSequenceDone"), 1.0f);
  EXPECT_TRUE(Item("TRANS_ToDollMakerExt").visible);
  EXPECT_NEAR(iris->m_Root->Transform()->Position().m_Y, 0.0f, 0.5f) << "she has risen";

  // A later visit: no gears from the level or the stage, no show.
  Cart().OnScreenExit();
  const int32_t gears = SoundPlayNumber("SFX_Gears");
  // The script value is 1 by now, so this entry takes the other path: the gears stay still and
  // silent, and the first link of the show is not started.
  Cart().OnScreenEnter();
  EXPECT_EQ(SoundPlayNumber("SFX_Gears"), gears);
  EXPECT_FALSE(Stage().GearAnim()->IsRunning());
  EXPECT_FALSE(iris->m_Delay->IsRunning());
}

TEST_F(TheaterCartTowerTopWorld, LeavingMidShowBreaksTheChainAndAnEntryStartsItAgain) {
  Enter("THEATERCART");
  TTheaterCartTowerTopIris* iris = Stage().Iris();
  while (!iris->m_IrisUp->IsRunning()) ContentClock::Frame();
  // Left while she rises: the rise ends on its own, the wait to paint does not start.
  Cart().OnScreenExit();
  // Longer than the second that the rise takes, so its end has come. The link after it must stay
  // still because the screen has been left.
  ContentClock::Step(1500);
  EXPECT_FALSE(iris->m_DelayDraw->IsRunning());
  EXPECT_FALSE(iris->m_RotateArm->IsRunning());
  EXPECT_NE(Item("AMB_curtain_main").path, "GoDown");
  EXPECT_EQ(GlobalValue("G_TCSequenceDone"), 0.0f);
  // Entered again: the links run from the wait on.
  const int32_t appear = SoundPlayNumber("SFX_5IrisAppear");
  // The show has not set its script value yet, so the entry begins it from the first wait and not
  // from the link where it was broken off.
  Cart().OnScreenEnter();
  EXPECT_TRUE(iris->m_Delay->IsRunning());
  ContentClock::Step(4100);
  EXPECT_GT(SoundPlayNumber("SFX_5IrisAppear"), appear);
  // About 15125 - 4100 = 11025 ms should remain, so a result below 12000 means that the curtain
  // fell in time and the steps did not just run out.
  EXPECT_LT(StepUntilCurtain(12000), 12000);
  EXPECT_EQ(GlobalValue("G_TCSequenceDone"), 1.0f);
}

TEST_F(TheaterCartTowerTopWorld, LeavingInTheLastSecondDropsTheCurtainAndEndsThePlay) {
  Enter("THEATERCART");
  while (!Stage().FinishDelay()->IsRunning()) ContentClock::Step(20, 20);
  EXPECT_NE(Item("AMB_curtain_main").path, "GoDown");
  // Unlike a departure in the middle of the show, this one comes when the finish timer is running.
  // The exit completes the finale, so the curtain drops and the script value is set together.
  Cart().OnScreenExit();
  EXPECT_EQ(Item("AMB_curtain_main").path, "GoDown");
  EXPECT_EQ(GlobalValue("G_TCSequenceDone"), 1.0f);
}

TEST_F(TheaterCartTowerTopWorld, AnyOtherValueTurnsTheGearsButNeverStartsTheShow) {
  // Neither 0 nor 1: the gears stand still at 1 and the show starts from 0, so 0.5 gets the gears
  // without the show. The exit must stay visible, as no finale would bring it back.
  SetGlobalFriendlyValue("G_TCSequenceDone", 0.5f);
  Enter("THEATERCART");
  EXPECT_TRUE(Stage().GearAnim()->IsRunning());
  EXPECT_FALSE(Stage().Iris()->m_Delay->IsRunning());
  EXPECT_TRUE(Item("TRANS_ToDollMakerExt").visible);
}

// ---- the whole play -------------------------------------------------------------------------

TEST_F(TheaterCartWorld, ThePlayRunsFromTheDragonToTheEndWithTheScriptsCallBetweenStages) {
  Record().m_CurrentLevel = "Dragon";
  Enter("THEATERCART");
  // What the screen set's script does once the curtain is down.
  auto next = [this](const char* stage) {
    ASSERT_EQ(Item("AMB_curtain_main").path, "GoDown") << "before " << stage;
    ShowNext();
    ASSERT_EQ(Record().m_CurrentLevel, stage);
    // Takes GoDown off the curtain, so the check before the next stage can be met only by that
    // stage's own finale.
    SetItemPath("AMB_curtain_main", "GoUp");
  };
  // This test runs on the base fixture, which lacks the dragon fixture's Hold, so the debug item
  // is made here. One is needed for each of the three pieces.
  auto hold = [this] {
    auto item = std::make_unique<TInventoryItem>("debug");
    Profile().m_InventoryManager->AddItem(item);
    Profile().m_InventoryManager->SetItemOnCursor("debug", false);
  };
  TTheaterCartDragon* dragon = Cart().DragonLevel()->Dragon();
  for (void (TTheaterCartDragon::*place)() : {&TTheaterCartDragon::OnHeadHotSpotPressed,
                                              &TTheaterCartDragon::OnWingHotSpotPressed,
                                              &TTheaterCartDragon::OnSpearHotSpotPressed}) {
    hold();
    (dragon->*place)();
  }
  // 100 ms more than the eleven seconds between the third piece and the curtain.
  ContentClock::Step(11100);
  next("Destroy");
  ASSERT_NE(Cart().DestroyLevel(), nullptr);
  Cart().DestroyLevel()->Dragon()->ShootFireball();
  // A ball shot directly lands after 550 ms and the curtain follows 3000 later, so 3700 covers
  // both.
  ContentClock::Step(3700);
  EXPECT_TRUE(Record().m_CityDestroyed);
  next("Tower");
  TTheaterCartTowerLevel& tower = *Cart().TowerLevel();
  // The tower's steps are called directly in the order a player has to take them: moon, tower,
  // iris and then the lanterns. The ninth LightUp starts the one-second finale that the next step
  // waits out.
  tower.OnMoonDrawComplete();
  tower.OnTowerDrawComplete(false);
  tower.Iris()->PlaceIris();
  for (int i = 0; i < 9; ++i) tower.Target(i)->LightUp();
  ContentClock::Step(1100);
  next("TowerTop");
  // Still 0 after four stages: the play counts as finished when the tower-top show has ended, not
  // when its stage appears.
  EXPECT_EQ(GlobalValue("G_TCSequenceDone"), 0.0f);
  // The show takes about 15125 ms, so a limit of 16000 is enough, and the loop ends early once the
  // curtain falls.
  for (int t = 0; t < 16000 && Item("AMB_curtain_main").path != "GoDown"; t += 100) ContentClock::Step(100);
  EXPECT_EQ(Item("AMB_curtain_main").path, "GoDown");
  EXPECT_EQ(GlobalValue("G_TCSequenceDone"), 1.0f);
}

}  // namespace
}  // namespace content_test
