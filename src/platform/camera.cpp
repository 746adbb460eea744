/*
 * Builds a left-handed look-at view and perspective projection once, in the constructor, then uses
 * the view matrix and field of view to map world points onto a 1024 by 768 screen.
 */
#include "platform/camera.h"

#include <cmath>

namespace {

// Field-of-view angles arrive in degrees and are turned into radians with this constant.
constexpr long double kPi = 3.141592653589793238462643383279502884L;

// tan of half the field of view.
double HalfFovTan(float fovy) { return std::tan(static_cast<double>(kPi * fovy / 180.0L) / 2); }

}  // namespace

TCamera::TCamera(const TVec3* position, const TVec3* lookAtDirection, const TVec3* up, float fovy,
                 float aspectRatio, float zNear, float zFar) {
  m_Position = position ? *position : TVec3(0, 0, -200);
  m_LookAtDirection = lookAtDirection ? *lookAtDirection : TVec3(0, 0, 1);
  m_followDist = 1;
  m_LookAtPos = m_LookAtDirection.GetAdd(m_LookAtDirection).Scale(m_followDist);
  m_Up = up ? *up : TVec3(0, 1, 0);
  m_FOVY = fovy;
  m_AspectRatio = aspectRatio;
  m_ZNear = zNear;
  m_ZFar = zFar;
  m_UpdateViewProjectionMatrix = true;

  m_ViewMatrix.MakeLookAtMatrixLH(m_Position, m_LookAtPos, m_Up);
  m_ProjectionMatrix.MakePerspectiveFOVLH(m_FOVY, m_AspectRatio, m_ZNear, m_ZFar);
  m_ViewProjectionMatrix = m_ViewMatrix.GetMultiply(m_ProjectionMatrix);

  m_headShift = TVec3();
  m_headShiftSecret = TVec3();
  m_AdjustedPosition = m_Position;
  m_adjustedLookAtPos = m_LookAtPos;
  m_adjustedLookAtDirection = m_LookAtDirection;

  m_ViewInvertMatrix = m_ViewMatrix;
  // Invert works in place, so the view matrix is copied first and stays intact.
  m_ViewInvertMatrix.Invert();
  m_ProjectionInvertMatrix = m_ProjectionMatrix;
  m_ProjectionInvertMatrix.Invert();
}

float TCamera::GetCorrectiveScale(float z) const {
  // With a 90 degree field of view the tangent is 1, so z = 384 gives 2 * 384 / 768 = 1 world
  // unit.
  return static_cast<float>(2.0 * z * HalfFovTan(m_FOVY) / 768.0);
}

TVec3& TCamera::ProjectPoint(TVec3& p) const {
  m_ViewMatrix.Transform(p);
  const float z = p.GetProjection(0, 0, 1).m_Z;
  const float k = static_cast<float>(std::fabs(static_cast<double>(z)) / m_ZNear);
  p.SetVec(p.m_X, p.m_Y, 0).Scale(static_cast<float>(1.0 / k));
  const double h = HalfFovTan(m_FOVY) * m_ZNear;
  p.m_X = static_cast<float>(p.m_X / (h * m_AspectRatio));
  p.m_Y = static_cast<float>(p.m_Y / h);
  // The range -1 to 1 becomes 0 to 1024 across; below, y is negated so that 1 lands on row 0.
  p.m_X = static_cast<float>(static_cast<double>(p.m_X) * 512 + 512);
  p.m_Y = static_cast<float>(static_cast<double>(p.m_Y) * -384 + 384);
  return p;
}
