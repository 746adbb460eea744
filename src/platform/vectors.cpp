/*
 * Arithmetic, rotation, text form, storage and marker drawing for a three-component float vector.
 * Sums and products are computed in double and rounded to float through F. Methods that change the
 * vector return it, so calls can be chained; GetAdd, GetSub, GetScale and GetCross run the
 * changing method on a copy. Rotations turn x and y and leave z alone.
 */
#include "platform/vectors.h"

#include <charconv>
#include <cmath>

#include "platform/file_io.h"
#include "platform/math_utils.h"
#include "platform/os/ini_file.h"
#include "platform/os/xml_doc.h"
#include "platform/render/draw_line.h"

TVec3 TmpVec1;
TVec3 TmpVec2;
TVec3 TmpVec3;
TVec3 TmpVec4;
TVec3 TmpVec5;

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

float F(double v) { return static_cast<float>(v); }

// Three decimals with a point, halves away from zero, never "-0.000".
std::string FormatThreeDecimals(float value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  const double scaled = static_cast<double>(value) * 1000.0;  // exact for a float
  // Rounds by hand so that halves go away from zero: 1.0625 scales to 1062.5 and becomes 1063,
  // shown as 1.063, and -1.0625 becomes -1.063.
  double whole = std::trunc(scaled);
  const double rest = scaled - whole;
  if (std::fabs(rest) >= 0.5) whole += scaled < 0 ? -1.0 : 1.0;
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(whole), std::chars_format::fixed, 0);
  std::string digits(buf, res.ptr);
  // Four digits are needed to have one before the point: 0.005 gives "5", then "0005", then
  // "0.005".
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  digits.insert(digits.size() - 3, ".");
  // The sign comes from the rounded number, so -0.0004 prints as 0.000.
  if (whole < 0) digits.insert(0, "-");
  return digits;
}

}  // namespace

TVec3 TVec3::CreateDecode(int32_t handle, int32_t& position) {
  TVec3 v;
  v.Decode(handle, position);
  return v;
}

TVec3 TVec3::CreateDecode(const TIniFile& ini, const std::string& section,
                          const std::string& prefix, float defX, float defY, float defZ) {
  TVec3 v;
  v.Decode(ini, section, prefix, defX, defY, defZ);
  return v;
}

TVec3& TVec3::SetVec(float x, float y, float z) {
  m_X = x;
  m_Y = y;
  m_Z = z;
  return *this;
}

TVec3& TVec3::SetVec(const TVec3& v) { return SetVec(v.m_X, v.m_Y, v.m_Z); }
TVec3& TVec3::Copy(const TVec3& v) { return SetVec(v.m_X, v.m_Y, v.m_Z); }

// The components are passed by value, so adding a vector to itself reads them all before any is
// changed, and doubles it.
TVec3& TVec3::Add(const TVec3& v) { return Add(v.m_X, v.m_Y, v.m_Z); }

TVec3& TVec3::Add(float x, float y, float z) {
  m_X = F(static_cast<double>(m_X) + x);
  m_Y = F(static_cast<double>(m_Y) + y);
  m_Z = F(static_cast<double>(m_Z) + z);
  return *this;
}

TVec3& TVec3::Sub(const TVec3& v) { return Sub(v.m_X, v.m_Y, v.m_Z); }

TVec3& TVec3::Sub(float x, float y, float z) {
  m_X = F(static_cast<double>(m_X) - x);
  m_Y = F(static_cast<double>(m_Y) - y);
  m_Z = F(static_cast<double>(m_Z) - z);
  return *this;
}

TVec3 TVec3::GetAdd(const TVec3& v) const { return TVec3(*this).Add(v); }
TVec3 TVec3::GetAdd(float x, float y, float z) const { return TVec3(*this).Add(x, y, z); }
TVec3 TVec3::GetSub(const TVec3& v) const { return TVec3(*this).Sub(v); }

TVec3& TVec3::Scale(float s) {
  m_X = F(static_cast<double>(m_X) * s);
  m_Y = F(static_cast<double>(m_Y) * s);
  m_Z = F(static_cast<double>(m_Z) * s);
  return *this;
}

TVec3 TVec3::GetScale(float s) const { return TVec3(*this).Scale(s); }

float TVec3::GetLengthSq() const {
  const double x = m_X, y = m_Y, z = m_Z;
  return F(x * x + y * y + z * z);
}

float TVec3::GetLength() const {
  const double x = m_X, y = m_Y, z = m_Z;
  return F(std::sqrt(x * x + y * y + z * z));
}

float TVec3::GetDistance(const TVec3& v) const { return GetSub(v).GetLength(); }

bool TVec3::IsNormalized() const { return static_cast<double>(GetLength()) - 1.0 < 1e-11; }

TVec3& TVec3::Normalize() {
  if (IsNormalized()) return *this;
  const double len = GetLength();
  m_X = F(m_X / len);
  m_Y = F(m_Y / len);
  m_Z = F(m_Z / len);
  return *this;
}

TVec3& TVec3::SetLength(float length) { return Normalize().Scale(length); }

// The angle is in degrees. x and y are saved first because m_X is overwritten before m_Y needs its
// old value. (1, 0) turned by 90 becomes (0, 1) to within rounding.
TVec3& TVec3::Rotate(float angle) {
  const float a = static_cast<float>(kPi * angle / 180.0L);
  const float c = F(std::cos(static_cast<double>(a)));
  const float s = F(std::sin(static_cast<double>(a)));
  const double x = m_X, y = m_Y;
  m_X = F(x * c - y * s);
  m_Y = F(x * s + y * c);
  return *this;
}

// Moves the point to the origin, turns, and moves back: (3, 1) about (2, 1) by 90 goes through (1,
// 0) and (0, 1) to (2, 2). The zeros keep z as it is.
TVec3& TVec3::RotateAboutPoint(float angle, float px, float py) {
  Sub(px, py, 0);
  Rotate(angle);
  return Add(px, py, 0);
}

TVec3& TVec3::RotateAboutPoint(const TVec3& point, float angle) {
  return RotateAboutPoint(angle, point.m_X, point.m_Y);
}

float TVec3::GetDot(const TVec3& v) const { return GetDot(v.m_X, v.m_Y, v.m_Z); }

float TVec3::GetDot(float x, float y, float z) const {
  return F(static_cast<double>(m_X) * x + static_cast<double>(m_Y) * y +
           static_cast<double>(m_Z) * z);
}

TVec3& TVec3::Cross(const TVec3& v) { return Cross(v.m_X, v.m_Y, v.m_Z); }

// Works from copies of the old components, since they are still needed after the first write. The
// order matters: x axis cross y axis gives (0, 0, 1), the reverse gives (0, 0, -1).
TVec3& TVec3::Cross(float x, float y, float z) {
  const double ax = m_X, ay = m_Y, az = m_Z;
  m_X = F(ay * z - az * y);
  m_Y = F(az * x - ax * z);
  m_Z = F(ax * y - ay * x);
  return *this;
}

TVec3 TVec3::GetCross(const TVec3& v) const { return TVec3(*this).Cross(v); }

TVec3 TVec3::GetProjection(const TVec3& b) const {
  const float factor = F(static_cast<double>(GetDot(b)) / b.GetLength());
  return b.GetScale(factor);
}

TVec3 TVec3::GetProjection(float x, float y, float z) const { return GetProjection(TVec3(x, y, z)); }

// A quarter turn in the x, y plane, the same way as Rotate(90) but without trigonometry: (3, 4)
// becomes (-4, 3). z is kept.
TVec3 TVec3::GetRHNormal() const { return TVec3(-m_Y, m_X, m_Z); }

bool TVec3::Equals(const TVec3& v, float epsilon) const {
  return Equals(v.m_X, v.m_Y, v.m_Z, epsilon);
}

bool TVec3::Equals(float x, float y, float z, float epsilon) const {
  // epsilon applies to each axis on its own, not to the distance. The leading :: is needed because
  // the member functions of the same name hide the global one.
  return ::Equals(m_X, x, epsilon) && ::Equals(m_Y, y, epsilon) && ::Equals(m_Z, z, epsilon);
}

void TVec3::Round() {
  m_X = std::nearbyint(m_X);
  m_Y = std::nearbyint(m_Y);
  m_Z = std::nearbyint(m_Z);
}

std::string TVec3::ToString() const {
  return "(" + FormatThreeDecimals(m_X) + "," + FormatThreeDecimals(m_Y) + "," +
         FormatThreeDecimals(m_Z) + ")";
}

// One position runs through the three calls, so their order is the storage order; Decode must read
// in the same order.
void TVec3::Encode(int32_t handle, int32_t& position) const {
  WriteVariable(m_X, handle, position);
  WriteVariable(m_Y, handle, position);
  WriteVariable(m_Z, handle, position);
}

void TVec3::Decode(int32_t handle, int32_t& position) {
  ReadVariable(m_X, handle, position, DFloat);
  ReadVariable(m_Y, handle, position, DFloat);
  ReadVariable(m_Z, handle, position, DFloat);
}

void TVec3::Encode(TIniFile& ini, const std::string& section, const std::string& prefix) const {
  ini.WriteFloat(section, prefix + "X", m_X);
  ini.WriteFloat(section, prefix + "Y", m_Y);
  ini.WriteFloat(section, prefix + "Z", m_Z);
}

// The keys are the prefix plus X, Y or Z, so prefix "Pos" reads PosX, PosY and PosZ, each with its
// own default.
void TVec3::Decode(const TIniFile& ini, const std::string& section, const std::string& prefix,
                   float defX, float defY, float defZ) {
  m_X = F(ini.ReadFloat(section, prefix + "X", defX));
  m_Y = F(ini.ReadFloat(section, prefix + "Y", defY));
  m_Z = F(ini.ReadFloat(section, prefix + "Z", defZ));
}

void TVec3::Decode(const TXNode& node) {
  m_X = node.GetNodeSingle("X", 0);
  m_Y = node.GetNodeSingle("Y", 0);
  m_Z = node.GetNodeSingle("Z", 0);
}

// Marks the point with a square and its two diagonals, h being half the side. Coordinates in 1024
// x 768 units are divided down to 0..1: x = 512 with h = 4 spans 508 / 1024 to 516 / 1024. z plays
// no part.
void TVec3::Render(float h, uint8_t red, uint8_t green, uint8_t blue, float alpha) const {
  const float left = (m_X - h) / 1024.0f, right = (m_X + h) / 1024.0f;
  const float top = (m_Y - h) / 768.0f, bottom = (m_Y + h) / 768.0f;
  DrawLine(left, top, right, top, red, green, blue, alpha);
  DrawLine(right, top, right, bottom, red, green, blue, alpha);
  DrawLine(right, bottom, left, bottom, red, green, blue, alpha);
  DrawLine(left, bottom, left, top, red, green, blue, alpha);
  DrawLine(left, top, right, bottom, red, green, blue, alpha);
  DrawLine(right, top, left, bottom, red, green, blue, alpha);
}
