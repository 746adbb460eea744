/*
 * Checks the engine's contract on when starts, stops and frees take effect. Starting or stopping
 * an animation runs its hook and listeners at once, but merely queues the change to the running
 * list, which a later pass applies. A logging animation writes its events to a log that the tests
 * compare in exact order, covering changes made from inside a pass, pausing, stepping a single
 * kind, and shutting down. The last tests look at the base class itself: stopping on destruction,
 * and who frees the listeners.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation_test_support.h"
#include "scene/animation/base_animation.h"

namespace {

// Notes its hooks and steps in a shared log; finishes after a given number of steps.
class LoggedAnim : public TBaseAnimation {
 public:
  // A negative finishAfter means that the animation never finishes by itself. The listeners
  // capture this, so they rely on the members below still being alive when they run.
  LoggedAnim(std::vector<std::string>& log, std::string name, int finishAfter = -1, EAnimType kind = EDelayAnim)
      : TBaseAnimation(kind), log_(log), name_(std::move(name)), finishAfter_(finishAfter) {
    AddOnStartAnimationListener([this] { log_.push_back(name_ + ":start-listener"); });
    AddOnStopAnimationListener([this] { log_.push_back(name_ + ":stop-listener"); });
    AddOnFrameListener([this] { log_.push_back(name_ + ":frame"); });
  }
  // Stopping has to happen here and not in the base destructor: by then the overridden stop hook
  // would no longer be called, and the listeners would read a name that is already destroyed.
  ~LoggedAnim() override { StopAnimation(); }
  bool Run(float dt) override {
    log_.push_back(name_ + ":run" + std::to_string(static_cast<int>(dt)));
    ++steps;
    // With finishAfter 1 the first step already returns true, which tells the engine to stop the
    // animation.
    return finishAfter_ >= 0 && steps >= finishAfter_;
  }
  void OnStartAnimation() override { log_.push_back(name_ + ":start-hook"); }
  void OnStopAnimation() override { log_.push_back(name_ + ":stop-hook"); }
  int steps = 0;

 private:
  // Held by reference, so the log must outlive the animation; the tests declare it first.
  std::vector<std::string>& log_;
  std::string name_;
  int finishAfter_;
};

using Log = std::vector<std::string>;

TEST(AnimationEngineTest, StartTwiceQueuesOnceAndFiresOneStartEvent) {
  AnimationEngineScope scope;
  Log log;
  LoggedAnim a(log, "a");
  a.StartAnimation();
  a.StartAnimation();
  // The hook runs before the listeners, and the second start adds nothing because the animation
  // already counts as running.
  EXPECT_EQ(log, (Log{"a:start-hook", "a:start-listener"}));
  EXPECT_TRUE(a.IsRunning());
  EXPECT_TRUE(scope.animations().Animations().empty());  // only queued so far
  scope.animations().Update(16);
  EXPECT_EQ(scope.animations().Animations(), (std::vector<TBaseAnimation*>{&a}));
  EXPECT_EQ(a.steps, 1);
}

TEST(AnimationEngineTest, StartAndStopInOneFrameRunHooksInOrderAndNoStep) {
  AnimationEngineScope scope;
  Log log;
  LoggedAnim a(log, "a");
  a.StartAnimation();
  a.StopAnimation();
  a.StopAnimation();  // not running: nothing
  EXPECT_EQ(log, (Log{"a:start-hook", "a:start-listener", "a:stop-hook", "a:stop-listener"}));
  // The queued start and stop cancel out in this pass, so the animation is never stepped.
  scope.animations().Update(16);
  EXPECT_TRUE(scope.animations().Animations().empty());
  EXPECT_EQ(a.steps, 0);
}

TEST(AnimationEngineTest, StopThenRestartInOneFrameMovesToTheEnd) {
  AnimationEngineScope scope;
  Log log;
  LoggedAnim a(log, "a"), b(log, "b");
  a.StartAnimation();
  b.StartAnimation();
  // Puts both into the running list as a, b. The stop and restart then remove a and append it
  // again, giving b, a.
  scope.animations().Update(0);
  a.StopAnimation();
  a.StartAnimation();
  scope.animations().Update(0);
  EXPECT_EQ(scope.animations().Animations(), (std::vector<TBaseAnimation*>{&b, &a}));
}

TEST(AnimationEngineTest, FinishedAnimationIsStoppedInTheSamePass) {
  AnimationEngineScope scope;
  Log log;
  LoggedAnim a(log, "a", 1);
  a.StartAnimation();
  log.clear();
  scope.animations().Update(20);
  // The frame listener comes before the step, and the stop follows within the same update because
  // the step reported the end.
  EXPECT_EQ(log, (Log{"a:frame", "a:run20", "a:stop-hook", "a:stop-listener"}));
  EXPECT_FALSE(a.IsRunning());
  // That stop only queued the removal, so the list is checked after another pass.
  scope.animations().Update(20);
  EXPECT_TRUE(scope.animations().Animations().empty());
}

TEST(AnimationEngineTest, StopListenerMayRestartTheAnimation) {
  AnimationEngineScope scope;
  Log log;
  LoggedAnim a(log, "a", 1);
  a.AddOnStopAnimationListener([&a] {
    // Restarts after steps 1 and 2 but not after step 3. Since finishAfter is 1, every later step
    // ends the animation again at once.
    if (a.steps < 3) a.StartAnimation();
  });
  a.StartAnimation();
  for (int i = 0; i < 5; ++i) scope.animations().Update(1);
  EXPECT_EQ(a.steps, 3);
  EXPECT_FALSE(a.IsRunning());
  EXPECT_TRUE(scope.animations().Animations().empty());
}

TEST(AnimationEngineTest, PausedAnimationGetsNeitherFrameNorStep) {
  AnimationEngineScope scope;
  Log log;
  LoggedAnim a(log, "a");
  a.StartAnimation();
  a.SetIsPaused(true);
  log.clear();
  scope.animations().Update(10);
  EXPECT_TRUE(log.empty());
  // Pausing leaves the animation in the running list, so resuming needs no new start.
  EXPECT_EQ(scope.animations().Animations().size(), 1u);
  a.SetIsPaused(false);
  scope.animations().Update(10);
  EXPECT_EQ(log, (Log{"a:frame", "a:run10"}));
}

TEST(AnimationEngineTest, StartsAndStopsDuringTheWalkTakeEffectNextPass) {
  AnimationEngineScope scope;
  Log log;
  LoggedAnim a(log, "a"), b(log, "b"), c(log, "c");
  a.StartAnimation();
  b.StartAnimation();
  scope.animations().Update(0);
  // a stops b (later in the list) and starts c during its step.
  a.AddOnFrameListener([&] {
    b.StopAnimation();
    c.StartAnimation();
  });
  log.clear();
  // The stop events of b appear inside a's frame, before b's own last step, because stopping takes
  // effect at once while the list stays as it was until the next pass.
  scope.animations().Update(5);
  // b still gets its frame and step in this walk; c is first stepped next pass.
  EXPECT_EQ(log, (Log{"a:frame", "b:stop-hook", "b:stop-listener", "c:start-hook", "c:start-listener", "a:run5",
                      "b:frame", "b:run5"}));
  log.clear();
  scope.animations().Update(5);
  EXPECT_EQ(log, (Log{"a:frame", "a:run5", "c:frame", "c:run5"}));
}

TEST(AnimationEngineTest, AnimationFreedDuringTheWalkIsSkipped) {
  AnimationEngineScope scope;
  Log log;
  LoggedAnim a(log, "a");
  auto* b = new LoggedAnim(log, "b");
  a.StartAnimation();
  b->StartAnimation();
  scope.animations().Update(0);
  a.AddOnFrameListener([&] {
    // Unlike a stopped animation, which still gets its step in this walk, a freed one must not be
    // touched again: the log shows its stop events but no frame or step.
    delete b;
    b = nullptr;
  });
  log.clear();
  scope.animations().Update(5);
  EXPECT_EQ(log, (Log{"a:frame", "b:stop-hook", "b:stop-listener", "a:run5"}));
  EXPECT_EQ(scope.animations().Animations(), (std::vector<TBaseAnimation*>{&a}));
}

TEST(AnimationEngineTest, RunStepsOneKindButAppliesEveryRequest) {
  AnimationEngineScope scope;
  Log log;
  LoggedAnim fade(log, "fade", -1, EFadeSoundAnim), other(log, "other");
  fade.StartAnimation();
  other.StartAnimation();
  log.clear();
  // Both starts were still queued. The pass adds both to the list but steps the one whose kind
  // matches.
  scope.animations().Run(EFadeSoundAnim, 16);
  EXPECT_EQ(log, (Log{"fade:frame", "fade:run16"}));
  EXPECT_EQ(scope.animations().Animations().size(), 2u);
  EXPECT_EQ(scope.animations().GetAnimations(EFadeSoundAnim), (std::vector<TBaseAnimation*>{&fade}));
  EXPECT_TRUE(scope.animations().GetAnimations(EAlphaAnim).empty());
}

TEST(AnimationEngineTest, PrepDestroyDrainsAnimationsStartedByStopListeners) {
  AnimationEngineScope scope;
  Log log;
  LoggedAnim a(log, "a"), b(log, "b");
  // Stopping a during the shut-down starts b, so a single round of stops is not enough; it has to
  // go on until the list and the queue are both empty.
  a.AddOnStopAnimationListener([&b] { b.StartAnimation(); });
  a.StartAnimation();
  scope.animations().Update(0);
  scope.animations().PrepDestroy();
  EXPECT_FALSE(a.IsRunning());
  EXPECT_FALSE(b.IsRunning());
  EXPECT_TRUE(scope.animations().Animations().empty());
  EXPECT_EQ(scope.animations().QueuedCount(), 0u);
}

TEST(AnimationEngineTest, PrepDestroyGivesAQueuedStartItsOneStepBeforeStoppingIt) {
  AnimationEngineScope scope;
  Log log;
  LoggedAnim running(log, "r"), queued(log, "q");
  running.StartAnimation();
  scope.animations().Update(0);
  queued.StartAnimation();  // only queued when the shut-down begins
  log.clear();
  scope.animations().PrepDestroy();
  // The running one is stopped first; the queued one enters at the next update, is
  // stepped there with the running one's removal applied, and is stopped the round after.
  EXPECT_EQ(log, (Log{"r:stop-hook", "r:stop-listener", "q:frame", "q:run0", "q:stop-hook", "q:stop-listener"}));
  // This one step comes from the update before the shut-down began.
  EXPECT_EQ(running.steps, 1);
  EXPECT_EQ(queued.steps, 1);
  EXPECT_TRUE(scope.animations().Animations().empty());
  EXPECT_EQ(scope.animations().QueuedCount(), 0u);
}

TEST(AnimationEngineTest, PrepDestroyLeavesAnAnimationFreedSinceTheLastPassAlone) {
  AnimationEngineScope scope;
  Log log;
  LoggedAnim kept(log, "k");
  auto* freed = new LoggedAnim(log, "f");
  freed->StartAnimation();
  kept.StartAnimation();
  scope.animations().Update(0);
  delete freed;  // its removal is queued; its entry in the running list is stale
  log.clear();
  scope.animations().PrepDestroy();  // the sanitizer build catches a touch of the freed one
  // The stop events of the freed animation were logged by its destructor and cleared above, so
  // none may show up a second time.
  EXPECT_EQ(log, (Log{"k:stop-hook", "k:stop-listener"}));
  EXPECT_TRUE(scope.animations().Animations().empty());
}

TEST(AnimationBaseTest, DestroyingARunningAnimationStopsItBeforeFreeingListeners) {
  AnimationEngineScope scope;
  Log log;
  // Uses the base class directly, so it is the base destructor that must stop the animation while
  // the listener still exists.
  auto* a = new TBaseAnimation(EDelayAnim);
  a->AddOnStopAnimationListener([&log] { log.push_back("stopped"); });
  a->StartAnimation();
  scope.animations().Update(0);
  delete a;
  EXPECT_EQ(log, (Log{"stopped"}));
  // The running list may still hold the freed address; this pass has to drop it without using it.
  scope.animations().Update(0);
  EXPECT_TRUE(scope.animations().Animations().empty());
}

TEST(AnimationBaseTest, ListenersSurviveWhenNotDisposedAndCloneCopiesThem) {
  AnimationEngineScope scope;
  int runs = 0;
  TBaseAnimationListener kept([&runs] { ++runs; });
  auto* a = new TBaseAnimation(EDelayAnim);
  // The listener lives on the stack, so the animation must not free it when it is destroyed.
  a->SetDisposeListenersOnDestroy(false);
  a->AddOnStartAnimationListener(&kept);
  // The clone takes over the listeners and the dispose flag, but not a running state.
  std::unique_ptr<TBaseAnimation> copy(a->Clone());
  delete a;
  kept.Run();  // still alive
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(copy->DisposeListenersOnDestroy());
  EXPECT_FALSE(copy->IsRunning());
  EXPECT_EQ(copy->AnimationType(), EDelayAnim);
  // The copy owns a clone: freeing it must not touch `kept`, but its run calls back.
  copy->SetDisposeListenersOnDestroy(true);
  copy->StartAnimation();
  // The first run was the direct call and the second came from starting the copy, through its own
  // listener.
  EXPECT_EQ(runs, 2);
}

}  // namespace
