// The librarian eye in a small real world: the symbol stones fill the empty slots and
// open the shutter, the four buttons turn the ring, the disc that comes to rest at angle 0
// toggles its glow, the three answer discs solve it once "EyeSymbolsSeen" is set, and the
// reset clears the glows but keeps the stones and the open shutter.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/librarian_records.h"
#include "core/save_state_registries.h"
#include "platform/random.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "services/glints.h"
#include "services/inventory.h"
#include "vignettes/librarian_eye.h"

namespace content_test {
namespace {

const char* const kEyeFile = "data\\LibrarianEye.level";

// The four turn buttons, clicked in their middles: +180, -180, +135, -135 degrees.
struct Button {
  int x, y;
};
const Button kLeft180 = {439, 379};
const Button kTop180 = {512, 317};
const Button kRight135 = {556, 377};
const Button kBottom135 = {512, 434};

class EyeWorld : public ContentWorld {
 protected:
  EyeWorld() {
    art.Manifest("vignettes");
    art.Manifest("librarian");
    sounds = {"SFX_PlaceStone", "SFX_ShutterOpen", "SFX_RotateShort", "SFX_RotateLong", "SFX_Glow", "SFX_RemoveGlow",
              "SFX_Reset", "ENV_Library"};
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_SOLVE_EYE_PUZZLE\"><Step label=\"PLACE_DISC_1\"/><Step label=\"PLACE_DISC_2\"/>"
        "<Step label=\"PLACE_DISC_3\"/><Step label=\"PLACE_DISC_4\"/><Step label=\"USE_SOLUTION\"/></Task>"
        "<Task label=\"TASK_EXLORE_LIBRARY\"><Step label=\"EXPLORE\"/></Task></Tasks>";
    // The world stands in the statue's screen set, which has no close-ups of its own: the
    // test's host builds the close-up over the record as the test has left it.
    art.Declare("data/Art/levels/librarystatue.jpg", 1024, 768);
    screenSets = {{"LIBRARYSTATUE", "data\\LibraryStatue.level", "data\\Art\\levels\\librarystatue.jpg", {}, "Main",
                   {"TOOL_EyeSymbol"}}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    if (HasFatalFailure()) return;
    Enter("LIBRARYSTATUE");
  }
  TLLibrarianEyeSaveState& Record() { return ContentWorld::Record<TLLibrarianEyeSaveState>(ELLibrarianEye); }
  // Every slot filled and the shutter open, as a record left by an earlier visit.
  void FillAndOpen() {
    Record().m_Placed.fill(true);
    Record().m_ShutterClicked = true;
  }
  TLLibrarianEyeVignette* Open(VignetteHost& host) {
    auto* eye = host.As<TLLibrarianEyeVignette>("LLibrarianEye");
    EXPECT_NE(eye, nullptr);
    if (eye == nullptr) return nullptr;
    EXPECT_EQ(eye->SaveState(), &Record());
    host.Open("LLibrarianEye");
    ContentClock::Step(100);
    return eye;
  }
  void Hold(const std::string& name) {
    TInventoryManager& inventory = *Profile().m_InventoryManager;
    if (inventory.GetItem(name) == nullptr) {
      auto made = std::make_unique<TInventoryItem>(name);
      inventory.AddItem(made);
    }
    inventory.SetItemOnCursor(inventory.GetItem(name), false);
  }
  // Where the middle of a picture node shows on the screen.
  static TVec3 Centre(TSceneNode* node) {
    return node->WorldMatrix().GetTransform(
        TVec3(node->GetCurrentVisualWidth() / 2.0f, node->GetCurrentVisualHeight() / 2.0f, 0));
  }
  static void ClickDisc(TEyeGlyph* disc) {
    const TVec3 at = Centre(disc);
    ContentMouse::Click(static_cast<int>(at.m_X + 0.5f), static_cast<int>(at.m_Y + 0.5f));
  }
  // A turn through its button, stepped to its end.
  static void Turn(const Button& b) {
    ContentMouse::Click(b.x, b.y);
    ContentClock::Step(2100, 33);
  }
  static std::vector<int> Glowing(TLLibrarianEyeVignette* eye) {
    std::vector<int> ids;
    for (TEyeGlyph* disc : eye->m_Glyphs)
      if (disc->Glowing()) ids.push_back(disc->m_ID - 1);
    return ids;
  }
};

TEST_F(EyeWorld, ANewRecordDrawsThreeDistinctAnswersAndMirrorsThemAsItDoesOnEveryRead) {
  for (uint32_t seed : {1u, 2u, 3u, 77u, 1234u}) {
    SCOPED_TRACE(seed);
    RandSeed(seed);
    TLLibrarianEyeSaveState record;
    const std::set<int32_t> answers = {record.m_Answer1, record.m_Answer2, record.m_Answer3};
    EXPECT_EQ(answers.size(), 3u);
    EXPECT_GE(*answers.begin(), 1);
    EXPECT_LE(*answers.rbegin(), 8);
    EXPECT_EQ(GlobalValue("LibrarianEyeGlyph1"), static_cast<float>(record.m_Answer1));
    EXPECT_EQ(GlobalValue("LibrarianEyeGlyph2"), static_cast<float>(record.m_Answer2));
    EXPECT_EQ(GlobalValue("LibrarianEyeGlyph3"), static_cast<float>(record.m_Answer3));
  }
  // A stored record: angles wrapped as the turns leave them, its answers mirrored on read.
  TLLibrarianEyeSaveState stored;
  stored.m_Angles = {0, 45, 90, 135, -180, -135, -90, -45};
  stored.m_Flipped[4] = true;
  stored.m_Placed.fill(true);
  stored.m_ShutterClicked = true;
  stored.m_Answer1 = 2, stored.m_Answer2 = 5, stored.m_Answer3 = 7;
  const std::string bytes = RecordBytes(stored);
  ASSERT_EQ(bytes.size(), 72u);
  EXPECT_EQ(bytes.substr(27, 4), HexBytes("00 00 34 C3")) << "disc 4 at -180";
  EXPECT_EQ(bytes.substr(43, 8), HexBytes("00 00 00 00 01 00 00 00"));
  EXPECT_EQ(bytes.substr(59, 13), HexBytes("01 02 00 00 00 05 00 00 00 07 00 00 00"));
  SetGlobalFriendlyValue("LibrarianEyeGlyph2", 0.0f);
  TLLibrarianEyeSaveState read;
  EXPECT_EQ(FromBytes(read, bytes), 72);
  EXPECT_EQ(RecordBytes(read), bytes);
  EXPECT_EQ(GlobalValue("LibrarianEyeGlyph1"), 2.0f);
  EXPECT_EQ(GlobalValue("LibrarianEyeGlyph2"), 5.0f);
  EXPECT_EQ(GlobalValue("LibrarianEyeGlyph3"), 7.0f);
}

TEST_F(EyeWorld, AnEmptySlotTakesTheSymbolOrDebugAndRefusesAnythingElse) {
  for (const TItemUse& use : ItemUseTable("TOOL_EyeSymbol")) {
    SCOPED_TRACE(use.name);
    Record().m_Placed = {false, false, true, false, true, false, true, true};
    Profile().m_InventoryManager->ClearInventory();
    VignetteHost host(kEyeFile);
    TLLibrarianEyeVignette* eye = Open(host);
    ASSERT_NE(eye, nullptr);
    TEyeGlyph* slot = eye->m_Glyphs[1];
    EXPECT_EQ(slot->Transform()->m_Alpha, 0.0f);
    EXPECT_TRUE(eye->m_glintManager->IsGlintActive("TOOL_EyeSymbol1", "TOOL_EyeSymbol1"));
    if (!use.held.empty()) Hold(use.held);
    ClickDisc(slot);
    EXPECT_EQ(Record().GetPlaced(1), use.accepted);
    EXPECT_EQ(slot->Transform()->m_Alpha, use.accepted ? 1.0f : 0.0f);
    EXPECT_EQ(slot->m_IsExecutingMouseEvents, !use.accepted);
    EXPECT_EQ(TaskStepDone("TASK_SOLVE_EYE_PUZZLE", "PLACE_DISC_1"), use.accepted);
    EXPECT_EQ(eye->m_glintManager->FindGlintGroup("TOOL_EyeSymbol1") >= 0, !use.accepted);
    if (use.accepted) {
      EXPECT_GE(SoundPlayNumber("SFX_PlaceStone"), 0);
      EXPECT_EQ(Profile().m_InventoryManager->GetItem("TOOL_EyeSymbol"), nullptr) << "the stone is used up";
    } else if (use.held.empty()) {
      EXPECT_EQ(TipShown(), "PUZZLE_TRNeedSymbol");
    } else {
      EXPECT_EQ(TipShown(), "PUZZLE_TRNeedSymbol_WrongItem");
      EXPECT_EQ(CursorItem(), "") << "the wrong item goes back";
    }
    EXPECT_FALSE(Record().m_ShutterClicked);
    Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
    Profile().m_TaskList->Reset();
  }
}

TEST_F(EyeWorld, TheFourthStoneOpensTheShutterAndTheSkipChargesOnlyOnceTheSymbolsWereSeen) {
  for (bool seen : {false, true}) {
    SCOPED_TRACE(seen);
    SetGlobalFriendlyValue("EyeSymbolsSeen", seen ? 1.0f : 0.0f);
    Record().m_Placed = {false, false, true, false, true, false, true, true};
    Record().m_ShutterClicked = false;
    VignetteHost host(kEyeFile);
    TLLibrarianEyeVignette* eye = Open(host);
    ASSERT_NE(eye, nullptr);
    EXPECT_TRUE(eye->m_ShutterCollision->m_IsExecutingMouseEvents);
    for (int slot : {1, 3, 5, 0}) {
      Hold("debug");
      ClickDisc(eye->m_Glyphs[static_cast<size_t>(slot)]);
      EXPECT_EQ(Record().m_ShutterClicked, slot == 0) << slot;
    }
    EXPECT_FALSE(eye->m_ShutterCollision->m_IsExecutingMouseEvents);
    EXPECT_GE(SoundPlayNumber("SFX_ShutterOpen"), 0);
    EXPECT_EQ(Record().SkipTimerSaveState()->SkipActive(), seen);
    for (const char* step : {"PLACE_DISC_1", "PLACE_DISC_2", "PLACE_DISC_3", "PLACE_DISC_4"})
      EXPECT_TRUE(TaskStepDone("TASK_SOLVE_EYE_PUZZLE", step)) << step;
    const float top = eye->m_ShutterPiece[0]->Transform()->m_Position.m_Y;
    ContentClock::Step(2100);
    EXPECT_EQ(eye->m_ShutterPiece[0]->Transform()->m_Position.m_Y, top - 100.0f) << "slid open in 2 s";
    Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
  }
  // The next opening after the symbols were seen starts the gauge.
  SetGlobalFriendlyValue("EyeSymbolsSeen", 0.0f);
  Record().SkipTimerSaveState()->m_skipActive = false;
  {
    VignetteHost host(kEyeFile);
    ASSERT_NE(Open(host), nullptr);
    EXPECT_FALSE(Record().SkipTimerSaveState()->SkipActive());
  }
  SetGlobalFriendlyValue("EyeSymbolsSeen", 1.0f);
  VignetteHost host(kEyeFile);
  ASSERT_NE(Open(host), nullptr);
  EXPECT_TRUE(Record().SkipTimerSaveState()->SkipActive());
  EXPECT_TRUE(TaskStepDone("TASK_EXLORE_LIBRARY", "EXPLORE"));
}

// Turns from the start angles and the discs that glow after them.
TEST_F(EyeWorld, TheDiscThatComesToRestAtZeroTogglesItsGlow) {
  struct Row {
    const char* name;
    std::vector<Button> turns;
    std::vector<int> glowing;
    std::vector<float> angles;  // of the record afterwards
  };
  const Row rows[] = {
      {"+180", {kLeft180}, {4}, {-180, -135, -90, -45, 0, 45, 90, 135}},
      {"-180", {kTop180}, {4}, {-180, -135, -90, -45, 0, 45, 90, 135}},
      {"+135", {kRight135}, {5}, {135, -180, -135, -90, -45, 0, 45, 90}},
      {"-135", {kBottom135}, {3}, {-135, -90, -45, 0, 45, 90, 135, -180}},
      {"+180 twice", {kLeft180, kLeft180}, {0, 4}, {0, 45, 90, 135, -180, -135, -90, -45}},
      {"+180 -180", {kLeft180, kTop180}, {0, 4}, {0, 45, 90, 135, -180, -135, -90, -45}},
      {"+135 -135", {kRight135, kBottom135}, {0, 5}, {0, 45, 90, 135, -180, -135, -90, -45}},
      {"+180 four times", {kLeft180, kLeft180, kLeft180, kLeft180}, {}, {0, 45, 90, 135, -180, -135, -90, -45}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FillAndOpen();
    Record().m_Flipped.fill(false);
    for (int i = 0; i < 8; ++i) Record().SetAngle(i, 45.0f * static_cast<float>(i));
    VignetteHost host(kEyeFile);
    TLLibrarianEyeVignette* eye = Open(host);
    ASSERT_NE(eye, nullptr);
    ContentClock::Step(2100);  // the shutter slides open again
    for (const Button& b : row.turns) {
      ContentMouse::Click(b.x, b.y);
      EXPECT_FALSE(eye->m_ResetButton->m_IsExecutingMouseEvents) << "the buttons wait for the turn";
      ContentClock::Step(2100, 33);
      EXPECT_TRUE(eye->m_ResetButton->m_IsExecutingMouseEvents);
    }
    EXPECT_EQ(Glowing(eye), row.glowing);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(Record().GetAngle(i), row.angles[static_cast<size_t>(i)]) << i;
      EXPECT_EQ(Record().GetFlipped(i), eye->m_Glyphs[static_cast<size_t>(i)]->Glowing()) << i;
    }
    // A glow rings its own disc, whatever the disc's turn.
    for (int i : row.glowing) {
      TEyeGlyph* disc = eye->m_Glyphs[static_cast<size_t>(i)];
      const TVec3 discCentre = Centre(disc), glowCentre = Centre(disc->m_FlippedImage);
      EXPECT_NEAR(glowCentre.m_X, discCentre.m_X, 0.5f) << i;
      EXPECT_NEAR(glowCentre.m_Y, discCentre.m_Y, 0.5f) << i;
    }
  }
}

TEST_F(EyeWorld, FortyMixedTurnsLeaveEveryDiscOnAMultipleOf45AndTheDiscAtZeroStillToggles) {
  FillAndOpen();
  VignetteHost host(kEyeFile);
  TLLibrarianEyeVignette* eye = Open(host);
  ASSERT_NE(eye, nullptr);
  ContentClock::Step(2100);
  const Button cycle[] = {kRight135, kLeft180, kBottom135, kRight135, kTop180};
  for (int turn = 0; turn < 40; ++turn) {
    ContentMouse::Click(cycle[turn % 5].x, cycle[turn % 5].y);
    ContentClock::Step(2100, 37);
  }
  for (int i = 0; i < 8; ++i) {
    const float angle = eye->m_Glyphs[static_cast<size_t>(i)]->Transform()->Rotation();
    EXPECT_EQ(std::fmod(angle, 45.0f), 0.0f) << i << " at " << angle;
  }
  // Whichever disc stands at 0 now toggles on the next full turn back to it.
  int atZero = -1;
  for (int i = 0; i < 8; ++i)
    if (eye->m_Glyphs[static_cast<size_t>(i)]->Transform()->Rotation() == 0.0f) atZero = i;
  ASSERT_GE(atZero, 0);
  const bool glowed = eye->m_Glyphs[static_cast<size_t>(atZero)]->Glowing();
  Turn(kLeft180);
  Turn(kTop180);
  EXPECT_NE(eye->m_Glyphs[static_cast<size_t>(atZero)]->Glowing(), glowed);
}

TEST_F(EyeWorld, ADiscNotFullyShownNeverToggles) {
  FillAndOpen();
  Record().SetPlaced(0, false);  // its slot still empty: alpha 0
  VignetteHost host(kEyeFile);
  TLLibrarianEyeVignette* eye = Open(host);
  ASSERT_NE(eye, nullptr);
  ContentClock::Step(2100);
  Turn(kLeft180);
  Turn(kLeft180);
  EXPECT_EQ(eye->m_Glyphs[0]->Transform()->Rotation(), 0.0f);
  EXPECT_EQ(Glowing(eye), (std::vector<int>{4}));
}

// Which discs glow in a stored record, and whether opening the eye then solves it.
TEST_F(EyeWorld, ExactlyTheThreeAnswersGlowingWithTheSymbolsSeenWins) {
  struct Row {
    const char* name;
    std::vector<int> glowing;  // disc indices
    bool seen;
    bool wins;
  };
  // The answers are discs 2, 5 and 7 (IDs 3, 6, 8).
  const Row rows[] = {
      {"the three", {2, 5, 7}, true, true},
      {"a fourth glows too", {1, 2, 5, 7}, true, false},
      {"two of three", {2, 5}, true, false},
      {"symbols not seen", {2, 5, 7}, false, false},
      {"none", {}, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FillAndOpen();
    Record().m_Answer1 = 3, Record().m_Answer2 = 6, Record().m_Answer3 = 8;
    Record().m_Flipped.fill(false);
    for (int i : row.glowing) Record().SetFlipped(i, true);
    SetGlobalFriendlyValue("EyeSymbolsSeen", row.seen ? 1.0f : 0.0f);
    SetGlobalFriendlyValue("LibrarianEyePuzzleDone", 0.0f);
    NextScreenSetFile.clear();
    VignetteHost host(kEyeFile);
    TLLibrarianEyeVignette* eye = Open(host);
    ASSERT_NE(eye, nullptr);
    EXPECT_EQ(eye->Done(), row.wins);
    EXPECT_EQ(GlobalValue("LibrarianEyePuzzleDone"), row.wins ? 1.0f : 0.0f);
    EXPECT_EQ(TaskStepDone("TASK_SOLVE_EYE_PUZZLE", "USE_SOLUTION"), row.wins);
    ContentClock::Step(1100);
    EXPECT_EQ(PendingScreenSet(), row.wins ? "data\\LibraryStatue.level" : "");
    if (row.wins) {
      EXPECT_EQ(PendingLocation(), "CLOSE");
    }
    EXPECT_FALSE(Record().Completed()) << "the eye never completes its record";
    Profile().m_TaskList->Reset();
  }
}

TEST_F(EyeWorld, ResetClearsGlowsAndAnglesButKeepsTheStonesTheShutterAndTheRing) {
  FillAndOpen();
  VignetteHost host(kEyeFile);
  TLLibrarianEyeVignette* eye = Open(host);
  ASSERT_NE(eye, nullptr);
  ContentClock::Step(2100);
  Turn(kRight135);
  Turn(kLeft180);
  ASSERT_FALSE(Glowing(eye).empty());
  const float ring = eye->m_InnerRing->Transform()->Rotation();
  ContentMouse::Click(513, 389);
  EXPECT_GE(SoundPlayNumber("SFX_Reset"), 0);
  EXPECT_TRUE(Glowing(eye).empty());
  for (int i = 0; i < 8; ++i) {
    const float start = 45.0f * static_cast<float>(i);
    EXPECT_EQ(eye->m_Glyphs[static_cast<size_t>(i)]->Transform()->Rotation(), start >= 180.0f ? start - 360.0f : start);
    EXPECT_EQ(Record().GetAngle(i), start);
    EXPECT_FALSE(Record().GetFlipped(i));
    EXPECT_TRUE(Record().GetPlaced(i));
  }
  EXPECT_TRUE(Record().m_ShutterClicked);
  EXPECT_FALSE(eye->m_ShutterCollision->m_IsExecutingMouseEvents);
  EXPECT_EQ(eye->m_InnerRing->Transform()->Rotation(), ring);
}


// The sample's own screen set of the eye, played from what its screen shows: the plaque
// over the spot shows the three symbols the player's record drew (and marks them seen),
// the giver hands out the four stones, and lighting the plaque's symbols through the
// turn buttons opens the eye onto the statue. One row per random source, so that each
// draws other answers.
class SampleEyeWorld : public EyeWorld, public ::testing::WithParamInterface<uint32_t> {
 protected:
  SampleEyeWorld() {
    seed = GetParam();
    art.Declare("data/Art/levels/closeup_spot.png", 72, 72);
    art.Declare("data/Art/levels/tool_giver.png", 64, 64);
    sounds.push_back("SFX_ItemFound");
    screenSets = {{"LIBRARIANEYE", "data\\LibrarianEye.level", "", {}, "Main", {"TOOL_EyeSymbol"}, true},
                  {"LIBRARYSTATUE", "data\\LibraryStatue.level", "", {}, "CLOSE", {}, true}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    if (HasFatalFailure()) return;
    // A new game or a load names the answers in the player's script values; the test's
    // profile was made with neither, its records before it became the current one.
    Record().PublishAnswers();
    Enter("LIBRARIANEYE");
  }
  // The turns that light exactly the given discs from the start, fewest first: after a
  // turn the ring stands at `turned` eighths, and the disc at angle 0 toggles its glow.
  static std::vector<Button> TurnsToLight(const std::set<int>& discs) {
    const std::pair<Button, int> turns[] = {{kLeft180, 4}, {kTop180, -4}, {kRight135, 3}, {kBottom135, -3}};
    int wanted = 0;
    for (int disc : discs) wanted |= 1 << disc;
    // A state: the ring's eighths times 256 plus the glowing discs' bits.
    std::map<int, std::pair<int, Button>> cameFrom = {{0, {-1, kLeft180}}};
    std::deque<int> queue = {0};
    while (!queue.empty()) {
      const int state = queue.front();
      queue.pop_front();
      if ((state & 255) == wanted) {
        std::vector<Button> path;
        for (int at = state; cameFrom.at(at).first >= 0; at = cameFrom.at(at).first) path.push_back(cameFrom.at(at).second);
        return {path.rbegin(), path.rend()};
      }
      for (const auto& [button, eighths] : turns) {
        const int turned = ((state >> 8) + eighths + 8) % 8;
        const int next = turned * 256 + ((state & 255) ^ (1 << ((8 - turned) % 8)));
        if (cameFrom.emplace(next, std::make_pair(state, button)).second) queue.push_back(next);
      }
    }
    return {};
  }
};

TEST_P(SampleEyeWorld, ThePlaqueShowsTheSymbolsThatOpenTheEye) {
  // The plaque shows the three answers the record drew, and they count as seen.
  const std::set<int> answers = {Record().m_Answer1, Record().m_Answer2, Record().m_Answer3};
  ASSERT_EQ(answers.size(), 3u);
  std::set<int> shown;
  for (int id = 1; id <= 8; ++id) {
    const TSceneItemState glyph = Item("PlaqueGlyph" + std::to_string(id));
    ASSERT_TRUE(glyph.found) << id;
    if (glyph.visible) shown.insert(id);
  }
  EXPECT_EQ(shown, answers);
  EXPECT_TRUE(Item("EyePlaque").visible);
  EXPECT_EQ(GlobalValue("EyeSymbolsSeen"), 1.0f);
  ContentMouse::Click(512, 154);
  ASSERT_FALSE(DialogsQueued().empty());
  EXPECT_EQ(DialogsQueued().front().label, "LIBRARY_EyePlaque") << "the plaque says what it shows";
  GameEngine->DialogManager()->ClearDialog();

  // Four stones from the giver, then the eye from its spot.
  for (int i = 0; i < 4; ++i) {
    ContentMouse::Click(717, 384);
    ContentClock::Step(100);
  }
  ASSERT_NE(Profile().m_InventoryManager->GetItem("TOOL_EyeSymbol"), nullptr);
  EXPECT_EQ(Profile().m_InventoryManager->GetItem("TOOL_EyeSymbol")->m_NumItems, 4);
  ContentMouse::Click(307, 384);
  ContentClock::Step(500);
  auto* eye = Built<TLLibrarianEyeVignette>(ELLibrarianEye);
  ASSERT_NE(eye, nullptr);
  ASSERT_TRUE(Vignettes().IsVignetteOpen(ELLibrarianEye));
  for (int slot : {1, 3, 5, 0}) {
    if (CursorItem() != "TOOL_EyeSymbol") Profile().m_InventoryManager->SetItemOnCursor("TOOL_EyeSymbol", false);
    ClickDisc(eye->m_Glyphs[static_cast<size_t>(slot)]);
    EXPECT_TRUE(Record().GetPlaced(slot)) << slot;
  }
  EXPECT_EQ(Profile().m_InventoryManager->GetItem("TOOL_EyeSymbol"), nullptr) << "the four stones are used";
  ASSERT_TRUE(Record().m_ShutterClicked);
  EXPECT_TRUE(Record().SkipTimerSaveState()->SkipActive()) << "the symbols were seen";
  ContentClock::Step(2100);

  // Light the plaque's symbols, read from the screen set, not from the record.
  std::set<int> discs;
  for (int id : shown) discs.insert(id - 1);
  const std::vector<Button> turns = TurnsToLight(discs);
  ASSERT_FALSE(turns.empty());
  for (const Button& b : turns) Turn(b);
  EXPECT_EQ(Glowing(eye), std::vector<int>(discs.begin(), discs.end()));
  EXPECT_TRUE(eye->Done());
  EXPECT_EQ(GlobalValue("LibrarianEyePuzzleDone"), 1.0f);
  // A second later the player stands before the statue, its door back to the eye.
  for (int ms = 0; !Item("StatueEyeDoor").found && ms < 10000; ms += 100) ContentClock::Step(100);
  EXPECT_TRUE(Item("StatueEyeDoor").found) << "the statue's screen set is not shown";
}

INSTANTIATE_TEST_SUITE_P(Seeds, SampleEyeWorld, ::testing::Values(1234u, 7u, 99u));

}  // namespace
}  // namespace content_test
