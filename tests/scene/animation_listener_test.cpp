#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scene/animation/base_animation.h"
#include "scene/animation/listeners.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/transform.h"

namespace {

// A listener that notes its runs and counts its frees.
struct CountingListener : TBaseAnimationListener {
  CountingListener(std::vector<std::string>& log, std::string name, int* freed)
      : log_(log), name_(std::move(name)), freed_(freed) {}
  ~CountingListener() override {
    if (freed_ != nullptr) ++*freed_;
  }
  void Run() override { log_.push_back(name_); }
  std::unique_ptr<TBaseAnimationListener> Clone() const override {
    return std::make_unique<CountingListener>(log_, name_ + "'", freed_);
  }
  std::vector<std::string>& log_;
  std::string name_;
  int* freed_;
};

TEST(AnimationListenerTest, RunsInRegistrationOrderWithNamesWithoutCase) {
  std::vector<std::string> log;
  TListenerManager table(true);
  auto* a = new CountingListener(log, "a", nullptr);
  auto* b = new CountingListener(log, "b", nullptr);
  table.AddListener("BaseAnimationOnStop", a);
  table.AddListener("baseanimationonstop", b);
  table.AddListener("BASEANIMATIONONSTOP", [&log] { log.push_back("c"); });
  table.AddListener("BaseAnimationOnStop", a);  // the same object twice runs twice
  EXPECT_EQ(table.GetNumListeners("BaseAnimationONSTOP"), 4);
  table.ExecuteEvent("BaseAnimationOnStop");
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "a"}));
  EXPECT_EQ(table.GetEvent("other"), nullptr);
  EXPECT_EQ(table.GetNumListeners("other"), 0);
  table.ExecuteEvent("other");  // nothing registered: nothing happens
  table.ClearListeners("other", true);
  // A clear without dispose leaves a and b to the test, which frees them (a once,
  // though it was registered twice); the callback's wrapper goes with the table.
  table.ClearListeners("BaseAnimationOnStop", false);
  EXPECT_EQ(table.GetNumListeners("BaseAnimationOnStop"), 0);
  delete a;
  delete b;
}

// The wrapper around a callback is built by the table and reachable by nobody else, so
// the table frees it whenever it drops it, with or without dispose, once.
TEST(AnimationListenerTest, CallbackWrappersAreFreedByTheTableEvenWithoutDispose) {
  std::vector<std::string> log;
  int freed = 0;
  // The callback holds a token: the wrapper is gone when the token has one owner left.
  auto token = std::make_shared<int>(0);
  const auto wrapped = [&token] { return token.use_count() > 1; };

  // A clear without dispose frees the wrapper but not the caller's listener.
  CountingListener kept(log, "kept", &freed);
  TListenerManager table(true);
  table.AddListener("E", [token] {});
  table.AddListener("E", &kept);
  EXPECT_TRUE(wrapped());
  table.ClearListeners("E", false);
  EXPECT_FALSE(wrapped());
  EXPECT_EQ(freed, 0);

  // A table without dispose frees its wrappers, and only them, when it goes.
  {
    TListenerManager keeping(false);
    keeping.AddListener("E", [token] {});
    // Its clone owns the clone of the wrapper in the same way.
    std::unique_ptr<TListenerManager> copy(keeping.Clone());
    EXPECT_EQ(token.use_count(), 3);
    copy.reset();
    EXPECT_EQ(token.use_count(), 2);
    keeping.AddListener("F", &kept);
  }
  EXPECT_FALSE(wrapped());
  EXPECT_EQ(freed, 0);

  // With dispose the wrapper is freed once, like every other listener.
  table.AddListener("E", [token] {});
  table.ClearListeners("E", true);
  EXPECT_FALSE(wrapped());
  table.AddListener("E", [token] {});
  table.DisposeListeners(false);
  EXPECT_FALSE(wrapped());

  // A wrapper that clears its own event without dispose stays alive to the end of its
  // run, and the wrapper after it does not run.
  table.AddListener("E", [&, token] {
    table.ClearListeners("E", false);
    log.push_back(*token == 0 ? "cleared" : "?");  // the capture is still alive here
  });
  table.AddListener("E", [&log, token] { log.push_back("later"); });
  table.ExecuteEvent("E");
  EXPECT_EQ(log, (std::vector<std::string>{"cleared"}));
  EXPECT_FALSE(wrapped());
}

TEST(AnimationListenerTest, ListenerAddedDuringDeliveryRunsFromTheNextOne) {
  std::vector<std::string> log;
  TListenerManager table(true);
  table.AddListener("E", [&] {
    log.push_back("first");
    table.AddListener("E", [&log] { log.push_back("added"); });
  });
  table.ExecuteEvent("E");
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  log.clear();
  table.ExecuteEvent("E");
  EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));
}

TEST(AnimationListenerTest, ClearingTheDeliveredEventFromAListenerIsSafe) {
  std::vector<std::string> log;
  int freed = 0;
  auto* table = new TListenerManager(true);
  table->AddListener("E", [&] {
    log.push_back("clearer");
    table->ClearListeners("E", true);  // frees itself and the one after it
  });
  table->AddListener("E", new CountingListener(log, "later", &freed));
  table->ExecuteEvent("E");
  EXPECT_EQ(log, (std::vector<std::string>{"clearer"}));
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(table->GetNumListeners("E"), 0);

  // A listener that frees the whole table during the delivery.
  log.clear();
  table->AddListener("E", [&] {
    log.push_back("killer");
    delete table;
    table = nullptr;
  });
  table->AddListener("E", new CountingListener(log, "after", &freed));
  table->ExecuteEvent("E");
  EXPECT_EQ(log, (std::vector<std::string>{"killer"}));
  EXPECT_EQ(freed, 2);
}

TEST(AnimationListenerTest, CloneCopiesEveryEventAndStaysIndependent) {
  std::vector<std::string> log;
  int freed = 0;
  auto* source = new TListenerManager(true);
  source->AddListener("Start", new CountingListener(log, "s", &freed));
  source->AddListener("Stop", new CountingListener(log, "x", &freed));
  source->AddListener("Stop", new CountingListener(log, "y", &freed));
  TListenerManager* copy = source->Clone().release();
  EXPECT_TRUE(copy->m_disposeListeners);
  copy->ExecuteEvent("stop");
  copy->ExecuteEvent("start");
  EXPECT_EQ(log, (std::vector<std::string>{"x'", "y'", "s'"}));
  delete copy;
  EXPECT_EQ(freed, 3);
  log.clear();
  source->ExecuteEvent("Stop");
  EXPECT_EQ(log, (std::vector<std::string>{"x", "y"}));
  delete source;
  EXPECT_EQ(freed, 6);
}

// An object registered more than once is freed once by a disposing table, whether the
// registrations share an event or not, and stays alive while one registration is left.
TEST(AnimationListenerTest, ListenerRegisteredTwiceIsFreedOnce) {
  std::vector<std::string> log;
  struct Case {
    const char* what;
    std::vector<std::string> events;  // where the one object is registered, in order
    const char* cleared;              // an event cleared with dispose first, or none
    int freedAfterClear;
  };
  const Case cases[] = {
      {"twice on one event, cleared", {"E", "E"}, "E", 1},
      {"twice on one event, table freed", {"E", "E"}, nullptr, 0},
      {"on two events, table freed", {"E", "F"}, nullptr, 0},
      {"on two events, one cleared", {"E", "F"}, "E", 0},
      {"three times on two events, one cleared", {"E", "F", "E"}, "F", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int freed = 0;
    {
      TListenerManager table(true);
      auto* shared = new CountingListener(log, "s", &freed);
      for (const std::string& event : c.events) table.AddListener(event, shared);
      if (c.cleared != nullptr) {
        table.ClearListeners(c.cleared, true);
        EXPECT_EQ(freed, c.freedAfterClear);
        // A registration that is left still runs its listener.
        if (freed == 0) {
          log.clear();
          table.ExecuteEvent(c.cleared == std::string("E") ? "F" : "E");
          EXPECT_FALSE(log.empty());
        }
      }
    }
    EXPECT_EQ(freed, 1);
  }

  // A disposing clear during a delivery of the same event frees the object once, after it.
  int freed = 0;
  {
    TListenerManager table(true);
    auto* shared = new CountingListener(log, "s", &freed);
    table.AddListener("E", [&table] { table.ClearListeners("E", true); });
    table.AddListener("E", shared);
    table.AddListener("E", shared);
    table.ExecuteEvent("E");
    EXPECT_EQ(freed, 1);
  }
  EXPECT_EQ(freed, 1);

  // Animations dispose their listeners by default.
  freed = 0;
  {
    TBaseAnimation animation(EDelayAnim);
    auto* shared = new CountingListener(log, "s", &freed);
    animation.AddOnStartAnimationListener(shared);
    animation.AddOnStopAnimationListener(shared);
    animation.AddOnStopAnimationListener(shared);
  }
  EXPECT_EQ(freed, 1);
}

TEST(AnimationListenerTest, TableWithoutDisposeLeavesListenersAlive) {
  std::vector<std::string> log;
  int freed = 0;
  CountingListener kept(log, "kept", &freed);
  {
    TListenerManager table(false);
    table.AddListener("E", &kept);
  }
  EXPECT_EQ(freed, 0);
  TListenerManager table(true);
  table.AddListener("E", &kept);
  table.ClearListeners("E", false);
  EXPECT_EQ(freed, 0);
}

TEST(AnimationListenerTest, TriggerListenerRunsOncePerTrigger) {
  int runs = 0;
  TTriggerListenerListener trigger(true, [&runs] { ++runs; }, true);
  trigger.Run();
  trigger.Run();
  EXPECT_EQ(runs, 1);
  trigger.m_TriggerListener = true;
  std::unique_ptr<TBaseAnimationListener> clone(trigger.Clone());
  trigger.Run();
  EXPECT_EQ(runs, 2);
  clone->Run();  // the clone has its own inner listener and trigger
  EXPECT_EQ(runs, 3);

  TTriggerListenerListener keeps(true, [&runs] { ++runs; }, false);
  keeps.Run();
  keeps.Run();
  EXPECT_EQ(runs, 5);
}

TEST(AnimationListenerTest, NodeListenersChangeTheNode) {
  TBaseSceneNode node;
  THideSceneNodeListener(&node).Run();
  EXPECT_FALSE(node.Transform()->m_Visible);
  EXPECT_FALSE(node.Transform()->m_Active);
  TShowSceneNodeListener(&node).Run();
  EXPECT_TRUE(node.Transform()->m_Visible);
  EXPECT_TRUE(node.Transform()->m_Active);

  TFlipNodeListener flip(&node, true, true);
  flip.Run();
  EXPECT_TRUE(node.Transform()->m_FlipX);
  EXPECT_TRUE(node.Transform()->m_FlipY);
  flip.Run();
  EXPECT_FALSE(node.Transform()->m_FlipX);
  EXPECT_FALSE(node.Transform()->m_FlipY);
  TFlipNodeListener(&node, false, true).Run();
  EXPECT_FALSE(node.Transform()->m_FlipX);
  EXPECT_TRUE(node.Transform()->m_FlipY);

  TToggleMouseEventListener(&node, true).Run();
  EXPECT_TRUE(node.m_IsExecutingMouseEvents);
  std::unique_ptr<TBaseAnimationListener> off(TToggleMouseEventListener(&node, false).Clone());
  off->Run();
  EXPECT_FALSE(node.m_IsExecutingMouseEvents);
}

}  // namespace
