#include "platform/matrices.h"

#include <gtest/gtest.h>

#include "platform/camera.h"
#include "platform/math_utils.h"
#include "platform/vectors.h"

namespace {

void ExpectMatrix(const TMatrix& m, const float (&e)[16], float eps = 1e-6f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.GetIndex(i), e[i], eps) << "entry " << i;
}

TEST(MathUtilsTest, Table) {
  EXPECT_FLOAT_EQ(Clamp(15.0f, 0.0f, 10.0f), 10);
  EXPECT_FLOAT_EQ(Clamp(-1.0f, 0.0f, 10.0f), 0);
  EXPECT_FLOAT_EQ(Clamp(5.0f, 0.0f, 10.0f), 5);
  EXPECT_EQ(Clamp(15, 0, 10), 10);
  EXPECT_EQ(Clamp(-15, 0, 10), 0);
  EXPECT_FLOAT_EQ(GetLerp(2, 6, 0.25f), 3);
  EXPECT_FLOAT_EQ(GetLerp(2, 6, 1.5f), 8);
  EXPECT_FALSE(Within(5, 5, 10));
  EXPECT_FALSE(Within(10, 5, 10));
  EXPECT_TRUE(Within(7, 5, 10));
  EXPECT_FALSE(Equals(1.0f, 1.0f, 0.0f));
  EXPECT_TRUE(Equals(1.0f, 1.05f, 0.1f));
  EXPECT_FALSE(Equals(1.0f, 1.5f, 0.5f));
}

TEST(MatricesTest, ConstructorsAndOrder) {
  ExpectMatrix(TMatrix(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  ExpectMatrix(TMatrix::CreateTranslationMatrix(3, 4, 5),
               {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1});
  ExpectMatrix(TMatrix::CreateRotationMatrix(90), {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  ExpectMatrix(TMatrix::CreateScaleMatrix(TVec3(2, 3, 4)),
               {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1});
  ExpectMatrix(TMatrix::CreateShearMatrix(TVec3(0.5f, 0.25f, 9)),
               {1, 0.25f, 0, 0, 0.5f, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  // Reflection across the line y = x swaps x and y.
  ExpectMatrix(TMatrix::CreateReflectionMatrix(1, 1),
               {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});

  // Translate then rotate: the point moves first, then turns about the origin.
  TMatrix m;
  m.Translate(10, 0, 0).Rotate(90);
  TVec3 p(1, 0, 0);
  m.Transform(p);
  EXPECT_NEAR(p.X(), 0, 1e-5);
  EXPECT_NEAR(p.Y(), 11, 1e-5);
  // The other order turns first.
  TMatrix n;
  n.Rotate(90).Translate(10, 0, 0);
  const TVec3 q = n.GetTransform(TVec3(1, 0, 0));
  EXPECT_NEAR(q.X(), 10, 1e-5);
  EXPECT_NEAR(q.Y(), 1, 1e-5);

  TMatrix shear;
  shear.Shear(TVec3(0.5f, 0, 0));
  const TVec3 s = shear.Transform(2, 4, 0);
  EXPECT_FLOAT_EQ(s.X(), 4);
  EXPECT_FLOAT_EQ(s.Y(), 4);
  TMatrix times = TMatrix::CreateTranslationMatrix(1, 2, 3).Multiply(2.0f);
  EXPECT_FLOAT_EQ(times.GetIndex(14), 6);
  EXPECT_FLOAT_EQ(times.GetIndex(15), 2);
}

TEST(MatricesTest, TransformSingleTwoDPointsLieAtDepthOne) {
  TMatrix m;
  m.SetIndex(8, 5);  // z contributes to x
  float x = 1, y = 2;
  m.TransformSingle(x, y);
  EXPECT_FLOAT_EQ(x, 6);
  EXPECT_FLOAT_EQ(y, 2);
  float a = 1, b = 2, c = 0;
  m.TransformSingle(a, b, c);
  EXPECT_FLOAT_EQ(a, 1);
}

TEST(MatricesTest, DeterminantAndInverse) {
  TMatrix zero;
  for (int i = 0; i < 16; ++i) zero.SetIndex(i, 0);
  TMatrix z2 = zero;
  z2.Invert();
  ExpectMatrix(z2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0);

  TMatrix t = TMatrix::CreateTranslationMatrix(3, 4, 0);
  t.Invert();
  ExpectMatrix(t, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -3, -4, 0, 1});

  TMatrix m = TMatrix::CreateScaleMatrix(2, 3, 4);
  m.Rotate(30).Translate(5, -6, 7);
  EXPECT_NEAR(m.GetDeterminant(), 24, 1e-4);
  TMatrix inv = m;
  inv.Invert();
  ExpectMatrix(m.GetMultiply(inv), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1e-5f);

  TMatrix tr = TMatrix::CreateTranslationMatrix(1, 2, 3);
  tr.Transpose();
  EXPECT_FLOAT_EQ(tr.GetIndex(3), 1);
  EXPECT_FLOAT_EQ(tr.GetIndex(7), 2);
  EXPECT_FLOAT_EQ(tr.GetIndex(11), 3);
  EXPECT_FLOAT_EQ(Calc2x2Determinant(1, 2, 3, 4), -2);
  EXPECT_FLOAT_EQ(Calc3x3Determinant(2, 0, 0, 0, 3, 0, 1, 1, 4), 24);
}

TEST(MatricesTest, RotateAroundVector) {
  TMatrix m;
  m.RotateAroundVector(0, 0, 1, 90);  // about z: the same as Rotate
  ExpectMatrix(m, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  TMatrix x;
  x.RotateAroundVector(TVec3(1, 0, 0), 90);
  const TVec3 p = x.Transform(0, 1, 0);
  EXPECT_NEAR(p.Y(), 0, 1e-6);
  EXPECT_NEAR(p.Z(), 1, 1e-6);
  // The axis is not normalised: a longer axis scales along it.
  TMatrix longAxis;
  longAxis.RotateAroundVector(0, 0, 2, 0);
  EXPECT_FLOAT_EQ(longAxis.GetIndex(10), 1);
  TMatrix l2;
  l2.RotateAroundVector(0, 0, 2, 180);
  EXPECT_NEAR(l2.GetIndex(10), 7, 1e-5);  // t * z^2 + c = 2 * 4 - 1
  // Relative: the axis goes through this matrix as a point first.
  TMatrix rel = TMatrix::CreateRotationMatrix(90);
  rel.RotateAroundVectorRelative(1, 0, 0, 90);  // the axis becomes (0, 1, 0)
  TMatrix expected = TMatrix::CreateRotationMatrix(90);
  expected.RotateAroundVector(0, 1, 0, 90);
  ExpectMatrix(rel, expected.m_Matrix, 1e-6f);
}

TEST(MatricesTest, Projections) {
  ExpectMatrix(TMatrix::CreateOrthoOffCenterMatrixLH(0, 1024, 768, 0, 0, 1),
               {2.0f / 1024, 0, 0, 0, 0, -2.0f / 768, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1});
  const TMatrix p = TMatrix::CreatePerspectiveFOVLH(90, 2, 1, 101);
  ExpectMatrix(p, {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0});
  // Looking down +z from (0, 0, -10) is a plain translation.
  const TMatrix v = TMatrix::CreateLookAtMatrixLH(TVec3(0, 0, -10), TVec3(0, 0, 5), TVec3(0, 1, 0));
  ExpectMatrix(v, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1});
  // Up vectors shorter than 1 are not normalised.
  const TMatrix s = TMatrix::CreateLookAtMatrixLH(TVec3(0, 0, 0), TVec3(0, 0, 1), TVec3(0, 0.5f, 0));
  EXPECT_FLOAT_EQ(s.GetIndex(0), 0.5f);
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
