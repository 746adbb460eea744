/*
 * Keeps a tree of hit volumes, tests it from coarse to fine, and copies, draws and stores it. A
 * hit must pass the volumes of a level before the children are asked, and a level without children
 * decides by its volumes alone. Each level owns its volumes and children through raw pointers,
 * while the parent link lets a dying child leave its parent's list. UpdateBoundingVolumes has to
 * pass the current matrices down before a test or a drawing.
 */
#include "scene/collision/bounding_hierarchy.h"

#include <algorithm>

#include "platform/binary_codec.h"
#include "platform/logger.h"
#include "platform/utilities.h"
#include "scene/collision/bounding_box_3d.h"
#include "scene/collision/bounding_volume.h"

TBoundingHierarchy::TBoundingHierarchy(const std::string& name) { SetName(name); }

TBoundingHierarchy::TBoundingHierarchy(TBoundingVolume* volume, const std::string& name) {
  SetName(name);
  AddBoundingVolume(volume);
}

TBoundingHierarchy::TBoundingHierarchy(int32_t handle, int32_t& position, const std::string& name) {
  SetName(name);
  try {
    Decode(handle, position);
  } catch (...) {
    FreeContents();  // the destructor does not run for a constructor that throws
    throw;
  }
}

std::unique_ptr<TBoundingHierarchy> TBoundingHierarchy::CreateDecode(TBinaryReader& in, const std::string& name) {
  auto hierarchy = std::make_unique<TBoundingHierarchy>(name);
  // If reading raises, the unique_ptr frees the half-read tree; here the destructor does run,
  // since construction was complete.
  hierarchy->Decode(in);
  return hierarchy;
}

std::unique_ptr<TBoundingHierarchy> TBoundingHierarchy::CreateDecode(int32_t handle, int32_t& position,
                                                                     const std::string& name) {
  TBinaryReader in(handle, position);
  return CreateDecode(in, name);
}

TBoundingHierarchy::~TBoundingHierarchy() {
  // Leaving the parent first keeps a freed pointer out of its list, which would otherwise be freed
  // a second time.
  if (m_Parent != nullptr) m_Parent->RemoveBoundingHierarchy(this);
  FreeContents();
}

// Volumes have no link back, so a plain loop can free them. Freeing a child erases it from the
// list being walked, so that loop fetches the front anew each time instead of holding an iterator.
void TBoundingHierarchy::FreeContents() {
  for (TBoundingVolume* v : m_BoundingVolumes) delete v;
  m_BoundingVolumes.clear();
  // Each child removes itself from the list as it is freed.
  while (!m_BoundingHierarchies.empty()) delete m_BoundingHierarchies.front();
}

void TBoundingHierarchy::AddBoundingVolume(TBoundingVolume* volume) {
  if (volume != nullptr) m_BoundingVolumes.push_back(volume);
}

// The child must not be in another hierarchy's list: only the new parent is recorded here, and the
// old one would keep its pointer. Take it out with RemoveBoundingHierarchy first.
void TBoundingHierarchy::AddBoundingHierarchy(TBoundingHierarchy* child) {
  if (child == nullptr) return;
  m_BoundingHierarchies.push_back(child);
  child->m_Parent = this;
}

void TBoundingHierarchy::RemoveBoundingHierarchy(TBoundingHierarchy* child) {
  auto it = std::find(m_BoundingHierarchies.begin(), m_BoundingHierarchies.end(), child);
  // A hierarchy that is not a child of this one keeps its own parent link.
  if (it == m_BoundingHierarchies.end()) return;
  m_BoundingHierarchies.erase(it);
  child->m_Parent = nullptr;
}

bool TBoundingHierarchy::Intersect(const TVec3& point) { return Intersect(point.m_X, point.m_Y, point.m_Z); }

// Takes a world point. A level without volumes gives no hit, even if a child would, because the
// children are reached only through a volume that was hit.
bool TBoundingHierarchy::Intersect(float x, float y, float z) {
  for (TBoundingVolume* v : m_BoundingVolumes) {
    if (!v->Intersect(x, y, z)) continue;
    if (m_BoundingHierarchies.empty()) return true;
    for (TBoundingHierarchy* child : m_BoundingHierarchies) {
      if (child->Intersect(x, y, z)) return true;
    }
  }
  return false;
}

bool TBoundingHierarchy::Intersect(TBoundingVolume* volume) {
  for (TBoundingVolume* v : m_BoundingVolumes) {
    if (!v->Intersect(volume)) continue;
    if (m_BoundingHierarchies.empty()) return true;
    for (TBoundingHierarchy* child : m_BoundingHierarchies) {
      if (child->Intersect(volume)) return true;
    }
  }
  return false;
}

// Descends the other tree first, down to its leaves, and only then this one, requiring the volumes
// to meet at each step. With child A here and child X there, the calls run this/other, this/X,
// A/X, and the last pair of leaves decides.
bool TBoundingHierarchy::Intersect(TBoundingHierarchy* other) {
  if (other == nullptr || m_BoundingVolumes.empty()) return false;
  if (!IntersectTwoBoundingVolumesList(m_BoundingVolumes, other->m_BoundingVolumes)) return false;
  if (!other->m_BoundingHierarchies.empty()) {
    for (TBoundingHierarchy* child : other->m_BoundingHierarchies) {
      if (Intersect(child)) return true;
    }
    return false;
  }
  if (m_BoundingHierarchies.empty()) return true;
  for (TBoundingHierarchy* child : m_BoundingHierarchies) {
    // The other hierarchy is a leaf by now, so from here on only this side goes deeper.
    if (child->Intersect(other)) return true;
  }
  return false;
}

// Stops at the first pair that meets; an empty list on either side gives false.
bool TBoundingHierarchy::IntersectTwoBoundingVolumesList(const std::vector<TBoundingVolume*>& first,
                                                         const std::vector<TBoundingVolume*>& second) {
  for (TBoundingVolume* a : first) {
    for (TBoundingVolume* b : second) {
      if (a->Intersect(b)) return true;
    }
  }
  return false;
}

// The whole subtree gets the same matrices, so child volumes are placed in the space of the same
// node and not relative to their parent level.
void TBoundingHierarchy::UpdateBoundingVolumes(TMatrix* worldMatrix, TMatrix* worldInvertMatrix, TCamera* camera) {
  for (TBoundingVolume* v : m_BoundingVolumes) v->Update(worldMatrix, worldInvertMatrix, camera);
  for (TBoundingHierarchy* child : m_BoundingHierarchies) child->UpdateBoundingVolumes(worldMatrix, worldInvertMatrix, camera);
}

void TBoundingHierarchy::RenderBoundingVolumes() {
  for (TBoundingVolume* v : m_BoundingVolumes) v->Render();
  for (TBoundingHierarchy* child : m_BoundingHierarchies) child->RenderBoundingVolumes();
}

// The copy has no parent, whatever the source had; its children are linked to the new levels by
// AddBoundingHierarchy.
std::unique_ptr<TBoundingHierarchy> TBoundingHierarchy::Clone() const {
  auto copy = std::make_unique<TBoundingHierarchy>(m_Name);
  for (const TBoundingVolume* v : m_BoundingVolumes) copy->AddBoundingVolume(v->Clone().release());
  for (const TBoundingHierarchy* child : m_BoundingHierarchies) copy->AddBoundingHierarchy(child->Clone().release());
  return copy;
}

// Both counts come before the volumes and children because Decode needs them to know where each
// list ends. The order must stay in step with Decode.
void TBoundingHierarchy::Encode(TBinaryWriter& out) const {
  out.Name(m_Name);
  out.I32(static_cast<int32_t>(m_BoundingVolumes.size()));
  out.I32(static_cast<int32_t>(m_BoundingHierarchies.size()));
  for (const TBoundingVolume* v : m_BoundingVolumes) {
    // The kind is written here and not by the volume, since Decode must know which class to create
    // before it can read the rest.
    out.U8(static_cast<uint8_t>(v->GetType()));
    v->Encode(out);
  }
  for (const TBoundingHierarchy* child : m_BoundingHierarchies) child->Encode(out);
}

void TBoundingHierarchy::Encode(int32_t handle, int32_t& position) const {
  TBinaryWriter out(handle, position);
  Encode(out);
}

void TBoundingHierarchy::Decode(TBinaryReader& in) { Decode(in, 1); }

void TBoundingHierarchy::Decode(int32_t handle, int32_t& position) {
  TBinaryReader in(handle, position);
  Decode(in, 1);
}

namespace {

// A blank volume of a kind that has a stored form, else null.
std::unique_ptr<TBoundingVolume> NewStoredVolume(uint8_t kind) {
  // The zeros and empty names are only placeholders until Decode fills the volume. A kind added
  // here also needs its stored form to match what its Encode writes.
  switch (kind) {
    case tBoundingCircleType: return std::make_unique<TBoundingCircle>(TVec3(), 0.0f, "");
    case tBoundingBoxType: return std::make_unique<TBoundingBox>("");
    case tBoundingPolygonType: return std::make_unique<TBoundingPolygon>("");
    case tPixelPerfectCollisionType: return std::make_unique<TPixelPerfectCollision>(nullptr, 0.0f, "");
    case tBoundingBox3DType: return std::make_unique<TBoundingBox3D>("");
    case tBoundingRingType: return std::make_unique<TBoundingRing>(TVec3(), 0.0f, 0.0f, "");
    default: return nullptr;
  }
}

// The stored form has no length per volume or child: the rest of the record cannot be
// found past a part that is not read, so the read stops.
[[noreturn]] void RaiseFormatError(const std::string& message) {
  LogError(message, "TBoundingHierarchy.Decode");
  throw EEngineError(message);
}

}  // namespace

void TBoundingHierarchy::Decode(TBinaryReader& in, int32_t depth) {
  // Checked before anything of the level is read: level 64 still passes, level 65 raises.
  if (depth > MaxNestingDepth) {
    RaiseFormatError("Bounding hierarchy nested deeper than " + ITS(MaxNestingDepth) + " levels at position " +
                     ITS(in.Position()));
  }
  in.Name(m_Name);
  int32_t volumeCount = 0;
  int32_t childCount = 0;
  in.I32(volumeCount);
  in.I32(childCount);
  for (int32_t i = 0; i < volumeCount; ++i) {
    uint8_t kind = 0;
    in.U8(kind);
    std::unique_ptr<TBoundingVolume> volume = NewStoredVolume(kind);
    if (volume == nullptr) {
      RaiseFormatError("Unknown bounding volume kind " + ITS(kind) + " in hierarchy \"" + m_Name + "\" at position " +
                       ITS(in.Position() - 1));
    }
    // The unique_ptr still owns the volume while it reads, so an exception frees it; the list
    // takes over only a fully read volume.
    volume->Decode(in);
    m_BoundingVolumes.push_back(volume.release());
  }
  for (int32_t i = 0; i < childCount; ++i) {
    auto child = std::make_unique<TBoundingHierarchy>("");
    // The child is attached after its whole record is read. If it raises, it has no parent yet and
    // is freed with all it holds.
    child->Decode(in, depth + 1);
    AddBoundingHierarchy(child.release());
  }
}
