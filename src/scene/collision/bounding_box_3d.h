#pragma once
// The 3-D hit box: an axis-aligned box in a model's local space, hit when the ray under
// the mouse -- from the camera's near plane to its far plane -- crosses one of its faces.
// It only answers under a camera node, which hands its camera to the volumes of its
// subtree; it never touches another volume.
//
// Stored form, kind byte 4 in a hierarchy: name (256-byte fixed string buffer), min x y z,
// max x y z (floats), then red, green, blue: 283 bytes.
#include <cstdint>
#include <memory>
#include <string>

#include "scene/collision/bounding_volume.h"

class TBoundingBox3D : public TBoundingVolume {
 public:
  // An empty box at the origin, as a hierarchy makes it before reading its stored form.
  explicit TBoundingBox3D(const std::string& name);
  // min holds the smaller coordinates; the name keeps at most 255 characters.
  TBoundingBox3D(const TVec3& min, const TVec3& max, const std::string& name);
  // Name, corners and colour.
  explicit TBoundingBox3D(const TBoundingBox3D& source);
  // Reads the stored form at the running position (the stored name replaces name).
  TBoundingBox3D(int32_t handle, int32_t& position, const std::string& name);

  using TBoundingVolume::Intersect;
  bool Intersect(TBoundingVolume*) override { return false; }
  // (x, y) is the mouse on the design screen; z plays no part.
  bool Intersect(float x, float y, float z) override;
  TBoundingVolumeType GetType() const override { return tBoundingBox3DType; }
  std::unique_ptr<TBoundingVolume> Clone() const override { return std::make_unique<TBoundingBox3D>(*this); }
  // The twelve edges in local space, through the world matrix the node has set.
  void Render() override;
  using TBoundingVolume::Decode;
  using TBoundingVolume::Encode;
  void Encode(TBinaryWriter& out) const override;
  void Decode(TBinaryReader& in) override;

  TVec3 m_Min;
  TVec3 m_Max;
};
