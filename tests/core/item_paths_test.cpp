/*
 * Tests item paths at two levels. GetItemPathCoord turns a path, a step and a fraction of that
 * step into a pose, and tables of worked values check it for linear and Bezier paths.
 * PlayItemPathStart and StepItemPath carry an item of the global CurrentScreenSet along its path
 * as time passes and report what happens through callbacks, which the fixture writes to a log as
 * short lines. A stepping test places its item with Use, makes its calls and compares what Take
 * returns. Small builders at the top make the nodes, paths and items.
 */
#include "core/item_paths.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/screen_set.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Positions are in pixels of the 1024 x 768 design screen, the angle in degrees, zooms and alpha
// in percent and dt in milliseconds. Poses come out in other units: screen fractions, radians and
// factors where 1 is 100 %.
TMoveStep Node(float x, float y, float angle, float zoomx, float zoomy, float alpha, int32_t dt, uint8_t darkness,
               uint8_t red, uint8_t green, uint8_t blue, bool absolute = false) {
  TMoveStep s;
  s.x = x;
  s.y = y;
  s.angle = angle;
  s.zoomx = zoomx;
  s.zoomy = zoomy;
  s.alpha = alpha;
  s.dt = dt;
  s.darkness = darkness;
  s.red = red;
  s.green = green;
  s.blue = blue;
  s.isAbsolute = absolute;
  return s;
}

void AddPath(TItemCoreStuff& item, const std::string& name, bool loop, bool bezier, std::vector<TMoveStep> steps) {
  TItemMove m;
  m.key.key = name;
  m.MoveLoop = loop;
  m.doBezier = bezier;
  // Counted before the next line moves the steps away and leaves the vector without them.
  m.nbSteps = static_cast<int32_t>(steps.size());
  m.step = std::move(steps);
  item.move.push_back(std::move(m));
  item.nbMoves = static_cast<int32_t>(item.move.size());
}

// Start pose (0.5, 0.25), 90 degrees, zoom 200 % x 50 %; a linear path of three nodes.
TItemCoreStuff LinearItem(bool loop) {
  TItemCoreStuff it;
  it.XStart = 0.5f;
  it.YStart = 0.25f;
  it.ANStart = 90.0f;
  it.ZoomStartX = 200.0f;
  it.ZoomStartY = 50.0f;
  // Node 1 lies 0.1 of the screen right of and below the start, since 102.4 / 1024 = 76.8 / 768 =
  // 0.1. Node 2 is absolute and names the middle of the screen. Each node lasts 100 ms.
  AddPath(it, "Swing", loop, false,
          {Node(0, 0, 0, 100, 100, 100, 100, 0, 0, 0, 0), Node(102.4f, 76.8f, 90, 50, 200, 50, 100, 255, 255, 100, 1),
           Node(512, 384, 180, 100, 100, 0, 100, 10, 9, 9, 9, true)});
  return it;
}

struct Expected {
  float x, y, angle, zoomx, zoomy, alpha;
  int darkness, red, green, blue;
};

void ExpectPose(const TItemPose& p, const Expected& e) {
  EXPECT_NEAR(p.x, e.x, 1e-5);
  EXPECT_NEAR(p.y, e.y, 1e-5);
  EXPECT_NEAR(p.angle, e.angle, 1e-5);
  EXPECT_NEAR(p.zoomx, e.zoomx, 1e-5);
  EXPECT_NEAR(p.zoomy, e.zoomy, 1e-5);
  EXPECT_NEAR(p.alpha, e.alpha, 1e-5);
  EXPECT_EQ(p.darkness, e.darkness);
  EXPECT_EQ(p.red, e.red);
  EXPECT_EQ(p.green, e.green);
  EXPECT_EQ(p.blue, e.blue);
}

// Halfway to node 1, x is 0.5 + 0.1 / 2 = 0.55 and y is 0.25 + 0.1 / 2 = 0.3. The angle is 90 + 45
// = 135 degrees, or 3 pi / 4. The node zooms average 75 % and 150 % and multiply the start zooms:
// 2 x 0.75 = 1.5 and 0.5 x 1.5 = 0.75.
TEST(ItemPaths, LinearPositionsTable) {
  const TItemCoreStuff still = LinearItem(false);
  // Differs only in what follows node 2: step 2 leads back to node 0, so halfway y is (0.5 + 0.25)
  // / 2 = 0.375 and darkness is 10 / 2 = 5.
  const TItemCoreStuff looping = LinearItem(true);
  struct Case {
    const char* what;
    const TItemCoreStuff* item;
    int32_t step;
    float frac;
    Expected e;
  } cases[] = {
      {"node 0, relative to the start pose", &still, 0, 0.0f, {0.5f, 0.25f, kPi / 2, 2.0f, 0.5f, 1.0f, 0, 0, 0, 0}},
      // Halfway: bytes round halves to the even neighbour (127.5 -> 128, 0.5 -> 0).
      {"halfway to node 1", &still, 0, 0.5f, {0.55f, 0.3f, 3 * kPi / 4, 1.5f, 0.75f, 0.75f, 128, 128, 50, 0}},
      {"node 1", &still, 1, 0.0f, {0.6f, 0.35f, kPi, 1.0f, 1.0f, 0.5f, 255, 255, 100, 1}},
      // An absolute node ignores the start position and angle, not the start zoom.
      {"absolute node 2", &still, 1, 1.0f, {0.5f, 0.5f, kPi, 2.0f, 0.5f, 0.0f, 10, 9, 9, 9}},
      {"the last node rests on itself", &still, 2, 0.7f, {0.5f, 0.5f, kPi, 2.0f, 0.5f, 0.0f, 10, 9, 9, 9}},
      {"a looping path goes back to node 0", &looping, 2, 0.5f,
       {0.5f, 0.375f, 3 * kPi / 4, 2.0f, 0.5f, 0.5f, 5, 4, 4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TItemPose pose;
    GetItemPathCoord(*c.item, 0, c.step, c.frac, pose);
    ExpectPose(pose, c.e);
  }
}

TEST(ItemPaths, OutOfRangePathsGiveTheStartPoseAndEmptyPathsNothing) {
  TItemCoreStuff it = LinearItem(false);
  // The item has a single path, so -1 and 1 lie just outside the valid range on either side.
  for (int32_t move : {-1, 1}) {
    TItemPose pose;
    pose.red = 7;
    pose.green = 8;
    pose.blue = 9;
    GetItemPathCoord(it, move, 0, 0.5f, pose);
    ExpectPose(pose, {0.5f, 0.25f, kPi / 2, 2.0f, 0.5f, 1.0f, 255, 7, 8, 9});  // colour left as it was
  }
  // Index 1 now names a path, but one without steps. Unlike an index out of range, that writes
  // nothing at all, and the 42 stays.
  AddPath(it, "Empty", false, false, {});
  TItemPose untouched;
  untouched.x = 42.0f;
  GetItemPathCoord(it, 1, 0, 0.5f, untouched);
  EXPECT_EQ(untouched.x, 42.0f);
  GetItemPathCoord(it, 0, 3, 0.5f, untouched);  // a step that is not a node
  EXPECT_EQ(untouched.x, 42.0f);
}

// One segment of four nodes; x in units of the screen width: 0, 1, 3, 2.
TItemCoreStuff BezierItem() {
  TItemCoreStuff it;
  it.ZoomStartX = 100.0f;
  it.ZoomStartY = 100.0f;
  // Four nodes form one cubic segment with nodes 1 and 2 as its control points, so the curve
  // passes through nodes 0 and 3 only. Each of the three steps covers a third of the parameter u.
  AddPath(it, "Arc", false, true,
          {Node(0, 0, 0, 100, 100, 100, 100, 0, 0, 0, 0), Node(1024, 0, 0, -300, 100, 150, 100, 0, 0, 0, 0),
           Node(3072, 0, 0, -300, 100, 150, 100, 0, 0, 0, 0), Node(2048, 0, 0, 100, 100, 100, 100, 0, 0, 0, 0)});
  return it;
}

// With x values 0, 1, 3, 2 the curve is 3u(1-u)^2 + 9u^2(1-u) + 2u^3. At u = 1/3 that is (12 + 18
// + 2) / 27 = 32/27, and at u = 2/3 it is (6 + 36 + 16) / 27 = 58/27.
TEST(ItemPaths, BezierPositionsTable) {
  const TItemCoreStuff it = BezierItem();
  struct Case {
    int32_t step;
    float frac;
    float x;
  } cases[] = {
      {0, 0.0f, 0.0f},          // u = 0: node 0
      {1, 0.0f, 32.0f / 27},    // u = 1/3
      {0, 1.0f, 32.0f / 27},    // the end of step 0 is the start of step 1
      {2, 0.0f, 58.0f / 27},    // u = 2/3
      {2, 1.0f, 2.0f},          // u = 1: node 3
      {3, 0.0f, 2.0f},          // node 3 starts the next (short) segment, which rests on it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.step) + " " + std::to_string(c.frac));
    TItemPose pose;
    GetItemPathCoord(it, 0, c.step, c.frac, pose);
    EXPECT_NEAR(pose.x, c.x, 1e-5);
  }
  // Control points with alpha 150 % and zoom -300 %: alpha capped at 1, zoom at 0.
  TItemPose mid;
  // Halfway through step 1 is u = 1/2, where the weights are 1, 3, 3, 1 over 8. Alpha comes to
  // 1100 / 8 = 137.5 % and zoomx to -1600 / 8 = -200 %, so both limits are reached.
  GetItemPathCoord(it, 0, 1, 0.5f, mid);
  EXPECT_EQ(mid.alpha, 1.0f);
  EXPECT_EQ(mid.zoomx, 0.0f);
  EXPECT_NEAR(mid.zoomy, 1.0f, 1e-6);
}

// The item of the stepping tests is item 0 of the current screen set.
class ItemPathStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    events.OnPathStart = [this](int32_t item, const std::string& move) { log.push_back(Tag(item) + "start " + move); };
    events.OnPathEnd = [this](int32_t item, const std::string& move) {
      log.push_back(Tag(item) + "end " + move);
      // Runs inside the callback, while StepItemPath is still at work, so a test can change the
      // item under it as a script would.
      if (onEnd) onEnd();
    };
    events.OnPathNodeReach = [this](int32_t item, const std::string& move, int32_t step) {
      log.push_back(Tag(item) + "node " + move + " " + std::to_string(step));
    };
    events.OnAnimationFrame = [this](int32_t item, const std::string& animation, int32_t frame) {
      log.push_back(Tag(item) + "frame " + animation + " " + std::to_string(frame));
    };
  }
  void TearDown() override { CurrentScreenSet = TLevelCoreStuff(); }

  // Makes the item the only one on the screen and turns on the event flags, because an event whose
  // flag is off is not reported. The returned reference points into CurrentScreenSet and holds
  // only until that is replaced.
  TItemCoreStuff& Use(TItemCoreStuff item) {
    CurrentScreenSet = TLevelCoreStuff();
    CurrentScreenSet.nbItems = 1;
    CurrentScreenSet.item.push_back(std::move(item));
    TItemCoreStuff& it = CurrentScreenSet.item[0];
    it.handleEvent[EVT_ONPATHNODEREACH] = it.handleEvent[EVT_ONPATHEND] = it.handleEvent[EVT_ONPATHSTART] = true;
    it.handleEvent[EVT_ONANIMATIONFRAME] = true;
    it.nbAnimations = 1;
    it.animation[0].key.key = "Idle";
    it.currentFrame = 3;
    it.MustPlayStartPathEvent = true;
    return it;
  }
  // Hands out the lines gathered so far and leaves the log empty, so each check sees only the
  // events since the last one.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }
  // Item 0 gets no prefix, so an event reported for any other item would stand out in the log.
  static std::string Tag(int32_t item) { return item == 0 ? "" : "item " + std::to_string(item) + " "; }

  TItemPathEvents events;
  std::vector<std::string> log;
  std::function<void()> onEnd;
  using Log = std::vector<std::string>;
};

TEST_F(ItemPathStepTest, ALinearPathRunsToItsEnd) {
  TItemCoreStuff& it = Use(LinearItem(false));
  PlayItemPathStart(0, events);
  EXPECT_EQ(Take(), (Log{"start Swing", "node Swing 0", "frame Idle 3"}));
  EXPECT_FALSE(it.MustPlayStartPathEvent);
  // The first call cleared MustPlayStartPathEvent, so the start events do not come a second time.
  PlayItemPathStart(0, events);
  EXPECT_TRUE(Take().empty());

  StepItemPath(0, 50.0f, events);
  EXPECT_TRUE(Take().empty());
  EXPECT_NEAR(it.X, 0.55f, 1e-5);
  EXPECT_EQ(it.Darkness, 128);
  StepItemPath(0, 60.0f, events);  // past node 1; the extra 10 ms are dropped
  EXPECT_EQ(Take(), (Log{"node Swing 1"}));
  EXPECT_EQ(it.currentStep, 1);
  EXPECT_EQ(it.StepChrono, 0.0f);
  EXPECT_NEAR(it.X, 0.6f, 1e-5);
  StepItemPath(0, 100.0f, events);
  EXPECT_EQ(Take(), (Log{"node Swing 2"}));
  // Node 2 rests on itself for its dt, then the path ends without a node event.
  StepItemPath(0, 99.0f, events);
  EXPECT_TRUE(Take().empty());
  EXPECT_NEAR(it.Y, 0.5f, 1e-5);
  StepItemPath(0, 1.0f, events);
  EXPECT_EQ(Take(), (Log{"end Swing"}));
  EXPECT_TRUE(it.MoveFinished);
  // The step index stays on the last node; from here on MoveFinished marks the end, and further
  // time changes nothing.
  EXPECT_EQ(it.currentStep, 2);
  StepItemPath(0, 500.0f, events);
  EXPECT_TRUE(Take().empty());
}

// The wrap itself reports node 0 and sets MustPlayStartPathEvent again. The next PlayItemPathStart
// then reports the start together with node 0 once more.
TEST_F(ItemPathStepTest, ALoopingPathReportsNodeZeroTwiceWhenItWraps) {
  TItemCoreStuff& it = Use(LinearItem(true));
  it.MustPlayStartPathEvent = false;
  it.currentStep = 2;
  StepItemPath(0, 100.0f, events);
  EXPECT_EQ(Take(), (Log{"end Swing", "node Swing 0"}));
  EXPECT_FALSE(it.MoveFinished);
  EXPECT_EQ(it.currentStep, 0);
  EXPECT_TRUE(it.MustPlayStartPathEvent);
  // The third step went from node 2 back to node 0.
  EXPECT_NEAR(it.X, 0.5f, 1e-5);
  EXPECT_NEAR(it.Y, 0.25f, 1e-5);
  PlayItemPathStart(0, events);
  EXPECT_EQ(Take(), (Log{"start Swing", "node Swing 0", "frame Idle 3"}));
}

TEST_F(ItemPathStepTest, AnEndProcedureThatSwitchesPathsIsLeftAlone) {
  TItemCoreStuff item = LinearItem(false);
  AddPath(item, "Fall", false, false, {Node(0, 0, 0, 100, 100, 100, 100, 0, 0, 0, 0)});
  TItemCoreStuff& it = Use(std::move(item));
  it.currentStep = 2;
  // The end callback moves the item to path 1 at step 0. The stepping must then go by the item's
  // new state: it reports node 0 of "Fall" and does not mark the move as finished.
  onEnd = [] {
    CurrentScreenSet.item[0].currentMove = 1;
    CurrentScreenSet.item[0].currentStep = 0;
  };
  StepItemPath(0, 100.0f, events);
  EXPECT_EQ(Take(), (Log{"end Swing", "node Fall 0"}));
  EXPECT_FALSE(it.MoveFinished);
  EXPECT_EQ(it.currentMove, 1);
}

TEST_F(ItemPathStepTest, ZeroDurationsFlagsAndRanges) {
  TItemCoreStuff item;
  AddPath(item, "Blink", true, false, {Node(0, 0, 0, 100, 100, 100, 0, 0, 0, 0, 0)});
  TItemCoreStuff& it = Use(std::move(item));
  it.handleEvent[EVT_ONPATHEND] = false;
  it.MustPlayStartPathEvent = false;
  // A one-node looping path with dt 0 restarts on every update of at least 1 ms.
  StepItemPath(0, 0.5f, events);
  EXPECT_TRUE(Take().empty());
  // The first half millisecond was kept, so 0.5 + 0.5 reaches the 1 ms at which the node with dt 0
  // gives way.
  StepItemPath(0, 0.5f, events);
  EXPECT_EQ(Take(), (Log{"node Blink 0"}));  // no ONPATHEND: its flag is off
  EXPECT_TRUE(it.MustPlayStartPathEvent);
  // Out-of-range paths and steps, and unknown items, are not stepped.
  it.currentMove = 5;
  StepItemPath(0, 100.0f, events);
  it.currentMove = 0;
  it.currentStep = 3;
  StepItemPath(0, 100.0f, events);
  StepItemPath(4, 100.0f, events);
  PlayItemPathStart(-1, events);
  EXPECT_TRUE(Take().empty());
  // A refused step gathers no time either, so the item does not jump once its path and step are
  // valid again.
  EXPECT_EQ(it.StepChrono, 0.0f);
}

// This form names the item by index and writes to separate variables. Item 3 does not exist, so x
// keeps the 9 stored before the call.
TEST(ItemPaths, ScriptFormUsesTheCurrentScreenSetItem) {
  CurrentScreenSet = TLevelCoreStuff();
  CurrentScreenSet.nbItems = 1;
  CurrentScreenSet.item.push_back(LinearItem(false));
  float x = 0, y = 0, angle = 0, zx = 0, zy = 0, alpha = 0;
  uint8_t d = 0, r = 0, g = 0, b = 0;
  GetItemPathCoord(0, 0, 0, 0.5f, x, y, angle, zx, zy, alpha, d, r, g, b);
  EXPECT_NEAR(x, 0.55f, 1e-5);
  EXPECT_EQ(d, 128);
  x = 9.0f;
  GetItemPathCoord(3, 0, 0, 0.5f, x, y, angle, zx, zy, alpha, d, r, g, b);
  EXPECT_EQ(x, 9.0f);
  CurrentScreenSet = TLevelCoreStuff();
}

TEST(ItemPaths, FactorialTable) {
  InitFactorialArray();
  EXPECT_EQ(FactorialArray[0], 1.0);
  EXPECT_EQ(FactorialArray[1], 1.0);
  EXPECT_EQ(FactorialArray[5], 120.0);
  EXPECT_EQ(FactorialArray[20], 2432902008176640000.0);
  // 20! still fits a double exactly, but 69! does not, so it is compared as a ratio with a small
  // relative tolerance.
  EXPECT_NEAR(FactorialArray[69] / 1.711224524281413e98, 1.0, 1e-12);
}

}  // namespace
