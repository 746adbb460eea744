/*
 * Pins down the storage order and the conventions of TMatrix with numbers that can be worked out
 * by hand. Points are row vectors: the translation sits in entries 12 to 14, and in a chain of
 * calls the leftmost step acts on the point first. Most tests build a matrix through a factory or
 * a chained call, then compare its sixteen entries or send a point through it. The cases also fix
 * less obvious behaviour, such as axes and up vectors that keep their length.
 */
#include "platform/matrices.h"

#include <gtest/gtest.h>

#include "platform/vectors.h"

namespace {

// Entries are listed row by row in GetIndex order. An eps of 0 asks for exact equality.
void ExpectMatrix(const TMatrix& m, const float (&e)[16], float eps = 1e-6f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.GetIndex(i), e[i], eps) << "entry " << i;
}

TEST(MatricesTest, ConstructorsAndOrder) {
  ExpectMatrix(TMatrix(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  ExpectMatrix(TMatrix::CreateTranslationMatrix(3, 4, 5),
               {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1});
  ExpectMatrix(TMatrix::CreateRotationMatrix(90), {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  ExpectMatrix(TMatrix::CreateScaleMatrix(TVec3(2, 3, 4)),
               {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1});
  // The x factor 0.5 lands in entry 4 (y adds to x) and the y factor 0.25 in entry 1 (x adds to
  // y); the z factor 9 has no effect.
  ExpectMatrix(TMatrix::CreateShearMatrix(TVec3(0.5f, 0.25f, 9)),
               {1, 0.25f, 0, 0, 0.5f, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  // Reflection across the line y = x swaps x and y.
  ExpectMatrix(TMatrix::CreateReflectionMatrix(1, 1),
               {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});

  // Translate then rotate: the point moves first, then turns about the origin.
  TMatrix m;
  // (1, 0, 0) moves to (11, 0, 0), and the quarter turn takes that to (0, 11, 0).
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
  // x becomes 2 + 0.5 * 4 = 4.
  const TVec3 s = shear.Transform(2, 4, 0);
  EXPECT_FLOAT_EQ(s.X(), 4);
  EXPECT_FLOAT_EQ(s.Y(), 4);
  // The factor reaches the corner entry as well, so w is doubled along with the translation.
  TMatrix times = TMatrix::CreateTranslationMatrix(1, 2, 3).Multiply(2.0f);
  EXPECT_FLOAT_EQ(times.GetIndex(14), 6);
  EXPECT_FLOAT_EQ(times.GetIndex(15), 2);
}

TEST(MatricesTest, TransformSingleTwoDPointsLieAtDepthOne) {
  TMatrix m;
  m.SetIndex(8, 5);  // z contributes to x
  float x = 1, y = 2;
  // With z taken as 1, x becomes 1 + 5 * 1 = 6. The three-argument form below uses its own z of 0,
  // so x stays 1.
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
  // A determinant of zero has no inverse; the matrix is left as it was, without a division by
  // zero.
  z2.Invert();
  ExpectMatrix(z2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0);

  TMatrix t = TMatrix::CreateTranslationMatrix(3, 4, 0);
  t.Invert();
  ExpectMatrix(t, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -3, -4, 0, 1});

  TMatrix m = TMatrix::CreateScaleMatrix(2, 3, 4);
  m.Rotate(30).Translate(5, -6, 7);
  // The scale alone gives 2 * 3 * 4 = 24; turning and moving do not change a determinant.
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
  // At angle 0 the factor t = 1 - cos is 0, so the axis length drops out.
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
  // Half of 90 degrees has tangent 1, which gives entry 5 = 1 and entry 0 = 1 / 2 for the aspect.
  // Depth uses 101 / (101 - 1) = 1.01.
  const TMatrix p = TMatrix::CreatePerspectiveFOVLH(90, 2, 1, 101);
  ExpectMatrix(p, {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0});
  // Looking down +z from (0, 0, -10) is a plain translation.
  const TMatrix v = TMatrix::CreateLookAtMatrixLH(TVec3(0, 0, -10), TVec3(0, 0, 5), TVec3(0, 1, 0));
  ExpectMatrix(v, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1});
  // Up vectors shorter than 1 are not normalised.
  const TMatrix s = TMatrix::CreateLookAtMatrixLH(TVec3(0, 0, 0), TVec3(0, 0, 1), TVec3(0, 0.5f, 0));
  // The x axis is the cross product of up and forward, so it takes over the length 0.5.
  EXPECT_FLOAT_EQ(s.GetIndex(0), 0.5f);
}

}  // namespace
