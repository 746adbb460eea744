// The music staff in a small real world: notes placed from the inventory and dragged to
// their heights, the playhead's 500 ms steps with their sounds, glows and locks, the end
// at the last column's tick, the pause while closed, and the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/beacon_staff_records.h"
#include "scene/animation/anim_sequences.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "vignettes/music_staff.h"

namespace content_test {
namespace {

// A whole number of frames, so stepping in frames lands exactly on a tick.
constexpr int kTickMs = 500;
constexpr int kFrameMs = 20;  // 25 frames a tick

// Rails are numbered 0 to 19 throughout: 0 to 9 are the upper staff's columns, 10 to 19 the lower
// staff's, so rail 13 is lower column 3.
class StaffWorld : public ContentWorld {
 protected:
  StaffWorld() {
    art.Manifest("vignettes");
    art.Manifest("beacon_staff");
    art.Declare("data/Art/levels/stafftest.jpg", 1024, 768);
    sounds = {"MUSIC_STAFF_LOOP"};
    // The CORRECT sounds are numbered by column, ten to a staff, and the WRONG ones by height,
    // five to a staff.
    for (const char* staff : {"STAFF_TREBLE_", "STAFF_BASS_"}) {
      for (int c = 0; c < 10; ++c) sounds.push_back(std::string(staff) + "CORRECT_" + std::to_string(c));
      for (int h = 0; h < 5; ++h) sounds.push_back(std::string(staff) + "WRONG_" + std::to_string(h));
    }
    loopingSounds = {"MUSIC_STAFF_LOOP"};
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_COMPLETE_MUSIC_VIGNETTE\"><Step label=\"PLACE_MUSIC_NOTES\"/></Task></Tasks>";
    screenSets = {{"STAFFTEST", "data\\StaffTest.level", "data\\Art\\levels\\stafftest.jpg", {}, "Main",
                   {"TOOL_CDMusicNote"}}};
    UseTestTune();
  }
  void SetUp() override {
    ContentWorld::SetUp();
    if (HasFatalFailure()) return;
    Enter("STAFFTEST");
  }
  // This name hides the base's template, hence the qualified call.
  TMusicStaffSaveState& Record() { return ContentWorld::Record<TMusicStaffSaveState>(EMusicStaff); }
  void Hold(const std::string& name) {
    TInventoryManager& inventory = *Profile().m_InventoryManager;
    // The item is added only when it is missing, so calling this again does not add a second one.
    if (inventory.GetItem(name) == nullptr) {
      auto made = std::make_unique<TInventoryItem>(name);
      inventory.AddItem(made);
    }
    // The item is looked up by name again, because the pointer it was made with has been handed to
    // AddItem.
    inventory.SetItemOnCursor(inventory.GetItem(name), false);
  }
  // Opens it and lets three frames pass (the playhead's first tick is 500 ms away).
  static void Open(VignetteHost& host) {
    host.Open("MusicStaff");
    // This is 60 ms, too short for the fade in; tests that click step 400 ms more.
    ContentClock::Step(3 * kFrameMs, kFrameMs);
  }
  // Where a point of the node shows on screen.
  static void ScreenPoint(TBaseSceneNode* node, float x, float y, int& sx, int& sy) {
    // Mapped through the world matrix and rounded to the nearest pixel, so points may be given in
    // the node's own space.
    const TVec3 at = node->WorldMatrix().GetTransform(TVec3(x, y, 0));
    sx = static_cast<int>(std::lround(at.m_X));
    sy = static_cast<int>(std::lround(at.m_Y));
  }
  static TSceneNode* NotePicture(TMusicStaffVignette& staff, int32_t id) { return staff.GetRail(id)->m_note->m_note; }
  // Steps frames until the playhead's first tick has passed (column 0 judged).
  static void ThroughFirstTick(TMusicStaffVignette& staff) {
    // m_currNote is the column to be judged next: 0 before the first tick, 1 after it. Going frame
    // by frame stops right at the tick, so later steps of 500 ms stay in line with the playhead.
    for (int frames = 0; staff.m_currNote == 0; ++frames) {
      // Thirty frames are 600 ms, a little over one tick. The assertion only leaves this function,
      // so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
      ASSERT_LT(frames, 30) << "the first tick comes within 500 ms";
      ContentClock::Frame(kFrameMs);
    }
  }
};

TEST_F(StaffWorld, TheRecordStartsWithThePrePlacedNotesAndKeepsItsSolutionsAsSaved) {
  TMusicStaffSaveState fresh;
  // -1 is an empty column and 0 to 4 are heights.
  EXPECT_EQ(fresh.m_upperStaff, (TMusicStaffSaveState::TColumns{1, -1, -1, 1, -1, -1, 3, -1, 2, 1}));
  EXPECT_EQ(fresh.m_lowerSolution, (TMusicStaffSaveState::TColumns{4, 2, 3, 2, 0, 2, 1, 3, 2, 3}));
  const struct {
    int32_t value, solution;
    ENoteState state;
  } states[] = {{-1, -1, ENoteCold}, {-1, 0, ENoteCold}, {2, 2, ENoteHot}, {1, 2, ENoteWarm},
                {3, 2, ENoteWarm},   {0, 2, ENoteCold},  {4, 0, ENoteCold}};
  // An equal height is hot, one step away is warm and anything farther is cold. An empty column is
  // cold whatever the solution: -1 against -1 is equal and -1 against 0 is one apart, yet neither
  // counts.
  for (const auto& s : states)
    EXPECT_EQ(TMusicStaffSaveState::CalcNoteState(s.value, s.solution), s.state) << s.value << " vs " << s.solution;

  TMusicStaffSaveState record;
  record.m_upperSolution[0] = 0;
  // The solution is changed from its fresh value of 3, so the read back below cannot pass on
  // defaults alone.
  record.m_lowerSolution[9] = 4;
  record.SetStaff(12, 3);
  record.SetLocked(19, true);
  const std::string bytes = RecordBytes(record);
  // Columns are four bytes each and locks one. The lower staff starts at 51, the upper solution at
  // 91, the lower solution at 131 and the twenty locks at 171, which ends the record at 191.
  ASSERT_EQ(bytes.size(), 191u);
  EXPECT_EQ(bytes.substr(91, 4), HexBytes("00 00 00 00")) << "upper solution, column 0";
  // Rail 12 is lower column 2: 51 + 2 * 4 = 59.
  EXPECT_EQ(bytes.substr(59, 4), HexBytes("03 00 00 00")) << "lower staff, column 2";
  // These are the lower staff's ten locks; rail 19 is the last of them.
  EXPECT_EQ(bytes.substr(181, 10), HexBytes("00 00 00 00 00 00 00 00 00 01"));
  TMusicStaffSaveState back;
  EXPECT_EQ(FromBytes(back, bytes), 191);
  EXPECT_EQ(back.m_upperSolution, record.m_upperSolution);
  EXPECT_EQ(back.m_lowerSolution, record.m_lowerSolution);
  EXPECT_EQ(back.GetStaff(12), 3);
  EXPECT_TRUE(back.GetLocked(19));
  EXPECT_FALSE(back.IsComplete());
}

// Heights are 22.25 apart, so the borders lie at 11.125, 33.375 and so on, and a note exactly on a
// border takes the smaller height. Positions beyond either end are held to 0 or 4.
TEST_F(StaffWorld, HeightsSnapToTheNearestAndHalfWayGoesToTheSmallerHeight) {
  const struct {
    float y;
    int32_t height;
  } rows[] = {{0, 0}, {11.125f, 0}, {11.2f, 1}, {22.25f, 1}, {33.375f, 1}, {33.4f, 2},
              {77.875f, 3}, {80, 4}, {89, 4}, {-5, 0}, {150, 4}};
  for (const auto& row : rows) EXPECT_EQ(TMusicStaffRail::HeightIDFromY(row.y), row.height) << row.y;
  for (int32_t h = 0; h <= 4; ++h) EXPECT_EQ(TMusicStaffRail::HeightIDFromY(TMusicStaffRail::GetNoteHeight(h)), h);
}

TEST_F(StaffWorld, AnEmptyRailTakesAMusicNoteAtTheMiddleHeightAndTheLastNoteStartsTheGauge) {
  for (const TItemUse& use : ItemUseTable("TOOL_CDMusicNote")) {
    SCOPED_TRACE(use.name);
    // The record is reset before the staff is built, so rail 1 is empty again for each item.
    Record().Reset();
    Profile().m_InventoryManager->ClearInventory();
    VignetteHost host("data\\Underground1b.level");
    auto* staff = host.As<TMusicStaffVignette>("MusicStaff");
    ASSERT_NE(staff, nullptr);
    Open(host);
    ContentClock::Step(400, kFrameMs);  // clicks count once the fade in is over
    if (!use.held.empty()) Hold(use.held);
    TMusicStaffRail* rail = staff->GetRail(1);
    int x = 0, y = 0;
    // A y of 80 would snap to height 4, yet the note must land at 2: where the rail is pressed
    // does not choose the height.
    ScreenPoint(rail, 10, 80, x, y);
    ContentMouse::Click(x, y);
    EXPECT_EQ(Record().GetStaff(1), use.accepted ? 2 : -1);
    EXPECT_EQ(rail->m_note->Transform()->Visible(), use.accepted);
    EXPECT_EQ(rail->m_IsExecutingMouseEvents, !use.accepted) << "a rail with a note takes no more presses";
    if (use.accepted) {
      // Height 2 is 2 * 22.25 = 44.5.
      EXPECT_EQ(rail->m_note->Transform()->Position().m_Y, 44.5f);
      if (use.held == "TOOL_CDMusicNote") {
        EXPECT_FALSE(Has(use.held)) << "used up";
      }
    } else if (use.held.empty()) {
      EXPECT_EQ(TipShown(), "PUZZLE_MusicStaff_Note");
    } else {
      EXPECT_EQ(TipShown(), "PUZZLE_MusicStaff_Note_WrongItem");
      EXPECT_EQ(CursorItem(), "");
      EXPECT_TRUE(Has(use.held));
    }
    EXPECT_FALSE(TaskStepDone("TASK_COMPLETE_MUSIC_VIGNETTE", "PLACE_MUSIC_NOTES"));
  }
  // Every other empty rail filled: the task step and the charging gauge.
  EXPECT_FALSE(Record().SkipTimerSaveState()->SkipActive());
  VignetteHost host("data\\Underground1b.level");
  auto* staff = host.As<TMusicStaffVignette>("MusicStaff");
  ASSERT_NE(staff, nullptr);
  Open(host);
  ContentClock::Step(400, kFrameMs);
  for (int32_t id = 0; id < 20; ++id) {
    // Rails that already hold a note take no press, so they are passed over.
    if (Record().HasStaffNote(id)) continue;
    // Each note placed is used up, so a new one is needed for every rail.
    Hold("TOOL_CDMusicNote");
    int x = 0, y = 0;
    ScreenPoint(staff->GetRail(id), 10, 150, x, y);
    ContentMouse::Click(x, y);
    EXPECT_EQ(Record().GetStaff(id), 2) << id;
  }
  // The step and the gauge need a note on all twenty rails, not the right heights: these were all
  // placed at 2.
  EXPECT_TRUE(TaskStepDone("TASK_COMPLETE_MUSIC_VIGNETTE", "PLACE_MUSIC_NOTES"));
  EXPECT_TRUE(Record().SkipTimerSaveState()->SkipActive());
}

// Each drag starts from height 1, at 22.25. Moving 11 gives 33.25, still under the border at
// 33.375, so it drops back to 1; moving 12 gives 34.25 and height 2. Moving 40 gives 62.25,
// nearest to height 3 at 66.75. The two long drags are stopped at the rail's ends.
TEST_F(StaffWorld, DraggingANoteMovesItByTheMouseWithinTheRailAndDropsItOnAHeight) {
  VignetteHost host("data\\Underground1b.level");
  auto* staff = host.As<TMusicStaffVignette>("MusicStaff");
  ASSERT_NE(staff, nullptr);
  Open(host);
  ContentClock::Step(400, kFrameMs);
  const struct {
    int dy;
    int32_t height;
  } rows[] = {{11, 1}, {12, 2}, {40, 3}, {-100, 0}, {300, 4}};
  // Upper column 6's note, from height 1 each time, well before the playhead reaches it.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.dy);
    staff->GetRail(6)->PlaceNote(1);
    // The note's picture and the record are set separately here, so both must be put back for each
    // row.
    staff->m_saveState->SetStaff(6, 1);
    // One frame passes before the note's place on the screen is read.
    ContentClock::Frame(kFrameMs);
    int x = 0, y = 0;
    ScreenPoint(NotePicture(*staff, 6), 20, 20, x, y);
    // Pressed, held still for a frame (the drag follows from then on), moved, released.
    ContentMouse::MoveTo(x, y);
    ContentMouse::Press();
    ContentMouse::MoveTo(x, y);
    ContentMouse::MoveTo(x, y + row.dy / 2);
    ContentMouse::MoveTo(x, y + row.dy);
    ContentMouse::Release();
    EXPECT_EQ(Record().GetStaff(6), row.height);
    EXPECT_EQ(staff->GetRail(6)->m_note->Transform()->Position().m_Y, TMusicStaffRail::GetNoteHeight(row.height));
  }
}

TEST_F(StaffWorld, ThePlayheadStepsEvery500MsAndSoundsGlowsAndLocksTheNotesItPasses) {
  VignetteHost host("data\\Underground1b.level");
  auto* staff = host.As<TMusicStaffVignette>("MusicStaff");
  ASSERT_NE(staff, nullptr);
  Open(host);
  EXPECT_GE(SoundPlayNumber("MUSIC_STAFF_LOOP"), 0);
  // The fresh sheet, column by column: what sounds, the glow, what locks.
  const struct {
    int32_t column;
    // A hot note plays its column's CORRECT sound, another note the WRONG sound of its height, and
    // an empty rail nothing. In column 3 the upper note at 1 gives TREBLE_WRONG_1, while the lower
    // note at 2 matches its solution, so it gives BASS_CORRECT_3 and locks rail 13.
    std::vector<std::string> sounds;
    std::vector<std::pair<int32_t, ENoteState>> glows;  // rail id, state
    std::vector<int32_t> locked;
  } ticks[] = {
      {0, {"STAFF_TREBLE_WRONG_1"}, {{0, ENoteCold}}, {}},
      {1, {"STAFF_BASS_WRONG_4"}, {{11, ENoteCold}}, {}},
      {2, {}, {}, {}},
      {3, {"STAFF_TREBLE_WRONG_1", "STAFF_BASS_CORRECT_3"}, {{3, ENoteCold}, {13, ENoteHot}}, {13}},
      {4, {}, {}, {}},
      {5, {}, {}, {}},
      {6, {"STAFF_TREBLE_WRONG_3"}, {{6, ENoteWarm}}, {}},
      {7, {"STAFF_BASS_WRONG_1"}, {{17, ENoteCold}}, {}},
      {8, {"STAFF_TREBLE_WRONG_2", "STAFF_BASS_WRONG_1"}, {{8, ENoteWarm}, {18, ENoteWarm}}, {}},
      {9, {"STAFF_TREBLE_WRONG_1", "STAFF_BASS_WRONG_1"}, {{9, ENoteWarm}, {19, ENoteCold}}, {}},
  };
  // Indexed by the note's state, so the rows must keep the order cold, warm, hot: red, orange,
  // green.
  const float tints[3][3] = {{1, 0, 0}, {1, 0.549f, 0}, {0, 1, 0}};
  for (const auto& tick : ticks) {
    SCOPED_TRACE(tick.column);
    std::vector<int32_t> before;
    // The play numbers of all the sounds are taken before the tick, so an unexpected sound is
    // caught as well as a missing one.
    for (const std::string& name : sounds) before.push_back(SoundPlayNumber(name));
    if (tick.column == 0) {
      // Opening has already used part of the first 500 ms, so the first tick is found frame by
      // frame and the later ones by exact steps.
      ASSERT_NO_FATAL_FAILURE(ThroughFirstTick(*staff));
    } else {
      ContentClock::Step(kTickMs - kFrameMs, kFrameMs);
      // After 480 ms the playhead must not have moved; the next frame completes the tick.
      EXPECT_EQ(staff->m_currNote, tick.column) << "not before 500 ms";
      ContentClock::Step(kFrameMs, kFrameMs);
    }
    // After column 9 the playhead goes round to 0.
    EXPECT_EQ(staff->m_currNote, (tick.column + 1) % 10);
    std::vector<std::string> played;
    for (size_t i = 0; i < sounds.size(); ++i)
      if (SoundPlayNumber(sounds[i]) != before[i]) played.push_back(sounds[i]);
    std::vector<std::string> expected = tick.sounds;
    // The names are gathered in the order of the sound list, so both sides are sorted before
    // comparing.
    std::sort(expected.begin(), expected.end());
    std::sort(played.begin(), played.end());
    EXPECT_EQ(played, expected);
    for (const auto& [id, state] : tick.glows) {
      const TTransform& glow = *staff->GetRail(id)->m_note->m_glow->Transform();
      EXPECT_EQ(glow.Red(), tints[state][0]) << id;
      EXPECT_EQ(glow.Green(), tints[state][1]) << id;
      EXPECT_EQ(glow.Blue(), tints[state][2]) << id;
      EXPECT_TRUE(staff->GetRail(id)->m_note->m_glowPath->IsRunning()) << id;
      EXPECT_FALSE(NotePicture(*staff, id)->m_IsExecutingMouseEvents) << "no drag while it glows";
    }
    for (int32_t id : tick.locked) {
      EXPECT_TRUE(Record().GetLocked(id));
      // The lock colours the note's own picture green, apart from the tint of its glow.
      EXPECT_EQ(NotePicture(*staff, id)->Transform()->Green(), 1.0f);
      EXPECT_EQ(NotePicture(*staff, id)->Transform()->Red(), 0.0f);
    }
  }
  // Column 0 was judged nine ticks, or 4500 ms, earlier, so its glow is over and the mouse is
  // back.
  EXPECT_TRUE(NotePicture(*staff, 0)->m_IsExecutingMouseEvents) << "draggable again after its glow";
  EXPECT_FALSE(NotePicture(*staff, 13)->m_IsExecutingMouseEvents) << "locked for good";
  int32_t locks = 0;
  for (int32_t id = 0; id < 20; ++id) locks += Record().GetLocked(id) ? 1 : 0;
  EXPECT_EQ(locks, 1) << "only lower column 3 starts at its melody height";
}

TEST_F(StaffWorld, TheMelodyLocksAllTwentyInOnePassAndCompletesAtTheNextLastColumnTick) {
  TMusicStaffSaveState& record = Record();
  // The melody is written into the record before the staff is built, so its notes start at the
  // right heights.
  record.m_upperStaff = record.m_upperSolution;
  record.m_lowerStaff = record.m_lowerSolution;
  VignetteHost host("data\\Underground1b.level");
  auto* staff = host.As<TMusicStaffVignette>("MusicStaff");
  ASSERT_NE(staff, nullptr);
  ASSERT_NO_FATAL_FAILURE(StartTestTune());
  Open(host);
  ASSERT_NO_FATAL_FAILURE(ThroughFirstTick(*staff));
  // Column 0 is already judged, so nine more ticks take the playhead through columns 1 to 9 and
  // lock the rest.
  ContentClock::Step(9 * kTickMs, kFrameMs);
  EXPECT_TRUE(record.IsComplete()) << "one pass locks every note";
  EXPECT_FALSE(record.Completed());
  // Nine ticks of the second pass cover columns 0 to 8. Completing waits for the tenth, on column
  // 9, although the last lock was set a whole pass earlier.
  ContentClock::Step(9 * kTickMs, kFrameMs);
  EXPECT_FALSE(record.Completed()) << "not before the last column's tick";
  ContentClock::Step(kTickMs, kFrameMs);
  EXPECT_TRUE(record.Completed());
  EXPECT_EQ(GlobalValue("G_TriggerMarvelousMaestroAchievement"), 1.0f);
  ContentClock::Step(1000, kFrameMs);
  EXPECT_FALSE(host.IsOpen("MusicStaff")) << "it closes itself";
  // The staff plays its own melody and leaves the level's music alone.
  EXPECT_TRUE(TestTunePlaying());
  EXPECT_EQ(TestTuneLayer(), 0);
}

TEST_F(StaffWorld, ClosingPausesThePlayheadWhereItIsAndReopeningResumesIt) {
  VignetteHost host("data\\Underground1b.level");
  auto* staff = host.As<TMusicStaffVignette>("MusicStaff");
  ASSERT_NE(staff, nullptr);
  Open(host);
  ASSERT_NO_FATAL_FAILURE(ThroughFirstTick(*staff));
  ContentClock::Step(kTickMs, kFrameMs);
  ASSERT_EQ(staff->m_currNote, 2);
  host.Close("MusicStaff");
  // Six ticks' worth of time: a playhead still running would have moved on and sounded column 3.
  ContentClock::Step(3000, kFrameMs);
  EXPECT_FALSE(host.IsOpen("MusicStaff"));
  EXPECT_EQ(staff->m_currNote, 2) << "halted while closed";
  EXPECT_EQ(SoundPlayNumber("STAFF_BASS_CORRECT_3"), -1);
  Open(host);
  // With the three frames in Open this makes 1100 ms, enough for columns 2 and 3 to be judged.
  ContentClock::Step(2 * kTickMs + 2 * kFrameMs, kFrameMs);
  EXPECT_EQ(staff->m_currNote, 4) << "resumed where it stopped";
  EXPECT_GE(SoundPlayNumber("STAFF_BASS_CORRECT_3"), 0);
}

TEST_F(StaffWorld, ASkipCompletesAndClosesWithoutTheAchievementFlag) {
  VignetteHost host("data\\Underground1b.level");
  auto* staff = host.As<TMusicStaffVignette>("MusicStaff");
  ASSERT_NE(staff, nullptr);
  Open(host);
  // The skip is called directly, with the notes as they started, so completion here owes nothing
  // to the melody.
  staff->OnSkip();
  ContentClock::Step(1000, kFrameMs);
  EXPECT_TRUE(Record().Completed());
  EXPECT_FALSE(host.IsOpen("MusicStaff"));
  EXPECT_EQ(GlobalValue("G_TriggerMarvelousMaestroAchievement"), 0.0f);
}

TEST_F(StaffWorld, ASavedSheetIsRebuiltWithItsNotesAndLocks) {
  TMusicStaffSaveState& record = Record();
  // Rail 4 gets a locked note at height 0 and rail 15 an unlocked one at height 3; rail 2 stays
  // empty for comparison.
  record.SetStaff(4, 0);
  record.SetLocked(4, true);
  record.SetStaff(15, 3);
  VignetteHost host("data\\Underground1b.level");
  auto* staff = host.As<TMusicStaffVignette>("MusicStaff");
  ASSERT_NE(staff, nullptr);
  EXPECT_TRUE(staff->GetRail(4)->m_note->Transform()->Visible());
  EXPECT_EQ(staff->GetRail(4)->m_note->Transform()->Position().m_Y, 0.0f);
  EXPECT_FALSE(NotePicture(*staff, 4)->m_IsExecutingMouseEvents) << "locked";
  // Height 3 is 3 * 22.25 = 66.75.
  EXPECT_EQ(staff->GetRail(15)->m_note->Transform()->Position().m_Y, 66.75f);
  EXPECT_TRUE(NotePicture(*staff, 15)->m_IsExecutingMouseEvents);
  // Once a rail holds a note, the mouse belongs to the note's picture, which can be dragged, and
  // no longer to the rail. On the empty rail 2 it is the rail that answers.
  EXPECT_FALSE(staff->GetRail(15)->m_IsExecutingMouseEvents);
  EXPECT_FALSE(staff->GetRail(2)->m_note->Transform()->Visible());
  EXPECT_TRUE(staff->GetRail(2)->m_IsExecutingMouseEvents);
}

}  // namespace
}  // namespace content_test
