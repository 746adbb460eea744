/*
 * Implements the circle, box, polygon, ring and pixel-mask hit volumes, with their stored forms,
 * their outlines and the plane geometry they share. Update lends each volume the node's matrices;
 * while the world matrix is null, tests answer false and nothing is drawn. Point tests bring the
 * world point into local space. Pair tests switch on the other volume's kind; those with a box or
 * polygon carry one shape into the other's local space, compare there, and hand world points to
 * Intersect when they ask about containment.
 */
#include "scene/collision/bounding_volume.h"

#include <algorithm>
#include <cmath>

#include "platform/binary_codec.h"
#include "platform/camera.h"
#include "platform/file_io.h"
#include "platform/render/draw_line.h"
#include "platform/render/frame_draw.h"
#include "platform/render/sprite.h"
#include "scene/collision/volume_layouts.h"

// While this hook is null, the pixel-mask test answers false.
TCurrentFrameSpriteLookup CurrentFrameSpriteLookup = nullptr;

namespace {

// Tolerance for treating two points, or two unit directions, as equal.
constexpr float kVectorTolerance = 0.0001f;
constexpr double kRadToDeg = 57.29577951308232;

// The squares are summed in double, so large float coordinates cannot overflow the sum.
float Length3(const TVec3& v) {
  return static_cast<float>(std::sqrt(static_cast<double>(v.m_X) * v.m_X + static_cast<double>(v.m_Y) * v.m_Y +
                                      static_cast<double>(v.m_Z) * v.m_Z));
}

// A circle as the pair tests see it: a ring takes part with its outer radius.
struct CircleView {
  TVec3 center;
  float radius;
  // Borrowed, and must not be null: CircleCircle uses it unchecked, so IntersectDisc tests both
  // matrices first.
  const TMatrix* world;
};

// Compares in world space: the circles meet when their centres are no further apart than the two
// radii together, so touching counts.
bool CircleCircle(const CircleView& a, const CircleView& b) {
  const TVec3 ca = a.world->GetTransform(a.center);
  const TVec3 cb = b.world->GetTransform(b.center);
  // The radius is measured as the world length of (radius, 0, 0) with the moved origin taken off,
  // so translation drops out and the x scale counts: radius 10 under scale 2 gives 20.
  const TVec3 ra = a.world->Transform(a.radius, 0, 0).Sub(a.world->Transform(0, 0, 0));
  const TVec3 rb = b.world->Transform(b.radius, 0, 0).Sub(b.world->Transform(0, 0, 0));
  return Length3(TVec3(ca).Sub(cb)) <= Length3(ra) + Length3(rb);
}

// The stored forms of the kinds of this unit, one description for both directions (V is
// const when writing); the box and the colour tail are in volume_layouts.h.
template <class IO, class V>
void CircleBlock(IO& io, V& c) {
  // The order of the calls is the file format: name 256 bytes, radius 4, centre 12, colour 3,
  // together 275.
  io.Name(c.m_Name);
  io.F32(c.m_Radius);
  io.Vec3(c.m_Center);
  ColourBlock(io, c);
}

template <class IO, class V>
void RingBlock(IO& io, V& r) {
  io.Name(r.m_Name);
  // The outer radius is stored before the inner one; swapping the two lines would still read
  // without an error but turn existing rings inside out.
  io.F32(r.m_RadiusOuter);
  io.F32(r.m_RadiusInner);
  io.Vec3(r.m_Center);
  ColourBlock(io, r);
}

template <class IO, class V>
void PolygonBlock(IO& io, V& p) {
  io.Name(p.m_Name);
  ColourBlock(io, p);  // before the vertices, unlike the other kinds
  // When writing, this is the number to store; when reading, I32 replaces it with the stored one,
  // and the vertices are appended to those already present.
  int32_t count = static_cast<int32_t>(p.m_Vertex.size());
  io.I32(count);
  // Has to be decided at compile time: the polygon is const when writing, so the branch that
  // appends vertices would not compile there.
  if constexpr (IO::kReading) {
    // A damaged count runs into the end of the file, which raises before memory grows.
    for (int32_t i = 0; i < count; ++i) io.Vec3(p.m_Vertex.emplace_back());
  } else {
    for (const TVec3& v : p.m_Vertex) io.Vec3(v);
  }
}

// Ranges [min1, max1] and [min2, max2] overlap (bounds inclusive).
bool RangesOverlap(double min1, double max1, double min2, double max2) {
  // If two ranges overlap, the smaller of the two upper bounds lies inside the other range, so
  // testing both upper bounds is enough. [0, 10] and [3, 5] fail the first half but pass the
  // second, as 5 lies in 0 .. 10. Each minimum must not exceed its maximum.
  return (max1 >= min2 && max1 <= max2) || (max2 >= min1 && max2 <= max1);
}

bool InRange(double v, double lo, double hi) { return lo <= v && v <= hi; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Base

TBoundingVolume::TBoundingVolume(const std::string& name) { SetName(name); }

void TBoundingVolume::SetName(const std::string& name) { m_Name = name.substr(0, 255); }

// Only the pointers are kept, so the matrices and the camera must outlive the tests and drawings
// that follow.
void TBoundingVolume::Update(TMatrix* worldMatrix, TMatrix* worldInvertMatrix, TCamera* camera) {
  m_WorldMatrix = worldMatrix;
  m_WorldInvertMatrix = worldInvertMatrix;
  m_Camera = camera;
}

void TBoundingVolume::Encode(TBinaryWriter& out) const { ColourBlock(out, *this); }

void TBoundingVolume::Decode(TBinaryReader& in) { ColourBlock(in, *this); }

void TBoundingVolume::Encode(int32_t handle, int32_t& position) const {
  TBinaryWriter out(handle, position);
  // Calls the virtual overload, so a derived class that overrides it writes its own stored form
  // through this function.
  Encode(out);
}

void TBoundingVolume::Decode(int32_t handle, int32_t& position) {
  TBinaryReader in(handle, position);
  Decode(in);
}

// Uses the inverse matrix unchecked. The point tests look only at the world matrix before they
// call this, so Update must be given both together.
TVec3 TBoundingVolume::ToLocal(float x, float y, float z) const { return m_WorldInvertMatrix->Transform(x, y, z); }

TVec3 TBoundingVolume::ToWorld(const TVec3& local) const { return m_WorldMatrix->GetTransform(local); }

// Measures how long a step of radius along x becomes under the matrix; taking off the moved origin
// removes the translation. The y scale plays no part.
float TBoundingVolume::ScaledRadius(const TMatrix& matrix, float radius) {
  return Length3(matrix.Transform(radius, 0, 0).Sub(matrix.Transform(0, 0, 0)));
}

void TBoundingVolume::DrawLocalLine(const TVec3& a, const TVec3& b) const {
  const TVec3 wa = ToWorld(a);
  const TVec3 wb = ToWorld(b);
  // The renderer is given fractions of the 1024 x 768 design screen: (512, 384) becomes (0.5,
  // 0.5).
  DrawLine(wa.m_X / 1024.0f, wa.m_Y / 768.0f, wb.m_X / 1024.0f, wb.m_Y / 768.0f, m_RedTint, m_GreenTint,
           m_BlueTint, 1.0f);
}

// Shared by circle and ring. The casts rely on GetType naming the real class. The box and polygon
// do the work in their own space; a kind without a case here gives no hit.
bool TBoundingVolume::IntersectDisc(const TVec3& center, float radius, TMatrix* world, TBoundingVolume* other) {
  if (world == nullptr || other == nullptr) return false;
  switch (other->GetType()) {
    case tBoundingCircleType: {
      auto* c = static_cast<TBoundingCircle*>(other);
      if (c->m_WorldMatrix == nullptr) return false;
      return CircleCircle({center, radius, world}, {c->m_Center, c->m_Radius, c->m_WorldMatrix});
    }
    case tBoundingBoxType: return static_cast<TBoundingBox*>(other)->IntersectCircle(center, radius, *world);
    case tBoundingPolygonType: return static_cast<TBoundingPolygon*>(other)->IntersectCircle(center, radius, *world);
    default: return false;
  }
}

void TBoundingVolume::DrawCircleOutline(const TVec3& center, float radius) const {
  // About one segment per 20 units of circumference, with five times as many when that gives fewer
  // than 10. Radius 100 gives 31 segments; radius 20 gives 6, raised to 30; radius 3 gives 0, and
  // nothing is drawn.
  int32_t n = static_cast<int32_t>(std::trunc(2.0 * M_PI * radius / 20.0));
  if (n < 10) n *= 5;
  if (n <= 0) return;
  const float step = 360.0f / static_cast<float>(n);
  const TVec3 first(center.m_X + radius, center.m_Y, center.m_Z);
  TVec3 previous = first;
  for (int32_t k = 1; k <= n; ++k) {
    TVec3 point = first;
    // Each point is turned from the first one and not from the previous, so rounding errors do not
    // add up around the circle; k = n closes it at 360 degrees.
    point.RotateAboutPoint(center, static_cast<float>(k) * step);
    DrawLocalLine(previous, point);
    previous = point;
  }
}

// ---------------------------------------------------------------------------------------
// Circle

TBoundingCircle::TBoundingCircle(const TVec3& center, float radius, const std::string& name)
    : TBoundingVolume(name), m_Center(center), m_Radius(radius) {}

TBoundingCircle::TBoundingCircle(const std::string& name, float x, float y, float z, float radius)
    : TBoundingVolume(name), m_Center(x, y, z), m_Radius(radius) {}

TBoundingCircle::TBoundingCircle(const TBoundingCircle& source)
    : TBoundingVolume(source.m_Name), m_Center(source.m_Center), m_Radius(source.m_Radius) {}

TBoundingCircle::TBoundingCircle(int32_t handle, int32_t& position, const std::string& name)
    : TBoundingVolume(name) {
  // In the constructor body the object already counts as a circle, so the base function called
  // here reaches this class's own Decode.
  Decode(handle, position);
}

bool TBoundingCircle::Intersect(float x, float y, float z) {
  if (m_WorldMatrix == nullptr) return false;
  const TVec3 p = ToLocal(x, y, z);
  // Measured in local space against the unscaled radius, so a node with unequal scales gets an
  // elliptical hit area. The z difference counts too.
  return Length3(TVec3(p).Sub(m_Center)) <= m_Radius;
}

bool TBoundingCircle::Intersect(TBoundingVolume* other) {
  return IntersectDisc(m_Center, m_Radius, m_WorldMatrix, other);
}

void TBoundingCircle::Encode(TBinaryWriter& out) const { CircleBlock(out, *this); }

void TBoundingCircle::Decode(TBinaryReader& in) { CircleBlock(in, *this); }

// ---------------------------------------------------------------------------------------
// Box

TBoundingBox::TBoundingBox(const std::string& name) : TBoundingVolume(name) {}

TBoundingBox::TBoundingBox(const TVec3& min, const TVec3& max, const std::string& name)
    : TBoundingVolume(name), m_Min(min), m_Max(max) {}

TBoundingBox::TBoundingBox(const TBoundingBox& source)
    : TBoundingVolume(source.m_Name), m_Min(source.m_Min), m_Max(source.m_Max) {}

TBoundingBox::TBoundingBox(int32_t handle, int32_t& position, const std::string& name) : TBoundingVolume(name) {
  Decode(handle, position);
}

bool TBoundingBox::Intersect(float x, float y, float z) {
  if (m_WorldMatrix == nullptr) return false;
  const TVec3 p = ToLocal(x, y, z);
  // The borders count as inside, and z is ignored.
  return m_Min.m_X <= p.m_X && p.m_X <= m_Max.m_X && m_Min.m_Y <= p.m_Y && p.m_Y <= m_Max.m_Y;
}

bool TBoundingBox::Intersect(TBoundingVolume* other) {
  if (m_WorldMatrix == nullptr || other == nullptr) return false;
  switch (other->GetType()) {
    case tBoundingCircleType: {
      auto* c = static_cast<TBoundingCircle*>(other);
      if (c->m_WorldMatrix == nullptr) return false;
      return IntersectCircle(c->m_Center, c->m_Radius, *c->m_WorldMatrix);
    }
    case tBoundingBoxType: return IntersectBox(*static_cast<TBoundingBox*>(other));
    // The polygon holds the only box-against-polygon test, so the roles are swapped here.
    case tBoundingPolygonType: return static_cast<TBoundingPolygon*>(other)->IntersectBox(*this);
    default: return false;
  }
}

// Moves the circle into the box's local space, where the box is upright whatever the node's
// rotation. A quick distance check comes first, then the four edges, then the centre.
bool TBoundingBox::IntersectCircle(const TVec3& center, float radius, const TMatrix& circleWorld) {
  if (m_WorldMatrix == nullptr || m_WorldInvertMatrix == nullptr) return false;
  const TVec3 worldCenter = circleWorld.GetTransform(center);
  const TVec3 c = m_WorldInvertMatrix->GetTransform(worldCenter);
  // The radius goes to world size and then to the box's local size: 10 under a circle scale of 2
  // and a box scale of 4 becomes 20, then 5.
  const float r = ScaledRadius(*m_WorldInvertMatrix, ScaledRadius(circleWorld, radius));
  const TVec3 mid = TVec3(m_Min).Add(m_Max).Scale(0.5f);
  const float h = Length3(TVec3(m_Max).Sub(mid));
  // h is half the diagonal, the radius of a circle around the box. A 6 x 8 box has h = 5, so with
  // r = 2 a centre 7 or more away from the middle is ruled out without looking at the edges.
  if (r + h <= Length3(TVec3(mid).Sub(c))) return false;
  const float edges[4][4] = {{m_Min.m_X, m_Min.m_Y, m_Max.m_X, m_Min.m_Y},
                             {m_Max.m_X, m_Min.m_Y, m_Max.m_X, m_Max.m_Y},
                             {m_Max.m_X, m_Max.m_Y, m_Min.m_X, m_Max.m_Y},
                             {m_Min.m_X, m_Max.m_Y, m_Min.m_X, m_Min.m_Y}};
  for (const auto& e : edges) {
    if (PointToSegmentDistance(c.m_X, c.m_Y, e[0], e[1], e[2], e[3]) <= r) return true;
  }
  // A small circle wholly inside the box reaches no edge, so its centre decides. Intersect expects
  // a world point, hence worldCenter and not c.
  return Intersect(worldCenter);
}

// Separating axes: two convex shapes are apart exactly when their projections onto the normal of
// some edge do not overlap. One such axis ends the test.
bool TBoundingBox::IntersectBox(const TBoundingBox& other) {
  if (other.m_WorldMatrix == nullptr || m_WorldInvertMatrix == nullptr) return false;
  const TVec3 a[4] = {m_Min, TVec3(m_Max.m_X, m_Min.m_Y, 0), m_Max, TVec3(m_Min.m_X, m_Max.m_Y, 0)};
  TVec3 b[4] = {other.m_Min, TVec3(other.m_Max.m_X, other.m_Min.m_Y, 0), other.m_Max,
                TVec3(other.m_Min.m_X, other.m_Max.m_Y, 0)};
  // Transform changes the vector in place, so each corner goes from the other box's space to world
  // and on into this box's space.
  for (TVec3& v : b) m_WorldInvertMatrix->Transform(other.m_WorldMatrix->Transform(v));
  // Opposite edges are parallel, so two normals per box are enough: x and y for this one, and the
  // normals of the two edges that meet at b[1] for the other.
  const TVec3 axes[4] = {TVec3(1, 0, 0), TVec3(0, 1, 0), b[0].GetSub(b[1]).GetRHNormal(),
                         b[2].GetSub(b[1]).GetRHNormal()};
  for (const TVec3& axis : axes) {
    float min1 = a[0].GetDot(axis), max1 = min1;
    float min2 = b[0].GetDot(axis), max2 = min2;
    for (int i = 1; i < 4; ++i) {
      const float pa = a[i].GetDot(axis);
      const float pb = b[i].GetDot(axis);
      min1 = std::min(min1, pa);
      max1 = std::max(max1, pa);
      min2 = std::min(min2, pb);
      max2 = std::max(max2, pb);
    }
    // Positive when the ranges are apart and negative when they overlap: 0 .. 10 and 12 .. 15 give
    // 2, while 0 .. 10 and 8 .. 15 give -2.
    const float gap = min1 < min2 ? min2 - max1 : min1 - max2;
    if (gap >= 0) return false;  // touching boxes are apart
  }
  return true;
}

void TBoundingBox::Encode(TBinaryWriter& out) const { BoxBlock(out, *this); }

void TBoundingBox::Decode(TBinaryReader& in) { BoxBlock(in, *this); }

// ---------------------------------------------------------------------------------------
// Polygon

TBoundingPolygon::TBoundingPolygon(const std::string& name) : TBoundingVolume(name) {}

TBoundingPolygon::TBoundingPolygon(const TBoundingPolygon& source)
    : TBoundingVolume(source.m_Name), m_Vertex(source.m_Vertex) {}

TBoundingPolygon::TBoundingPolygon(int32_t handle, int32_t& position, const std::string& name)
    : TBoundingVolume(name) {
  Decode(handle, position);
}

// The order of the calls shapes the polygon: each vertex is joined to the one before it, and the
// last is joined to the first without being repeated.
void TBoundingPolygon::AddVertex(const TVec3& vertex) { m_Vertex.push_back(vertex); }

void TBoundingPolygon::AddVertex(float x, float y, float z) { m_Vertex.emplace_back(x, y, z); }

bool TBoundingPolygon::Intersect(float x, float y, float z) {
  if (m_WorldMatrix == nullptr || m_Vertex.empty()) return false;
  const TVec3 p = ToLocal(x, y, z);
  const size_t n = m_Vertex.size();
  // Must come before the winding step: a point on a vertex would give a direction of zero length,
  // which has no angle.
  for (const TVec3& v : m_Vertex) {
    if (p.Equals(v, kVectorTolerance)) return true;
  }
  for (size_t i = 0; i + 1 < n; ++i) {
    if (PointToSegmentDistance(p.m_X, p.m_Y, m_Vertex[i].m_X, m_Vertex[i].m_Y, m_Vertex[i + 1].m_X,
                               m_Vertex[i + 1].m_Y) == 0.0f)
      return true;
  }
  // The closing edge is not covered by the loop, which stops at the last vertex.
  if (PointToSegmentDistance(p.m_X, p.m_Y, m_Vertex[0].m_X, m_Vertex[0].m_Y, m_Vertex[n - 1].m_X,
                             m_Vertex[n - 1].m_Y) == 0.0f)
    return true;

  // Winding: the signed angles between the directions to consecutive vertices add up
  // to a full turn around an inside point.
  std::vector<TVec3> d;
  d.reserve(n);
  for (const TVec3& v : m_Vertex) d.push_back(v.GetSub(p).Normalize());
  auto angle = [](const TVec3& u, const TVec3& v) {
    // Rounding can push the dot product of two unit vectors just past 1, for example to 1.0000001,
    // and acos would then return NaN and spoil the sum.
    const double dot = std::clamp(static_cast<double>(u.GetDot(v)), -1.0, 1.0);
    return std::acos(dot) * kRadToDeg;
  };
  double sum = 0;
  for (size_t i = 0; i + 1 < n; ++i) {
    if (d[i].Equals(d[i + 1], kVectorTolerance)) continue;
    const TVec3 c = d[i].GetCross(d[i + 1]);
    // Parallel directions have no turning sense, so they add nothing.
    if (c.m_Z == 0.0f) continue;
    const double a = angle(d[i], d[i + 1]);
    // The z of the cross product tells which way the turn goes. From the middle of a square, four
    // turns of 90 degrees share one sign and add up to 360; from outside, turns both ways cancel
    // out.
    sum += c.m_Z > 0 ? a : -a;
  }
  if (!d[0].Equals(d[n - 1], kVectorTolerance)) {
    const TVec3 c = d[0].GetCross(d[n - 1]);
    if (c.m_Z != 0.0f) {
      const double a = angle(d[0], d[n - 1]);
      // The cross product runs from first to last, but the walk around the outline closes from
      // last to first, so the signs are the reverse of those in the loop.
      sum += c.m_Z > 0 ? -a : a;
    }
  }
  const double s = std::fabs(sum);
  return s == 360.0 || (s > 299.99 && s < 360.01);
}

bool TBoundingPolygon::Intersect(TBoundingVolume* other) {
  if (m_WorldMatrix == nullptr || other == nullptr) return false;
  switch (other->GetType()) {
    case tBoundingCircleType: {
      auto* c = static_cast<TBoundingCircle*>(other);
      if (c->m_WorldMatrix == nullptr) return false;
      return IntersectCircle(c->m_Center, c->m_Radius, *c->m_WorldMatrix);
    }
    case tBoundingBoxType: return IntersectBox(*static_cast<TBoundingBox*>(other));
    case tBoundingPolygonType: return IntersectPolygon(*static_cast<TBoundingPolygon*>(other));
    default: return false;
  }
}

// Works like the box test: the circle is moved into the polygon's local space, each edge is
// compared with the scaled radius, and the centre is asked last.
bool TBoundingPolygon::IntersectCircle(const TVec3& center, float radius, const TMatrix& circleWorld) {
  if (m_WorldInvertMatrix == nullptr || m_Vertex.empty()) return false;
  const TVec3 worldCenter = circleWorld.GetTransform(center);
  const TVec3 c = m_WorldInvertMatrix->GetTransform(worldCenter);
  const float r = ScaledRadius(*m_WorldInvertMatrix, ScaledRadius(circleWorld, radius));
  const size_t n = m_Vertex.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    if (CircleLineSegmentIntersection(c, m_Vertex[i], m_Vertex[i + 1], r)) return true;
  }
  // With a single vertex this is a segment of no length, which PointToSegmentDistance measures as
  // a point.
  if (CircleLineSegmentIntersection(c, m_Vertex[0], m_Vertex[n - 1], r)) return true;
  return Intersect(worldCenter);
}

bool TBoundingPolygon::IntersectBox(const TBoundingBox& box) {
  if (box.m_WorldMatrix == nullptr || m_WorldInvertMatrix == nullptr || m_Vertex.empty()) return false;
  TVec3 q[4] = {box.m_Min, TVec3(box.m_Max.m_X, box.m_Min.m_Y, 0), box.m_Max,
                TVec3(box.m_Min.m_X, box.m_Max.m_Y, 0)};
  // Taken before the next loop moves the corners into the polygon's space; the final Intersect
  // needs this corner in world space.
  const TVec3 q0World = box.m_WorldMatrix->GetTransform(q[0]);
  for (TVec3& v : q) m_WorldInvertMatrix->Transform(box.m_WorldMatrix->Transform(v));
  // Pairs of indices into q, going round the box; the last pair is the closing edge.
  const int boxEdges[4][2] = {{0, 1}, {1, 2}, {2, 3}, {0, 3}};
  const size_t n = m_Vertex.size();
  auto crossesBox = [&](const TVec3& a, const TVec3& b) {
    for (const auto& e : boxEdges) {
      if (TwoLineSegmentIntersection(a, b, q[e[0]], q[e[1]])) return true;
    }
    return false;
  };
  for (size_t i = 0; i + 1 < n; ++i) {
    if (crossesBox(m_Vertex[i], m_Vertex[i + 1])) return true;
  }
  if (crossesBox(m_Vertex[0], m_Vertex[n - 1])) return true;
  // Without a crossing the box may still lie wholly inside the polygon, and then one of its
  // corners is enough to show it.
  return Intersect(q0World);
}

bool TBoundingPolygon::IntersectPolygon(TBoundingPolygon& other) {
  if (other.m_WorldMatrix == nullptr || other.m_WorldInvertMatrix == nullptr) return false;
  // The polygon with fewer vertices moves into the other's space (the host on a tie).
  const bool hostMoves = m_Vertex.size() <= other.m_Vertex.size();
  const TBoundingPolygon& moving = hostMoves ? *this : other;
  TBoundingPolygon& reference = hostMoves ? other : *this;
  if (moving.m_Vertex.empty() || reference.m_Vertex.empty()) return false;
  std::vector<TVec3> mv;
  mv.reserve(moving.m_Vertex.size());
  for (const TVec3& v : moving.m_Vertex) {
    // From the moving polygon's space to world, then into the reference's. Moving the smaller list
    // saves work: 3 vertices against 8 need 3 transforms.
    mv.push_back(reference.m_WorldInvertMatrix->GetTransform(moving.m_WorldMatrix->GetTransform(v)));
  }
  const std::vector<TVec3>& rv = reference.m_Vertex;
  auto edges = [](const std::vector<TVec3>& vs, size_t i, TVec3& a, TVec3& b) {
    // Consecutive edges, then the closing edge from the first to the last vertex.
    if (i + 1 < vs.size()) {
      a = vs[i];
      b = vs[i + 1];
    } else {
      a = vs[0];
      b = vs[vs.size() - 1];
    }
  };
  for (size_t i = 0; i < mv.size(); ++i) {
    TVec3 a, b;
    edges(mv, i, a, b);
    // There are as many edges as vertices. For a triangle, indices 0, 1 and 2 give the edges 0-1,
    // 1-2 and 0-2.
    for (size_t j = 0; j < rv.size(); ++j) {
      TVec3 c, d;
      edges(rv, j, c, d);
      if (TwoLineSegmentIntersection(a, b, c, d)) return true;
    }
  }
  // If the moving polygon lies wholly inside the reference, no edges cross, but its first vertex
  // is inside.
  return reference.Intersect(moving.m_WorldMatrix->GetTransform(moving.m_Vertex[0]));
}

void TBoundingPolygon::Encode(TBinaryWriter& out) const { PolygonBlock(out, *this); }

void TBoundingPolygon::Decode(TBinaryReader& in) { PolygonBlock(in, *this); }

// ---------------------------------------------------------------------------------------
// Ring

TBoundingRing::TBoundingRing(const TVec3& center, float radiusOuter, float radiusInner, const std::string& name)
    : TBoundingVolume(name), m_Center(center), m_RadiusOuter(radiusOuter), m_RadiusInner(radiusInner) {}

TBoundingRing::TBoundingRing(const TBoundingRing& source)
    : TBoundingVolume(source.m_Name),
      m_Center(source.m_Center),
      m_RadiusOuter(source.m_RadiusOuter),
      m_RadiusInner(source.m_RadiusInner) {}

TBoundingRing::TBoundingRing(int32_t handle, int32_t& position, const std::string& name) : TBoundingVolume(name) {
  Decode(handle, position);
}

bool TBoundingRing::Intersect(float x, float y, float z) {
  if (m_WorldMatrix == nullptr) return false;
  const TVec3 p = ToLocal(x, y, z);
  const float d = Length3(TVec3(p).Sub(m_Center));
  // Both rims count: with radii 5 and 10, distances 5 and 10 hit while 4 falls into the hole.
  return m_RadiusInner <= d && d <= m_RadiusOuter;
}

bool TBoundingRing::Intersect(TBoundingVolume* other) {
  // Against another volume the hole plays no part: the ring acts as a full disc of its outer
  // radius.
  return IntersectDisc(m_Center, m_RadiusOuter, m_WorldMatrix, other);
}

void TBoundingRing::Encode(TBinaryWriter& out) const { RingBlock(out, *this); }

void TBoundingRing::Decode(TBinaryReader& in) { RingBlock(in, *this); }

// ---------------------------------------------------------------------------------------
// Pixel mask

TPixelPerfectCollision::TPixelPerfectCollision(TSceneNode* sceneNode, float alphaThreshold, const std::string& name)
    : TBoundingVolume(name), m_AlphaThreshHold(alphaThreshold), m_SceneNode(sceneNode) {}

// The copy refers to the same scene node as its source, so it tests that node's sprite until it is
// given another.
TPixelPerfectCollision::TPixelPerfectCollision(const TPixelPerfectCollision& source)
    : TBoundingVolume(source.m_Name), m_AlphaThreshHold(source.m_AlphaThreshHold), m_SceneNode(source.m_SceneNode) {}

TPixelPerfectCollision::TPixelPerfectCollision(int32_t handle, int32_t& position, const std::string& name)
    : TBoundingVolume(name) {
  Decode(handle, position);
}

bool TPixelPerfectCollision::Intersect(float x, float y, float z) {
  if (m_WorldMatrix == nullptr || m_SceneNode == nullptr || CurrentFrameSpriteLookup == nullptr) return false;
  // The sprite is asked for again at each test and not kept, so the answer follows what the lookup
  // returns at that moment.
  return HitsSprite(CurrentFrameSpriteLookup(m_SceneNode), ToLocal(x, y, z), m_AlphaThreshHold);
}

bool TPixelPerfectCollision::HitsSprite(const TSprite* sprite, const TVec3& local, float alphaThreshold) {
  if (sprite == nullptr) return false;
  // Checked before rounding, which would turn -0.3 into pixel 0.
  if (local.m_X < 0 || local.m_Y < 0) return false;
  // Rounds to the nearest pixel, with halves going to the even one by default: 2.5 gives 2 and 3.5
  // gives 4. In a sprite 100 wide, 99.6 gives 100 and is outside.
  const double px = std::nearbyint(static_cast<double>(local.m_X));
  const double py = std::nearbyint(static_cast<double>(local.m_Y));
  // Written with negations so that a NaN coordinate is refused as well, before it could be
  // converted to an index.
  if (!(px < sprite->Width) || !(py < sprite->Height)) return false;
  // Images loaded without alpha keep an alpha plane that says nothing (a 1,024-pixel
  // square one even reads as transparent), so they count as opaque.
  uint8_t alpha = 255;
  if (!sprite->NoAlphaMode && sprite->AlphaData != nullptr) {
    // The plane is stored row by row: pixel (3, 2) of a sprite 100 wide is at 2 x 100 + 3 = 203.
    alpha = sprite->AlphaData[static_cast<size_t>(py) * static_cast<size_t>(sprite->Width) + static_cast<size_t>(px)];
  }
  // The threshold is on a scale of 0 to 1: alpha 128 is about 0.502 and passes 0.5. With threshold
  // 0, every pixel within the sprite hits.
  return alpha / 255.0f >= alphaThreshold;
}

// ---------------------------------------------------------------------------------------
// Plane geometry

float Distance(float x1, float y1, float x2, float y2) {
  const double dx = static_cast<double>(x2) - x1;
  const double dy = static_cast<double>(y2) - y1;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

float PointToSegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  // Two equal ends would make the division below 0 / 0.
  if (ax == bx && ay == by) return Distance(px, py, ax, ay);
  const double abx = static_cast<double>(bx) - ax;
  const double aby = static_cast<double>(by) - ay;
  // t is the position of the nearest point on the line, 0 at a and 1 at b. For (0,0)-(10,0), the
  // point (4,3) has t = 0.4 and distance 3; (13,4) has t = 1.3 and is measured to b, giving 5.
  const double t = ((static_cast<double>(px) - ax) * abx + (static_cast<double>(py) - ay) * aby) /
                   (abx * abx + aby * aby);
  if (t < 0) return Distance(px, py, ax, ay);
  if (t > 1) return Distance(px, py, bx, by);
  const double qx = (1 - t) * ax + t * bx;
  const double qy = (1 - t) * ay + t * by;
  return static_cast<float>(std::sqrt((px - qx) * (px - qx) + (py - qy) * (py - qy)));
}

bool CircleLineSegmentIntersection(const TVec3& center, const TVec3& a, const TVec3& b, float radius) {
  // Touching counts, and a segment wholly inside the circle counts too, since the distance is to
  // the whole segment.
  return PointToSegmentDistance(center.m_X, center.m_Y, a.m_X, a.m_Y, b.m_X, b.m_Y) <= radius;
}

bool TwoLineSegmentIntersection(const TVec3& a, const TVec3& b, const TVec3& c, const TVec3& d) {
  if (a.Equals(b, kVectorTolerance)) return a.Equals(c, kVectorTolerance) || a.Equals(d, kVectorTolerance);
  if (c.Equals(d, kVectorTolerance)) return c.Equals(a, kVectorTolerance) || c.Equals(b, kVectorTolerance);
  const double ax = a.m_X, ay = a.m_Y, bx = b.m_X, by = b.m_Y;
  const double cx = c.m_X, cy = c.m_Y, dx = d.m_X, dy = d.m_Y;
  const double minX1 = std::min(ax, bx), maxX1 = std::max(ax, bx);
  const double minY1 = std::min(ay, by), maxY1 = std::max(ay, by);
  const double minX2 = std::min(cx, dx), maxX2 = std::max(cx, dx);
  const double minY2 = std::min(cy, dy), maxY2 = std::max(cy, dy);
  // An upright segment has no slope, as the division by the x difference would be by zero, so
  // these cases are kept apart from the general one.
  const bool abVertical = a.m_X == b.m_X;
  const bool cdVertical = c.m_X == d.m_X;
  if (abVertical) {
    if (cdVertical) return RangesOverlap(minY1, maxY1, minY2, maxY2);
    const double m2 = (cy - dy) / (cx - dx);
    const double b2 = cy - m2 * cx;
    // The height at which the sloping line passes the upright one; it must lie on both segments.
    const double y = m2 * ax + b2;
    return InRange(y, minY1, maxY1) && InRange(ax, minX2, maxX2);
  }
  if (cdVertical) {
    const double m1 = (ay - by) / (ax - bx);
    const double b1 = ay - m1 * ax;
    const double y = m1 * cx + b1;
    return InRange(y, minY2, maxY2) && InRange(cx, minX1, maxX1);
  }
  const double m1 = (ay - by) / (ax - bx);
  const double b1 = ay - m1 * ax;
  const double m2 = (cy - dy) / (cx - dx);
  const double b2 = cy - m2 * cx;
  if (m1 == m2) return RangesOverlap(minX1, maxX1, minX2, maxX2) && RangesOverlap(minY1, maxY1, minY2, maxY2);
  // Solves m1 x + b1 = m2 x + b2. For (0,0)-(4,4) and (0,4)-(4,0) that is (4 - 0) / (1 + 1) = 2,
  // with y = 2. The lines are endless, so the point must then lie within both segments.
  const double x = (b2 - b1) / (m1 - m2);
  const double y = m1 * x + b1;
  return InRange(x, minX1, maxX1) && InRange(x, minX2, maxX2) && InRange(y, minY1, maxY1) && InRange(y, minY2, maxY2);
}

// Returns true when there is no single crossing point, and false when point and t were set.
bool PlaneLineIntersection(const TVec3& l0, const TVec3& l1, const TVec3& p0, const TVec3& p1, const TVec3& p2,
                           TVec3& point, float& t) {
  TVec3 n = p0.GetSub(p1).GetCross(p0.GetSub(p2));
  n.Normalize();
  const TVec3 dir = l1.GetSub(l0);
  const float den = n.GetDot(dir);
  if (den == 0.0f) return true;  // parallel: nothing written
  // The fraction of the way from l0 to l1, not limited to 0 .. 1; the caller checks that. From z =
  // 10 to z = 0, a plane at z = 4 gives 0.6. The normal's direction cancels out.
  t = n.GetDot(p0.GetSub(l0)) / den;
  point = l0.GetAdd(dir.GetScale(t));
  return false;
}

void GetMousePositionOnNearAndFarPlane(const TCamera* camera, TVec3& nearPoint, TVec3& farPoint, float x, float y) {
  // Leaves both points as they were, so callers check the camera first.
  if (camera == nullptr) return;
  // Half the height of the near plane, from half the opening angle in degrees: 90 degrees and a
  // near distance of 1 give 1.
  const double h = std::tan(camera->m_FOVY / 2.0 * 3.14159265358979323846 / 180.0) * camera->m_ZNear;
  const double w = h * camera->m_AspectRatio;
  TVec3 look = camera->m_LookAtDirection;
  look.Normalize();
  nearPoint = camera->m_Position.GetAdd(look.GetScale(camera->m_ZNear));
  TVec3 right = camera->m_Up.GetCross(camera->m_LookAtDirection);
  right.Normalize();
  // Points down because y grows downwards on the design screen, as the offset below assumes.
  TVec3 down = right.GetCross(camera->m_LookAtDirection);
  down.Normalize();
  // The middle of the screen, x = 512, adds nothing; x = 1024 gives 0.5 x 2 x w, the right edge of
  // the near plane.
  nearPoint.Add(right.GetScale(static_cast<float>((x - 512.0) / 1024.0 * 2 * w)));
  nearPoint.Add(down.GetScale(static_cast<float>((y - 384.0) / 768.0 * 2 * h)));
  TVec3 toNear = nearPoint.GetSub(camera->m_Position);
  toNear.Normalize();
  // The far point lies m_ZFar from the camera along the line through the near point, so both
  // belong to one ray.
  farPoint = camera->m_Position.GetAdd(toNear.GetScale(camera->m_ZFar));
}

// ---------------------------------------------------------------------------------------
// Outlines

void TBoundingCircle::Render() {
  if (m_WorldMatrix == nullptr) return;
  DrawCircleOutline(m_Center, m_Radius);
}

void TBoundingRing::Render() {
  if (m_WorldMatrix == nullptr) return;
  DrawCircleOutline(m_Center, m_RadiusOuter);
  DrawCircleOutline(m_Center, m_RadiusInner);
}

void TBoundingBox::Render() {
  if (m_WorldMatrix == nullptr) return;
  // The box goes straight to the renderer with both depths 1, unlike the other kinds.
  const TVec3 corners[4] = {ToWorld(m_Min), ToWorld(TVec3(m_Max.m_X, m_Min.m_Y, 0)), ToWorld(m_Max),
                            ToWorld(TVec3(m_Min.m_X, m_Max.m_Y, 0))};
  for (int i = 0; i < 4; ++i) {
    const TVec3& a = corners[i];
    // The remainder joins the last corner to the first: after 3 comes 0.
    const TVec3& b = corners[(i + 1) % 4];
    RenderLine(a.m_X / 1024.0f, a.m_Y / 768.0f, b.m_X / 1024.0f, b.m_Y / 768.0f, m_RedTint, m_GreenTint,
               m_BlueTint, 1.0f, 1.0f, 1.0f);
  }
}

void TBoundingPolygon::Render() {
  if (m_WorldMatrix == nullptr || m_Vertex.empty()) return;
  for (size_t i = 0; i + 1 < m_Vertex.size(); ++i) DrawLocalLine(m_Vertex[i], m_Vertex[i + 1]);
  // Closes the outline, which the loop leaves open between the last and the first vertex.
  DrawLocalLine(m_Vertex.front(), m_Vertex.back());
}
