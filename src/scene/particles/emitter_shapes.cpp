/*
 * Gives particles their start positions relative to an emitter, and draws, copies and stores the
 * shapes these positions come from. CreateEmitterShape reads a kind number and builds the matching
 * class, whose constructor reads the rest; EncodeEmitterShape is its mirror. Storage runs through
 * one Fields list per kind, which a walker object applies to binary data or INI keys, so a list's
 * order is the stored layout. Image shapes need one more step: their running-sum tables must be
 * built by Init before a position can be drawn from them. Position draws share the global random
 * generator, so adding, dropping or reordering a draw changes what a given seed produces.
 */
#include "scene/particles/emitter_shapes.h"

#include <algorithm>
#include <cmath>
#include <concepts>
#include <type_traits>

#include "platform/binary_codec.h"
#include "platform/matrices.h"
#include "platform/os/ini_file.h"
#include "platform/random.h"
#include "platform/render/draw_line.h"
#include "platform/render/frame_draw.h"
#include "platform/render/sprite_store.h"
#include "scene/animation/curve_functions.h"

// A const object at namespace scope has internal linkage by default; the extern declaration in the
// included header is what makes this one visible to other sources.
const char* const kDefaultEmitterShapeImage = "data\\Art\\Particles\\EmitterShapes\\Smile.jpg";

namespace {

// Has to outlive every call, because ItemScale hands out a reference to it.
const TVec3 kUnitScale(1, 1, 1);

// Each kind lists its fields once, with their INI keys, in the order of its stored bytes
// (which is also the order of its INI keys). Four field walkers run that list: the
// binary reader and writer (which pass over the keys) and the INI reader and writer, so
// no direction can drift from another.

template <class Shape, class Kind>
concept ShapeOf = std::same_as<std::remove_const_t<Shape>, Kind>;

// The key and default parameters are ignored here. They exist only so that a Fields list compiles
// unchanged against the INI walkers too.
template <class Codec>
struct TBinaryFields {
  Codec& io;
  template <class V>
  void Single(const char*, V& v) {
    io.F32(v);
  }
  template <class V>
  void Vector(const char*, V& v, float = 0) {
    io.Vec3(v);
  }
  template <class V>
  void Text(const char*, V& text, const char*) {
    io.Name(text);
  }
  // The curve functions keep their own binary forms.
  template <class F>
  void Curve(const char*, F& function) {
    // Decided at compile time: the branch for the other direction is discarded when the template
    // is instantiated, so a reader never has to compile the Encode call nor a writer the Decode
    // call.
    if constexpr (Codec::kReading) {
      function->Decode(io.Handle(), io.Position());
    } else {
      function->Encode(io.Handle(), io.Position());
    }
  }
};

// Takes its values by const reference, since WriteKeys passes a const shape. The default given to
// Text and Vector plays no part in writing.
struct TIniWriteFields {
  TIniFile& ini;
  std::string section;
  void Single(const char* key, float v) { ini.WriteFloat(section, key, v); }
  void Vector(const char* key, const TVec3& v, float = 0) { v.Encode(ini, section, key); }
  void Text(const char* key, const std::string& text, const char*) { ini.WriteString(section, key, text); }
  void Curve(const char* key, const std::unique_ptr<TBezierFunction>& function) {
    function->Encode(ini, section, key);
  }
};

// Missing or unreadable values give the defaults.
struct TIniReadFields {
  const TIniFile& ini;
  std::string section;
  void Single(const char* key, float& v) { v = static_cast<float>(ini.ReadFloat(section, key, 0)); }
  // The single default fills all three components, so the image scale, listed with 1, falls back
  // to (1, 1, 1) and the other vectors to (0, 0, 0).
  void Vector(const char* key, TVec3& v, float def = 0) { v = TVec3::CreateDecode(ini, section, key, def, def, def); }
  void Text(const char* key, std::string& text, const char* def) { text = ini.ReadString(section, key, def); }
  // A new curve replaces the old one.
  void Curve(const char* key, std::unique_ptr<TBezierFunction>& function) {
    function = TBezierFunction::CreateDecode(ini, section, key);
  }
};

// ShapeOf strips const before comparing, so this one overload serves writers, which pass a const
// shape, and readers, which pass a mutable one. Without the constraint the Fields overloads would
// be ambiguous.
template <class IO, ShapeOf<TPointEmitterShape> S>
void Fields(IO& io, S& s) {
  io.Vector("Point", s.m_Point);
}

template <class IO, ShapeOf<TCircleEmitterShape> S>
void Fields(IO& io, S& s) {
  io.Single("OuterRadius", s.m_OuterRadius);
  io.Single("InnerRadius", s.m_InnerRadius);
  io.Vector("Center", s.m_Center);
}

template <class IO, ShapeOf<TLineEmitterShape> S>
void Fields(IO& io, S& s) {
  io.Vector("Point1", s.m_Point1);
  io.Vector("Point2", s.m_Point2);
  io.Single("Radius", s.m_Radius);
}

template <class IO, ShapeOf<TRectangleEmitterShape> S>
void Fields(IO& io, S& s) {
  // The outer corners come before the inner ones. Swapping lines here would still compile, as all
  // four are vectors, but would read existing binary records into the wrong corners.
  io.Vector("OuterMin", s.m_OuterMin);
  io.Vector("OuterMax", s.m_OuterMax);
  io.Vector("InnerMin", s.m_InnerMin);
  io.Vector("InnerMax", s.m_InnerMax);
  io.Single("Rotation", s.m_Rotation);
}

template <class IO, ShapeOf<TBezierEmitterShape> S>
void Fields(IO& io, S& s) {
  io.Single("Radius", s.m_Radius);
  // The curve sits between two floats and is read by its own decoder, so Rotation can only be
  // found once the curve has been read completely.
  io.Curve("Bezier", s.m_BezierFunction);
  io.Single("Rotation", s.m_Rotation);
}

// Binary only: the polyline shape has no INI form.
template <class IO, ShapeOf<TLineSegmentEmitterShape> S>
void Fields(IO& io, S& s) {
  // The INI walkers could not run this list: their Curve takes a pointer to a TBezierFunction, not
  // to a TLineSegmentFunction.
  io.Curve("", s.m_LineSegmentFunction);
  io.Single("Radius", s.m_Radius);
  io.Single("Rotation", s.m_Rotation);
}

template <class IO, ShapeOf<TImageEmitterShape> S>
void Fields(IO& io, S& s) {
  io.Text("ImagePath", s.m_ImagePath, kDefaultEmitterShapeImage);
  io.Vector("Center", s.m_Center);
  io.Vector("Scale", s.m_Scale, 1);
  io.Single("Rotation", s.m_Rotation);
}

template <class S>
void WriteBytes(TBinaryWriter& out, const S& shape) {
  TBinaryFields<TBinaryWriter> io{out};
  Fields(io, shape);
}

template <class S>
void ReadBytes(TBinaryReader& in, S& shape) {
  TBinaryFields<TBinaryReader> io{in};
  Fields(io, shape);
}

template <class S>
void WriteKeys(TIniFile& ini, const std::string& name, const S& shape) {
  // An emitter named "Smoke" keeps its shape in the section "SmokeShape". WriteKeys and ReadKeys
  // must build this name alike.
  TIniWriteFields io{ini, name + "Shape"};
  Fields(io, shape);
}

template <class S>
void ReadKeys(const TIniFile& ini, const std::string& name, S& shape) {
  TIniReadFields io{ini, name + "Shape"};
  Fields(io, shape);
}

// A debug line between two design-screen points.
void Line(const TVec3& a, const TVec3& b, uint8_t red, uint8_t green, uint8_t blue) {
  // Scales design coordinates of 1024 x 768 to fractions of the screen: the point (512, 384)
  // becomes (0.5, 0.5).
  DrawLine(a.m_X / 1024.0f, a.m_Y / 768.0f, b.m_X / 1024.0f, b.m_Y / 768.0f, red, green, blue, 1.0f);
}

void Marker(const TVec3& p, uint8_t red, uint8_t green, uint8_t blue) { p.Render(5.0f, red, green, blue, 1.0f); }

// A circle of straight pieces around c, starting at c + (radius, 0, 0).
void CircleOutline(const TVec3& c, float radius) {
  const int32_t n = CircleOutlineSegments(radius);
  // Covers negative radii and those too small for a single piece, and keeps the division by n
  // below from dividing by zero.
  if (n <= 0) return;
  TVec3 from = c.GetAdd(radius, 0, 0);
  for (int32_t i = 0; i < n; ++i) {
    TVec3 to = from;
    // Each end point is the previous one turned by a further 360 / n degrees, so n steps lead back
    // round to the start. With n = 30 a step is 12 degrees.
    to.RotateAboutPoint(c, 360.0f / static_cast<float>(n));
    Line(from, to, 255, 0, 0);
    from = to;
  }
}

// p += (0, offsetY, 0) turned by a random angle.
void AddRadius(TVec3& p, float offsetY) {
  // The length of the offset is fixed and only its angle is random, so points land on a circle
  // around p, not spread over a disk.
  TVec3 offset(0, offsetY, 0);
  offset.Rotate(Random() * 360.0f);
  p.Add(offset);
}

// A point of the curve at a random parameter, moved by the radius in a random direction
// (downwards before the turn), then turned.
TVec3 CurvePosition(TBaseFunction& curve, float radius, float rotation) {
  TVec3 p(0, 0, 0);
  curve.Run(p, Random());
  // A zero radius also skips the random angle, so a particle costs one draw without a radius and
  // two with one.
  if (radius != 0) AddRadius(p, -radius);
  // Turned last and about the origin, which is the emitter, so the rotation carries the radius
  // offset along with the curve point.
  if (rotation != 0) p.Rotate(rotation);
  return p;
}

// Lines between consecutive points, each turned and moved; then, when asked, green
// markers at the points.
void PolylineOutline(const TVec3List& nodes, float rotation, const TVec3& at, uint8_t red, uint8_t green,
                     bool markers) {
  // Takes the point by value because Rotate and Add change it in place; the nodes of the shape
  // must stay as they are.
  auto place = [&](TVec3 p) { return p.Rotate(rotation).Add(at); };
  // Starting at 1 makes an empty list or a single node draw no line, and avoids the underflow that
  // size() - 1 would give on an empty list.
  for (size_t i = 1; i < nodes.size(); ++i) Line(place(*nodes[i - 1]), place(*nodes[i]), red, green, 0);
  if (!markers) return;
  for (const auto& node : nodes) Marker(place(*node), 0, 255, 0);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Base

void TBaseEmitterShape::Render(const TVec3&, bool) {}

// The pointer refers to a field of the emitter, so the emitter has to outlive the shape's use of
// it.
const TVec3& TBaseEmitterShape::ItemScale() const { return m_ItemScale != nullptr ? *m_ItemScale : kUnitScale; }

std::unique_ptr<TBaseEmitterShape> CreateEmitterShape(TBinaryReader& in) {
  int32_t stored = 0;
  in.I32(stored);
  // Only the low byte counts: a stored 0x103 gives kind 3, a rectangle, while -1 gives 255 and is
  // refused.
  const uint32_t kind = static_cast<uint32_t>(stored) & 0xFFu;
  switch (kind) {
    case TPointEmitterShapeType:
      // Each constructor expects the reader to stand just behind the kind number and consumes
      // exactly its own kind's bytes.
      return std::make_unique<TPointEmitterShape>(in);
    case TCircleEmitterShapeType:
      return std::make_unique<TCircleEmitterShape>(in);
    case TLineEmitterShapeType:
      return std::make_unique<TLineEmitterShape>(in);
    case TRectangleEmitterShapeType:
      return std::make_unique<TRectangleEmitterShape>(in);
    case TBezierEmitterShapeType:
      return std::make_unique<TBezierEmitterShape>(in);
    case TImageEmitterShapeType:
      return std::make_unique<TImageEmitterShape>(in);
    case TLineSegmentEmitterShapeType:
      return std::make_unique<TLineSegmentEmitterShape>(in);
    default:
      // There is no value to return after this call, so Refuse must not come back.
      in.Refuse("emitter shape kind " + std::to_string(kind) + " outside 0..6");
  }
}

void EncodeEmitterShape(TBinaryWriter& out, const TBaseEmitterShape& shape) {
  // The kind has to go first, at the full 32 bits that CreateEmitterShape reads, although the enum
  // itself is one byte wide.
  out.I32(static_cast<int32_t>(shape.GetType()));
  shape.EncodeBinary(out);
}

// ---------------------------------------------------------------------------------------
// Point

TVec3 TPointEmitterShape::GetParticlePosition(bool, float) { return m_Point; }

void TPointEmitterShape::Render(const TVec3& emitterPosition, bool) {
  Marker(emitterPosition.GetAdd(m_Point), 255, 0, 0);
}

std::unique_ptr<TBaseEmitterShape> TPointEmitterShape::Clone() const {
  return std::make_unique<TPointEmitterShape>(m_Point);
}

// These forwarding overrides are repeated in each class because Fields is chosen by the static
// type of *this; in the base class no Fields overload would match.
void TPointEmitterShape::EncodeBinary(TBinaryWriter& out) const { WriteBytes(out, *this); }

void TPointEmitterShape::DecodeBinary(TBinaryReader& in) { ReadBytes(in, *this); }

void TPointEmitterShape::Encode(TIniFile& ini, const std::string& name) const { WriteKeys(ini, name, *this); }

void TPointEmitterShape::Decode(const TIniFile& ini, const std::string& name) { ReadKeys(ini, name, *this); }

// ---------------------------------------------------------------------------------------
// Line

TVec3 TLineEmitterShape::GetParticlePosition(bool, float) {
  const float t = Random();
  // One t drives both axes, which keeps the point on the segment: from (0, 0) to (100, 50), t =
  // 0.25 gives (25, 12.5). The z of the end points is dropped.
  TVec3 p(m_Point1.m_X + t * (m_Point2.m_X - m_Point1.m_X), m_Point1.m_Y + t * (m_Point2.m_Y - m_Point1.m_Y), 0);
  if (m_Radius != 0) AddRadius(p, m_Radius);
  return p;
}

// Shows the segment and its two ends only; the radius that scatters particles around it is not
// drawn.
void TLineEmitterShape::Render(const TVec3& emitterPosition, bool) {
  const TVec3 a = emitterPosition.GetAdd(m_Point1);
  const TVec3 b = emitterPosition.GetAdd(m_Point2);
  Line(a, b, 255, 0, 0);
  Marker(a, 0, 255, 0);
  Marker(b, 0, 255, 0);
}

std::unique_ptr<TBaseEmitterShape> TLineEmitterShape::Clone() const {
  return std::make_unique<TLineEmitterShape>(m_Point1, m_Point2, m_Radius);
}

void TLineEmitterShape::EncodeBinary(TBinaryWriter& out) const { WriteBytes(out, *this); }

void TLineEmitterShape::DecodeBinary(TBinaryReader& in) { ReadBytes(in, *this); }

void TLineEmitterShape::Encode(TIniFile& ini, const std::string& name) const { WriteKeys(ini, name, *this); }

void TLineEmitterShape::Decode(const TIniFile& ini, const std::string& name) { ReadKeys(ini, name, *this); }

// ---------------------------------------------------------------------------------------
// Circle

int32_t CircleOutlineSegments(float radius) {
  // About one piece per 20 units of circumference, with small counts multiplied by 5 to look
  // round. Radius 100 gives 31 pieces; radius 20 gives 6 and so 30; radius 3 gives 0, which
  // CircleOutline takes as nothing to draw.
  int32_t n = static_cast<int32_t>(std::trunc(2.0 * M_PI * static_cast<double>(radius) / 20.0));
  if (n < 10) n *= 5;
  return n;
}

TVec3 TCircleEmitterShape::GetParticlePosition(bool, float) {
  // With an inner radius of 20 and an outer one of 50, a draw of 0.5 gives 35. Because the radius
  // is uniform, particles lie denser towards the inside.
  const float radius = m_InnerRadius + Random() * (m_OuterRadius - m_InnerRadius);
  // Kept in a member rather than a local because the emitter needs the angle of this very
  // particle; the next call overwrites it.
  m_RotationOfLastParticle = Random() * 360.0f;
  TVec3 p(radius, 0, 0);
  p.Rotate(m_RotationOfLastParticle);
  const TVec3& s = ItemScale();
  // Only the centre is multiplied by the item scale; the radius drawn above goes in unscaled.
  p.Add(m_Center.m_X * s.m_X, m_Center.m_Y * s.m_Y, 0);
  return p;
}

void TCircleEmitterShape::Render(const TVec3& emitterPosition, bool) {
  const TVec3 c = emitterPosition.GetAdd(m_Center);
  if (m_InnerRadius != 0) CircleOutline(c, m_InnerRadius);
  // Equal radii describe a plain circle, which the line above has already drawn.
  if (m_OuterRadius != m_InnerRadius && m_OuterRadius != 0) CircleOutline(c, m_OuterRadius);
  Marker(c, 0, 255, 0);
}

std::unique_ptr<TBaseEmitterShape> TCircleEmitterShape::Clone() const {
  // The copy starts with a last angle of 0 and no item scale, so its centre is unscaled until
  // SetItemScale is called on it.
  return std::make_unique<TCircleEmitterShape>(m_OuterRadius, m_InnerRadius, m_Center);
}

void TCircleEmitterShape::EncodeBinary(TBinaryWriter& out) const { WriteBytes(out, *this); }

void TCircleEmitterShape::DecodeBinary(TBinaryReader& in) { ReadBytes(in, *this); }

void TCircleEmitterShape::Encode(TIniFile& ini, const std::string& name) const { WriteKeys(ini, name, *this); }

void TCircleEmitterShape::Decode(const TIniFile& ini, const std::string& name) { ReadKeys(ini, name, *this); }

// ---------------------------------------------------------------------------------------
// Rectangle

TRectangleEmitterShape::TRectangleEmitterShape(const TVec3& outerMin, const TVec3& outerMax, const TVec3& innerMin,
                                               const TVec3& innerMax, float rotation) {
  Init(outerMin, outerMax, innerMin, innerMax, rotation);
}

void TRectangleEmitterShape::Init(const TVec3& outerMin, const TVec3& outerMax, const TVec3& innerMin,
                                  const TVec3& innerMax, float rotation) {
  m_OuterMin = outerMin;
  m_OuterMax = outerMax;
  m_InnerMin = innerMin;
  m_InnerMax = innerMax;
  m_Rotation = rotation;
}

TVec3 TRectangleEmitterShape::GetParticlePosition(bool, float) {
  TVec3 p(0, 0, 0);
  // Picks a top/bottom pair or a side pair, then one band of the pair. With outer (-100, -50) to
  // (100, 50) and inner (-60, -30) to (60, 30), this branch takes x from -100 to 100 and y from 30
  // to 50 or from -30 to -50. Both pairs run the full outer length, so the corners belong to two
  // bands. Either way a particle uses four draws.
  if (Random() >= 0.5f) {
    p.m_X = m_OuterMin.m_X + Random() * (m_OuterMax.m_X - m_OuterMin.m_X);
    if (Random() >= 0.5f) {
      p.m_Y = m_InnerMax.m_Y + Random() * (m_OuterMax.m_Y - m_InnerMax.m_Y);
    } else {
      p.m_Y = m_InnerMin.m_Y + Random() * (m_OuterMin.m_Y - m_InnerMin.m_Y);
    }
  } else {
    // The side bands: y covers the full outer height and x lies between an inner and an outer
    // edge.
    p.m_Y = m_OuterMin.m_Y + Random() * (m_OuterMax.m_Y - m_OuterMin.m_Y);
    if (Random() >= 0.5f) {
      p.m_X = m_InnerMax.m_X + Random() * (m_OuterMax.m_X - m_InnerMax.m_X);
    } else {
      p.m_X = m_InnerMin.m_X + Random() * (m_OuterMin.m_X - m_InnerMin.m_X);
    }
  }
  if (m_Rotation != 0) p.Rotate(m_Rotation);
  return p;
}

void TRectangleEmitterShape::Render(const TVec3& emitterPosition, bool) {
  for (const auto& [lo, hi] : {std::pair{&m_InnerMin, &m_InnerMax}, std::pair{&m_OuterMin, &m_OuterMax}}) {
    // The corners are listed going round the rectangle, so joining each to the next, with the
    // modulo closing the loop, draws the edges and no diagonal.
    TVec3 corners[4] = {*lo, TVec3(hi->m_X, lo->m_Y, 0), *hi, TVec3(lo->m_X, hi->m_Y, 0)};
    for (TVec3& c : corners) c.Rotate(m_Rotation).Add(emitterPosition);
    for (int i = 0; i < 4; ++i) Line(corners[i], corners[(i + 1) % 4], 255, 0, 0);
  }
  for (const TVec3* c : {&m_InnerMin, &m_InnerMax, &m_OuterMin, &m_OuterMax}) {
    // A copy, since Rotate and Add would otherwise move the shape's own corner.
    TVec3 p = *c;
    Marker(p.Rotate(m_Rotation).Add(emitterPosition), 0, 255, 0);
  }
}

std::unique_ptr<TBaseEmitterShape> TRectangleEmitterShape::Clone() const {
  return std::make_unique<TRectangleEmitterShape>(m_OuterMin, m_OuterMax, m_InnerMin, m_InnerMax, m_Rotation);
}

void TRectangleEmitterShape::EncodeBinary(TBinaryWriter& out) const { WriteBytes(out, *this); }

void TRectangleEmitterShape::DecodeBinary(TBinaryReader& in) { ReadBytes(in, *this); }

void TRectangleEmitterShape::Encode(TIniFile& ini, const std::string& name) const { WriteKeys(ini, name, *this); }

void TRectangleEmitterShape::Decode(const TIniFile& ini, const std::string& name) { ReadKeys(ini, name, *this); }

// ---------------------------------------------------------------------------------------
// Bezier

TBezierEmitterShape::TBezierEmitterShape(std::unique_ptr<TBezierFunction> function, float radius, float rotation)
    : m_BezierFunction(std::move(function)), m_Radius(radius), m_Rotation(rotation) {
  // The other methods dereference the curve without a check, so a null argument is replaced by a
  // default-constructed curve.
  if (m_BezierFunction == nullptr) m_BezierFunction = std::make_unique<TBezierFunction>();
}

// The curve must exist before DecodeBinary runs, because the binary walker decodes into the
// existing object instead of creating one.
TBezierEmitterShape::TBezierEmitterShape(TBinaryReader& in) : m_BezierFunction(std::make_unique<TBezierFunction>()) {
  DecodeBinary(in);
}

// Defined here and not in the header, where TBezierFunction is only declared: unique_ptr needs the
// complete type to delete it.
TBezierEmitterShape::~TBezierEmitterShape() = default;

TVec3 TBezierEmitterShape::GetParticlePosition(bool, float) {
  return CurvePosition(*m_BezierFunction, m_Radius, m_Rotation);
}

void TBezierEmitterShape::Render(const TVec3& emitterPosition, bool) {
  // The control polygon in green, the curve in 100 red pieces, markers at the nodes.
  TVec3List curve;
  // 100 pieces need 101 points; the inclusive bound makes the last parameter exactly 1.0, the end
  // of the curve.
  for (int32_t i = 0; i <= 100; ++i) {
    curve.push_back(std::make_unique<TVec3>());
    m_BezierFunction->Run(*curve.back(), static_cast<float>(i) / 100.0f);
  }
  PolylineOutline(m_BezierFunction->m_Nodes, m_Rotation, emitterPosition, 0, 255, false);
  PolylineOutline(curve, m_Rotation, emitterPosition, 255, 0, false);
  // The node markers come after both outlines, which is why neither PolylineOutline call above
  // asks for markers.
  for (const auto& node : m_BezierFunction->m_Nodes) {
    TVec3 p = *node;
    Marker(p.Rotate(m_Rotation).Add(emitterPosition), 0, 255, 0);
  }
}

std::unique_ptr<TBaseEmitterShape> TBezierEmitterShape::Clone() const {
  // The curve's own clone refuses fewer than three nodes; the shape keeps what it has.
  return std::make_unique<TBezierEmitterShape>(std::make_unique<TBezierFunction>(*m_BezierFunction), m_Radius,
                                               m_Rotation);
}

void TBezierEmitterShape::EncodeBinary(TBinaryWriter& out) const { WriteBytes(out, *this); }

void TBezierEmitterShape::DecodeBinary(TBinaryReader& in) { ReadBytes(in, *this); }

void TBezierEmitterShape::Encode(TIniFile& ini, const std::string& name) const { WriteKeys(ini, name, *this); }

void TBezierEmitterShape::Decode(const TIniFile& ini, const std::string& name) { ReadKeys(ini, name, *this); }

// ---------------------------------------------------------------------------------------
// Line segments

TLineSegmentEmitterShape::TLineSegmentEmitterShape(const TLineSegmentEmitterShape& source)
    : TBaseEmitterShape(),
      m_LineSegmentFunction(source.m_LineSegmentFunction->Clone()),
      m_Radius(source.m_Radius),
      m_Rotation(source.m_Rotation) {}

TLineSegmentEmitterShape::TLineSegmentEmitterShape(TBinaryReader& in)
    : m_LineSegmentFunction(std::make_unique<TLineSegmentFunction>()) {
  // As with the Bezier shape, this decodes into the polyline object created just above.
  DecodeBinary(in);
}

TLineSegmentEmitterShape::~TLineSegmentEmitterShape() = default;

TVec3 TLineSegmentEmitterShape::GetParticlePosition(bool, float) {
  return CurvePosition(*m_LineSegmentFunction, m_Radius, m_Rotation);
}

void TLineSegmentEmitterShape::Render(const TVec3& emitterPosition, bool) {
  PolylineOutline(m_LineSegmentFunction->m_Nodes, m_Rotation, emitterPosition, 255, 0, true);
}

std::unique_ptr<TBaseEmitterShape> TLineSegmentEmitterShape::Clone() const {
  // Goes through the copy constructor, which default-constructs the base, so the item scale
  // pointer is not carried over.
  return std::make_unique<TLineSegmentEmitterShape>(*this);
}

void TLineSegmentEmitterShape::EncodeBinary(TBinaryWriter& out) const { WriteBytes(out, *this); }

void TLineSegmentEmitterShape::DecodeBinary(TBinaryReader& in) { ReadBytes(in, *this); }

void TLineSegmentEmitterShape::Encode(TIniFile&, const std::string&) const {}

void TLineSegmentEmitterShape::Decode(const TIniFile&, const std::string&) {}

// ---------------------------------------------------------------------------------------
// Image

TImageEmitterShape::TImageEmitterShape(const std::string& imagePath, const TVec3& center, const TVec3& scale,
                                       float rotation) {
  Init(imagePath, center, scale, rotation);
}

TImageEmitterShape::TImageEmitterShape(TBinaryReader& in) {
  DecodeBinary(in);
  // Init takes references and assigns the members, so it is given copies instead of references to
  // the fields it is about to write.
  const TVec3 center = m_Center;
  const TVec3 scale = m_Scale;
  Init(m_ImagePath, center, scale, m_Rotation);
}

void TImageEmitterShape::Init(const std::string& imagePath, const TVec3& center, const TVec3& scale,
                              float rotation) {
  // Stays false while the image loads; the sprite overload called below sets the final value in
  // both branches.
  m_canEmit = false;
  m_ImagePath = imagePath;
  TSprite sprite;
  CreateSprite(sprite);
  if (!imagePath.empty() && LoadSpriteWithoutRefreshing(imagePath, "", sprite)) {
    // The sprite is local, so it is passed with disposeSprite set: the tables keep all that is
    // needed of its pixels.
    Init(&sprite, center, scale, rotation, true);
  } else {
    Init(nullptr, center, scale, rotation, false);
  }
}

void TImageEmitterShape::Init(TSprite* sprite, const TVec3& center, const TVec3& scale, float rotation,
                              bool disposeSprite) {
  // A sprite without pixel data or with an empty side is treated like no sprite at all.
  if (sprite != nullptr && sprite->ColorData != nullptr && sprite->Width > 0 && sprite->Height > 0) {
    const int32_t w = sprite->Width;
    const int32_t h = sprite->Height;
    m_ImageWidth = w;
    m_ImageHeight = h;
    m_ArrayLength = w * h;
    m_ImageData.assign(static_cast<size_t>(m_ArrayLength), 0);
    m_RandomDataArray.assign(static_cast<size_t>(m_ArrayLength), 0);
    // The sums are signed 32-bit and wrap past 2^31 (a dark image of more than about
    // 8.4 million pixels), counted unsigned so that the wrap is defined.
    uint32_t sum = 0;
    for (int32_t k = 0; k < m_ArrayLength; ++k) {
      // Three bytes per pixel with blue first, rows packed without padding; the other two channels
      // have no influence on emission.
      const uint8_t blue = sprite->ColorData[3 * static_cast<size_t>(k)];
      sum += 255u - blue;
      m_ImageData[static_cast<size_t>(k)] = blue;
      // Entry k holds the weight of pixels 0 to k together. Blue bytes 255, 155 and 55 weigh 0,
      // 100 and 200 and give the sums 0, 100 and 300, with 300 as the limit.
      m_RandomDataArray[static_cast<size_t>(k)] = static_cast<int32_t>(sum);
    }
    m_RandomLimit = static_cast<int32_t>(sum);
  } else {
    // The two vectors keep their old contents here, so readers must go by m_ArrayLength and not by
    // the vector sizes.
    m_ImageWidth = m_ImageHeight = m_ArrayLength = m_RandomLimit = 0;
  }
  m_Center = center;
  m_Scale = scale;
  m_Rotation = rotation;
  // Has to follow the table code, since CanEmitParticles reads m_ImageData and m_ArrayLength.
  m_canEmit = CanEmitParticles();
  if (disposeSprite && sprite != nullptr) DisposeSprite(*sprite);
}

// Swaps the pixels but leaves m_ImagePath alone; Clone, Render and both stored forms go by that
// path, not by the sprite given here.
void TImageEmitterShape::SetImage(TSprite* sprite, bool disposeSprite) {
  const TVec3 center = m_Center;
  const TVec3 scale = m_Scale;
  Init(sprite, center, scale, m_Rotation, disposeSprite);
}

void TImageEmitterShape::ClearImageData() {
  m_RandomDataArray.clear();
  m_ImageData.clear();
  // With the length at 0, GetParticlePosition returns (0, 0, 0) before it touches the emptied
  // tables or draws a random number.
  m_ImageWidth = m_ImageHeight = m_ArrayLength = m_RandomLimit = 0;
}

bool TImageEmitterShape::CanEmitParticles() const {
  // The smaller of the two lengths guards against tables that outlive their image and against
  // cleared ones. Raising a negative length to 0 first keeps the cast from turning it into a huge
  // count.
  const size_t n = std::min(m_ImageData.size(), static_cast<size_t>(std::max(m_ArrayLength, 0)));
  for (size_t k = 0; k < n; ++k) {
    if (m_ImageData[k] < 255) return true;
  }
  return false;
}

TVec3 TImageEmitterShape::GetParticlePosition(bool attachedTo3D, float) {
  const int32_t n = m_ArrayLength;
  if (n <= 0 || m_ImageWidth <= 0) return TVec3(0, 0, 0);
  const std::vector<int32_t>& c = m_RandomDataArray;
  // Multiplied as a double, because a float cannot hold every integer above 2^24 and the sum of a
  // larger image exceeds that.
  const int32_t target = static_cast<int32_t>(std::trunc(static_cast<double>(m_RandomLimit) * Random()));
  int32_t i = n / 2;
  int32_t low = 0;
  int32_t high = n;
  // Binary search for the first entry that reaches the target. With sums 0, 100, 300 and target
  // 150 it starts at i = 1, finds 100 too small, moves to i = 2 and stops, as 100 < 150 <= 300. A
  // new i is computed only while low < high, so it stays below n and the reads of c are in range.
  for (;;) {
    const size_t at = static_cast<size_t>(i);
    if (target <= c[at] && (i == 0 || target > c[at - 1])) break;
    if (target > c[at]) {
      low = i + 1;
      // A single candidate is left, so it is taken without another comparison; it may be n itself,
      // which the clamp below brings back.
      if (low == high) {
        ++i;
        break;
      }
      if (low > high) break;
      i = (high + low) / 2;
    } else {
      // Entry i - 1 also reaches the target, so the answer lies before i. This makes high an
      // inclusive bound, whereas it starts as the exclusive n.
      high = i - 1;
      if (low == high) {
        --i;
        break;
      }
      if (high < low) break;
      i = (high + low) / 2;
    }
  }
  // The search ends inside the table for every target below the limit; keep it there.
  i = std::clamp(i, 0, n - 1);
  // A random spot inside the chosen pixel. At width 4, index 6 is column 2, row 1; with a scale of
  // 2, x falls between 4 and 6 and y between 2 and 4.
  TVec3 p(Random() * m_Scale.m_X + static_cast<float>(i % m_ImageWidth) * m_Scale.m_X,
          Random() * m_Scale.m_Y + static_cast<float>(i / m_ImageWidth) * m_Scale.m_Y, 0);
  // The centre is given in image pixels, hence the scaling before it is subtracted.
  p.Sub(m_Center.m_X * m_Scale.m_X, m_Center.m_Y * m_Scale.m_Y, 0);
  // Image rows count downwards while y is negated for a 3-D node. The flip must come before the
  // rotation, or it would mirror the angle as well.
  if (attachedTo3D) p.m_Y = -p.m_Y;
  if (m_Rotation != 0) p.Rotate(m_Rotation);
  return p;
}

void TImageEmitterShape::Render(const TVec3& emitterPosition, bool attachedTo3D) {
  TSprite sprite;
  CreateSprite(sprite);
  // Loads the image from its path on each call, independently of the emission tables.
  if (LoadSpritePNGorJPGWithAlpha(m_ImagePath, sprite)) {
    // A shared scratch matrix, reset before use; whatever it held before is lost.
    TMatrix& m = TmpMatrix2;
    m.MakeIdentityMatrix();
    m.Translate(-m_Center.m_X, m_Center.m_Y, 0);
    if (attachedTo3D) {
      m.Rotate(m_Rotation);
      m.Scale(m_Scale);
    } else {
      m.Scale(m_Scale);
      m.Rotate(m_Rotation);
    }
    m.Translate(emitterPosition);
    const float flat[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    // The 3-D quad extends to negative y, matching the sign flip in GetParticlePosition, while the
    // texture coordinates stay the same.
    const float raised[8] = {0, 0, 1, 0, 1, -1, 0, -1};
    const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const float depth = attachedTo3D ? 0.0f : 1.0f;
    const float depths[4] = {depth, depth, depth, depth};
    const float normals[12] = {};
    // A 2-D node passes the 1024 x 768 design size that Line also divides by; a 3-D node passes 1
    // x 1.
    RenderSprite(255, 255, 255, 1.0f, 0.7f, true, attachedTo3D ? 1 : 1024, attachedTo3D ? 1 : 768, m, &sprite,
                 attachedTo3D ? raised : flat, &TmpMatrix1, uvs, depths, normals, false, false);
  }
  Marker(emitterPosition.GetAdd(m_Center), 0, 255, 0);
  DisposeSprite(sprite);
}

std::unique_ptr<TBaseEmitterShape> TImageEmitterShape::Clone() const {
  return std::make_unique<TImageEmitterShape>(m_ImagePath, m_Center, m_Scale, m_Rotation);
}

void TImageEmitterShape::EncodeBinary(TBinaryWriter& out) const { WriteBytes(out, *this); }

// Fills in the stored fields only. The tables are built by the reader constructor, which calls
// Init afterwards.
void TImageEmitterShape::DecodeBinary(TBinaryReader& in) { ReadBytes(in, *this); }

void TImageEmitterShape::Encode(TIniFile& ini, const std::string& name) const { WriteKeys(ini, name, *this); }

void TImageEmitterShape::Decode(const TIniFile& ini, const std::string& name) {
  // Reads the path and placement without touching the tables; the Init call below then loads the
  // image and rebuilds them.
  ReadKeys(ini, name, *this);
  const std::string path = m_ImagePath;
  const TVec3 center = m_Center;
  const TVec3 scale = m_Scale;
  Init(path, center, scale, m_Rotation);
}
