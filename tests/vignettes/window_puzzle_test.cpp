// The stained-glass window in the content harness: its record (layout and the seeded
// start), a new window, stacks of glass dropped on it (scattered by index parity, bounded
// by the pieces left), the drop area's bounds, the place test at its boundaries, pieces
// too small to turn, a sliding piece, snapping and the music, the winning release, the
// skip, and a finished window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/window_records.h"
#include "platform/random.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "services/inventory.h"
#include "services/music_manager.h"
#include "vignettes/window_glass.h"
#include "vignettes/window_puzzle.h"

namespace content_test::window_puzzle_test {
namespace {

const char* const kFile = "data\\StainedGlassWindow.level";

// The fixture for the window's tests. A test usually prepares Record() first and then calls
// Reopen, because the window takes its state from the record when it is built; later changes to
// the record alone aren't a substitute for reopening.
class WindowWorld : public ContentWorld {
 protected:
  WindowWorld() {
    art.Manifest("vignettes");
    art.Manifest("tracing");
    sounds = {"SFX_OpenVig", "SFX_DropPiece", "SFX_PlaceGlass", "SFX_Complete", "ENV_Tomb"};
    // The sequence has four layers, so a tune started at layer 0 has room to rise when a snap or
    // the win adds one.
    files["data/music/MusicSequences.xml"] =
        "<MusicSequences><Sequence name=\"CRYPT_TUNE\"><Track name=\"Crypt\" isLooping=\"true\">"
        "<Layer fileName=\"data\\sfx\\silent.ogg\"/><Layer fileName=\"data\\sfx\\silent.ogg\"/>"
        "<Layer fileName=\"data\\sfx\\silent.ogg\"/><Layer fileName=\"data\\sfx\\silent.ogg\"/>"
        "</Track></Sequence></MusicSequences>";
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_COMPLETE_STAINED_GLASS\"><Step label=\"COMPLETE_WINDOW\"/></Task></Tasks>";
    screenSets = {{"STAINEDGLASSWINDOW", kFile, "data\\Art\\levels\\stainedglasswindow.jpg", {}, "Main",
                   {"TOOL_GlassPiece", "TOOL_RedStar", "TOOL_Other"}}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so without this check the
    // screen set would be entered in a half-built world.
    if (HasFatalFailure()) return;
    Enter("STAINEDGLASSWINDOW");
  }
  TWindowPuzzleSaveState& Record() { return ContentWorld::Record<TWindowPuzzleSaveState>(EStainedGlassWindow); }
  // The window built again from the record as it stands, and opened.
  TWindowPuzzleVignette* Reopen(std::unique_ptr<VignetteHost>& host) {
    // The order matters: the old host goes first, then the vignettes leave VRAM and RAM, so that
    // the new host builds the window afresh instead of finding the loaded one. Don't use a window
    // pointer from an earlier call afterwards.
    host.reset();
    Vignettes().UnloadVignettesFromVRAM(kFile);
    Vignettes().UnloadVignettesFromRAM(kFile);
    host = std::make_unique<VignetteHost>(kFile);
    auto* window = host->As<TWindowPuzzleVignette>("StainedGlassWindow");
    // ASSERT needs a function that returns void, so a missing window is only noted here and each
    // caller asserts on the pointer itself.
    EXPECT_NE(window, nullptr);
    host->Open("StainedGlassWindow");
    ContentClock::Step(200);
    return window;
  }
  void StartTune() {
    TMusicManager* music = GameEngine->MusicManager();
    music->LoadSequences();
    music->LoadSequenceAssets("CRYPT_TUNE");
    music->StartSequence("CRYPT_TUNE", 0, 0, false);
    ASSERT_EQ(MusicLayer(), 0);
  }
  // The count is written straight into the item after it is given, so it replaces the number held
  // instead of adding to it.
  void HoldStack(const std::string& name, int count) {
    GiveItem(name);
    TInventoryManager& inventory = *Profile().m_InventoryManager;
    inventory.GetItem(name)->m_NumItems = count;
    inventory.SetItemOnCursor(inventory.GetItem(name), false);
  }
  // An item that is not in the inventory counts as 0, so a used-up stack reads the same whether
  // its entry is gone or stands at zero.
  int Stack(const std::string& name) {
    TInventoryItem* item = Profile().m_InventoryManager->GetItem(name);
    return item != nullptr ? item->m_NumItems : 0;
  }
  // Every piece placed and complete except glass piece 5, which lies placed at lying.
  void AllButOne(const TVec3& lying, float angle) {
    // The loop gives piece 5 its proper place too, so its own position must be written after it.
    // Only piece 5 gets an angle; the others keep what the record had.
    for (int i = 0; i < 39; ++i) {
      Record().SetGlassPlaced(i, true);
      Record().SetGlassComplete(i, i != 5);
      Record().SetGlassPos(i, TWindowPuzzleVignette::GetGlassDesiredPos(i));
    }
    for (int i = 0; i < 7; ++i) {
      Record().SetStarsPlaced(i, true);
      Record().SetStarsComplete(i, true);
      Record().SetStarPos(i, TWindowPuzzleVignette::GetStarDesiredPos(i));
    }
    Record().SetGlassPos(5, lying);
    Record().SetGlassAngles(5, angle);
  }
};

TEST_F(WindowWorld, TheRecordStandsPieceByPieceAndStartsWithNineSeededLoosePieces) {
  // The record's constructor draws the loose pieces' places, so the seed is set again right before
  // the second one is built.
  RandSeed(77);
  TWindowPuzzleSaveState first;
  RandSeed(77);
  TWindowPuzzleSaveState again;
  EXPECT_EQ(RecordBytes(first), RecordBytes(again)) << "one seed, one layout";
  for (int i = 0; i < 39; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(first.GetGlassPlaced(i), i < 9);
    if (i >= 9) continue;
    const TVec3 at = first.GetGlassPos(i);
    if (i % 2 == 0) {
      EXPECT_TRUE(at.m_X >= 86 && at.m_X <= 256) << at.m_X;
    } else {
      EXPECT_TRUE(at.m_X >= 675 && at.m_X <= 949) << at.m_X;
    }
    EXPECT_EQ(at.m_X, std::floor(at.m_X));
    // Even pieces lie in the left strip and odd ones in the right, with Y running in opposite
    // directions. Piece 0 has share 0 and Y 583; piece 1 has share 8/9 and Y about 115.4; piece 2
    // has share 2/9 and Y about 466.1.
    const double share = i % 2 == 0 ? i / 9.0 : 1.0 - i / 9.0;
    EXPECT_FLOAT_EQ(at.m_Y, static_cast<float>(583.0 - 526.0 * share));
  }
  EXPECT_EQ(first.GetNumGlassPlaced(), 9);
  EXPECT_FALSE(first.AllPlaced());
  // Each piece's angle, X, Y, Z, placed and complete stand together.
  first.m_Finished = true;
  first.SetGlassAngles(38, 12.5f);
  first.SetGlassPos(38, TVec3(1, 2, 3));
  first.SetGlassPlaced(38, true);
  first.SetStarsComplete(6, true);
  first.SetStarAngles(6, -7.0f);
  const std::string bytes = RecordBytes(first);
  // 12 bytes of header and 46 pieces (39 glass, 7 stars) of 18 bytes each: 12 + 828 = 840. A piece
  // is four floats and two flag bytes.
  ASSERT_EQ(bytes.size(), 840u);
  // The finished flag is the header's last byte.
  EXPECT_EQ(bytes[11], 1);
  // Glass piece 38 starts at byte 12 + 684 = 696, and its flags read placed, then complete.
  EXPECT_EQ(bytes.substr(12 + 38 * 18, 18), HexBytes(FloatHex(12.5f) + " " + FloatHex(1) + " " + FloatHex(2) + " " +
                                                     FloatHex(3) + " 01 00"));
  // The stars follow the glass from byte 714, so star 6 fills the last 18 bytes, from 822. It was
  // marked complete without being placed: the record stores the two flags independently.
  EXPECT_EQ(bytes.substr(12 + 39 * 18 + 6 * 18, 18),
            HexBytes(FloatHex(-7.0f) + " " + RepeatedHex("00", 12) + " 00 01"));
  // This record starts with a random layout of its own, so equal bytes after the read show that
  // the stored data replaced it.
  TWindowPuzzleSaveState back;
  EXPECT_EQ(FromBytes(back, bytes), 840);
  EXPECT_EQ(RecordBytes(back), bytes);
}

TEST_F(WindowWorld, ANewWindowShowsTheNineLoosePiecesAndTakesItemsOnItsDropArea) {
  std::unique_ptr<VignetteHost> host;
  GiveItem("TOOL_Other", true);
  TWindowPuzzleVignette* window = Reopen(host);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(CursorItem(), "") << "opening sends a held item back";
  EXPECT_GE(SoundPlayNumber("ENV_Tomb"), 0);
  for (int i = 0; i < 39; ++i) {
    EXPECT_EQ(window->Piece(EGlassPiece, i)->Transform()->m_Visible, i < 9) << i;
  }
  for (int i = 0; i < 7; ++i) EXPECT_FALSE(window->Piece(EStarPiece, i)->Transform()->m_Visible);
  // The drop area shows cursor 13 as long as pieces are missing and 0 once all lie on the window.
  EXPECT_EQ(window->DropBox()->m_CursorID, 13);
  EXPECT_FALSE(Record().SkipTimerSaveState()->SkipActive());
  struct Row {
    const char* held;
    const char* tip;
    const char* cursorAfter;
  };
  for (const Row& row : {Row{"", "TIP_CryptWindow_NeedPiece", ""},
                         Row{"TOOL_Other", "TIP_CryptWindow_NeedPiece_WrongItem", "TOOL_Other"}}) {
    SCOPED_TRACE(row.held);
    ContentClock::Step(6000, 100);
    if (*row.held != '\0') Profile().m_InventoryManager->SetItemOnCursor(row.held, false);
    // The click falls between the two strips of loose pieces, which end at x 256 and begin at x
    // 675, so that it reaches the drop area.
    ContentMouse::Click(512, 620);
    EXPECT_EQ(TipShown(), row.tip);
    EXPECT_EQ(CursorItem(), row.cursorAfter);
  }
}

TEST_F(WindowWorld, AStackOfFiveGlassAddsTheNextFivePiecesScatteredByTheirIndexes) {
  std::unique_ptr<VignetteHost> host;
  TWindowPuzzleVignette* window = Reopen(host);
  ASSERT_NE(window, nullptr);
  HoldStack("TOOL_GlassPiece", 5);
  ContentMouse::Click(500, 600);
  // The nine seeded pieces are followed by indexes 9 to 13, because a stack fills the next
  // unplaced ones.
  EXPECT_EQ(Record().GetNumGlassPlaced(), 14);
  for (int i = 9; i < 14; ++i) {
    EXPECT_TRUE(window->Piece(EGlassPiece, i)->Transform()->m_Visible) << i;
    EXPECT_TRUE(window->Piece(EGlassPiece, i)->IsSliding()) << i;
  }
  EXPECT_EQ(Stack("TOOL_GlassPiece"), 0) << "the whole stack is used";
  // One drop sounds once, however many pieces the stack holds.
  int drops = 0;
  for (const std::string& s : SoundsInPlayOrder()) drops += s == "SFX_DropPiece" ? 1 : 0;
  EXPECT_EQ(drops, 1);
  // The slides need time to end before the resting places can be compared.
  ContentClock::Step(800);
  for (int i = 9; i < 14; ++i) {
    SCOPED_TRACE(i);
    const TVec3 at = window->Piece(EGlassPiece, i)->Transform()->m_Position;
    const TVec3 stored = Record().GetGlassPos(i);
    EXPECT_FLOAT_EQ(stored.m_X, at.m_X) << "the slide keeps the record current";
    // The share counts from the stack's first piece and is divided by the stack's size, unlike the
    // seeded start, which divides by nine. Piece 9 is odd with t 0, so Y is 57; piece 10 is even
    // with t 0.2, so Y is 477.8; piece 13 is odd with t 0.8 and gets 477.8 as well, on the other
    // side.
    const double t = (i - 9) / 5.0;
    if (i % 2 == 1) {
      EXPECT_TRUE(at.m_X >= 675 && at.m_X <= 949) << at.m_X;
      EXPECT_NEAR(at.m_Y, 583.0 - 526.0 * (1.0 - t), 0.5);
    } else {
      EXPECT_TRUE(at.m_X >= 86 && at.m_X <= 256) << at.m_X;
      EXPECT_NEAR(at.m_Y, 583.0 - 526.0 * t, 0.5);
    }
  }
}

TEST_F(WindowWorld, AStackLargerThanThePiecesLeftPlacesAndUsesOnlyWhatIsLeft) {
  for (int i = 0; i < 36; ++i) Record().SetGlassPlaced(i, true);
  std::unique_ptr<VignetteHost> host;
  TWindowPuzzleVignette* window = Reopen(host);
  ASSERT_NE(window, nullptr);
  HoldStack("TOOL_GlassPiece", 40);
  ContentMouse::Click(500, 600);
  EXPECT_TRUE(Record().AllGlassPlaced());
  // With 36 of 39 pieces placed, 3 are left to take, and 40 - 3 = 37 stay in the stack.
  EXPECT_EQ(Stack("TOOL_GlassPiece"), 37);
  EXPECT_EQ(window->DropBox()->m_CursorID, 13) << "the stars are still missing";
  // A single star stays under the mouse; with it everything lies on the window.
  for (int i = 0; i < 6; ++i) Record().SetStarsPlaced(i, true);
  // The star flags were changed in the record, so the window is built again to take them up; star
  // 6 is the only piece still to come.
  window = Reopen(host);
  HoldStack("TOOL_RedStar", 1);
  ContentMouse::Click(300, 400);
  EXPECT_TRUE(Record().AllPlaced());
  EXPECT_FALSE(window->Piece(EStarPiece, 6)->IsSliding());
  EXPECT_FLOAT_EQ(Record().GetStarPos(6).m_X, 300.0f);
  EXPECT_EQ(window->DropBox()->m_CursorID, 0);
  EXPECT_TRUE(Record().SkipTimerSaveState()->SkipActive());
  // The cursor is emptied so that the next click is made with a bare hand, which now asks for
  // arranging instead of for another piece.
  Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
  ContentClock::Step(6000, 100);
  ContentMouse::Click(800, 640);  // clear of the pieces
  EXPECT_EQ(TipShown(), "TIP_CryptWindow_FinishArranging");
}

// AdjustPos moves the centre in place so that a square of the given size fits in x 0..1024 and y
// 0..680, and returns whether it had to move. With size 80, x 1000 becomes 1024 - 40 = 984 and y
// 670 becomes 680 - 40 = 640. A centre exactly on the limit, such as (40, 640), stays and reports
// no move.
TEST_F(WindowWorld, AdjustPosKeepsThePiecesSquareInsideTheDropArea) {
  std::unique_ptr<VignetteHost> host;
  TWindowPuzzleVignette* window = Reopen(host);
  ASSERT_NE(window, nullptr);
  struct Row {
    TVec3 in;
    float size;
    TVec3 out;
    bool moved;
  };
  const Row rows[] = {{{500, 300, 0}, 80, {500, 300, 0}, false},  {{1000, 300, 0}, 80, {984, 300, 0}, true},
                      {{500, 670, 0}, 80, {500, 640, 0}, true},   {{10, 10, 0}, 80, {40, 40, 0}, true},
                      {{40, 640, 0}, 80, {40, 640, 0}, false},    {{-50, 700, 0}, 100, {50, 630, 0}, true}};
  for (const Row& row : rows) {
    TVec3 pos = row.in;
    EXPECT_EQ(window->AdjustPos(pos, row.size), row.moved);
    EXPECT_FLOAT_EQ(pos.m_X, row.out.m_X);
    EXPECT_FLOAT_EQ(pos.m_Y, row.out.m_Y);
  }
}

TEST_F(WindowWorld, ThePlaceTestAndWhichPiecesTurn) {
  std::unique_ptr<VignetteHost> host;
  TWindowPuzzleVignette* window = Reopen(host);
  ASSERT_NE(window, nullptr);
  struct Row {
    float dx, rotation;
    bool complete;
  };
  // The distance limit of 18 is inclusive, while the turn must stay under 15 degrees either way:
  // 18.0 with 14.9 passes, but 15.0 fails even at the exact place.
  const Row rows[] = {{18.0f, 14.9f, true}, {18.1f, 0, false}, {0, 15.0f, false}, {0, -15.0f, false}, {0, -14.9f, true}};
  TWindowPiece* piece = window->Piece(EGlassPiece, 2);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.dx) + " " + std::to_string(row.rotation));
    // The piece is put there through its transform, without a drag, so no release runs and only
    // the test itself is measured.
    piece->Transform()->m_Position = TWindowPuzzleVignette::GetGlassDesiredPos(2).GetAdd(row.dx, 0, 0);
    piece->Transform()->SetRotation(row.rotation);
    EXPECT_EQ(window->IsPieceComplete(EGlassPiece, 2), row.complete);
  }
  TWindowPiece* unplaced = window->Piece(EGlassPiece, 20);
  // Lying exactly on its place isn't enough: a piece that hasn't been placed can't be complete.
  unplaced->Transform()->m_Position = TWindowPuzzleVignette::GetGlassDesiredPos(20);
  EXPECT_FALSE(window->IsPieceComplete(EGlassPiece, 20)) << "not placed";
  EXPECT_FALSE(window->IsPieceComplete(ENotWindowType, 2));
  // 75 x 75 pixels cannot turn and drags from its whole picture; 75 x 76 turns by its border.
  EXPECT_TRUE(window->Piece(EGlassPiece, 0)->NoRotate());
  const auto* frames = window->Piece(EGlassPiece, 0)->GetBoundingHierarchies();
  EXPECT_TRUE(frames == nullptr || frames->empty()) << "no border to turn by";
  EXPECT_FALSE(window->Piece(EGlassPiece, 1)->NoRotate());
  EXPECT_TRUE(window->Piece(EGlassPiece, 1)->m_IsExecutingMouseEvents);
  // A piece dropped across the edge slides back in with a turn, deaf while it slides.
  TWindowPiece* big = window->Piece(EGlassPiece, 1);
  big->Transform()->m_Position.SetVec(600, 400, 0);
  big->Transform()->SetRotation(0);
  ContentClock::Frame();
  int sx = 0, sy = 0;
  ContentMouse::NodeCentre(big->DragCollision(), sx, sy);
  // Piece 1 is 76 wide, so a centre at x 1015 reaches to 1053, past the edge at 1024. It must
  // slide back until its centre is 38 from the edge, at 986.
  ContentMouse::Drag(sx, sy, 1015, 400, 4);
  EXPECT_TRUE(big->IsSliding());
  EXPECT_FALSE(big->m_IsExecutingMouseEvents);
  ContentClock::Step(800);
  EXPECT_FALSE(big->IsSliding());
  EXPECT_NEAR(big->Transform()->m_Position.m_X, 1024.0f - 38.0f, 0.1f);
  EXPECT_FLOAT_EQ(Record().GetGlassPos(1).m_X, 1024.0f - 38.0f);
  // The rotation may be negative, so it is brought into 0..360 before the comparison: -30 becomes
  // 330.
  EXPECT_NEAR(std::fmod(big->Transform()->Rotation() + 360.0f, 360.0f), big->ScatterTurn(), 0.5f);
  EXPECT_FLOAT_EQ(Record().GetGlassAngles(1), big->Transform()->Rotation());
  EXPECT_TRUE(big->m_IsExecutingMouseEvents);
}

TEST_F(WindowWorld, TheLastReleaseInPlaceCompletesThenSnapsAndTheGameMovesOn) {
  // Piece 5 lies loose and upright, so its release only has to bring it close enough to its place
  // to win.
  AllButOne(TVec3(300, 300, 0), 0.0f);
  std::unique_ptr<VignetteHost> host;
  TWindowPuzzleVignette* window = Reopen(host);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GlobalValue("WindowFirstPiecePlace"), 1.0f) << "the restored snaps count as the first";
  // The tune starts after the window is open, so the layer noted next is a baseline for the
  // release alone.
  StartTune();
  const int32_t layer = MusicLayer();
  TWindowPiece* last = window->Piece(EGlassPiece, 5);
  // Loose pieces hang under the foreground and snapped ones under the panel behind it, so a snap
  // also changes a piece's parent.
  EXPECT_EQ(last->Parent(), window->Foreground());
  EXPECT_EQ(window->Piece(EGlassPiece, 4)->Parent(), window->BehindPanel());
  int sx = 0, sy = 0;
  ContentMouse::NodeCentre(last->DragCollision(), sx, sy);
  const TVec3 place = TWindowPuzzleVignette::GetGlassDesiredPos(5);
  // The release is 10 to the right of the place, inside the limit of 18; the exact X checked below
  // therefore comes from the snap, not from the mouse.
  ContentMouse::Drag(sx, sy, static_cast<int>(place.m_X) + 10, static_cast<int>(place.m_Y), 4);
  EXPECT_TRUE(Record().m_Finished);
  EXPECT_TRUE(Record().GetGlassComplete(5));
  EXPECT_EQ(last->Parent(), window->BehindPanel());
  EXPECT_EQ(last->Transform()->m_Position.m_X, place.m_X);
  // The play numbers give the order in which sounds were played, and -1 means not played.
  const int32_t complete = SoundPlayNumber("SFX_Complete"), placed = SoundPlayNumber("SFX_PlaceGlass");
  EXPECT_GE(complete, 0);
  EXPECT_GT(placed, complete) << "the window completes before the piece snaps";
  EXPECT_EQ(MusicLayer(), layer + 1) << "the win adds a layer, the snap no more";
  EXPECT_EQ(GlobalValue("G_StainedWindowComplete"), 1.0f);
  EXPECT_TRUE(TaskStepDone("TASK_COMPLETE_STAINED_GLASS", "COMPLETE_WINDOW"));
  EXPECT_FALSE(window->Exit()->Transform()->m_Visible);
  EXPECT_FALSE(window->DropBox()->Transform()->m_Visible);
  EXPECT_FALSE(Record().Completed()) << "the window never completes its record";
  ContentClock::Step(1000);
  EXPECT_FLOAT_EQ(window->Final()->Transform()->m_Alpha, 1.0f);
  EXPECT_FALSE(window->Background()->Transform()->m_Visible);
  EXPECT_EQ(PendingScreenSet(), "");
  // The way out is staged: 1000 after the win the final picture is opaque but no screen change is
  // pending; 3800 after it the crypt's interior is.
  ContentClock::Step(2800);
  EXPECT_EQ(PendingScreenSet(), "data\\CryptInt.level");
  EXPECT_EQ(PendingLocation(), "INTERIOR");
}

TEST_F(WindowWorld, TheFirstSnapOfTheProfileAddsAMusicLayerAndLaterOnesDoNot) {
  std::unique_ptr<VignetteHost> host;
  TWindowPuzzleVignette* window = Reopen(host);
  ASSERT_NE(window, nullptr);
  StartTune();
  const int32_t layer = MusicLayer();
  // Both pieces are among the nine seeded ones, so they can be dragged without dropping glass
  // first.
  for (int i : {2, 4}) {
    TWindowPiece* piece = window->Piece(EGlassPiece, i);
    // The seeded angle could exceed the place test's limit, so the piece is set upright before the
    // drag.
    piece->Transform()->SetRotation(0);
    ContentClock::Frame();
    int sx = 0, sy = 0;
    ContentMouse::NodeCentre(piece->DragCollision(), sx, sy);
    const TVec3 place = TWindowPuzzleVignette::GetGlassDesiredPos(i);
    ContentMouse::Drag(sx, sy, static_cast<int>(place.m_X), static_cast<int>(place.m_Y), 4);
    EXPECT_TRUE(Record().GetGlassComplete(i)) << i;
    EXPECT_FALSE(piece->m_IsExecutingMouseEvents);
    EXPECT_TRUE(piece->SnapGlow()->Transform()->m_Visible) << "a snap glows";
  }
  // Two snaps raise the music by one layer: the first sets WindowFirstPiecePlace, and the second
  // finds it set.
  EXPECT_EQ(MusicLayer(), layer + 1);
  EXPECT_EQ(GlobalValue("WindowFirstPiecePlace"), 1.0f);
  EXPECT_FALSE(Record().m_Finished);
}

TEST_F(WindowWorld, TheSkipPlacesAndSnapsEveryPieceThenWins) {
  // The pieces are placed but not complete. The skip is active only when all 46 lie on the window,
  // so both loops are needed before it opens.
  for (int i = 0; i < 39; ++i) Record().SetGlassPlaced(i, true);
  for (int i = 0; i < 7; ++i) Record().SetStarsPlaced(i, true);
  std::unique_ptr<VignetteHost> host;
  TWindowPuzzleVignette* window = Reopen(host);
  ASSERT_NE(window, nullptr);
  TSkipTimerSaveState& charge = *Record().SkipTimerSaveState();
  ASSERT_TRUE(charge.m_skipActive) << "every piece lies on the window";
  // The charge is written directly instead of waiting for it to grow, and one frame passes before
  // the gauge is clicked.
  charge.m_currSkipTime = 60000.0f;
  ContentClock::Frame();
  ContentMouse::Click(512, 21);  // the gauge
  EXPECT_TRUE(Record().m_Finished);
  for (int i = 0; i < 39; ++i) EXPECT_TRUE(Record().GetGlassComplete(i)) << i;
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(Record().GetStarsComplete(i)) << i;
  EXPECT_EQ(SoundPlayNumber("SFX_PlaceGlass"), -1) << "skipped snaps are silent";
  EXPECT_GE(SoundPlayNumber("SFX_Complete"), 0);
}

TEST_F(WindowWorld, AFinishedWindowShowsOnlyTheFinalPictureAndStillLeavesByTheExit) {
  // The flag is set before the window is built, so this shows the restored state and not the
  // winning sequence.
  Record().m_Finished = true;
  std::unique_ptr<VignetteHost> host;
  TWindowPuzzleVignette* window = Reopen(host);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->Final()->Transform()->m_Visible);
  EXPECT_FLOAT_EQ(window->Final()->Transform()->m_Alpha, 1.0f);
  EXPECT_FALSE(window->Background()->Transform()->m_Visible);
  EXPECT_FALSE(window->Foreground()->Transform()->m_Visible);
  EXPECT_FALSE(window->DropBox()->Transform()->m_Visible);
  EXPECT_FALSE(window->FinalGlow()->Transform()->m_Visible);
  EXPECT_FALSE(Record().SkipTimerSaveState()->SkipActive());
  // The win hides the exit, but a finished window opened again has it working; this click is below
  // the drop area, which ends at y 680.
  ContentMouse::Click(512, 720);
  EXPECT_EQ(PendingScreenSet(), "data\\CryptInt.level");
}

}  // namespace
}  // namespace content_test::window_puzzle_test
