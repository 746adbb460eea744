// The library's pop-up book in a small real world: its record, the openings (dormant,
// first with the phoenix, later ones straight to the video), the rebuild from the record
// behind the video, the exit and doors, the weather wheel and its rings, and the sky dial.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/library_popup_records.h"
#include "core/save_state_registries.h"
#include "levels/inventory_item_scene_node.h"
#include "platform/os/content_path.h"
#include "platform/random.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/mouse_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/physical_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/particles/particle_emitter.h"
#include "scene/particles/particle_emitter_group.h"
#include "scene/particles/particle_engine.h"
#include "scene/transform.h"
#include "services/inventory.h"
#include "services/video_scene_node.h"
#include "vignettes/library_popup_book.h"
#include "vignettes/library_popup_closed_book.h"
#include "vignettes/library_popup_sky.h"
#include "vignettes/library_popup_statue.h"
#include "vignettes/library_popup_wheel.h"
#include "test_support.h"

namespace content_test::library_popup_book_test {
namespace {

// The same path keys the stand-by clip in the LBPopupWorld constructor, and its file name is what
// the missing-clip test looks for in the log, so the three have to change together.
const char* const kClip = "data/Videos/library book_x264.mp4";
// The wheel's top rim, above the page's click shield; a point of the wheel under the
// shield, clear of the doorway.
const int kRimX = 503, kRimY = 90;
const int kHubX = 420, kHubY = 200;

bool Playing(TVideoSceneNode* node) { return node->Video()->IsPlaying(); }

// Frames until the clip has played out; its reading thread runs in real time.
void PlayOut(TVideoSceneNode* node) {
  // Content time and clip time are separate here: each turn runs one content frame, then sleeps 2
  // ms of real time so that the reading thread can get on. After 20 real seconds the loop gives up
  // without failing, which leaves the caller's next expectations to notice. The frame after the
  // loop lets the book react to the end of the clip; the first-opening test checks straight
  // afterwards that the shield is gone and the wheel is growing.
  const auto start = std::chrono::steady_clock::now();
  while (Playing(node) && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    ContentClock::Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ContentClock::Frame();
}

// The pending change lives in globals that outlast a click. A test that clicks several times calls
// this in between, or the second click would pass on what the first one left behind.
void ForgetScreenChange() {
  NextScreenSetFile.clear();
  nextLocationName.clear();
  PendingFadeTarget.clear();
  ScreenSetChangePending = false;
}

bool Shown(TBaseSceneNode* node) { return node->Transform()->Visible(); }
// Alpha is not confined to 0..1 in these tests: the lit book light is expected at -1, the finished
// weather at -0.5, and a glowing ring somewhere below -0.1. A check for "greater than 0" would
// miss all of these.
float Alpha(TBaseSceneNode* node) { return node->Transform()->Alpha(); }

class LBPopupWorld : public ContentWorld {
 protected:
  // The world is described in the constructor because constructors run from base to derived and
  // all of them before SetUp. A derived fixture can therefore still change these members, as the
  // one without the clip does, before SetUp runs.
  LBPopupWorld() {
    art.Manifest("library_popup");
    sounds = {"ENV_Library", "SFX_OpenBook", "SFX_PhoenixAppear", "SFX_Tab",      "SFX_CircleGlow",
              "SFX_SymbolGlow", "SFX_SkyLoop", "SFX_ChangeToDay", "SFX_OpenDoors"};
    loopingSounds = {"ENV_Library", "SFX_SkyLoop", "SFX_CircleGlow"};
    // The labels must match those the tests pass to TaskStepDone: the step for going to the book,
    // the water circle and the fourth disc.
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_OPEN_LIBRARY_POPUP_BOOK\"><Step label=\"GO_TO_POPUP_BOOK\"/></Task>"
        "<Task label=\"TASK_OPEN_STATUE_DOOR\"><Step label=\"SOLVE_WATER_CIRCLE\"/>"
        "<Step label=\"SOLVE_LIGHTNING_CIRCLE\"/><Step label=\"SOLVE_SUN_CIRCLE\"/></Task>"
        "<Task label=\"TASK_SOLVE_EYE_PUZZLE\"><Step label=\"PICK_UP_DISC_4\"/></Task></Tasks>";
    art.Declare("data/Art/levels/lbshelf.jpg", 1024, 768);
    screenSets = {{"LBSHELF", "data\\LBShelf.level", "data\\Art\\levels\\lbshelf.jpg", {}, "Main", {"TOOL_EyeSymbol"}}};
    videos = {{kClip, 8}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    // A fatal assertion inside the base SetUp returns from that function alone, so without this
    // check the fixture would go on to enter a screen set in a half-built world.
    if (HasFatalFailure()) return;
    Enter("LBSHELF");
  }
  // The qualified name is needed because this method hides the base template of the same name. It
  // returns a reference, so tests write flags into it before they build a host and later read back
  // what the book wrote.
  TLBPopupSaveState& Record() { return ContentWorld::Record<TLBPopupSaveState>(ELBPopup); }
  static TLBPopupVignette* Book(VignetteHost& host) { return host.As<TLBPopupVignette>("LBPopup"); }
  // Opens the book; with playOut the phoenix (if any) and the clip play out and the wheel
  // grows in.
  TLBPopupVignette* Open(VignetteHost& host, bool playOut = true) {
    // ASSERT macros cannot be used in a function that returns a value, so a missing book is
    // reported with EXPECT and handed back as null; callers assert on the result. The pointer
    // comparison further down makes sure that the book works on the very record the tests edit.
    TLBPopupVignette* book = Book(host);
    EXPECT_NE(book, nullptr);
    if (book == nullptr) return nullptr;
    EXPECT_EQ(book->SaveState(), &Record());
    host.Open("LBPopup");
    ContentClock::Frame();
    if (playOut) {
      // The phoenix takes 250 + 50 + 700 = 1000 ms of content time, so 1200 covers it with some
      // room. On a later opening there is no phoenix and the clip is already under way during this
      // step; PlayOut then waits for whatever is left of it.
      ContentClock::Step(1200);  // a first opening's phoenix
      PlayOut(book->m_Video);
      ContentClock::Step(1200);  // the wheel's grow-in, the disc's rise
    }
    return book;
  }
  // The book after its clip, with the wheel turned to the angle.
  static void TurnWheel(TLBPopupVignette* book, float angle) { book->m_wheel->Transform()->SetRotation(angle); }
};

class LBPopupWorldWithoutClip : public LBPopupWorld {
 protected:
  // The base constructor has already listed the clip by now, so clearing the map takes it out
  // before SetUp runs.
  LBPopupWorldWithoutClip() { videos.clear(); }
};

// ---- record -----------------------------------------------------------------------------

class LBPopupRecord : public ::testing::Test {
 protected:
  // These tests need no content world, just a content root of their own. TearDown runs before the
  // fixture's members are destroyed, so the root no longer points at dir_ when that goes away.
  void SetUp() override { SetContentRoot(dir_.path()); }
  void TearDown() override { SetContentRoot(""); }
  TempDir dir_;
};

TEST_F(LBPopupRecord, AFreshRecordLightsTheRightRingAndDrawsEachButtonOnce) {
  for (uint32_t seed : {1u, 7u, 99u, 12345u}) {
    SCOPED_TRACE(seed);
    // The seed has to come before the record, since the button order is drawn while the record is
    // made. Several seeds are tried because one lucky draw could hide a repeated button.
    RandSeed(seed);
    TLBPopupSaveState record;
    const std::string bytes = RecordBytes(record);
    ASSERT_EQ(bytes.size(), 33u);
    // Counting from the total of 33, the common base takes bytes 0 to 10. Eight cleared flags
    // follow at 11 to 18, the right ring's flag is 1 at byte 19, the four drawn buttons sit at 20
    // to 23, and nine zero bytes fill 24 to 32.
    EXPECT_TRUE(MatchesHex(bytes, std::string(kFreshVignetteBase) + " 00 00 00 00 00 00 00 00 01 ?? ?? ?? ?? " +
                                      RepeatedHex("00", 9)));
    bool seen[4] = {};
    for (int i = 0; i < 4; ++i) {
      // The cast keeps a byte such as FF from turning negative where char is signed. The fatal
      // check that follows also guards the index into seen. Four values below 4 with no repeat
      // must be 0, 1, 2 and 3 in some order.
      const auto v = static_cast<uint8_t>(bytes[static_cast<size_t>(20 + i)]);
      ASSERT_LT(v, 4) << "entry " << i;
      EXPECT_FALSE(seen[v]) << "button " << int(v) << " twice";
      seen[v] = true;
      EXPECT_EQ(record.GetMastermindSolution(i), static_cast<TLBPopupMastermindButtonType>(v));
    }
  }
}

TEST_F(LBPopupRecord, EachFieldHasItsByteAndReadsBack) {
  // Each row pairs a pointer to a flag with the byte it is saved in, so one loop can set the flag,
  // find its byte and read it back. The right ring is not in the table because it starts out set;
  // the loop clears it instead.
  struct Row {
    const char* name;
    bool TLBPopupSaveState::*flag;
    size_t offset;
  };
  const Row rows[] = {{"lever", &TLBPopupSaveState::m_leverRevealed, 11},
                      {"doors", &TLBPopupSaveState::m_doorsOpened, 12},
                      {"librarian", &TLBPopupSaveState::m_librarianRaised, 13},
                      {"cloud", &TLBPopupSaveState::m_cloudSelected, 14},
                      {"swirl", &TLBPopupSaveState::m_swirlSelected, 15},
                      {"drop", &TLBPopupSaveState::m_dropSelected, 16},
                      {"ring left", &TLBPopupSaveState::m_ringLeftActive, 17},
                      {"ring mid", &TLBPopupSaveState::m_ringMidActive, 18},
                      {"stairs", &TLBPopupSaveState::m_stairsRevealed, 24},
                      {"solved", &TLBPopupSaveState::m_mastermindSolved, 29},
                      {"book", &TLBPopupSaveState::m_bookOpened, 30},
                      {"symbol", &TLBPopupSaveState::m_SymbolTaken, 31},
                      {"beacon", &TLBPopupSaveState::m_beaconTaken, 32}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TLBPopupSaveState record;
    // A fresh record has the right ring lit, which would leave a second 1 at byte 19 next to the
    // flag under test.
    record.m_ringRightActive = false;
    record.*row.flag = true;
    const std::string bytes = RecordBytes(record);
    ASSERT_EQ(bytes.size(), 33u);
    // Every byte after the base must be 0 except the row's own. For "doors" that means 1 at byte
    // 12 and 0 elsewhere. Bytes 20 to 23 are left out because they hold the random button order.
    for (size_t i = 11; i < 33; ++i) {
      if (i < 20 || i > 23) { EXPECT_EQ(bytes[i], i == row.offset ? '\1' : '\0') << i; }
    }
    TLBPopupSaveState read;
    EXPECT_EQ(FromBytes(read, bytes), 33);
    EXPECT_TRUE(read.*row.flag);
    EXPECT_FALSE(read.m_ringRightActive);
    // The record read into has drawn a button order of its own, so equal bytes also show that
    // loading replaced that draw with the saved one.
    EXPECT_EQ(RecordBytes(read), bytes);
  }
  // The two blocks keep their entry order; 255 is "not a button".
  TLBPopupSaveState record;
  record.m_mastermindSolution = {TFlake, TNotAButtonType, TFlower, TLeaf};
  record.SetDecalsPlaced(1, true);
  record.SetDecalsPlaced(3, true);
  const std::string bytes = RecordBytes(record);
  // The slice starts at byte 20. The solution gives 03 FF 00 02, byte 24 is the stairs flag at 00,
  // and bytes 25 to 28 are the decals, where entries 1 and 3 give 00 01 00 01.
  EXPECT_TRUE(MatchesHex(bytes.substr(20, 9), "03 FF 00 02 00 00 01 00 01"));
  TLBPopupSaveState read;
  FromBytes(read, bytes);
  EXPECT_EQ(read.GetMastermindSolution(1), TNotAButtonType);
  EXPECT_EQ(read.GetMastermindSolution(0), TFlake);
  EXPECT_TRUE(read.GetDecalsPlaced(3));
  EXPECT_FALSE(read.GetDecalsPlaced(2));
}

TEST_F(LBPopupRecord, AllFourDecalsArePlacedOnlyWhenEachIs) {
  // The first two rows leave out the last and the first decal in turn, so a check that skips
  // either end of the block would fail.
  const struct {
    bool placed[4];
    bool all;
  } rows[] = {{{true, true, true, false}, false},
              {{false, true, true, true}, false},
              {{false, false, false, false}, false},
              {{true, true, true, true}, true}};
  for (const auto& row : rows) {
    TLBPopupSaveState record;
    for (int i = 0; i < 4; ++i) record.SetDecalsPlaced(i, row.placed[i]);
    EXPECT_EQ(record.IsDecalsPlaced(), row.all);
  }
  TLBPopupSaveState record;
  // Valid entries are 0 to 3. Setting one past the end or one before the start must not make the
  // decals count as placed, and reading entry 4 gives false.
  record.SetDecalsPlaced(4, true);
  record.SetDecalsPlaced(-1, true);
  EXPECT_FALSE(record.GetDecalsPlaced(4));
  EXPECT_FALSE(record.IsDecalsPlaced());
}

TEST_F(LBPopupRecord, ADamagedFlagByteReadsAsSet) {
  TLBPopupSaveState record;
  std::string bytes = RecordBytes(record);
  // Neither value is a plain 1, and 80 has its lowest bit clear, so a reader that looked at that
  // bit alone would take the book as unopened. Saving again writes both flags as 1.
  bytes[12] = '\x07';  // doors
  bytes[30] = '\x80';  // book
  TLBPopupSaveState read;
  EXPECT_EQ(FromBytes(read, bytes), 33);
  EXPECT_TRUE(read.m_doorsOpened);
  EXPECT_TRUE(read.m_bookOpened);
  const std::string again = RecordBytes(read);
  EXPECT_EQ(again[12], '\1');
  EXPECT_EQ(again[30], '\1');
}

// ---- openings ---------------------------------------------------------------------------

TEST_F(LBPopupWorld, ADormantBookStaysClosedUnlitAndOnlyGivesATip) {
  SetGlobalFriendlyValue("LibrarianMouthPuzzleDone", 0.0f);
  VignetteHost host(ELBPopup);
  TLBPopupVignette* book = Open(host, false);
  ASSERT_NE(book, nullptr);
  ContentClock::Step(500);
  EXPECT_TRUE(Shown(book->m_ClosedBookRoot));
  EXPECT_FALSE(Shown(book->m_OpenBookRoot));
  EXPECT_FALSE(Shown(book->m_pedestalLight));
  EXPECT_FALSE(Shown(book->m_bookDropShadow));
  EXPECT_EQ(Alpha(book->m_ClosedBookScene->m_bookLightRoot), 0.0f);
  // The flag must stay clear here, because a set flag sends the next opening straight to the clip
  // and the phoenix would never be seen.
  EXPECT_FALSE(Record().m_bookOpened);
  EXPECT_FALSE(Playing(book->m_Video));
  EXPECT_FALSE(TaskStepDone("TASK_OPEN_LIBRARY_POPUP_BOOK", "GO_TO_POPUP_BOOK"));

  // A press with nothing held, then with another item: the tip, the book stays shut.
  ContentMouse::Click(500, 600);
  EXPECT_EQ(TipShown(), "PUZZLE_LBPopupBook_NeedMouthFire");
  GiveItem("TOOL_EyeSymbol", true);
  ContentMouse::Click(500, 600);
  // This is longer than the whole phoenix sequence of 1000 ms, so if the press had started it, the
  // open book would be showing by now.
  ContentClock::Step(1200);
  EXPECT_FALSE(Shown(book->m_OpenBookRoot));
  EXPECT_FALSE(book->m_ClosedBookScene->m_phoenixFadeIn->IsRunning());
  EXPECT_EQ(GlobalValue("LibrarianMouthPuzzleDone"), 0.0f);
}

TEST_F(LBPopupWorld, TheFirstOpeningPlaysThePhoenixThenTheClipAndTheOpenBookComesUp) {
  SetGlobalFriendlyValue("LibrarianMouthPuzzleDone", 1.0f);
  VignetteHost host(ELBPopup);
  TLBPopupVignette* book = Open(host, false);
  ASSERT_NE(book, nullptr);
  // The record is marked within the first frame, while the phoenix is still running, and not once
  // the clip has ended. From then on an opening counts as a later one.
  EXPECT_TRUE(Record().m_bookOpened);
  EXPECT_TRUE(TaskStepDone("TASK_OPEN_LIBRARY_POPUP_BOOK", "GO_TO_POPUP_BOOK"));
  EXPECT_EQ(Alpha(book->m_ClosedBookScene->m_bookLightRoot), -1.0f);
  EXPECT_TRUE(Shown(book->m_pedestalLight));
  EXPECT_TRUE(Shown(book->m_ClosedBookRoot));
  EXPECT_FALSE(Shown(book->m_OpenBookRoot));
  EXPECT_TRUE(book->m_ClosedBookScene->m_phoenixFadeIn->IsRunning());
  EXPECT_FALSE(Playing(book->m_Video));
  EXPECT_FALSE(book->m_ClosedBookScene->m_Book->m_IsExecutingMouseEvents) << "the book takes no second press";

  ContentClock::Step(200);
  EXPECT_FALSE(Playing(book->m_Video)) << "still the phoenix";
  ContentClock::Step(1000);  // 250 + 50, then 700
  EXPECT_TRUE(Playing(book->m_Video));
  EXPECT_FALSE(Shown(book->m_ClosedBookRoot));
  EXPECT_TRUE(Shown(book->m_OpenBookRoot));
  EXPECT_TRUE(Shown(book->m_MouseClickShield));
  // The play number works as an order of play as well as a flag: it is negative for a sound that
  // has not been played, and a later sound has the higher number.
  EXPECT_GE(SoundPlayNumber("SFX_OpenBook"), 0);
  EXPECT_GT(SoundPlayNumber("SFX_OpenBook"), SoundPlayNumber("SFX_PhoenixAppear"));

  // While the clip plays no click reaches the page.
  ContentMouse::Click(kRimX, kRimY);
  EXPECT_LT(SoundPlayNumber("SFX_Tab"), 0);

  PlayOut(book->m_Video);
  EXPECT_FALSE(Shown(book->m_MouseClickShield));
  EXPECT_TRUE(Shown(book->m_bookDropShadow));
  EXPECT_TRUE(book->m_wheel->m_scalePath->IsRunning());
  // The wheel starts at scale 0 and takes presses once it has grown to full size; the same flag is
  // expected to be true 1200 ms later.
  EXPECT_FALSE(book->m_wheel->m_IsExecutingMouseEvents) << "deaf while it grows";
  ContentClock::Step(1200);
  EXPECT_NEAR(book->m_wheel->Transform()->Scale().m_X, 1.0f, 0.02f);
  EXPECT_TRUE(book->m_wheel->m_IsExecutingMouseEvents);
  EXPECT_TRUE(book->m_wheel->m_tab->m_IsExecutingMouseEvents);
  EXPECT_TRUE(Shown(book->m_wheel->m_tabGlow));
  // Being the last child is what puts the sky in front of its siblings, so a node added to the
  // same parent after it would break this.
  EXPECT_EQ(book->m_sky->GetParent()->Children().back(), book->m_sky) << "the sky over the page";
  // The right ring glows first; the others stay dark.
  EXPECT_LT(Alpha(book->m_ringRight), -0.1f);
  // The dark rings must be exactly 0, while the glowing one is compared with a limit because its
  // alpha keeps changing as it pulses.
  EXPECT_EQ(Alpha(book->m_ringLeft), 0.0f);
  EXPECT_EQ(Alpha(book->m_ringMid), 0.0f);
}

TEST_F(LBPopupWorld, ALaterOpeningGoesStraightToTheClipAndClosingDuringItLeavesThePageUnprepared) {
  SetGlobalFriendlyValue("LibrarianMouthPuzzleDone", 1.0f);
  Record().m_bookOpened = true;
  VignetteHost host(ELBPopup);
  TLBPopupVignette* book = Open(host, false);
  ASSERT_NE(book, nullptr);
  EXPECT_TRUE(Playing(book->m_Video)) << "no phoenix";
  EXPECT_FALSE(Shown(book->m_ClosedBookRoot));
  EXPECT_LT(SoundPlayNumber("SFX_PhoenixAppear"), 0);

  host.Close("LBPopup");
  // The wait outlasts the usual growth of the wheel, so a preparation wrongly started by the
  // interrupted clip would have left the wheel's scale above 0.
  ContentClock::Step(1500);
  EXPECT_FALSE(book->m_wheel->m_scalePath->IsRunning()) << "a closed book is not prepared";
  EXPECT_EQ(book->m_wheel->Transform()->Scale().m_X, 0.0f);

  host.Open("LBPopup");
  ContentClock::Frame();
  EXPECT_TRUE(Playing(book->m_Video)) << "every opening replays the clip";
  // The shield has to be raised again on each opening, as the page underneath is not ready until
  // this run of the clip is over.
  EXPECT_TRUE(Shown(book->m_MouseClickShield));
  PlayOut(book->m_Video);
  ContentClock::Step(1200);
  EXPECT_NEAR(book->m_wheel->Transform()->Scale().m_X, 1.0f, 0.02f);
  EXPECT_FALSE(Shown(book->m_MouseClickShield));
}

TEST_F(LBPopupWorldWithoutClip, AMissingClipEndsTheVideoPhaseAsAFinishedOneWould) {
  SetGlobalFriendlyValue("LibrarianMouthPuzzleDone", 1.0f);
  Record().m_bookOpened = true;
  VignetteHost host(ELBPopup);
  TLBPopupVignette* book = Open(host, false);
  ASSERT_NE(book, nullptr);
  // There is no clip to wait for, so content time alone must bring the page up. If the book waited
  // for an end that never comes, the shield would stay and the wheel would remain at scale 0.
  ContentClock::Step(1200);
  EXPECT_FALSE(Shown(book->m_MouseClickShield));
  EXPECT_NEAR(book->m_wheel->Transform()->Scale().m_X, 1.0f, 0.02f);
  EXPECT_TRUE(book->m_wheel->m_IsExecutingMouseEvents);
  EXPECT_TRUE(Logged("library book_x264.mp4")) << Log();
}

TEST_F(LBPopupWorld, TheEyeSymbolIsTakenFromTheCoverAndStaysTaken) {
  SetGlobalFriendlyValue("LibrarianMouthPuzzleDone", 0.0f);
  VignetteHost host(ELBPopup);
  TLBPopupVignette* book = Open(host, false);
  ASSERT_NE(book, nullptr);
  // The cover's symbol can be taken while the book is still dormant, so this press has to reach it
  // and must not be swallowed by the book's tip.
  ContentMouse::ClickNode(book->m_ClosedBookScene->EyeSymbol());
  EXPECT_TRUE(Record().m_SymbolTaken);
  const std::vector<std::string> items = Inventory();
  EXPECT_NE(std::find(items.begin(), items.end(), "TOOL_EyeSymbol"), items.end());
  EXPECT_EQ(GlobalValue("G_LBBookEyePieceTaken"), 1.0f);
  EXPECT_TRUE(TaskStepDone("TASK_SOLVE_EYE_PUZZLE", "PICK_UP_DISC_4"));
  EXPECT_FALSE(Shown(book->m_ClosedBookScene->EyeSymbol()));
  host.Close("LBPopup");
  ContentClock::Step(500);
  // The node is shown again on purpose. Taking the symbol had already hidden it, so without this
  // line the last check would pass even if opening ignored the record.
  book->m_ClosedBookScene->EyeSymbol()->Transform()->SetVisible(true);
  host.Open("LBPopup");
  ContentClock::Frame();
  EXPECT_FALSE(Shown(book->m_ClosedBookScene->EyeSymbol()));
}

// ---- restore, exit and doors --------------------------------------------------------------

TEST_F(LBPopupWorld, TheRecordIsPutBackOntoTheOpenPage) {
  struct Row {
    const char* name;
    bool TLBPopupSaveState::*flag;
  };
  const Row rows[] = {{"nothing", nullptr},
                      {"drops", &TLBPopupSaveState::m_dropSelected},
                      {"cloud", &TLBPopupSaveState::m_cloudSelected},
                      {"swirl", &TLBPopupSaveState::m_swirlSelected},
                      {"doors", &TLBPopupSaveState::m_doorsOpened},
                      {"left ring", &TLBPopupSaveState::m_ringLeftActive},
                      {"mid ring", &TLBPopupSaveState::m_ringMidActive}};
  SetGlobalFriendlyValue("LibrarianMouthPuzzleDone", 1.0f);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The record outlives the hosts, so each row starts from a reset one. The right ring is
    // cleared as well, so that the row's flag is the one thing that can light something on the
    // page.
    Record().Init();
    Record().m_bookOpened = true;
    Record().m_ringRightActive = false;
    if (row.flag != nullptr) Record().*row.flag = true;
    VignetteHost host(ELBPopup);
    TLBPopupVignette* book = Open(host);
    ASSERT_NE(book, nullptr);
    // True when the row under test is the one for flag f. The "nothing" row holds a null member
    // pointer, which equals none of the flags, so it expects a bare page. With "drops" the river
    // is at -0.5 while the bolt and the sun stay at 0.
    const auto is = [&](bool TLBPopupSaveState::*f) { return row.flag == f; };
    EXPECT_EQ(Alpha(book->m_river), is(&TLBPopupSaveState::m_dropSelected) ? -0.5f : 0.0f);
    EXPECT_EQ(Alpha(book->m_bolt), is(&TLBPopupSaveState::m_cloudSelected) ? -0.5f : 0.0f);
    EXPECT_EQ(Alpha(book->m_sun), is(&TLBPopupSaveState::m_swirlSelected) ? -0.5f : 0.0f);
    const bool doors = is(&TLBPopupSaveState::m_doorsOpened);
    EXPECT_EQ(Shown(book->m_doorLeft), !doors);
    EXPECT_EQ(Shown(book->m_doorRight), !doors);
    EXPECT_EQ(Alpha(book->m_doorOpenLeft), doors ? 1.0f : 0.0f);
    EXPECT_EQ(Alpha(book->m_doorOpenRight), doors ? 1.0f : 0.0f);
    // A restored page shows the doors in their final state at once; the fade belongs to the moment
    // when the lever is pressed.
    EXPECT_FALSE(book->m_DoorOpenPath->IsRunning()) << "no door fades on restore";
    EXPECT_EQ(Alpha(book->m_ringLeft) < -0.1f, is(&TLBPopupSaveState::m_ringLeftActive));
    EXPECT_EQ(Alpha(book->m_ringMid) < -0.1f, is(&TLBPopupSaveState::m_ringMidActive));
    EXPECT_EQ(Alpha(book->m_ringRight), 0.0f);
    host.Close("LBPopup");
    ContentClock::Step(100);
  }
  // All three symbols found: the tab glow stays off.
  Record().m_dropSelected = Record().m_cloudSelected = Record().m_swirlSelected = true;
  // The record still carries the last row, with the book opened and the middle ring lit. The three
  // symbol flags are what has been added, so the missing glow is down to them.
  VignetteHost host(ELBPopup);
  TLBPopupVignette* book = Open(host);
  ASSERT_NE(book, nullptr);
  EXPECT_FALSE(Shown(book->m_wheel->m_tabGlow));
}

TEST_F(LBPopupWorld, TheBottomStripLeavesAndTheDoorwayTellsWhetherTheDoorsAreOpen) {
  SetGlobalFriendlyValue("LibrarianMouthPuzzleDone", 1.0f);
  Record().m_bookOpened = true;
  VignetteHost host(ELBPopup);
  TLBPopupVignette* book = Open(host);
  ASSERT_NE(book, nullptr);
  // One point near each edge and one in the middle, on a page 1024 wide, show that the strip spans
  // the full width.
  for (int x : {5, 512, 1019}) {
    SCOPED_TRACE(x);
    ContentMouse::Click(x, 700);
    EXPECT_EQ(PendingScreenSet(), "data\\LibraryBook.level");
    EXPECT_EQ(PendingLocation(), "POPUPBOOK");
    ForgetScreenChange();
  }
  ContentMouse::Click(512, 620);
  // This relies on the loop having cleared the pending change after its last click.
  EXPECT_EQ(PendingScreenSet(), "") << "above the strip";

  // The doorway lies on the page at (290..620, 238..333) of the page image.
  const TVec3 doorway = book->m_mg->WorldMatrix().GetTransform(TVec3(450, 300, 0));
  // The doorway is laid out in page image coordinates, so the point goes through the page node's
  // world matrix to become a screen position. The point (450, 300) lies well inside the area, so
  // cutting off the fraction does no harm.
  ContentMouse::Click(static_cast<int>(doorway.m_X), static_cast<int>(doorway.m_Y));
  EXPECT_EQ(TipShown(), "Tip_closedchildrenroom");
  ContentClock::Step(6000);
  // The handler is called directly, without a click on the lever. The record and the global are
  // set before any frame runs; the fade and the way back to the library follow in the next 700 ms.
  book->OnLeftBookCaseLeverPress();
  EXPECT_TRUE(Record().m_doorsOpened);
  EXPECT_EQ(GlobalValue("LibraryCRDoorsOpen"), 1.0f);
  ContentClock::Step(700);
  EXPECT_EQ(Alpha(book->m_doorOpenLeft), 1.0f);
  // When the doors open live, the closed ones fade to alpha 0, whereas a restored page hides them
  // by visibility. That is why the two tests check different properties.
  EXPECT_EQ(Alpha(book->m_doorLeft), 0.0f);
  EXPECT_EQ(PendingScreenSet(), "data\\LibraryBook.level") << "the open doors lead back";
  ForgetScreenChange();
  ContentMouse::Click(static_cast<int>(doorway.m_X), static_cast<int>(doorway.m_Y));
  EXPECT_EQ(TipShown(), "Tip_openchildrenroom");
}

// ---- wheel and rings ----------------------------------------------------------------------

TEST_F(LBPopupWorld, AReleaseCountsOnlyOnTheSymbolOfTheGlowingRing) {
  // Each symbol has one ring and one resting angle: drop with the right ring at -40.017, cloud
  // with the left at 40.547, swirl with the middle at 0. A release near the angle snaps to it, so
  // 40 with the left ring becomes 40.547. The same 40 with the right ring stays put and selects
  // nothing. The limits are exclusive where tested: 5.9 is taken for the swirl and 6.0 is not.
  const struct {
    float angle;
    bool left, mid, right;  // rings lit
    float after;            // the wheel's angle after the release
    const char* selected;   // the flag set, or none
  } rows[] = {
      {40.0f, false, false, true, 40.0f, nullptr},   {-40.0f, false, false, true, -40.017f, "drop"},
      {37.0f, true, false, false, 37.0f, nullptr},   {44.0f, true, false, false, 44.0f, nullptr},
      {40.0f, true, false, false, 40.547f, "cloud"}, {-37.0f, false, false, true, -37.0f, nullptr},
      {-44.9f, false, false, true, -40.017f, "drop"}, {5.9f, false, true, false, 0.0f, "swirl"},
      {6.0f, false, true, false, 6.0f, nullptr},     {-40.0f, true, false, false, -40.0f, nullptr},
      {0.0f, false, false, true, 0.0f, nullptr},
  };
  SetGlobalFriendlyValue("LibrarianMouthPuzzleDone", 1.0f);
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.angle) + (row.left ? " left" : "") + (row.mid ? " mid" : "") +
                 (row.right ? " right" : ""));
    Record().Init();
    Record().m_bookOpened = true;
    Record().m_ringLeftActive = row.left;
    Record().m_ringMidActive = row.mid;
    Record().m_ringRightActive = row.right;
    VignetteHost host(ELBPopup);
    TLBPopupVignette* book = Open(host);
    ASSERT_NE(book, nullptr);
    // The angle is set directly and the click does not move the mouse, so the release judges
    // exactly the angle in the row.
    TurnWheel(book, row.angle);
    ContentMouse::Click(kRimX, kRimY);
    // In many rows nothing is expected to change, which would also hold for a click that missed
    // the wheel. The sound proves that it was grabbed.
    EXPECT_GE(SoundPlayNumber("SFX_Tab"), 0) << "the rim is grabbed";
    EXPECT_NEAR(book->m_wheel->Transform()->Rotation(), row.after, 0.001f);
    const std::string selected = Record().m_dropSelected    ? "drop"
                                 : Record().m_cloudSelected ? "cloud"
                                 : Record().m_swirlSelected ? "swirl"
                                                            : "";
    EXPECT_EQ(selected, row.selected == nullptr ? "" : row.selected);
    // The lock runs exactly when a symbol was accepted; after a rejected release the player can
    // turn the wheel again at once.
    EXPECT_EQ(book->m_wheelLockDelay->IsRunning(), row.selected != nullptr);
    host.Close("LBPopup");
    ContentClock::Step(100);
  }
}

TEST_F(LBPopupWorld, TheDropsPlayThenTheRiverAndTheLeftRingLightsWhileTheWheelIsDeaf) {
  SetGlobalFriendlyValue("LibrarianMouthPuzzleDone", 1.0f);
  Record().m_bookOpened = true;
  VignetteHost host(ELBPopup);
  TLBPopupVignette* book = Open(host);
  ASSERT_NE(book, nullptr);
  TurnWheel(book, -40.0f);
  ContentMouse::Click(kRimX, kRimY);
  EXPECT_NEAR(book->m_wheel->Transform()->Rotation(), -40.017f, 0.001f);
  EXPECT_TRUE(TaskStepDone("TASK_OPEN_STATUE_DOOR", "SOLVE_WATER_CIRCLE"));
  EXPECT_TRUE(Record().m_dropSelected);
  // The record is ahead of the picture: the left ring is already the active one, though its glow
  // waits for the river to finish. A page rebuilt from the record at this point would show the
  // left ring lit.
  EXPECT_TRUE(Record().m_ringLeftActive) << "the flag moves on at once";
  EXPECT_FALSE(Record().m_ringRightActive);
  EXPECT_TRUE(book->m_dropsFade->IsRunning());
  EXPECT_FALSE(book->m_wheel->m_IsExecutingMouseEvents);
  EXPECT_FALSE(book->m_wheel->m_tab->m_IsExecutingMouseEvents);

  ContentClock::Step(800);
  EXPECT_LT(Alpha(book->m_drops), -0.9f) << "the drops hold";
  // The grab before the lock has already given the sound a play number, so a deaf wheel shows as
  // an unchanged number and not as a negative one.
  const int tabsBefore = SoundPlayNumber("SFX_Tab");
  ContentMouse::Click(kRimX, kRimY);
  EXPECT_EQ(SoundPlayNumber("SFX_Tab"), tabsBefore) << "deaf during the lock";
  ContentClock::Step(900);  // the drops' fade ends at 1500
  EXPECT_TRUE(book->m_riverFade->IsRunning());
  EXPECT_EQ(Alpha(book->m_ringLeft), 0.0f) << "not before the weather has played";
  // The steps add up to 800 + 900 + 1500 = 3200 ms, just past the river's end at 3000. The ring
  // may then be fading in or already pulsing, so either is accepted.
  ContentClock::Step(1500);  // the river ends at 3000
  EXPECT_FLOAT_EQ(Alpha(book->m_river), -0.5f);
  EXPECT_TRUE(book->m_ringLeft->m_fadeIn->IsRunning() || book->m_ringLeft->m_pulse->IsRunning());
  ContentClock::Step(300);
  EXPECT_TRUE(book->m_wheel->m_IsExecutingMouseEvents) << "the lock is over";
  ContentMouse::Click(kRimX, kRimY);
  EXPECT_GT(SoundPlayNumber("SFX_Tab"), tabsBefore);
}

TEST_F(LBPopupWorld, ThePageAroundTheWheelShieldsItFromPresses) {
  SetGlobalFriendlyValue("LibrarianMouthPuzzleDone", 1.0f);
  Record().m_bookOpened = true;
  VignetteHost host(ELBPopup);
  TLBPopupVignette* book = Open(host);
  ASSERT_NE(book, nullptr);
  // A wheel still growing would ignore the press too. This makes sure that the shield is what
  // stops it.
  ASSERT_TRUE(book->m_wheel->m_IsExecutingMouseEvents);
  ContentMouse::MoveTo(kHubX, kHubY);
  ContentMouse::Press();
  EXPECT_FALSE(book->m_wheel->m_mouseRotate->IsRunning());
  // A move this far from the hub would turn a grabbed wheel, so a rotation of exactly 0 means that
  // the press never took hold.
  ContentMouse::MoveTo(kHubX + 150, kHubY + 100);
  ContentMouse::Release();
  EXPECT_EQ(book->m_wheel->Transform()->Rotation(), 0.0f);
  EXPECT_LT(SoundPlayNumber("SFX_Tab"), 0);
}

// ---- sky ------------------------------------------------------------------------------------

TEST_F(LBPopupWorld, TheSkyTurnsToNightFirstAndToDayNearEighty) {
  SetGlobalFriendlyValue("LibrarianMouthPuzzleDone", 1.0f);
  Record().m_bookOpened = true;
  VignetteHost host(ELBPopup);
  TLBPopupVignette* book = Open(host);
  ASSERT_NE(book, nullptr);
  TLBPopupStarryNight* sky = book->m_sky;
  EXPECT_TRUE(sky->m_mobileRotate->IsRunning());
  EXPECT_GE(SoundPlayNumber("SFX_SkyLoop"), 0);
  // The first turning frame brings night: the moon springs up and is pinned there.
  ContentClock::Step(2600);
  // The disc starts at rotation 0, which lies inside the night range of -120 to 2 tested below,
  // and neither body is up yet. That is why night comes first.
  EXPECT_TRUE(sky->m_moonUp);
  EXPECT_FALSE(sky->m_sunUp);
  EXPECT_EQ(sky->m_moon->Transform()->Position().m_X, 521.5f);
  EXPECT_EQ(sky->m_moon->Transform()->Position().m_Y, 30.0f);

  // Day starts somewhere after 77 and by 79, and ends before 82, as 81.9 still counts and 82.0
  // does not.
  const struct {
    float rotation;
    bool day;
  } rows[] = {{77.0f, false}, {79.0f, true}, {81.9f, true}, {82.0f, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.rotation);
    // Each row forces the opposite state, places the disc and calls the frame handler by hand. No
    // content frame runs in between, so the running rotation cannot move the disc off the angle
    // being tested.
    sky->m_sunUp = false;
    sky->m_moonUp = true;
    sky->m_mobile->Transform()->SetRotation(row.rotation);
    sky->OnMobileRotateFrame();
    EXPECT_EQ(sky->m_sunUp, row.day);
    EXPECT_EQ(sky->m_dayFadeIn->IsRunning(), row.day);
    EXPECT_EQ(sky->m_sunSpringUp->IsRunning(), row.day);
    EXPECT_EQ(sky->m_moonMoveDown->IsRunning(), row.day);
    // Animations started by one row would still be running in the next and spoil its checks, above
    // all in the row for 82.0, which expects none.
    sky->m_dayFadeIn->StopAnimation();
    sky->m_sunSpringUp->StopAnimation();
    sky->m_moonMoveDown->StopAnimation();
  }
  // Night again once the disc is between -120 and 2.
  for (const auto& row : {std::pair<float, bool>{-119.0f, true}, {-120.0f, false}, {1.9f, true}, {2.0f, false}}) {
    SCOPED_TRACE(row.first);
    sky->m_sunUp = true;
    // Here the sun is up beforehand, since a moon already up would leave nothing to change. Both
    // ends of the range are exclusive: -119 and 1.9 bring night, -120 and 2 do not.
    sky->m_moonUp = false;
    sky->m_mobile->Transform()->SetRotation(row.first);
    sky->OnMobileRotateFrame();
    EXPECT_EQ(sky->m_moonUp, row.second);
    EXPECT_EQ(sky->m_dayFadeOut->IsRunning(), row.second);
    sky->m_dayFadeOut->StopAnimation();
    sky->m_moonSpringUp->StopAnimation();
    sky->m_sunMoveDown->StopAnimation();
  }
}

TEST_F(LBPopupWorld, ClosingResetsTheSkyAndALateRevealStartsNothing) {
  SetGlobalFriendlyValue("LibrarianMouthPuzzleDone", 1.0f);
  Record().m_bookOpened = true;
  VignetteHost host(ELBPopup);
  TLBPopupVignette* book = Open(host);
  ASSERT_NE(book, nullptr);
  TLBPopupStarryNight* sky = book->m_sky;
  // By this time the disc has turned and the moon is up, so the values checked after closing
  // really had to be reset.
  ContentClock::Step(3000);
  host.Close("LBPopup");
  ContentClock::Frame();
  EXPECT_FALSE(sky->m_mobileRotate->IsRunning());
  EXPECT_EQ(sky->m_mobile->Transform()->Rotation(), 0.0f);
  EXPECT_EQ(sky->m_mobile->Transform()->Position().m_X, 288.5f);
  EXPECT_EQ(sky->m_mobile->Transform()->Position().m_Y, 139.0f);
  EXPECT_FALSE(sky->m_moonUp);
  EXPECT_EQ(Alpha(sky->m_day), 0.0f);

  // A reveal that ends while the book is closed does not start the turning.
  sky->Reveal();
  // The host is still alive, so the reveal can run to its end on a closed book; that end has to
  // find out whether the book is open before it starts the rotation.
  ContentClock::Step(1000);
  EXPECT_FALSE(sky->m_mobileRotate->IsRunning());
}

// ---- particles ----------------------------------------------------------------------------

// A world whose particle engine has the book's base emitters.
class LBPopupWorldWithEmitters : public LBPopupWorld {
 protected:
  // These eight names are what the engine is expected to count in the test below. The space in
  // "Right Top" is part of the name and has to stay.
  LBPopupWorldWithEmitters() {
    baseEmitters = {"Sparkle_trail", "Tab_reveal", "Sun_symbol_smoke", "Sun_floor_smoke",
                    "Illuminate_light_LeftBottom", "Illuminate_light_LeftTop", "Illuminate_light_Right Top",
                    "Illuminate_light_RightBottom"};
  }
};

// The book registers its emitters under fixed names, among them the generic "active" and
// "OnStop" of the statue's trail. Each name goes with its node, so that the screen set built
// again (the player comes back to the library) gets every emitter again, and the trail
// sparkles.
TEST_F(LBPopupWorldWithEmitters, ASecondBuildOfTheScreenSetGetsItsParticlesAgain) {
  const char* const liveNames[] = {"active", "OnStop", "TLBPopupBookCaseLeftMostTabReveal", "SUNSMOKEYEAHYEAHYEAH",
                                   "SUNFLOORBRUHHAHAHAH", "Illum_LeftBottom", "Illum_LeftTop", "Illum_Right Top",
                                   "Illum_RightBottom"};
  SetGlobalFriendlyValue("LibrarianMouthPuzzleDone", 1.0f);
  Record().m_bookOpened = true;
  ASSERT_NE(ActiveParticleEngine, nullptr);
  ASSERT_EQ(ActiveParticleEngine->GetNumBaseEmitters(), 8) << Log();
  for (int build = 1; build <= 2; ++build) {
    SCOPED_TRACE("build " + std::to_string(build));
    {
      // The host lives in an inner block, so it and its nodes are gone before the names are looked
      // up at the end of each build. The second turn then starts with those names free.
      VignetteHost host("data\\LibraryPopupBook.level");
      TLBPopupVignette* book = Open(host);
      ASSERT_NE(book, nullptr) << Log();
      for (const char* name : liveNames) EXPECT_NE(ActiveParticleEngine->GetEmitter(name), nullptr) << name;
      TLBPopupParticleTrail* trail = book->m_statueTabTrail;
      ASSERT_EQ(trail->GetNumParticleEmitterGroups(), 3) << "the start and stop groups, then the sparkle's";
      TParticleEmitter* sparkle = trail->GetParticleEmitterGroup(2)->GetEmitter(0);
      // The pointers are compared, not just tested for null, so that the name must lead to this
      // build's emitter and not to one left over from the build before.
      EXPECT_EQ(ActiveParticleEngine->GetEmitter("active"), sparkle);
      ASSERT_EQ(trail->m_OnStopEmitterGroup->GetNumEmitters(), 1);
      EXPECT_EQ(ActiveParticleEngine->GetEmitter("OnStop"), trail->m_OnStopEmitterGroup->GetEmitter(0));
      trail->Start();
      ContentClock::Step(500);
      // An emitter can be registered and still give off nothing, so the trail is started and
      // living particles are counted while it is under way.
      EXPECT_GT(sparkle->m_NumActiveParticles, 0) << "the trail sparkles on its way";
      host.Close("LBPopup");
      ContentClock::Step(600);
    }
    for (const char* name : liveNames)
      EXPECT_EQ(ActiveParticleEngine->GetEmitter(name), nullptr) << name << " is released with its node";
  }
}

}  // namespace
}  // namespace content_test::library_popup_book_test
