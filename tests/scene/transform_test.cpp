/*
 * Checks a transform on its own, with no node or engine around it. Angles enter through a setter
 * that wraps them and colours through setters that clamp them, while the public fields bypass
 * both, so the tests write by one route and read by the other. Cloning and direction-to-angle
 * conversion are checked on the same state.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "scene/transform.h"

// The upper bound is excluded, so 180 becomes -180. Whole turns are removed first: 1e9 leaves 280
// after 2777777 turns, and 280 - 360 = -80.
TEST(TransformTest, SetRotationWrapsIntoHalfOpenRange) {
  struct Case {
    float in;
    float out;
  } cases[] = {{360, 0},      {180, -180},  {-180, -180}, {179.9f, 179.9f}, {-540, -180}, {540, -180},
               {725.5f, 5.5f}, {-370.25f, -10.25f}, {-190.5f, 169.5f}, {90, 90}, {-0.0f, 0}, {1e9f, -80}};
  for (const Case& c : cases) {
    TTransform t;
    t.SetRotation(c.in);
    EXPECT_FLOAT_EQ(t.Rotation(), c.out) << "in " << c.in;
    EXPECT_GE(t.Rotation(), -180.0f);
    EXPECT_LT(t.Rotation(), 180.0f);
  }
}

TEST(TransformTest, NaNAndInfinityLeaveRotationUnchanged) {
  TTransform t;
  t.SetRotation(45);
  t.SetRotation(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(t.Rotation(), 45);
  // Infinity has no remainder by 360, so like NaN it is ignored and the 45 stays.
  t.SetRotation(std::numeric_limits<float>::infinity());
  EXPECT_FLOAT_EQ(t.Rotation(), 45);
}

TEST(TransformTest, TintClampsAndKeepsRedBlueGreenOrder) {
  TTransform t;
  t.SetRed(1.5f);
  EXPECT_FLOAT_EQ(t.Red(), 1);
  t.SetRed(-0.2f);
  EXPECT_FLOAT_EQ(t.Red(), 0);
  t.SetGreen(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(t.Green(), 0);
  t.SetRGBByte(255, 128, 0);
  EXPECT_FLOAT_EQ(t.m_Red, 1);
  EXPECT_FLOAT_EQ(t.m_Green, 128 / 255.0f);
  EXPECT_FLOAT_EQ(t.m_Blue, 0);
  // The full constructor takes its colour in the stored order red, blue, green.
  TTransform full(TVec3(1, 2, 0), TVec3(), TVec3(), 0, TVec3(1, 1, 1), TVec3(), 0.1f, 0.2f, 0.3f, 0.5f, false,
                  false, 1, true);
  EXPECT_FLOAT_EQ(full.m_Red, 0.1f);
  EXPECT_FLOAT_EQ(full.m_Blue, 0.2f);
  EXPECT_FLOAT_EQ(full.m_Green, 0.3f);
}

TEST(TransformTest, VisibilityFlags) {
  TTransform t;
  t.SetVisible(false);
  EXPECT_FALSE(t.Visible());
  EXPECT_FALSE(t.Active());
  t.SetVisible(true);
  // Writing the field hides the transform without deactivating it, whereas SetVisible changes
  // both.
  t.m_Visible = false;  // the property alone
  EXPECT_TRUE(t.Active());
}

TEST(TransformTest, VectorPropertiesHandOutTheOwnedVector) {
  TTransform t;
  t.Position().m_X = 12;
  t.Scale().Scale(2);
  EXPECT_FLOAT_EQ(t.m_Position.m_X, 12);
  EXPECT_FLOAT_EQ(t.m_Scale.m_Y, 2);
}

TEST(TransformTest, CloneIsDeep) {
  TTransform t(TVec3(5, 6, 0));
  t.SetRotation(30);
  t.m_RotationBeforeShear = 12;
  // Set directly, apart from the rotation of 30, so the clone has to copy the matrix itself.
  t.m_RotationMatrix.Rotate(45);
  t.m_FlipY = true;
  t.m_Lightness = 0.25f;
  TTransform* c = t.Clone();
  EXPECT_FLOAT_EQ(c->Rotation(), 30);
  EXPECT_FLOAT_EQ(c->m_RotationBeforeShear, 12);
  EXPECT_TRUE(c->m_FlipY);
  EXPECT_FLOAT_EQ(c->m_Lightness, 0.25f);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(c->m_RotationMatrix.m_Matrix[i], t.m_RotationMatrix.m_Matrix[i]);
  c->Position().m_X = 99;
  EXPECT_FLOAT_EQ(t.Position().m_X, 5);
  // Clone hands ownership to the caller.
  delete c;
}

// Up, which is negative y, is 0 and angles grow clockwise, so (1, 1) gives 135.
TEST(TransformTest, AlignAngle) {
  struct Case {
    TVec3 dir;
    float angle;
  } cases[] = {{TVec3(0, -1, 0), 0}, {TVec3(1, 0, 0), 90}, {TVec3(0, 1, 0), 180}, {TVec3(-1, 0, 0), -90},
               {TVec3(1, 1, 0), 135}};
  for (const Case& c : cases) EXPECT_NEAR(AlignAngle(c.dir), c.angle, 1e-4) << c.dir.ToString();
  TTransform t;
  t.Align(TVec3(0, 1, 0));
  // AlignAngle yields 180 here, but storing it wraps to -180.
  EXPECT_FLOAT_EQ(t.Rotation(), -180);
}
