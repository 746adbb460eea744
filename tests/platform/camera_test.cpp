#include "platform/camera.h"

#include <gtest/gtest.h>

namespace {

void ExpectMatrix(const TMatrix& m, const float (&e)[16], float eps = 1e-6f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.GetIndex(i), e[i], eps) << "entry " << i;
}

TEST(CameraTest, DefaultCameraProjectsTheTargetToTheScreenCentre) {
  const TCamera cam(nullptr, nullptr, nullptr, 45, 4.0f / 3.0f, 1, 5000);
  EXPECT_EQ(cam.m_Position.ToString(), "(0.000,0.000,-200.000)");
  EXPECT_EQ(cam.m_LookAtPos.ToString(), "(0.000,0.000,2.000)");
  EXPECT_EQ(cam.m_adjustedLookAtDirection.ToString(), "(0.000,0.000,1.000)");
  EXPECT_EQ(cam.GetNumLights(), 0);
  EXPECT_TRUE(cam.m_UpdateViewProjectionMatrix);
  EXPECT_FLOAT_EQ(cam.m_followDist, 1);

  TVec3 target(0, 0, 2);
  cam.ProjectPoint(target);
  EXPECT_NEAR(target.X(), 512, 1e-3);
  EXPECT_NEAR(target.Y(), 384, 1e-3);

  // A point one corrective-scale unit right of and above the target, at its depth,
  // lands one design unit right and one up (screen y points down).
  const float unit = cam.GetCorrectiveScale(202);
  TVec3 off(unit, unit, 2);
  cam.ProjectPoint(off);
  EXPECT_NEAR(off.X(), 513, 1e-3);
  EXPECT_NEAR(off.Y(), 383, 1e-3);

  // The stored inverses undo view and projection.
  ExpectMatrix(cam.m_ViewMatrix.GetMultiply(cam.m_ViewInvertMatrix),
               {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1e-4f);
  ExpectMatrix(cam.m_ViewProjectionMatrix, cam.m_ViewMatrix.GetMultiply(cam.m_ProjectionMatrix).m_Matrix);
}

TEST(CameraTest, GivenVectorsAreUsed) {
  const TVec3 pos(0, 0, -50);
  const TVec3 dir(0, 0, 10);
  const TCamera cam(&pos, &dir, nullptr, 90, 1, 1, 100);
  EXPECT_EQ(cam.m_LookAtPos.ToString(), "(0.000,0.000,20.000)");
  EXPECT_FLOAT_EQ(cam.GetCorrectiveScale(384), 1.0f);  // tan 45 = 1: 2 * 384 / 768
  TVec3 p(0, 0, 0);
  cam.ProjectPoint(p);
  EXPECT_NEAR(p.X(), 512, 1e-3);
}

}  // namespace
