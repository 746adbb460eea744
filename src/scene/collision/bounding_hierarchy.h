#pragma once
// Named trees of hit volumes. The volumes of one level are a coarse outline; when a level
// has child hierarchies, a hit on its volumes counts only if a child is hit as well.
//
// Stored form (inside .level files; little-endian raw fields):
//   name                256-byte fixed string buffer
//   volume count        int32
//   child count         int32
//   volumes             each: kind byte (TBoundingVolumeType), then the kind's bytes
//   children            each a complete record of this form
// A hierarchy with one circle and no children takes 540 bytes. A stored tree may be at
// most MaxNestingDepth levels deep.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base_object.h"

class TBinaryReader;
class TBinaryWriter;
class TBoundingVolume;
class TCamera;
class TMatrix;
class TVec3;

class TBoundingHierarchy : public TObject {
 public:
  // The deepest stored tree that is read, counting the root as the first level: each
  // level costs only 264 bytes of file, but reading, writing and freeing a tree recurse
  // once per level.
  static constexpr int32_t MaxNestingDepth = 64;

  explicit TBoundingHierarchy(const std::string& name);
  // Takes the volume as the first entry.
  TBoundingHierarchy(TBoundingVolume* volume, const std::string& name);
  // Reads the stored form at the running position (the stored name replaces name).
  // A volume kind without a stored form, or a tree deeper than MaxNestingDepth, logs a
  // format error and raises EEngineError, like a read past the end of the file; the
  // caller's file reader handles both.
  TBoundingHierarchy(int32_t handle, int32_t& position, const std::string& name);
  // The same, as a new hierarchy.
  static std::unique_ptr<TBoundingHierarchy> CreateDecode(TBinaryReader& in, const std::string& name);
  static std::unique_ptr<TBoundingHierarchy> CreateDecode(int32_t handle, int32_t& position, const std::string& name);
  // Leaves its parent, then frees its volumes and its children.
  ~TBoundingHierarchy() override;
  TBoundingHierarchy(const TBoundingHierarchy&) = delete;
  TBoundingHierarchy& operator=(const TBoundingHierarchy&) = delete;

  // Takes ownership of the volume.
  void AddBoundingVolume(TBoundingVolume* volume);
  // Takes ownership of the child and becomes its parent.
  void AddBoundingHierarchy(TBoundingHierarchy* child);
  // Removes the child and clears its parent; the child is not freed.
  void RemoveBoundingHierarchy(TBoundingHierarchy* child);

  bool Intersect(const TVec3& point);
  bool Intersect(float x, float y, float z);
  bool Intersect(TBoundingVolume* volume);
  bool Intersect(TBoundingHierarchy* other);
  static bool IntersectTwoBoundingVolumesList(const std::vector<TBoundingVolume*>& first,
                                              const std::vector<TBoundingVolume*>& second);

  void UpdateBoundingVolumes(TMatrix* worldMatrix, TMatrix* worldInvertMatrix, TCamera* camera);
  void RenderBoundingVolumes();
  // A deep copy.
  std::unique_ptr<TBoundingHierarchy> Clone() const;

  void Encode(TBinaryWriter& out) const;
  void Encode(int32_t handle, int32_t& position) const;
  // Appends what it reads to the lists.
  void Decode(TBinaryReader& in);
  void Decode(int32_t handle, int32_t& position);

  const std::vector<TBoundingVolume*>& BoundingVolumes() const { return m_BoundingVolumes; }
  const std::vector<TBoundingHierarchy*>& BoundingHierarchies() const { return m_BoundingHierarchies; }
  const std::string& Name() const { return m_Name; }
  void SetName(const std::string& name) { m_Name = name.substr(0, 255); }
  TBoundingHierarchy* Parent() const { return m_Parent; }

 private:
  // depth: the level of this hierarchy in the stored tree, 1 for the root.
  void Decode(TBinaryReader& in, int32_t depth);
  void FreeContents();

  std::vector<TBoundingVolume*> m_BoundingVolumes;  // owned
  std::vector<TBoundingHierarchy*> m_BoundingHierarchies;  // owned
  std::string m_Name;
  TBoundingHierarchy* m_Parent = nullptr;
};
