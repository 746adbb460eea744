#pragma once
// The game's one vector type: three single-precision components. Operations named Get...
// (and Clone) return a new vector; the others change the vector and return it, so calls
// chain. Arithmetic runs in double precision and each result is stored as a float.
#include <cstdint>
#include <string>

class TIniFile;
class TXNode;

class TVec3 {
 public:
  TVec3() = default;
  TVec3(float x, float y, float z) : m_X(x), m_Y(y), m_Z(z) {}
  TVec3(const TVec3& other) = default;
  TVec3& operator=(const TVec3& other) = default;

  // Reads the binary form (see Encode) at the running position.
  static TVec3 CreateDecode(int32_t handle, int32_t& position);
  // Reads the INI form (keys prefix + "X", "Y", "Z"), with defaults for missing keys.
  static TVec3 CreateDecode(const TIniFile& ini, const std::string& section,
                            const std::string& prefix, float defX, float defY, float defZ);

  float X() const { return m_X; }
  float Y() const { return m_Y; }
  float Z() const { return m_Z; }
  void SetX(float v) { m_X = v; }
  void SetY(float v) { m_Y = v; }
  void SetZ(float v) { m_Z = v; }

  TVec3& SetVec(float x, float y, float z);
  TVec3& SetVec(const TVec3& v);
  TVec3& Copy(const TVec3& v);
  TVec3 Clone() const { return *this; }

  TVec3& Add(const TVec3& v);
  TVec3& Add(float x, float y, float z);
  TVec3& Sub(const TVec3& v);
  TVec3& Sub(float x, float y, float z);
  TVec3 GetAdd(const TVec3& v) const;
  TVec3 GetAdd(float x, float y, float z) const;
  TVec3 GetSub(const TVec3& v) const;
  TVec3& Scale(float s);
  TVec3 GetScale(float s) const;

  float GetLength() const;
  float GetLengthSq() const;
  float GetDistance(const TVec3& v) const;
  // True for every vector whose length is at most 1 + 1e-11, the zero vector included.
  bool IsNormalized() const;
  // Scales vectors longer than 1 to unit length; shorter ones stay as they are.
  TVec3& Normalize();
  // Normalize, then Scale by the length (so a short vector only grows by the factor).
  TVec3& SetLength(float length);
  // Turns in the x-y plane; with the screen's y axis pointing down a positive angle
  // (degrees) turns clockwise. z is unchanged.
  TVec3& Rotate(float angle);
  TVec3& RotateAboutPoint(float angle, float px, float py);
  TVec3& RotateAboutPoint(const TVec3& point, float angle);

  float GetDot(const TVec3& v) const;
  float GetDot(float x, float y, float z) const;
  TVec3& Cross(const TVec3& v);
  TVec3& Cross(float x, float y, float z);
  TVec3 GetCross(const TVec3& v) const;
  // b scaled by (self . b) / |b| -- divided by the length of b, not its square.
  TVec3 GetProjection(const TVec3& b) const;
  TVec3 GetProjection(float x, float y, float z) const;
  // (-y, x, z)
  TVec3 GetRHNormal() const;
  // Each component differs by less than epsilon (strictly).
  bool Equals(const TVec3& v, float epsilon) const;
  bool Equals(float x, float y, float z, float epsilon) const;
  // Each component to the nearest integer, halves to the even neighbour.
  void Round();
  // "(x,y,z)", each with three decimals and a point: "(1.500,-2.000,0.000)".
  std::string ToString() const;

  // Binary form: x, y, z as three 4-byte floats (12 bytes, no header) at the running
  // position, which advances. Decoding past the end raises "Error reading out of EOF".
  void Encode(int32_t handle, int32_t& position) const;
  void Decode(int32_t handle, int32_t& position);
  // INI form: keys prefix + "X", "Y", "Z" in the section.
  void Encode(TIniFile& ini, const std::string& section, const std::string& prefix) const;
  void Decode(const TIniFile& ini, const std::string& section, const std::string& prefix,
              float defX, float defY, float defZ);
  // XML form: child values "X", "Y", "Z", 0 when missing.
  void Decode(const TXNode& node);

  // Debug marker: the square of half side halfSize around (x, y) on the design screen and
  // its two diagonals, drawn as six lines.
  void Render(float halfSize, uint8_t red, uint8_t green, uint8_t blue, float alpha) const;

  float m_X = 0;
  float m_Y = 0;
  float m_Z = 0;
};

// Scratch vectors for main-thread code: set all three components before use and keep
// no reference across calls.
extern TVec3 TmpVec1;
extern TVec3 TmpVec2;
extern TVec3 TmpVec3;
extern TVec3 TmpVec4;
extern TVec3 TmpVec5;
