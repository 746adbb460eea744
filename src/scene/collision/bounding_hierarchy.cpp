#include "scene/collision/bounding_hierarchy.h"

#include <algorithm>

#include "platform/file_io.h"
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

TBoundingHierarchy::~TBoundingHierarchy() {
  if (m_Parent != nullptr) m_Parent->RemoveBoundingHierarchy(this);
  FreeContents();
}

void TBoundingHierarchy::FreeContents() {
  for (TBoundingVolume* v : m_BoundingVolumes) delete v;
  m_BoundingVolumes.clear();
  // Each child removes itself from the list as it is freed.
  while (!m_BoundingHierarchies.empty()) delete m_BoundingHierarchies.front();
}

void TBoundingHierarchy::AddBoundingVolume(TBoundingVolume* volume) {
  if (volume != nullptr) m_BoundingVolumes.push_back(volume);
}

void TBoundingHierarchy::AddBoundingHierarchy(TBoundingHierarchy* child) {
  if (child == nullptr) return;
  m_BoundingHierarchies.push_back(child);
  child->m_Parent = this;
}

void TBoundingHierarchy::RemoveBoundingHierarchy(TBoundingHierarchy* child) {
  auto it = std::find(m_BoundingHierarchies.begin(), m_BoundingHierarchies.end(), child);
  if (it == m_BoundingHierarchies.end()) return;
  m_BoundingHierarchies.erase(it);
  child->m_Parent = nullptr;
}

bool TBoundingHierarchy::Intersect(const TVec3& point) { return Intersect(point.m_X, point.m_Y, point.m_Z); }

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
    if (child->Intersect(other)) return true;
  }
  return false;
}

bool TBoundingHierarchy::IntersectTwoBoundingVolumesList(const std::vector<TBoundingVolume*>& first,
                                                         const std::vector<TBoundingVolume*>& second) {
  for (TBoundingVolume* a : first) {
    for (TBoundingVolume* b : second) {
      if (a->Intersect(b)) return true;
    }
  }
  return false;
}

void TBoundingHierarchy::UpdateBoundingVolumes(TMatrix* worldMatrix, TMatrix* worldInvertMatrix, TCamera* camera) {
  for (TBoundingVolume* v : m_BoundingVolumes) v->Update(worldMatrix, worldInvertMatrix, camera);
  for (TBoundingHierarchy* child : m_BoundingHierarchies) child->UpdateBoundingVolumes(worldMatrix, worldInvertMatrix, camera);
}

void TBoundingHierarchy::RenderBoundingVolumes() {
  for (TBoundingVolume* v : m_BoundingVolumes) v->Render();
  for (TBoundingHierarchy* child : m_BoundingHierarchies) child->RenderBoundingVolumes();
}

TBoundingHierarchy* TBoundingHierarchy::Clone() const {
  auto* copy = new TBoundingHierarchy(m_Name);
  for (const TBoundingVolume* v : m_BoundingVolumes) copy->AddBoundingVolume(v->Clone());
  for (const TBoundingHierarchy* child : m_BoundingHierarchies) copy->AddBoundingHierarchy(child->Clone());
  return copy;
}

void TBoundingHierarchy::Encode(int32_t handle, int32_t& position) const {
  EncodeString(m_Name, handle, position);
  WriteVariable(static_cast<int32_t>(m_BoundingVolumes.size()), handle, position);
  WriteVariable(static_cast<int32_t>(m_BoundingHierarchies.size()), handle, position);
  for (TBoundingVolume* v : m_BoundingVolumes) {
    WriteVariable(static_cast<uint8_t>(v->GetType()), handle, position);
    v->Encode(handle, position);
  }
  for (const TBoundingHierarchy* child : m_BoundingHierarchies) child->Encode(handle, position);
}

void TBoundingHierarchy::Decode(int32_t handle, int32_t& position) {
  DecodeString(m_Name, handle, position);
  int32_t volumeCount = 0;
  int32_t childCount = 0;
  ReadVariable(volumeCount, handle, position, DInteger);
  ReadVariable(childCount, handle, position, DInteger);
  for (int32_t i = 0; i < volumeCount; ++i) {
    uint8_t kind = 0;
    ReadVariable(kind, handle, position);
    TBoundingVolume* volume = nullptr;
    switch (kind) {
      case tBoundingCircleType: volume = new TBoundingCircle(handle, position, ""); break;
      case tBoundingBoxType: volume = new TBoundingBox(handle, position, ""); break;
      case tBoundingPolygonType: volume = new TBoundingPolygon(handle, position, ""); break;
      case tPixelPerfectCollisionType: volume = new TPixelPerfectCollision(handle, position, ""); break;
      case tBoundingBox3DType: volume = new TBoundingBox3D(handle, position, ""); break;
      case tBoundingRingType: volume = new TBoundingRing(handle, position, ""); break;
      default: {
        // The stored form has no length per volume: the rest of the record cannot be
        // found past a kind that has no stored form here, so the read stops.
        const std::string message = "Unknown bounding volume kind " + ITS(kind) + " in hierarchy \"" + m_Name +
                                    "\" at position " + ITS(position - 1);
        LogError(message, "TBoundingHierarchy.Decode");
        throw EEngineError(message);
      }
    }
    m_BoundingVolumes.push_back(volume);
  }
  for (int32_t i = 0; i < childCount; ++i) AddBoundingHierarchy(new TBoundingHierarchy(handle, position, ""));
}
