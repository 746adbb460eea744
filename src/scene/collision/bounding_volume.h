#pragma once
// Hit volumes: small 2-D shapes in a node's local space that answer whether a world
// point lies inside them and whether another volume touches them. Each frame the node
// hands them its world matrix, its inverse and the camera; until then they use the
// shared identity (TmpMatrix1), as if the node sat at the origin.
//
// Stored form (little-endian, raw fields; a name is a 256-byte fixed string buffer; RGB
// is red, green, blue):
//   circle  (0): name, radius, centre x y z, RGB                   275 bytes
//   box     (1): name, min x y z, max x y z, RGB                   283 bytes
//   polygon (2): name, RGB, vertex count (int32), vertices x y z   263 + 12 per vertex
//   pixel   (3): RGB                                               3 bytes
//   ring    (6): name, outer radius, inner radius, centre, RGB     279 bytes
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base_object.h"
#include "platform/matrices.h"
#include "platform/vectors.h"

class TBinaryReader;
class TBinaryWriter;
class TCamera;
class TSceneNode;
struct TSprite;

enum TBoundingVolumeType : uint8_t {
  tBoundingCircleType = 0,
  tBoundingBoxType = 1,
  tBoundingPolygonType = 2,
  tPixelPerfectCollisionType = 3,
  tBoundingBox3DType = 4,
  tPixelPerefectPlane3D = 5,  // no volume has this kind
  tBoundingRingType = 6,
};

class TBoundingVolume : public TObject {
 public:
  TBoundingVolume() = default;
  explicit TBoundingVolume(const std::string& name);
  TBoundingVolume(const TBoundingVolume&) = delete;
  TBoundingVolume& operator=(const TBoundingVolume&) = delete;

  // Does this volume touch the other one (see the kinds for which pairs are tested).
  virtual bool Intersect(TBoundingVolume* other) = 0;
  // Is the world point inside.
  virtual bool Intersect(const TVec3& point) { return Intersect(point.m_X, point.m_Y, point.m_Z); }
  virtual bool Intersect(float x, float y, float z) = 0;
  virtual TBoundingVolumeType GetType() const = 0;
  // Stores the references; the volume must not outlive the matrices.
  virtual void Update(TMatrix* worldMatrix, TMatrix* worldInvertMatrix, TCamera* camera);
  // The debug outline in the volume's colour; the base kind draws nothing.
  virtual void Render() {}
  // A new volume of the same kind.
  virtual std::unique_ptr<TBoundingVolume> Clone() const = 0;
  // The kind's stored form (without the kind byte); the base kind stores the three
  // colour bytes, red, green, blue.
  virtual void Encode(TBinaryWriter& out) const;
  virtual void Decode(TBinaryReader& in);
  // The same at the running position of a file.
  void Encode(int32_t handle, int32_t& position) const;
  void Decode(int32_t handle, int32_t& position);

  const std::string& Name() const { return m_Name; }
  void SetName(const std::string& name);
  TMatrix* GetWorldMatrix() const { return m_WorldMatrix; }

  std::string m_Name;  // at most 255 characters
  uint8_t m_RedTint = 255;
  uint8_t m_BlueTint = 0;
  uint8_t m_GreenTint = 0;
  TMatrix* m_WorldMatrix = &TmpMatrix1;  // not owned
  TMatrix* m_WorldInvertMatrix = &TmpMatrix1;  // not owned
  TCamera* m_Camera = nullptr;  // not owned

 protected:
  // The world point in this volume's local space.
  TVec3 ToLocal(float x, float y, float z) const;
  TVec3 ToWorld(const TVec3& local) const;
  // Length of (r, 0, 0) through the matrix, less its origin: r scaled by the x axis.
  static float ScaledRadius(const TMatrix& matrix, float radius);
  // One outline segment between two local points, through DrawLine.
  void DrawLocalLine(const TVec3& a, const TVec3& b) const;
  // A circle outline of about 20-unit segments (at least 5 per 20 units of circumference
  // for small circles; none below a radius of 20 / 2 pi).
  void DrawCircleOutline(const TVec3& center, float radius) const;
  // A disc in the space of `world` (a circle, or a ring's outer disc) against another
  // volume: circles, boxes and polygons are tested, every other kind answers false.
  static bool IntersectDisc(const TVec3& center, float radius, TMatrix* world, TBoundingVolume* other);
};

class TBoundingCircle : public TBoundingVolume {
 public:
  TBoundingCircle(const TVec3& center, float radius, const std::string& name);
  TBoundingCircle(const std::string& name, float x, float y, float z, float radius);
  // Centre, radius and name; colour and matrices take their defaults.
  explicit TBoundingCircle(const TBoundingCircle& source);
  // Reads the stored form at the running position (the stored name replaces name).
  TBoundingCircle(int32_t handle, int32_t& position, const std::string& name);

  using TBoundingVolume::Intersect;
  bool Intersect(TBoundingVolume* other) override;
  bool Intersect(float x, float y, float z) override;
  TBoundingVolumeType GetType() const override { return tBoundingCircleType; }
  std::unique_ptr<TBoundingVolume> Clone() const override { return std::make_unique<TBoundingCircle>(*this); }
  void Render() override;
  using TBoundingVolume::Decode;
  using TBoundingVolume::Encode;
  void Encode(TBinaryWriter& out) const override;
  void Decode(TBinaryReader& in) override;

  // The radius in world units (taken through the x axis of the world matrix).
  float GetWorldRadius() const { return ScaledRadius(*m_WorldMatrix, m_Radius); }

  TVec3 m_Center;
  float m_Radius = 0;
};

class TBoundingBox : public TBoundingVolume {
 public:
  explicit TBoundingBox(const std::string& name);
  TBoundingBox(const TVec3& min, const TVec3& max, const std::string& name);
  explicit TBoundingBox(const TBoundingBox& source);
  TBoundingBox(int32_t handle, int32_t& position, const std::string& name);

  using TBoundingVolume::Intersect;
  bool Intersect(TBoundingVolume* other) override;
  bool Intersect(float x, float y, float z) override;
  TBoundingVolumeType GetType() const override { return tBoundingBoxType; }
  std::unique_ptr<TBoundingVolume> Clone() const override { return std::make_unique<TBoundingBox>(*this); }
  void Render() override;
  using TBoundingVolume::Decode;
  using TBoundingVolume::Encode;
  void Encode(TBinaryWriter& out) const override;
  void Decode(TBinaryReader& in) override;

  TVec3 m_Min;  // the smaller x and y
  TVec3 m_Max;

 private:
  friend class TBoundingVolume;  // IntersectDisc
  friend class TBoundingPolygon;
  // The box as host against a circle given by centre, radius and matrices.
  bool IntersectCircle(const TVec3& center, float radius, const TMatrix& circleWorld);
  bool IntersectBox(const TBoundingBox& other);
};

class TBoundingPolygon : public TBoundingVolume {
 public:
  explicit TBoundingPolygon(const std::string& name);
  explicit TBoundingPolygon(const TBoundingPolygon& source);
  TBoundingPolygon(int32_t handle, int32_t& position, const std::string& name);

  void AddVertex(const TVec3& vertex);
  void AddVertex(float x, float y, float z);

  using TBoundingVolume::Intersect;
  bool Intersect(TBoundingVolume* other) override;
  bool Intersect(float x, float y, float z) override;
  TBoundingVolumeType GetType() const override { return tBoundingPolygonType; }
  std::unique_ptr<TBoundingVolume> Clone() const override { return std::make_unique<TBoundingPolygon>(*this); }
  void Render() override;
  using TBoundingVolume::Decode;
  using TBoundingVolume::Encode;
  void Encode(TBinaryWriter& out) const override;
  void Decode(TBinaryReader& in) override;

  std::vector<TVec3> m_Vertex;  // the last vertex joins the first

 private:
  friend class TBoundingVolume;  // IntersectDisc
  friend class TBoundingBox;
  bool IntersectCircle(const TVec3& center, float radius, const TMatrix& circleWorld);
  bool IntersectBox(const TBoundingBox& box);
  bool IntersectPolygon(TBoundingPolygon& other);
};

class TBoundingRing : public TBoundingVolume {
 public:
  TBoundingRing(const TVec3& center, float radiusOuter, float radiusInner, const std::string& name);
  explicit TBoundingRing(const TBoundingRing& source);
  // Reads the stored form (the ring's kind is rebuilt by hierarchies as well).
  TBoundingRing(int32_t handle, int32_t& position, const std::string& name);

  using TBoundingVolume::Intersect;
  // Against a circle, box or polygon the ring counts as its outer disc; the other kinds
  // asked about a ring answer false.
  bool Intersect(TBoundingVolume* other) override;
  bool Intersect(float x, float y, float z) override;
  TBoundingVolumeType GetType() const override { return tBoundingRingType; }
  std::unique_ptr<TBoundingVolume> Clone() const override { return std::make_unique<TBoundingRing>(*this); }
  void Render() override;
  using TBoundingVolume::Decode;
  using TBoundingVolume::Encode;
  void Encode(TBinaryWriter& out) const override;
  void Decode(TBinaryReader& in) override;

  TVec3 m_Center;
  float m_RadiusOuter = 0;
  float m_RadiusInner = 0;
};

// Finds the sprite of the current frame of an image node's current visual. The image
// node's unit installs it; while none is installed the pixel test finds no sprite.
using TCurrentFrameSpriteLookup = TSprite* (*)(TSceneNode* node);
extern TCurrentFrameSpriteLookup CurrentFrameSpriteLookup;

class TPixelPerfectCollision : public TBoundingVolume {
 public:
  TPixelPerfectCollision(TSceneNode* sceneNode, float alphaThreshold, const std::string& name);
  explicit TPixelPerfectCollision(const TPixelPerfectCollision& source);
  // Reads the stored form (the colour bytes only); no node and threshold 0.
  TPixelPerfectCollision(int32_t handle, int32_t& position, const std::string& name);

  using TBoundingVolume::Intersect;
  bool Intersect(TBoundingVolume*) override { return false; }
  bool Intersect(float x, float y, float z) override;
  TBoundingVolumeType GetType() const override { return tPixelPerfectCollisionType; }
  std::unique_ptr<TBoundingVolume> Clone() const override { return std::make_unique<TPixelPerfectCollision>(*this); }

  // The test on one sprite with the point in local space (image pixels). An image
  // without alpha (NoAlphaMode, or no alpha plane) is opaque everywhere.
  static bool HitsSprite(const TSprite* sprite, const TVec3& local, float alphaThreshold);

  float m_AlphaThreshHold = 0;  // 0..1
  TSceneNode* m_SceneNode = nullptr;  // not owned
};

// Plane geometry (x and y only).
float Distance(float x1, float y1, float x2, float y2);
float PointToSegmentDistance(float px, float py, float ax, float ay, float bx, float by);
bool CircleLineSegmentIntersection(const TVec3& center, const TVec3& a, const TVec3& b, float radius);
// Parallel segments whose x and y ranges overlap count as meeting, even side by side.
bool TwoLineSegmentIntersection(const TVec3& a, const TVec3& b, const TVec3& c, const TVec3& d);
// True when the line through l0 and l1 is parallel to the plane through p0, p1, p2
// (nothing written); false when it meets the plane, with the point and t written.
bool PlaneLineIntersection(const TVec3& l0, const TVec3& l1, const TVec3& p0, const TVec3& p1,
                           const TVec3& p2, TVec3& point, float& t);
// The points on the camera's near and far planes under the design-screen point.
void GetMousePositionOnNearAndFarPlane(const TCamera* camera, TVec3& nearPoint, TVec3& farPoint, float x,
                                       float y);
