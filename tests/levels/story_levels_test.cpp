// The room, kite boy, book bridge and library alley levels, and the pick-up item node,
// driven in a small real world: the screen sets are entered as LAUNCH_LEVEL enters them,
// frames are stepped, the mouse moves and clicks through the real handler, and the
// videos are real clips.
#include <cmath>

#include "content/content_world.h"
#include "content/record_table.h"
#include "levels/inventory_item_scene_node.h"
#include "levels/story_levels.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/mouse_anims.h"
#include "scene/transform.h"
#include "script/api/item_state_api.h"
#include "services/item_flights.h"
#include "services/sound_wrp.h"
#include "services/video.h"
#include "services/video_scene_node.h"

using namespace content_test;

namespace {

// This clip has to stay first in the constructor's videos list, because StoryWorldWithoutBuildClip
// drops the first entry to make it missing.
const char* const kBuildClip = "data/Videos/BookBridge_enter_x264.mp4";
const char* const kBridgeLoopClip = "data/Videos/BookBridge_loop_x264.mp4";
const char* const kSmokeInClip = "data/Videos/c2_BlockingSmokeEntrance_x264.mp4";
const char* const kSmokeLoopClip = "data/Videos/c2_BlockingSmokeCycle_x264.mp4";
const char* const kSmokeOutClip = "data/Videos/c2_BlockingSmokeExit_x264.mp4";

// A null node counts as not playing, so an expectation on a missing node fails or passes like one
// on a stopped clip instead of crashing.
bool Playing(TVideoSceneNode* node) { return node != nullptr && node->Video()->IsPlaying(); }

// Steps frames until the clip has played out. Its reading thread runs in real time, so a
// loaded machine may need more frames than the clip's length: real time bounds the wait.
void PlayOut(TVideoSceneNode* node) {
  const auto start = std::chrono::steady_clock::now();
  // The body runs once before the first check, so even a clip that was not started gets a frame
  // and the closing 100 ms. AlleyEntryTable relies on this for its rows without a retreat.
  do {
    ContentClock::Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (Playing(node) && std::chrono::steady_clock::now() - start < std::chrono::seconds(20));
  ContentClock::Step(100);
}

class StoryWorld : public ContentWorld {
 protected:
  // withStoryArt false leaves the levels' own pictures (pupil, kite string) missing.
  explicit StoryWorld(bool withStoryArt = true) {
    art.Declare("data/Art/levels/story.jpg", 1024, 768);
    art.Declare("data/Art/levels/marker.png", 32, 32);
    // The size matters to the pick-up test: half of 40 by 20 is the anchor (20, 10) it expects.
    art.Declare("data/Art/items/kite.png", 40, 20);
    art.Declare("data/Art/items/book.png", 40, 20);
    if (withStoryArt) art.Manifest("story_levels");
    sounds = {"SFX_EyeTrack",     "SFX_BridgeAppear", "SFX_BookFloating", "SFX_ShadowAppear",
              "SFX_ShadowLoop",   "SFX_ShadowRecede", "SFX_ItemFound"};
    // These names also stand in the sounds list. A looping sound goes on until it is stopped, so
    // SoundPlaying can tell whether a level has stopped it on exit.
    loopingSounds = {"SFX_EyeTrack", "SFX_BookFloating", "SFX_ShadowLoop"};
    const std::string backdrop = "data\\Art\\levels\\story.jpg";
    const std::string marker = "data\\Art\\levels\\marker.png";
    // The lambda holds marker by reference, which is fine as long as it is used inside this
    // constructor and not stored.
    auto item = [&marker](const std::string& key, float x, float y, bool visible = true) {
      TContentItem i;
      i.key = key, i.picture = marker, i.width = 32, i.height = 32, i.x = x, i.y = y, i.visible = visible;
      return i;
    };
    // The passage has one extra path, "Active". The alley tests read the current path to tell an
    // open passage from a shut one, which stays on "still".
    TContentItem passage = item("TRANS_AlleyToBoy", 900, 300);
    passage.paths = {"Active"};
    // RavenAlley1 is declared invisible so that the alley test can see the end of the smoke's
    // entrance reveal it. AMB_Boy and AMB_Kite are the two ends of the kite string.
    screenSets = {
        {"UNDERGROUND1B", "data\\Underground1b.level", backdrop, {}, "MAP_ROOM", {"TOOL_Kite", "TOOL_Book"}},
        {"LIBRARYBOY", "data\\LibraryBoy.level", backdrop, {}, "BOY", {}},
        {"LIBRARYBASEMENT", "data\\LibraryBasement.level", backdrop, {}, "BOOK_BRIDGE", {}},
        {"LIBRARYALLEY",
         "data\\LibraryAlley.level",
         backdrop,
         {item("RavenAlley1", 100, 100, false), item("CRECT_SmokeBeast", 300, 400), passage,
          item("AMB_Boy", 512, 600), item("AMB_Kite", 512, 200)},
         "ALLEY",
         {}}};
    videos = {{kBuildClip, 8}, {kBridgeLoopClip, 8}, {kSmokeInClip, 8}, {kSmokeLoopClip, 8}, {kSmokeOutClip, 8}};
  }

  // Gives null when the current level is not a T, hence the ASSERT_NE after each use that goes on
  // to read the level.
  template <class T>
  T* Current() {
    return dynamic_cast<T*>(GameEngine->LevelSceneGraphManager()->GetCurrentLevel());
  }
  TSoundWrp* Sound(const std::string& name) { return GameEngine->SoundManager()->GetEvent(name); }
  // A sound that is not known to the sound manager counts as silent, so a misspelt name makes an
  // EXPECT_FALSE pass; check the name against the sounds list.
  bool SoundPlaying(const std::string& name) {
    TSoundWrp* sound = Sound(name);
    return sound != nullptr && sound->m_IsPlaying;
  }
};

}  // namespace

// ---- records --------------------------------------------------------------------------

TEST_F(StoryWorld, TheFlagRecordsWriteOneByteAFlagInOrder) {
  TLBookBridgeSaveState bridge;
  bridge.m_BridgeCreated = true;
  EXPECT_EQ(RecordBytes(bridge), HexBytes("01"));
  struct Row {
    bool entered, exitPlayed;
    const char* bytes;
  };
  // The first two rows set one flag each, "01 00" and "00 01", so two flags written or read in
  // swapped order cannot go unnoticed. Reading returns 2, one byte for each flag.
  for (const Row& row : {Row{true, false, "01 00"}, Row{false, true, "00 01"}, Row{true, true, "01 01"}}) {
    TLibraryAlleyLevelSaveState alley;
    alley.m_SmokeEntered = row.entered;
    alley.m_SmokeExitPlayed = row.exitPlayed;
    EXPECT_EQ(RecordBytes(alley), HexBytes(row.bytes)) << row.bytes;
    TLibraryAlleyLevelSaveState read;
    EXPECT_EQ(FromBytes(read, HexBytes(row.bytes)), 2);
    EXPECT_EQ(read.m_SmokeEntered, row.entered);
    EXPECT_EQ(read.m_SmokeExitPlayed, row.exitPlayed);
  }
  // These two records hold nothing to save, so their byte form is empty.
  TKiteBoySaveState boy;
  TDozidazisRoomLevelSaveState room;
  EXPECT_EQ(RecordBytes(boy), "");
  EXPECT_EQ(RecordBytes(room), "");
}

// ---- the pick-up item node ------------------------------------------------------------

TEST_F(StoryWorld, APickUpFliesFromThePicturesScreenCentreAndHidesTheNode) {
  Enter("UNDERGROUND1B");
  auto* room = Current<TDozidazisRoomLevel>();
  ASSERT_NE(room, nullptr);
  // A parent moved, turned a quarter and doubled: the picture's centre, 10 units right of
  // the parent's origin in its own space, is 20 pixels below (300, 200) on the screen.
  auto* parent = new TBaseSceneNode();
  parent->Transform()->Position() = TVec3(300, 200, 0);
  parent->Transform()->SetRotation(90);
  parent->Transform()->Scale() = TVec3(2, 2, 1);
  // Under it at the same screen point, an item that stays put.
  auto* below = new TInventoryItemSceneNode("TOOL_Book", "book", "data\\Art\\items\\book.png", true);
  below->Transform()->Position() = TVec3(300, 220, 0);
  // The book goes in at 40 and the kite's parent at 50, which puts the book beneath the kite for
  // the mouse: the first click at (300, 220) must take the kite and leave the book.
  room->AddNode(40, below, 1);
  room->AddNode(50, parent, 1);
  auto* kite = new TInventoryItemSceneNode("TOOL_Kite", "kite", "data\\Art\\items\\kite.png", true);
  // Traced to the screen, (10, 0) doubled is (20, 0), the quarter turn makes it (0, 20), and the
  // parent's (300, 200) added gives (300, 220), the point clicked below.
  kite->Transform()->Position() = TVec3(10, 0, 0);
  parent->AddChild(kite, true);
  EXPECT_EQ(kite->m_CursorID, 14);
  EXPECT_FLOAT_EQ(kite->Transform()->Anchor().m_X, 20.0f);
  EXPECT_FLOAT_EQ(kite->Transform()->Anchor().m_Y, 10.0f);
  // Without a hit box and none added: never pressed.
  auto* boxless = new TInventoryItemSceneNode("TOOL_Book", "book", "data\\Art\\items\\book.png", false);
  boxless->Transform()->Position() = TVec3(700, 500, 0);
  room->AddNode(50, boxless, 1);

  // The callback fills this in, because the order of the steps can be seen only while the press is
  // being handled; after the click everything has happened.
  struct Seen {
    bool called = false, held = false, hidden = false;
    TVec3 flightStart;
  } seen;
  kite->SetOnMouseLeftButtonPressCallBackFunction([&] {
    seen.called = true;
    const std::vector<std::string> items = Inventory();
    seen.held = std::find(items.begin(), items.end(), "TOOL_Kite") != items.end();
    seen.hidden = !kite->Transform()->Visible();
    // The flight is looked up while the callback runs, so its position is still the starting one.
    // A pick-up that began no flight gives null and leaves flightStart unset.
    if (TInventoryItemFoundAnimation* flight = GameEngine->ItemAnimationManager()->GetAnimatingItem("TOOL_Kite"))
      seen.flightStart = flight->Transform()->m_Position;
  });

  // This click comes first, while the inventory is still empty, so that anything it picked up
  // would show.
  ContentMouse::Click(700, 500);
  EXPECT_TRUE(Inventory().empty()) << "the node without a hit volume is never pressed";
  EXPECT_TRUE(boxless->Transform()->Visible());

  ContentMouse::Click(300, 220);
  ASSERT_TRUE(seen.called);
  EXPECT_TRUE(seen.held) << "the callback runs after the item was added";
  EXPECT_TRUE(seen.hidden) << "and after the node was hidden";
  // Both axes are compared as fractions of the screen. The tolerance of 1/1024 is one pixel across
  // and three quarters of a pixel down, as 768 / 1024 is 0.75.
  EXPECT_NEAR(seen.flightStart.m_X / 1024.0f, 300.0f / 1024.0f, 1.0f / 1024.0f);
  EXPECT_NEAR(seen.flightStart.m_Y / 768.0f, 220.0f / 768.0f, 1.0f / 1024.0f);
  EXPECT_FALSE(kite->Transform()->Visible());
  EXPECT_FALSE(kite->Transform()->Active());
  EXPECT_EQ(Inventory(), std::vector<std::string>{"TOOL_Kite"});
  EXPECT_GE(SoundPlayNumber("SFX_ItemFound"), 0);

  // The same spot again reaches the node below, not the hidden one.
  ContentMouse::Click(300, 220);
  // The whole list is compared, so a hidden kite that still took the click would fail the test,
  // either by being added twice or by keeping the book from being picked up.
  EXPECT_EQ(Inventory(), (std::vector<std::string>{"TOOL_Kite", "TOOL_Book"}));
  EXPECT_FALSE(below->Transform()->Visible());
}

TEST_F(StoryWorld, APickUpWhosePictureIsMissingHasNoHitBoxAndSaysWhichItem) {
  Enter("UNDERGROUND1B");
  // A hit box is asked for with true, as in the test above, but with no picture there is none; the
  // click on the node's own position must go through without a pick-up.
  auto* node = new TInventoryItemSceneNode("TOOL_Kite", "kite", "data\\Art\\items\\none.png", true);
  node->Transform()->Position() = TVec3(200, 200, 0);
  Current<TDozidazisRoomLevel>()->AddNode(50, node, 1);
  EXPECT_TRUE(Logged("Pick-up item TOOL_Kite"));
  ContentMouse::Click(200, 200);
  EXPECT_TRUE(Inventory().empty());
}

// ---- the kite boy ---------------------------------------------------------------------

TEST_F(StoryWorld, TheEyeSoundRisesOnMovementAndFallsAHundredMillisecondsAfterTheLast) {
  // The mouse is put in place before the screen is entered, so the level starts with a resting
  // mouse and the first movement is the test's own.
  ContentMouse::MoveTo(500, 400);
  Enter("LIBRARYBOY");
  auto* boy = Current<TKiteBoyLevel>();
  ASSERT_NE(boy, nullptr);
  // The sound runs from the entry on and movement changes its volume alone. Being in play
  // therefore says nothing about being heard, and the test checks both.
  ASSERT_TRUE(SoundPlaying("SFX_EyeTrack"));
  EXPECT_FLOAT_EQ(Sound("SFX_EyeTrack")->m_CurrentVolume, 0.0f) << "silent until the mouse moves";
  EXPECT_TRUE(boy->m_Root->Transform()->Visible());
  ContentClock::Step(100);
  EXPECT_FALSE(boy->m_isTracking);

  // One moving frame: the sound rises and stays up; no delay starts.
  ContentMouse::MoveTo(520, 400);
  EXPECT_TRUE(boy->m_isTracking);
  ContentClock::Step(400);
  EXPECT_TRUE(boy->m_isTracking);
  EXPECT_FALSE(boy->m_trackDelay->IsRunning());
  EXPECT_NEAR(Sound("SFX_EyeTrack")->m_CurrentVolume, 1.0f, 0.01f);
  // The pupil follows, at most 8 units from its place.
  const TVec3 pupil = boy->m_LeftPupil->Transform()->m_Position;
  // The mouse at (520, 400) is about 381 units from the pupil's place at (167, 257), far past the
  // limit, so the pupil must sit at the full 8 and not somewhere short of it.
  EXPECT_NEAR(std::hypot(pupil.m_X - 167.0f, pupil.m_Y - 257.0f), 8.0f, 0.01f);

  // Two more moving frames, then still: down 100 ms after the last one.
  ContentMouse::MoveTo(540, 400);
  ContentMouse::MoveTo(560, 400);
  EXPECT_TRUE(boy->m_trackDelay->IsRunning());
  // The two steps lie on either side of the 100 ms delay: after 80 ms the eyes still count as
  // tracking, after 80 + 48 = 128 ms they no longer do.
  ContentClock::Step(80);
  EXPECT_TRUE(boy->m_isTracking);
  ContentClock::Step(48);
  EXPECT_FALSE(boy->m_isTracking);
  EXPECT_FALSE(boy->m_trackDelay->IsRunning());
  // The end of tracking begins a fade and does not cut the sound, so the volume is given 400 ms to
  // come down before it is read.
  ContentClock::Step(400);
  EXPECT_NEAR(Sound("SFX_EyeTrack")->m_CurrentVolume, 0.0f, 0.01f);

  boy->OnScreenExit();
  EXPECT_FALSE(SoundPlaying("SFX_EyeTrack"));
  EXPECT_FALSE(boy->m_LeftPupilTrackMouseAnim->IsRunning());
  EXPECT_FALSE(boy->m_RightPupilTrackMouseAnim->IsRunning());
}

TEST_F(StoryWorld, WhileTheKiteCloseUpIsOpenTheEyeSoundIsSilentEvenWhenTheMouseMoves) {
  ContentMouse::MoveTo(500, 400);
  Enter("LIBRARYBOY");
  auto* boy = Current<TKiteBoyLevel>();
  ASSERT_NE(boy, nullptr);
  LaunchVignette("Kite", "SCENEGRAPH");
  ContentClock::Step(100);
  ASSERT_TRUE(Vignettes().IsVignetteOpen(EKite));
  // Five moves, from x 520 to 600 in steps of 20. The same kind of movement makes the sound rise
  // in the test above, so silence here comes from the open close-up.
  for (int x = 520; x <= 600; x += 20) ContentMouse::MoveTo(x, 400);
  EXPECT_TRUE(boy->m_isTracking) << "the movement is still seen";
  ASSERT_TRUE(SoundPlaying("SFX_EyeTrack"));
  EXPECT_FLOAT_EQ(Sound("SFX_EyeTrack")->m_CurrentVolume, 0.0f);
}

TEST_F(StoryWorld, OnceTheKiteHasFlownTheEyesAreGoneAndSilent) {
  // The flag has to be set before Enter, because the level decides on entry whether the eyes are
  // there at all.
  SetGlobalFriendlyValue("G_KiteHasFlown", 1.0f);
  Enter("LIBRARYBOY");
  auto* boy = Current<TKiteBoyLevel>();
  ASSERT_NE(boy, nullptr);
  EXPECT_FALSE(boy->m_Root->Transform()->Visible());
  // The play number is -1 for a sound that has not been played, which is why the other tests take
  // a number of 0 or more as proof that it was.
  EXPECT_EQ(SoundPlayNumber("SFX_EyeTrack"), -1);
  EXPECT_FALSE(boy->m_LeftPupilTrackMouseAnim->IsRunning());
}

// ---- the book bridge ------------------------------------------------------------------

TEST_F(StoryWorld, TheBridgeBuildsOnceThenFloatsOnEveryVisit) {
  Enter("LIBRARYBASEMENT");
  auto* bridge = Current<TLBookBridgeLevel>();
  ASSERT_NE(bridge, nullptr);
  EXPECT_FALSE(Playing(bridge->m_BridgeLoopVideo)) << "nothing before the script asks";
  std::string result = "left over";
  // The name is written in mixed case here and in capitals in the next test, and both must work:
  // this level ignores case, unlike the statue base.
  bridge->CallFunction("startBuildVideo", "", result);
  EXPECT_EQ(result, "");
  EXPECT_TRUE(Playing(bridge->m_BridgeBuildVideo));
  // The record is written when the build starts, not when it ends, so a player who leaves halfway
  // finds the finished bridge on the next visit.
  EXPECT_TRUE(bridge->SaveState()->m_BridgeCreated);
  EXPECT_TRUE(LevelRecord<TLBookBridgeSaveState>(ELBookBridge).m_BridgeCreated) << "the profile's own record";
  EXPECT_FLOAT_EQ(GlobalValue("G_BookBridgeDone"), 1.0f);
  EXPECT_GE(SoundPlayNumber("SFX_BridgeAppear"), 0);
  EXPECT_FALSE(SoundPlaying("SFX_BookFloating"));

  PlayOut(bridge->m_BridgeBuildVideo);
  EXPECT_FALSE(Playing(bridge->m_BridgeBuildVideo));
  EXPECT_TRUE(Playing(bridge->m_BridgeLoopVideo)) << "the loop follows the build";
  EXPECT_TRUE(SoundPlaying("SFX_BookFloating"));
  // The exact list shows both the order and that neither sound was started twice on the way from
  // the build to the loop.
  EXPECT_EQ(SoundsInPlayOrder(), (std::vector<std::string>{"SFX_BridgeAppear", "SFX_BookFloating"}));

  bridge->OnScreenExit();
  EXPECT_FALSE(Playing(bridge->m_BridgeLoopVideo));
  EXPECT_FALSE(SoundPlaying("SFX_BookFloating"));
  // The number is kept so that it can be compared after the next entry; an unchanged one shows
  // that the appearing sound did not play again.
  const int32_t appeared = SoundPlayNumber("SFX_BridgeAppear");
  bridge->OnScreenEnter();
  EXPECT_TRUE(Playing(bridge->m_BridgeLoopVideo)) << "re-entry floats at once";
  EXPECT_FALSE(Playing(bridge->m_BridgeBuildVideo));
  EXPECT_TRUE(SoundPlaying("SFX_BookFloating"));
  EXPECT_EQ(SoundPlayNumber("SFX_BridgeAppear"), appeared);
}

TEST_F(StoryWorld, LeavingDuringTheBuildLeavesNoSoundOrVideoBehind) {
  Enter("LIBRARYBASEMENT");
  auto* bridge = Current<TLBookBridgeLevel>();
  ASSERT_NE(bridge, nullptr);
  std::string result;
  bridge->CallFunction("STARTBUILDVIDEO", "", result);
  // A short step, to be well inside the build clip and still far from its end when the screen is
  // left.
  ContentClock::Step(48);
  ASSERT_TRUE(Playing(bridge->m_BridgeBuildVideo));
  // Stopping the build clip runs the same callback as its natural end, and that callback starts
  // the loop and the floating sound. The exit therefore has to stop those two after the build
  // clip; in the other order they would go on playing after the screen has gone.
  bridge->OnScreenExit();
  EXPECT_GE(SoundPlayNumber("SFX_BookFloating"), 0) << "the stop callback ran inside the exit";
  EXPECT_FALSE(SoundPlaying("SFX_BookFloating"));
  EXPECT_FALSE(Playing(bridge->m_BridgeBuildVideo));
  EXPECT_FALSE(Playing(bridge->m_BridgeLoopVideo));
}

class StoryWorldWithoutBuildClip : public StoryWorld {
 protected:
  // The base constructor has already run, so the list is filled and its first entry is the build
  // clip.
  StoryWorldWithoutBuildClip() { videos.erase(videos.begin()); }
};

TEST_F(StoryWorldWithoutBuildClip, AMissingClipDeliversItsStopAtOnceWithOneErrorLine) {
  Enter("LIBRARYBASEMENT");
  auto* bridge = Current<TLBookBridgeLevel>();
  ASSERT_NE(bridge, nullptr);
  std::string result;
  bridge->CallFunction("STARTBUILDVIDEO", "", result);
  // No frame is stepped between the call and this check: the stop callback must have run inside
  // CallFunction, or a missing clip would leave the bridge without its loop.
  EXPECT_TRUE(Playing(bridge->m_BridgeLoopVideo)) << "the loop at once";
  EXPECT_TRUE(SoundPlaying("SFX_BookFloating"));
  EXPECT_EQ(LogCount("BookBridge_enter_x264.mp4 could not be played"), 1) << Log();
}

// ---- the library alley ----------------------------------------------------------------

namespace {
struct AlleyEntry {
  const char* name;
  bool entered, exitPlayed;
  float beaconLit;
  // What the entry does.
  bool loop, retreat, passageOpen;
};
}  // namespace

class AlleyEntryTable : public StoryWorld, public ::testing::WithParamInterface<AlleyEntry> {};

TEST_P(AlleyEntryTable, EntryFollowsTheBeastAndTheFirstBeacon) {
  const AlleyEntry& row = GetParam();
  // Must be a reference. The level reads the flags from this very object, as the comparison with
  // SaveState below confirms, so changes to a copy would not reach it.
  auto& record = LevelRecord<TLibraryAlleyLevelSaveState>(ELibraryAlley);
  record.m_SmokeEntered = row.entered;
  record.m_SmokeExitPlayed = row.exitPlayed;
  SetGlobalFriendlyValue("FirstBeaconLit", row.beaconLit);
  // Seen as the screen is entered, before its opening fade (longer than the clips) ends.
  Enter("LIBRARYALLEY", false);
  auto* alley = Current<TLibraryAlleyLevel>();
  ASSERT_NE(alley, nullptr);
  EXPECT_EQ(alley->SaveState(), &record);
  EXPECT_EQ(Playing(alley->m_SmokeLoopVideo), row.loop);
  EXPECT_EQ(SoundPlaying("SFX_ShadowLoop"), row.loop);
  EXPECT_EQ(Playing(alley->m_SmokeExitVideo), row.retreat);
  EXPECT_EQ(SoundPlayNumber("SFX_ShadowRecede") >= 0, row.retreat);
  EXPECT_FALSE(Playing(alley->m_SmokeEntranceVideo));
  // The retreat is recorded as soon as it starts, before the clip has played out, so the flag is
  // set in the rows that had it already and in the one that retreats now.
  EXPECT_EQ(record.m_SmokeExitPlayed, row.exitPlayed || row.retreat);
  PlayOut(alley->m_SmokeExitVideo);
  // The beast's area and the passage change together: with the passage open the area is hidden and
  // inactive, otherwise it stays and blocks the way.
  EXPECT_EQ(Item("CRECT_SmokeBeast").visible, !row.passageOpen);
  EXPECT_EQ(Item("CRECT_SmokeBeast").active, !row.passageOpen);
  EXPECT_EQ(Item("TRANS_AlleyToBoy").path, row.passageOpen ? "Active" : "still");
  if (!row.retreat && !row.loop) {
    EXPECT_TRUE(SoundsInPlayOrder().empty());
  }
}

// The loop needs an appeared beast and a beacon value of 0, the retreat an appeared beast and a
// value of 1. With 0.5 neither comparison holds, so nothing plays and the passage stays shut; a
// lit beacon before the beast has appeared does nothing either.
INSTANTIATE_TEST_SUITE_P(
    Rows, AlleyEntryTable,
    ::testing::Values(AlleyEntry{"NotYetAppeared", false, false, 0.0f, false, false, false},
                      AlleyEntry{"NotYetAppearedBeaconLit", false, false, 1.0f, false, false, false},
                      AlleyEntry{"Lingers", true, false, 0.0f, true, false, false},
                      AlleyEntry{"Retreats", true, false, 1.0f, false, true, true},
                      // A fresh level object after a retreat it did not see end.
                      AlleyEntry{"AlreadyRetreated", true, true, 1.0f, false, false, true},
                      AlleyEntry{"OtherBeaconValue", true, false, 0.5f, false, false, false}),
    [](const ::testing::TestParamInfo<AlleyEntry>& info) { return std::string(info.param.name); });

TEST_F(StoryWorld, TheBeastRisesLingersAndRetreatsExactlyOnce) {
  Enter("LIBRARYALLEY");
  auto* alley = Current<TLibraryAlleyLevel>();
  ASSERT_NE(alley, nullptr);
  EXPECT_FALSE(Item("RavenAlley1").visible);
  std::string result = "x";
  alley->CallFunction("StartEntranceVideo", "", result);
  EXPECT_EQ(result, "");
  EXPECT_TRUE(Playing(alley->m_SmokeEntranceVideo));
  EXPECT_TRUE(alley->SaveState()->m_SmokeEntered);
  EXPECT_GE(SoundPlayNumber("SFX_ShadowAppear"), 0);

  // Leaving while it rises: its stop callback still runs, but nothing outlives the exit.
  ContentClock::Step(48);
  // As with the bridge, the exit stops the rising clip, whose callback shows the raven and starts
  // the loop with its sound; the exit then has to silence what the callback has just started.
  alley->OnScreenExit();
  EXPECT_TRUE(Item("RavenAlley1").visible);
  EXPECT_TRUE(Item("RavenAlley1").active);
  EXPECT_GE(SoundPlayNumber("SFX_ShadowLoop"), 0);
  EXPECT_FALSE(SoundPlaying("SFX_ShadowLoop"));
  EXPECT_FALSE(Playing(alley->m_SmokeEntranceVideo));
  EXPECT_FALSE(Playing(alley->m_SmokeLoopVideo));

  // Back again: it lingers, the loop only.
  alley->OnScreenEnter();
  EXPECT_TRUE(Playing(alley->m_SmokeLoopVideo));
  EXPECT_FALSE(Playing(alley->m_SmokeEntranceVideo));
  EXPECT_TRUE(SoundPlaying("SFX_ShadowLoop"));
  alley->OnScreenExit();

  // The first beacon is lit: the next entry plays the retreat, once.
  SetGlobalFriendlyValue("FirstBeaconLit", 1.0f);
  alley->OnScreenEnter();
  EXPECT_TRUE(Playing(alley->m_SmokeExitVideo));
  // Kept for the last entry below, where the same number shows that the retreat was not played a
  // second time.
  const int32_t receded = SoundPlayNumber("SFX_ShadowRecede");
  EXPECT_GE(receded, 0);
  PlayOut(alley->m_SmokeExitVideo);
  EXPECT_FALSE(Item("CRECT_SmokeBeast").visible);
  EXPECT_EQ(Item("TRANS_AlleyToBoy").path, "Active");
  alley->OnScreenExit();
  // The beacon is still lit and the beast has still appeared, so it is the recorded retreat alone
  // that keeps all three clips quiet on this entry.
  alley->OnScreenEnter();
  EXPECT_EQ(SoundPlayNumber("SFX_ShadowRecede"), receded);
  EXPECT_FALSE(Playing(alley->m_SmokeExitVideo));
  EXPECT_FALSE(Playing(alley->m_SmokeLoopVideo));
  EXPECT_FALSE(Playing(alley->m_SmokeEntranceVideo));
}

// ---- the kite string ------------------------------------------------------------------

TEST_F(StoryWorld, TheKiteStringReachesFromTheBoyToTheKite) {
  Enter("LIBRARYALLEY");
  auto* alley = Current<TLibraryAlleyLevel>();
  ASSERT_NE(alley, nullptr);
  TLibraryAlleyRope* rope = alley->m_rope;
  // The expected scale further down divides by this height, so the test stops here if the picture
  // is missing or has none.
  const float height = static_cast<float>(rope->GetCurrentVisualHeight());
  ASSERT_GT(height, 0.0f);
  EXPECT_FLOAT_EQ(rope->Transform()->Anchor().m_Y, height) << "anchored at the bottom edge";
  EXPECT_FLOAT_EQ(rope->Transform()->Alpha(), 0.8f);
  // Screen set positions are fractions of a 1024 by 768 screen: (512, 600) is stored as 0.5 and
  // 0.78125.
  auto place = [](const std::string& key, float x, float y) {
    for (TItemCoreStuff& item : CurrentScreenSet.item)
      if (item.key.key == key) item.X = x / 1024.0f, item.Y = y / 768.0f;
  };
  struct Row {
    const char* name;
    float boyX, boyY, kiteX, kiteY;
    bool kiteActive;
    // The pose: the boy's point, the turn that points the picture's top at the kite, the
    // length over the picture's height.
    float x, y, rotation, length;
  };
  // The rows build on one another and must stay in order, since the last expects the pose left by
  // the third. A turn of 0 points up and positive turns go right. In the third row the kite is 300
  // left and 400 up, so the length is 500 and the turn is minus atan(300 / 400), about -36.87
  // degrees.
  const Row rows[] = {
      {"straight up", 512, 600, 512, 216, true, 512, 600, 0, 384},
      {"to the right", 200, 400, 700, 400, true, 200, 400, 90, 500},
      {"up and left", 600, 500, 300, 100, true, 600, 500, -36.8699f, 500},
      {"kite gone: the last pose stays", 10, 10, 900, 700, false, 600, 500, -36.8699f, 500},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The kite is switched off before the items move, so no frame sees the new places with the
    // kite still active and the old pose has to survive.
    SetItemActive("AMB_Kite", row.kiteActive);
    place("AMB_Boy", row.boyX, row.boyY);
    place("AMB_Kite", row.kiteX, row.kiteY);
    // Two frames: the items' nodes take their new places in the world's update, which may
    // come before or after the rope's own in a frame.
    ContentClock::Frame();
    ContentClock::Frame();
    EXPECT_NEAR(rope->Transform()->m_Position.m_X, row.x, 0.05f);
    EXPECT_NEAR(rope->Transform()->m_Position.m_Y, row.y, 0.05f);
    EXPECT_NEAR(rope->Transform()->Rotation(), row.rotation, 0.01f);
    EXPECT_NEAR(rope->Transform()->Scale().m_Y, row.length / height, 0.001f);
  }
}

class StoryWorldWithoutItsArt : public StoryWorld {
 protected:
  // Passing false leaves out the story_levels manifest while the backdrop and markers stay
  // declared, so the alley itself can still be entered.
  StoryWorldWithoutItsArt() : StoryWorld(false) {}
};

TEST_F(StoryWorldWithoutItsArt, AKiteStringWithoutAPictureStaysAtNoLengthAndSaysSoOnce) {
  Enter("LIBRARYALLEY");
  auto* alley = Current<TLibraryAlleyLevel>();
  ASSERT_NE(alley, nullptr);
  // The string is updated in the frames stepped here; a message written on each update would push
  // the count below past 1.
  ContentClock::Step(100);
  // The scale is a length divided by the picture's height, which cannot be formed for a height of
  // 0, so the string must stay at 0 and not take an infinite or undefined scale.
  EXPECT_FLOAT_EQ(alley->m_rope->Transform()->Scale().m_Y, 0.0f);
  EXPECT_EQ(LogCount("Kite string: its picture has no height"), 1);
}
