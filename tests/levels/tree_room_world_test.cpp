// The tree room in the content harness: the screen set launched as LAUNCH_LEVEL launches
// it (or the level built on a helper thread as the loading thread builds it), frames
// through the engine's update and the mouse through the real handler; the record, the
// sounds, tips, task steps, glints and scene items are read back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/tree_room_records.h"
#include "levels/tree_room_actors.h"
#include "levels/tree_room_backdrops.h"
#include "levels/tree_room_controls.h"
#include "levels/tree_room_decals.h"
#include "levels/tree_room_felt.h"
#include "levels/tree_room_level.h"
#include "levels/tree_room_tree_books.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/mouse_handler.h"
#include "scene/animation/physical_anims.h"
#include "scene/nodes/stencil_scene_node.h"
#include "scene/transform.h"
#include "script/api/path_api.h"
#include "services/glints.h"
#include "services/inventory.h"

namespace content_test {
namespace {

// In season order, spring to winter. Books, sounds and tasks say Fall where the record and the
// backdrop names say Autumn, so the third entry belongs to the autumn spot.
const char* const kGlints[4] = {"GLINT_CRSpringBook", "GLINT_CRSummerBook", "GLINT_CRFallBook", "GLINT_CRWinterBook"};
// A cloth that is fully down reads as half this height in MaskY, 270 / 2 = 135, and its roll then
// rests at 270 + 132 = 402.
constexpr float kClothHeight = 270;  // the manifest's cloths

// Describes the tree room's content to the harness and gives the tests short ways to the saved
// record, the level and the inventory. A test that needs a special starting state fills the record
// before Enter, because the level restores itself from it while being built. Later changes to the
// record reach the level as well, since both use the same object.
class TreeRoomWorld : public ContentWorld {
 protected:
  TreeRoomWorld() {
    art.Manifest("tree_room");
    art.Manifest("tree_room_art_alley");
    art.Declare("data/Art/levels/treeroom.jpg", 1024, 768);
    art.Declare("data/Art/levels/marker.png", 32, 32);
    sounds = {"ENV_Spring",       "ENV_Summer",      "ENV_Fall",         "ENV_Winter",      "SFX_FloatSpring",
              "SFX_FloatSummer",  "SFX_FloatFall",   "SFX_FloatWinter",  "SFX_SpringDone",  "SFX_SummerDone",
              "SFX_FallDone",     "SFX_WinterDone",  "SFX_TempSlider",   "SFX_TempHot",     "SFX_TempMid",
              "SFX_TempCold",     "SFX_SunCloudMove", "SFX_Dial",        "SFX_RaiseCurtain", "SFX_PullRope",
              "SFX_RabbitGetsCarrot", "SFX_SquirrelGetsAcorn", "SFX_PickUpFelt", "SFX_PlaceFelt",
              "SFX_PlaceSpring",  "SFX_PlaceSummer", "SFX_PlaceFall",    "SFX_PlaceWinter"};
    // These are in the list above too; this second list marks the ones that loop, the season
    // ambience and the sounds of floating decals.
    loopingSounds = {"ENV_Spring", "ENV_Summer", "ENV_Fall", "ENV_Winter", "SFX_FloatSpring", "SFX_FloatSummer",
                     "SFX_FloatFall", "SFX_FloatWinter"};
    // The labels have to match those the tests pass to TaskStepDone. A step for placing the book
    // exists in the spring task alone, so the book spot test, which checks that step, works on the
    // spring spot.
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_CREATE_SPRING\"><Step label=\"PLACE_FELT_FLOWER\"/><Step label=\"PLACE_RABBIT\"/>"
        "<Step label=\"SET_MEDIUM_TEMPERATURE\"/><Step label=\"PICK_UP_SPRING_DECAL\"/>"
        "<Step label=\"PLACE_SPRING_BOOK\"/></Task>"
        "<Task label=\"TASK_CREATE_SUMMER\"><Step label=\"PLACE_FELT_SUNFLOWER\"/><Step label=\"PLACE_FELT_LADYBUG\"/>"
        "<Step label=\"SET_TEMPERATURE_TO_HOT\"/><Step label=\"PICK_UP_SUMMER_DECAL\"/></Task>"
        "<Task label=\"TASK_CREATE_FALL\"><Step label=\"PLACE_FELT_PUMPKIN\"/><Step label=\"PLACE_SQUIRREL\"/>"
        "<Step label=\"SET_TEMPERATURE_TO_MILD\"/><Step label=\"PICK_UP_FALL_DECAL\"/></Task>"
        "<Task label=\"TASK_CREATE_WINTER\"><Step label=\"PLACE_FELT_SNOWMAN\"/><Step label=\"PLACE_FELT_TREE\"/>"
        "<Step label=\"SET_TEMPERATURE_TO_COLD\"/><Step label=\"PICK_UP_WINTER_DECAL\"/></Task></Tasks>";
    // Items start invisible and share one 32 x 32 picture. Those that get sent somewhere carry the
    // names of their paths, which a test reads back through Item(...).path to see what the level
    // asked for.
    auto item = [](const std::string& key, float x, float y, std::vector<std::string> paths = {}) {
      TContentItem i;
      i.key = key, i.picture = "data\\Art\\levels\\marker.png", i.width = 32, i.height = 32, i.x = x, i.y = y;
      i.visible = false, i.paths = std::move(paths);
      return i;
    };
    // The first string is the name given to Enter and the second the level file that LevelHost
    // builds from directly. The felt cut-outs and the kite are not in the closing list of tools;
    // tests create them as bare inventory items.
    screenSets = {{"TREEROOM",
                   "data\\TreeRoom.level",
                   "data\\Art\\levels\\treeroom.jpg",
                   {item("AMB_Rabbit", 900, 600, {"RunUp", "RunDown"}), item("AMB_Squirrel", 120, 600, {"RunUp", "RunDown"}),
                    item("boat", 500, 700), item("Boat_tieUp", 540, 700), item("Boat_WaterRipples", 580, 700),
                    item("AMB_StreamTweeRoom", 620, 700), item("EMITTER_Motes", 660, 700, {"On"}),
                    item("EMITTER_SeasonFinished", 700, 700, {"SPRING", "SUMMER", "AUTUMN", "WINTER"}), NetPile()},
                   "TWEE",
                   {"TOOL_HoopNetStick", "TOOL_CRSpringBookDecal", "TOOL_CRSummerBookDecal", "TOOL_CRFallBookDecal",
                    "TOOL_CRWinterBookDecal", "TOOL_CRSpringBook", "TOOL_CRSummerBook", "TOOL_CRFallBook",
                    "TOOL_CRWinterBook"}}};
  }

  // A pile in the top right corner, above every level node, that gives the net.
  static TContentItem NetPile() {
    // The script adds the net without an animation, so a test can look for it in the inventory
    // right after the click, with no clock step between.
    TContentItem pile{"NetPile", "data\\Art\\levels\\marker.png", 32, 32, 980, 60,
                      "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n"
                      "  AddItemToPlayerInventoryNoAnim('TOOL_HoopNetStick');\r\nend;\r\n\r\nbegin\r\nend.\r\n"};
    pile.zOrder = 50;
    return pile;
  }

  TLTreeRoomSaveState& Record() {
    return LevelRecord<TLTreeRoomSaveState>(ELTreeRoom);
  }
  // Gives the level that is current at the time of the call, so a test that enters the room again
  // has to fetch it again, as the thermometer test does. The cast gives null for a level of
  // another type, which the expectation reports.
  TLTreeRoomVignette& Room() {
    auto* level = dynamic_cast<TLTreeRoomVignette*>(GameEngine->LevelSceneGraphManager()->GetCurrentLevel());
    EXPECT_NE(level, nullptr) << "the factory builds the tree room for its screen set";
    return *level;
  }
  bool Glint(const char* name) { return GameEngine->GlintManager()->FindGlint(name, name) != nullptr; }
  // A bare item of the name in the inventory, held on the cursor.
  void Hold(const std::string& name) {
    auto item = std::make_unique<TInventoryItem>(name);
    Profile().m_InventoryManager->AddItem(item);
    Profile().m_InventoryManager->SetItemOnCursor(name, false);
  }
  // Back to the fresh record, in place (the level holds it).
  void FreshRecord() { FromBytes(Record(), RecordBytes(TLTreeRoomSaveState())); }
  // 0 means rolled up, half of kClothHeight means fully down.
  static float MaskY(TBackdrop* backdrop) { return backdrop->MaskScaleY(); }
  // Compares two results of SoundPlayNumber, which is -1 for a sound that has not played and grows
  // with a new play. From -1 to 0 counts as played, while two equal numbers mean silence in
  // between.
  static bool Played(int32_t before, int32_t after) { return after > before; }
};

// Checks the defaults of a new profile against what the room shows: the backdrop name picks the
// open cloth, the stored thermostat height becomes the temperature and the stored dial angle turns
// the arrow. It also follows the glints over entering twice and leaving.
TEST_F(TreeRoomWorld, AFreshRecordUnfurlsSpringWithTheCurtainDownAndFourGlints) {
  Enter("TREEROOM");
  TLTreeRoomVignette& room = Room();
  EXPECT_EQ(room.SaveState(), &Record()) << "the profile's own record";
  EXPECT_EQ(Record().m_CurrentBackdrop, "Spring");
  EXPECT_FLOAT_EQ(MaskY(room.SpringBackdrop()), kClothHeight / 2) << "spring shows in full";
  for (TBackdrop* other : {room.SummerBackdrop(), room.AutumnBackdrop(), room.WinterBackdrop()})
    EXPECT_EQ(MaskY(other), 0.0f) << other->m_Name;
  EXPECT_TRUE(room.SpringBackdrop()->Backdrop()->m_IsExecutingMouseEvents);
  EXPECT_EQ(room.SpringBackdrop()->Backdrop()->CurrentVisualName(), "SpringBackdropBW");
  EXPECT_FLOAT_EQ(room.Thermometer()->m_Temperature, 268.0f);
  // Higher numbers are colder: 268 lies above the 206 limit, so it snows.
  EXPECT_EQ(TLTreeRoomVignette::WeatherFor(room.Thermometer()->m_Temperature), TTreeWeather::Snow) << "cold";
  EXPECT_FLOAT_EQ(room.FoodDial()->Arrow()->Transform()->Rotation(), -120.0f);
  EXPECT_TRUE(room.FoodDial()->m_acornHidden && room.FoodDial()->m_carrotHidden) << "no food at -120";
  EXPECT_TRUE(room.m_Curtain->Transform()->Visible());
  EXPECT_FLOAT_EQ(room.Rope()->Transform()->Position().m_Y, -254.0f) << "the rope waits above the screen";
  for (const char* glint : kGlints) EXPECT_TRUE(Glint(glint)) << glint;
  // The curtain is still down, so even the season that is shown stays silent.
  for (const char* env : {"ENV_Spring", "ENV_Summer", "ENV_Fall", "ENV_Winter"}) EXPECT_EQ(SoundPlayNumber(env), -1);

  room.OnScreenEnter();  // entering again adds nothing
  for (const char* glint : kGlints) EXPECT_TRUE(Glint(glint)) << glint;
  room.OnScreenExit();
  for (const char* glint : kGlints) EXPECT_FALSE(Glint(glint)) << glint << " goes with the screen";
}

TEST_F(TreeRoomWorld, ARecordWithTheCurtainUpOpensTheTheatreAndPlaysTheShownSeason) {
  // Autumn is the last name the restore tests, and is still found.
  Record().m_CurtainUp = true;
  Record().m_CurrentBackdrop = "Autumn";
  Enter("TREEROOM");
  TLTreeRoomVignette& room = Room();
  EXPECT_FALSE(room.m_Curtain->Transform()->Visible());
  EXPECT_FALSE(room.m_Curtain->m_Curtain->m_IsExecutingMouseEvents) << "a gone curtain takes no clicks";
  // 200 below the waiting position of -254 that the rope has while the curtain is down.
  EXPECT_FLOAT_EQ(room.Rope()->Transform()->Position().m_Y, -54.0f) << "the rope hangs in view";
  EXPECT_FLOAT_EQ(MaskY(room.AutumnBackdrop()), kClothHeight / 2);
  EXPECT_EQ(MaskY(room.SpringBackdrop()), 0.0f);
  EXPECT_TRUE(room.AutumnBackdrop()->Backdrop()->m_IsExecutingMouseEvents);
  EXPECT_EQ(Record().m_CurrentBackdrop, "Autumn");
  // The ambience of the shown season starts on entry because the record has the curtain up; the
  // other three have to stay unplayed.
  EXPECT_GE(SoundPlayNumber("ENV_Fall"), 0);
  for (const char* other : {"ENV_Spring", "ENV_Summer", "ENV_Winter"}) EXPECT_EQ(SoundPlayNumber(other), -1);
}

// "Fall" is what the sounds and books call the season, but the backdrops know it as "Autumn", so
// the name matches no cloth. The room must still open, with all four cloths rolled up and one line
// in the log.
TEST_F(TreeRoomWorld, ADamagedBackdropNameUnfurlsNothingAndIsLogged) {
  Record().m_CurrentBackdrop = "Fall";
  Enter("TREEROOM");
  TLTreeRoomVignette& room = Room();
  for (TBackdrop* b : {room.SpringBackdrop(), room.SummerBackdrop(), room.AutumnBackdrop(), room.WinterBackdrop()})
    EXPECT_EQ(MaskY(b), 0.0f) << b->m_Name;
  EXPECT_EQ(LogCount("no backdrop named \"Fall\""), 1);
  TTwee& tree = *room.WeeTree();
  for (TAlphaAnim* fade : {tree.m_GreenFadeIn.get(), tree.m_SnowFadeIn.get(), tree.m_TreeFlowersFadeIn.get(),
                           tree.m_FlowersFadeIn.get(), tree.m_FallLeavesFadeIn.get()})
    EXPECT_FALSE(fade->IsRunning()) << "no season is tested";
}

// A record of a room far into the puzzle, built on a helper thread: nothing is heard or
// completed until the level's first frame.
TEST_F(TreeRoomWorld, BuildingFromAFullRecordOnTheLoadingThreadDefersEveryEffectToTheFirstFrame) {
  // The record meets everything spring asks for: flower, rabbit, the grown tree flag and a mild
  // 150, between the limits 102 and 206. Summer is already done with its decal visible, and all
  // four books are in their right spots, so there is work waiting for both seasons.
  TLTreeRoomSaveState& r = Record();
  r.m_CurtainUp = true;
  r.m_CurrentBackdrop = "Spring";
  r.m_FlowerOnBoard = r.m_RabbitStuck = r.m_TreeGrown = true;
  r.m_ThermostatX = 104;
  r.m_ThermostatY = 150;  // mild
  r.m_SummerDone = true;
  r.m_SummerDecalVisible = true;
  r.m_SpringBookSpot = "CRSpringBook";
  r.m_SummerBookSpot = "CRSummerBook";
  r.m_AutumnBookSpot = "CRFallBook";
  r.m_WinterBookSpot = "CRWinterBook";
  // The snapped flower's item stays where it is: a restore makes no inventory call.
  auto flower = std::make_unique<TInventoryItem>("TOOL_FeltFlower");
  Profile().m_InventoryManager->AddItem(flower);
  // Builds the level from its file without Enter, so no frame has run yet and the checks up to the
  // first Update see the restored state alone.
  LevelHost<TLTreeRoomVignette> host("data\\TreeRoom.level");
  ASSERT_NE(host.Level(), nullptr);
  TLTreeRoomVignette& room = *host.Level();
  EXPECT_TRUE(SoundsInPlayOrder().empty()) << "built without a sound";
  // Restoring the placed flower takes nothing out of the inventory and adds nothing to it.
  EXPECT_EQ(Inventory(), std::vector<std::string>{"TOOL_FeltFlower"});
  EXPECT_FALSE(TaskStepDone("TASK_CREATE_SPRING", "PLACE_SPRING_BOOK"));
  EXPECT_FLOAT_EQ(room.FeltBoard()->m_Flower->Transform()->Position().m_X, 377.0f) << "snapped at once";
  EXPECT_FALSE(room.TRSpringBook()->m_IsExecutingMouseEvents) << "the right book locks its spot";
  EXPECT_EQ(room.TRSpringBook()->CurrentVisualName(), "CRSpringBook");
  EXPECT_FALSE(TaskStepDone("TASK_CREATE_SPRING", "PLACE_FELT_FLOWER"));
  EXPECT_FALSE(TaskStepDone("TASK_CREATE_SPRING", "SET_MEDIUM_TEMPERATURE"));
  EXPECT_FALSE(room.SummerDecal()->DecalMoving());
  EXPECT_FALSE(room.m_Curtain->Transform()->Visible());
  // The coloured cloth follows from the four right books in the record; with the spots empty it
  // would be SpringBackdropBW, as in a fresh room.
  EXPECT_EQ(room.SpringBackdrop()->Backdrop()->CurrentVisualName(), "SpringBackdropColor") << "books in place";
  EXPECT_FLOAT_EQ(room.Thermometer()->m_Temperature, 150.0f);
  EXPECT_FLOAT_EQ(room.Thermometer()->m_Sun->Transform()->Position().m_Y, 114.0f) << "mild: the sun rests down";
  EXPECT_FLOAT_EQ(room.Thermometer()->m_Cloud->Transform()->Position().m_Y, 125.0f) << "and the cloud too";

  // Update is called by hand, since a level made by LevelHost gets no frames from ContentClock
  // here. This first call runs the checks that building left pending.
  TMatrix base;
  TMatrixStack stack{&base};
  room.Update(stack, 16);
  EXPECT_TRUE(TaskStepDone("TASK_CREATE_SPRING", "PLACE_FELT_FLOWER"));
  EXPECT_TRUE(TaskStepDone("TASK_CREATE_SPRING", "PLACE_RABBIT"));
  EXPECT_TRUE(TaskStepDone("TASK_CREATE_SPRING", "SET_MEDIUM_TEMPERATURE"));
  EXPECT_TRUE(r.m_SpringDone);
  EXPECT_GE(SoundPlayNumber("SFX_SpringDone"), 0);
  TTwee& tree = *room.WeeTree();
  EXPECT_TRUE(tree.m_FlowersFadeIn->IsRunning() && tree.m_TreeFlowersFadeIn->IsRunning() &&
              tree.m_GreenFadeIn->IsRunning())
      << "the tree dresses for spring";
  EXPECT_FALSE(tree.m_SnowFadeIn->IsRunning() || tree.m_FallLeavesFadeIn->IsRunning());
  EXPECT_TRUE(room.SummerDecal()->DecalMoving()) << "a released decal floats again";
  // Summer needs its done flag, its visible decal and its right book to float again. Spring has
  // only just been completed in this frame, so its decal stays still for now.
  EXPECT_GE(SoundPlayNumber("SFX_FloatSummer"), 0);
  EXPECT_FALSE(room.SpringDecal()->DecalMoving());
  // Taken after the first frame so that a second play of the sound in the next frame would show as
  // a higher number.
  const int32_t done = SoundPlayNumber("SFX_SpringDone");
  room.Update(stack, 16);
  EXPECT_EQ(SoundPlayNumber("SFX_SpringDone"), done) << "the first frame's checks run once";
}

// Pins the side each limit belongs to. Above 206 it snows, above 102 and up to 206 it rains, and
// at 102 or below there is no weather: 206.5 is snow but 206 rain, 102.5 is rain but 102 none.
TEST_F(TreeRoomWorld, TheWeatherFollowsTheTemperatureBands) {
  struct Row {
    float t;
    TTreeWeather weather;
  };
  for (const Row& row : {Row{268.0f, TTreeWeather::Snow}, Row{206.5f, TTreeWeather::Snow}, Row{206.0f, TTreeWeather::Rain},
                         Row{102.5f, TTreeWeather::Rain}, Row{102.0f, TTreeWeather::None}, Row{38.0f, TTreeWeather::None}})
    EXPECT_EQ(TLTreeRoomVignette::WeatherFor(row.t), row.weather) << row.t;
}

// The season tests: the record's flags, the pieces that must stay off the cloth, the
// temperature, and the Done flag that passes for good.
TEST_F(TreeRoomWorld, EachSeasonPassesOnlyWithItsFlagsItsTemperatureAndNoForeignPiece) {
  // The curtain is up before the room is entered, and every row sets it again, because FreshRecord
  // puts it back down.
  Record().m_CurtainUp = true;
  Enter("TREEROOM");
  TLTreeRoomVignette& room = Room();
  // One call of IsCompleted per row. The pass value is expected in five places at once: the
  // result, the season's done flag, the task step, the sound and, reversed, the fade that strips
  // the tree.
  struct Row {
    const char* name;
    const char* season;
    void (*flags)(TLTreeRoomSaveState&);
    // Returns a reference to the flag in the record, so a row can point at its own season's flag
    // without a switch.
    bool& (*done)(TLTreeRoomSaveState&);
    const char* foreign;  // a felt piece laid on the cloth, or none
    float t;
    bool pass;
    const char* sound;
    const char* task;
    const char* step;
  };
  auto spring = [](TLTreeRoomSaveState& r) { r.m_FlowerOnBoard = r.m_RabbitStuck = r.m_TreeGrown = true; };
  // Leaves out m_TreeGrown, the flag that the row without the river shows to be needed for spring.
  auto springNoRiver = [](TLTreeRoomSaveState& r) { r.m_FlowerOnBoard = r.m_RabbitStuck = true; };
  auto summer = [](TLTreeRoomSaveState& r) { r.m_SunFlowerOnBoard = r.m_LadybugOnBoard = true; };
  auto autumn = [](TLTreeRoomSaveState& r) { r.m_PumpkinOnBoard = r.m_TreeGrown = r.m_SquirrelStuck = true; };
  auto winter = [](TLTreeRoomSaveState& r) { r.m_TreeOnBoard = r.m_SnowmanOnBoard = true; };
  auto none = [](TLTreeRoomSaveState&) {};
  auto springDone = [](TLTreeRoomSaveState& r) -> bool& { return r.m_SpringDone; };
  auto summerDone = [](TLTreeRoomSaveState& r) -> bool& { return r.m_SummerDone; };
  auto autumnDone = [](TLTreeRoomSaveState& r) -> bool& { return r.m_AutumnDone; };
  auto winterDone = [](TLTreeRoomSaveState& r) -> bool& { return r.m_WinterDone; };
  // The temperature rows sit on the limits: spring passes at 206 and fails at 102, summer passes
  // at 102 and fails at 103, and winter fails at 206. Which loose piece spoils a season depends on
  // the season: the pumpkin spoils spring, while the snowman at the same place does not.
  const std::vector<Row> rows = {
      {"spring mild", "Spring", spring, springDone, nullptr, 150, true, "SFX_SpringDone", "TASK_CREATE_SPRING",
       "SET_MEDIUM_TEMPERATURE"},
      {"spring at 206", "Spring", spring, springDone, nullptr, 206, true, "SFX_SpringDone", "TASK_CREATE_SPRING",
       "SET_MEDIUM_TEMPERATURE"},
      {"spring hot", "Spring", spring, springDone, nullptr, 102, false, "SFX_SpringDone", "TASK_CREATE_SPRING",
       "SET_MEDIUM_TEMPERATURE"},
      {"spring without the river", "Spring", springNoRiver, springDone, nullptr, 150, false, "SFX_SpringDone",
       "TASK_CREATE_SPRING", "SET_MEDIUM_TEMPERATURE"},
      {"spring with the pumpkin on it", "Spring", spring, springDone, "pumpkin", 150, false, "SFX_SpringDone",
       "TASK_CREATE_SPRING", "SET_MEDIUM_TEMPERATURE"},
      {"spring with the snowman on it", "Spring", spring, springDone, "snowman", 150, true, "SFX_SpringDone",
       "TASK_CREATE_SPRING", "SET_MEDIUM_TEMPERATURE"},
      {"summer at 102", "Summer", summer, summerDone, nullptr, 102, true, "SFX_SummerDone", "TASK_CREATE_SUMMER",
       "SET_TEMPERATURE_TO_HOT"},
      {"summer mild", "Summer", summer, summerDone, nullptr, 103, false, "SFX_SummerDone", "TASK_CREATE_SUMMER",
       "SET_TEMPERATURE_TO_HOT"},
      {"summer with the flower on it", "Summer", summer, summerDone, "flower", 60, false, "SFX_SummerDone",
       "TASK_CREATE_SUMMER", "SET_TEMPERATURE_TO_HOT"},
      {"autumn mild", "Autumn", autumn, autumnDone, nullptr, 200, true, "SFX_FallDone", "TASK_CREATE_FALL",
       "SET_TEMPERATURE_TO_MILD"},
      {"autumn cold", "Autumn", autumn, autumnDone, nullptr, 207, false, "SFX_FallDone", "TASK_CREATE_FALL",
       "SET_TEMPERATURE_TO_MILD"},
      {"winter cold", "Winter", winter, winterDone, nullptr, 268, true, "SFX_WinterDone", "TASK_CREATE_WINTER",
       "SET_TEMPERATURE_TO_COLD"},
      {"winter at 206", "Winter", winter, winterDone, nullptr, 206, false, "SFX_WinterDone", "TASK_CREATE_WINTER",
       "SET_TEMPERATURE_TO_COLD"},
      {"winter without pieces", "Winter", none, winterDone, nullptr, 268, false, "SFX_WinterDone",
       "TASK_CREATE_WINTER", "SET_TEMPERATURE_TO_COLD"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Every cut-out home first (each return re-checks the season), then the row's state.
    FreshRecord();
    TUpperFeltArea& board = *room.FeltBoard();
    for (TFeltPiece* piece : {board.m_Pumpkin, board.m_Flower, board.m_SunFlower, board.m_Ladybug, board.m_Tree,
                              board.m_Snowman})
      piece->Replace();
    // The first reset keeps the re-checks set off by Replace from passing on the last row's flags.
    // This second one removes whatever those re-checks wrote, so the row starts from defaults.
    FreshRecord();
    Profile().m_TaskList->Reset();
    TLTreeRoomSaveState& r = Record();
    r.m_CurtainUp = true;
    r.m_CurrentBackdrop = row.season;
    row.flags(r);
    room.Thermometer()->m_Temperature = row.t;
    TFeltPiece* foreign = nullptr;
    if (row.foreign != nullptr) foreign = std::string(row.foreign) == "pumpkin" ? board.m_Pumpkin
                                          : std::string(row.foreign) == "flower" ? board.m_Flower
                                                                                  : board.m_Snowman;
    // The cloth spans x 194 to 834 and y 142 to 412, so this point is well inside. The piece is
    // moved without its record flag, as a loose cut-out would lie there.
    if (foreign != nullptr) foreign->Transform()->m_Position = TVec3(450, 300, 0);  // in the middle of the cloth
    ContentClock::Step(16);  // the pieces' hit boxes follow
    const int32_t sound = SoundPlayNumber(row.sound);
    TTwee& tree = *room.WeeTree();
    // Without an overlay at full strength a failed test would have nothing to fade out, and the
    // check of m_GreenFadeOut below would mean nothing.
    tree.m_LeavesGreen->Transform()->m_Alpha = 1.0f;  // a season shows on the tree
    const bool result = room.BackdropOf(row.season)->IsCompleted();
    EXPECT_EQ(result, row.pass);
    EXPECT_EQ(row.done(r), row.pass);
    EXPECT_EQ(TaskStepDone(row.task, row.step), row.pass);
    EXPECT_EQ(Played(sound, SoundPlayNumber(row.sound)), row.pass);
    EXPECT_EQ(tree.m_GreenFadeOut->IsRunning(), !row.pass) << "a failure takes the tree's season away";
    // Ends the fade and hides the leaves, so neither carries over into the next row.
    tree.m_GreenFadeOut->StopAnimation();
    tree.m_LeavesGreen->Transform()->m_Alpha = 0.0f;
    if (row.pass) {
      // Done for good: the test passes whatever changes, without the sound again.
      room.Thermometer()->m_Temperature = 300 - row.t;
      const int32_t again = SoundPlayNumber(row.sound);
      EXPECT_TRUE(room.BackdropOf(row.season)->IsCompleted());
      EXPECT_EQ(SoundPlayNumber(row.sound), again);
    }
    Profile().m_TaskList->Reset();
  }
}

// Drives the cloth's two update methods by hand at the start and the end of each movement. The
// roll's height follows the open part of the cloth from a base of 132 but is held at 150 or lower
// on the screen, and it gets narrower as cloth comes off it.
TEST_F(TreeRoomWorld, UnfurlAndRollUpMoveTheRollBetweenItsClamps) {
  Enter("TREEROOM");
  TLTreeRoomVignette& room = Room();
  TBackdrop* summer = room.SummerBackdrop();
  summer->Unfurl();
  EXPECT_EQ(Record().m_CurrentBackdrop, "Summer");
  summer->UpdateBackdrop();  // t = 0
  EXPECT_FLOAT_EQ(summer->Roll()->Transform()->Position().m_Y, 150.0f) << "132 clamped up";
  EXPECT_FLOAT_EQ(summer->Roll()->Transform()->Scale().m_X, 1.13f);
  // Emptying the delay puts the movement at its end at once, so the end values can be checked
  // exactly without stepping the clock.
  summer->m_UnfurlDelay->m_TimeLeft = 0;  // t = 1
  summer->UpdateBackdrop();
  EXPECT_FLOAT_EQ(MaskY(summer), kClothHeight / 2);
  EXPECT_FLOAT_EQ(summer->Roll()->Transform()->Position().m_Y, kClothHeight + 132.0f);
  EXPECT_FLOAT_EQ(summer->Roll()->Transform()->Scale().m_X, 0.93f);

  summer->RollUp();
  EXPECT_FALSE(summer->Backdrop()->m_IsExecutingMouseEvents);
  EXPECT_FALSE(room.Rope()->m_IsExecutingMouseEvents) << "no pull while a cloth rolls";
  // The roll-up starts from the open state, so its first update still shows the narrow scale of
  // 0.93. The end below must match the values that the unfurling began with.
  summer->UpdateBackdropRollUp();
  EXPECT_FLOAT_EQ(summer->Roll()->Transform()->Scale().m_X, 0.93f);
  summer->m_RollUpDelay->m_TimeLeft = 0;
  summer->UpdateBackdropRollUp();
  EXPECT_EQ(MaskY(summer), 0.0f);
  EXPECT_FLOAT_EQ(summer->Roll()->Transform()->Position().m_Y, 150.0f);
  EXPECT_FLOAT_EQ(summer->Roll()->Transform()->Scale().m_X, 1.13f);
}

// Follows one pull from the click to the next cloth: pieces go home and the tree fades, spring
// rolls up, and when that has ended summer is named in the record and unfurls. The rope takes no
// clicks from the pull until the new cloth is down.
TEST_F(TreeRoomWorld, PullingTheRopeResetsTheBoardAndTheTreeAndShowsTheNextSeason) {
  Record().m_CurtainUp = true;
  Record().m_FlowerOnBoard = true;  // shown on the spring cloth, gone from the board
  Enter("TREEROOM");
  TLTreeRoomVignette& room = Room();
  TFeltPiece* ladybug = room.FeltBoard()->m_Ladybug;
  // Lays the ladybug loose on the cloth, away from its home at (610, 70), so that its return can
  // be seen.
  ladybug->Transform()->m_Position = TVec3(450, 300, 0);
  ContentClock::Step(32);
  TTwee& tree = *room.WeeTree();
  tree.m_Flowers->Transform()->m_Alpha = 1.0f;  // the tree shows spring
  // The tassel can be reached here because the raised curtain leaves the rope at -54; with the
  // curtain down it would wait at -254.
  ContentMouse::Click(680, 40);  // the tassel, hanging in view
  ContentClock::Step(300);
  EXPECT_GE(SoundPlayNumber("SFX_PullRope"), 0);
  EXPECT_FLOAT_EQ(ladybug->Transform()->Position().m_X, 610.0f) << "the felt piece went home";
  EXPECT_FLOAT_EQ(ladybug->Transform()->Position().m_Y, 70.0f);
  EXPECT_LT(tree.m_Flowers->Transform()->Alpha(), 1.0f) << "the tree's season fades away";
  EXPECT_TRUE(room.SpringBackdrop()->m_RollUpDelay->IsRunning());
  EXPECT_FALSE(room.Rope()->m_IsExecutingMouseEvents);
  // 1300 after the click the roll-up is over and the unfurling has begun but not ended. The
  // further 1100 below carry it to the end.
  ContentClock::Step(1000);
  EXPECT_EQ(Record().m_CurrentBackdrop, "Summer");
  EXPECT_EQ(MaskY(room.SpringBackdrop()), 0.0f);
  EXPECT_TRUE(room.SummerBackdrop()->m_UnfurlDelay->IsRunning());
  EXPECT_GE(SoundPlayNumber("ENV_Summer"), 0);
  ContentClock::Step(1100);
  EXPECT_FLOAT_EQ(MaskY(room.SummerBackdrop()), kClothHeight / 2);
  EXPECT_TRUE(room.Rope()->m_IsExecutingMouseEvents) << "the rope is back once summer is down";
}

// The angle at which the arrow is let go picks the food: from -53 up to but not including 63 the
// acorn, from 63 up to but not including 178 the carrot, and outside these nothing. The later part
// checks that food already on its way is left alone and that withdrawn food attracts no animal.
TEST_F(TreeRoomWorld, TheFoodDialDropsByAngleBandAndOnlyOnce) {
  Enter("TREEROOM");
  TLTreeRoomVignette& room = Room();
  TFoodDial& dial = *room.FoodDial();
  struct Row {
    float angle;
    bool acorn, carrot;
  };
  // Each limit is tried from both sides: 62.9 gives the acorn and 63 the carrot, 177.9 the carrot
  // and 178 nothing, -53 the acorn and -53.1 nothing.
  for (const Row& row : {Row{-53, true, false}, Row{0, true, false}, Row{62.9f, true, false}, Row{63, false, true},
                         Row{177.9f, false, true}, Row{178, false, false}, Row{-120, false, false},
                         Row{-53.1f, false, false}}) {
    SCOPED_TRACE(row.angle);
    // Both foods have to be hidden and back at the top before the arrow is released, or a row
    // would find the food of the row before still down and start no new drop.
    dial.HideAcorn();
    dial.HideCarrot();
    ContentClock::Step(500);  // both back up
    dial.Arrow()->Transform()->SetRotation(row.angle);
    dial.OnArrowRelease();
    EXPECT_FLOAT_EQ(Record().m_DialAngle, row.angle);
    EXPECT_EQ(!dial.m_acornHidden, row.acorn);
    EXPECT_EQ(!dial.m_carrotHidden, row.carrot);
    EXPECT_EQ(dial.m_AcornDown->IsRunning(), row.acorn);
    EXPECT_EQ(dial.m_CarrotDown->IsRunning(), row.carrot);
    ContentClock::Step(48);  // on its way down
  }
  // The same band twice: the falling acorn is not dropped again from the top.
  Record().m_BoatArrived = Record().m_CurtainUp = true;
  // With the boat there and the curtain up, neither of those conditions can be what keeps the
  // squirrel away below; the withdrawn acorn has to be the reason.
  dial.HideAcorn();
  dial.HideCarrot();
  ContentClock::Step(500);
  dial.Arrow()->Transform()->SetRotation(0);
  dial.OnArrowRelease();
  ContentClock::Step(100);
  const float falling = dial.m_Acorn->Transform()->Position().m_Y;
  // -73 is the acorn's height at the top. The assertion makes sure it has moved, since otherwise a
  // restart could not be told from a drop left alone.
  ASSERT_GT(falling, -73.0f);
  dial.OnArrowRelease();
  EXPECT_GE(dial.m_Acorn->Transform()->Position().m_Y, falling) << "not restarted from the top";
  // Withdrawn while its spring settles, it returns from the fixed low point and sends no
  // squirrel.
  ContentClock::Step(250);
  ASSERT_TRUE(dial.m_AcornDownSpringAnim->IsRunning());
  // Turns to an angle without food while the settling animation still runs. The acorn must rise
  // from 163 and not from wherever the spring has it at that moment.
  dial.Arrow()->Transform()->SetRotation(-120);
  dial.OnArrowRelease();
  EXPECT_TRUE(dial.m_acornHidden);
  EXPECT_TRUE(dial.m_AcornUp->IsRunning());
  EXPECT_FLOAT_EQ(dial.m_AcornUp->m_Point1.m_Y, 163.0f);
  EXPECT_NE(Item("AMB_Squirrel").path, "RunUp");
  EXPECT_TRUE(room.Rope()->m_IsExecutingMouseEvents);
}

// Runs the same release with the curtain down and then up. The temperature and the handle's
// position are stored both times, but sounds and movements of sun and cloud need the curtain up.
TEST_F(TreeRoomWorld, TheThermometerMovesSunAndCloudOnlyWithTheCurtainUp) {
  for (bool curtainUp : {false, true}) {
    SCOPED_TRACE(curtainUp);
    Record().m_CurtainUp = curtainUp;
    Enter("TREEROOM");
    TThermometer& thermometer = *Room().Thermometer();
    const int32_t hot = SoundPlayNumber("SFX_TempHot"), move = SoundPlayNumber("SFX_SunCloudMove");
    // The handle's height is the temperature, so y = 60 gives 60, which is hot because it is below
    // 102.
    thermometer.m_TempIndicator->Transform()->m_Position = TVec3(90, 60, 0);
    thermometer.OnTempIndicatorRelease();
    EXPECT_FLOAT_EQ(thermometer.m_Temperature, 60.0f);
    EXPECT_FLOAT_EQ(Record().m_ThermostatX, 90.0f);
    EXPECT_FLOAT_EQ(Record().m_ThermostatY, 60.0f);
    EXPECT_EQ(Played(hot, SoundPlayNumber("SFX_TempHot")), curtainUp);
    EXPECT_EQ(Played(move, SoundPlayNumber("SFX_SunCloudMove")), curtainUp);
    EXPECT_EQ(thermometer.m_SunDown->IsRunning(), curtainUp) << "hot: the sun comes down";
    ContentClock::Step(600);
    // In the pass with the curtain down the sun has to stay at 15 or above it on the screen; with
    // the curtain up it must have come lower after 600.
    EXPECT_EQ(thermometer.m_Sun->Transform()->Position().m_Y > 15.0f, curtainUp);
    // Hot again with the sun down: it stays.
    thermometer.OnTempIndicatorRelease();
    // Holds in both passes for different reasons: with the curtain down nothing moves, and with it
    // up the sun is already in its hot position.
    EXPECT_FALSE(thermometer.m_SunDown->IsRunning());
    // Leaves the room before the loop enters it again with the other curtain state.
    Room().OnScreenExit();
  }
}

TEST_F(TreeRoomWorld, TheAnimalsRunOnlyAfterTheBoatWithTheCurtainUpAndStayForGood) {
  Enter("TREEROOM");
  TLTreeRoomVignette& room = Room();
  struct Row {
    bool boat, curtain, stuck, runs;
  };
  // The rabbit runs when the boat has arrived, the curtain is up and it is not yet stuck. The
  // first row meets all three and each other row breaks one of them.
  for (const Row& row : {Row{true, true, false, true}, Row{false, true, false, false}, Row{true, false, false, false},
                         Row{true, true, true, false}}) {
    SCOPED_TRACE(::testing::Message() << row.boat << row.curtain << row.stuck);
    // A marker that the level doesn't set, so an unchanged path shows that no run was started.
    // Rope and dial are enabled next because a run in an earlier row leaves them disabled.
    SetItemPath("AMB_Rabbit", "still");
    room.EnableRopeAndDial();
    Record().m_BoatArrived = row.boat;
    Record().m_CurtainUp = row.curtain;
    Record().m_RabbitStuck = row.stuck;
    room.Rabbit()->GetCarrot();
    EXPECT_EQ(Item("AMB_Rabbit").path == "RunUp", row.runs);
    EXPECT_EQ(room.Rope()->m_IsExecutingMouseEvents, !row.runs) << "rope and dial wait for the animal";
    EXPECT_EQ(room.FoodDial()->Arrow()->m_IsExecutingMouseEvents, !row.runs);
  }
  // The result starts as "x" to show that the call overwrites it with an empty string. The
  // function name is in lower case here and in upper case below, and both are expected to work.
  std::string result = "x";
  room.ExecuteFunction("enableropeanddial", {}, result);
  EXPECT_EQ(result, "");
  EXPECT_TRUE(room.Rope()->m_IsExecutingMouseEvents);

  // Summer shown: the check sends the rabbit back down.
  FreshRecord();
  Record().m_CurrentBackdrop = "Summer";
  // The rabbit belongs to spring, so a check while summer is shown has to turn it round.
  room.ExecuteFunction("CHECKRABBIT", {}, result);
  EXPECT_EQ(Item("AMB_Rabbit").path, "RunDown");
  // Spring shown: it arrives and stays.
  Record().m_CurrentBackdrop = "Spring";
  // Put back on RunUp because the summer check sent it down; with spring shown the check must
  // leave that path as it is.
  SetItemPath("AMB_Rabbit", "RunUp");
  room.ExecuteFunction("CHECKRABBIT", {}, result);
  EXPECT_EQ(Item("AMB_Rabbit").path, "RunUp");
  room.ExecuteFunction("ONRABBITDONE", {}, result);
  EXPECT_TRUE(Record().m_RabbitStuck);
  EXPECT_FALSE(Item("AMB_Rabbit").visible);
  EXPECT_FALSE(Item("AMB_Rabbit").active);
  EXPECT_TRUE(TaskStepDone("TASK_CREATE_SPRING", "PLACE_RABBIT"));
  // The arrived rabbit is now part of the spring cloth: its picture there takes over from the line
  // drawing, while the item that ran is hidden and inactive.
  auto* spring = static_cast<TSpringBackdrop*>(room.SpringBackdrop());
  EXPECT_TRUE(spring->m_Rabbit->Transform()->Visible());
  EXPECT_FALSE(spring->m_RabbitLine->Transform()->Visible());
  EXPECT_TRUE(room.Rabbit()->IsStuck());
  // The squirrel's arrival.
  Record().m_CurrentBackdrop = "Autumn";
  room.ExecuteFunction("ONSQUIRRELDONE", {}, result);
  EXPECT_TRUE(Record().m_SquirrelStuck);
  EXPECT_TRUE(TaskStepDone("TASK_CREATE_FALL", "PLACE_SQUIRREL"));
}

TEST_F(TreeRoomWorld, TheDecalFloatsOnceAndIsCaughtOnlyWithTheNetOnceVisible) {
  Enter("TREEROOM");
  TLTreeRoomVignette& room = Room();
  TDecal& decal = *room.SpringDecal();
  // The first Activate starts the floating and returns true; a second one returns false and must
  // not start the looping sound again.
  EXPECT_TRUE(decal.Activate());
  const int32_t floating = SoundPlayNumber("SFX_FloatSpring");
  EXPECT_GE(floating, 0);
  EXPECT_FALSE(decal.Activate());
  EXPECT_EQ(SoundPlayNumber("SFX_FloatSpring"), floating) << "one floating sound";
  EXPECT_TRUE(decal.m_Decal->m_IsExecutingMouseEvents);

  // The table holds uses with the net, with the debug item, with nothing and with a wrong item,
  // and says for each whether it should be accepted. Every use is tried on a decal that can't be
  // seen yet and on a half faded one, so an accepted item alone isn't enough to catch it.
  for (const TItemUse& use : ItemUseTable("TOOL_HoopNetStick", "TOOL_Kite")) {
    for (float alpha : {0.0f, 0.5f}) {
      SCOPED_TRACE(::testing::Message() << use.name << " alpha " << alpha);
      // Undoes an earlier catch, which sets the flag and hides the decal; otherwise the next use
      // would start on a decal already gone.
      Record().m_SpringDecalTaken = false;
      decal.m_Decal->Transform()->SetVisible(true);
      decal.m_Decal->Transform()->m_Alpha = alpha;
      if (!use.held.empty() && use.held != "debug") Hold(use.held);
      if (use.held == "debug") Hold("debug");
      decal.OnDecalClick();
      // Gives the catch and its effects on the inventory time to finish before the state is read.
      ContentClock::Step(600);
      const bool caught = use.accepted && alpha > 0;
      EXPECT_EQ(Record().m_SpringDecalTaken, caught);
      EXPECT_EQ(TaskStepDone("TASK_CREATE_SPRING", "PICK_UP_SPRING_DECAL"), caught);
      EXPECT_EQ(decal.m_Decal->Transform()->Visible(), !caught);
      const std::vector<std::string> inventory = Inventory();
      const bool hasDecal =
          std::find(inventory.begin(), inventory.end(), "TOOL_CRSpringBookDecal") != inventory.end();
      EXPECT_EQ(hasDecal, caught);
      // After a catch with the debug item the cursor is left out of the check; in every other case
      // it has to be empty.
      if (!(caught && use.held == "debug")) {
        EXPECT_EQ(CursorItem(), "");
      }
      if (use.name == std::string("tool") && alpha == 0) {
        EXPECT_NE(std::find(inventory.begin(), inventory.end(), "TOOL_HoopNetStick"), inventory.end())
            << "an early click keeps the net";
      }
      if (use.name == std::string("none")) {
        EXPECT_EQ(TipShown(), "TIP_DecalNeedNet");
      }
      if (use.name == std::string("other")) {
        EXPECT_EQ(TipShown(), "TIP_DecalNeedNet_WrongItem");
        EXPECT_NE(std::find(inventory.begin(), inventory.end(), "TOOL_Kite"), inventory.end());
      }
      // Clears cursor, inventory and tasks, because the checks above look for items and steps that
      // a previous round may have left.
      Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
      Profile().m_InventoryManager->ClearInventory();
      Profile().m_TaskList->Reset();
    }
  }
}

TEST_F(TreeRoomWorld, FourBooksRaiseTheCurtainAndColourTheCloths) {
  // 0 stands for a curtain that has not rolled up before on this profile. The rise sets it to 1,
  // which is checked at the end.
  SetGlobalFriendlyValue("G_TweeCurtainRollStarted", 0.0f);
  Enter("TREEROOM");
  TLTreeRoomVignette& room = Room();
  for (TBookSpot* spot : {room.TRSpringBook(), room.TRSummerBook(), room.TRAutumnBook()}) {
    // The spot's answer is the book's name without the prefix, so the spring spot with
    // CRSpringBook needs the item TOOL_CRSpringBook.
    Hold("TOOL_" + spot->m_Answer);
    spot->OnClick();
  }
  EXPECT_FALSE(Record().m_CurtainUp) << "three books are not enough";
  EXPECT_EQ(SoundPlayNumber("SFX_RaiseCurtain"), -1);
  Hold("TOOL_CRWinterBook");
  room.TRWinterBook()->OnClick();
  EXPECT_TRUE(Record().m_CurtainUp);
  EXPECT_GE(SoundPlayNumber("SFX_RaiseCurtain"), 0);
  EXPECT_GE(SoundPlayNumber("ENV_Spring"), 0);
  // The cloths' pictures are named after the cloth with BW or Color added, so SpringBackdrop now
  // shows SpringBackdropColor.
  for (TBackdrop* b : {room.SpringBackdrop(), room.SummerBackdrop(), room.AutumnBackdrop(), room.WinterBackdrop()})
    EXPECT_EQ(b->Backdrop()->CurrentVisualName(), b->m_Name + "Color");
  EXPECT_TRUE(room.Rope()->Appear()->IsRunning());
  // Long enough for the curtain to roll up and vanish and for the rope to come down from -254 to
  // -54.
  ContentClock::Step(1400);
  EXPECT_FALSE(room.m_Curtain->Transform()->Visible());
  EXPECT_FALSE(room.m_Curtain->m_Curtain->m_IsExecutingMouseEvents);
  EXPECT_FLOAT_EQ(GlobalValue("G_TweeCurtainRollStarted"), 1.0f);
  EXPECT_FLOAT_EQ(room.Rope()->Transform()->Position().m_Y, -54.0f);
}

// With the global already at 1 the keep-up move is skipped, so hiding the curtain must not depend
// on that move having run. A curtain left in place unseen would still take the clicks meant for
// the cloths.
TEST_F(TreeRoomWorld, TheRolledUpCurtainGoesAlsoWhenItsKeepUpMoveRanBefore) {
  SetGlobalFriendlyValue("G_TweeCurtainRollStarted", 1.0f);
  Enter("TREEROOM");
  TLTreeRoomVignette& room = Room();
  for (TBookSpot* spot : {room.TRSpringBook(), room.TRSummerBook(), room.TRAutumnBook(), room.TRWinterBook()}) {
    // The debug item counts as the right book in any spot, so four clicks are enough to raise the
    // curtain.
    Hold("debug");
    spot->OnClick();
  }
  ContentClock::Step(900);
  EXPECT_FALSE(room.m_Curtain->m_RollKeepUp->IsRunning()) << "the keep-up move runs once per profile";
  ContentClock::Step(300);
  EXPECT_FALSE(room.m_Curtain->Transform()->Visible());
  EXPECT_FALSE(room.m_Curtain->m_Curtain->m_IsExecutingMouseEvents) << "an invisible curtain takes no clicks";
}

// The curtain lies below the pile, so a frame with the pointer on the pile does not visit
// it: the pile must still get the click when the pointer comes straight from the curtain.
TEST_F(TreeRoomWorld, AnItemTakesAClickThatComesStraightFromALevelNodeBelowIt) {
  Enter("TREEROOM");
  TLTreeRoomVignette& room = Room();
  // Makes the curtain the current mouse target first, which the assertion confirms. A click from a
  // neutral place would not test the change from a level node to an item.
  ContentMouse::MoveTo(500, 300);
  TMouseHandler* handler = GameEngine->MouseHandler();
  ASSERT_EQ(handler->m_CurrentMouseOverTarget, room.m_Curtain->m_Curtain) << "the curtain has the pointer";
  ContentMouse::Click(980, 60);
  EXPECT_NE(Profile().m_InventoryManager->GetItem("TOOL_HoopNetStick"), nullptr) << "the pile gave the net";
  // The curtain has to be let go as mouse target; no level node takes its place, because the pile
  // is an item.
  EXPECT_EQ(handler->m_CurrentMouseOverTarget, nullptr);
}

TEST_F(TreeRoomWorld, TheExitStripLeadsToTheChildrensRoom) {
  Enter("TREEROOM");
  ContentMouse::Click(100, 720);
  // The frames after the click let the change of screen be requested; the test then reads the
  // pending target and does not load that room.
  ContentClock::Step(32);
  EXPECT_EQ(PendingScreenSet(), "data\\ChildrensRoom.level");
  EXPECT_EQ(PendingLocation(), "LOC_1");
}

// The felt flower (a spring cut-out, 44 x 52, snap point (377, 364), home (560, 78)) and the
// summer ladybug picked up from the strip and let go with the mouse while spring is up on
// the cloth at (194, 142), 640 x 270.
TEST_F(TreeRoomWorld, AFeltCutOutLetGoSnapsStaysLooseOrGoesHomeByWhereItLands) {
  Record().m_CurtainUp = true;
  Enter("TREEROOM");
  TLTreeRoomVignette& room = Room();
  // No books are in place, so the cloth would be black and white, and such a cloth sends pieces
  // home with a tip.
  room.SpringBackdrop()->SetColor();
  TUpperFeltArea& board = *room.FeltBoard();
  // Each row picks a piece up at its home, lets it go at (x, y) and says where it must end. The
  // record flag is expected where it snaps, and the held name is cleared where it stays loose, but
  // not where it snaps or goes home.
  struct Row {
    const char* what;
    bool ladybug;  // else the flower
    bool curtainUp, colour;
    int x, y;  // where it is let go
    float endX, endY;
    bool flag, heldCleared, sound;
    const char* tip;
  };
  // Distances count from the piece's centre. (386, 376) is 9 and 12 away, exactly 15, and snaps;
  // (392, 365) is just over 15 away and stays loose. The 44 wide flower at 812 ends at 834, the
  // cloth's right edge, and 813 is too far. The other sides refuse earlier: at x = 235 its left
  // edge is at 213, still 19 inside the cloth, and it goes home.
  const Row rows[] = {
      {"on its snap point", false, true, true, 377, 364, 377, 364, true, false, true, ""},
      {"15.0 from it", false, true, true, 386, 376, 377, 364, true, false, true, ""},
      {"just over 15 from it", false, true, true, 392, 365, 392, 365, false, true, true, ""},
      {"another season's cut-out there", true, true, true, 377, 364, 377, 364, false, true, true, ""},
      {"the curtain down", false, false, true, 377, 364, 560, 78, false, false, true, ""},
      {"a black-and-white cloth", false, true, false, 377, 364, 560, 78, false, false, true,
       "PUZZLE_TRNeedColorBackdrop"},
      {"right edge on the cloth's edge", false, true, true, 812, 300, 812, 300, false, true, true, ""},
      {"right edge past the cloth", false, true, true, 813, 300, 560, 78, false, false, false, ""},
      {"left margin passed", false, true, true, 235, 300, 560, 78, false, false, false, ""},
      {"top margin passed", false, true, true, 400, 197, 560, 78, false, false, false, ""},
      {"bottom margin passed", false, true, true, 300, 367, 560, 78, false, false, false, ""},
      {"on the strip", false, true, true, 300, 100, 300, 100, false, true, true, ""},
      {"elsewhere", false, true, true, 100, 600, 560, 78, false, false, true, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TFeltPiece* piece = row.ladybug ? board.m_Ladybug : board.m_Flower;
    // The record flags are cleared by hand because sending a piece home doesn't clear them, as the
    // end of this test shows.
    Record().m_FlowerOnBoard = Record().m_LadybugOnBoard = false;
    Record().m_CurtainUp = row.curtainUp;
    if (row.colour)
      room.SpringBackdrop()->SetColor();
    else
      room.SpringBackdrop()->Backdrop()->SetCurrentVisualName("SpringBackdropBW");
    piece->Replace();
    // A snapped cut-out gives way to its picture on the cloth; the next row takes it afresh.
    piece->Transform()->m_Alpha = 1;
    piece->m_IsExecutingMouseEvents = true;
    ContentClock::Step(32);
    // The first click picks the piece up and the second one, at the target, lets it go; there is
    // no button held down in between. While carried, the piece has the mouse as its parent and
    // returns to the board when dropped.
    ContentMouse::Click(row.ladybug ? 610 : 560, row.ladybug ? 70 : 78);  // its home on the strip
    ASSERT_TRUE(piece->m_Drag) << "picked up at " << piece->WorldMatrix().GetTransform(TVec3(0, 0, 0)).m_X << ","
                               << piece->WorldMatrix().GetTransform(TVec3(0, 0, 0)).m_Y << " events "
                               << piece->m_IsExecutingMouseEvents << " visible " << piece->Transform()->Visible()
                               << " alpha " << piece->Transform()->Alpha() << " tip " << TipShown();
    EXPECT_EQ(room.FeltPieceHeld(), piece->m_ToolName);
    EXPECT_NE(piece->Parent(), &board) << "it hangs on the mouse";
    const int32_t placed = SoundPlayNumber("SFX_PlaceFelt");
    ContentMouse::MoveTo(row.x, row.y);
    ContentMouse::Click(row.x, row.y);
    EXPECT_FALSE(piece->m_Drag);
    EXPECT_EQ(piece->Parent(), &board);
    EXPECT_FLOAT_EQ(piece->Transform()->Position().m_X, row.endX);
    EXPECT_FLOAT_EQ(piece->Transform()->Position().m_Y, row.endY);
    EXPECT_EQ(row.ladybug ? Record().m_LadybugOnBoard : Record().m_FlowerOnBoard, row.flag);
    EXPECT_EQ(room.FeltPieceHeld().empty(), row.heldCleared);
    EXPECT_EQ(Played(placed, SoundPlayNumber("SFX_PlaceFelt")), row.sound);
    if (*row.tip != '\0') {
      EXPECT_EQ(TipShown(), row.tip);
    }
    if (std::string(row.what) == "another season's cut-out there") {
      // A frame has to pass before IsOnBoard sees the new place. The ladybug lies on the flower's
      // snap point but belongs to summer, so it stays loose and is counted as being on the cloth.
      ContentClock::Step(32);
      EXPECT_TRUE(piece->IsOnBoard()) << "a foreign cut-out on the cloth counts against the season";
    }
  }
  // Snapped, the cut-out gives way to its picture on the cloth; sent home again it keeps
  // its record flag.
  board.m_Flower->Place();
  ASSERT_TRUE(Record().m_FlowerOnBoard);
  EXPECT_EQ(board.m_Flower->Transform()->Alpha(), 0.0f);
  EXPECT_FALSE(board.m_Flower->m_IsExecutingMouseEvents);
  // Moves the piece home and leaves the record alone, so the flower stays on the spring cloth when
  // the board is cleared, for instance by a pull of the rope.
  board.m_Flower->SetOnBoard(false);
  EXPECT_FLOAT_EQ(board.m_Flower->Transform()->Position().m_X, 560.0f);
  EXPECT_TRUE(Record().m_FlowerOnBoard);
  EXPECT_GE(SoundPlayNumber("SFX_PickUpFelt"), 0);
}

// The click hits the strip beside the cut-outs. The kite has no use there, so it must leave the
// cursor and still be in the inventory afterwards.
TEST_F(TreeRoomWorld, AClickOnTheBareStripShowsItsTipAndReturnsTheHeldItem) {
  Enter("TREEROOM");
  Hold("TOOL_Kite");
  ContentMouse::Click(700, 120);
  EXPECT_EQ(TipShown(), "TIP_FeltBoard");
  EXPECT_EQ(CursorItem(), "");
  const std::vector<std::string> inventory = Inventory();
  EXPECT_NE(std::find(inventory.begin(), inventory.end(), "TOOL_Kite"), inventory.end());
}

// The spring spot in each state, clicked with each kind of held item.
TEST_F(TreeRoomWorld, ABookSpotTakesSwapsAndReturnsBooksAndLocksOnItsOwn) {
  Enter("TREEROOM");
  TLTreeRoomVignette& room = Room();
  TBookSpot& spot = *room.TRSpringBook();
  // The values index the rows of the table below, so their order has to match it.
  enum State { kEmpty, kWrongShown, kRightLocked };
  auto ItemIsBook = [](const char* held) { return TBookSpot::ItemIsBook(held); };
  struct Use {
    const char* held;  // "" nothing
  };
  // What a click must leave behind. An empty tip or inInventory means that nothing is checked
  // there, not that nothing may be present.
  struct Expect {
    const char* visual;  // "" when empty (alpha 0)
    int cursor;
    const char* record;
    const char* inInventory;  // an item that must be in the inventory, or ""
    const char* tip;
    bool locked;
  };
  // The columns of the table, in this order: the right book, a wrong one, the debug item, an empty
  // hand and an item that is no book.
  const char* const helds[5] = {"TOOL_CRSpringBook", "TOOL_CRWinterBook", "debug", "", "TOOL_Kite"};
  // Cursor 13 goes with an empty spot and 14 with a shown book. A book put in over a wrong one
  // sends the old book to the inventory, and an empty hand takes the wrong book out: CRSummerBook
  // goes back as TOOL_CRSummerBook and the spot is cleared. The kite changes nothing but the tip.
  // The right book or the debug item locks the spot.
  const Expect table[3][5] = {
      // empty
      {{"CRSpringBook", 14, "CRSpringBook", "", "", true},
       {"CRWinterBook", 14, "CRWinterBook", "", "", false},
       {"CRSpringBook", 14, "CRSpringBook", "", "", true},
       {"", 13, "", "", "PUZZLE_TRNeedCRSpringBook", false},
       {"", 13, "", "TOOL_Kite", "PUZZLE_TRNeedCRSpringBook_WrongItem", false}},
      // a wrong book shown
      {{"CRSpringBook", 14, "CRSpringBook", "TOOL_CRSummerBook", "", true},
       {"CRWinterBook", 14, "CRWinterBook", "TOOL_CRSummerBook", "", false},
       {"CRSpringBook", 14, "CRSpringBook", "TOOL_CRSummerBook", "", true},
       {"", 13, "", "TOOL_CRSummerBook", "", false},
       {"CRSummerBook", 14, "CRSummerBook", "TOOL_Kite", "PUZZLE_TRNeedCRSpringBook_WrongItem", false}},
      // the right book locked in: the spot takes no clicks any more
      {{"CRSpringBook", 14, "CRSpringBook", "", "", true},
       {"CRSpringBook", 14, "CRSpringBook", "", "", true},
       {"CRSpringBook", 14, "CRSpringBook", "", "", true},
       {"CRSpringBook", 14, "CRSpringBook", "", "", true},
       {"CRSpringBook", 14, "CRSpringBook", "", "", true}},
  };
  for (State state : {kEmpty, kWrongShown, kRightLocked}) {
    for (int u = 0; u < 5; ++u) {
      SCOPED_TRACE(::testing::Message() << "state " << state << " held '" << helds[u] << "'");
      // The spot as a fresh one, then brought into the state.
      spot.Transform()->m_Alpha = 0;
      spot.m_CursorID = 13;
      spot.m_IsExecutingMouseEvents = true;
      Record().m_SpringBookSpot.clear();
      if (state == kWrongShown) spot.SetBook("CRSummerBook");
      if (state == kRightLocked) {
        Hold("debug");
        spot.OnClick();
      }
      // Lets the effects of the preparation run out, after which cursor, inventory and tasks are
      // cleared so that they show the tested click alone.
      ContentClock::Step(600);
      Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
      Profile().m_InventoryManager->ClearInventory();
      Profile().m_TaskList->Reset();
      // Read after the preparation, because locking the spot there may have played this sound
      // already.
      const int32_t sound = SoundPlayNumber("SFX_PlaceSpring");
      if (*helds[u] != '\0') Hold(helds[u]);
      if (state == kRightLocked) {
        EXPECT_FALSE(spot.m_IsExecutingMouseEvents);
        // Goes through the real mouse here, since calling OnClick directly would pass by the
        // disabled mouse events that this state is about.
        ContentMouse::Click(330, 519);  // the player's click finds nothing there
      } else {
        spot.OnClick();
      }
      ContentClock::Step(600);
      const Expect& e = table[state][u];
      if (*e.visual == '\0') {
        EXPECT_EQ(spot.Transform()->Alpha(), 0.0f);
      } else {
        EXPECT_EQ(spot.Transform()->Alpha(), 1.0f);
        EXPECT_EQ(spot.CurrentVisualName(), e.visual);
      }
      EXPECT_EQ(spot.m_CursorID, e.cursor);
      EXPECT_EQ(Record().m_SpringBookSpot, e.record);
      EXPECT_EQ(!spot.m_IsExecutingMouseEvents, e.locked);
      const std::vector<std::string> inventory = Inventory();
      if (*e.inInventory != '\0') {
        EXPECT_NE(std::find(inventory.begin(), inventory.end(), e.inInventory), inventory.end()) << e.inInventory;
      }
      if (state != kRightLocked && ItemIsBook(helds[u])) {
        EXPECT_EQ(std::find(inventory.begin(), inventory.end(), helds[u]), inventory.end()) << "the book went in";
        EXPECT_EQ(CursorItem(), "");
      }
      if (*e.tip != '\0') {
        EXPECT_EQ(TipShown(), e.tip);
      }
      // True when this click locked the spot. In the locked state the task list was reset after
      // the preparation, so the step has to stay undone and the sound unplayed.
      const bool rightIn = state != kRightLocked && e.locked;
      EXPECT_EQ(TaskStepDone("TASK_CREATE_SPRING", "PLACE_SPRING_BOOK"), rightIn);
      EXPECT_EQ(Played(sound, SoundPlayNumber("SFX_PlaceSpring")), rightIn);
      if (rightIn) {
        EXPECT_FLOAT_EQ(spot.m_BookGlow->Transform()->Alpha(), -1.0f) << "the glow is lit";
      }
      // Stops the glow and clears what the click left on cursor and inventory, so the next
      // combination starts dark and empty.
      spot.m_GlowFadeIn->StopAnimation();
      spot.m_BookGlow->Transform()->m_Alpha = 0;
      Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
      Profile().m_InventoryManager->ClearInventory();
    }
  }
}

TEST_F(TreeRoomWorld, TheTreeGrowsInTwoSecondsAndNamesTheSeasonItShows) {
  Enter("TREEROOM");
  TTwee& tree = *Room().WeeTree();
  tree.m_Tree->Transform()->m_Alpha = 0;  // as before the room is powered
  tree.TreeState1FadeIn()->StartAnimation();
  // Brackets the duration: after 1900 the tree is not yet full, and after 2100 it is.
  ContentClock::Step(1900);
  EXPECT_LT(tree.m_Tree->Transform()->Alpha(), 1.0f) << "still growing";
  ContentClock::Step(200);
  EXPECT_FLOAT_EQ(tree.m_Tree->Transform()->Alpha(), 1.0f);
  for (TSceneNode* stage : {tree.m_TreeState1, tree.m_TreeState2, tree.m_TreeState3})
    EXPECT_FLOAT_EQ(stage->Transform()->Alpha(), 0.0f) << "each stage faded out again";

  // The season is read from which overlays show, and flowers are looked at first: the spring row
  // also has green leaves yet is not Summer, and flowers at just 0.1 win over full autumn leaves
  // and snow. With all at zero the name is empty.
  struct Row {
    float flowers, green, blossom, autumn, snow;
    const char* season;
  };
  for (const Row& row : {Row{1, 1, 1, 0, 0, "Spring"}, Row{0, 1, 0, 0, 0, "Summer"}, Row{0, 0, 0, 1, 0, "Autumn"},
                         Row{0, 0, 0, 0, 1, "Winter"}, Row{0.1f, 0, 0, 1, 1, "Spring"}, Row{0, 0, 0, 0, 0, ""}}) {
    tree.m_Flowers->Transform()->m_Alpha = row.flowers;
    tree.m_LeavesGreen->Transform()->m_Alpha = row.green;
    tree.m_TreeFlowers->Transform()->m_Alpha = row.blossom;
    tree.m_FallLeaves->Transform()->m_Alpha = row.autumn;
    tree.m_Snow->Transform()->m_Alpha = row.snow;
    EXPECT_EQ(tree.GetCurrentSeason(), row.season);
  }
  // Reset leaves an overlay still fading in alone; SetSpring skips one fully shown.
  tree.m_Flowers->Transform()->m_Alpha = 0.5f;
  // Flowers at 0.5 count as still fading in and green at 1 as fully shown, so Reset must start the
  // fade-out of the green leaves and not that of the flowers.
  tree.m_LeavesGreen->Transform()->m_Alpha = 1.0f;
  tree.Reset();
  EXPECT_FALSE(tree.m_FlowersFadeOut->IsRunning());
  EXPECT_TRUE(tree.m_GreenFadeOut->IsRunning());
  tree.m_GreenFadeOut->StopAnimation();
  tree.m_LeavesGreen->Transform()->m_Alpha = 1.0f;
  // The green leaves are already full and need no fade, while flowers and blossom are below 1 and
  // start theirs.
  tree.SetSpring();
  EXPECT_FALSE(tree.m_GreenFadeIn->IsRunning());
  EXPECT_TRUE(tree.m_FlowersFadeIn->IsRunning() && tree.m_TreeFlowersFadeIn->IsRunning());
}

// A done season whose book is in: the end of a tree fade sets its decal floating once.
TEST_F(TreeRoomWorld, ADoneSeasonReleasesItsDecalOnceWhenTheTreeHasFaded) {
  Enter("TREEROOM");
  TLTreeRoomVignette& room = Room();
  TBookSpot& spot = *room.TRSpringBook();
  Hold("debug");
  spot.OnClick();
  EXPECT_FALSE(room.SpringDecal()->DecalMoving()) << "spring is not done yet";
  // Set directly in the record, so the end of the fade finds a done season with its right book.
  // The book alone released nothing above.
  Record().m_SpringDone = true;
  room.WeeTree()->SetSpring();
  // The end of the fades is what looks for decals to release, so the decal starts only after this
  // step and not with SetSpring itself.
  ContentClock::Step(700);  // the overlays' fades end
  EXPECT_TRUE(room.SpringDecal()->DecalMoving());
  EXPECT_TRUE(Record().m_SpringDecalVisible);
  EXPECT_EQ(Item("EMITTER_SeasonFinished").path, "SPRING");
  EXPECT_GE(SoundPlayNumber("SFX_FloatSpring"), 0);
  EXPECT_FALSE(room.SummerDecal()->DecalMoving()) << "other seasons stay";
  const int32_t floating = SoundPlayNumber("SFX_FloatSpring");
  // Asks for the release again while the decal floats; an unchanged play number shows that it was
  // not started a second time.
  spot.ActivateDecals();
  EXPECT_EQ(SoundPlayNumber("SFX_FloatSpring"), floating) << "a floating decal is not released again";
}

}  // namespace
}  // namespace content_test
