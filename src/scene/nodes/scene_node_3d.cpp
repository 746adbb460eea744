/*
 * Draws a 3-D model where the plain image node would draw its quad, taking the texture from the
 * current visual. Both public constructors give the base a null visual and leave the real one, and
 * the model file, to Init. Render multiplies alpha and lightness down the tree, switches the
 * lights, and lets RenderModel draw between the two passes of particle groups; outlines and
 * children follow. World matrix, material and lights are renderer-wide state, so RenderModel puts
 * them back for whatever is drawn next.
 */
#include "scene/nodes/scene_node_3d.h"

#include <cmath>

#include "platform/archive.h"
#include "platform/model_loader.h"
#include "platform/render/batch_draw.h"
#include "platform/render/render_state.h"
#include "scene/collision/bounding_box_3d.h"
#include "scene/particles/particle_emitter.h"
#include "scene/particles/particle_emitter_group.h"
#include "scene/transform.h"

namespace {

// Must equal the size of m_EnableLight, which Render indexes with this bound and no further check.
constexpr int32_t kLightCount = 8;

// Expects 0..1, since converting a result outside 0..255 is undefined. Halves round to even in the
// default rounding mode: 0.5 gives 127.5 and so 128, 0.25 gives 63.75 and so 64.
uint8_t TintByte(float value) { return static_cast<uint8_t>(std::nearbyint(value * 255.0f)); }

}  // namespace

// The cast picks the TVisual* constructor of the base; a bare nullptr would fit the TSprite* one
// equally well.
TSceneNode3D::TSceneNode3D(const std::string& modelFileName, const std::string& visualName,
                           const std::string& textureFileName)
    : TSceneNode(visualName, static_cast<TVisual*>(nullptr), false) {
  Init(modelFileName, visualName, new TVisual(textureFileName, true));
}

TSceneNode3D::TSceneNode3D(const std::string& modelFileName, const std::string& visualName, TSprite* texture)
    : TSceneNode(visualName, static_cast<TVisual*>(nullptr), false) {
  Init(modelFileName, visualName, new TVisual(texture));
}

// The model is copied, not shared, so either node can be freed first. Init always creates m_Model,
// which makes the dereference valid even if no file was loaded.
TSceneNode3D::TSceneNode3D(const TSceneNode3D& source)
    : TSceneNode(source), m_Model(std::make_unique<clsModel>(*source.m_Model)), m_EnableLight(source.m_EnableLight) {
  m_UseRotationMatrix = source.m_UseRotationMatrix;  // not part of the plain node's copy
}

TSceneNode3D::~TSceneNode3D() = default;

// Takes the visual over: it ends up in the map or is deleted here. Without a stored visual the
// current name stays empty, GetCurrentVisual gives null and Render draws nothing, children
// included.
void TSceneNode3D::Init(const std::string& modelFileName, const std::string& visualName, TVisual* visual) {
  m_CurrentVisualName.clear();
  if (!visualName.empty() && visual != nullptr && AddVisual(visualName, visual)) {
    m_CurrentVisualName = visualName;
  } else {
    delete visual;  // nowhere to keep it
  }
  // Created before the file is tried, so a failed load leaves a model without shapes rather than a
  // null pointer; RenderModel then loops zero times.
  m_Model = std::make_unique<clsModel>();
  m_UseRotationMatrix = true;
  const std::string path = pck_LoadFile(modelFileName, true);
  if (!path.empty()) {
    m_Model->loadFromMs3dAsciiFile(path);
    // Only after parsing, as the loader reads from this path.
    pck_EndFile(path);
  }
  m_EnableLight.fill(false);
}

std::unique_ptr<TBaseSceneNode> TSceneNode3D::Clone() const {
  // Plain new, because the copy constructor is protected and out of reach for make_unique.
  std::unique_ptr<TBaseSceneNode> copy(new TSceneNode3D(*this));
  copy->ChangeParent(nullptr);
  return copy;
}

void TSceneNode3D::AddFrameBoundingFrame(int32_t hierarchyIndex, bool allVisuals) {
  auto* box = new TBoundingBox3D(m_Model->m_Min, m_Model->m_Max, "");
  // A refused box still belongs to this method, so it is freed here.
  if (!AddBoundingVolume(box, hierarchyIndex, allVisuals)) delete box;
}

void TSceneNode3D::Render(int32_t width, int32_t height, float alpha, float lightness, bool renderBoundingVolumes,
                          bool smoothed, bool stencilPass, TMatrix* extraMatrix, bool toStencil, TCamera* camera) {
  if (!m_Transform->m_Visible) return;
  // Factors accumulate on the way down: an incoming 0.8 on a node with alpha 0.5 gives 0.4, which
  // the model, the particle groups and each child then receive.
  const float a = alpha * m_Transform->m_Alpha;
  const float l = lightness * m_Transform->m_Lightness;
  TVisual* visual = GetCurrentVisual();
  if (visual == nullptr) return;
  RenderParticleEmitterGroups(false, a);
  for (int32_t i = 0; i < kLightCount; ++i) ToggleLight(i, m_EnableLight[static_cast<size_t>(i)]);
  TSprite* frame = visual->GetCurrentFrame();
  // Model space means nothing on the design screen: only a camera node's subtree draws.
  if (camera == nullptr || frame == nullptr) return;

  RenderModel(frame, a, l);
  RenderParticleEmitterGroups(true, a);

  // RenderModel has already set TmpMatrix1 again, so the world matrix must be put in place a
  // second time, and taken out before the children draw.
  if (renderBoundingVolumes || m_IsRenderingBoundingVolumes) {
    // The outlines are drawn in model space, through the node's world matrix.
    SetWorldMatrix(m_WorldMatrix);
    RenderBoundingVolumes();
    SetWorldMatrix(TmpMatrix1);
  }
  for (size_t i = 0; i < m_Children.size(); ++i) {
    m_Children[i]->Render(width, height, a, l, renderBoundingVolumes || m_IsRenderingBoundingVolumes,
                          smoothed || m_Smoothed, stencilPass, extraMatrix, toStencil, camera);
  }
}

TParticleEmitterGroup* TSceneNode3D::AddParticleEmitter(TParticleEmitter* emitter, bool renderAbove,
                                                        bool inheritAlpha, bool start) {
  // Set before the base call, so the emitter already works in 3-D space when the base is asked to
  // start it.
  if (emitter != nullptr) emitter->m_AttachedTo3DObject = true;
  return TSceneNode::AddParticleEmitter(emitter, renderAbove, inheritAlpha, start);
}

void TSceneNode3D::AddParticleEmitterGroup(TParticleEmitterGroup* group, bool start) {
  if (group != nullptr) group->SetAttachedTo3DObject();
  TSceneNode::AddParticleEmitterGroup(group, start);
}

// Draws one batch per shape, because the material is chosen per batch. shapes and material_indices
// run in parallel, and a negative material index selects the default material.
void TSceneNode3D::RenderModel(TSprite* texture, float alpha, float lightness) {
  const clsModel& model = *m_Model;
  const TTransform& t = *m_Transform;
  const uint8_t red = TintByte(t.m_Red);
  const uint8_t green = TintByte(t.m_Green);
  const uint8_t blue = TintByte(t.m_Blue);
  SetWorldMatrix(m_WorldMatrix);
  bool namedMaterial = false;
  for (size_t s = 0; s < model.shapes.size(); ++s) {
    const clsShape& shape = model.shapes[s];
    const int32_t material = model.material_indices[s];
    namedMaterial = material >= 0;
    BeginBatchDrawing(texture, alpha < 0, true, false);
    SetMaterial(namedMaterial ? model.materials[static_cast<size_t>(material)] : DefaultMaterial());
    // The loader has checked every index against its mesh.
    for (const clsTri& tri : shape.triangles) {
      // Positions and normals have separate index lists, so corners sharing one vertex can still
      // have different normals.
      const clsVec& v0 = shape.vertices[static_cast<size_t>(tri.v[0])];
      const clsVec& v1 = shape.vertices[static_cast<size_t>(tri.v[1])];
      const clsVec& v2 = shape.vertices[static_cast<size_t>(tri.v[2])];
      const clsNormal& n0 = shape.normals[static_cast<size_t>(tri.n[0])];
      const clsNormal& n1 = shape.normals[static_cast<size_t>(tri.n[1])];
      const clsNormal& n2 = shape.normals[static_cast<size_t>(tri.n[2])];
      AddBatchTriangle(v0.x, v0.y, v0.z, v0.u, v0.v, lightness, alpha,  //
                       v1.x, v1.y, v1.z, v1.u, v1.v, lightness, alpha,  //
                       v2.x, v2.y, v2.z, v2.u, v2.v, lightness, alpha,  //
                       red, green, blue,  //
                       n0.x, n0.y, n0.z, n1.x, n1.y, n1.z, n2.x, n2.y, n2.z);
    }
    EndBatchDrawing();
  }
  SetWorldMatrix(TmpMatrix1);
  // The flag tells about the last shape only, which is enough: indices 2, -1 end on the default
  // material already, while -1, 2 need this reset.
  if (namedMaterial) SetMaterial(DefaultMaterial());
  // Turns off all eight, whichever were on, so that nodes drawn later are not lit by this node's
  // choice.
  for (int32_t i = 0; i < kLightCount; ++i) ToggleLight(i, false);
}
