// The appearance and timer animations stepped by the animation engine: the value they
// drive after each step, when they end, and the events they deliver; clones.
#include "scene/animation/appearance_anims.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "animation_test_support.h"
#include "platform/factorials.h"
#include "platform/random.h"
#include "platform/render/sprite.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/nodes/warble_scene_node.h"
#include "scene/transform.h"

namespace {

// One engine update and the state it must leave behind. A row's steps run in order on the same
// node, so the expected values build on each other. The time is in milliseconds, while the alpha
// rates in the rows are per second: a rate of 0.5 moves alpha by 0.5 in a step of 1000.
struct Step {
  float dt;
  float value;  // the driven value after the step
  bool running;  // still running after the step
};

// One case of the table-driven test. The loop sets startAlpha on a fresh node, lets make build the
// animation on it, then reads the node through value after each step and compares the whole event
// list at the end.
struct Row {
  const char* what;
  float startAlpha;
  // Returns the base class so that one loop can drive the different animation classes; it takes
  // the node as an argument because each row gets its own.
  std::function<std::unique_ptr<TBaseAnimation>(TSceneNode&)> make;
  std::function<float(TSceneNode&)> value;
  std::vector<Step> steps;
  // Events as "step:name", step 0 being the start.
  std::vector<std::string> events;
};

// Time animations shape their time on curves that need the factorial table.
class AppearanceAnims : public ::testing::Test {
 protected:
  void SetUp() override { InitFactorialArray(); }
};

// A plain function, so the alpha rows can name it as their value reader instead of repeating a
// lambda.
float Alpha(TSceneNode& n) { return n.Transform()->Alpha(); }

// Records the start, stop and the fade-hold-fade events by the step they came in.
void Watch(TBaseAnimation& a, int& step, std::vector<std::string>& log) {
  // Step and log are captured by reference: the number is read when the event arrives, and both
  // variables must outlive the animation.
  a.AddOnStartAnimationListener([&] { log.push_back(std::to_string(step) + ":start"); });
  a.AddOnStopAnimationListener([&] { log.push_back(std::to_string(step) + ":stop"); });
  // The name is captured by value because the loop variable is gone by the time the event fires.
  for (const char* name : {FadeHoldFadeOnHold, FadeHoldFadeOnFadeOut}) {
    a.AddListener(name, new TBaseAnimationListener([&, name] { log.push_back(std::to_string(step) + ":" + name); }));
  }
}

TEST_F(AppearanceAnims, StepsValuesAndEvents) {
  // Two timings worth tracing. The fade of 500, 1000 and 500 ms in steps of 350: 350/500 gives
  // 0.7, 700 to 1400 lie in the hold, 1750 is halfway through the fade-out at 0.5, and 2100 is
  // past the end. The blink with 300 on and 200 off changes exactly on its limits: off at 300, on
  // at 500, off at 800, on at 1000.
  const Row rows[] = {
      {"alpha fade in to its end",
       0,
       [](TSceneNode& n) { return std::make_unique<TAlphaAnim>(&n, 0, 1, 0.5f, true); },
       Alpha,
       {{1000, 0.5f, true}, {1000, 1, false}},
       {"0:start", "2:stop"}},
      {"alpha fade that turns once at its end",
       0,
       [](TSceneNode& n) {
         auto a = std::make_unique<TAlphaAnim>(&n, 0, 1, 0.5f, true);
         // Has to be set before the start. The way back costs two more steps at 0.5 per second, so
         // the single stop comes at step 4 and not when the maximum is reached at step 2.
         a->SetSwitchDirectionOnFinish(true);
         return a;
       },
       Alpha,
       {{1000, 0.5f, true}, {1000, 1, true}, {1000, 0.5f, true}, {1000, 0, false}},
       {"0:start", "4:stop"}},
      {"alpha fade whose maximum is below the alpha ends at once",
       0.8f,
       [](TSceneNode& n) { return std::make_unique<TAlphaAnim>(&n, 0, 0.5f, 1, true); },
       Alpha,
       {{16, 0.8f, false}},
       {"0:start", "1:stop"}},
      {"pulse between 0.25 and 1 for 1.5 seconds",
       0.5f,
       [](TSceneNode& n) { return std::make_unique<TAlphaPulsateAnim>(&n, 0.25f, 1, 1, true, true, 1500); },
       Alpha,
       {{250, 0.75f, true}, {250, 1, true}, {250, 0.75f, true}, {250, 0.5f, true}, {250, 0.25f, true},
        {250, 0.5f, false}},
       {"0:start", "6:stop"}},
      {"blink on 300, off 200, for one second",
       1,
       [](TSceneNode& n) { return std::make_unique<TBlinkAnim>(&n, 300, 200, true, 1000); },
       Alpha,
       {{100, 1, true},
        {100, 1, true},
        {100, 0, true},
        {100, 0, true},
        {100, 1, true},
        {100, 1, true},
        {100, 1, true},
        {100, 0, true},
        {100, 0, true},
        {100, 1, false}},
       {"0:start", "10:stop"}},
      {"blink from an invisible node starts off",
       0,
       [](TSceneNode& n) { return std::make_unique<TBlinkAnim>(&n, 300, 200, false, 0); },
       Alpha,
       {{150, 0, true}, {50, 1, true}, {300, 0, true}},
       {"0:start"}},
      {"colour fade of red from white towards (0, 0.5, 1)",
       1,
       [](TSceneNode& n) { return std::make_unique<TColorFadeAnim>(&n, 1000, 1, 1, 1, 0, 0.5f, 1); },
       [](TSceneNode& n) { return n.Transform()->Red() + 10 * n.Transform()->Green(); },
       {{250, 0.75f + 10 * 0.875f, true}, {250, 0.5f + 10 * 0.75f, true}, {500, 0 + 10 * 0.5f, false}},
       {"0:start", "3:stop"}},
      {"colour fade of no duration takes its end colour and ends at its first step",
       1,
       [](TSceneNode& n) { return std::make_unique<TColorFadeAnim>(&n, 0, 1, 1, 1, 0.25f, 0.5f, 1); },
       [](TSceneNode& n) { return n.Transform()->Red() + 10 * n.Transform()->Green(); },
       {{16, 0.25f + 10 * 0.5f, false}},
       {"0:start", "1:stop"}},
      {"colour fade between equal colours ends at its first step",
       1,
       [](TSceneNode& n) { return std::make_unique<TColorFadeAnim>(&n, 1000, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f); },
       [](TSceneNode& n) { return n.Transform()->Red(); },
       {{16, 1, false}},
       {"0:start", "1:stop"}},
      {"fade 0 to 1, hold, fade to 0 (500, 1000, 500 ms)",
       0.3f,
       [](TSceneNode& n) { return std::make_unique<TFadeHoldFadeAnim>(&n, 0, 1, 0, 500, 1000, 500, false, false); },
       Alpha,
       {{350, 0.7f, true}, {350, 1, true}, {350, 1, true}, {350, 1, true}, {350, 0.5f, true}, {350, 0, false}},
       {"0:start", "2:OnHold", "5:OnFadeOut", "6:stop"}},
      {"fade-hold-fade without a fade-in holds at once",
       0.3f,
       [](TSceneNode& n) { return std::make_unique<TFadeHoldFadeAnim>(&n, 0, 0.8f, 0, 0, 1000, 0, false, false); },
       Alpha,
       {{0, 0.8f, true}, {500, 0.8f, true}, {500, 0.8f, false}},
       {"0:start", "1:OnHold", "3:OnFadeOut", "3:stop"}},
      {"fade-hold-fade with every phase empty ends cleanly",
       0.3f,
       [](TSceneNode& n) { return std::make_unique<TFadeHoldFadeAnim>(&n, 0, 1, 0.5f, 0, 0, 0, false, false); },
       Alpha,
       {{16, 0.3f, false}},
       {"0:start", "1:stop"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Declared first and so destroyed last, after the animation and the node of this row are gone.
    AnimationEngineScope scope;
    TSceneNode node;
    // Written before the animation is built and started, so both see the starting alpha; the blink
    // row that begins with an invisible node depends on it.
    node.Transform()->m_Alpha = row.startAlpha;
    int step = 0;
    std::vector<std::string> events;  // outlives the animation, whose end may stop it
    std::unique_ptr<TBaseAnimation> anim = row.make(node);
    // The listeners must be in place before StartAnimation, or the expected "0:start" would be
    // missed.
    Watch(*anim, step, events);
    anim->StartAnimation();
    for (const Step& s : row.steps) {
      // Counted up before the update, so an event raised inside the update carries the number of
      // the step that caused it.
      ++step;
      SCOPED_TRACE(step);
      scope.animations().Update(s.dt);
      // The colour rows pack two channels into one number, red + 10 * green. After 250 of 1000 ms
      // red is 0.75 and green 0.875, which gives 9.5.
      EXPECT_NEAR(row.value(node), s.value, 1e-3);
      EXPECT_EQ(anim->IsRunning(), s.running);
    }
    // Compares the complete list, so an extra, missing or reordered event fails; within step 3,
    // for example, OnFadeOut has to come before the stop.
    EXPECT_EQ(events, row.events);
  }
}

// A colour fade ends exactly on its end colour whatever its duration, from none through
// far less than a frame (rates too large for a float) to several frames, and whatever the
// frame time; on the way each channel stays between its start and end.
TEST_F(AppearanceAnims, EveryColourFadeEndsOnItsEndColour) {
  // 1e-40 is so short that red's change of 0.75 divided by it exceeds the largest float, about
  // 3.4e38. The values 15.99, 16 and 16.01 lie just below, on and just above one 16 ms frame.
  const float durations[] = {0, 1e-40f, 1e-30f, 1e-6f, 0.5f, 1, 7.5f, 15.99f, 16, 16.01f, 31, 32, 40, 100, 1000};
  const float frames[] = {16, 7.5f, 1000.0f / 60};
  for (const float frameMs : frames) {
    for (const float duration : durations) {
      SCOPED_TRACE("fade of " + std::to_string(duration) + " ms in frames of " + std::to_string(frameMs) + " ms");
      AnimationEngineScope scope;
      TSceneNode node;
      // Puts the node on the fade's start colour, because the range checks below read it before
      // the first frame that carries time.
      node.Transform()->SetRGB(1, 1, 1);
      // Red and green fall by different amounts while blue starts and ends at 1, which covers a
      // channel that has nothing to change.
      TColorFadeAnim fade(&node, duration, 1, 1, 1, 0.25f, 0.5f, 1);
      fade.StartAnimation();
      scope.animations().Update(0);  // a frame without time changes nothing of the way
      int steps = 0;
      // The cap keeps a fade that never ends from hanging the test. The longest regular case, 1000
      // ms in frames of 7.5, needs 134 frames, far below it.
      while (fade.IsRunning() && steps < 1000) {
        const TTransform& t = *node.Transform();
        // Written as comparisons that must be true, so a NaN from an overflowing rate fails as
        // well.
        EXPECT_TRUE(t.Red() >= 0.25f && t.Red() <= 1) << t.Red();
        EXPECT_TRUE(t.Green() >= 0.5f && t.Green() <= 1) << t.Green();
        scope.animations().Update(frameMs);
        ++steps;
      }
      // Also catches the loop having left through its cap.
      EXPECT_FALSE(fade.IsRunning());
      // Its frames, and one more where their float sum falls a hair short of the duration.
      EXPECT_LE(steps, std::max(1, static_cast<int>(std::ceil(duration / frameMs)) + 1));
      // Exact equality on purpose: a colour reached by adding up rounded steps could miss its end
      // slightly. The three end values are exact in binary.
      EXPECT_EQ(node.Transform()->Red(), 0.25f);
      EXPECT_EQ(node.Transform()->Green(), 0.5f);
      EXPECT_EQ(node.Transform()->Blue(), 1.0f);
    }
  }
}

TEST_F(AppearanceAnims, TurnedFadeRunsItsFirstWayAgainAfterAStop) {
  AnimationEngineScope scope;
  TSceneNode node;
  node.Transform()->m_Alpha = 0;
  TAlphaAnim fade(&node, 0, 1, 1, true);
  fade.SetSwitchDirectionOnFinish(true);
  fade.StartAnimation();
  scope.animations().Update(1000);  // at the maximum: turns
  scope.animations().Update(500);
  // On the way down: 1 minus 500 ms at a rate of 1 per second.
  EXPECT_NEAR(node.Transform()->Alpha(), 0.5f, 1e-6);
  fade.StopAnimation();
  // Stopping in the middle of the way back must restore the first direction, or the next start
  // would go on downwards.
  EXPECT_TRUE(fade.m_IsFadingIn);
  fade.StartAnimation();
  scope.animations().Update(250);
  // Goes on from the 0.5 where it stopped, now upwards. With the turned direction kept it would
  // read 0.25.
  EXPECT_NEAR(node.Transform()->Alpha(), 0.75f, 1e-6);
}

TEST_F(AppearanceAnims, FlickerStaysInItsRangeAndEndsAtItsAlpha) {
  AnimationEngineScope scope;
  // A fixed seed makes the random alphas and intervals repeat from run to run.
  RandSeed(7);
  TSceneNode node;
  // Alpha from 0.2 to 0.4, a new value after 100 to 200 ms, 1000 ms in total, then 0.9. The final
  // alpha lies outside the range, so it can't be mistaken for a flicker value.
  TAlphaRandomAnim flicker(&node, 0.2f, 0.4f, 100, 200, true, 1000, true, 0.9f);
  flicker.StartAnimation();
  std::vector<float> seen;
  // 19 steps of 50 ms make 950 ms, one step short of the end.
  for (int i = 0; i < 19; ++i) {
    scope.animations().Update(50);
    ASSERT_TRUE(flicker.IsRunning());
    const float a = node.Transform()->Alpha();
    EXPECT_GE(a, 0.2f);
    EXPECT_LT(a, 0.4f);
    // The countdown may pass zero within a step, hence room for one step of 50 ms below it.
    EXPECT_GE(flicker.m_ChangeTimeLeft, -50.0f);
    EXPECT_LT(flicker.m_ChangeTimeLeft, 200.0f);
    // Holds only for whole numbers: the intervals are drawn in whole milliseconds, and steps of 50
    // keep them whole.
    EXPECT_EQ(flicker.m_ChangeTimeLeft, static_cast<float>(static_cast<int>(flicker.m_ChangeTimeLeft)));
    // Stores an alpha only when it differs from the last one, so the size counts the visible
    // changes plus the first value.
    if (seen.empty() || seen.back() != a) seen.push_back(a);
  }
  // 950 ms hold four intervals of the longest length; with the first value that makes five.
  EXPECT_GE(seen.size(), 5u) << "a new value at least every 200 ms";
  scope.animations().Update(50);
  EXPECT_FALSE(flicker.IsRunning());
  EXPECT_EQ(node.Transform()->Alpha(), 0.9f);
}

TEST_F(AppearanceAnims, DelayEndsOnceOrRepeatsEveryPeriod) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop);
    AnimationEngineScope scope;
    int stops = 0, starts = 0;
    std::vector<std::string> order;
    // The callback given to the constructor runs at each stop, which for a looping delay means at
    // the end of each period.
    TDelayAnim delay(loop, 1000, [&] {
      ++stops;
      order.push_back("stop");
    });
    delay.AddOnStartAnimationListener([&] {
      ++starts;
      order.push_back("start");
    });
    delay.StartAnimation();
    for (int ms = 250; ms <= 3000; ms += 250) {
      scope.animations().Update(250);
      // Integer division gives the finished periods: 0 up to 750 ms, 1 from 1000, 3 at 3000. The
      // single delay stays at one stop however long the engine runs on.
      EXPECT_EQ(stops, loop ? ms / 1000 : (ms >= 1000 ? 1 : 0)) << ms;
    }
    EXPECT_EQ(delay.IsRunning(), loop);
    if (loop) {
      // The first start plus one after each of the three periods.
      EXPECT_EQ(starts, 4);
      // At the end of a period the stop is delivered before the start of the next one.
      const std::vector<std::string> expected = {"start", "stop", "start", "stop", "start", "stop", "start"};
      EXPECT_EQ(order, expected);
    }
  }
  // A zero delay ends at its first step.
  AnimationEngineScope scope;
  TDelayAnim now(false, 0);
  now.StartAnimation();
  scope.animations().Update(0);
  EXPECT_FALSE(now.IsRunning());
}

TEST_F(AppearanceAnims, DelayDrawsANewDurationAtEveryStartAndPeriod) {
  AnimationEngineScope scope;
  RandSeed(28);
  auto* listener = new TBaseAnimationListener();
  TDelayAnim delay(listener, 500, 1500, true);
  // The listener passed to the constructor is registered for the stop event.
  EXPECT_EQ(delay.GetNumOnStopAnimationListener(), 1);
  EXPECT_EQ(delay.m_Duration, 500.0f) << "the minimum until the first start";
  std::vector<float> durations;
  // Notes the duration in force at each start, whether it comes from StartAnimation or from the
  // loop.
  delay.AddOnStartAnimationListener([&] { durations.push_back(delay.m_Duration); });
  // Each round adds three entries, one for the start and one for each of the two periods that end,
  // so ten rounds give 30. A period of 500 ms still ends just once in an update of 1500.
  for (int start = 0; start < 10; ++start) {
    delay.StartAnimation();
    // Two periods of at most 1,500 ms each.
    for (int i = 0; i < 2; ++i) scope.animations().Update(1500);
    delay.StopAnimation();
    // A stopped delay must stay stopped although it loops; a restart here would push the count
    // above 30.
    scope.animations().Update(0);
  }
  // Fatal on failure, because the iterators dereferenced below would be invalid for an empty
  // vector.
  ASSERT_EQ(durations.size(), 30u);
  for (float d : durations) {
    EXPECT_GE(d, 500.0f);
    EXPECT_LT(d, 1500.0f);
  }
  // One draw kept for good would make the smallest and the largest equal.
  EXPECT_NE(*std::min_element(durations.begin(), durations.end()),
            *std::max_element(durations.begin(), durations.end()));
  // SetDuration fixes the next period.
  delay.SetDuration(300);
  delay.StartAnimation();
  // 300 lies below the minimum of 500, so it can't come from a random draw.
  EXPECT_EQ(delay.m_Duration, 300.0f);
  EXPECT_EQ(delay.m_TimeLeft, 300.0f);
  scope.animations().Update(100);
  delay.ResetTimer();
  // The 100 ms step had left 200; the reset restores the full duration without a new start.
  EXPECT_EQ(delay.m_TimeLeft, 300.0f);
}

TEST_F(AppearanceAnims, TypewriterRevealsOneCharacterPerPeriod) {
  // The count runs one past the text: "abc" reaches 4, and the following step leaves it there and
  // ends the animation. An empty text reaches 1 and ends in the same way.
  struct Case {
    std::u16string text;
    std::vector<int> shown;  // after each 100 ms step; the last step ends the animation
  } cases[] = {
      {u"abc", {1, 2, 3, 4, 4}},
      {u"", {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown.size());
    AnimationEngineScope scope;
    TTextSceneNode text(c.text, static_cast<TFont*>(nullptr), -1, TLeftJustify, TVeritcleTopJustify, 1, false, true);
    // A count other than 0, so that the reset at the start shows.
    text.m_NumCharactersShown = 2;
    // 300 ms spread over the three characters of "abc" give 100 ms each, the length of one step.
    TModalTextAnim typewriter(&text, 300, true);
    typewriter.StartAnimation();
    EXPECT_EQ(text.m_NumCharactersShown, 0) << "reset at the start";
    for (size_t i = 0; i < c.shown.size(); ++i) {
      scope.animations().Update(100);
      EXPECT_EQ(text.m_NumCharactersShown, c.shown[i]) << i;
      EXPECT_EQ(typewriter.IsRunning(), i + 1 < c.shown.size()) << i;
    }
  }
}

TEST_F(AppearanceAnims, WarbleAmplitudesFollowTheTime) {
  AnimationEngineScope scope;
  TSprite sprite;
  TWarbleSceneNode warble("w", &sprite, 3, 3, 0, 0);
  // x rises from 0 to 4 while y falls from 10 to 2, so swapped axes or swapped ends would show.
  // Halfway through the 1000 ms they are 2 and 6.
  TWarbleAmpAnim amp(&warble, TVec3(0, 10, 0), TVec3(4, 2, 0), 1000, false, false);
  amp.StartAnimation();
  scope.animations().Update(500);
  EXPECT_NEAR(warble.m_XAmplitude, 2, 1e-3);
  EXPECT_NEAR(warble.m_YAmplitude, 6, 1e-3);
  scope.animations().Update(500);
  EXPECT_NEAR(warble.m_XAmplitude, 4, 1e-3);
  EXPECT_NEAR(warble.m_YAmplitude, 2, 1e-3);
  EXPECT_FALSE(amp.IsRunning());
}

TEST_F(AppearanceAnims, ScrollerSplitsTheQuadBetweenItsTwoImages) {
  TSprite sprite;
  TSceneNode first("a", &sprite, false), second("b", &sprite, false);
  // Returns the horizontal extent and the texture range of one image, and checks on the way that
  // top and bottom corners agree. It uses EXPECT because the fatal ASSERT macros don't work in a
  // function that returns a value.
  auto x = [](TSceneNode& n) {
    TTransform& t = *n.Transform();
    EXPECT_EQ(t.m_TopLeftPoint.m_X, t.m_BottomLeftPoint.m_X);
    EXPECT_EQ(t.m_TopRightUV.m_X, t.m_BottomRightUV.m_X);
    return std::vector<float>{t.m_TopLeftPoint.m_X, t.m_TopRightPoint.m_X, t.m_TopLeftUV.m_X, t.m_TopRightUV.m_X};
  };
  using V = std::vector<float>;
  // One cycle moves the pair by two widths, so a quarter of it moves them by half a width.
  // Scrolling left at 0.25, the first image keeps its right half (u 0.5 to 1) on the left side and
  // the second shows its left half beside it. At 0.75 the roles are swapped, which is also the
  // picture for scrolling right at 0.25.
  struct Case {
    bool left;
    float t;  // of a 1,000 ms run with a 1,000 ms cycle
    V first, second;  // left point, right point, left u, right u
  } cases[] = {
      {true, 0, {0, 1, 0, 1}, {1, 1, 0, 0}},
      {true, 0.25f, {0, 0.5f, 0.5f, 1}, {0.5f, 1, 0, 0.5f}},
      {true, 0.75f, {0.5f, 1, 0, 0.5f}, {0, 0.5f, 0.5f, 1}},
      {false, 0.25f, {0.5f, 1, 0, 0.5f}, {0, 0.5f, 0.5f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    TImageScrollingAnim scroll(&first, &second, 1000, c.left, 1000, true, false);
    // Evaluates a point of the run directly, without an engine or a start, so the result depends
    // on the fraction alone.
    scroll.EvalT(c.t, 0, 0);
    const V a = x(first), b = x(second);
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_NEAR(a[k], c.first[k], 1e-5) << k;
      EXPECT_NEAR(b[k], c.second[k], 1e-5) << k;
    }
  }
  // A cycle below 1 ms counts as 1 ms: no division of the time by zero.
  TImageScrollingAnim fast(&first, &second, 0, true, 1000, true, false);
  fast.EvalT(0.3456f, 0, 0);
  // 0.3456 of 1000 ms is 345.6 ms, which is 0.6 into a cycle of 1 ms. The first image then covers
  // 0.8 to 1 and the second 0 to 0.8, so the right edges add up to 1.8.
  EXPECT_NEAR(first.Transform()->m_TopRightPoint.m_X + second.Transform()->m_TopRightPoint.m_X, 1.8f, 1e-3);
  // A restart keeps the phase.
  AnimationEngineScope scope;
  TImageScrollingAnim keep(&first, &second, 1000, true, 1000, true, false);
  keep.StartAnimation();
  scope.animations().Update(300);
  keep.StopAnimation();
  keep.StartAnimation();
  // Read with no update after the second start, so the 300 ms can only come from the first run.
  EXPECT_NEAR(keep.TimeElasped(), 300, 1e-3);
}

// Every class's clone: its own class, all of its settings and its state, the target.
TEST_F(AppearanceAnims, ClonesCopyEverySettingAndTheTarget) {
  TSceneNode node;
  TSprite sprite;
  TWarbleSceneNode warbleNode("w", &sprite, 2, 2, 0, 0);
  TTextSceneNode text(u"ab", static_cast<TFont*>(nullptr), -1, TLeftJustify, TVeritcleTopJustify, 1, false, true);
  // Each row gives a source with unusual values and a text of every field.
  struct Row {
    const char* what;
    std::unique_ptr<TBaseAnimation> source;
    // Turns the fields into one string, so a single comparison covers them and a failure prints
    // both sides.
    std::function<std::string(TBaseAnimation&)> fields;
  };
  auto alpha = std::make_unique<TAlphaAnim>(&node, 0.1f, 0.9f, 2, false);
  alpha->SetSwitchDirectionOnFinish(true);
  // State is written straight into the members because the sources are never started; values
  // unlike their neighbours make a forgotten or swapped field visible.
  alpha->m_SwitchAlreadyProcessed = true;
  auto blink = std::make_unique<TBlinkAnim>(&node, 10, 20, true, 70);
  blink->m_OnAlpha = 0.7f;
  blink->m_OffAlpha = 0.2f;
  blink->m_OnOffTimer = 3;
  blink->m_AnimationTimeLeft = 4;
  auto random = std::make_unique<TAlphaRandomAnim>(&node, 0.1f, 0.2f, 3, 4, true, 50, true, 0.6f);
  random->m_ChangeTimeLeft = 7;
  random->m_TimeLeft = 8;
  auto delay = std::make_unique<TDelayAnim>(true, 10, 20);
  delay->m_Duration = 15;
  delay->m_TimeLeft = 5;
  auto modal = std::make_unique<TModalTextAnim>(&text, 600, true);
  modal->m_CharacterDuration = 300;
  modal->m_CharacterDurationTimeLeft = 12;
  auto fade = std::make_unique<TFadeHoldFadeAnim>(&node, 0.1f, 0.2f, 0.3f, 4, 5, 6, true, true);
  fade->m_OnHoldTriggered = true;
  auto colour = std::make_unique<TColorFadeAnim>(&node, 900, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f);
  colour->m_DurationLeft = 11;
  colour->m_ChangePerSecR = 1;
  colour->m_ChangePerSecG = 2;
  colour->m_ChangePerSecB = 3;
  auto scroll = std::make_unique<TImageScrollingAnim>(&node, &warbleNode, 250, true, 900, true, false);
  scroll->SetTimeElasped(120);
  // Joins the values with commas: 0.5f and true become "0.500000,1,". Floats keep six decimals, so
  // smaller differences go unseen.
  auto f = [](auto... v) {
    std::string s;
    ((s += std::to_string(v) + ","), ...);
    return s;
  };
  // The part shared by the time-based classes; their rows append their own fields to it.
  auto timeFields = [f](TBaseTimeAnimation& a) {
    return f(a.m_Duration, a.m_Loop, a.m_Bounce, a.m_MaxT, a.TimeElasped(), a.EaseType());
  };
  // The prepared sources are moved in, so the pointers above are null from here on.
  Row rows[] = {
      {"alpha", std::move(alpha),
       [f](TBaseAnimation& b) {
         // The cast to a reference throws if the clone is of another class, so each of these
         // readers also checks the type.
         auto& a = dynamic_cast<TAlphaAnim&>(b);
         return f(a.m_MinAlpha, a.m_MaxAlpha, a.m_AlphaDeltaPerSec, a.m_IsFadingIn, a.m_SwitchDirectionOnFinish,
                  a.m_SwitchAlreadyProcessed);
       }},
      {"pulsate", std::make_unique<TAlphaPulsateAnim>(&node, 0.1f, 0.8f, 3, true, true, 40),
       [f](TBaseAnimation& b) {
         auto& a = dynamic_cast<TAlphaPulsateAnim&>(b);
         return f(a.m_MinAlpha, a.m_MaxAlpha, a.m_AlphaDeltaPerSec, a.m_IsFadingIn, a.m_UseTimer, a.m_Duration,
                  a.m_TimeLeft);
       }},
      {"random", std::move(random),
       [f](TBaseAnimation& b) {
         auto& a = dynamic_cast<TAlphaRandomAnim&>(b);
         return f(a.m_MinAlpha, a.m_MaxAlpha, a.m_MinChangeInterval, a.m_MaxChangeInterval, a.m_ChangeTimeLeft,
                  a.m_UseTimer, a.m_Duration, a.m_TimeLeft, a.m_SetAlphaAfterTimeElasped, a.m_AlphaAfterTimeElasped);
       }},
      {"blink", std::move(blink),
       [f](TBaseAnimation& b) {
         auto& a = dynamic_cast<TBlinkAnim&>(b);
         return f(a.m_OnDuration, a.m_OffDuration, a.m_OnAlpha, a.m_OffAlpha, a.m_OnOffTimer, a.m_IsOn, a.m_UseTimer,
                  a.m_AnimationTimeLeft, a.m_AnimationDuration);
       }},
      {"delay", std::move(delay),
       [f](TBaseAnimation& b) {
         auto& a = dynamic_cast<TDelayAnim&>(b);
         return f(a.m_MinDuration, a.m_MaxDuration, a.m_Duration, a.m_TimeLeft, a.m_Loop);
       }},
      {"typewriter", std::move(modal),
       [f](TBaseAnimation& b) {
         auto& a = dynamic_cast<TModalTextAnim&>(b);
         return f(a.m_TextDisplayDuration, a.m_ResetDisplayOnStart, a.m_CharacterDuration,
                  a.m_CharacterDurationTimeLeft);
       }},
      {"warble", std::make_unique<TWarbleAmpAnim>(&warbleNode, TVec3(1, 2, 3), TVec3(4, 5, 6), 700, true, true),
       [f, timeFields](TBaseAnimation& b) {
         auto& a = dynamic_cast<TWarbleAmpAnim&>(b);
         return timeFields(a) + f(a.m_StartWarble.m_X, a.m_StartWarble.m_Y, a.m_StartWarble.m_Z, a.m_EndWarble.m_X,
                                  a.m_EndWarble.m_Y, a.m_EndWarble.m_Z);
       }},
      {"fade hold fade", std::move(fade),
       [f, timeFields](TBaseAnimation& b) {
         auto& a = dynamic_cast<TFadeHoldFadeAnim&>(b);
         return timeFields(a) + f(a.m_fadeInTimeMS, a.m_holdTimeMS, a.m_fadeOutTimeMS, a.m_alphaStart, a.m_alphaHold,
                                  a.m_alphaEnd, a.m_OnHoldTriggered, a.m_OnFadeOutTriggered);
       }},
      {"scroll", std::move(scroll),
       [f, timeFields](TBaseAnimation& b) {
         auto& a = dynamic_cast<TImageScrollingAnim&>(b);
         // The pointers are turned into integers because std::to_string takes none; equal numbers
         // mean that the clone scrolls the same two nodes.
         return timeFields(a) + f(reinterpret_cast<uintptr_t>(a.m_SceneNode1), reinterpret_cast<uintptr_t>(a.m_SceneNode2),
                                  a.m_CycleDuration, a.m_IsScrollingLeft);
       }},
      {"colour", std::move(colour),
       [f](TBaseAnimation& b) {
         auto& a = dynamic_cast<TColorFadeAnim&>(b);
         return f(a.m_StartColorR, a.m_StartColorG, a.m_StartColorB, a.m_EndColorR, a.m_EndColorG, a.m_EndColorB,
                  a.m_Duration, a.m_DurationLeft, a.m_ChangePerSecR, a.m_ChangePerSecG, a.m_ChangePerSecB);
       }},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::unique_ptr<TBaseAnimation> copy = row.source->Clone();
    // Fatal on failure, since the copy is dereferenced next.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->AnimationType(), row.source->AnimationType());
    EXPECT_EQ(copy->GetSceneNode(), row.source->GetSceneNode());
    EXPECT_FALSE(copy->IsRunning());
    EXPECT_EQ(row.fields(*copy), row.fields(*row.source));
  }
}

TEST_F(AppearanceAnims, BlinkCloneBlinksLikeItsSource) {
  AnimationEngineScope scope;
  TSceneNode a, b;
  TBlinkAnim source(&a, 100, 50, false, 0);
  std::unique_ptr<TBaseAnimation> copy = source.Clone();
  // Moves the clone to a second node, so the two animations don't write the same alpha.
  copy->SetSceneNode(&b);
  source.StartAnimation();
  copy->StartAnimation();
  // Six steps of 50 ms with 100 on and 50 off: off at 100, on at 150, off at 250, on again at 300.
  // The timer is switched off, so the duration of 0 doesn't end the blinking.
  for (int i = 0; i < 6; ++i) {
    scope.animations().Update(50);
    EXPECT_EQ(a.Transform()->Alpha(), b.Transform()->Alpha()) << i;
  }
  EXPECT_EQ(b.Transform()->Alpha(), 1.0f) << "on, off, on by then";
}

}  // namespace
