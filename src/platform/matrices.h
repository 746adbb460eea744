#pragma once
// 4 x 4 single-precision transforms with row vectors: a point p becomes p x M, so the
// translation lies in the fourth row (entries 12, 13, 14). Entry index = row * 4 + column.
// Angles are in degrees. Operations that combine with another transform put it after
// the existing one (self := self x that).
#include <cstdint>

class TVec3;

class TMatrix {
 public:
  // The identity.
  TMatrix();
  TMatrix(const TMatrix& other) = default;
  TMatrix& operator=(const TMatrix& other) = default;

  static TMatrix CreateTranslationMatrix(const TVec3& v);
  static TMatrix CreateTranslationMatrix(float x, float y, float z);
  // Rotation about the z axis.
  static TMatrix CreateRotationMatrix(float angle);
  static TMatrix CreateScaleMatrix(const TVec3& v);
  static TMatrix CreateScaleMatrix(float x, float y, float z);
  // x' = x + v.x * y, y' = y + v.y * x.
  static TMatrix CreateShearMatrix(const TVec3& v);
  // Reflection across the line through the origin along (a, b).
  static TMatrix CreateReflectionMatrix(float a, float b);
  static TMatrix CreateOrthoOffCenterMatrixLH(float l, float r, float b, float t, float zn, float zf);
  static TMatrix CreatePerspectiveFOVLH(float fovy, float aspect, float zn, float zf);
  static TMatrix CreateLookAtMatrixLH(const TVec3& eye, const TVec3& at, const TVec3& up);

  TMatrix& MakeIdentityMatrix();
  float GetIndex(int32_t index) const { return m_Matrix[index]; }
  float Matrix(int32_t index) const { return m_Matrix[index]; }
  void SetIndex(int32_t index, float value) { m_Matrix[index] = value; }
  // The 16 entries in row order, for the rendering back ends.
  float* GetMatrixPointer() { return m_Matrix; }
  const float* GetMatrixPointer() const { return m_Matrix; }

  // self := self x m
  TMatrix& Multiply(const TMatrix& m);
  TMatrix GetMultiply(const TMatrix& m) const;
  // Every entry times s.
  TMatrix& Multiply(float s);

  TMatrix& Translate(const TVec3& v);
  TMatrix& Translate(float x, float y, float z);
  TMatrix& Rotate(float angle);
  TMatrix& Scale(const TVec3& v);
  TMatrix& Scale(float x, float y, float z);
  TMatrix& Shear(const TVec3& v);
  TMatrix& Reflect(float a, float b);
  // Rotation by angle about the axis as given (not normalised).
  TMatrix& RotateAroundVector(float x, float y, float z, float angle);
  TMatrix& RotateAroundVector(const TVec3& axis, float angle);
  // The axis is first transformed by this matrix as a point.
  TMatrix& RotateAroundVectorRelative(float x, float y, float z, float angle);
  TMatrix& RotateAroundVectorRelative(const TVec3& axis, float angle);

  TMatrix& MakeOrthoOffCenterMatrixLH(float l, float r, float b, float t, float zn, float zf);
  TMatrix& MakePerspectiveFOVLH(float fovy, float aspect, float zn, float zf);
  TMatrix& MakeLookAtMatrixLH(const TVec3& eye, const TVec3& at, const TVec3& up);

  // Transforms v in place as the point (x, y, z, 1); no division by w.
  TVec3& Transform(TVec3& v) const;
  TVec3 Transform(float x, float y, float z) const;
  TVec3 GetTransform(const TVec3& v) const;
  void TransformSingle(float& x, float& y, float& z) const;
  // 2-D points lie at depth 1: transforms (x, y, 1, 1).
  void TransformSingle(float& x, float& y) const;

  TMatrix& Copy(const TMatrix& m);
  TMatrix Clone() const { return *this; }
  TMatrix& Transpose();
  float GetDeterminant() const;
  TMatrix& Cofactor();
  TMatrix& Adjoint();
  // Leaves a matrix with determinant exactly 0 unchanged.
  TMatrix& Invert();

  float m_Matrix[16];
};

float Calc2x2Determinant(float a, float b, float c, float d);
float Calc3x3Determinant(float a1, float a2, float a3, float b1, float b2, float b3,
                         float c1, float c2, float c3);

// TmpMatrix1 is the shared identity: read it or refer to it, never write it.
// TmpMatrix2 is scratch for any main-thread user (reset it before use); TmpMatrix3 is
// scratch for the scene node's forced world-matrix update only.
extern TMatrix TmpMatrix1;
extern TMatrix TmpMatrix2;
extern TMatrix TmpMatrix3;
