// Frame listeners of visuals: frame changes, the end of the animation (once per pass,
// at both ends of a bounce), start listeners, copies and the node's destroy step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sprite_wrappers.h"
#include "scene/animation/listeners.h"
#include "scene/nodes/scene_node.h"

namespace {

TFrameSprite* Frames(int32_t count) {
  auto* frames = new TFrameSprite(std::string(), true);
  for (int32_t i = 0; i < count; ++i) frames->m_Frames.push_back(new TSpriteWrp(4, 4, false, true, false));
  return frames;
}

}  // namespace

TEST(SceneNodeListeners, EndListenersRunWhenTheLastFrameIsReached) {
  TVisual visual(Frames(4), 100, true, true);
  std::vector<std::string> log;
  visual.AddOnEndFrameListener([&] { log.push_back("end@" + std::to_string(visual.CurrentFrameIndex())); });
  visual.AddOnFrameListener([&] { log.push_back(std::to_string(visual.CurrentFrameIndex())); });
  for (int i = 0; i < 8 * 4; ++i) visual.Update(30);  // eight frame changes
  EXPECT_EQ(log, (std::vector<std::string>{"1", "2", "3", "end@3", "0", "1", "2", "3", "end@3", "0"}));
}

TEST(SceneNodeListeners, BounceRunsTheEndListenersAtBothEnds) {
  TVisual visual(Frames(3), 10, true, true);
  visual.m_Bounce = true;
  std::vector<int32_t> ends;
  visual.AddOnEndFrameListener([&] { ends.push_back(visual.CurrentFrameIndex()); });
  for (int i = 0; i < 6; ++i) visual.Update(10);
  EXPECT_EQ(ends, (std::vector<int32_t>{2, 0, 2}));
}

TEST(SceneNodeListeners, StartCopyAndDestroy) {
  auto* visual = new TVisual(Frames(2), 10, true, false);
  int frames = 0, ends = 0;
  visual->AddOnFrameListener([&] { ++frames; });
  visual->AddOnEndFrameListener([&] { ++ends; });
  // A copy has listeners of its own that run the same reactions.
  std::unique_ptr<TVisual> copy(visual->Clone());
  ASSERT_NE(copy->m_OnFrameListeners, nullptr);
  EXPECT_NE((*copy->m_OnFrameListeners)[0], (*visual->m_OnFrameListeners)[0]);
  EXPECT_EQ(copy->m_OnStartFrameListeners, nullptr);
  copy->StartVisual();
  copy->Update(10);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(ends, 1);
  // The node's destroy step runs the current visual's end listeners.
  TSceneNode node("v", visual, false);
  node.PrepDestroy();
  EXPECT_EQ(ends, 2);
}
