/*
 * Stores transform values and brings angles and colours into range. The colour setters clamp to 0
 * to 1, while the full constructor stores colours as given and sends only the rotation through
 * SetRotation. Align turns a direction into an angle and takes the same route.
 */
#include "scene/transform.h"

#include <cmath>
#include <cstdint>

namespace {

float ClampUnit(float value) {
  if (value > 1.0f) return 1.0f;
  if (value >= 0.0f) return value;
  return 0.0f;  // below 0 and NaN
}

}  // namespace

TTransform::TTransform() = default;

TTransform::TTransform(const TVec3& position) : m_Position(position) {}

TTransform::TTransform(const TVec3& position, const TVec3& anchor, const TVec3& pivot, float rotation,
                       const TVec3& scale, const TVec3& shear, float red, float blue, float green,
                       float alpha, bool flipX, bool flipY, float lightness, bool visible)
    : m_Position(position),
      m_Anchor(anchor),
      m_Pivot(pivot),
      m_Scale(scale),
      m_Shear(shear),
      m_Red(red),
      m_Blue(blue),
      m_Green(green),
      m_Alpha(alpha),
      m_FlipX(flipX),
      m_FlipY(flipY),
      m_Lightness(lightness),
      m_Visible(visible) {
  SetRotation(rotation);
}

void TTransform::SetRotation(float degrees) {
  if (std::isnan(degrees)) return;
  // Whole turns are taken off in integer arithmetic so that large angles keep their
  // fraction exactly; the remainder keeps the sign of the angle.
  const double v = degrees;
  const double whole = std::trunc(v);
  double r = v - whole;
  // The bound lies just under the largest 64-bit integer, beyond which the cast would be
  // undefined. For 725.5, whole is 725, its remainder is 5 and r becomes 5.5.
  if (std::fabs(whole) < 9.2e18) {
    r += static_cast<double>(static_cast<int64_t>(whole) % 360);
  } else {
    r += std::fmod(whole, 360.0);  // beyond 64 bits (and infinities, which give NaN)
  }
  // Folds the remainder into the half-turn range: 270 becomes -90, -190 becomes 170 and 180
  // becomes -180.
  if (r < -180.0) {
    r += 360.0;
  } else if (r >= 180.0) {
    r -= 360.0;
  }
  // An infinite angle arrives here as NaN and leaves the previous rotation in place.
  if (std::isnan(r)) return;
  m_Rotation = static_cast<float>(r);
}

void TTransform::SetRed(float value) { m_Red = ClampUnit(value); }
void TTransform::SetGreen(float value) { m_Green = ClampUnit(value); }
void TTransform::SetBlue(float value) { m_Blue = ClampUnit(value); }

void TTransform::SetRGB(float red, float green, float blue) {
  SetRed(red);
  SetGreen(green);
  SetBlue(blue);
}

void TTransform::SetRGBByte(uint8_t red, uint8_t green, uint8_t blue) {
  SetRGB(red / 255.0f, green / 255.0f, blue / 255.0f);
}

void TTransform::SetVisible(bool flag) {
  m_Visible = flag;
  m_Active = flag;
}

void TTransform::Align(const TVec3& direction) { SetRotation(AlignAngle(direction)); }

// Measures from straight up with y pointing down: (0, -1) gives 0, (1, 0) gives 90 and (-1, 0)
// gives -90.
float AlignAngle(const TVec3& direction) {
  return static_cast<float>(std::atan2(static_cast<double>(direction.m_X), -static_cast<double>(direction.m_Y)) *
                            57.29577951308232);
}
