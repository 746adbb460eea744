#pragma once
// The placement and look of one scene node: position, anchor, pivot, scale, rotation,
// shear and flips, tint, alpha and lightness, the visible and active flags, and how its
// image is mapped (texture anchor, scale and rotation, texture and quad corners).
// The node composes its world matrix from these values; animations and content change
// a node by writing them.
#include "platform/base_object.h"
#include "platform/matrices.h"
#include "platform/vectors.h"

class TTransform : public TObject {
 public:
  // Every default of the table: position, anchor and pivot at 0, unit scale, white
  // tint, alpha and lightness 1, visible and active.
  TTransform();
  explicit TTransform(const TVec3& position);
  // Every value given; active, texture and corner fields at their defaults. The
  // rotation goes through SetRotation.
  TTransform(const TVec3& position, const TVec3& anchor, const TVec3& pivot, float rotation,
             const TVec3& scale, const TVec3& shear, float red, float blue, float green, float alpha,
             bool flipX, bool flipY, float lightness, bool visible);
  // A deep copy.
  TTransform(const TTransform& source) = default;
  TTransform& operator=(const TTransform& source) = default;

  // A new copy that the caller owns.
  TTransform* Clone() const { return new TTransform(*this); }

  // Wraps into -180 .. <180; NaN leaves the rotation unchanged.
  void SetRotation(float degrees);
  // Clamp into 0..1 (NaN gives 0).
  void SetRed(float value);
  void SetGreen(float value);
  void SetBlue(float value);
  void SetRGB(float red, float green, float blue);
  void SetRGBByte(uint8_t red, uint8_t green, uint8_t blue);
  // Shows or hides the node and switches its updates and mouse tests with it.
  void SetVisible(bool flag);
  // Turns the node's upper side towards the direction.
  void Align(const TVec3& direction);

  // The vector properties hand out the owned vector itself: callers move a node by
  // changing the components of Position() in place.
  TVec3& Position() { return m_Position; }
  TVec3& Anchor() { return m_Anchor; }
  TVec3& UVAnchor() { return m_UVAnchor; }
  TVec3& Pivot() { return m_Pivot; }
  TVec3& Scale() { return m_Scale; }
  TVec3& UVScale() { return m_UVScale; }
  TVec3& Shear() { return m_Shear; }
  TVec3& TopLeftUV() { return m_TopLeftUV; }
  TVec3& TopRightUV() { return m_TopRightUV; }
  TVec3& BottomRightUV() { return m_BottomRightUV; }
  TVec3& BottomLeftUV() { return m_BottomLeftUV; }
  TVec3& TopLeftPoint() { return m_TopLeftPoint; }
  TVec3& TopRightPoint() { return m_TopRightPoint; }
  TVec3& BottomRightPoint() { return m_BottomRightPoint; }
  TVec3& BottomLeftPoint() { return m_BottomLeftPoint; }
  TMatrix& RotationMatrix() { return m_RotationMatrix; }
  const TVec3& Position() const { return m_Position; }
  const TVec3& Anchor() const { return m_Anchor; }
  const TVec3& Pivot() const { return m_Pivot; }
  const TVec3& Scale() const { return m_Scale; }
  const TVec3& Shear() const { return m_Shear; }

  float Rotation() const { return m_Rotation; }
  float Red() const { return m_Red; }
  float Green() const { return m_Green; }
  float Blue() const { return m_Blue; }
  float Alpha() const { return m_Alpha; }
  float Lightness() const { return m_Lightness; }
  bool Visible() const { return m_Visible; }
  bool Active() const { return m_Active; }
  bool FlipX() const { return m_FlipX; }
  bool FlipY() const { return m_FlipY; }

  // Fields in their declared order. The tint is kept red, blue, green, while every
  // operation that takes a colour takes red, green, blue.
  TVec3 m_Position{0, 0, 0};
  TVec3 m_Anchor{0, 0, 0};
  TVec3 m_UVAnchor{0.5f, 0.5f, 0};
  TVec3 m_Pivot{0, 0, 0};
  TVec3 m_Scale{1, 1, 1};
  TVec3 m_UVScale{1, 1, 1};
  float m_Rotation = 0;
  float m_UVRotation = 0;
  TMatrix m_RotationMatrix;  // used instead of the angles while the node says so
  float m_RotationBeforeShear = 0;
  TVec3 m_Shear{0, 0, 0};
  float m_Red = 1;
  float m_Blue = 1;
  float m_Green = 1;
  float m_Alpha = 1;
  bool m_FlipX = false;
  bool m_FlipY = false;
  float m_Lightness = 1;
  bool m_Visible = true;
  bool m_Active = true;
  TVec3 m_TopLeftUV{0, 0, 0};
  TVec3 m_TopRightUV{1, 0, 0};
  TVec3 m_BottomRightUV{1, 1, 0};
  TVec3 m_BottomLeftUV{0, 1, 0};
  TVec3 m_TopLeftPoint{0, 0, 0};
  TVec3 m_TopRightPoint{1, 0, 0};
  TVec3 m_BottomRightPoint{1, 1, 0};
  TVec3 m_BottomLeftPoint{0, 1, 0};
};

// The angle in degrees of the direction, clockwise from straight up (negative y):
// (0, -1) gives 0, (1, 0) gives 90, (0, 1) gives 180, (-1, 0) gives -90.
float AlignAngle(const TVec3& direction);
