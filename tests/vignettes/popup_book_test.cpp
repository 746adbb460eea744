// The pop-up book in a small real world: its record, the opening clip behind the click
// shield and the rebuild from the record, the sky and star discs, the braziers, the
// phoenix and the stone, the gardener discs, the fold into the box and the scroll.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/popup_book_records.h"
#include "core/save_state_registries.h"
#include "levels/inventory_item_scene_node.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/mouse_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/physical_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "services/glints.h"
#include "services/inventory.h"
#include "services/video_scene_node.h"
#include "vignettes/popup_book.h"

namespace content_test::popup_book_test {
namespace {

const char* const kBookFile = "data\\U1Popup.level";
const char* const kOpeningClip = "data/Videos/PopUpBeacons_x264.mp4";
const char* const kBoxClip = "data/Videos/PopUpBeaconTransBox_x264.mp4";

// Points of the placeholder art: the sky disc off the stars, the arm and the bowls; the
// star disc; the page frame's left border; the two disc slots.
const TVec3 kSkyPoint(290, 250, 0);
const TVec3 kStarsPoint(450, 150, 0);
const TVec3 kPagePoint(130, 480, 0);
const TVec3 kLeftSlot(285, 583, 0);
const TVec3 kRightSlot(716, 597, 0);

bool Playing(TVideoSceneNode* node) { return node->Video()->IsPlaying(); }

// Frames until the clip has played out; its reading thread runs in real time.
void PlayOut(TVideoSceneNode* node) {
  // The 20 second limit is real time, so a clip that never ends cannot hang the test; the function
  // then simply returns. The short sleep gives the reading thread time to run. The extra frame at
  // the end lets the book react to the finished clip, which callers check straight afterwards.
  const auto start = std::chrono::steady_clock::now();
  while (Playing(node) && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    ContentClock::Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ContentClock::Frame();
}

void Click(const TVec3& at) { ContentMouse::Click(static_cast<int>(at.m_X), static_cast<int>(at.m_Y)); }

// Fixture for the book tests. A test usually presets the record, builds a VignetteHost on the
// book's level file and calls Open, then drives the book with the mouse and the stepped clock,
// reading nodes and animations directly.
class PopupWorld : public ContentWorld {
 protected:
  PopupWorld() {
    art.Manifest("vignettes");
    art.Manifest("popup_book");
    sounds = {"SFX_Open",        "ENV_PopupBook", "SFX_SkySpin",  "SFX_StarSpin",        "SFX_TabPull",
              "SFX_FirePlace",   "SFX_PhoenixPlace", "SFX_PhoenixRelease", "SFX_PiePiece", "SFX_PlacePaperPiece",
              "SFX_FoldUp",      "SFX_ItemFound"};
    loopingSounds = {"ENV_PopupBook"};
    // Task progress is looked up by these labels, so their spelling must match the assertions
    // letter for letter, PLACE_PHEONIX included.
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_COMPLETE_POP_UP_BOOK\"><Step label=\"PLACE_LEFT_FLAME\"/>"
        "<Step label=\"PLACE_MIDDLE_FLAME\"/><Step label=\"PLACE_RIGHT_FLAME\"/><Step label=\"PLACE_PHEONIX\"/>"
        "<Step label=\"PICK_UP_QUEEN_PIE_PIECE\"/></Task>"
        "<Task label=\"TASK_SCROLL_POPUPBOOK\"><Step label=\"GO_TO_POPUP_BOOK\"/><Step label=\"PLACE_LEFT_DISC\"/>"
        "<Step label=\"PLACE_RIGHT_DISC\"/><Step label=\"PICK_UP_SCROLL\"/></Task></Tasks>";
    // The world stands in a screen set without close-ups; the host builds the book over
    // the record as the test has left it.
    art.Declare("data/Art/levels/popupshelf.jpg", 1024, 768);
    screenSets = {{"POPUPSHELF", "data\\PopupShelf.level", "data\\Art\\levels\\popupshelf.jpg", {}, "Main",
                   {"TOOL_U1Flame", "TOOL_U1PaperPhoenix", "TOOL_WCLeftGardenerDisc", "TOOL_WCRightGardenerDisc",
                    "TOOL_WCScroll", "TOOL_U1QueenPie"}}};
    videos = {{kOpeningClip, 8}, {kBoxClip, 8}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    // A fatal failure in the base SetUp does not stop this function by itself, so entering the
    // screen set is skipped by hand.
    if (HasFatalFailure()) return;
    Enter("POPUPSHELF");
  }
  // Hides the base's template, hence the qualified call. Flags written through the reference
  // before Open act as a saved game.
  TU1PopupSaveState& Record() { return ContentWorld::Record<TU1PopupSaveState>(EU1Popup); }
  // Puts the named item on the cursor, adding it to the inventory first if it is not there. An
  // item that was used up is therefore made anew, and one still owned is not doubled.
  void Hold(const std::string& name) {
    TInventoryManager& inventory = *Profile().m_InventoryManager;
    if (inventory.GetItem(name) == nullptr) {
      auto made = std::make_unique<TInventoryItem>(name);
      inventory.AddItem(made);
    }
    inventory.SetItemOnCursor(inventory.GetItem(name), false);
  }
  // Opens the book; with playOut the opening clip plays out and the pop-ups settle.
  TU1PopupVignette* Open(VignetteHost& host, bool playOut = true) {
    // Without playOut this returns after a single frame, so a test can look at the book while the
    // clip still covers it. A null result means the host gave no such vignette; tests assert on it
    // before going on.
    auto* book = host.As<TU1PopupVignette>("U1Popup");
    EXPECT_NE(book, nullptr);
    if (book == nullptr) return nullptr;
    // The book must work on the very record the tests preset and read. With a copy, the presets
    // would not reach it and the later checks would look at the wrong object.
    EXPECT_EQ(book->SaveState(), &Record());
    host.Open("U1Popup");
    ContentClock::Frame();
    if (playOut) {
      PlayOut(book->m_Video);
      Settle(book);
    }
    return book;
  }
  // Steps until the opening's pop-ups have come to rest (bounded).
  static void Settle(TU1PopupVignette* book) {
    // Counts 16 ms a frame, so it gives up after 938 frames and returns without a failure; the
    // caller's own checks then show what has not come to rest. The braziers' tabs and bowls are
    // included, and a last 100 ms follow the final animation.
    for (int ms = 0; ms < 15000; ms += 16) {
      bool running = book->m_PhoenixPopUpAnim->IsRunning() || book->m_StarsPopupAnim->IsRunning() ||
                     book->m_MoonPopupAnim->IsRunning() || book->m_StoneArmAnim->IsRunning() ||
                     book->m_LeftBottomPullTabPopupAnim->IsRunning() || book->m_RightBottomPullTabPopupAnim->IsRunning();
      for (const auto& b : book->m_Braziers) running = running || b.tabPopup->IsRunning() || b.bowlPopupPath->IsRunning();
      if (!running) break;
      ContentClock::Frame();
    }
    ContentClock::Step(100);
  }
  static TVec3 ScreenPoint(TBaseSceneNode* node, float x, float y) { return node->WorldMatrix().GetTransform(TVec3(x, y, 0)); }
  // Takes half the visual's size in the node's own space and then applies the world matrix, so the
  // point stays right when the node is moved, turned or scaled.
  static TVec3 Centre(TSceneNode* node) {
    return ScreenPoint(node, node->GetCurrentVisualWidth() / 2.0f, node->GetCurrentVisualHeight() / 2.0f);
  }
  // The arm's top end, where its hot spot is.
  static TVec3 ArmTop(TU1PopupVignette* book) { return ScreenPoint(book->m_PhoenixArm, book->m_PhoenixArm->GetCurrentVisualWidth() / 2.0f, 0); }
  // Swings the held arm towards the angle (degrees clockwise from up) in steps of 20.
  static void SwingTo(float from, float to) {
    // Moves the mouse along a circle of radius 150 about (517, 312). The sign of the step follows
    // the direction, and the last step is cut to land exactly on the target: from -60 to 90 it
    // passes -40, -20 and so on up to 80, then 90 instead of 100.
    const float step = to > from ? 20.0f : -20.0f;
    for (float a = from;; a += step) {
      if ((step > 0 && a > to) || (step < 0 && a < to)) a = to;
      const float r = a * 3.14159265f / 180.0f;
      // Screen y grows downwards, so the cosine is subtracted to make angle 0 point up. At -60
      // degrees the point is (387, 237), at 90 degrees (667, 312).
      ContentMouse::MoveTo(static_cast<int>(std::lround(517 + 150 * std::sin(r))),
                           static_cast<int>(std::lround(312 - 150 * std::cos(r))));
      if (a == to) break;
    }
    ContentClock::Step(50);
  }
};

// Nothing in the test world answers a change of screen set: the request is dropped.
void ForgetScreenChange() {
  // Clears the file, the location, the fade target and the pending flag together. In a test that
  // loops, a request left over from one pass would satisfy the next pass's check without any click
  // having worked.
  NextScreenSetFile.clear();
  nextLocationName.clear();
  PendingFadeTarget.clear();
  ScreenSetChangePending = false;
}

// The same world with no clips. The base constructor has already filled the list when this one
// empties it, and both run before SetUp, so the world is set up without them.
class PopupWorldWithoutClips : public PopupWorld {
 protected:
  PopupWorldWithoutClips() { videos.clear(); }
};

// ---- record -----------------------------------------------------------------------------

TEST_F(PopupWorld, TheRecordIsTwentyBytesWithTheStoneBeforeThePositionedFlag) {
  struct Row {
    const char* name;
    bool TU1PopupSaveState::*flag;
    size_t offset;
  };
  // Nine one-byte flags follow an 11-byte base, which gives offsets 11 to 19 and 20 bytes in all.
  // The stone at 15 comes between the two phoenix flags at 14 and 16.
  const Row rows[] = {{"left flame", &TU1PopupSaveState::m_leftFlamePlaced, 11},
                      {"mid flame", &TU1PopupSaveState::m_midFlamePlaced, 12},
                      {"right flame", &TU1PopupSaveState::m_rightFlamePlaced, 13},
                      {"phoenix placed", &TU1PopupSaveState::m_phoenixPlaced, 14},
                      {"stone taken", &TU1PopupSaveState::m_stoneTaken, 15},
                      {"phoenix positioned", &TU1PopupSaveState::m_PhoenixPositioned, 16},
                      {"left disc", &TU1PopupSaveState::m_LeftGardenerDiscPlaced, 17},
                      {"right disc", &TU1PopupSaveState::m_RightGardenerDiscPlaced, 18},
                      {"scroll", &TU1PopupSaveState::m_ScrollTaken, 19}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TU1PopupSaveState record;
    // One flag is set at a time, so two flags swapped in the saved order show up as a byte in the
    // wrong place. A round trip alone would miss a swap made in both writing and reading.
    record.*row.flag = true;
    const std::string bytes = RecordBytes(record);
    ASSERT_EQ(bytes.size(), 20u);
    for (size_t i = 11; i < 20; ++i) EXPECT_EQ(bytes[i], i == row.offset ? '\1' : '\0') << i;
    TU1PopupSaveState read;
    EXPECT_EQ(FromBytes(read, bytes), 20);
    EXPECT_TRUE(read.*row.flag);
    EXPECT_EQ(RecordBytes(read), bytes);
  }
}

// ---- opening ----------------------------------------------------------------------------

TEST_F(PopupWorld, TheOpeningClipPlaysBehindTheShieldThenThePopUpsSpringUpAndTheShieldDrops) {
  VignetteHost host(kBookFile);
  // Opened without waiting for the clip, since the first half of the test looks at the book while
  // the shield is still up.
  TU1PopupVignette* book = Open(host, false);
  ASSERT_NE(book, nullptr);
  EXPECT_TRUE(Playing(book->m_Video));
  EXPECT_TRUE(book->m_MouseClickShield->Transform()->Visible());
  EXPECT_GE(SoundPlayNumber("SFX_Open"), 0);
  EXPECT_GE(SoundPlayNumber("ENV_PopupBook"), 0);
  // The shield covers the exit strip too while the clip runs.
  ContentMouse::Click(512, 700);
  EXPECT_EQ(PendingScreenSet(), "");
  EXPECT_EQ(book->m_PhoenixArm->Transform()->Rotation(), -130.0f) << "folded as the clip leaves it";
  // The stars are kept at scale zero until their own pop-up grows them to full size after the
  // clip.
  EXPECT_EQ(book->m_Stars->Transform()->m_Scale.m_X, 0.0f);

  PlayOut(book->m_Video);
  EXPECT_FALSE(book->m_MouseClickShield->Transform()->Visible());
  EXPECT_TRUE(book->m_PhoenixPopUpAnim->IsRunning());
  EXPECT_TRUE(book->m_StarsPopupAnim->IsRunning());
  EXPECT_FALSE(book->m_Sky->m_IsExecutingMouseEvents) << "no sky clicks while the moon rises";
  Settle(book);
  EXPECT_EQ(book->m_PhoenixArm->Transform()->Rotation(), -64.0f) << "the arm settles at its start angle";
  EXPECT_TRUE(book->m_PhoenixArm->m_IsExecutingMouseEvents);
  EXPECT_NEAR(book->m_Stars->Transform()->m_Scale.m_X, 1.0f, 1e-4f);
  EXPECT_TRUE(book->m_Sky->m_IsExecutingMouseEvents);
  EXPECT_TRUE(book->m_Stars->m_IsExecutingMouseEvents);
  EXPECT_NEAR(book->m_Moon->Transform()->m_Position.m_Y, 81.0f, 0.5f) << "night: the moon is up";
  // The resting places of the left, middle and right tabs. From here a tab is pulled upwards, to a
  // smaller y.
  const float tabs[3][2] = {{222, 311}, {445, 443}, {790, 312}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(book->m_Braziers[i].tab->Transform()->m_Position.m_X, tabs[i][0], 0.01f) << i;
    EXPECT_EQ(book->m_Braziers[i].tab->Transform()->m_Position.m_Y, tabs[i][1]) << i;
    EXPECT_TRUE(book->m_Braziers[i].tab->m_IsExecutingMouseEvents) << i;
  }
  EXPECT_NEAR(book->m_LeftBottomPullTab->Transform()->m_Position.m_X, 176.0f, 0.01f);
  EXPECT_NEAR(book->m_LeftBottomPullTab->Transform()->m_Position.m_Y, 470.0f, 0.01f);
  EXPECT_NEAR(book->m_RightBottomPullTab->Transform()->m_Position.m_Y, 636.0f, 0.01f);
  EXPECT_TRUE(book->m_LeftBottomPullTab->m_IsExecutingMouseEvents);

  // A held item clicked onto the pages goes home without a word; the exit strip leaves.
  Hold("TOOL_U1Flame");
  Click(kPagePoint);
  EXPECT_EQ(CursorItem(), "");
  EXPECT_EQ(TipShown(), "");
  ContentMouse::Click(512, 700);
  EXPECT_EQ(PendingScreenSet(), "data\\Underground1b.level");
  EXPECT_EQ(PendingLocation(), "MAP_ROOM");
  ForgetScreenChange();
}

TEST_F(PopupWorldWithoutClips, AMissingOpeningClipBringsTheBookUpAtOnceWithAnErrorLine) {
  VignetteHost host(kBookFile);
  TU1PopupVignette* book = Open(host, false);
  ASSERT_NE(book, nullptr);
  // With no clip to wait for, the opening has to go straight on to the step that normally follows
  // its end: shield down, pop-ups running.
  EXPECT_FALSE(book->m_MouseClickShield->Transform()->Visible()) << "the shield must not trap the player";
  EXPECT_TRUE(book->m_PhoenixPopUpAnim->IsRunning());
  EXPECT_EQ(LogCount("PopUpBeacons_x264.mp4 could not be played"), 1) << Log();
}

TEST_F(PopupWorld, HoldingBothDiscsAtTheOpeningCompletesTheWayThere) {
  for (bool both : {false, true}) {
    SCOPED_TRACE(both);
    // Both passes share one profile, so the task list and the inventory are emptied first.
    // Otherwise the second pass would start with what the first one left.
    Profile().m_TaskList->Reset();
    Profile().m_InventoryManager->ClearInventory();
    GiveItem("TOOL_WCLeftGardenerDisc");
    if (both) GiveItem("TOOL_WCRightGardenerDisc");
    VignetteHost host(kBookFile);
    ASSERT_NE(Open(host, false), nullptr);
    EXPECT_EQ(TaskStepDone("TASK_SCROLL_POPUPBOOK", "GO_TO_POPUP_BOOK"), both);
    host.Close("U1Popup");
    ContentClock::Step(50);
  }
}

// Each saved step comes back at the next opening, after the clip.
TEST_F(PopupWorld, ReopeningRebuildsExactlyTheSavedState) {
  // The saved state is deliberately uneven: two flames without the middle one, and the left disc
  // without the right. Each kind of part is thus checked both restored and untouched in the same
  // opening.
  Record().m_leftFlamePlaced = true;
  Record().m_rightFlamePlaced = true;
  Record().m_phoenixPlaced = true;
  Record().m_PhoenixPositioned = true;
  Record().m_stoneTaken = true;
  Record().m_LeftGardenerDiscPlaced = true;
  VignetteHost host(kBookFile);
  TU1PopupVignette* book = Open(host);
  ASSERT_NE(book, nullptr);
  // Lit braziers come up raised and burning; the unlit one lowered.
  for (int i : {0, 2}) {
    const auto& b = book->m_Braziers[i];
    // 274 and 273 are the raised ends of the left and right tabs, the same heights at which the
    // bowls accept a flame.
    EXPECT_EQ(b.tab->Transform()->m_Position.m_Y, i == 0 ? 274.0f : 273.0f) << i;
    EXPECT_FALSE(b.tab->m_IsExecutingMouseEvents) << i;
    EXPECT_FALSE(b.bowl->m_IsExecutingMouseEvents) << i;
    EXPECT_TRUE(b.flame->Transform()->Visible()) << i;
    EXPECT_NEAR(b.flame->Transform()->m_Alpha, 1.0f, 1e-4f) << i;
  }
  EXPECT_NEAR(book->m_Braziers[0].bowl->Transform()->m_Position.m_Y, 228.0f, 0.01f) << "the bowl rose by 37";
  EXPECT_EQ(book->m_Braziers[1].tab->Transform()->m_Position.m_Y, 443.0f);
  EXPECT_TRUE(book->m_Braziers[1].tab->m_IsExecutingMouseEvents);
  EXPECT_FALSE(book->m_Braziers[1].flame->Transform()->Visible());
  // The positioned phoenix: up, with the stone arm out; arm, sky and stars stay still.
  EXPECT_TRUE(book->m_Phoenix->Transform()->Visible());
  EXPECT_TRUE(book->m_StoneArm->Transform()->Visible());
  EXPECT_FALSE(book->m_Stone->Transform()->Visible()) << "the stone was taken";
  // A positioned phoenix gets its own settle offset for the pop-up, so that the arm springs up to
  // another rest than the start angle used at a first opening.
  EXPECT_EQ(book->m_PhoenixPopUpAnim->SettleAngleOffset(), 195.0f);
  EXPECT_FALSE(book->m_PhoenixArm->m_IsExecutingMouseEvents);
  EXPECT_FALSE(book->m_Sky->m_IsExecutingMouseEvents);
  EXPECT_FALSE(book->m_Stars->m_IsExecutingMouseEvents);
  EXPECT_GE(SoundPlayNumber("SFX_PiePiece"), 0);
  // The placed left disc sits in its slid-out slider; the right slider is in.
  EXPECT_EQ(book->m_LeftSlider->Transform()->m_Position.m_X, 188.0f);
  EXPECT_EQ(book->m_LeftSlider->Transform()->m_Position.m_Y, 547.0f);
  EXPECT_TRUE(book->m_LeftGardenerDisc->Transform()->Visible());
  EXPECT_NEAR(book->m_LeftBottomPullTab->Transform()->m_Position.m_X, 127.0f, 0.01f);
  EXPECT_NEAR(book->m_LeftBottomPullTab->Transform()->m_Position.m_Y, 555.0f, 0.01f);
  EXPECT_EQ(book->m_LeftBottomPullTab->Transform()->m_Scale.m_X, 0.8f);
  EXPECT_FALSE(book->m_LeftBottomPullTab->m_IsExecutingMouseEvents);
  EXPECT_FALSE(book->m_LeftGardenerDiscHotSpot->m_IsExecutingMouseEvents);
  // 658 is the right slider's pushed-in position; pulling its tab all the way would bring it to
  // 533.
  EXPECT_EQ(book->m_RightSlider->Transform()->m_Position.m_X, 658.0f);
  EXPECT_FALSE(book->m_RightGardenerDisc->Transform()->Visible());
  EXPECT_TRUE(book->m_RightBottomPullTab->m_IsExecutingMouseEvents);
  EXPECT_FALSE(book->m_BoxRoot->Transform()->Visible());
}

TEST_F(PopupWorld, WithBothDiscsPlacedTheBookOpensAsTheBoxWithoutClipOrParticles) {
  Record().m_LeftGardenerDiscPlaced = true;
  Record().m_RightGardenerDiscPlaced = true;
  Record().m_ScrollTaken = true;
  // The three flags above describe a finished book, so no clip is expected and the test does not
  // wait for one.
  VignetteHost host(kBookFile);
  TU1PopupVignette* book = Open(host, false);
  ASSERT_NE(book, nullptr);
  EXPECT_FALSE(Playing(book->m_Video));
  // A play number below zero means the sound has not been played; the other tests ask for zero or
  // more once it has.
  EXPECT_LT(SoundPlayNumber("SFX_Open"), 0);
  EXPECT_FALSE(book->m_MouseClickShield->Transform()->Visible());
  EXPECT_TRUE(book->m_BoxRoot->Transform()->Visible());
  EXPECT_FALSE(book->m_OpenBookRoot->Transform()->Visible());
  EXPECT_FALSE(book->m_Scroll->Transform()->Visible()) << "a taken scroll stays hidden";
}

// ---- sky and stars ----------------------------------------------------------------------

TEST_F(PopupWorld, TheSkyDiscSwapsDayAndNightAndIgnoresPressesWhileItSpins) {
  VignetteHost host(kBookFile);
  TU1PopupVignette* book = Open(host);
  ASSERT_NE(book, nullptr);
  struct Step {
    bool day;
    bool moonReverse, sunReverse;
    float moonAnchor, sunAnchor;
    float moonY, sunY;
  };
  // Smaller y is higher on the screen. The first press brings the day, sending the moon down to
  // 411 and the sun up to 90. The second brings back the night, with the moon at 81 and the sun at
  // 412.
  for (const Step& s : {Step{true, false, true, 411, 90, 411, 90}, Step{false, true, false, 81, 412, 81, 412}}) {
    SCOPED_TRACE(s.day);
    Click(kSkyPoint);
    EXPECT_EQ(book->IsDay(), s.day);
    EXPECT_TRUE(book->m_SkyRotationAnim->IsRunning());
    EXPECT_EQ(book->m_MoonLinePathAnim->m_IsPlayingInReverse, s.moonReverse);
    EXPECT_EQ(book->m_SunLinePathAnim->m_IsPlayingInReverse, s.sunReverse);
    // The anchor is where each spring comes to rest. It is checked right after the press, and the
    // discs' real positions are compared with the same numbers once the movement has ended.
    EXPECT_EQ(book->m_MoonSpringAnim->m_Spring->m_AnchorPosition, s.moonAnchor);
    EXPECT_EQ(book->m_SunSpringAnim->m_Spring->m_AnchorPosition, s.sunAnchor);
    ContentClock::Step(300);
    Click(kSkyPoint);
    EXPECT_EQ(book->IsDay(), s.day) << "a press during the spin is ignored";
    // Waits for the spin and both movements, with a limit of about ten simulated seconds so that
    // an animation that never stops cannot hang the loop.
    for (int ms = 0; ms < 10000 && (book->m_SkyRotationAnim->IsRunning() || book->m_MoonMovementAnim->IsRunning() ||
                                    book->m_SunMovementAnim->IsRunning());
         ms += 16)
      ContentClock::Frame();
    EXPECT_TRUE(book->m_Sky->m_IsExecutingMouseEvents);
    EXPECT_NEAR(book->m_Moon->Transform()->m_Position.m_Y, s.moonY, 0.5f);
    EXPECT_NEAR(book->m_Sun->Transform()->m_Position.m_Y, s.sunY, 0.5f);
  }
  EXPECT_GE(SoundPlayNumber("SFX_SkySpin"), 0);

  // The spinning stars take no click (one there reaches the sky below them).
  auto idle = [book] {
    for (int ms = 0; ms < 10000 && (book->m_SkyRotationAnim->IsRunning() || book->m_StarsRotationAnim->IsRunning() ||
                                    book->m_MoonMovementAnim->IsRunning() || book->m_SunMovementAnim->IsRunning());
         ms += 16)
      ContentClock::Frame();
    ContentClock::Step(300);  // the swings' last turn back to rest
  };
  for (bool clouds : {true, false}) {
    Click(kStarsPoint);
    EXPECT_EQ(book->CloudsShowing(), clouds);
    EXPECT_FALSE(book->m_Stars->m_IsExecutingMouseEvents);
    ContentClock::Step(300);
    // This press passes the stars and can turn the sky instead. That is why the code after the
    // loop asks IsDay before it clicks, and why idle also waits for the sky, the moon and the sun.
    Click(kStarsPoint);
    EXPECT_EQ(book->CloudsShowing(), clouds) << "a press during the spin is ignored";
    idle();
    EXPECT_TRUE(book->m_Stars->m_IsExecutingMouseEvents);
  }
  EXPECT_GE(SoundPlayNumber("SFX_StarSpin"), 0);

  // Day and clouds are not kept: the next opening is night without clouds.
  if (!book->IsDay()) Click(kSkyPoint);
  // The spin has to end before the next press, because a press on a turning disc is ignored.
  idle();
  Click(kStarsPoint);
  idle();
  ASSERT_TRUE(book->IsDay());
  ASSERT_TRUE(book->CloudsShowing());
  host.Close("U1Popup");
  ContentClock::Step(50);
  // The same book object is opened again, so the reset to a clear night has to happen on opening
  // and not merely on construction.
  host.Open("U1Popup");
  ContentClock::Frame();
  // Waits for the clip alone and does not settle the pop-ups, since the moon's rise must still be
  // running when it is checked below.
  PlayOut(book->m_Video);
  EXPECT_FALSE(book->IsDay());
  EXPECT_FALSE(book->CloudsShowing());
  EXPECT_TRUE(book->m_MoonLinePathAnim->m_IsPlayingInReverse);
  EXPECT_EQ(book->m_MoonSpringAnim->m_Spring->m_AnchorPosition, 81.0f);
  EXPECT_TRUE(book->m_MoonPopupAnim->IsRunning()) << "the moon rises again";
}

// ---- braziers ---------------------------------------------------------------------------

TEST_F(PopupWorld, ATabPulledAllTheWayRaisesItsBowlAndLightsItsGlint) {
  VignetteHost host(kBookFile);
  TU1PopupVignette* book = Open(host);
  ASSERT_NE(book, nullptr);
  auto& left = book->m_Braziers[0];
  const TVec3 tab = Centre(left.tab);
  ContentMouse::MoveTo(static_cast<int>(tab.m_X), static_cast<int>(tab.m_Y));
  ContentMouse::Press();
  EXPECT_TRUE(left.drag->IsRunning());
  EXPECT_GE(SoundPlayNumber("SFX_TabPull"), 0);
  ContentMouse::MoveTo(static_cast<int>(tab.m_X), 290);
  // This move goes far past the raised end. The tab has to stop at 274 and not follow the mouse to
  // 200.
  ContentMouse::MoveTo(static_cast<int>(tab.m_X), 200);
  ContentClock::Step(50);
  EXPECT_EQ(left.tab->Transform()->m_Position.m_Y, 274.0f);
  // The bowl rises as far as the tab was pulled: 311 - 274 = 37, so it goes from 266 to 229.
  EXPECT_EQ(left.bowl->Transform()->m_Position.m_Y, 229.0f) << "266 - (311 - 274)";
  // The glint has to wait for the release, even though the tab has already reached its end.
  EXPECT_FALSE(book->m_glintManager->IsGlintActive("LeftBrazier", "LeftBrazier"));
  ContentMouse::Release();
  EXPECT_FALSE(left.drag->IsRunning());
  EXPECT_TRUE(book->m_glintManager->IsGlintActive("LeftBrazier", "LeftBrazier"));
}

TEST_F(PopupWorld, ABowlTakesAFlameOnlyWithItsTabExactlyAtTheRaisedEnd) {
  VignetteHost host(kBookFile);
  TU1PopupVignette* book = Open(host);
  ASSERT_NE(book, nullptr);
  const char* steps[] = {"PLACE_LEFT_FLAME", "PLACE_MIDDLE_FLAME", "PLACE_RIGHT_FLAME"};
  const float raised[] = {274, 366, 273};
  // Index of the next unlit brazier; it moves on only when one has been lit. It also indexes the
  // three-entry arrays above, so it has to stay below three while rows remain. The table is
  // expected to light two in the first pass, which leaves the right brazier for the whole second
  // pass.
  int brazier = 0;
  for (bool exact : {true, false}) {
    for (const TItemUse& use : ItemUseTable("TOOL_U1Flame")) {
      SCOPED_TRACE(std::string(use.name) + (exact ? " raised" : " 1 px short"));
      auto& b = book->m_Braziers[brazier];
      // The tab is placed by hand to hit the boundary exactly. Raising means a smaller y, so
      // adding 1 leaves it a pixel short: 275 against 274 for the left one.
      b.tab->Transform()->m_Position.m_Y = raised[brazier] + (exact ? 0.0f : 1.0f);
      if (!use.held.empty()) Hold(use.held);
      Click(Centre(b.bowl));
      // Lighting needs both conditions. When it fails, the tip depends first on what is held: an
      // empty hand asks for a flame, a wrong item is refused, and only an accepted item leads to
      // the hint about raising the bowl.
      const bool lit = exact && use.accepted;
      EXPECT_EQ(b.flame->Transform()->Visible(), lit);
      EXPECT_EQ(b.bowl->m_IsExecutingMouseEvents, !lit);
      EXPECT_EQ(TaskStepDone("TASK_COMPLETE_POP_UP_BOOK", steps[brazier]), lit);
      if (lit) {
        EXPECT_TRUE(b.flameFade->IsRunning());
        EXPECT_FALSE(b.tab->m_IsExecutingMouseEvents);
        EXPECT_EQ(Profile().m_InventoryManager->GetItem("TOOL_U1Flame"), nullptr) << "the flame is used up";
        EXPECT_GE(SoundPlayNumber("SFX_FirePlace"), 0);
        EXPECT_TRUE(brazier == 0 ? Record().m_leftFlamePlaced
                                 : brazier == 1 ? Record().m_midFlamePlaced : Record().m_rightFlamePlaced);
        ++brazier;
      } else if (use.held.empty()) {
        EXPECT_EQ(TipShown(), "TIP_U1Popup_NeedFlame");
      } else if (use.accepted) {
        EXPECT_EQ(TipShown(), "TIP_U1PopupFlame_NeedToRaiseBrazierAllTheWayUp");
      } else {
        EXPECT_EQ(TipShown(), "TIP_U1PopupFlame_WrongTool");
        EXPECT_EQ(CursorItem(), "") << "a wrong item goes back to the toolbar";
      }
      // Empties the cursor for the next row, as the empty-handed row does not call Hold and would
      // otherwise click with the previous item.
      Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
      ContentClock::Step(3500);  // the tip banner goes
    }
  }
  EXPECT_EQ(brazier, 2);
  // In the second pass the clicks go to the right brazier with its tab at 274, one below its end
  // of 273, so even an accepted item must leave its flag unset.
  EXPECT_FALSE(Record().m_rightFlamePlaced);
}

// ---- phoenix and stone ------------------------------------------------------------------

TEST_F(PopupWorld, ThePhoenixGoesOnItsArmAndAWrongItemGoesBack) {
  VignetteHost host(kBookFile);
  TU1PopupVignette* book = Open(host);
  ASSERT_NE(book, nullptr);
  Click(ArmTop(book));
  EXPECT_EQ(TipShown(), "TIP_U1Popup_NeedPhoenix");
  Hold("TOOL_Other");
  Click(ArmTop(book));
  EXPECT_EQ(TipShown(), "TIP_U1PopupPhoenix_WrongTool");
  EXPECT_EQ(CursorItem(), "");
  // A refused item must leave the record alone as well as the screen, or the phoenix would appear
  // at the next opening without having been placed.
  EXPECT_FALSE(Record().m_phoenixPlaced);
  Hold("TOOL_U1PaperPhoenix");
  Click(ArmTop(book));
  EXPECT_TRUE(Record().m_phoenixPlaced);
  // The phoenix is visible at once while its fade-in is still running, so visibility alone does
  // not mean it is fully drawn.
  EXPECT_TRUE(book->m_Phoenix->Transform()->Visible());
  EXPECT_TRUE(book->m_PhoenixFadeInAnim->IsRunning());
  EXPECT_EQ(book->m_PhoenixArm->m_CursorID, 14);
  EXPECT_TRUE(TaskStepDone("TASK_COMPLETE_POP_UP_BOOK", "PLACE_PHEONIX"));
  EXPECT_EQ(Profile().m_InventoryManager->GetItem("TOOL_U1PaperPhoenix"), nullptr);
  // Pressing the placed phoenix with an item in hand sends the item home and starts the drag.
  Hold("TOOL_Other");
  // The arm's top is measured from the node's current matrix, so the press lands on it whatever
  // angle the arm has.
  const TVec3 top = ArmTop(book);
  ContentMouse::MoveTo(static_cast<int>(top.m_X), static_cast<int>(top.m_Y));
  ContentMouse::Press();
  EXPECT_EQ(CursorItem(), "");
  EXPECT_TRUE(book->m_PhoenixMouseRotationAnim->IsRunning());
  // Held past the lower limit on the left, the arm stays exactly at -64: no turn back.
  ContentMouse::MoveTo(300, 420);
  ContentClock::Step(50);
  EXPECT_EQ(book->m_PhoenixArm->Transform()->Rotation(), -64.0f);
  ContentMouse::Release();
  EXPECT_FALSE(book->m_PhoenixMouseRotationAnim->IsRunning());
  // Letting go at the lower limit leaves nothing to turn back, so the return animation must not
  // start.
  EXPECT_FALSE(book->m_PhoenixRotateBackAnim->IsRunning());
}

TEST_F(PopupWorld, RaisingThePhoenixNeedsAllFlamesNightAndNoClouds) {
  struct Row {
    int flames;
    bool day, clouds;
    const char* tip;  // null: positioned
  };
  // The third row has flames, sky and stars all wrong and still expects the flame tip, which fixes
  // the order of the checks. The next two rows show that day alone or clouds alone is enough to
  // refuse a phoenix with its three flames lit.
  const Row rows[] = {{0, false, false, "TIP_U1PopupUp_NeedPlaceAllFlames"},
                      {2, false, false, "TIP_U1PopupUp_NeedPlaceAllFlames"},
                      {2, true, true, "TIP_U1PopupUp_NeedPlaceAllFlames"},
                      {3, true, false, "TIP_U1Popup_SkyAndStarsWrong"},
                      {3, false, true, "TIP_U1Popup_SkyAndStarsWrong"},
                      {3, false, false, nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.flames) + (row.day ? " day" : "") + (row.clouds ? " clouds" : ""));
    // The flames are filled from left to right, so a count of 2 means left and middle. The flags
    // are rewritten in each pass because the rows share one record.
    Record().m_leftFlamePlaced = row.flames >= 1;
    Record().m_midFlamePlaced = row.flames >= 2;
    Record().m_rightFlamePlaced = row.flames >= 3;
    Record().m_phoenixPlaced = true;
    Record().m_PhoenixPositioned = false;
    VignetteHost host(kBookFile);
    TU1PopupVignette* book = Open(host);
    ASSERT_NE(book, nullptr);
    // Set after opening, because opening puts the book back to a clear night. Writing the members
    // directly spares the test the spins.
    book->m_IsDay = row.day;
    book->m_CloudsShowing = row.clouds;
    const TVec3 top = ArmTop(book);
    ContentMouse::MoveTo(static_cast<int>(top.m_X), static_cast<int>(top.m_Y));
    ContentMouse::Press();
    // The target of 90 lies beyond the arm's upper limit of 64, so the drag has to end by itself
    // while the button is still held.
    SwingTo(-60, 90);
    EXPECT_FALSE(book->m_PhoenixMouseRotationAnim->IsRunning()) << "the drag ends at the top";
    EXPECT_EQ(Record().m_PhoenixPositioned, row.tip == nullptr);
    EXPECT_TRUE(Record().m_phoenixPlaced);
    if (row.tip != nullptr) {
      EXPECT_EQ(TipShown(), row.tip);
      EXPECT_TRUE(book->m_PhoenixRotateBackAnim->IsRunning());
      EXPECT_GE(SoundPlayNumber("SFX_PhoenixRelease"), 0);
      EXPECT_FALSE(book->m_StoneArm->Transform()->Visible());
    } else {
      EXPECT_TRUE(book->m_StoneArm->Transform()->Visible());
      EXPECT_TRUE(book->m_StoneArmAnim->IsRunning());
      EXPECT_FALSE(book->m_PhoenixArm->m_IsExecutingMouseEvents);
      EXPECT_FALSE(book->m_Sky->m_IsExecutingMouseEvents);
      EXPECT_FALSE(book->m_Stars->m_IsExecutingMouseEvents);
      EXPECT_GE(SoundPlayNumber("SFX_PiePiece"), 0);
      // The first release after the drag is tested here, because it must not send a positioned
      // phoenix back down. For the refused rows the release after this block is the first one.
      ContentMouse::Release();
      EXPECT_FALSE(book->m_PhoenixRotateBackAnim->IsRunning()) << "the raised phoenix stays up";
      EXPECT_EQ(book->m_PhoenixArm->Transform()->Rotation(), 64.0f);
    }
    ContentMouse::Release();
    host.Close("U1Popup");
    ContentClock::Step(3500);
  }
}

TEST_F(PopupWorld, TheRefusedPhoenixTurnsBackAtThreeHundredDegreesASecond) {
  // No flame is lit, so the phoenix is refused at the top and the return turn starts.
  Record().m_phoenixPlaced = true;
  VignetteHost host(kBookFile);
  TU1PopupVignette* book = Open(host);
  ASSERT_NE(book, nullptr);
  const TVec3 top = ArmTop(book);
  ContentMouse::MoveTo(static_cast<int>(top.m_X), static_cast<int>(top.m_Y));
  ContentMouse::Press();
  SwingTo(-60, 90);
  ContentMouse::Release();
  // The turn began in the frames of the swing's last 50 ms or so.
  ASSERT_TRUE(book->m_PhoenixRotateBackAnim->IsRunning());
  // From the upper limit 64 back to -64 is a turn of -128 degrees. At 300 degrees a second that
  // takes 128 / 300 = 0.42667 s, or 426.67 ms.
  EXPECT_EQ(book->m_PhoenixRotateByAnim->m_RotateBy, -128.0f);
  EXPECT_NEAR(book->m_PhoenixRotateByAnim->m_Duration, 426.67f, 0.01f);
  EXPECT_FALSE(book->m_PhoenixArm->m_IsExecutingMouseEvents) << "no grabbing while it turns back";
  // With up to about 50 ms already gone, 300 ms more make 350 at most, still inside the 426.67 ms
  // turn. The next 150 ms bring the total to at least 450 and past its end.
  ContentClock::Step(300);
  EXPECT_TRUE(book->m_PhoenixRotateByAnim->IsRunning());
  ContentClock::Step(150);
  EXPECT_FALSE(book->m_PhoenixRotateByAnim->IsRunning());
  // The return as a whole may outlast the timed turn, so this waits for it separately before
  // checking the final angle and that the arm can be grabbed again.
  for (int ms = 0; ms < 10000 && book->m_PhoenixRotateBackAnim->IsRunning(); ms += 16) ContentClock::Frame();
  EXPECT_NEAR(book->m_PhoenixArm->Transform()->Rotation(), -64.0f, 0.5f);
  EXPECT_TRUE(book->m_PhoenixArm->m_IsExecutingMouseEvents);
}

TEST_F(PopupWorld, TheStoneGoesToTheInventoryAndStaysTaken) {
  // A positioned phoenix in the record brings the stone arm out at opening, so the test reaches
  // the stone without placing flames or swinging the arm.
  Record().m_PhoenixPositioned = true;
  Record().m_phoenixPlaced = true;
  VignetteHost host(kBookFile);
  TU1PopupVignette* book = Open(host);
  ASSERT_NE(book, nullptr);
  ASSERT_TRUE(book->m_Stone->Transform()->Visible());
  Click(Centre(book->m_Stone));
  EXPECT_TRUE(Record().m_stoneTaken);
  EXPECT_FALSE(book->m_Stone->Transform()->Visible());
  EXPECT_TRUE(TaskStepDone("TASK_COMPLETE_POP_UP_BOOK", "PICK_UP_QUEEN_PIE_PIECE"));
  // The record, the hidden stone and the task step are checked straight after the click; the
  // inventory is looked at after two more seconds, by which time the piece must have arrived.
  ContentClock::Step(2000);
  EXPECT_NE(Profile().m_InventoryManager->GetItem("TOOL_U1QueenPie"), nullptr);
}

// ---- gardener discs, box and scroll -----------------------------------------------------

TEST_F(PopupWorld, TheLeftTabSlidesItsSliderOutAndGrows) {
  VignetteHost host(kBookFile);
  TU1PopupVignette* book = Open(host);
  ASSERT_NE(book, nullptr);
  ContentMouse::MoveTo(176, 470);
  ContentMouse::Press();
  EXPECT_TRUE(book->m_LeftBottomPullTabMouseDragAnim->IsRunning());
  // Only the mouse's y changes, yet the tab moves from (176, 470) to (127, 555): it follows its
  // own slanting track. The last move, to 620, lies beyond the end and must not carry it further.
  for (int y : {500, 530, 560, 620}) ContentMouse::MoveTo(176, y);
  ContentClock::Step(50);
  ContentMouse::Release();
  EXPECT_EQ(book->m_LeftBottomPullTab->Transform()->m_Position.m_X, 127.0f);
  EXPECT_EQ(book->m_LeftBottomPullTab->Transform()->m_Position.m_Y, 555.0f);
  EXPECT_NEAR(book->m_LeftSlider->Transform()->m_Position.m_Y, 547.0f, 0.01f);
  EXPECT_NEAR(book->m_LeftBottomPullTab->Transform()->m_Scale.m_X, 0.8f, 1e-4f);
  // The right tab follows the mouse's x between 685 and 810; its slider keeps 148 to the left.
  const TVec3 right = Centre(book->m_RightBottomPullTab);
  ContentMouse::MoveTo(static_cast<int>(right.m_X), static_cast<int>(right.m_Y));
  ContentMouse::Press();
  ContentMouse::MoveTo(700, static_cast<int>(right.m_Y));
  // 600 is past the left limit, so the tab stops at 685. The slider has then moved by the tab's
  // full travel of 125.
  ContentMouse::MoveTo(600, static_cast<int>(right.m_Y));
  ContentClock::Step(50);
  ContentMouse::Release();
  EXPECT_EQ(book->m_RightBottomPullTab->Transform()->m_Position.m_X, 685.0f);
  EXPECT_EQ(book->m_RightSlider->Transform()->m_Position.m_X, 533.0f) << "658 - (810 - 685)";
}

TEST_F(PopupWorld, ADiscSlotTakesItsDiscOnlyWithTheTabWithinThreeUnitsOfItsEnd) {
  struct Row {
    const char* name;
    float left, right;  // the tabs' x
    bool out;
  };
  // The ends are x 127 for the left tab and 685 for the right. 129.5 and 682.5 are each 2.5 away
  // and pass; 130 and 688 are exactly 3 away and are refused, so the limit itself does not count
  // as within.
  const Row tabs[] = {{"at the end", 127, 685, true}, {"2.5 short", 129.5f, 682.5f, true}, {"3 short", 130, 688, false}};
  for (const Row& tab : tabs) {
    for (const TItemUse& leftUse : ItemUseTable("TOOL_WCLeftGardenerDisc")) {
      SCOPED_TRACE(std::string(tab.name) + " " + leftUse.name);
      // Each combination starts from unplaced discs and a fresh task list, since a disc placed in
      // an earlier pass would change what the book opens as.
      Record().m_LeftGardenerDiscPlaced = false;
      Record().m_RightGardenerDiscPlaced = false;
      Profile().m_TaskList->Reset();
      VignetteHost host(kBookFile);
      TU1PopupVignette* book = Open(host);
      ASSERT_NE(book, nullptr);
      // Only the tabs' x is set, after the pop-ups have settled; an animation still running could
      // move the tabs away from the boundary values.
      book->m_LeftBottomPullTab->Transform()->m_Position.m_X = tab.left;
      book->m_RightBottomPullTab->Transform()->m_Position.m_X = tab.right;
      for (bool leftSlot : {true, false}) {
        // The table is made for the left disc, so its matching row is turned into the right disc
        // for the right slot. The other rows are used unchanged for both slots.
        const std::string held = leftUse.held == "TOOL_WCLeftGardenerDisc" && !leftSlot ? "TOOL_WCRightGardenerDisc"
                                                                                      : leftUse.held;
        if (!held.empty()) Hold(held);
        Click(leftSlot ? kLeftSlot : kRightSlot);
        const bool placed = tab.out && leftUse.accepted;
        EXPECT_EQ(leftSlot ? Record().m_LeftGardenerDiscPlaced : Record().m_RightGardenerDiscPlaced, placed) << leftSlot;
        EXPECT_EQ((leftSlot ? book->m_LeftGardenerDisc : book->m_RightGardenerDisc)->Transform()->Visible(), placed);
        EXPECT_EQ(TaskStepDone("TASK_SCROLL_POPUPBOOK", leftSlot ? "PLACE_LEFT_DISC" : "PLACE_RIGHT_DISC"), placed);
        if (placed) {
          EXPECT_FALSE((leftSlot ? book->m_LeftGardenerDiscHotSpot : book->m_RightGardenerDiscHotSpot)
                           ->m_IsExecutingMouseEvents);
          EXPECT_GE(SoundPlayNumber("SFX_PlacePaperPiece"), 0);
        } else if (held.empty()) {
          // This tip comes wherever the tab stands. The hint to move the tab further is left for a
          // hand that holds an accepted item.
          EXPECT_EQ(TipShown(), "TIP_U1PopupBook_NeedGardenerDisc");
        } else if (!leftUse.accepted) {
          EXPECT_EQ(TipShown(), "TIP_U1PopupBook_GardenerDisc_WrongTool");
          EXPECT_EQ(CursorItem(), held) << "a wrong item stays on the cursor here";
        } else {
          EXPECT_EQ(TipShown(), "TIP_U1PopupBook_MoveTabMore");
        }
        Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
        ContentClock::Step(3500);
      }
      host.Close("U1Popup");
      ContentClock::Step(50);
    }
  }
}

TEST_F(PopupWorld, BothDiscsInEitherOrderFoldTheBookAndTheScrollLeavesIt) {
  for (bool leftFirst : {true, false}) {
    SCOPED_TRACE(leftFirst);
    // Without this reset the second order would find both discs placed and open as the box at
    // once.
    Record().m_LeftGardenerDiscPlaced = false;
    Record().m_RightGardenerDiscPlaced = false;
    Record().m_ScrollTaken = false;
    VignetteHost host(kBookFile);
    TU1PopupVignette* book = Open(host);
    ASSERT_NE(book, nullptr);
    book->m_LeftBottomPullTab->Transform()->m_Position.m_X = 127;
    book->m_RightBottomPullTab->Transform()->m_Position.m_X = 685;
    // The debug item is accepted by both slots, so the same code can run the two orders without
    // choosing a disc.
    Hold("debug");
    Click(leftFirst ? kLeftSlot : kRightSlot);
    ASSERT_TRUE(leftFirst ? Record().m_LeftGardenerDiscPlaced : Record().m_RightGardenerDiscPlaced);
    EXPECT_FALSE(book->m_StartBoxDelayAnim->IsRunning()) << "one disc alone never folds";
    // 2,500 ms is longer than the fold's delay of about two seconds, so a fold wrongly started by
    // a single disc would show by now.
    ContentClock::Step(2500);
    EXPECT_FALSE(Playing(book->m_BoxVideo));
    Hold("debug");
    Click(leftFirst ? kRightSlot : kLeftSlot);
    EXPECT_TRUE(book->m_StartBoxDelayAnim->IsRunning());
    // Brackets the delay: the clip must not be playing 1,900 ms after the second disc and must be
    // playing at 2,100 ms.
    ContentClock::Step(1900);
    EXPECT_FALSE(Playing(book->m_BoxVideo));
    ContentClock::Step(200);
    EXPECT_TRUE(Playing(book->m_BoxVideo));
    EXPECT_GE(SoundPlayNumber("SFX_FoldUp"), 0);
    // The box stays hidden while the folding clip plays and takes the open book's place only when
    // the clip has ended.
    EXPECT_FALSE(book->m_BoxRoot->Transform()->Visible());
    PlayOut(book->m_BoxVideo);
    EXPECT_TRUE(book->m_BoxRoot->Transform()->Visible());
    EXPECT_FALSE(book->m_OpenBookRoot->Transform()->Visible());
    EXPECT_TRUE(book->m_ScrollAlphaAnim->IsRunning());
    ContentClock::Step(600);
    EXPECT_NEAR(book->m_Scroll->Transform()->m_Alpha, 1.0f, 1e-4f);
    // The cursor is cleared so that the scroll is clicked with an empty hand and not with a
    // leftover debug item.
    Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
    Click(Centre(book->m_Scroll));
    EXPECT_TRUE(Record().m_ScrollTaken);
    EXPECT_TRUE(TaskStepDone("TASK_SCROLL_POPUPBOOK", "PICK_UP_SCROLL"));
    EXPECT_EQ(GlobalValue("gU1PopupBookScrollTaken"), 1.0f);
    EXPECT_EQ(PendingScreenSet(), "data\\Underground1b.level");
    EXPECT_EQ(PendingLocation(), "MAP_ROOM");
    EXPECT_NE(Profile().m_InventoryManager->GetItem("TOOL_WCScroll"), nullptr);
    ForgetScreenChange();
    host.Close("U1Popup");
    ContentClock::Step(50);
  }
}

TEST_F(PopupWorldWithoutClips, AFoldWhoseClipCannotPlayShowsTheBoxAtOnce) {
  // With the left disc already in the record, the right one is enough to start the fold.
  Record().m_LeftGardenerDiscPlaced = true;
  VignetteHost host(kBookFile);
  TU1PopupVignette* book = Open(host, false);
  ASSERT_NE(book, nullptr);
  // Open was told not to wait, so the pop-ups are settled here before the tab is moved by hand.
  Settle(book);
  book->m_RightBottomPullTab->Transform()->m_Position.m_X = 685;
  Hold("TOOL_WCRightGardenerDisc");
  Click(kRightSlot);
  ASSERT_TRUE(Record().m_RightGardenerDiscPlaced);
  // Runs just past the two-second delay. With no clip to play, the box must already stand there,
  // without a further wait.
  ContentClock::Step(2100);
  EXPECT_TRUE(book->m_BoxRoot->Transform()->Visible());
  EXPECT_FALSE(book->m_OpenBookRoot->Transform()->Visible());
  // The count is for the box clip's name, so the line logged for the missing opening clip does not
  // add to it.
  EXPECT_EQ(LogCount("PopUpBeaconTransBox_x264.mp4 could not be played"), 1) << Log();
}

}  // namespace
}  // namespace content_test::popup_book_test
