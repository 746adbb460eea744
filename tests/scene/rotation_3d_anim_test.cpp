// The continuous 3-D rotation: how far it turns, when its timer ends it, and its copies.
#include "scene/animation/rotation_3d_anim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/file_io.h"
#include "platform/os/content_path.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/transform.h"
#include "test_support.h"

namespace {

// Where the node's rotation matrix takes the x axis.
TVec3 XAxis(TBaseSceneNode& node) { return node.Transform()->RotationMatrix().Transform(1, 0, 0); }

TEST(Rotation3DAnim, TurnsAtItsRateAboutTheAxis) {
  TBaseSceneNode node;
  TRotation3DAnim spin(&node, TVec3(0, 0, 1), 90, false, 0);
  EXPECT_EQ(spin.AnimationType(), ERotation3DAnim);
  EXPECT_EQ(spin.GetSceneNode(), &node);
  // 500 ms at 90 degrees a second, then another 500: a quarter turn about z in all.
  EXPECT_FALSE(spin.Run(500));
  const TVec3 half = XAxis(node);
  EXPECT_NEAR(half.m_X, 0.70710678f, 1e-5);
  EXPECT_NEAR(std::fabs(half.m_Y), 0.70710678f, 1e-5);
  EXPECT_NEAR(half.m_Z, 0, 1e-6);
  EXPECT_FALSE(spin.Run(500));
  const TVec3 quarter = XAxis(node);
  EXPECT_NEAR(quarter.m_X, 0, 1e-5);
  EXPECT_NEAR(std::fabs(quarter.m_Y), 1, 1e-5);
  // Without the timer it never ends by itself.
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(spin.Run(1000));

  // Without a node it only counts time.
  TRotation3DAnim idle(nullptr, TVec3(0, 1, 0), 90, true, 100);
  EXPECT_TRUE(idle.Run(100));
}

TEST(Rotation3DAnim, ATimedRotationEndsWhenItsDurationHasRunOut) {
  TBaseSceneNode node;
  TRotation3DAnim spin(&node, TVec3(0, 1, 0), 45, true, 1000);
  EXPECT_FLOAT_EQ(spin.m_TimeLeft, 1000);
  const float steps[] = {300, 300, 300};
  for (float dt : steps) EXPECT_FALSE(spin.Run(dt));
  EXPECT_TRUE(spin.Run(100));  // 1000 ms in all
  EXPECT_LE(spin.m_TimeLeft, 0);
  // Starting again gives it the whole duration back.
  spin.OnStartAnimation();
  EXPECT_FLOAT_EQ(spin.m_TimeLeft, 1000);
  EXPECT_FALSE(spin.Run(999));
  EXPECT_TRUE(spin.Run(1));
}

TEST(Rotation3DAnim, CloneCopiesEverySettingAndTheTarget) {
  TBaseSceneNode node;
  TRotation3DAnim spin(&node, TVec3(1, 2, 3), 33, true, 750);
  spin.Run(250);
  std::unique_ptr<TBaseAnimation> copy(spin.Clone());
  auto* clone = dynamic_cast<TRotation3DAnim*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->AnimationType(), ERotation3DAnim);
  EXPECT_TRUE(clone->m_RotationAxis.Equals(1, 2, 3, 1e-7f));
  EXPECT_FLOAT_EQ(clone->m_DegreesPerSec, 33);
  EXPECT_TRUE(clone->m_UseTimer);
  EXPECT_FLOAT_EQ(clone->m_Duration, 750);
  EXPECT_FLOAT_EQ(clone->m_TimeLeft, 500);
  EXPECT_EQ(clone->GetSceneNode(), &node);
  EXPECT_FALSE(clone->IsRunning());
  // The copy turns the node like the original.
  const TVec3 before = XAxis(node);
  clone->Run(1000);
  EXPECT_FALSE(XAxis(node).Equals(before, 1e-3f));
}

TEST(Rotation3DAnim, StoresOnlyTheCommonHead) {
  TempDir dir;
  SetContentRoot(dir.path());
  TRotation3DAnim spin(nullptr, TVec3(0, 1, 0), 10, true, 100);
  spin.SetDisposeListenersOnDestroy(false);
  int32_t handle = -1, size = 0, position = 0;
  OpenFichier("spin.bin", handle, size);
  EncodeAnim(spin, handle, position);
  CloseFichier(handle);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(ReadWholeFile(dir / "spin.bin"), std::string("\x35\x00", 2));
  SetContentRoot("");
}

}  // namespace
