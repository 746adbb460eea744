// Drawing the current screen set: the order of items, backdrops and level nodes, the
// moves between locations, and item cells, clipping and tints, on the Direct3D 9
// stand-in (its recorded draw calls) and on OpenGL under the virtual display (pixels
// read back).
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/developer_keys.h"
#include "core/game_engine.h"
#include "core/global_data.h"
#include "core/level_base.h"
#include "core/level_cache.h"
#include "core/level_file.h"
#include "core/level_manager.h"
#include "core/scene_render.h"
#include "core/screen_set.h"
#include "core/world.h"
#include "platform/drawing_test_support.h"
#include "platform/hash_map.h"
#include "platform/matrices.h"
#include "platform/os/content_path.h"
#include "platform/render/stretched_draw.h"
#include "scene/collision/bounding_hierarchy.h"
#include "scene/collision/bounding_volume.h"
#include "services/video.h"
#include "test_support.h"

// The item whose script started the level video (kept by the world's hand-offs).
extern int32_t VideoTriggerItem;

namespace {

// A root node of a level layer that notes when it is drawn (as the number of draw calls
// made before it).
class MarkNode : public TBaseSceneNode {
 public:
  explicit MarkNode(std::vector<size_t>& marks) : m_Marks(marks) {}
  void Render(int32_t, int32_t, float, float, bool, bool, bool, TMatrix*, bool, TCamera*) override {
    m_Marks.push_back(Direct3DDevice->DrawCalls.size());
  }
  std::vector<size_t>& m_Marks;
};

class TestLevel : public TBaseLevelSceneGraph {
 public:
  explicit TestLevel(const std::string& location) : TBaseLevelSceneGraph(location, ECh2Hub) {}
};

struct Colour {
  uint8_t r, g, b;
};

class SceneRenderFixture : public DrawingTest {
 protected:
  // False when the back end cannot open here (the test is then skipped).
  bool Start(TRendererType type, const std::vector<Colour>& visuals) {
    if (!Open(type)) return false;
    engine.m_LevelSceneGraphManager = std::make_unique<TLevelSceneGraphManager>();
    GameEngine = &engine;
    GameEnginePublished = true;
    loadedScreenSetFile = "data\\levels\\Study.level";
    CurrentScreenSet = TLevelCoreStuff();
    display = std::make_unique<TLevelDisplayStuff>();
    display->visual.resize(visuals.size());
    display->nbVisuals = static_cast<int32_t>(visuals.size());
    CurrentScreenSet.nbVisuals = display->nbVisuals;
    for (size_t i = 0; i < visuals.size(); ++i) {
      Fill(display->visual[i], 64, 32, [&](int, int) { return visuals[i]; });
      textureVisual[display->visual[i].D3D9Text] = static_cast<int>(i);
    }
    currentLevelDisplay = display.get();
    Fill(BlackSprite, 8, 8, [](int, int) { return Colour{0, 0, 0}; });
    textureVisual[BlackSprite.D3D9Text] = -2;
    for (auto& column : CurrentScreenSet.backgroundLayer)
      for (TKeyWord& tile : column) tile.id = -1;
    MovingLocation = false;
    MoveMiddleLocation = -1;
    ShakeOffsetX = ShakeOffsetY = 0.0f;
    if (type == tDirect3D9) DrawCalls().clear();
    return true;
  }
  void TearDown() override {
    GlobalVideo.reset();
    VideoTriggerItem = -1;
    VideoZOrder = 0;
    if (!skipped) {
      currentLevelDisplay = nullptr;
      display.reset();
      DisposeSprite(BlackSprite);
      BlackSprite = TSprite();
    }
    CurrentScreenSet = TLevelCoreStuff();
    loadedScreenSetFile.clear();
    MovingLocation = false;
    GameEnginePublished = false;
    GameEngine = nullptr;
    DrawingTest::TearDown();
  }
  // A w x h sprite coloured per pixel, uploaded.
  template <typename F>
  static void Fill(TSprite& s, int w, int h, F colour) {
    CreateSprite(s);
    ReserveSprite(w, h, s);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const Colour c = colour(x, y);
        const int i = y * w + x;
        s.ColorData[3 * i] = c.b;
        s.ColorData[3 * i + 1] = c.g;
        s.ColorData[3 * i + 2] = c.r;
        s.AlphaData[i] = 255;
      }
    }
    RefreshSpriteDataDirect(s);
  }
  int AddLocation(int bgX = 0, int mainVisual = -1) {
    const int index = CurrentScreenSet.nbLocations++;
    TLocationEntry& location = CurrentScreenSet.location[static_cast<size_t>(index)];
    location.key = TKeyWord{"Loc" + std::to_string(index), index};
    location.mainLayer = TKeyWord{"", mainVisual};
    location.BgX = bgX;
    return index;
  }
  // OpenGL under the virtual display with one 64 x 32 visual, its left half red and its
  // right half green, and one location; false when there is no display.
  bool StartRedGreenPicture(int& location) {
    if (!HasDisplay() || !Start(tOpenGL, {})) return false;
    display = std::make_unique<TLevelDisplayStuff>();
    display->visual.resize(1);
    display->nbVisuals = CurrentScreenSet.nbVisuals = 1;
    Fill(display->visual[0], 64, 32, [](int x, int) { return x < 32 ? Colour{255, 0, 0} : Colour{0, 255, 0}; });
    currentLevelDisplay = display.get();
    location = AddLocation(0, -1);
    return true;
  }
  // A visible item showing the whole of its visual, its top left corner at (x, y).
  TItemCoreStuff& AddItem(int location, int layer, int zOrder, int visual, float x = 0.1f, float y = 0.1f) {
    TItemCoreStuff item;
    item.key = TKeyWord{"Item" + std::to_string(CurrentScreenSet.nbItems), 0};
    item.location = TKeyWord{"", location};
    item.layer = static_cast<uint8_t>(layer);
    item.zOrder = zOrder;
    item.visible = true;
    item.displayMask = 1;
    item.X = x;
    item.Y = y;
    item.SizeX = item.SizeY = 1.0f;
    item.Alpha = 1.0f;
    item.Red = item.Green = item.Blue = item.Darkness = 255;
    item.nbAnimations = 1;
    item.animation[0].FrameVisual = TKeyWord{"", visual};
    CurrentScreenSet.item.push_back(std::move(item));
    ++CurrentScreenSet.nbItems;
    return CurrentScreenSet.item.back();
  }
  // The visual each recorded draw call showed (-2 the black sprite, -1 another image).
  std::vector<int> DrawnVisuals() {
    std::vector<int> drawn;
    for (const TD3D9DrawCall& call : DrawCalls()) {
      const auto found = textureVisual.find(call.Texture);
      drawn.push_back(found != textureVisual.end() ? found->second : -1);
    }
    return drawn;
  }
  static TRendererVertex Vertex(const TD3D9DrawCall& call, int i) {
    TRendererVertex v;
    std::memcpy(&v, call.Vertices.data() + i * sizeof v, sizeof v);
    return v;
  }
  // The left edge of a drawn quadrilateral, in fractions of the screen.
  static float Left(const TD3D9DrawCall& call) {
    float left = Vertex(call, 0).x;
    for (size_t i = 1; i < call.Vertices.size() / sizeof(TRendererVertex); ++i)
      left = std::min(left, Vertex(call, static_cast<int>(i)).x);
    return left;
  }
  static float Top(const TD3D9DrawCall& call) {
    float top = Vertex(call, 0).y;
    for (size_t i = 1; i < call.Vertices.size() / sizeof(TRendererVertex); ++i)
      top = std::min(top, Vertex(call, static_cast<int>(i)).y);
    return top;
  }

  TGameEngine engine;
  std::unique_ptr<TLevelDisplayStuff> display;
  std::map<const void*, int> textureVisual;
};

const std::vector<Colour> kFive = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {200, 200, 0}, {0, 200, 200}, {200, 0, 200}};

TEST_F(SceneRenderFixture, ItemsInZOrderAroundTheMainImageAndTheLevelNodes) {
  if (!Start(tDirect3D9, kFive)) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  const int main = AddLocation(0, 0);
  AddItem(main, 1, 5, 1);
  AddItem(main, 1, -1, 2);
  AddItem(main, 1, 10, 3);
  std::vector<size_t> marks;
  auto level = std::make_unique<TestLevel>("Loc0");
  level->AddNode(7, new MarkNode(marks), 1);
  engine.m_LevelSceneGraphManager->AddLocation("STUDY.LEVEL", "LOC0", std::move(level));
  RenderScene(1);
  // The item at -1 shows only through the main image's transparent parts; the node at 7
  // goes between the items at 5 and 10.
  EXPECT_EQ(DrawnVisuals(), (std::vector<int>{2, 0, 1, 3}));
  EXPECT_EQ(marks, (std::vector<size_t>{3}));
}

TEST_F(SceneRenderFixture, ALevelNodeAtAnItemsZOrderGoesBelowIt) {
  if (!Start(tDirect3D9, kFive)) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  const int main = AddLocation(0, -1);
  AddItem(main, 2, 4, 1);
  std::vector<size_t> marks;
  auto level = std::make_unique<TestLevel>("Loc0");
  level->AddNode(4, new MarkNode(marks), 2);
  level->AddNode(9, new MarkNode(marks), 2);
  engine.m_LevelSceneGraphManager->AddLocation("Study.level", "Loc0", std::move(level));
  RenderScene(1);
  EXPECT_EQ(DrawnVisuals(), (std::vector<int>{1}));
  EXPECT_EQ(marks, (std::vector<size_t>{0, 1})) << "the node at 4 before the item, the one at 9 after it";
}

TEST(QuickSortItems, DescendingWithTheOrderOfEqualZOrdersItLeaves) {
  struct Row {
    std::vector<int32_t> z;
    std::vector<int32_t> drawn;  // item indexes from the last pair to the first
  };
  const Row rows[] = {
      {{}, {}},
      {{4}, {0}},
      {{3, 3}, {0, 1}},
      {{5, 5, 5}, {0, 2, 1}},
      {{1, 3, 2}, {0, 2, 1}},
      {{10, -1, 5}, {1, 2, 0}},
      {{2, 7, 2, 7}, {2, 0, 3, 1}},
  };
  for (const Row& row : rows) {
    std::vector<TItemZPair> pairs;
    for (size_t i = 0; i < row.z.size(); ++i) pairs.push_back({row.z[i], static_cast<int32_t>(i)});
    QuickSortItems(pairs, 0, static_cast<int32_t>(pairs.size()) - 1);
    std::vector<int32_t> drawn;
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) drawn.push_back(it->index);
    EXPECT_EQ(drawn, row.drawn) << "z " << ::testing::PrintToString(row.z);
    for (size_t i = 1; i < pairs.size(); ++i) EXPECT_GE(pairs[i - 1].zOrder, pairs[i].zOrder);
  }
}

TEST(MoveEases, EachCurveAtItsPoints) {
  struct Row {
    int32_t ease;
    float t, p;
  } const rows[] = {
      {0, 0.5f, 0.5f},        {0, 0.25f, 0.14644661f}, {0, 1.0f, 1.0f},     {1, 0.5f, 0.29289322f},
      {1, 1.0f, 1.0f},        {2, 0.5f, 0.70710678f},  {2, 1.0f, 1.0f},     {3, 0.3f, 0.3f},
      {4, 0.5f, 0.0078125f},  {4, 1.0f, 1.0f},         {5, 0.5f, 0.0f},     {-1, 0.7f, 0.0f},
  };
  for (const Row& row : rows) EXPECT_NEAR(EasedMoveProgress(row.ease, row.t), row.p, 1e-6) << row.ease << " " << row.t;
}

TEST_F(SceneRenderFixture, LeftMoveHalfWay) {
  if (!Start(tDirect3D9, kFive)) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  const int cur = AddLocation(0, 1);
  const int tgt = AddLocation(0, 2);
  const int mid = AddLocation(0, -1);
  CurrentScreenSet.backgroundLayer[0][0].id = 0;
  AddItem(cur, 2, 0, 3);
  AddItem(tgt, 2, 0, 4);
  AddItem(mid, 2, 0, 5);
  CurrentScreenSet.currentLocation = cur;
  MovingLocation = true;
  MoveTargetLocation = tgt;
  MoveMiddleLocation = mid;
  MoveDirection = 0;
  MoveEase = 3;
  MoveProgress = 0.5f;
  RenderScene(1);
  ASSERT_EQ(DrawnVisuals(), (std::vector<int>{0, 2, 1, 3, 5, 4}));
  // Background at half, foreground at double the main ground's speed.
  const float left[] = {0.25f, -0.5f, 0.5f, 1.1f, 0.1f, -0.9f};
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(Left(DrawCalls()[i]), left[i], 1e-4) << i;
}

TEST_F(SceneRenderFixture, UpMoveQuarterWay) {
  if (!Start(tDirect3D9, kFive)) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  const int cur = AddLocation(0, 1);
  const int tgt = AddLocation(0, 2);
  CurrentScreenSet.currentLocation = cur;
  MovingLocation = true;
  MoveTargetLocation = tgt;
  MoveDirection = 2;
  MoveEase = 3;
  MoveProgress = 0.25f;
  RenderScene(1);
  ASSERT_EQ(DrawnVisuals(), (std::vector<int>{1, 2}));
  EXPECT_NEAR(Top(DrawCalls()[0]), 0.25f, 1e-4);
  EXPECT_NEAR(Top(DrawCalls()[1]), -0.75f, 1e-4);
}

TEST_F(SceneRenderFixture, FadeSwitchesLocationAfterTheMiddle) {
  if (!Start(tDirect3D9, kFive)) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  const int cur = AddLocation(0, 1);
  const int tgt = AddLocation(0, 2);
  CurrentScreenSet.currentLocation = cur;
  MovingLocation = true;
  MoveTargetLocation = tgt;
  MoveDirection = 4;
  MoveEase = 3;
  struct Row {
    float t;
    int shown;
    int blackAlpha;
  } const rows[] = {{0.25f, 1, 128}, {0.5f, 1, 255}, {0.5001f, 2, 255}, {0.75f, 2, 128}};
  for (const Row& row : rows) {
    DrawCalls().clear();
    MoveProgress = row.t;
    RenderScene(1);
    ASSERT_EQ(DrawnVisuals(), (std::vector<int>{row.shown, -2})) << row.t;
    EXPECT_NEAR(static_cast<int>(Vertex(DrawCalls()[1], 0).diffuse >> 24), row.blackAlpha, 1) << row.t;
  }
}

TEST_F(SceneRenderFixture, BackgroundItemOfAnotherLocationAndTileOverlap) {
  if (!Start(tDirect3D9, kFive)) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  const int cur = AddLocation(0, -1);
  const int other = AddLocation(2, -1);
  CurrentScreenSet.backgroundLayer[1][0].id = 0;
  AddItem(other, 0, 0, 3);
  AddItem(other, 1, 0, 4);  // not a background item: another location's, not drawn here
  CurrentScreenSet.currentLocation = cur;
  RenderScene(1);
  ASSERT_EQ(DrawnVisuals(), (std::vector<int>{0, 3}));
  EXPECT_NEAR(Left(DrawCalls()[0]), 1.0f - 0.5f / 1024.0f, 1e-6) << "tiles overlap by half a display pixel";
  EXPECT_NEAR(Left(DrawCalls()[1]), 0.1f + 1.0f, 1e-4) << "half a screen per unit of BgX";
}

TEST_F(SceneRenderFixture, MaskTestAndDarkenedTint) {
  if (!Start(tDirect3D9, kFive)) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  const int cur = AddLocation(0, -1);
  struct Row {
    int32_t itemMask, mask;
    bool drawn;
  } const rows[] = {{2, 1, false}, {3, 1, true}, {1, 0, true}, {2, 0, false}, {6, 4, true}};
  for (const Row& row : rows) {
    CurrentScreenSet.item.clear();
    CurrentScreenSet.nbItems = 0;
    AddItem(cur, 1, 0, 1).displayMask = row.itemMask;
    DrawCalls().clear();
    RenderScene(row.mask);
    EXPECT_EQ(DrawCalls().size(), row.drawn ? 1u : 0u) << row.itemMask << " & " << row.mask;
  }
  CurrentScreenSet.item.clear();
  CurrentScreenSet.nbItems = 0;
  TItemCoreStuff& item = AddItem(cur, 1, 0, 1);
  item.Red = 255;
  item.Green = 1;
  item.Blue = 3;
  item.Darkness = 128;  // 128.0, 0.502 and 1.506 round to 128, 1 and 2
  DrawCalls().clear();
  RenderScene(1);
  ASSERT_EQ(DrawCalls().size(), 1u);
  const uint32_t diffuse = Vertex(DrawCalls()[0], 0).diffuse;
  EXPECT_EQ((diffuse >> 16) & 255, 128u);
  EXPECT_EQ((diffuse >> 8) & 255, 1u);
  EXPECT_EQ(diffuse & 255, 2u);
}

TEST_F(SceneRenderFixture, TheDeveloperSwitchDrawsTheCurrentAnimationsHitVolumes) {
  if (!Start(tDirect3D9, kFive)) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  const int cur = AddLocation(0, -1);
  TItemCoreStuff& item = AddItem(cur, 1, 0, 1);
  item.nbAnimations = 2;
  item.animation[1].FrameVisual = TKeyWord{"", 2};
  item.animation[0].m_BoundingHierarchyName = "hit";
  item.animation[1].m_BoundingHierarchyName = "other";
  item.m_BoundingHierarchy = THierarchyMap(new tStringHash(true, 10));
  auto* hit = new TBoundingHierarchy(new TBoundingBox(TVec3(0, 0, 0), TVec3(64, 32, 0), ""), "hit");
  item.m_BoundingHierarchy->setValue("hit", hit);
  TMatrix world, invert;
  world.MakeIdentityMatrix().Translate(102.4f, 76.8f, 0.0f);
  invert = world;
  invert.Invert();
  hit->UpdateBoundingVolumes(&world, &invert, nullptr);
  auto lines = [&] {
    int count = 0;
    for (const TD3D9DrawCall& call : DrawCalls()) count += call.PrimitiveType == D3DPT_LINELIST ? 1 : 0;
    return count;
  };
  struct Row {
    bool on;
    int32_t current;  // the animation the world shows; the drawing's own stays 0
    int lines;
  } const rows[] = {{false, 0, 0}, {true, 0, 4}, {true, 1, 0}};
  for (const Row& row : rows) {
    HitVolumesDisplay = row.on;
    item.currentAnimation = row.current;
    DrawCalls().clear();
    RenderItem(0, 0, 0, 0.1f, 0.1f, 0.0f, 1.0f, 1.0f, 1.0f, 255, 255, 255);
    EXPECT_EQ(lines(), row.lines) << row.on << " " << row.current;
    ASSERT_FALSE(DrawCalls().empty());
    EXPECT_NE(DrawCalls()[0].PrimitiveType, D3DPT_LINELIST) << "the item first, its volumes over it";
  }
  // The box's top edge, where the world placed it.
  HitVolumesDisplay = true;
  item.currentAnimation = 0;
  DrawCalls().clear();
  RenderItem(0, 0, 0, 0.1f, 0.1f, 0.0f, 1.0f, 1.0f, 1.0f, 255, 255, 255);
  HitVolumesDisplay = false;
  ASSERT_EQ(DrawCalls().size(), 5u);
  EXPECT_NEAR(Vertex(DrawCalls()[1], 0).x, 0.1f, 1e-4f);
  EXPECT_NEAR(Vertex(DrawCalls()[1], 0).y, 0.1f, 1e-4f);
  EXPECT_NEAR(Vertex(DrawCalls()[1], 1).x, 0.1f + 64.0f / 1024.0f, 1e-4f);
}

TEST_F(SceneRenderFixture, WarbleIsOneBatchOfTheGridCells) {
  if (!Start(tDirect3D9, kFive)) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  const int cur = AddLocation(0, -1);
  TItemCoreStuff& item = AddItem(cur, 1, 0, 1);
  item.m_EnableWarble = true;
  item.m_WarbleNumXGridPoints = 4;
  item.m_WarbleNumYGridPoints = 3;
  item.m_WarbleXAmplitude = 0.2f;
  item.m_WarbleXFrequency = 3.0f;
  RenderScene(1);
  ASSERT_EQ(DrawCalls().size(), 1u);
  EXPECT_EQ(DrawCalls()[0].PrimitiveCount, 3u * 2u * 2u) << "two triangles per grid cell";
  // A grid of fewer than two points a side draws nothing.
  item.m_WarbleNumYGridPoints = 1;
  DrawCalls().clear();
  RenderScene(1);
  EXPECT_TRUE(DrawCalls().empty());
}

// A tiny clip made at test time, playing as the level video with its first picture shown.
bool PlayLevelVideo(const std::string& folder) {
  std::filesystem::create_directories(folder + "/data/Videos");
  const std::string command =
      "ffmpeg -nostdin -loglevel error -y -f lavfi -i 'testsrc=size=32x32:rate=25' -frames:v 10 -c:v mpeg4 -bf 0 "
      "-pix_fmt yuv420p '" + folder + "/data/Videos/clip.mp4' </dev/null";
  if (std::system(command.c_str()) != 0) return false;
  SetContentRoot(folder);
  GlobalVideo = std::make_unique<TVideo>("data\\Videos\\clip.mp4", "", false);
  GlobalVideo->Play();
  WaitForSign([] { return GlobalVideo->FinishedDecoding(); });  // the reading thread at its own pace
  GlobalVideo->Update(40);
  SetContentRoot("");
  return GlobalVideo->IsPlaying();
}

TEST_F(SceneRenderFixture, LevelVideoAmongTheItemsOfItsTriggersLayer) {
  if (!Start(tDirect3D9, kFive)) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir clip;
  ASSERT_TRUE(PlayLevelVideo(clip.path())) << "ffmpeg writes the clip";
  const int cur = AddLocation(0, -1);
  const int other = AddLocation(0, -1);
  AddItem(cur, 1, 2, 1);
  AddItem(cur, 1, 6, 2);
  TItemCoreStuff& elsewhere = AddItem(other, 1, 0, 3);
  CurrentScreenSet.currentLocation = cur;
  struct Row {
    int32_t trigger, videoZ;
    float triggerAlpha;
    std::vector<int> drawn;  // -1 the video
  } const rows[] = {
      {0, 4, 1.0f, {1, -1, 2}},
      {0, 2, 1.0f, {-1, 1, 2}},
      {0, 1, 1.0f, {-1, 1, 2}},
      {0, 6, 1.0f, {1, -1, 2}},
      {0, 9, 1.0f, {1, -1, 2}},  // above every item: still just below the topmost
      {0, VideoZOrderHidden, 1.0f, {1, 2}},
      {0, 4, 0.0f, {1, 2}},  // the trigger item is not shown
      {5, 4, 1.0f, {1, 2}},  // no such item
  };
  for (const Row& row : rows) {
    VideoTriggerItem = row.trigger;
    VideoZOrder = row.videoZ;
    CurrentScreenSet.item[0].Alpha = row.triggerAlpha;
    DrawCalls().clear();
    RenderScene(1);
    EXPECT_EQ(DrawnVisuals(), row.drawn) << row.trigger << " at " << row.videoZ;
  }
  CurrentScreenSet.item[0].Alpha = 1.0f;
  // On a layer without items of the location, after the level nodes.
  std::vector<size_t> marks;
  auto level = std::make_unique<TestLevel>("Loc1");
  level->AddNode(3, new MarkNode(marks), 1);
  engine.m_LevelSceneGraphManager->AddLocation("STUDY.LEVEL", "LOC1", std::move(level));
  elsewhere.layer = 2;
  VideoTriggerItem = 0;
  VideoZOrder = 4;
  DrawCalls().clear();
  RenderLayer(1, other, 0.0f, 0.0f, 1, true);
  EXPECT_EQ(DrawnVisuals(), (std::vector<int>{-1}));
  EXPECT_EQ(marks, (std::vector<size_t>{0}));
}

// OpenGL under the virtual display: the pixels of sprite-sheet cells and clipping.
TEST_F(SceneRenderFixture, SpriteSheetCellsAndClippingReadBack) {
  // A 64 x 32 sheet of two 32 x 32 cells: red, then green.
  int cur = 0;
  if (!StartRedGreenPicture(cur)) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  struct Row {
    int32_t cellWidth, frame;
    bool clip;
    TRgb inside;   // at the item's first 32 x 32 pixels' middle (x 112)
    TRgb outside;  // at x 140: beyond one cell, inside two
  } const rows[] = {
      {32, 1, false, {0, 255, 0}, {0, 0, 0}},
      {32, 0, false, {255, 0, 0}, {0, 0, 0}},
      {0, 1, false, {255, 0, 0}, {0, 255, 0}},  // no cell size: the whole image
      {0, 0, true, {0, 0, 0}, {0, 255, 0}},     // clipped to its right half
  };
  for (const Row& row : rows) {
    CurrentScreenSet.item.clear();
    CurrentScreenSet.nbItems = 0;
    TItemCoreStuff& item = AddItem(cur, 1, 0, 0, 96.0f / 1024.0f, 96.0f / 768.0f);
    item.animation[0].CellWidth = row.cellWidth;
    item.animation[0].CellHeight = row.cellWidth == 0 ? 0 : 32;
    item.currentFrame = row.frame;
    item.MustApplyClipping = row.clip;
    item.ClipX = 128.0f / 1024.0f;
    item.ClipY = 0.0f;
    item.ClipWidth = 0.5f;
    item.ClipHeight = 0.5f;
    // The clipped item keeps its place on the screen: its position is taken within the
    // clip rectangle's view.
    if (row.clip) item.X = 96.0f / 1024.0f;
    SetRenderingRectangle(0, 0, 1, 1);
    BeginRendering();
    ClearScreen(0, 0, 0, 1);
    RenderScene(1);
    const TRgb inside = Pixel(112, 112), outside = Pixel(140, 112);
    EndRendering();
    EXPECT_FALSE(processGlErrors("scene render test")) << row.cellWidth << "/" << row.frame;
    EXPECT_NEAR(inside.r, row.inside.r, 8) << row.cellWidth << "/" << row.frame << " " << Text(inside);
    EXPECT_NEAR(inside.g, row.inside.g, 8) << row.cellWidth << "/" << row.frame << " " << Text(inside);
    EXPECT_NEAR(outside.r, row.outside.r, 8) << row.cellWidth << "/" << row.frame << " " << Text(outside);
    EXPECT_NEAR(outside.g, row.outside.g, 8) << row.cellWidth << "/" << row.frame << " " << Text(outside);
  }
  // The rendering rectangle is back to the whole screen after a clipped item.
  EXPECT_FLOAT_EQ(RequestedRenderRect.width, 1.0f);
  EXPECT_FLOAT_EQ(RequestedRenderRect.height, 1.0f);
}

// An item placed by its centre point stays on that point when it is clipped: the clip
// rectangle's smaller view does not stretch the distance from the corner to the pivot.
TEST_F(SceneRenderFixture, AClippedItemTurnsAboutItsOwnCentrePoint) {
  // 64 x 32: red left half, green right half; its centre point in the middle.
  int cur = 0;
  if (!StartRedGreenPicture(cur)) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  // The centre at (160, 112): the picture covers 128..192 by 96..128. The clip's left
  // edge at 144 cuts off its first 16 columns.
  struct Probe {
    int x, y;
  };
  const Probe probes[] = {{140, 112}, {150, 112}, {180, 112}, {150, 124}, {180, 100}};
  struct Row {
    bool clip;
    TRgb seen[5];
  } const rows[] = {
      {false, {{255, 0, 0}, {255, 0, 0}, {0, 255, 0}, {255, 0, 0}, {0, 255, 0}}},
      {true, {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {255, 0, 0}, {0, 255, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.clip ? "clipped" : "whole screen");
    CurrentScreenSet.item.clear();
    CurrentScreenSet.nbItems = 0;
    TItemCoreStuff& item = AddItem(cur, 1, 0, 0, 160.0f / 1024.0f, 112.0f / 768.0f);
    item.animation[0].m_CenterX = 32.0f;
    item.animation[0].m_CenterY = 16.0f;
    item.MustApplyClipping = row.clip;
    item.ClipX = 144.0f / 1024.0f;
    item.ClipY = 0.0f;
    item.ClipWidth = 0.5f;
    item.ClipHeight = 0.5f;
    SetRenderingRectangle(0, 0, 1, 1);
    BeginRendering();
    ClearScreen(0, 0, 0, 1);
    RenderScene(1);
    TRgb seen[5];
    for (size_t i = 0; i < 5; ++i) seen[i] = Pixel(probes[i].x, probes[i].y);
    EndRendering();
    EXPECT_FALSE(processGlErrors("scene render test"));
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_NEAR(seen[i].r, row.seen[i].r, 8) << probes[i].x << "," << probes[i].y << " " << Text(seen[i]);
      EXPECT_NEAR(seen[i].g, row.seen[i].g, 8) << probes[i].x << "," << probes[i].y << " " << Text(seen[i]);
    }
  }
}

TEST_F(SceneRenderFixture, OnDemandMainImageIsPurgedAndLoadedWhenNeeded) {
  if (!Start(tDirect3D9, kFive)) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  const int cur = AddLocation(0, 1);
  CurrentScreenSet.currentLocation = cur;
  SetContentRoot(std::string(ENGINE_SOURCE_DIR) + "/sample");
  CurrentScreenSet.visual[1].filename = "Splash0.jpg";
  CurrentScreenSet.visual[1].isMainLayerVisualToLoadOnDemand = true;
  PurgeOnDemandVisuals();
  EXPECT_EQ(display->visual[1].ColorData, nullptr);
  EXPECT_NE(display->visual[0].ColorData, nullptr) << "other images stay";
  RenderScene(1);
  EXPECT_NE(display->visual[1].ColorData, nullptr) << "loaded in the frame that needs it";
  ASSERT_EQ(DrawCalls().size(), 1u);
  EXPECT_EQ(DrawCalls()[0].Texture, display->visual[1].D3D9Text);
  SetContentRoot("");
}

}  // namespace
