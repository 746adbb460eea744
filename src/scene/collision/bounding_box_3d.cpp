/*
 * Tests the mouse ray against an axis-aligned box kept in local space, and draws and stores that
 * box. Intersect builds the ray from the camera, moves it into local space and tries the six faces
 * in turn. The node's matrices and camera must have been set before, or the answer is no hit.
 */
#include "scene/collision/bounding_box_3d.h"

#include "platform/render/frame_draw.h"
#include "scene/collision/volume_layouts.h"

namespace {

// One face: three of its corners (spanning its plane) and the axis it is constant on.
struct TFace {
  TVec3 p0, p1, p2;
  // Indexes Component, and names the coordinate that the inside test leaves out.
  int axis;  // 0 x, 1 y, 2 z
};

float Component(const TVec3& v, int axis) { return axis == 0 ? v.m_X : axis == 1 ? v.m_Y : v.m_Z; }

}  // namespace

TBoundingBox3D::TBoundingBox3D(const std::string& name) : TBoundingVolume(name) {}

TBoundingBox3D::TBoundingBox3D(const TVec3& min, const TVec3& max, const std::string& name)
    : TBoundingVolume(name), m_Min(min), m_Max(max) {}

TBoundingBox3D::TBoundingBox3D(const TBoundingBox3D& source)
    : TBoundingVolume(source.m_Name), m_Min(source.m_Min), m_Max(source.m_Max) {
  m_RedTint = source.m_RedTint;
  m_GreenTint = source.m_GreenTint;
  m_BlueTint = source.m_BlueTint;
}

TBoundingBox3D::TBoundingBox3D(int32_t handle, int32_t& position, const std::string& name) : TBoundingVolume(name) {
  Decode(handle, position);
}

bool TBoundingBox3D::Intersect(float x, float y, float) {
  // Without a camera there is no ray under the mouse.
  if (m_WorldMatrix == nullptr || m_Camera == nullptr) return false;
  TVec3 nearPoint, farPoint;
  GetMousePositionOnNearAndFarPlane(m_Camera, nearPoint, farPoint, x, y);
  // Both ends of the ray move into local space, so the faces stay parallel to the axes and plain
  // range checks are enough.
  m_WorldInvertMatrix->Transform(nearPoint);
  m_WorldInvertMatrix->Transform(farPoint);

  const TVec3& lo = m_Min;
  const TVec3& hi = m_Max;
  const TFace faces[6] = {
      {{lo.m_X, hi.m_Y, hi.m_Z}, {lo.m_X, lo.m_Y, hi.m_Z}, {hi.m_X, lo.m_Y, hi.m_Z}, 2},
      {{lo.m_X, hi.m_Y, lo.m_Z}, {lo.m_X, hi.m_Y, hi.m_Z}, {hi.m_X, hi.m_Y, hi.m_Z}, 1},
      {{lo.m_X, lo.m_Y, lo.m_Z}, {lo.m_X, lo.m_Y, hi.m_Z}, {hi.m_X, lo.m_Y, hi.m_Z}, 1},
      {{lo.m_X, hi.m_Y, lo.m_Z}, {lo.m_X, lo.m_Y, lo.m_Z}, {lo.m_X, lo.m_Y, hi.m_Z}, 0},
      {{hi.m_X, hi.m_Y, lo.m_Z}, {hi.m_X, lo.m_Y, lo.m_Z}, {hi.m_X, lo.m_Y, hi.m_Z}, 0},
      {{lo.m_X, hi.m_Y, lo.m_Z}, {lo.m_X, lo.m_Y, lo.m_Z}, {hi.m_X, lo.m_Y, lo.m_Z}, 2},
  };
  for (const TFace& face : faces) {
    TVec3 point;
    float t = 0;
    if (PlaneLineIntersection(nearPoint, farPoint, face.p0, face.p1, face.p2, point, t)) continue;  // parallel
    // t runs from 0 at the near point to 1 at the far point; a crossing outside that span is
    // before or beyond the visible stretch.
    if (t < 0 || t > 1) continue;
    bool inside = true;
    for (int axis = 0; axis < 3 && inside; ++axis) {
      // The point lies on the face's plane already, and rounding could put it at 0.9999999 where
      // the plane is at 1, so this axis must not be checked.
      if (axis == face.axis) continue;
      const float c = Component(point, axis);
      inside = Component(lo, axis) <= c && c <= Component(hi, axis);  // edges count
    }
    if (inside) return true;
  }
  return false;
}

void TBoundingBox3D::Render() {
  if (m_WorldMatrix == nullptr) return;
  const TVec3& lo = m_Min;
  const TVec3& hi = m_Max;
  auto corner = [&](int i) {
    // Bit 0 picks x, bit 1 y and bit 2 z: corner 5 (binary 101) is high x, low y, high z.
    return TVec3((i & 1) ? hi.m_X : lo.m_X, (i & 2) ? hi.m_Y : lo.m_Y, (i & 4) ? hi.m_Z : lo.m_Z);
  };
  // Corners i and j share an edge when their indices differ in one bit.
  for (int i = 0; i < 8; ++i) {
    for (int bit = 1; bit < 8; bit <<= 1) {
      // Drawing only from the end whose bit is clear gives each edge once: 8 corners x 3 bits / 2
      // = 12 lines.
      if ((i & bit) == 0) RenderLine(corner(i), corner(i | bit), 1.0f, 1.0f, 255, 0, 0, 1.0f);
    }
  }
}

void TBoundingBox3D::Encode(TBinaryWriter& out) const { BoxBlock(out, *this); }

void TBoundingBox3D::Decode(TBinaryReader& in) { BoxBlock(in, *this); }
