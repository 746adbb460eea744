// The cursor the player sees, on the Direct3D 9 stand-in: which cursor picture is drawn
// where (the recorded draw calls), the rules of the held item, dialogs and scene nodes,
// the platform's cursor slots under the hardware-cursor option, and the small cursor
// operations.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app_main.h"
#include "core/cursor.h"
#include "core/frame_input.h"
#include "core/game_engine.h"
#include "core/game_settings.h"
#include "core/global_data.h"
#include "core/profile_engine.h"
#include "core/screen_set.h"
#include "core/world.h"
#include "platform/drawing_test_support.h"
#include "platform/render/cursor_gamma.h"
#include "platform/utilities.h"
#include "scene/mouse_handler.h"
#include "scene/nodes/base_scene_node.h"
#include "services/dialog_manager.h"
#include "services/inventory_manager.h"
#include "services/inventory_test_support.h"

namespace {

class UpDialog : public TDialogManager {
 public:
  bool IsDialogUp() const override { return true; }
};

class CursorTest : public DrawingTest {
 protected:
  // False (the test skipped) without a display.
  bool Start() {
    if (!Open(tDirect3D9)) return false;
    engine.m_ProfileEngine = std::make_unique<TProfileEngine>();
    engine.m_ProfileEngine->currProfile = std::make_unique<TProfile>("");
    engine.m_ProfileEngine->currProfile->m_InventoryManager = std::make_unique<TInventoryManager>();
    engine.m_MouseHandler = std::make_unique<TMouseHandler>();
    GameEngine = &engine;
    GameEnginePublished = true;
    // Every kind gets its own pictures: frame i of kind k is (10 + k) x (20 + i) pixels.
    for (int32_t kind = 1; kind < CursorKindCount; ++kind) {
      TCursorSet& set = CursorSets[kind];
      set.nbFrames = kind == CursorKindTalk ? 4 : 1;
      set.frameDelay = kind == CursorKindTalk ? 400 : 10000;
      for (int32_t i = 0; i < set.nbFrames; ++i) Picture(set.frame[i], 10 + kind, 20 + i);
    }
    CursorSets[0].nbFrames = 0;
    CursorDrawingEnabled = true;
    HardwareCursorOption = false;
    RedRingDisplay = false;
    NonInteractive = MenuOpen = MovingLocation = ScreenSetChangePending = false;
    FrameMouseX = 0.5f;
    FrameMouseY = 0.25f;
    GameClock = 0.0f;
    CurrentScreenSet = TLevelCoreStuff();
    DrawCalls().clear();
    return true;
  }
  void TearDown() override {
    if (!skipped) {
      for (TSprite* s : made) {
        DisposeSprite(*s);
        *s = TSprite();
      }
      for (TCursorSet& set : CursorSets) set = TCursorSet();
    }
    if (MouseHandler != nullptr) MouseHandler->m_CurrentMouseOverTarget = nullptr;
    GameEnginePublished = false;
    GameEngine = nullptr;
    CurrentScreenSet = TLevelCoreStuff();
    CursorDrawingEnabled = false;
    HardwareCursorOption = false;
    SystemCursorsUsable = true;
    RedRingDisplay = false;
    NonInteractive = MenuOpen = MovingLocation = ScreenSetChangePending = false;
    CurrentCursor = 0;
    GameClock = 0.0f;
    DrawingTest::TearDown();
  }
  void Picture(TSprite& s, int w, int h) {
    CreateSprite(s);
    ReserveSprite(w, h, s);
    std::memset(s.ColorData, 200, static_cast<size_t>(w) * h * 3);
    std::memset(s.AlphaData, 255, static_cast<size_t>(w) * h);
    RefreshSpriteDataDirect(s);
    made.push_back(&s);
  }
  TInventoryManager& Inventory() { return *engine.m_ProfileEngine->currProfile->m_InventoryManager; }
  void Hold(const std::string& name, bool renderCursor = true) {
    TInventoryItem* item = GiveItem(Inventory(), name);
    item->m_RenderCursor = renderCursor;
    Inventory().SetItemOnCursor(item, false);
  }
  // One item of the given cursor kind under the mouse.
  void ItemUnderTheMouse(uint8_t kind) {
    CurrentScreenSet.item.resize(1);
    CurrentScreenSet.nbItems = 1;
    TItemCoreStuff& item = CurrentScreenSet.item[0];
    item.visible = item.active = item.isMouseOver = true;
    item.specificCursor = kind;
  }
  // What the frame drew: the texture of each draw call.
  std::vector<const void*> Drawn() {
    std::vector<const void*> textures;
    for (const TD3D9DrawCall& call : DrawCalls()) textures.push_back(call.Texture);
    return textures;
  }
  std::vector<const void*> Only(const TSprite& s) { return {s.D3D9Text}; }
  const TSprite& Frame(int32_t kind, int32_t i = 0) { return CursorSets[kind].frame[i]; }
  static TRendererVertex Vertex(const TD3D9DrawCall& call, size_t i) {
    TRendererVertex v;
    std::memcpy(&v, call.Vertices.data() + i * sizeof v, sizeof v);
    return v;
  }
  // The top-left corner of the one quadrilateral drawn, in fractions of the screen.
  void Corner(float& left, float& top) {
    ASSERT_EQ(DrawCalls().size(), 1u);
    const TD3D9DrawCall& call = DrawCalls()[0];
    left = top = 1e9f;
    for (size_t i = 0; i < call.Vertices.size() / sizeof(TRendererVertex); ++i) {
      left = std::min(left, Vertex(call, i).x);
      top = std::min(top, Vertex(call, i).y);
    }
  }

  TGameEngine engine;
  std::vector<TSprite*> made;
};

#define START() \
  if (!Start()) GTEST_SKIP() << "needs an X display (run under xvfb-run)"

TEST_F(CursorTest, EachKindAtItsPlaceAroundTheMouse) {
  START();
  struct Row {
    int32_t kind;
    float dx, dy;  // the corner from the mouse, in pixels of the design screen
  } rows[] = {
      {16, 0, 0},                  // the pointer hangs from its tip
      {14, -4, -7},                // the hand's finger
      {1, -(10 + 1) / 2.0f, -10},  // talk, centred (11 x 20)
      {5, -(10 + 5) / 2.0f, -10},  // down, centred
      {17, -(10 + 17) / 2.0f, -10},
  };
  for (const Row& row : rows) {
    DrawCalls().clear();
    RenderItemCursor(row.kind);
    float left = 0, top = 0;
    Corner(left, top);
    EXPECT_EQ(Drawn(), Only(Frame(row.kind))) << row.kind;
    EXPECT_NEAR(left, 0.5f + row.dx / 1024.0f, 1e-5) << row.kind;
    EXPECT_NEAR(top, 0.25f + row.dy / 768.0f, 1e-5) << row.kind;
  }
  for (int32_t kind : {-1, 0, 18, 40}) {
    DrawCalls().clear();
    RenderItemCursor(kind);
    EXPECT_TRUE(DrawCalls().empty()) << kind;
  }
}

TEST_F(CursorTest, TalkShowsItsFourFramesAt400Ms) {
  START();
  // time / 400 rounded, halves to the even number, modulo 4.
  const struct {
    float time;
    int32_t frame;
  } rows[] = {{0, 0}, {199, 0}, {201, 1}, {400, 1}, {600, 2}, {1000, 2}, {1200, 3}, {1400, 0}, {1600, 0}, {2200, 2}};
  for (const auto& row : rows) {
    GameClock = row.time;
    DrawCalls().clear();
    RenderItemCursor(CursorKindTalk);
    EXPECT_EQ(Drawn(), Only(Frame(CursorKindTalk, row.frame))) << row.time;
  }
  // A one-frame set always shows its frame 0.
  GameClock = 123456.0f;
  DrawCalls().clear();
  RenderItemCursor(CursorKindHand);
  EXPECT_EQ(Drawn(), Only(Frame(CursorKindHand)));
}

TEST_F(CursorTest, TheItemUnderTheMouseAndTheHeldItemChooseTheCursor) {
  START();
  struct Row {
    const char* what;
    int32_t itemKind;  // -1: no item under the mouse
    int held;          // 0 none, 1 an item that keeps the cursor, 2 one that hides it
    bool redRing;
    int32_t drawn;  // the kind drawn, 0 none
  } rows[] = {
      {"nothing under the mouse", -1, 0, false, 16},
      {"an item of kind 0", 0, 0, false, 16},
      {"a hand item", 14, 0, false, 14},
      {"a talk item", 1, 0, false, 1},
      {"a talk item while holding", 1, 1, false, 0},
      {"an arrow item while holding", 3, 1, false, 3},
      {"holding an item that hides the cursor", 14, 2, false, 0},
      {"holding one over nothing that hides it", -1, 2, false, 0},
      {"the red ring while holding", 14, 1, true, 0},
      {"the red ring with empty hands", 14, 0, true, 14},
  };
  for (const Row& row : rows) {
    CurrentScreenSet = TLevelCoreStuff();
    Inventory().ClearInventory();
    if (row.itemKind >= 0) ItemUnderTheMouse(static_cast<uint8_t>(row.itemKind));
    if (row.held != 0) Hold("Key", row.held == 1);
    RedRingDisplay = row.redRing;
    DrawCalls().clear();
    RenderCursorAndLens();
    if (row.drawn == 0) EXPECT_TRUE(DrawCalls().empty()) << row.what;
    else EXPECT_EQ(Drawn(), Only(Frame(row.drawn))) << row.what;
  }
}

TEST_F(CursorTest, TheTalkCursorIsNeverDrawnWhileHolding) {
  START();
  Hold("Key");
  RenderItemCursor(CursorKindTalk);
  EXPECT_TRUE(DrawCalls().empty());
}

TEST_F(CursorTest, DialogsMovesAndModesOfTheWorld) {
  START();
  ItemUnderTheMouse(14);
  // A dialog shows the pointer, whatever lies under the mouse and even during a move.
  engine.m_DialogManager = std::make_unique<UpDialog>();
  MovingLocation = true;
  RenderCursorAndLens();
  EXPECT_EQ(Drawn(), Only(Frame(CursorKindPointer)));
  engine.m_DialogManager.reset();
  for (bool* flag : {&MovingLocation, &ScreenSetChangePending}) {
    MovingLocation = ScreenSetChangePending = false;
    *flag = true;
    DrawCalls().clear();
    RenderCursorAndLens();
    EXPECT_TRUE(DrawCalls().empty());
  }
  MovingLocation = ScreenSetChangePending = false;
  // No item counts in non-interactive mode or under a menu: the pointer.
  for (bool* flag : {&NonInteractive, &MenuOpen}) {
    NonInteractive = MenuOpen = false;
    *flag = true;
    DrawCalls().clear();
    RenderCursorAndLens();
    EXPECT_EQ(Drawn(), Only(Frame(CursorKindPointer)));
  }
}

TEST_F(CursorTest, ASceneNodeUnderTheMouseGivesItsOwnKind) {
  START();
  TBaseSceneNode button;
  MouseHandler->m_CurrentMouseOverTarget = &button;
  button.m_CursorID = 13;
  RenderItemCursor(CursorKindPointer);
  EXPECT_EQ(Drawn(), Only(Frame(13)));
  // Over an item of another kind too.
  ItemUnderTheMouse(14);
  DrawCalls().clear();
  RenderCursorAndLens();
  EXPECT_EQ(Drawn(), Only(Frame(13)));
  button.m_CursorID = 0;
  DrawCalls().clear();
  RenderItemCursor(CursorKindHand);
  EXPECT_EQ(Drawn(), Only(Frame(CursorKindPointer)));
  MouseHandler->m_CurrentMouseOverTarget = nullptr;
}

TEST_F(CursorTest, NothingBeforeTheGlobalData) {
  START();
  CursorDrawingEnabled = false;
  RenderItemCursor(CursorKindPointer);
  RenderCursorAndLens();
  HardwareCursorOption = true;
  CurrentCursor = 5;
  RenderItemCursor(CursorKindHand);
  EXPECT_TRUE(DrawCalls().empty());
  EXPECT_EQ(CurrentCursor, 5) << "no cursor selected either";
}

TEST_F(CursorTest, TheHardwareOptionDrawsThePlatformsCursorSlot) {
  START();
  Picture(CursorSlots[CursorKindHand].Sprite, 38, 41);
  HardwareCursorOption = true;
  SystemCursorsUsable = true;  // as if every slot had been built
  ShowMouse(true);
  RenderItemCursor(CursorKindHand);
  EXPECT_EQ(CurrentCursor, CursorKindHand);
  EXPECT_EQ(Drawn(), Only(CursorSlots[CursorKindHand].Sprite)) << "the slot's picture, no software set";
  float left = 0, top = 0;
  Corner(left, top);
  EXPECT_NEAR(left, 0.5f - 4.0f / 1024.0f, 1e-5) << "the hotspot on the mouse";
  EXPECT_NEAR(top, 0.25f - 7.0f / 768.0f, 1e-5);
  // The same rules choose the slot: a talk item while holding selects nothing new.
  ItemUnderTheMouse(1);
  Hold("Key");
  DrawCalls().clear();
  RenderCursorAndLens();
  EXPECT_EQ(CurrentCursor, CursorKindHand);
  EXPECT_TRUE(DrawCalls().empty());
  // A slot without a picture draws nothing.
  Inventory().ClearInventory();
  DrawCalls().clear();
  RenderCursorAndLens();
  EXPECT_EQ(CurrentCursor, CursorKindTalk);
  EXPECT_TRUE(DrawCalls().empty());
}

// The platform builds no system cursors (only slot 0 even holds a picture): with the
// option on the game still draws its own cursor by the same rules and selects no slot.
TEST_F(CursorTest, WithoutSystemCursorsTheHardwareOptionKeepsTheDrawnCursor) {
  START();
  Picture(CursorSlots[0].Sprite, 26, 35);
  HardwareCursorOption = true;
  SystemCursorsUsable = false;
  EXPECT_FALSE(HardwareCursorInUse());
  CurrentCursor = 0;
  for (int32_t kind : {CursorKindPointer, CursorKindHand, 5}) {
    DrawCalls().clear();
    RenderItemCursor(kind);
    EXPECT_EQ(Drawn(), Only(Frame(kind))) << kind << ": the software set's picture";
    EXPECT_EQ(CurrentCursor, 0) << kind << ": no slot selected";
  }
  // The scene's rules choose the kind: the item under the mouse gives its own.
  ItemUnderTheMouse(CursorKindHand);
  DrawCalls().clear();
  RenderCursorAndLens();
  EXPECT_EQ(Drawn(), Only(Frame(CursorKindHand)));
  SystemCursorsUsable = true;
  EXPECT_TRUE(HardwareCursorInUse());
  HardwareCursorOption = false;
  EXPECT_FALSE(HardwareCursorInUse());
}

TEST_F(CursorTest, HeldItemNameAndTheNodesOnTheCursor) {
  START();
  EXPECT_EQ(GetItemNameOnCursor(), "");
  Hold("TOOL_Key");
  EXPECT_EQ(GetItemNameOnCursor(), "TOOL_Key");
  TBaseSceneNode layer;
  TBaseSceneNode* previous = CursorLayer;
  CursorLayer = &layer;
  TBaseSceneNode picture;
  AttachNodeToCursor(&picture);
  EXPECT_EQ(picture.GetParent(), &layer);
  ClearNodeOnCursor();
  EXPECT_EQ(picture.GetParent(), nullptr) << "taken off, not freed";
  CursorLayer = nullptr;
  ClearNodeOnCursor();
  AttachNodeToCursor(&picture);
  EXPECT_EQ(picture.GetParent(), nullptr);
  CursorLayer = previous;
}

TEST(HasMouseMoved, ASquaredDistanceOfThreeIsAMove) {
  TMouseHandler handler;
  const struct {
    float dx, dy;
    bool moved;
  } rows[] = {{0, 0, false}, {1, 1, false}, {1, 2, true}, {-2, 0, true}, {0, -1, false}, {-1, 1.5f, true}};
  for (const auto& row : rows) {
    handler.m_OldMousePos.SetVec(100, 200, 0);
    handler.m_NewMousePos.SetVec(100 + row.dx, 200 + row.dy, 0);
    EXPECT_EQ(HasMouseMoved(), row.moved) << row.dx << "," << row.dy;
  }
}

}  // namespace
