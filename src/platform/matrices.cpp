/*
 * Builds, combines and inverts 4 x 4 transforms, summing products in double before narrowing them
 * to float. The Create functions fill in a fresh matrix, and members such as Translate, Rotate and
 * Scale pass such a matrix to Multiply, so chained calls act on a point in the order written. The
 * Transform functions carry points through the entries, and Invert works through the determinant,
 * the cofactors and a transposition.
 */
#include "platform/matrices.h"

#include <cmath>
#include <cstring>

#include "platform/vectors.h"

TMatrix TmpMatrix1;
TMatrix TmpMatrix2;
TMatrix TmpMatrix3;

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

double Radians(float degrees) { return static_cast<double>(kPi * degrees / 180.0L); }
float F(double v) { return static_cast<float>(v); }

}  // namespace

TMatrix::TMatrix() { MakeIdentityMatrix(); }

TMatrix& TMatrix::MakeIdentityMatrix() {
  std::memset(m_Matrix, 0, sizeof m_Matrix);
  m_Matrix[0] = m_Matrix[5] = m_Matrix[10] = m_Matrix[15] = 1;
  return *this;
}

TMatrix TMatrix::CreateTranslationMatrix(const TVec3& v) {
  return CreateTranslationMatrix(v.m_X, v.m_Y, v.m_Z);
}

TMatrix TMatrix::CreateTranslationMatrix(float x, float y, float z) {
  TMatrix m;
  m.m_Matrix[12] = x;
  m.m_Matrix[13] = y;
  m.m_Matrix[14] = z;
  return m;
}

// At 90 degrees c is about 0 and s is 1, so the point (1, 0) goes to (0, 1). The cosine is a tiny
// non-zero number there, so entries should not be compared with exact zero.
TMatrix TMatrix::CreateRotationMatrix(float angle) {
  const double a = Radians(angle);
  const float c = F(std::cos(a));
  const float s = F(std::sin(a));
  TMatrix m;
  m.m_Matrix[0] = c;
  m.m_Matrix[1] = s;
  m.m_Matrix[4] = -s;
  m.m_Matrix[5] = c;
  return m;
}

TMatrix TMatrix::CreateScaleMatrix(const TVec3& v) { return CreateScaleMatrix(v.m_X, v.m_Y, v.m_Z); }

TMatrix TMatrix::CreateScaleMatrix(float x, float y, float z) {
  TMatrix m;
  m.m_Matrix[0] = x;
  m.m_Matrix[5] = y;
  m.m_Matrix[10] = z;
  return m;
}

// Only the x and y components are used; v.m_Z has no effect.
TMatrix TMatrix::CreateShearMatrix(const TVec3& v) {
  TMatrix m;
  m.m_Matrix[1] = v.m_Y;
  m.m_Matrix[4] = v.m_X;
  return m;
}

TMatrix TMatrix::CreateReflectionMatrix(float a, float b) {
  const double da = a, db = b;
  // Dividing by the squared length means (a, b) need not have length 1, but it must not be (0, 0).
  // For (1, 1), d is 2, entries 0 and 5 become 0 and entries 1 and 4 become 1, which swaps x and
  // y.
  const double d = da * da + db * db;
  TMatrix m;
  m.m_Matrix[0] = F((da * da - db * db) / d);
  m.m_Matrix[1] = F(2 * da * db / d);
  m.m_Matrix[4] = F(2 * da * db / d);
  m.m_Matrix[5] = F((db * db - da * da) / d);
  return m;
}

TMatrix TMatrix::CreateOrthoOffCenterMatrixLH(float l, float r, float b, float t, float zn,
                                              float zf) {
  TMatrix m;
  m.MakeOrthoOffCenterMatrixLH(l, r, b, t, zn, zf);
  return m;
}

TMatrix TMatrix::CreatePerspectiveFOVLH(float fovy, float aspect, float zn, float zf) {
  TMatrix m;
  m.MakePerspectiveFOVLH(fovy, aspect, zn, zf);
  return m;
}

TMatrix TMatrix::CreateLookAtMatrixLH(const TVec3& eye, const TVec3& at, const TVec3& up) {
  TMatrix m;
  m.MakeLookAtMatrixLH(eye, at, up);
  return m;
}

TMatrix& TMatrix::Multiply(const TMatrix& m) {
  // The product is collected apart from m_Matrix because each entry of a row needs the whole old
  // row. This also allows m to be this same object.
  float out[16];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) {
        sum += static_cast<double>(m_Matrix[r * 4 + k]) * m.m_Matrix[k * 4 + c];
      }
      out[r * 4 + c] = F(sum);
    }
  }
  std::memcpy(m_Matrix, out, sizeof out);
  return *this;
}

TMatrix TMatrix::GetMultiply(const TMatrix& m) const { return TMatrix(*this).Multiply(m); }

// Touches all 16 entries, including the fourth column, so this is not a geometric scale. Invert
// uses it to divide by the determinant.
TMatrix& TMatrix::Multiply(float s) {
  for (float& e : m_Matrix) e = F(static_cast<double>(e) * s);
  return *this;
}

// The new step acts after those already held. Rotate(90) then Translate(5, 0, 0) takes (1, 0, 0)
// through (0, 1, 0) to (5, 1, 0); the opposite order ends at (0, 6, 0).
TMatrix& TMatrix::Translate(const TVec3& v) { return Multiply(CreateTranslationMatrix(v)); }
TMatrix& TMatrix::Translate(float x, float y, float z) {
  return Multiply(CreateTranslationMatrix(x, y, z));
}
TMatrix& TMatrix::Rotate(float angle) { return Multiply(CreateRotationMatrix(angle)); }
TMatrix& TMatrix::Scale(const TVec3& v) { return Multiply(CreateScaleMatrix(v)); }
TMatrix& TMatrix::Scale(float x, float y, float z) { return Multiply(CreateScaleMatrix(x, y, z)); }
TMatrix& TMatrix::Shear(const TVec3& v) { return Multiply(CreateShearMatrix(v)); }
TMatrix& TMatrix::Reflect(float a, float b) { return Multiply(CreateReflectionMatrix(a, b)); }

// Fills the upper 3 x 3 block with the axis-angle formula, which gives a pure rotation only for an
// axis of length 1. With the axis (0, 0, 1) it reduces to the entries of CreateRotationMatrix.
TMatrix& TMatrix::RotateAroundVector(float x, float y, float z, float angle) {
  const double a = Radians(angle);
  const double c = std::cos(a);
  const double s = std::sin(a);
  const double t = 1 - c;
  const double dx = x, dy = y, dz = z;
  TMatrix r;
  float* e = r.m_Matrix;
  e[0] = F(t * dx * dx + c);
  e[1] = F(t * dx * dy + s * dz);
  e[2] = F(t * dx * dz - s * dy);
  e[4] = F(t * dx * dy - s * dz);
  e[5] = F(t * dy * dy + c);
  e[6] = F(t * dy * dz + s * dx);
  e[8] = F(t * dx * dz + s * dy);
  e[9] = F(t * dy * dz - s * dx);
  e[10] = F(t * dz * dz + c);
  return Multiply(r);
}

TMatrix& TMatrix::RotateAroundVector(const TVec3& axis, float angle) {
  return RotateAroundVector(axis.m_X, axis.m_Y, axis.m_Z, angle);
}

TMatrix& TMatrix::RotateAroundVectorRelative(float x, float y, float z, float angle) {
  // The axis is worked out before the multiplication below changes this matrix.
  const TVec3 axis = Transform(x, y, z);
  return RotateAroundVector(axis, angle);
}

TMatrix& TMatrix::RotateAroundVectorRelative(const TVec3& axis, float angle) {
  return RotateAroundVectorRelative(axis.m_X, axis.m_Y, axis.m_Z, angle);
}

// Maps l..r and b..t to -1..1 and zn..zf to 0..1; the two ends of each range must differ because
// their difference is a divisor. With l = 0 and r = 800, entry 0 is 0.0025 and entry 12 is -1, so
// x = 400 lands on 0. Passing b = 600 and t = 0 turns y over: 0 goes to 1 and 600 to -1.
TMatrix& TMatrix::MakeOrthoOffCenterMatrixLH(float l, float r, float b, float t, float zn,
                                             float zf) {
  std::memset(m_Matrix, 0, sizeof m_Matrix);
  const double dl = l, dr = r, db = b, dt = t, dn = zn, df = zf;
  m_Matrix[0] = F(2 / (dr - dl));
  m_Matrix[5] = F(2 / (dt - db));
  m_Matrix[10] = F(1 / (df - dn));
  m_Matrix[12] = F((dl + dr) / (dl - dr));
  m_Matrix[13] = F((dt + db) / (db - dt));
  m_Matrix[14] = F(dn / (dn - df));
  m_Matrix[15] = 1;
  return *this;
}

TMatrix& TMatrix::MakePerspectiveFOVLH(float fovy, float aspect, float zn, float zf) {
  std::memset(m_Matrix, 0, sizeof m_Matrix);
  const double y = 1 / std::tan(Radians(fovy) / 2);
  const double dn = zn, df = zf;
  m_Matrix[0] = F(y / aspect);
  m_Matrix[5] = F(y);
  m_Matrix[10] = F(df / (df - dn));
  // Copies z into w, so the later division by w shrinks distant points. With zn = 1 and zf = 101,
  // entries 10 and 14 are 1.01 and -1.01, which puts depth 1 at 0 and depth 101 at 101 / 101 = 1.
  m_Matrix[11] = 1;
  m_Matrix[14] = F(-dn * df / (df - dn));
  return *this;
}

// Builds three perpendicular view axes and stores them as columns, so a multiplied point yields
// its distance along each. The eye and target must differ, and up must not be parallel to the line
// between them, or the axes have no direction.
TMatrix& TMatrix::MakeLookAtMatrixLH(const TVec3& eye, const TVec3& at, const TVec3& up) {
  TVec3 zaxis = at.GetSub(eye);
  zaxis.Normalize();
  TVec3 xaxis = up.GetCross(zaxis);
  xaxis.Normalize();
  TVec3 yaxis = zaxis.GetCross(xaxis);
  yaxis.Normalize();
  float* e = m_Matrix;
  e[0] = xaxis.m_X; e[1] = yaxis.m_X; e[2] = zaxis.m_X; e[3] = 0;
  e[4] = xaxis.m_Y; e[5] = yaxis.m_Y; e[6] = zaxis.m_Y; e[7] = 0;
  e[8] = xaxis.m_Z; e[9] = yaxis.m_Z; e[10] = zaxis.m_Z; e[11] = 0;
  // These negative dot products shift the world so that the eye itself transforms to (0, 0, 0).
  e[12] = -xaxis.GetDot(eye);
  e[13] = -yaxis.GetDot(eye);
  e[14] = -zaxis.GetDot(eye);
  e[15] = 1;
  return *this;
}

TVec3& TMatrix::Transform(TVec3& v) const {
  TransformSingle(v.m_X, v.m_Y, v.m_Z);
  return v;
}

TVec3 TMatrix::Transform(float x, float y, float z) const {
  TransformSingle(x, y, z);
  return TVec3(x, y, z);
}

TVec3 TMatrix::GetTransform(const TVec3& v) const { return Transform(v.m_X, v.m_Y, v.m_Z); }

void TMatrix::TransformSingle(float& x, float& y, float& z) const {
  // The inputs are saved first because x and y are overwritten while later results still need
  // their old values.
  const double dx = x, dy = y, dz = z;
  const float* e = m_Matrix;
  x = F(dx * e[0] + dy * e[4] + dz * e[8] + e[12]);
  y = F(dx * e[1] + dy * e[5] + dz * e[9] + e[13]);
  z = F(dx * e[2] + dy * e[6] + dz * e[10] + e[14]);
}

void TMatrix::TransformSingle(float& x, float& y) const {
  const double dx = x, dy = y;
  const float* e = m_Matrix;
  x = F(dx * e[0] + dy * e[4] + e[8] + e[12]);
  y = F(dx * e[1] + dy * e[5] + e[9] + e[13]);
}

TMatrix& TMatrix::Copy(const TMatrix& m) {
  std::memcpy(m_Matrix, m.m_Matrix, sizeof m_Matrix);
  return *this;
}

TMatrix& TMatrix::Transpose() {
  for (int r = 0; r < 4; ++r) {
    // Starting at r + 1 swaps each pair once; visiting the full square would swap every pair back.
    for (int c = r + 1; c < 4; ++c) std::swap(m_Matrix[r * 4 + c], m_Matrix[c * 4 + r]);
  }
  return *this;
}

float Calc2x2Determinant(float a, float b, float c, float d) {
  return F(static_cast<double>(a) * d - static_cast<double>(b) * c);
}

// Each letter names a column, so a1, b1 and c1 form the top row, along which the determinant is
// expanded.
float Calc3x3Determinant(float a1, float a2, float a3, float b1, float b2, float b3, float c1,
                         float c2, float c3) {
  return F(static_cast<double>(a1) * Calc2x2Determinant(b2, b3, c2, c3) -
           static_cast<double>(b1) * Calc2x2Determinant(a2, a3, c2, c3) +
           static_cast<double>(c1) * Calc2x2Determinant(a2, a3, b2, b3));
}

namespace {

// Determinant of the 3 x 3 matrix left when row and column are struck out.
float Minor(const float* e, int row, int col) {
  float m[9];
  int k = 0;
  for (int r = 0; r < 4; ++r) {
    // Kept entries are packed in row order. Striking out row 0 and column 1 leaves entries 4, 6,
    // 7, then 8, 10, 11, then 12, 14, 15.
    if (r == row) continue;
    for (int c = 0; c < 4; ++c) {
      if (c != col) m[k++] = e[r * 4 + c];
    }
  }
  // Rows of the minor are (m0 m1 m2), (m3 m4 m5), (m6 m7 m8); the helper takes columns.
  return Calc3x3Determinant(m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]);
}

}  // namespace

// Expands along the first row with alternating signs.
float TMatrix::GetDeterminant() const {
  const float* e = m_Matrix;
  return F(static_cast<double>(e[0]) * Minor(e, 0, 0) - static_cast<double>(e[1]) * Minor(e, 0, 1) +
           static_cast<double>(e[2]) * Minor(e, 0, 2) - static_cast<double>(e[3]) * Minor(e, 0, 3));
}

TMatrix& TMatrix::Cofactor() {
  // Minor must see the original entries throughout, so the results are copied back only at the
  // end.
  float out[16];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      const float minor = Minor(m_Matrix, r, c);
      out[r * 4 + c] = ((r + c) % 2 == 0) ? minor : -minor;
    }
  }
  std::memcpy(m_Matrix, out, sizeof out);
  return *this;
}

TMatrix& TMatrix::Adjoint() { return Cofactor().Transpose(); }

TMatrix& TMatrix::Invert() {
  // Taken before Adjoint overwrites the entries. A scale by 2 has determinant 8 and an adjoint
  // diagonal of 4, 4, 4, 8, which divided by 8 gives 0.5, 0.5, 0.5, 1.
  const float d = GetDeterminant();
  // The return value does not reveal this case; a caller that must know has to test GetDeterminant
  // first.
  if (d == 0) return *this;
  Adjoint();
  return Multiply(F(1.0 / d));
}
