// The librarian desk in a small real world: the levers turn the candles along their
// loops, the heads light and blow out fixed stops, the tassel blows out everything, the
// record is written by complete checks only and restored when the desk is built again,
// and the solved desk leaves for the library statue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/librarian_records.h"
#include "core/save_state_registries.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "vignettes/desk_buttons.h"
#include "vignettes/desk_candles.h"
#include "vignettes/librarian_desk.h"

namespace content_test {
namespace {

// Drives the desk through simulated clicks and a stepped clock, then compares three views of the
// result: the live candles, the bytes of the profile's record, and the global values, task steps
// and pending screen set. A test edits the record first, then makes a host and opens the desk,
// because the candles take their places and flames from the record. The desk works on that same
// record object, so the bytes show exactly when it saves. Timed tests step to just before and just
// after an event to pin its moment.
const char* const kDeskFile = "data\\LibrarianDesk.level";

class DeskWorld : public ContentWorld {
 protected:
  DeskWorld() {
    art.Manifest("vignettes");
    art.Manifest("librarian");
    sounds = {"SFX_Rotate", "SFX_Bonk", "SFX_DragonBlow", "SFX_GriffinBlow", "SFX_Reset", "SFX_Complete", "ENV_Library"};
    // The win test looks up this task and step by these exact labels.
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_OPEN_LIBRARY_POPUP_BOOK\"><Step label=\"COMPLETE_CANDLE_GAME\"/></Task></Tasks>";
    // The world stands in the statue's screen set, which has no close-ups of its own: the
    // test's host builds the close-up over the record as the test has left it.
    art.Declare("data/Art/levels/librarystatue.jpg", 1024, 768);
    screenSets = {{"LIBRARYSTATUE", "data\\LibraryStatue.level", "data\\Art\\levels\\librarystatue.jpg", {}, "Main",
                   {}}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    // A fatal failure inside the base set-up returns only from that function, so it has to be
    // checked here before a screen set is entered.
    if (HasFatalFailure()) return;
    Enter("LIBRARYSTATUE");
  }
  // Hides the base's template of the same name, hence the qualified call. It returns a reference,
  // so a test's edits go straight into the profile's record.
  TLLibrarianDeskSaveState& Record() { return ContentWorld::Record<TLLibrarianDeskSaveState>(ELLibrarianDesk); }
  // Builds the desk over the profile's record and opens it.
  TLLibrarianDeskVignette* Open(VignetteHost& host) {
    auto* desk = host.As<TLLibrarianDeskVignette>("LLibrarianDesk");
    // ASSERT macros cannot be used in a function that returns a value, so this records the failure
    // and returns null; each caller then stops with its own ASSERT_NE.
    EXPECT_NE(desk, nullptr);
    if (desk == nullptr) return nullptr;
    EXPECT_EQ(desk->SaveState(), &Record());
    host.Open("LLibrarianDesk");
    ContentClock::Step(100);
    return desk;
  }
  // The record's own bytes, after the base (whose skip gauge charges while the desk is open).
  std::string OwnBytes() { return RecordBytes(Record()).substr(11); }
  // A click on the middle of the picture as it shows on screen.
  static void ClickPicture(TSceneNode* node) {
    // The centre is taken in the picture's own coordinates and sent through the world matrix, so
    // the click follows the node wherever its parents and its own transform put it.
    const TVec3 at = node->WorldMatrix().GetTransform(
        TVec3(node->GetCurrentVisualWidth() / 2.0f, node->GetCurrentVisualHeight() / 2.0f, 0));
    // Adding 0.5 before the cast rounds a positive coordinate to the nearest pixel: 151.6 gives
    // 152, where a plain cast would give 151.
    ContentMouse::Click(static_cast<int>(at.m_X + 0.5f), static_cast<int>(at.m_Y + 0.5f));
  }
  static void Pull(TDeskTrack* lever) { ClickPicture(lever); }
  // Compares with exact equality on purpose. GetCandle matches exact positions only, so a candle
  // that stopped a fraction beside its stop would no longer be found there.
  static void ExpectAt(const TDeskCandle* candle, const TDeskStopPlace& stop) {
    EXPECT_EQ(candle->Transform()->m_Position.m_X, stop.x) << "candle " << candle->m_ID;
    EXPECT_EQ(candle->Transform()->m_Position.m_Y, stop.y) << "candle " << candle->m_ID;
    EXPECT_EQ(candle->Transform()->m_Scale.m_X, stop.scale) << "candle " << candle->m_ID;
    EXPECT_EQ(candle->Transform()->m_Scale.m_Y, stop.scale) << "candle " << candle->m_ID;
  }
  // The order is dragon, griffin, far lever, front lever, and the two constants below rely on it.
  // The tassel is not part of the list.
  static std::vector<bool> Clickable(TLLibrarianDeskVignette* d) {
    return {d->m_FireButton->m_IsExecutingMouseEvents, d->m_AirButton->m_IsExecutingMouseEvents,
            d->m_TrackHorizontal->m_IsExecutingMouseEvents, d->m_TrackVertical->m_IsExecutingMouseEvents};
  }
};

const std::vector<bool> kAllClickable = {true, true, true, true};
const std::vector<bool> kNoneClickable = {false, false, false, false};

// Covers restoring from the record and the look-up by position. Candle 5 is moved onto candle 6's
// place, which leaves its own stop at (628, 446) empty.
TEST_F(DeskWorld, TheRecordPlacesEveryCandleAndOnlyALitByteOfOneLightsIt) {
  TLLibrarianDeskSaveState& record = Record();
  record.m_Lit[3] = 1;
  record.m_Lit[4] = 2;  // not a Boolean: restores as out
  record.m_Lit[27] = 1;
  record.SetPositionX(5, 699.0f);
  record.SetPositionY(5, 390.0f);
  record.SetScale(5, 0.9f);
  VignetteHost host(kDeskFile);
  TLLibrarianDeskVignette* desk = Open(host);
  ASSERT_NE(desk, nullptr);
  ASSERT_EQ(desk->m_Candles.size(), 28u);
  for (int i = 0; i < 28; ++i) {
    SCOPED_TRACE(i);
    const TDeskCandle* candle = desk->m_Candles[static_cast<size_t>(i)];
    EXPECT_EQ(candle->m_ID, i);
    EXPECT_EQ(candle->Transform()->m_Position.m_X, record.GetPositionX(i));
    EXPECT_EQ(candle->Transform()->m_Position.m_Y, record.GetPositionY(i));
    EXPECT_EQ(candle->Transform()->m_Scale.m_X, record.GetScale(i));
    EXPECT_EQ(candle->IsLit(), i == 3 || i == 27);
    EXPECT_EQ(candle->CurrentVisualName(), candle->IsLit() ? "Lit" : "Out");
  }
  // Candles 5 and 6 share a position: the look-up finds the later one; an empty stop none.
  EXPECT_EQ(desk->GetCandle(699.0f, 390.0f), desk->m_Candles[6]);
  EXPECT_EQ(desk->GetCandle(628.0f, 446.0f), nullptr);
  // Floats near 241 lie about 0.000015 apart, so 241.0001 stays a different number from 241 and
  // does test the exact match.
  EXPECT_EQ(desk->GetCandle(242.0f, 241.0001f), nullptr) << "exact positions only";
}

TEST_F(DeskWorld, TheDragonLightsItsFourFarStopsAfter1250MsAndTheCheckSavesThem) {
  VignetteHost host(kDeskFile);
  TLLibrarianDeskVignette* desk = Open(host);
  ASSERT_NE(desk, nullptr);
  // Taken after opening, so the later comparisons show only what the dragon's press changes.
  const std::string before = OwnBytes();
  ContentMouse::Click(152, 272);
  EXPECT_EQ(Clickable(desk), kNoneClickable) << "levers and heads wait for the dragon";
  EXPECT_GE(SoundPlayNumber("SFX_Bonk"), 0);
  ContentClock::Step(1150);
  for (int id : {13, 14, 15, 0}) EXPECT_FALSE(desk->m_Candles[static_cast<size_t>(id)]->IsLit()) << id;
  EXPECT_GE(SoundPlayNumber("SFX_DragonBlow"), 0) << "the eye's glow peaks after 250 ms";
  EXPECT_EQ(OwnBytes(), before);
  // 1150 + 150 = 1300 ms after the click, 50 ms past the moment the dragon acts.
  ContentClock::Step(150);
  for (int id = 0; id < 28; ++id) EXPECT_EQ(desk->m_Candles[static_cast<size_t>(id)]->IsLit(), id == 0 || (id >= 13 && id <= 15)) << id;
  EXPECT_EQ(Clickable(desk), kAllClickable);
  // The full record is 375 bytes: 11 of the base, 336 for the places (28 candles at 12 bytes each)
  // and 28 lit bytes, which therefore start at 347.
  const std::string after = RecordBytes(Record());
  ASSERT_EQ(after.size(), 375u);
  for (int id = 0; id < 28; ++id) EXPECT_EQ(after[347 + id], (id == 0 || (id >= 13 && id <= 15)) ? 1 : 0) << id;
  // The offsets differ because OwnBytes has already cut the 11 base bytes from the earlier copy.
  EXPECT_EQ(after.substr(11, 336), before.substr(0, 336)) << "nothing moved";
  EXPECT_EQ(GlobalValue("G_TriggerALittleLightReadingAchievement"), 0.0f);
  EXPECT_FALSE(Record().Completed());
}

// Each button: whether it holds the levers and heads, when it acts, and what it does to
// the candles on far stops 5..8 (lit in the record) and 13..15, 0 (out).
TEST_F(DeskWorld, EachButtonActsAtItsTimeAndHoldsTheOthersOnlyWhileAHeadActs) {
  struct Row {
    const char* name;
    int x, y;
    int actsAtMs;
    bool holdsOthers;
    std::vector<int> litAfter;  // of candles 5..8 and 13, 14, 15, 0
    bool saves;
  };
  const Row rows[] = {
      {"dragon", 152, 272, 1250, true, {5, 6, 7, 8, 13, 14, 15, 0}, true},
      {"griffin", 933, 159, 750, true, {}, true},
      {"tassel", 285, -116 + 150, 250, false, {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TLLibrarianDeskSaveState& record = Record();
    // The record outlives each row's host, so the flames left by the row before must be cleared.
    record.m_Lit = {};
    for (int id : {5, 6, 7, 8}) record.m_Lit[static_cast<size_t>(id)] = 1;
    const std::string before = OwnBytes();
    VignetteHost host(kDeskFile);
    TLLibrarianDeskVignette* desk = Open(host);
    ASSERT_NE(desk, nullptr);
    ContentMouse::Click(row.x, row.y);
    EXPECT_EQ(Clickable(desk), row.holdsOthers ? kNoneClickable : kAllClickable);
    std::vector<int> litBefore;
    // Stops 100 ms short of the action; the next step of 150 ends 50 ms past it. For the griffin
    // that is 650 and then 800 ms around 750.
    ContentClock::Step(row.actsAtMs - 100);
    for (int id : {5, 6, 7, 8, 13, 14, 15, 0})
      if (desk->m_Candles[static_cast<size_t>(id)]->IsLit()) litBefore.push_back(id);
    EXPECT_EQ(litBefore, (std::vector<int>{5, 6, 7, 8})) << "nothing yet";
    ContentClock::Step(150);
    std::vector<int> lit;
    for (int id : {5, 6, 7, 8, 13, 14, 15, 0})
      if (desk->m_Candles[static_cast<size_t>(id)]->IsLit()) lit.push_back(id);
    EXPECT_EQ(lit, row.litAfter);
    EXPECT_EQ(Clickable(desk), kAllClickable);
    // After the tassel the candles are out while the record still has 5 to 8 lit, so the two
    // disagree until a complete check runs.
    EXPECT_EQ(OwnBytes() != before, row.saves) << "the tassel writes nothing";
    if (!row.saves) {
      // The next complete check (a griffin press) catches the record up.
      ContentMouse::Click(933, 159);
      // 900 ms covers the griffin's 750. All candles are already out, so the press matters only
      // for the check that follows it.
      ContentClock::Step(900);
      EXPECT_EQ(record.m_Lit, (std::array<uint8_t, 28>{}));
    }
  }
}

// A check is complete only when it finds a candle on every stop. With candle 13 at (10, 10), the
// other three candles light but their flames never reach the record.
TEST_F(DeskWorld, AHeadSkipsAStopWithoutACandleAndItsCheckThenSavesNothing) {
  TLLibrarianDeskSaveState& record = Record();
  record.SetPositionX(13, 10.0f);  // off every stop
  record.SetPositionY(13, 10.0f);
  const std::string before = OwnBytes();
  VignetteHost host(kDeskFile);
  TLLibrarianDeskVignette* desk = Open(host);
  ASSERT_NE(desk, nullptr);
  ContentMouse::Click(152, 272);
  ContentClock::Step(1400);
  EXPECT_FALSE(desk->m_Candles[13]->IsLit());
  for (int id : {14, 15, 0}) EXPECT_TRUE(desk->m_Candles[static_cast<size_t>(id)]->IsLit()) << id;
  EXPECT_EQ(OwnBytes(), before) << "far stop 13 is empty: no complete check";
  EXPECT_EQ(Clickable(desk), kAllClickable);
}

TEST_F(DeskWorld, AFarPullMovesTheFarLoopOnAndSavesOnlyWhenTheLastCandleArrives) {
  VignetteHost host(kDeskFile);
  TLLibrarianDeskVignette* desk = Open(host);
  ASSERT_NE(desk, nullptr);
  const std::string before = OwnBytes();
  Pull(desk->m_TrackHorizontal);
  EXPECT_GE(SoundPlayNumber("SFX_Rotate"), 0);
  EXPECT_EQ(Clickable(desk), kNoneClickable);
  ContentClock::Step(250);
  // Mid-way every far stop is empty: a check now finds nothing to save.
  desk->m_Candles[20]->Light();
  desk->CheckWin();
  EXPECT_EQ(OwnBytes(), before);
  ContentClock::Step(300);
  // Candle i starts on far stop i, so one pull takes it to stop i + 1, and candle 15 wraps round
  // to stop 0.
  for (int id = 0; id < 16; ++id) ExpectAt(desk->m_Candles[static_cast<size_t>(id)], kFarLoopStops[(id + 1) % 16]);
  for (int id = 16; id < 28; ++id) {
    EXPECT_EQ(desk->m_Candles[static_cast<size_t>(id)]->Transform()->m_Position.m_X, Record().GetPositionX(id)) << id;
  }
  EXPECT_EQ(Clickable(desk), kAllClickable) << "as soon as the candles have arrived";
  // Candle 1 has arrived on far stop 2, and these are that stop's x and scale; below, candle 15
  // has the x of stop 0.
  EXPECT_EQ(Record().GetPositionX(1), 360.0f);
  EXPECT_EQ(Record().GetScale(1), 0.8f);
  EXPECT_EQ(Record().GetPositionX(15), 242.0f);
  EXPECT_EQ(Record().GetLit(20), 1) << "the check after the arrivals saved the lit candle too";
}

// Each loop has 16 stops, so 16 pulls bring every candle home. Equal bytes show that no rounding
// error builds up over the pulls.
TEST_F(DeskWorld, SixteenPullsOfALeverRestoreTheLayoutBitForBit) {
  for (bool front : {false, true}) {
    SCOPED_TRACE(front ? "front" : "far");
    Record().m_Lit = {};
    // Candle 1 stands on a stop both loops share, so its flame travels with either lever.
    Record().m_Lit[1] = 1;
    const std::string start = OwnBytes();
    VignetteHost host(kDeskFile);
    TLLibrarianDeskVignette* desk = Open(host);
    ASSERT_NE(desk, nullptr);
    for (int pull = 0; pull < 16; ++pull) {
      Pull(front ? desk->m_TrackVertical : desk->m_TrackHorizontal);
      ContentClock::Step(800);
      if (pull == 0) {
        // Without this, a desk that never saved would also pass the final comparison.
        EXPECT_NE(OwnBytes(), start);
      }
    }
    EXPECT_EQ(OwnBytes(), start);
  }
}

// Far stops 1, 4, 9 and 12 are also front stops 2, 7, 10 and 15. Which lever moves a candle
// depends on where it stands now, not on its ID: candle 1 leaves far stop 1 with the front loop
// and candle 27 takes its place.
TEST_F(DeskWorld, AFrontPullCarriesTheCandlesOfTheSharedStopsAlongTheFrontLoop) {
  VignetteHost host(kDeskFile);
  TLLibrarianDeskVignette* desk = Open(host);
  ASSERT_NE(desk, nullptr);
  desk->m_Candles[1]->Light();  // on far 1 = front 2
  Pull(desk->m_TrackVertical);
  ContentClock::Step(800);
  // Candle -> the front stop it arrives on.
  const std::vector<std::pair<int, int>> moved = {{26, 1}, {27, 2}, {1, 3},  {16, 4},  {17, 5},  {18, 6},
                                                  {19, 7}, {4, 8},  {20, 9}, {21, 10}, {9, 11},  {25, 12},
                                                  {24, 13}, {23, 14}, {22, 15}, {12, 0}};
  for (const auto& [id, stop] : moved) ExpectAt(desk->m_Candles[static_cast<size_t>(id)], kFrontLoopStops[stop]);
  // The twelve far candles that stand on no shared stop must stay where they were.
  for (int id : {0, 2, 3, 5, 6, 7, 8, 10, 11, 13, 14, 15}) ExpectAt(desk->m_Candles[static_cast<size_t>(id)], kFarLoopStops[id]);
  EXPECT_EQ(desk->GetCandle(300.0f, 273.0f), desk->m_Candles[27]) << "far stop 1 now holds a front candle";
  EXPECT_TRUE(desk->m_Candles[1]->IsLit()) << "the flame travels with its candle";
  EXPECT_EQ(Record().GetLit(1), 1);
  EXPECT_EQ(Record().GetPositionX(1), 188.0f);
  // The far lever now turns candle 27 along the far loop.
  Pull(desk->m_TrackHorizontal);
  ContentClock::Step(800);
  ExpectAt(desk->m_Candles[27], kFarLoopStops[2]);
}

TEST_F(DeskWorld, ARecordOneTurnFromTheSolutionWinsAndLeavesForTheStatueASecondLater) {
  TLLibrarianDeskSaveState& record = Record();
  // Far stops 0..3 and 8..11 and front stops 0, 1, 8, 9 lit: one far pull solves it.
  for (int id : {0, 1, 2, 3, 8, 9, 10, 11, 26, 27, 20, 21}) record.SetLit(id, true);
  VignetteHost host(kDeskFile);
  TLLibrarianDeskVignette* desk = Open(host);
  ASSERT_NE(desk, nullptr);
  Pull(desk->m_TrackHorizontal);
  ContentClock::Step(560);
  EXPECT_EQ(GlobalValue("G_TriggerALittleLightReadingAchievement"), 1.0f);
  EXPECT_EQ(GlobalValue("LibrarianMouthPuzzleDone"), 1.0f);
  EXPECT_TRUE(TaskStepDone("TASK_OPEN_LIBRARY_POPUP_BOOK", "COMPLETE_CANDLE_GAME"));
  EXPECT_TRUE(record.Completed());
  EXPECT_GE(SoundPlayNumber("SFX_Complete"), 0);
  EXPECT_EQ(PendingScreenSet(), "");
  // The record is completed at the win, but the leaving is held back: still nothing at 1460 ms
  // after the pull, and pending by 1610.
  ContentClock::Step(900);
  EXPECT_EQ(PendingScreenSet(), "");
  ContentClock::Step(150);
  EXPECT_EQ(PendingScreenSet(), "data\\LibraryStatue.level");
  EXPECT_EQ(PendingLocation(), "CLOSE");
}

TEST_F(DeskWorld, TheBottomStripLeavesForTheLongShotAndASkipWinsWithoutTheAchievement) {
  {
    VignetteHost host(kDeskFile);
    TLLibrarianDeskVignette* desk = Open(host);
    ASSERT_NE(desk, nullptr);
    ContentMouse::MoveTo(512, 700);
    // The strip acts on the press itself; the release comes only after the checks.
    ContentMouse::Press();
    EXPECT_EQ(PendingScreenSet(), "data\\LibrarianDeskLongshot.level");
    EXPECT_EQ(PendingLocation(), "DESK");
    ContentMouse::Release();
    // Clears the long shot's request, so that the statue found below can come only from the skip.
    NextScreenSetFile.clear();
    desk->OnSkip();
    EXPECT_TRUE(Record().Completed());
    EXPECT_EQ(GlobalValue("LibrarianMouthPuzzleDone"), 1.0f);
    EXPECT_EQ(GlobalValue("G_TriggerALittleLightReadingAchievement"), 0.0f);
    // A skip completes the record without lighting the solution's candles.
    for (const TDeskCandle* candle : desk->m_Candles) EXPECT_FALSE(candle->IsLit());
    ContentClock::Step(1100);
    EXPECT_EQ(PendingScreenSet(), "data\\LibraryStatue.level");
  }
  VignetteHost again(kDeskFile);
  EXPECT_EQ(again.Get("LLibrarianDesk"), nullptr) << "a completed desk is not built again";
}

}  // namespace
}  // namespace content_test
