// The windmill city's gardener and its sun and moon door: their records' bytes, and both
// levels in the content harness, launched as LAUNCH_LEVEL launches them, built by the
// factory over the profile's records, driven by the real mouse and stepped frames.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/windmill_city_records.h"
#include "levels/gardener_level.h"
#include "levels/inventory_item_scene_node.h"
#include "levels/sun_moon_door_level.h"
#include "levels/sun_moon_door_dials.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/mouse_anims.h"
#include "scene/transform.h"
#include "vignettes/skip_timer.h"

namespace content_test {
namespace {

// ---- records ----------------------------------------------------------------------------

class WindmillCityRecordTest : public ::testing::Test {
 protected:
  // The content root is set by a free function rather than held by the fixture, so TearDown has to
  // put it back. The folder is a member and outlives TearDown, so the root never points at a
  // folder already destroyed.
  void SetUp() override { SetContentRoot(dir_.path()); }
  void TearDown() override { SetContentRoot(""); }
  TempDir dir_;
};

TEST_F(WindmillCityRecordTest, TheGardenersThreeFlagsAreThreeBytesInOrder) {
  TWindmillCityGardenerLevelSaveState record;
  EXPECT_EQ(RecordBytes(record), HexBytes("00 00 00"));
  record.m_WindowOpened = true;
  EXPECT_EQ(RecordBytes(record), HexBytes("01 00 00"));
  record.m_SunDoorPieceTaken = true;
  record.m_DiscPiecesGiven = true;
  EXPECT_EQ(RecordBytes(record), HexBytes("01 01 01"));

  TWindmillCityGardenerLevelSaveState back;
  // Only the middle byte is set, so two flags read in the wrong order would show up. The return
  // value is the number of bytes taken, one for each flag.
  EXPECT_EQ(FromBytes(back, HexBytes("00 01 00")), 3);
  EXPECT_FALSE(back.m_WindowOpened);
  EXPECT_TRUE(back.m_SunDoorPieceTaken);
  EXPECT_FALSE(back.m_DiscPiecesGiven);
}

TEST_F(WindmillCityRecordTest, TheDoorsStageFlagsPrecedeItsSkipGauge) {
  TWCSunMoonDoorLevelSaveState fresh;
  EXPECT_EQ(RecordBytes(fresh), HexBytes("00 00 00 00 00 00 00 00 00 00 00 00 60 6A 47 00"));

  struct Row {
    const char* field;
    void (*set)(TWCSunMoonDoorLevelSaveState&);
    size_t offset;
  };
  // Offsets 0 to 6 are the stage flags in the order the door is played, and 15, the last of the
  // sixteen bytes, is the gauge's charging flag. A field added or moved would shift these and make
  // older records read wrongly.
  const std::vector<Row> rows = {
      {"sun", [](TWCSunMoonDoorLevelSaveState& r) { r.m_SunRotateFinished = true; }, 0},
      {"disc 0", [](TWCSunMoonDoorLevelSaveState& r) { r.SetDiscPiecePlaced(0, true); }, 1},
      {"disc 1", [](TWCSunMoonDoorLevelSaveState& r) { r.SetDiscPiecePlaced(1, true); }, 2},
      {"disc 2", [](TWCSunMoonDoorLevelSaveState& r) { r.SetDiscPiecePlaced(2, true); }, 3},
      {"rotated", [](TWCSunMoonDoorLevelSaveState& r) { r.m_AllDiscPiecesRotated = true; }, 4},
      {"constellations", [](TWCSunMoonDoorLevelSaveState& r) { r.m_ConstellationPuzzleFinished = true; }, 5},
      {"dragon", [](TWCSunMoonDoorLevelSaveState& r) { r.m_DragonPiecePickedUp = true; }, 6},
      {"gauge charging", [](TWCSunMoonDoorLevelSaveState& r) { r.m_SkipTimerSaveState->m_skipActive = true; }, 15},
  };
  const std::string freshBytes = RecordBytes(fresh);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    TWCSunMoonDoorLevelSaveState record;
    row.set(record);
    // The expected bytes are the fresh record with a single byte raised. Comparing the whole
    // string therefore catches a setter that writes to the wrong place as well as one that touches
    // a second field.
    std::string expected = freshBytes;
    expected[row.offset] = '\1';
    EXPECT_EQ(RecordBytes(record), expected);
    TWCSunMoonDoorLevelSaveState back;
    EXPECT_EQ(FromBytes(back, expected), 16);
    EXPECT_EQ(RecordBytes(back), expected) << "read back the same";
  }

  TWCSunMoonDoorLevelSaveState charged;
  EXPECT_EQ(FromBytes(charged, HexBytes("01 01 01 01 00 00 00 00 40 1C 46 00 60 6A 47 01")), 16);
  EXPECT_FLOAT_EQ(charged.m_SkipTimerSaveState->m_currSkipTime, 10000.0f);
  EXPECT_TRUE(charged.m_SkipTimerSaveState->m_skipActive);
  // The answer comes from the three disc flags alone; the later stage flags are still zero in
  // these bytes.
  EXPECT_TRUE(charged.GetAreAllDiscPiecesPlaced());
}

TEST(WindmillCityRecord, DiscSlotsOutsideTheThreeReadFalseAndChangeNothing) {
  TWCSunMoonDoorLevelSaveState record;
  record.SetDiscPiecePlaced(0, true);
  record.SetDiscPiecePlaced(2, true);
  // Slots 0 and 2 are filled and slot 1 is not. If 3 or -1 were folded back into the valid range
  // and landed on slot 1, the check that all are placed would wrongly pass.
  record.SetDiscPiecePlaced(3, true);
  record.SetDiscPiecePlaced(-1, true);
  EXPECT_TRUE(record.GetDiscPiecePlaced(0));
  EXPECT_FALSE(record.GetDiscPiecePlaced(1));
  EXPECT_TRUE(record.GetDiscPiecePlaced(2));
  EXPECT_FALSE(record.GetDiscPiecePlaced(3));
  EXPECT_FALSE(record.GetDiscPiecePlaced(-1));
  EXPECT_FALSE(record.GetAreAllDiscPiecesPlaced());
  record.SetDiscPiecePlaced(1, true);
  EXPECT_TRUE(record.GetAreAllDiscPiecesPlaced());
}

TEST(SunMoonDoorCoupling, EachDragTurnsTheOtherDiscsByItsFactors) {
  struct Row {
    int32_t dragged;
    bool pointed;
    std::array<float, 3> perDegree;
  };
  // A dragged value of -1 is the moon and 0 to 2 are the discs; 7 is out of range and turns
  // nothing. Pointing changes a single case, the drag of disc 2, whose pull on disc 1 falls from
  // 0.6 to 0. A dragged disc has a factor of 0 for itself, since the drag already turns it.
  const std::vector<Row> rows = {
      {-1, false, {4.7f, 1.5f, 0.0f}}, {-1, true, {4.7f, 1.5f, 0.0f}},      {0, false, {0.0f, 0.2f, 0.0f}},
      {1, false, {5.0f, 0.0f, 5.0f / 3.0f}}, {2, false, {0.0f, 0.6f, 0.0f}}, {2, true, {0.0f, 0.0f, 0.0f}},
      {1, true, {5.0f, 0.0f, 5.0f / 3.0f}},  {7, false, {0.0f, 0.0f, 0.0f}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("dragged " + std::to_string(row.dragged) + (row.pointed ? " pointed" : ""));
    // A turn of -3 degrees checks sign as well as size: for the moon, disc 0 should get -14.1
    // degrees and disc 1 -4.5.
    const std::array<float, 3> turn = SunMoonDoorDiscCoupling(row.dragged, -3.0f, row.pointed);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(turn[i], -3.0f * row.perDegree[i], 1e-5f) << "disc " << i;
  }
}

// ---- the world --------------------------------------------------------------------------

const char* const kGardenerFile = "data\\WindmillCityGardener.level";
const char* const kDoorFile = "data\\WindmillCitySunMoonDoor.level";

class WindmillCityWorld : public ContentWorld {
 protected:
  WindmillCityWorld() {
    art.Manifest("windmill_city");
    art.Manifest("vignettes");  // the skip gauge
    sounds = {"ENV_Day", "ENV_Night", "SFX_BirdHover", "SFX_PuzzleComplete", "SFX_SunRotate",
              "SFX_PlaceDiscSmall", "SFX_PlaceDiscMedium", "SFX_PlaceDiscLarge", "SFX_LockGlow", "SFX_ArrowGlow",
              "SFX_Constellation", "SFX_ItemFound", "SFX_SkipPuzzle"};
    files["data/Tasks.xml"] =
        "<Tasks>"
        "<Task label=\"TASK_FIND_GARDENER\"><Step label=\"OPEN_WINDOW_VIGNETTE\"/><Step label=\"TALK_TO_GARDENER\"/></Task>"
        "<Task label=\"TASK_SCROLL_POPUPBOOK\"><Step label=\"TALK_TO_GARDENER\"/><Step label=\"OTHER\"/></Task>"
        "<Task label=\"TASK_THREEDISCS_WINDMILL\"><Step label=\"PICK_UP_SMALL_DISC\"/><Step label=\"OTHER\"/></Task>"
        "<Task label=\"TASK_COMPLETE_WINDMILL_DOOR\"><Step label=\"POSITION_SUN_DIAL\"/><Step label=\"PLACE_SMALL_DISC\"/>"
        "<Step label=\"PLACE_LARGE_DISC\"/><Step label=\"PLACE_MEDIUM_DISC\"/><Step label=\"ORIENT_DISCS\"/>"
        "<Step label=\"ORIENT_ARROWS\"/><Step label=\"POINT_ARROWS_AT_CONSTELLATIONS\"/></Task>"
        "<Task label=\"TASK_SUNDIAL_PIECES_FOUND\"><Step label=\"PICK_UP_DRAGON_PIECE\"/><Step label=\"OTHER\"/></Task>"
        "</Tasks>";
    art.Declare("data/Art/levels/hummingbird.png", 48, 40, "disc");
    art.Declare("data/Art/levels/door_discs.png", 80, 80, "ring");
    TContentItem bird{"HummingBird", "data/Art/levels/hummingbird.png", 48, 40, 950, 60,
                      "procedure OnPathEnd(PathName: string);\r\nbegin\r\n"
                      "  if PathName = 'FlyIn' then CallFunction('ONHUMMINGBIRDFLOWNIN', '');\r\nend;\r\n\r\n"
                      "begin\r\nend.\r\n"};
    // The path's name ties level and scene together. The level starts "FlyIn" on the item, and
    // when it ends this script calls the level back by function name, which is what opens the
    // window. Without the path here the call would never come.
    bird.paths = {"FlyIn"};
    // A click on this pile gives discs 1 and 2. Disc 0 is picked up on the gardener's screen, so
    // the play-through has to visit both screens with one inventory.
    TContentItem discs{"DoorDiscs", "data/Art/levels/door_discs.png", 80, 80, 60, 700,
                       "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n"
                       "  AddItemToPlayerInventory('TOOL_WCSUNMOONDOOR_DISC1');\r\n"
                       "  AddItemToPlayerInventory('TOOL_WCSUNMOONDOOR_DISC2');\r\nend;\r\n\r\nbegin\r\nend.\r\n"};
    screenSets = {{"GARDENER", kGardenerFile, "data\\Art\\levels\\windmillcitygardener.jpg", {bird}, "GARDENER",
                   {"TOOL_WCSUNMOONDOOR_DISC0", "TOOL_WCLeftGardenerDisc", "TOOL_WCRightGardenerDisc"}},
                  {"SUNMOONDOOR", kDoorFile, "data\\Art\\levels\\windmillcitysunmoondoor.jpg", {discs}, "SUNMOONDOOR",
                   {"TOOL_WCSUNMOONDOOR_DISC1", "TOOL_WCSUNMOONDOOR_DISC2", "TOOL_WCDragon"}}};
  }


  template <class T>
  T& Current() {
    auto* level = dynamic_cast<T*>(GameEngine->LevelSceneGraphManager()->GetCurrentLevel());
    EXPECT_NE(level, nullptr) << "the factory builds the level for its screen set";
    return *level;
  }
  TWindmillCityGardenerLevelSaveState& GardenerRecord() {
    // This refers to the record the level itself keeps, as the entry test checks by address.
    // Writing it before Enter sets up a stage, and reading it later shows what the level stored.
    return LevelRecord<TWindmillCityGardenerLevelSaveState>(EWindmillCityGardener);
  }
  TWCSunMoonDoorLevelSaveState& DoorRecord() {
    return LevelRecord<TWCSunMoonDoorLevelSaveState>(EWindmillCitySunMoonDoor);
  }
  // A bare item of the name in the inventory, held on the cursor.
  void Hold(const std::string& name) {
    auto item = std::make_unique<TInventoryItem>(name);
    Profile().m_InventoryManager->AddItem(item);
    Profile().m_InventoryManager->SetItemOnCursor(name, false);
  }
  bool Has(const std::string& name) {
    const std::vector<std::string> names = Inventory();
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  bool DiscGlint(int id) {
    // The door names its glints by slot number, and a null result means that the slot has none. A
    // slot is expected to glint while it is empty and the sun is already in place.
    return GameEngine->GlintManager()->FindGlint("SunMoonDoorDisc" + std::to_string(id), "") != nullptr;
  }
  static bool Shown(TBaseSceneNode* node) { return node->Transform()->Visible(); }
  static float Alpha(TBaseSceneNode* node) { return node->Transform()->Alpha(); }

  // Where a point of the node's own space is on the screen, by its last world matrix.
  static void ScreenPoint(TBaseSceneNode* node, const TVec3& local, int& x, int& y) {
    // The matrix dates from the last frame. After a test sets a rotation by hand it must step the
    // clock once before asking for a point, or the click lands where the node used to be. The
    // result is rounded because the mouse takes whole pixels.
    const TVec3 at = node->WorldMatrix().GetTransform(local);
    x = static_cast<int>(std::lround(at.m_X));
    y = static_cast<int>(std::lround(at.m_Y));
  }
  // A point near the centre of an image node's picture on the screen; off the very centre,
  // about which a dial turns.
  static void PictureCentre(TSceneNode* node, int& x, int& y) {
    ScreenPoint(node, TVec3(node->GetCurrentVisualWidth() / 2.0f + 12, node->GetCurrentVisualHeight() / 2.0f, 0), x, y);
  }
  static void ClickPicture(TSceneNode* node) {
    int x = 0, y = 0;
    PictureCentre(node, x, y);
    ContentMouse::Click(x, y);
  }
  // A press and release on the moon where none of its parts lies.
  static void ClickMoon(TWCSunMoonDoorMoon* moon) {
    int x = 0, y = 0;
    // A click without movement leaves the rotation as it was but still counts as letting go. Tests
    // use this to set an angle by hand and have it judged on release.
    ScreenPoint(moon, TVec3(150, 110, 0), x, y);
    ContentMouse::Click(x, y);
  }
  // Drags the dial pressed at `grip` (screen) round its centre `pivot`, a few degrees a
  // frame in whichever direction makes |error()| smaller, and releases once it is below
  // the tolerance (or after 400 frames). The error must follow the dragged dial itself:
  // the discs a drag couples follow a frame late.
  static void TurnUntil(int gripX, int gripY, const std::function<TVec3()>& pivot, const std::function<float()>& error,
                        float tolerance) {
    ContentMouse::MoveTo(gripX, gripY);
    ContentMouse::Press();
    // The centre is read once, after the press, and kept for the whole drag. This suits dials that
    // turn on the spot; a part that also travelled would need it read again.
    const TVec3 centre = pivot();
    const float radius = 150.0f;
    // The angle starts at the grip, so the move outwards that follows stays on the same ray.
    // Starting from another angle would turn the dial by the difference before the search begins.
    float angle = std::atan2(static_cast<float>(gripY) - centre.m_Y, static_cast<float>(gripX) - centre.m_X);
    // Out along the same ray first: no turn.
    ContentMouse::MoveTo(static_cast<int>(std::lround(centre.m_X + radius * std::cos(angle))),
                         static_cast<int>(std::lround(centre.m_Y + radius * std::sin(angle))));
    // The first direction is a guess. If it is wrong the error grows on the first step and the
    // check at the end of the loop reverses it.
    float direction = 1.0f;
    // The limit of 400 frames keeps a dial that cannot reach its target from hanging the test. The
    // button is released either way, so callers have to check the outcome themselves.
    for (int frame = 0; frame < 400 && std::fabs(error()) >= tolerance; ++frame) {
      const float before = std::fabs(error());
      // The step is a sixth of the error, held between 0.4 and 4 degrees: an error of 60 gives 4,
      // 12 gives 2 and 1 gives 0.4. At a radius of 150 pixels the smallest step is about one pixel
      // of travel, so it still moves the rounded pointer.
      const float stepDeg = std::min(4.0f, std::max(0.4f, before / 6.0f));
      angle += direction * stepDeg * 3.14159265f / 180.0f;
      ContentMouse::MoveTo(static_cast<int>(std::lround(centre.m_X + radius * std::cos(angle))),
                           static_cast<int>(std::lround(centre.m_Y + radius * std::sin(angle))));
      if (std::fabs(error()) > before) direction = -direction;
    }
    ContentMouse::Release();
  }
  static float Wrapped(float degrees) {
    // A transform does the wrapping, so the test folds angles just as the nodes do, for instance
    // 733 to 13. Differences of rotations need this, since a small turn across the wrap would
    // otherwise look like nearly a full circle.
    TTransform t;
    t.SetRotation(degrees);
    return t.Rotation();
  }
  // The moon and the sun turn about their own origin, while the discs turn about the middle of
  // their picture. Each drag helper has to hand TurnUntil the matching point as its pivot.
  static TVec3 Origin(TBaseSceneNode* node) { return node->WorldMatrix().GetTransform(TVec3(0, 0, 0)); }
  static TVec3 Centre(TSceneNode* node) {
    return node->WorldMatrix().GetTransform(
        TVec3(node->GetCurrentVisualWidth() / 2.0f, node->GetCurrentVisualHeight() / 2.0f, 0));
  }
  // Turns a disc (pressed near its centre) until the value is within the tolerance of 0.
  static void TurnDisc(TWCSunMoonDoorDiscPiece* disc, const std::function<float()>& error, float tolerance) {
    // The press lands 15 pixels right of the middle, because exactly on the pivot there would be
    // no angle to start from.
    const TVec3 c = Centre(disc);
    TurnUntil(static_cast<int>(c.m_X) + 15, static_cast<int>(c.m_Y), [disc] { return Centre(disc); }, error,
              tolerance);
  }
  static void TurnMoon(TWCSunMoonDoorMoon* moon, const std::function<float()>& error, float tolerance) {
    int x = 0, y = 0;
    ScreenPoint(moon, TVec3(150, 110, 0), x, y);
    TurnUntil(x, y, [moon] { return Origin(moon); }, error, tolerance);
  }
  static void TurnSun(TWCSunMoonDoorSun* sun, const std::function<float()>& error, float tolerance) {
    int x = 0, y = 0;
    ScreenPoint(sun, TVec3(60, 0, 0), x, y);
    TurnUntil(x, y, [sun] { return Origin(sun); }, error, tolerance);
  }
};

// ---- the gardener -----------------------------------------------------------------------

TEST_F(WindmillCityWorld, GardenerEntryOpensTheWindowOnceTheBirdIsPlaced) {
  struct Row {
    bool birdPlaced;
    bool windowOpened;
    bool flyIn;  // this entry brings the bird in
  };
  const std::vector<Row> rows = {{false, false, false}, {true, false, true}, {true, true, false}, {false, true, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.birdPlaced ? "bird placed" : "no bird") + (row.windowOpened ? ", opened" : ""));
    // The rows share one world, so each sets the record and both globals afresh. Otherwise an
    // opening recorded in one row would carry over to the next.
    GardenerRecord().m_WindowOpened = row.windowOpened;
    SetGlobalFriendlyValue("gHummingBirdPlaced", row.birdPlaced ? 1.0f : 0.0f);
    SetGlobalFriendlyValue("gGardenerWindowOpen", 0.0f);
    // The sound's play number is noted first and compared after the entry. A higher number means
    // it was played again in this row, which a plain check that it ever played could not tell.
    const int32_t hover = SoundPlayNumber("SFX_BirdHover");
    Enter("GARDENER", false);
    TWindmillCityGardenerLevel& level = Current<TWindmillCityGardenerLevel>();
    EXPECT_EQ(level.SaveState(), &GardenerRecord()) << "the profile's own record";
    EXPECT_TRUE(TaskStepDone("TASK_FIND_GARDENER", "OPEN_WINDOW_VIGNETTE")) << "every entry";
    // The opening is recorded as soon as the entry sends the bird in, before the window has
    // visibly changed. Leaving during the flight therefore still counts as opened next time.
    EXPECT_EQ(GardenerRecord().m_WindowOpened, row.windowOpened || row.flyIn);
    if (row.flyIn) {
      EXPECT_TRUE(level.m_birdDelay->IsRunning());
    }
    EXPECT_EQ(SoundPlayNumber("SFX_BirdHover") > hover, row.flyIn);
    EXPECT_EQ(Item("HummingBird").path, row.flyIn ? "FlyIn" : "still");
    // Only the entry that brings the bird in sets this global. The rows with an earlier opening
    // leave it at the 0 set above.
    EXPECT_EQ(GlobalValue("gGardenerWindowOpen"), row.flyIn ? 1.0f : 0.0f);
    // Before the bird arrives the closed window still shows; an earlier opening does not.
    EXPECT_EQ(Shown(level.m_LeftShutter), !row.windowOpened);
    EXPECT_EQ(Shown(level.m_GreyWindowHotspot), !row.windowOpened);
    EXPECT_EQ(Shown(level.m_Gardener), row.windowOpened);
    EXPECT_EQ(Shown(level.m_SunDoorPiece0), row.windowOpened);
    EXPECT_GE(SoundPlayNumber("ENV_Night"), 0) << "the sundial is not done: night";
    level.OnScreenExit();
  }
}

TEST_F(WindmillCityWorld, TheBirdsArrivalLightsTurnsAndOpensTheWindow) {
  SetGlobalFriendlyValue("gHummingBirdPlaced", 1.0f);
  Enter("GARDENER", false);
  TWindmillCityGardenerLevel& level = Current<TWindmillCityGardenerLevel>();
  // The shutter's starting place is kept because its end is checked as a distance: its own width
  // and 300 more to the left.
  const float leftShutterX = level.m_LeftShutter->Transform()->Position().m_X;
  // At 900 ms the one-second path is still running. The next step brings the total to 1300 ms,
  // past both the path's end and the 1150 ms delay of the completion sound.
  ContentClock::Step(900);
  EXPECT_FALSE(Shown(level.m_Gardener)) << "the bird is still on its way";
  EXPECT_TRUE(Shown(level.m_GreyWindowHotspot));
  ContentClock::Step(400);  // the one-step "FlyIn" path ends after a second and calls the level
  EXPECT_FALSE(Shown(level.m_GreyWindowHotspot));
  EXPECT_TRUE(Shown(level.m_ColoredWindowRoot));
  EXPECT_TRUE(Shown(level.m_Gardener));
  EXPECT_TRUE(level.m_Gardener->m_IsExecutingMouseEvents);
  EXPECT_TRUE(Shown(level.m_SunDoorPiece0));
  EXPECT_TRUE(Shown(level.m_ConstellationHotSpot));
  EXPECT_TRUE(level.m_ShutterOpenAnim->IsRunning());
  EXPECT_GE(SoundPlayNumber("SFX_PuzzleComplete"), 0) << "after the 1150 ms bird delay";
  ContentClock::Step(14000);
  EXPECT_FALSE(level.m_ShutterOpenAnim->IsRunning());
  EXPECT_FLOAT_EQ(Alpha(level.m_ColoredWindow), 1.0f);
  // A glow at -1 is fully lit in additive drawing and one at 0 is dark, so the sign matters: +1
  // here would be a different look, not a brighter one.
  EXPECT_FLOAT_EQ(Alpha(level.m_ColoredWindowGlow), -1.0f) << "the glow lit additively";
  EXPECT_FLOAT_EQ(Alpha(level.m_ColoredWindowRightRimGlow), 0.0f) << "the rim glow lit and put out";
  EXPECT_NEAR(level.m_LeftShutter->Transform()->Position().m_X,
              leftShutterX - level.m_LeftShutter->GetCurrentVisualWidth() - 300, 0.01f);
  EXPECT_FLOAT_EQ(Alpha(level.m_Gardener), 1.0f);
  EXPECT_FLOAT_EQ(level.m_Gardener->Transform()->Scale().m_X, 1.0f);
  // 540 degrees: half a turn from where it started.
  EXPECT_NEAR(std::fabs(level.m_ColoredWindowRoot->Transform()->Rotation()), 180.0f, 0.01f);
}

TEST_F(WindmillCityWorld, TheClosedWindowTakesNoItemAndHandsItBack) {
  struct Row {
    const char* held;
    const char* tip;
  };
  // One item has a tip of its own and everything else shares the second. Even "debug", which a
  // door slot accepts, is turned away here, so the window cannot be opened with an item at all.
  const std::vector<Row> rows = {{"TOOL_SWHummingBird", "TIP_Gardener_Window_CantUseBird"},
                                 {"TOOL_Other", "TIP_Gardener_Window_Need_Color"},
                                 {"debug", "TIP_Gardener_Window_Need_Color"},
                                 {"", "TIP_Gardener_Window_Need_Color"}};
  Enter("GARDENER");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.held);
    if (*row.held != '\0') Hold(row.held);
    ContentMouse::Click(543, 365);
    ContentClock::Step(32);
    EXPECT_EQ(TipShown(), row.tip);
    EXPECT_EQ(CursorItem(), "") << "back in the inventory";
    if (*row.held != '\0') {
      EXPECT_TRUE(Has(row.held));
    }
    EXPECT_FALSE(GardenerRecord().m_WindowOpened);
    // The item handed back stays in the inventory, so it is cleared out before the next row holds
    // another.
    Profile().m_InventoryManager->ClearInventory();
  }
}

TEST_F(WindmillCityWorld, TheGardenerTalksByDayAndNightAndGivesHisDiscsOnTheDialogsClick) {
  struct Row {
    const char* name;
    bool day;
    bool given;
    bool pressDisc;  // press a held disc instead of the gardener
    const char* dialog;
    const char* task;  // the task whose "TALK_TO_GARDENER" completes ("" none)
    bool barsOpen;
  };
  // The day global and the record's given flag choose the dialog. By night the given flag makes no
  // difference to the talk: the intro plays, the bars open and the find task's step completes. By
  // day it decides between handing over the discs and a thank you. Pressing a held disc is refused
  // by night but acts like talking by day.
  const std::vector<Row> rows = {
      {"night", false, false, false, "DIALOG_GARDENER_INTRO", "TASK_FIND_GARDENER", true},
      {"night, disc", false, false, true, "DIALOG_GARDENER_NO_TAKEY", "", false},
      {"day, disc", true, false, true, "DIALOG_GARDENER_GIVEDISCS", "TASK_SCROLL_POPUPBOOK", false},
      {"day", true, false, false, "DIALOG_GARDENER_GIVEDISCS", "TASK_SCROLL_POPUPBOOK", false},
      // Once given, the discs are gone from his hands for good.
      {"night, given", false, true, false, "DIALOG_GARDENER_INTRO", "TASK_FIND_GARDENER", true},
      {"day, given", true, true, false, "DIALOG_GARDENER_THANK_YOU", "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    GardenerRecord().m_WindowOpened = true;
    GardenerRecord().m_DiscPiecesGiven = row.given;
    SetGlobalFriendlyValue("gWindmillCityTurnedToDay", row.day ? 1.0f : 0.0f);
    SetGlobalFriendlyValue("gSunMoonDoorBarsOpen", 0.0f);
    Profile().m_TaskList->Reset();
    // A dialog left over from the previous row would be read as this row's, so the queue is
    // emptied before entering.
    GameEngine->DialogManager()->ClearDialog();
    Enter("GARDENER");
    TWindmillCityGardenerLevel& level = Current<TWindmillCityGardenerLevel>();
    ASSERT_TRUE(Shown(level.m_Gardener));
    if (row.pressDisc) {
      ContentMouse::Click(630, 590);  // the left disc he holds, above the constellation
    } else {
      ContentMouse::Click(653, 326);  // his talk circle, around his picture's pixel (499, 214)
    }
    ContentClock::Step(32);
    const std::vector<TQueuedDialog> dialogs = DialogsQueued();
    const bool up = GameEngine->DialogManager()->IsDialogUp();
    // After two frames the dialog may be on the screen already or still waiting in the queue. Its
    // label is taken from whichever holds it, so the check does not depend on when it opens.
    const std::string shown = up ? GameEngine->DialogManager()->GetCurrentDialogDisplayed()->GetFirstDialogLabel()
                                 : (dialogs.empty() ? std::string() : dialogs.front().label);
    EXPECT_EQ(shown, row.dialog);
    EXPECT_EQ(GlobalValue("gSunMoonDoorBarsOpen"), row.barsOpen ? 1.0f : 0.0f);
    for (const char* task : {"TASK_FIND_GARDENER", "TASK_SCROLL_POPUPBOOK"})
      EXPECT_EQ(TaskStepDone(task, "TALK_TO_GARDENER"), std::string(task) == row.task) << task;
    EXPECT_FALSE(Has("TOOL_WCLeftGardenerDisc")) << "not while the dialog shows";
    if (std::string(row.dialog) == "DIALOG_GARDENER_GIVEDISCS") {
      ContentClock::Step(1500);
      ASSERT_TRUE(GameEngine->DialogManager()->IsDialogUp());
      EXPECT_FALSE(Has("TOOL_WCLeftGardenerDisc"));
      // The discs change hands when the dialog is closed, not when it appears. The check just
      // before this, with the dialog up for 1.5 seconds, makes sure they were not given early.
      GameEngine->DialogManager()->CloseDialog();
      ContentClock::Step(3000);
      EXPECT_TRUE(Has("TOOL_WCLeftGardenerDisc"));
      EXPECT_TRUE(Has("TOOL_WCRightGardenerDisc"));
      EXPECT_TRUE(GardenerRecord().m_DiscPiecesGiven);
      EXPECT_EQ(GlobalValue("G_GardenerDone"), 1.0f);
      EXPECT_FALSE(Shown(level.m_Gardener->m_LeftDisc));
      EXPECT_FALSE(Shown(level.m_Gardener->m_RightDisc));
    } else {
      EXPECT_EQ(GardenerRecord().m_DiscPiecesGiven, row.given);
      EXPECT_NE(GlobalValue("G_GardenerDone"), 1.0f);
    }
    // This closes whatever the row left open and lets it finish before the queue, the inventory
    // and the global are reset. The global has to go back to 0 because the next row checks that it
    // is not 1.
    GameEngine->DialogManager()->CloseDialog();
    ContentClock::Step(1000);
    GameEngine->DialogManager()->ClearDialog();
    Profile().m_InventoryManager->ClearInventory();
    SetGlobalFriendlyValue("G_GardenerDone", 0.0f);
    level.OnScreenExit();
  }
}

TEST_F(WindmillCityWorld, TheGardenerRestoresFromHisRecordOnEntry) {
  struct Row {
    const char* name;
    bool opened, taken, given;
  };
  const std::vector<Row> rows = {{"fresh", false, false, false},
                                 {"opened", true, false, false},
                                 {"piece taken", true, true, false},
                                 {"all done", true, true, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    GardenerRecord().m_WindowOpened = row.opened;
    GardenerRecord().m_SunDoorPieceTaken = row.taken;
    GardenerRecord().m_DiscPiecesGiven = row.given;
    // Each row hosts its own level built from the level file, so what shows can come only from the
    // record set above and not from the previous row's nodes.
    LevelHost<TWindmillCityGardenerLevel> host(kGardenerFile);
    ASSERT_NE(host.Level(), nullptr);
    TWindmillCityGardenerLevel& level = *host.Level();
    host.Enter();
    for (TBaseSceneNode* closed : {static_cast<TBaseSceneNode*>(level.m_LeftShutter),
                                   static_cast<TBaseSceneNode*>(level.m_RightShutter),
                                   static_cast<TBaseSceneNode*>(level.m_LeftBird),
                                   static_cast<TBaseSceneNode*>(level.m_RightBird), level.m_GreyWindowHotspot})
      EXPECT_EQ(Shown(closed), !row.opened);
    EXPECT_EQ(Shown(level.m_SunDoorPiece0), row.opened && !row.taken);
    EXPECT_EQ(Shown(level.m_ConstellationHotSpot), row.opened);
    EXPECT_EQ(Shown(level.m_Gardener), row.opened);
    EXPECT_EQ(level.m_Gardener->m_IsExecutingMouseEvents, row.opened);
    EXPECT_FLOAT_EQ(Alpha(level.m_Gardener), row.opened ? 1.0f : 0.0f);
    // Behind the closed window he waits transparent and at 0.95 of his size. The opening brings
    // both values to 1, and an entry with the window already open must set those end values
    // directly.
    EXPECT_FLOAT_EQ(level.m_Gardener->Transform()->Scale().m_X, row.opened ? 1.0f : 0.95f);
    // In the fresh row the gardener is hidden and yet his discs are expected to be shown.
    // Visibility here is a node's own flag, so the discs follow the given flag alone.
    EXPECT_EQ(Shown(level.m_Gardener->m_LeftDisc), !row.given);
    EXPECT_EQ(Shown(level.m_Gardener->m_RightDisc), !row.given);
    host.Exit();
  }
}

TEST_F(WindmillCityWorld, TheSmallDiscPieceIsPickedUpOnceAndTheConstellationHints) {
  GardenerRecord().m_WindowOpened = true;
  Enter("GARDENER");
  TWindmillCityGardenerLevel& level = Current<TWindmillCityGardenerLevel>();
  ContentMouse::Click(400, 690);  // the constellation, off the piece
  ContentClock::Step(32);
  EXPECT_EQ(TipShown(), "TIP_Gardener_Constellation");
  ContentMouse::Click(481, 643);
  ContentClock::Step(32);
  // This is disc 0 of the door, the one that the sample pile on the door's screen does not supply.
  EXPECT_TRUE(Has("TOOL_WCSUNMOONDOOR_DISC0"));
  EXPECT_TRUE(GardenerRecord().m_SunDoorPieceTaken);
  EXPECT_TRUE(TaskStepDone("TASK_THREEDISCS_WINDMILL", "PICK_UP_SMALL_DISC"));
  EXPECT_FALSE(Shown(level.m_SunDoorPiece0));
}

// ---- the sun and moon door --------------------------------------------------------------

TEST_F(WindmillCityWorld, TheBrokenSunSnapsOnlyWithinSevenDegrees) {
  struct Row {
    float rotation;
    bool snaps;
  };
  // The misses come first because a snap ends the stage: it is recorded and the sun stops taking
  // the mouse. 7.5 and -8 test the limit from both sides, and 6.9 is just inside it.
  const std::vector<Row> rows = {{7.5f, false}, {-8.0f, false}, {6.9f, true}};
  Enter("SUNMOONDOOR");
  TWCSunMoonDoorLevel& door = Current<TWCSunMoonDoorLevel>();
  TWCSunMoonDoorSun* sun = door.m_Moon->m_Sun;
  EXPECT_FLOAT_EQ(sun->Transform()->Rotation(), -164.0f);
  EXPECT_FLOAT_EQ(door.m_Moon->m_DiskSlots[0]->Transform()->Rotation(), 13.0f) << "733 held as 13";
  EXPECT_GE(SoundPlayNumber("SFX_SunRotate"), 0) << "the turning sound runs muted";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rotation);
    sun->Transform()->SetRotation(row.rotation);
    // One frame lets the world matrix follow the rotation just set, so that the click below still
    // hits the sun at its new angle.
    ContentClock::Step(16);
    int x = 0, y = 0;
    ScreenPoint(sun, TVec3(60, 0, 0), x, y);
    ContentMouse::Click(x, y);
    ContentClock::Step(16);
    EXPECT_EQ(DoorRecord().m_SunRotateFinished, row.snaps);
    EXPECT_NEAR(sun->Transform()->Rotation(), row.snaps ? 0.0f : row.rotation, 0.1f);
    EXPECT_EQ(sun->m_IsExecutingMouseEvents, !row.snaps);
    EXPECT_EQ(TaskStepDone("TASK_COMPLETE_WINDMILL_DOOR", "POSITION_SUN_DIAL"), row.snaps);
    // Setting the sun is what brings the slots out. Until then they are hidden and have no glint,
    // so no disc can be placed early.
    for (int id = 0; id < 3; ++id) {
      EXPECT_EQ(Shown(door.m_Moon->m_DiskSlots[id]), row.snaps) << id;
      EXPECT_EQ(DiscGlint(id), row.snaps) << id;
    }
    EXPECT_FLOAT_EQ(door.m_Moon->Transform()->Rotation(), 0.0f) << "the click on the sun is not the moon's";
  }
  // Leaving takes the glints away; coming back brings those of the empty slots.
  door.OnScreenExit();
  EXPECT_FALSE(DiscGlint(0));
  // The record is changed while the screen is left. The entry builds its glints from the record,
  // so slot 1 gets none while 0 and 2 get theirs back.
  DoorRecord().SetDiscPiecePlaced(1, true);
  door.OnScreenEnter();
  EXPECT_TRUE(DiscGlint(0));
  EXPECT_FALSE(DiscGlint(1));
  EXPECT_TRUE(DiscGlint(2));
}

TEST_F(WindmillCityWorld, ASlotTakesItsOwnDiscOrTheDebugItem) {
  DoorRecord().m_SunRotateFinished = true;
  Enter("SUNMOONDOOR");
  TWCSunMoonDoorLevel& door = Current<TWCSunMoonDoorLevel>();
  TWCSunMoonDoorDiscPiece* slot = door.m_Moon->m_DiskSlots[0];
  for (const TItemUse& use : ItemUseTable("TOOL_WCSUNMOONDOOR_DISC0", "TOOL_WCSUNMOONDOOR_DISC1")) {
    SCOPED_TRACE(use.name);
    DoorRecord().SetDiscPiecePlaced(0, false);
    // An accepted item leaves the slot opaque with cursor 14. Both are put back by hand for the
    // next row, together with the record and the task list; leaving and entering then restores the
    // glint.
    slot->Transform()->m_Alpha = 0.0f;
    slot->m_CursorID = 13;
    Profile().m_TaskList->Reset();
    door.OnScreenExit();
    door.OnScreenEnter();
    ASSERT_TRUE(DiscGlint(0));
    const int32_t placeSound = SoundPlayNumber("SFX_PlaceDiscSmall");
    if (!use.held.empty()) Hold(use.held);
    ClickPicture(slot);
    ContentClock::Step(32);
    EXPECT_EQ(DoorRecord().GetDiscPiecePlaced(0), use.accepted);
    EXPECT_FLOAT_EQ(Alpha(slot), use.accepted ? 1.0f : 0.0f);
    EXPECT_EQ(slot->m_CursorID, use.accepted ? 14 : 13);
    EXPECT_EQ(DiscGlint(0), !use.accepted);
    EXPECT_EQ(TaskStepDone("TASK_COMPLETE_WINDMILL_DOOR", "PLACE_SMALL_DISC"), use.accepted);
    EXPECT_EQ(SoundPlayNumber("SFX_PlaceDiscSmall") > placeSound, use.accepted);
    EXPECT_EQ(CursorItem(), "");
    if (use.name == std::string("tool")) {
      EXPECT_FALSE(Has(use.held)) << "used up";
    }
    if (use.name == std::string("none")) {
      EXPECT_EQ(TipShown(), "TIP_WCSUNMOONDOOR_NEED_DISC");
    }
    if (use.name == std::string("other")) {
      EXPECT_EQ(TipShown(), "TIP_WCSUNMOONDOOR_DISC_WRONG_TOOL");
      EXPECT_TRUE(Has(use.held)) << "back in the inventory";
    }
    // The gauge waits for all three discs. Were it to start at the first one, the puzzle could be
    // skipped before its pieces were found.
    EXPECT_FALSE(door.m_SkipTimer->SaveState()->m_skipActive) << "one disc of three";
    Profile().m_InventoryManager->ClearInventory();
  }
  // The two others complete their steps with the sounds the content gives them.
  Hold("debug");
  ClickPicture(slot);
  Hold("TOOL_WCSUNMOONDOOR_DISC1");
  ClickPicture(door.m_Moon->m_DiskSlots[1]);
  Hold("TOOL_WCSUNMOONDOOR_DISC2");
  ClickPicture(door.m_Moon->m_DiskSlots[2]);
  ContentClock::Step(32);
  EXPECT_TRUE(TaskStepDone("TASK_COMPLETE_WINDMILL_DOOR", "PLACE_LARGE_DISC"));
  EXPECT_TRUE(TaskStepDone("TASK_COMPLETE_WINDMILL_DOOR", "PLACE_MEDIUM_DISC"));
  // A lower number means played earlier. Disc 1 went in before disc 2, so this ties the medium
  // sound to disc 1 and the large one to disc 2.
  EXPECT_LT(SoundPlayNumber("SFX_PlaceDiscMedium"), SoundPlayNumber("SFX_PlaceDiscLarge"));
  EXPECT_TRUE(door.m_SkipTimer->SaveState()->m_skipActive) << "the gauge charges from the last disc";
  EXPECT_TRUE(door.m_SmallMoon->m_IsExecutingMouseEvents);
}

TEST_F(WindmillCityWorld, TheMoonTurnsTheEmptySlotsBeforeAnyDiscAndTheyKeepTheirTurn) {
  Enter("SUNMOONDOOR");
  TWCSunMoonDoorLevel& door = Current<TWCSunMoonDoorLevel>();
  TWCSunMoonDoorMoon* moon = door.m_Moon;
  const float disc0 = moon->m_DiskSlots[0]->Transform()->Rotation();
  const float disc1 = moon->m_DiskSlots[1]->Transform()->Rotation();
  const float disc2 = moon->m_DiskSlots[2]->Transform()->Rotation();
  TurnMoon(moon, [moon] { return Wrapped(moon->Transform()->Rotation() - 10.0f); }, 1.0f);
  // The drag stops anywhere within a degree of its target, so the discs are compared with the turn
  // really made. For exactly 10 degrees disc 0 would gain 47 and disc 1 would gain 15, while disc
  // 2 has no part in it.
  const float turned = moon->Transform()->Rotation();
  ASSERT_NEAR(turned, 10.0f, 1.5f);
  EXPECT_NEAR(Wrapped(moon->m_DiskSlots[0]->Transform()->Rotation() - disc0), Wrapped(4.7f * turned), 0.5f);
  EXPECT_NEAR(Wrapped(moon->m_DiskSlots[1]->Transform()->Rotation() - disc1), 1.5f * turned, 0.2f);
  EXPECT_FLOAT_EQ(moon->m_DiskSlots[2]->Transform()->Rotation(), disc2);
  const float kept = moon->m_DiskSlots[1]->Transform()->Rotation();
  DoorRecord().m_SunRotateFinished = true;
  Hold("TOOL_WCSUNMOONDOOR_DISC1");
  // The record flag was set in the middle of a visit, so the moon's handler is called here to
  // bring out the slots for the click that follows.
  moon->OnSunRotated();
  ContentClock::Step(16);
  ClickPicture(moon->m_DiskSlots[1]);
  EXPECT_TRUE(DoorRecord().GetDiscPiecePlaced(1));
  // Placing a disc does not reset its slot's angle. The turns made before any disc was in still
  // count towards solving the puzzle.
  EXPECT_FLOAT_EQ(moon->m_DiskSlots[1]->Transform()->Rotation(), kept);
}

TEST_F(WindmillCityWorld, TheMoonPointingAtTheSmallMoonLightsDiscTwoAndFreesDiscOne) {
  DoorRecord().m_SunRotateFinished = true;
  for (int id = 0; id < 3; ++id) DoorRecord().SetDiscPiecePlaced(id, true);
  Enter("SUNMOONDOOR");
  TWCSunMoonDoorLevel& door = Current<TWCSunMoonDoorLevel>();
  TWCSunMoonDoorMoon* moon = door.m_Moon;
  TWCSunMoonDoorDiscPiece* disc1 = moon->m_DiskSlots[1];
  TWCSunMoonDoorDiscPiece* disc2 = moon->m_DiskSlots[2];
  EXPECT_FLOAT_EQ(door.GetSmallMoonRotation(), 65.0f);
  for (bool pointed : {true, false}) {
    SCOPED_TRACE(pointed ? "pointed" : "not pointed");
    // The arrow (the moon's rotation + 90) on the small moon's bar, or well off it.
    moon->Transform()->SetRotation(pointed ? -23.0f : 40.0f);
    // The arrow stands at -23 + 90 = 67 degrees in the first pass, 2 from the small moon's 65, and
    // at 130 in the second. A frame is needed before the click so that the press is aimed by the
    // new matrix.
    ContentClock::Step(16);
    ClickMoon(moon);
    // The pointing is judged on the click's release, and the glow then takes about a second to
    // change. Reading its alpha earlier would catch a value on the way.
    ContentClock::Step(1100);
    EXPECT_EQ(moon->m_MoonPointedAtMoon, pointed);
    EXPECT_TRUE(Shown(disc2->m_Glow));
    EXPECT_FLOAT_EQ(Alpha(disc2->m_Glow), pointed ? -1.0f : 0.0f);
    const float before1 = disc1->Transform()->Rotation();
    const float before2 = disc2->Transform()->Rotation();
    TurnDisc(disc2, [disc2, before2] { return Wrapped(disc2->Transform()->Rotation() - before2 - 20.0f); }, 1.0f);
    const float turned = Wrapped(disc2->Transform()->Rotation() - before2);
    ASSERT_NEAR(turned, 20.0f, 1.5f);
    // For a 20 degree turn of disc 2, disc 1 should follow by 12 when the moon points elsewhere
    // and stay still when it points at the small moon. This is what lets a player set disc 2
    // without spoiling disc 1.
    EXPECT_NEAR(Wrapped(disc1->Transform()->Rotation() - before1), pointed ? 0.0f : 0.6f * turned, 0.05f);
  }
  EXPECT_FALSE(DoorRecord().m_AllDiscPiecesRotated);
}

TEST_F(WindmillCityWorld, TheDiscsAreJudgedOnReleaseOnly) {
  DoorRecord().m_SunRotateFinished = true;
  for (int id = 0; id < 3; ++id) DoorRecord().SetDiscPiecePlaced(id, true);
  Enter("SUNMOONDOOR");
  TWCSunMoonDoorLevel& door = Current<TWCSunMoonDoorLevel>();
  TWCSunMoonDoorMoon* moon = door.m_Moon;
  // Discs 0 and 1 start near enough to upright to be accepted, so disc 2 alone stands between this
  // state and a solved puzzle.
  moon->m_DiskSlots[0]->Transform()->SetRotation(-2.0f);
  moon->m_DiskSlots[1]->Transform()->SetRotation(2.5f);
  moon->m_DiskSlots[2]->Transform()->SetRotation(40.0f);
  ContentClock::Step(16);
  // Turning disc 2 through upright and on without letting go solves nothing.
  TWCSunMoonDoorDiscPiece* disc2 = moon->m_DiskSlots[2];
  bool passedUpright = false;
  TurnDisc(disc2, [disc2, &passedUpright] {
    const float r = disc2->Transform()->Rotation();
    if (std::fabs(r) < 3.0f) passedUpright = true;
    // The error changes its target midway. Until disc 2 comes within 3 degrees of upright it is
    // steered to 0, and from then on to -20, so the drag passes through the solved position and
    // ends well off it with the button still held.
    return passedUpright ? r + 20.0f : r;
  }, 1.0f);
  EXPECT_TRUE(passedUpright);
  EXPECT_FALSE(DoorRecord().m_AllDiscPiecesRotated);
  // Disc 2 moved disc 1 on the way; put both right and let go.
  moon->m_DiskSlots[1]->Transform()->SetRotation(1.0f);
  TurnDisc(disc2, [disc2] { return disc2->Transform()->Rotation(); }, 1.0f);
  // Bringing disc 2 back from about -20 turns disc 1 by some 12 degrees, so that release may fail.
  // In that case disc 1 is set right by hand, and a plain click on disc 0 gives the release that
  // judges them all.
  if (!DoorRecord().m_AllDiscPiecesRotated) {
    moon->m_DiskSlots[1]->Transform()->SetRotation(1.0f);
    ClickPicture(moon->m_DiskSlots[0]);
  }
  ASSERT_TRUE(DoorRecord().m_AllDiscPiecesRotated);
  EXPECT_TRUE(TaskStepDone("TASK_COMPLETE_WINDMILL_DOOR", "ORIENT_DISCS"));
  EXPECT_GE(SoundPlayNumber("SFX_ArrowGlow"), 0);
  EXPECT_FALSE(door.m_SmallMoon->m_IsExecutingMouseEvents);
  for (TWCSunMoonDoorDiscPiece* disc : moon->m_DiskSlots) {
    // The discs were accepted a degree or so off and are then set to exactly 0, so a solved door
    // looks the same however closely it was turned.
    EXPECT_FLOAT_EQ(disc->Transform()->Rotation(), 0.0f);
    EXPECT_FALSE(disc->m_IsExecutingMouseEvents);
  }
  // Piece 0 paces the ending: glows lit (1 s), pieces faded (1 s), then the arrows pulse.
  ContentClock::Step(1100);
  EXPECT_FALSE(Shown(moon->m_Holes));
  EXPECT_TRUE(Shown(moon->m_Sun->m_SunFullRoot));
  EXPECT_FALSE(Shown(moon->m_Sun->m_SunBroken));
  EXPECT_FALSE(moon->m_Sun->m_IsExecutingMouseEvents);
  // The sun takes no mouse while the glows and the fade run, one second each. It becomes usable
  // with the arrows' pulse, so a test or player who grabs it sooner gets nothing.
  ContentClock::Step(1100);
  EXPECT_FLOAT_EQ(Alpha(moon->m_DiskSlots[0]), 0.0f);
  EXPECT_TRUE(moon->m_Sun->m_IsExecutingMouseEvents);
  EXPECT_TRUE(moon->m_ArrowGlowPulsateAnim->IsRunning());
  EXPECT_TRUE(moon->m_Sun->m_ArrowGlowPulsateAnim->IsRunning());
}

// A door whose discs are solved, entered, with the sun and the moon set by hand before each
// release of the moon.
class SunMoonDoorStageFour : public WindmillCityWorld {
 protected:
  void SetUp() override {
    // The base has to set up the world before the record can be reached, and the record has to be
    // filled before Enter reads it. The gauge is marked as charging so that a later test can see
    // it stop.
    WindmillCityWorld::SetUp();
    DoorRecord().m_SunRotateFinished = true;
    for (int id = 0; id < 3; ++id) DoorRecord().SetDiscPiecePlaced(id, true);
    DoorRecord().m_AllDiscPiecesRotated = true;
    DoorRecord().m_SkipTimerSaveState->m_skipActive = true;
    Enter("SUNMOONDOOR");
    door_ = &Current<TWCSunMoonDoorLevel>();
  }
  // Releases the moon at the rotation with the sun at its own; true when something lit.
  void ReleaseAt(float moonRotation, float sunRotation = 90.0f) {
    door_->m_Moon->Transform()->SetRotation(moonRotation);
    door_->m_Moon->m_Sun->Transform()->SetRotation(sunRotation);
    // The frame updates the matrices for the click, and the 1100 ms after it let a constellation
    // finish its fade of about a second before its alpha is read.
    ContentClock::Step(16);
    ClickMoon(door_->m_Moon);
    ContentClock::Step(1100);
  }
  std::vector<bool> Lit() const {
    std::vector<bool> lit;
    // Constellations are lit additively, from 0 when dark to -1 when full. Half way is the
    // dividing line, so a fade not quite finished is still read correctly.
    for (TSceneNode* c : door_->m_Constellations) lit.push_back(c->Transform()->Alpha() < -0.5f);
    return lit;
  }
  TWCSunMoonDoorLevel* door_ = nullptr;
};

TEST_F(SunMoonDoorStageFour, TheArrowHitsTheConstellationsInOrderOnly) {
  using L = std::vector<bool>;
  struct Row {
    const char* name;
    std::vector<std::pair<float, float>> releases;  // moon, sun
    L lit;
    int32_t index;
  };
  // The moon's marks are 0 for the bird and 170 for the rabbit, with the sun at 90. The sun may be
  // 14 degrees off, as 104 is, but not 15, as 75 is. The index names the constellation due next,
  // and a release that misses it darkens everything and starts again from 0, even when it repeats
  // one already lit.
  const std::vector<Row> rows = {
      {"bird", {{0, 90}}, {true, false, false}, 1},
      {"sun 15 off resets", {{0, 90}, {170, 75}}, {false, false, false}, 0},
      {"sun 14 off counts", {{0, 104}}, {true, false, false}, 1},
      {"rabbit first never lights", {{170, 90}}, {false, false, false}, 0},
      {"bird then rabbit", {{0, 90}, {170, 90}}, {true, true, false}, 2},
      {"rabbit at -170 misses", {{0, 90}, {-170, 90}}, {false, false, false}, 0},
      {"bird twice misses", {{0, 90}, {0, 90}}, {false, false, false}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    door_->m_CurrentConstellationIndex = 0;
    // The index and the lights are separate state, so both are reset between rows. The wait lets
    // the fade-out end; otherwise a constellation from the last row could still be read as lit.
    door_->FadeOutAllConstellations();
    ContentClock::Step(600);
    for (const auto& [moon, sun] : row.releases) ReleaseAt(moon, sun);
    EXPECT_EQ(Lit(), row.lit);
    EXPECT_EQ(door_->m_CurrentConstellationIndex, row.index);
    EXPECT_FALSE(DoorRecord().m_ConstellationPuzzleFinished);
  }
  // Off the mark the arrows pulse; on it they are lit.
  ReleaseAt(0, 30);
  EXPECT_TRUE(door_->m_Moon->m_ArrowGlowPulsateAnim->IsRunning());
  // The miss just before left the order at its start, so the bird is due again and this release
  // hits it.
  ReleaseAt(0, 90);
  EXPECT_FALSE(door_->m_Moon->m_ArrowGlowPulsateAnim->IsRunning());
  EXPECT_FLOAT_EQ(Alpha(door_->m_Moon->m_ArrowGlow), -1.0f);
  EXPECT_TRUE(TaskStepDone("TASK_COMPLETE_WINDMILL_DOOR", "ORIENT_ARROWS"));
}

TEST_F(SunMoonDoorStageFour, TheLastConstellationOpensTheSunAndTheDragonWaitsForIt) {
  ReleaseAt(0);
  ReleaseAt(170);
  ReleaseAt(90);
  EXPECT_EQ(Lit(), std::vector<bool>({true, true, true}));
  EXPECT_TRUE(DoorRecord().m_ConstellationPuzzleFinished);
  EXPECT_TRUE(TaskStepDone("TASK_COMPLETE_WINDMILL_DOOR", "POINT_ARROWS_AT_CONSTELLATIONS"));
  // The fixture entered with the gauge charging, so finding it off shows that finishing the puzzle
  // stopped it.
  EXPECT_FALSE(DoorRecord().m_SkipTimerSaveState->m_skipActive) << "the gauge stops";
  EXPECT_FALSE(door_->m_Moon->m_IsExecutingMouseEvents);
  TInventoryItemSceneNode* dragon = door_->m_Moon->m_Dragon;
  EXPECT_TRUE(Shown(dragon));
  // The glow path (1 s fade, 1 s wait, 1 s fade) and the 2 s opening come first; the moon
  // turns back to 0 meanwhile.
  for (int elapsed : {1000, 4000}) {
    SCOPED_TRACE(elapsed);
    // The last release has already used 1100 ms, so the two clicks fall about 1.5 and 4.5 seconds
    // after it. Both lie inside the five seconds of glow and opening, when the dragon can be seen
    // but not yet taken. The 1500 ms after the loop go past the end.
    ContentClock::Step(elapsed == 1000 ? 400 : 3000);
    ClickPicture(dragon);
    ContentClock::Step(16);
    EXPECT_FALSE(Has("TOOL_WCDragon"));
    EXPECT_TRUE(Shown(dragon));
  }
  ContentClock::Step(1500);
  EXPECT_NEAR(door_->m_Moon->Transform()->Rotation(), 0.0f, 0.01f);
  EXPECT_NEAR(door_->m_Moon->m_Sun->m_SunFullRoot->Transform()->Rotation(), 145.0f, 0.01f);
  for (TSceneNode* star : door_->m_StarGlows) EXPECT_FLOAT_EQ(Alpha(star), -1.0f);
  ClickPicture(dragon);
  ContentClock::Step(16);
  EXPECT_TRUE(Has("TOOL_WCDragon"));
  EXPECT_FALSE(Shown(dragon));
  EXPECT_TRUE(DoorRecord().m_DragonPiecePickedUp);
  EXPECT_EQ(GlobalValue("gDragonPickedUp"), 1.0f);
  EXPECT_TRUE(TaskStepDone("TASK_SUNDIAL_PIECES_FOUND", "PICK_UP_DRAGON_PIECE"));
}

TEST_F(WindmillCityWorld, TheGaugeChargesFromTheLastDiscAndSkippingFinishesTheDoor) {
  DoorRecord().m_SunRotateFinished = true;
  Enter("SUNMOONDOOR");
  TWCSunMoonDoorLevel& door = Current<TWCSunMoonDoorLevel>();
  ContentClock::Step(5000);
  // The screen has been open for five seconds with the sun done, so the charge depends on the
  // discs and not on time spent here.
  EXPECT_FLOAT_EQ(DoorRecord().m_SkipTimerSaveState->m_currSkipTime, 0.0f) << "no charge before the discs";
  for (int id = 0; id < 3; ++id) {
    Hold("debug");
    ClickPicture(door.m_Moon->m_DiskSlots[id]);
  }
  ASSERT_TRUE(DoorRecord().GetAreAllDiscPiecesPlaced());
  // 61 seconds is one more than the 60000 ms checked next. Coarse steps of 100 ms keep the number
  // of frames down.
  ContentClock::Step(61000, 100);
  EXPECT_GE(DoorRecord().m_SkipTimerSaveState->m_currSkipTime, 60000.0f);
  ClickPicture(door.m_SkipTimer->m_skipButton);
  ContentClock::Step(32);
  EXPECT_EQ(SkipsUsed(), 1);
  // Skipping completes the steps still open, not just the last one, and sets both record flags. A
  // task step left behind here would never be done, since the puzzle cannot be played afterwards.
  for (const char* step : {"ORIENT_DISCS", "ORIENT_ARROWS", "POINT_ARROWS_AT_CONSTELLATIONS"})
    EXPECT_TRUE(TaskStepDone("TASK_COMPLETE_WINDMILL_DOOR", step)) << step;
  EXPECT_TRUE(DoorRecord().m_AllDiscPiecesRotated);
  EXPECT_TRUE(DoorRecord().m_ConstellationPuzzleFinished);
  EXPECT_FALSE(door.m_SmallMoon->m_IsExecutingMouseEvents);
  for (TWCSunMoonDoorDiscPiece* disc : door.m_Moon->m_DiskSlots) EXPECT_FALSE(Shown(disc));
  EXPECT_FALSE(Shown(door.m_Moon->m_Holes));
  EXPECT_TRUE(Shown(door.m_Moon->m_Sun->m_SunFullRoot));
  EXPECT_FALSE(Shown(door.m_Moon->m_Sun->m_SunBroken));
  // The skip still plays the sun's opening, so the dragon becomes clickable only after it and is
  // not handed over by the skip itself.
  ContentClock::Step(6000);
  EXPECT_NEAR(door.m_Moon->m_Sun->m_SunFullRoot->Transform()->Rotation(), 145.0f, 0.01f) << "the sun opened";
  EXPECT_TRUE(door.m_Moon->m_Dragon->m_IsExecutingMouseEvents);
}

TEST_F(WindmillCityWorld, TheDoorRestoresItsRecordOnTheLoadingThreadWithoutEffects) {
  struct Row {
    const char* name;
    const char* bytes;
    bool piecesShown;     // slots 0..2 shown (sun done, not yet solved)
    bool smallMoonMouse;  // all placed, not yet solved
    bool moonMouse;
    bool sunMouse;
    bool sunWhole;
    bool sunOpen;
    bool dragonShown;
    bool dragonMouse;
  };
  // Each row adds the next finished stage to the one before, so the table walks through the door's
  // whole life. In the last two rows the sun is already open at 145 degrees, and the final one
  // differs by the dragon being hidden once taken.
  const std::vector<Row> rows = {
      {"fresh", "00 00 00 00 00 00 00 00 00 00 00 00 60 6A 47 00", false, false, true, true, false, false, false, false},
      {"sun", "01 00 00 00 00 00 00 00 00 00 00 00 60 6A 47 00", true, false, true, false, false, false, false, false},
      {"discs", "01 01 01 01 00 00 00 00 00 00 00 00 60 6A 47 01", true, true, true, false, false, false, false, false},
      {"solved", "01 01 01 01 01 00 00 00 00 00 00 00 60 6A 47 01", false, true, true, true, true, false, false, false},
      {"finished", "01 01 01 01 01 01 00 00 00 00 00 00 60 6A 47 00", false, true, false, false, true, true, true, true},
      {"dragon taken", "01 01 01 01 01 01 01 00 00 00 00 00 60 6A 47 00", false, true, false, false, true, true, false,
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The bytes are read straight into the profile's record before the level is built, because
    // building already restores the nodes from it.
    ASSERT_EQ(FromBytes(DoorRecord(), HexBytes(row.bytes)), 16);
    // The sounds played so far are counted first, since earlier rows have played some on entering.
    // Building must add none; sounds, glints and the pulse belong to the entry.
    const int32_t sounds = static_cast<int32_t>(SoundsInPlayOrder().size());
    LevelHost<TWCSunMoonDoorLevel> host(kDoorFile);
    ASSERT_NE(host.Level(), nullptr);
    TWCSunMoonDoorLevel& door = *host.Level();
    TWCSunMoonDoorMoon* moon = door.m_Moon;
    EXPECT_EQ(static_cast<int32_t>(SoundsInPlayOrder().size()), sounds) << "building plays nothing";
    for (int id = 0; id < 3; ++id) EXPECT_FALSE(DiscGlint(id)) << "building adds no glint";
    EXPECT_FALSE(moon->m_ArrowGlowPulsateAnim->IsRunning()) << "the pulse waits for the entry";
    for (TWCSunMoonDoorDiscPiece* disc : moon->m_DiskSlots) EXPECT_EQ(Shown(disc), row.piecesShown) << disc->m_ID;
    // Among these rows only "discs" meets both conditions. In the "sun" row the slots are shown
    // but still empty, so their alpha is not checked as full.
    if (DoorRecord().GetAreAllDiscPiecesPlaced() && !DoorRecord().m_AllDiscPiecesRotated) {
      for (TWCSunMoonDoorDiscPiece* disc : moon->m_DiskSlots) EXPECT_FLOAT_EQ(Alpha(disc), 1.0f);
    }
    EXPECT_EQ(Shown(moon->m_Holes), !DoorRecord().m_AllDiscPiecesRotated);
    EXPECT_EQ(door.m_SmallMoon->m_IsExecutingMouseEvents, row.smallMoonMouse);
    EXPECT_EQ(moon->m_IsExecutingMouseEvents, row.moonMouse);
    EXPECT_EQ(moon->m_Sun->m_IsExecutingMouseEvents, row.sunMouse);
    EXPECT_EQ(Shown(moon->m_Sun->m_SunFullRoot), row.sunWhole);
    EXPECT_EQ(Shown(moon->m_Sun->m_SunBroken), !row.sunWhole);
    EXPECT_FLOAT_EQ(moon->m_Sun->m_SunFullRoot->Transform()->Rotation(), row.sunOpen ? 145.0f : 0.0f);
    EXPECT_FLOAT_EQ(moon->m_Sun->Transform()->Rotation(), DoorRecord().m_SunRotateFinished ? 0.0f : -164.0f);
    EXPECT_EQ(Shown(moon->m_Dragon), row.dragonShown);
    EXPECT_EQ(moon->m_Dragon->m_IsExecutingMouseEvents, row.dragonMouse);
    // Lit constellations are not saved. Even a finished door is rebuilt with them dark and the
    // order at its start; only the finished flag survives.
    for (TSceneNode* c : door.m_Constellations) EXPECT_FLOAT_EQ(Alpha(c), 0.0f) << "constellations start dark";
    EXPECT_EQ(door.m_CurrentConstellationIndex, 0);
    // The gauge counts in the record's own part, so its charge is saved with the door without
    // being copied back.
    EXPECT_EQ(door.m_SkipTimer->SaveState(), DoorRecord().m_SkipTimerSaveState.get());
    host.Enter();
    ContentClock::Step(16);
    // The pulse invites the player to turn the arrows, so it runs in the "solved" row alone:
    // before that the discs are in the way, and afterwards nothing is left to point at.
    EXPECT_EQ(moon->m_ArrowGlowPulsateAnim->IsRunning(),
              DoorRecord().m_AllDiscPiecesRotated && !DoorRecord().m_ConstellationPuzzleFinished);
    for (int id = 0; id < 3; ++id)
      EXPECT_EQ(DiscGlint(id), DoorRecord().m_SunRotateFinished && !DoorRecord().GetDiscPiecePlaced(id)) << id;
    host.Exit();
    for (int id = 0; id < 3; ++id) EXPECT_FALSE(DiscGlint(id));
  }
}

// ---- play-through -----------------------------------------------------------------------

TEST_F(WindmillCityWorld, PlayThroughTheSmallDiscTheDoorsDiscsAndTheDragon) {
  GardenerRecord().m_WindowOpened = true;
  Enter("GARDENER");
  ContentMouse::Click(481, 643);
  ContentClock::Step(1500);
  ASSERT_TRUE(Has("TOOL_WCSUNMOONDOOR_DISC0"));

  Enter("SUNMOONDOOR");
  TWCSunMoonDoorLevel& door = Current<TWCSunMoonDoorLevel>();
  TWCSunMoonDoorMoon* moon = door.m_Moon;
  ContentMouse::Click(60, 700);  // the sample's pile of discs
  ContentClock::Step(1500);
  ASSERT_TRUE(Has("TOOL_WCSUNMOONDOOR_DISC1"));
  ASSERT_TRUE(Has("TOOL_WCSUNMOONDOOR_DISC2"));

  // Stage 1: the sun turned to its place.
  TurnSun(moon->m_Sun, [moon] { return moon->m_Sun->Transform()->Rotation(); }, 5.0f);
  ASSERT_TRUE(DoorRecord().m_SunRotateFinished);
  // Stage 2: each disc from the inventory onto its slot.
  for (int id = 0; id < 3; ++id) {
    // The discs were collected on the way, so they are only moved to the cursor here and not added
    // again.
    Profile().m_InventoryManager->SetItemOnCursor("TOOL_WCSUNMOONDOOR_DISC" + std::to_string(id), false);
    ClickPicture(moon->m_DiskSlots[id]);
  }
  ContentClock::Step(32);
  ASSERT_TRUE(DoorRecord().GetAreAllDiscPiecesPlaced());
  // Stage 3: disc 2 upright, the moon until disc 1 is, disc 0 upright; again until solved.
  auto rotation = [moon](int id) { return moon->m_DiskSlots[id]->Transform()->Rotation(); };
  // The order follows the couplings. Disc 2 goes first because no later step turns it, though its
  // own drag moves disc 1. The moon then corrects disc 1 but also swings disc 0 by 4.7 times its
  // turn. Disc 0 comes last and disturbs disc 1 by only 0.2 per degree: 50 degrees shift it by 10.
  // That rest is why several rounds may be needed, each leaving a smaller one.
  for (int round = 0; round < 8 && !DoorRecord().m_AllDiscPiecesRotated; ++round) {
    TurnDisc(moon->m_DiskSlots[2], [&] { return rotation(2); }, 0.8f);
    // Solved discs stop taking the mouse, so a further drag would run its full 400 frames without
    // effect.
    if (DoorRecord().m_AllDiscPiecesRotated) break;
    // The moon turns disc 1 by 1.5 times its own turn.
    const float target = moon->Transform()->Rotation() - rotation(1) / 1.5f;
    TurnMoon(moon, [&] { return Wrapped(moon->Transform()->Rotation() - target); }, 0.4f);
    if (DoorRecord().m_AllDiscPiecesRotated) break;
    TurnDisc(moon->m_DiskSlots[0], [&] { return rotation(0); }, 0.8f);
  }
  ASSERT_TRUE(DoorRecord().m_AllDiscPiecesRotated);
  // This covers the glow and the fade, a second each, before the sun takes the mouse again.
  ContentClock::Step(2200);
  ASSERT_TRUE(moon->m_Sun->m_IsExecutingMouseEvents);
  // Stage 4: the sun's arrow to its mark, then the moon's to the bird, the rabbit, the snail.
  TurnSun(moon->m_Sun, [moon] { return moon->m_Sun->Transform()->Rotation() - 90.0f; }, 5.0f);
  // Each drag lets go only at its mark, so the marks passed on the way are never judged and cannot
  // reset the order.
  for (float target : {0.0f, 170.0f, 90.0f})
    TurnMoon(moon, [moon, target] { return Wrapped(moon->Transform()->Rotation() - target); }, 5.0f);
  ASSERT_TRUE(DoorRecord().m_ConstellationPuzzleFinished);
  // The glow and the opening take five seconds together; a click on the dragon before that would
  // be ignored.
  ContentClock::Step(5500);
  ClickPicture(moon->m_Dragon);
  ContentClock::Step(32);
  EXPECT_TRUE(Has("TOOL_WCDragon"));
  EXPECT_EQ(GlobalValue("gDragonPickedUp"), 1.0f);
}

}  // namespace
}  // namespace content_test
