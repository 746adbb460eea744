/*
 * Implements the scene tree's node: linking, matrices, frame update, drawing, particle groups, hit
 * volumes and mouse events. Update passes a matrix stack down the tree and stores each node's
 * world matrix, from which its hit volumes are placed, so a node takes no mouse events before its
 * first Update. UpdateMouseEvents only records flags and targets in the TMouseHandler, whose
 * ExecuteEvents later calls the OnMouse methods. A node owns its transform, particle groups and
 * hierarchies, and also its children when m_DisposeChildrenOnDestroy is set. Mouse callbacks may
 * free the node they run on, which the life token detects.
 */
#include "scene/nodes/base_scene_node.h"

#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/vectors.h"
#include "scene/collision/bounding_hierarchy.h"
#include "scene/collision/bounding_volume.h"
#include "scene/mouse_handler.h"
#include "scene/particles/particle_emitter_group.h"
#include "scene/particles/particle_engine.h"
#include "scene/transform.h"

// The two fixed tree tops that IsAttachedToRoot accepts; they are compared by address only.
TBaseSceneNode* SceneRoot = nullptr;
TBaseSceneNode* OverlayRoot = nullptr;
// Lets other code name further tree tops. It may stay empty, so it is tested before each call.
std::function<bool(const TBaseSceneNode* node)> IsLevelRootNode;

namespace {

// Used to skip transform steps that would change nothing and to ignore a drag without movement.
constexpr float kVectorTolerance = 0.0001f;

bool NonZero(const TVec3& v) { return !v.Equals(0, 0, 0, kVectorTolerance); }

// One button's share of the handler, so that the three buttons run the same steps.
struct ButtonSlots {
  // The two held states are copies, while the rest refer to the handler's own fields, so writing
  // through a slot records the event there.
  bool held;
  bool wasHeld;
  bool& downAlreadyProcessed;
  bool& releasedAlreadyProcessed;
  bool& downFlag;
  bool& pressFlag;
  bool& releaseFlag;
  bool& releaseOutsideFlag;
  bool& releaseWithoutPressFlag;
  TBaseSceneNode*& downTarget;
  TBaseSceneNode*& releaseTarget;
  TBaseSceneNode*& releaseWithoutPressTarget;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Wrappers

void TMouseEventWrapper::Execute(TObject* sender) const {
  // Either callback may be empty, and calling an empty std::function would throw, hence the tests.
  if (m_MouseEventFunctionCallBack) m_MouseEventFunctionCallBack(sender);
  if (m_MouseEventFunctionCallBackNoParam) m_MouseEventFunctionCallBackNoParam();
}

void TRenderEventWrapper::Execute(int32_t width, int32_t height, float alpha, float lightness,
                                  bool renderBoundingVolumes, bool smoothed, bool stencilPass, TMatrix* extraMatrix,
                                  bool toStencil, TCamera* camera) const {
  // The callback without parameters draws with no knowledge of the pass or the inherited alpha;
  // one that needs them has to be the full form.
  if (m_RenderEventFunctionCallBack) {
    m_RenderEventFunctionCallBack(width, height, alpha, lightness, renderBoundingVolumes, smoothed, stencilPass,
                                  extraMatrix, toStencil, camera);
  }
  if (m_RenderEventFunctionCallBackNoParam) m_RenderEventFunctionCallBackNoParam();
}

// ---------------------------------------------------------------------------------------
// Life cycle

TBaseSceneNode::TBaseSceneNode() { Init(false, nullptr); }

TBaseSceneNode::TBaseSceneNode(bool smoothed) { Init(smoothed, nullptr); }

// The parent lists the node at once and deletes it later if m_DisposeChildrenOnDestroy is set
// there, so a node given such a parent must come from new.
TBaseSceneNode::TBaseSceneNode(const TVec3& position, TBaseSceneNode* parent) {
  Init(false, new TTransform(position));
  if (parent != nullptr) parent->AddChild(this, true);
}

// The node takes ownership of the transform, so the caller must not delete it or give it to a
// second node. Null yields a default transform.
TBaseSceneNode::TBaseSceneNode(bool smoothed, TTransform* transform) { Init(smoothed, transform); }

// The token's value means nothing; only its lifetime counts. The node holds the one lasting
// shared_ptr, so a weak_ptr taken from it expires once the destructor resets it.
void TBaseSceneNode::Init(bool smoothed, TTransform* transform) {
  m_Transform.reset(transform != nullptr ? transform : new TTransform());
  m_Smoothed = smoothed;
  m_LifeToken = std::make_shared<char>(0);
}

// Makes a deep copy: transform, hierarchies, particle groups, mouse callbacks and children are
// cloned, so the two nodes share none of them. The life token is fresh, because sharing it would
// keep it alive after one of the two is freed. The parent, the render callbacks and other fields
// not listed here start as in a new node.
TBaseSceneNode::TBaseSceneNode(const TBaseSceneNode& source)
    : TObject(),
      m_Transform(source.m_Transform->Clone()),
      m_Smoothed(source.m_Smoothed),
      m_IsRenderingBoundingVolumes(source.m_IsRenderingBoundingVolumes),
      m_WorldMatrix(source.m_WorldMatrix),
      m_WorldInvertMatrix(source.m_WorldInvertMatrix),
      m_IsExecutingMouseEvents(source.m_IsExecutingMouseEvents),
      m_UserData(source.m_UserData),
      m_IsDragging(source.m_IsDragging),
      m_StencilRenderType(source.m_StencilRenderType),
      m_DisposeChildrenOnDestroy(source.m_DisposeChildrenOnDestroy),
      m_LifeToken(std::make_shared<char>(0)) {
  for (const TBoundingHierarchy* h : source.m_BoundingHierarchies) {
    // The raw pointer list owns its entries and the destructor deletes them, hence the release.
    m_BoundingHierarchies.push_back(h->Clone().release());
  }
  for (const TParticleEmitterGroup* g : source.m_ParticleEmitterGroups) {
    m_ParticleEmitterGroups.push_back(g->Clone().release());
  }
  // An event without a list stays without one in the copy, so null keeps meaning that nothing was
  // registered.
  auto cloneList = [](const std::unique_ptr<TMouseEventList>& from) {
    std::unique_ptr<TMouseEventList> copy;
    if (from) {
      copy = std::make_unique<TMouseEventList>();
      for (const auto& w : *from) copy->emplace_back(w->Clone());
    }
    return copy;
  };
  for (int32_t e = 0; e < MouseEventCount; ++e) {
    m_MouseCallBacks[e] = cloneList(source.m_MouseCallBacks[e]);
    m_MouseCallBacksNoParam[e] = cloneList(source.m_MouseCallBacksNoParam[e]);
  }
  // Each child's clone brings its own children along, which copies the subtree; the order of the
  // list, and with it the layering, is kept.
  for (const TBaseSceneNode* child : source.m_Children) AddChild(child->Clone().release(), true);
}

// The token goes first, so a callback loop still running on this node learns that it is gone.
// ForgetNode follows, before any member is torn down, so the handler holds no pointer to a node
// half destroyed. The node leaves its own parent's list last.
TBaseSceneNode::~TBaseSceneNode() {
  m_LifeToken.reset();
  if (MouseHandler != nullptr) MouseHandler->ForgetNode(this);
  for (auto& list : m_MouseCallBacks) list.reset();
  for (auto& list : m_MouseCallBacksNoParam) list.reset();
  m_OnRenderFunctionCallBackNoParam.reset();
  m_OnRenderFunctionCallBack.reset();
  if (m_DisposeChildrenOnDestroy) {
    while (!m_Children.empty()) {
      TBaseSceneNode* child = m_Children.front();
      // The entry is taken out before the delete, so the list does not hold a freed pointer while
      // the child's destructor runs.
      m_Children.erase(m_Children.begin());
      // A child listed here without being ours (added without setting its parent) still
      // leaves its own parent's list as it is freed.
      if (child->m_Parent == this) child->m_Parent = nullptr;
      delete child;
    }
  } else {
    // Children that are not disposed of live on as tops of their own trees, and from here on
    // someone else must free them.
    for (TBaseSceneNode* child : m_Children) {
      if (child->m_Parent == this) child->m_Parent = nullptr;
    }
    m_Children.clear();
  }
  ClearParticleEmitterGroups();
  while (!m_BoundingHierarchies.empty()) {
    TBoundingHierarchy* h = m_BoundingHierarchies.front();
    m_BoundingHierarchies.erase(m_BoundingHierarchies.begin());
    delete h;
  }
  if (m_Parent != nullptr) m_Parent->RemoveChild(this, true);
}

// The node itself does nothing here and only passes the call down to its children.
void TBaseSceneNode::PrepDestroy() {
  for (size_t i = 0; i < m_Children.size(); ++i) m_Children[i]->PrepDestroy();
}

// The copy belongs to the caller and has no parent, so it is neither updated nor drawn until it is
// added to a tree.
std::unique_ptr<TBaseSceneNode> TBaseSceneNode::Clone() const {
  std::unique_ptr<TBaseSceneNode> copy(new TBaseSceneNode(*this));
  copy->ChangeParent(nullptr);
  return copy;
}

// ---------------------------------------------------------------------------------------
// Tree

void TBaseSceneNode::AddChild(TBaseSceneNode* child, bool setParent) {
  // Null, the node itself and a child already listed are refused without any change, parent
  // included. The child must not be an ancestor of this node: the walks up through m_Parent would
  // then run in a circle.
  if (child == nullptr || child == this) return;
  if (std::find(m_Children.begin(), m_Children.end(), child) != m_Children.end()) return;
  // The old parent lets go first, so that two parents do not both list, and perhaps both delete,
  // the same node. With setParent false the child is only listed here and keeps its own parent.
  if (setParent && child->m_Parent != nullptr) child->m_Parent->RemoveChild(child, true);
  m_Children.push_back(child);
  if (setParent) child->m_Parent = this;
}

// Nothing is deleted; a removed child is the caller's to free or to add elsewhere. With
// clearParent the child's parent is cleared even when it was not in this list.
void TBaseSceneNode::RemoveChild(TBaseSceneNode* child, bool clearParent) {
  if (child == nullptr) return;
  auto it = std::find(m_Children.begin(), m_Children.end(), child);
  if (it != m_Children.end()) m_Children.erase(it);
  if (clearParent) child->m_Parent = nullptr;
}

void TBaseSceneNode::ChangeParent(TBaseSceneNode* newParent) {
  // The node joins the end of the new list, so it becomes the top layer there. Given its present
  // parent it moves to the top as well: in A, B, C, calling this on A leaves B, C, A.
  if (m_Parent != nullptr) m_Parent->RemoveChild(this, true);
  if (newParent != nullptr) {
    newParent->AddChild(this, true);
  } else {
    m_Parent = nullptr;
  }
}

// With recursive set, the grandchildren are cleared before their parent is unlinked. Without
// dispose that takes the subtree apart into single nodes, all still alive. With dispose but not
// recursive, each child's own m_DisposeChildrenOnDestroy decides what becomes of its children.
void TBaseSceneNode::ClearChildren(bool dispose, bool recursive) {
  while (!m_Children.empty()) {
    TBaseSceneNode* child = m_Children.front();
    if (recursive) child->ClearChildren(dispose, recursive);
    m_Children.erase(m_Children.begin());
    // A child that stays alive must not point back at a parent that no longer lists it.
    if (child->m_Parent == this) child->m_Parent = nullptr;
    if (dispose) delete child;
  }
}

// The index is the node's final place among its siblings, where 0 is drawn first and the last one
// on top. Moving A to 2 in A, B, C, D first leaves B, C, D and then gives B, C, A, D. An index out
// of range changes nothing, and the highest one allowed equals the end of the shortened list,
// which insert accepts.
void TBaseSceneNode::ChangeLayer(int32_t index) {
  if (m_Parent == nullptr) return;
  auto& siblings = m_Parent->m_Children;
  auto it = std::find(siblings.begin(), siblings.end(), this);
  if (it == siblings.end()) return;
  const int32_t current = static_cast<int32_t>(it - siblings.begin());
  if (index == current || index < 0 || index >= static_cast<int32_t>(siblings.size())) return;
  siblings.erase(it);
  siblings.insert(siblings.begin() + index, this);
}

void TBaseSceneNode::MoveToTopLayer() {
  if (m_Parent != nullptr) ChangeLayer(static_cast<int32_t>(m_Parent->m_Children.size()) - 1);
}

void TBaseSceneNode::MoveToBottomLayer() { ChangeLayer(0); }

// One hidden ancestor hides the whole branch. Alpha plays no part, so a fully transparent node
// still counts as visible.
bool TBaseSceneNode::IsGloballyVisible() const {
  for (const TBaseSceneNode* n = this; n != nullptr; n = n->m_Parent) {
    if (!n->m_Transform->m_Visible) return false;
  }
  return true;
}

// A detached branch ends at its own top node, which matches none of the known roots.
bool TBaseSceneNode::IsAttachedToRoot() const {
  const TBaseSceneNode* top = this;
  while (top->m_Parent != nullptr) top = top->m_Parent;
  return top == SceneRoot || top == OverlayRoot || (IsLevelRootNode && IsLevelRootNode(top));
}

// Adds up the plain m_Rotation values along the parents: 30 under 45 gives 75. Flips, shear,
// m_RotationBeforeShear and rotation matrices are left out, so it can differ from the angle in the
// world matrix.
float TBaseSceneNode::GetCumulativeRotation() const {
  const float own = m_Transform->m_Rotation;
  return m_Parent != nullptr ? own + m_Parent->GetCumulativeRotation() : own;
}

// ---------------------------------------------------------------------------------------
// Matrices

void TBaseSceneNode::ConcatTransform(const TMatrix& parent, TMatrix& result) const {
  // The order of the steps defines the transform: anchor, flips, first rotation, scale, shear,
  // rotation about the pivot, position, then the parent. Steps without effect are skipped to save
  // matrix products. The result is reset before the parent is read, so both arguments must not be
  // the same matrix.
  const TTransform& t = *m_Transform;
  result.MakeIdentityMatrix();
  const bool flipped = t.m_FlipX || t.m_FlipY;
  TMatrix reflection;
  if (t.m_FlipX) reflection = TMatrix::CreateReflectionMatrix(0, 1);
  if (t.m_FlipY) reflection.Multiply(TMatrix::CreateReflectionMatrix(1, 0));
  if (NonZero(t.m_Anchor)) result.Translate(-t.m_Anchor.m_X, -t.m_Anchor.m_Y, -t.m_Anchor.m_Z);
  if (flipped) result.Multiply(reflection);
  if (t.m_RotationBeforeShear != 0 && !m_UseRotationMatrix) result.Rotate(t.m_RotationBeforeShear);
  if (!t.m_Scale.Equals(1, 1, 1, kVectorTolerance)) result.Scale(t.m_Scale);
  if (NonZero(t.m_Shear)) result.Shear(t.m_Shear);
  // The pivot is given in unscaled units, but scaling has already happened when it is used, so it
  // is scaled to match. A pivot at x 50 with scale 2 lies at x 100.
  const TVec3 scaledPivot(t.m_Pivot.m_X * t.m_Scale.m_X, t.m_Pivot.m_Y * t.m_Scale.m_Y,
                          t.m_Pivot.m_Z * t.m_Scale.m_Z);
  const bool pivot = NonZero(t.m_Pivot);
  if (pivot) result.Translate(-scaledPivot.m_X, -scaledPivot.m_Y, -scaledPivot.m_Z);
  // A rotation matrix replaces both angles, which is why the rotation before the shear is skipped
  // as well.
  if (m_UseRotationMatrix) {
    result.Multiply(t.m_RotationMatrix);
  } else if (t.m_Rotation != 0) {
    result.Rotate(t.m_Rotation);
  }
  // Undoes the pivot shift and applies the position in one move. A pivot needs this step even at
  // position zero, or the node would stay displaced: with scaled pivot x 100 and position x 300,
  // it moves by 400.
  if (pivot || NonZero(t.m_Position)) {
    result.Translate(scaledPivot.m_X + t.m_Position.m_X, scaledPivot.m_Y + t.m_Position.m_Y,
                     scaledPivot.m_Z + t.m_Position.m_Z);
  }
  result.Multiply(parent);
}

// Inverts on first request and keeps the result until the next Update marks it stale, so nodes
// whose inverse goes unused do not pay for it.
TMatrix& TBaseSceneNode::GetWorldInvertMatrix() {
  if (!m_WorldInvertMatrixValid) {
    m_WorldInvertMatrix = m_WorldMatrix;
    m_WorldInvertMatrix.Invert();
    m_WorldInvertMatrixValid = true;
  }
  return m_WorldInvertMatrix;
}

// Recomputes the world matrices from the tree's top down to this node without waiting for Update;
// nodes below this one are not refreshed. What it returns is the base for children, shifted by the
// anchor, not m_WorldMatrix. The reference is to the shared TmpMatrix2, so copy it before the next
// call.
TMatrix& TBaseSceneNode::ForceUpdateWorldMatrix() {
  TMatrix& a = TmpMatrix2;
  TMatrix& b = TmpMatrix3;
  const TVec3& anchor = m_Transform->m_Anchor;
  if (m_Parent == nullptr) {
    b.MakeIdentityMatrix();
    ConcatTransform(b, m_WorldMatrix);
    a = TMatrix::CreateTranslationMatrix(anchor).Multiply(m_WorldMatrix);
    return a;
  }
  // Taken by value because the parent returns the same TmpMatrix2 that this call writes to.
  const TMatrix parentBase = m_Parent->ForceUpdateWorldMatrix();
  ConcatTransform(parentBase, m_WorldMatrix);
  b = TMatrix::CreateTranslationMatrix(anchor).Multiply(m_WorldMatrix);
  a = b;
  return a;
}

// Converts a position measured from the top left with y downwards to one measured from the centre
// with y upwards. On a 1024 x 768 area, x 100 and y 100 become -412 and 284, and the middle
// becomes 0, 0.
void TBaseSceneNode::PlaceSceneNode(const TCamera* camera, float x, float y, float z, float width, float height) {
  TVec3& position = m_Transform->m_Position;
  position.SetVec(x - width / 2, height / 2 - y, z);
  if (camera == nullptr) return;
  // The corrective scale for the node's distance from the camera along z is applied to position
  // and size alike. It replaces the x and y scale the node had before; without a camera the scale
  // is left alone.
  const float s = camera->GetCorrectiveScale(std::fabs(position.m_Z - camera->m_Position.m_Z));
  position.m_X *= s;
  position.m_Y *= s;
  m_Transform->m_Scale.m_X = s;
  m_Transform->m_Scale.m_Y = s;
}

// ---------------------------------------------------------------------------------------
// Frame: update and render

void TBaseSceneNode::Update(TMatrixStack& stack, TCamera* camera, float frameTime) {
  // An inactive node still gets one Update, which gives it and its children a world matrix; after
  // that it and everything below it stand still.
  if (!m_Transform->m_Active && m_FirstUpdateCompleted) return;
  // The top of the stack is the parent's base, so the caller has to push one matrix before
  // updating a tree top.
  if (stack.empty()) return;
  m_FirstUpdateCompleted = true;
  ConcatTransform(*stack.back(), m_WorldMatrix);
  stack.push_back(&m_WorldMatrix);
  m_WorldInvertMatrixValid = false;
  const std::vector<TBoundingHierarchy*>* hierarchies = GetBoundingHierarchies();
  // Inverted here rather than on request, because UpdateBoundingVolumes hands out
  // m_WorldInvertMatrix directly and does not go through GetWorldInvertMatrix.
  if (hierarchies != nullptr && !hierarchies->empty()) {
    m_WorldInvertMatrix = m_WorldMatrix;
    m_WorldInvertMatrix.Invert();
    m_WorldInvertMatrixValid = true;
  }
  // The children's base: children are placed relative to the node's anchor point.
  TMatrix childBase = TMatrix::CreateTranslationMatrix(m_Transform->m_Anchor).Multiply(m_WorldMatrix);
  // The stack holds pointers, and this one is to a local, so both entries must be popped before
  // the method returns. Children read this matrix as the top of the stack.
  stack.push_back(&childBase);
  if (!m_ParticleEmitterGroups.empty()) UpdateParticleEmitterGroups(childBase.Transform(0, 0, 0), frameTime);
  OnUpdate(frameTime);
  // The size is checked again on each pass because an update may remove children and shorten the
  // list.
  for (size_t i = m_Children.size(); i-- > 0;) {
    if (i < m_Children.size()) m_Children[i]->Update(stack, camera, frameTime);
  }
  UpdateBoundingVolumes(camera);
  stack.pop_back();
  stack.pop_back();
  const TTransform& t = *m_Transform;
  // Shifts the UV anchor to the origin, rotates and scales there, and shifts back, so texture
  // coordinates turn about the anchor instead of about the corner.
  m_UVMatrix.MakeIdentityMatrix();
  m_UVMatrix.Translate(-t.m_UVAnchor.m_X, -t.m_UVAnchor.m_Y, 0);
  m_UVMatrix.Rotate(t.m_UVRotation);
  m_UVMatrix.Scale(t.m_UVScale);
  m_UVMatrix.Translate(t.m_UVAnchor);
}

void TBaseSceneNode::OnUpdate(float) {}

void TBaseSceneNode::Render(int32_t width, int32_t height, float alpha, float lightness, bool renderBoundingVolumes,
                            bool smoothed, bool stencilPass, TMatrix* extraMatrix, bool toStencil, TCamera* camera) {
  // Returning here skips the children too, so hiding a node hides its branch.
  if (!m_Transform->m_Visible) return;
  // Children and particles get the product with this node's own factors, while OnRender gets the
  // inherited values unchanged. With alpha 0.5 from above and 0.5 here, OnRender receives 0.5 and
  // the children 0.25.
  const float a = alpha * m_Transform->m_Alpha;
  const float l = lightness * m_Transform->m_Lightness;
  const bool particles = StencilRuleAllows(stencilPass);
  // The drawing order is particles below, the node, its children from first to last, particles
  // above, and then the volume outlines, so later parts cover earlier ones.
  if (particles) RenderParticleEmitterGroups(false, a);
  OnRender(width, height, alpha, lightness, renderBoundingVolumes, smoothed, stencilPass, extraMatrix, toStencil,
           camera);
  for (size_t i = 0; i < m_Children.size(); ++i) {
    m_Children[i]->Render(width, height, a, l, renderBoundingVolumes || m_IsRenderingBoundingVolumes,
                          smoothed || m_Smoothed, stencilPass, extraMatrix, toStencil, camera);
  }
  if (particles) RenderParticleEmitterGroups(true, a);
  if (m_IsRenderingBoundingVolumes || renderBoundingVolumes) RenderBoundingVolumes();
}

// Type 0 allows both passes, 1 only the normal pass and 2 only the stencil pass; another value
// allows neither. Render applies the rule to particles alone and leaves OnRender to judge
// stencilPass for itself.
bool TBaseSceneNode::StencilRuleAllows(bool stencilPass) const {
  return m_StencilRenderType == 0 || (m_StencilRenderType == 1 && !stencilPass) ||
         (m_StencilRenderType == 2 && stencilPass);
}

void TBaseSceneNode::OnRender(int32_t width, int32_t height, float alpha, float lightness,
                              bool renderBoundingVolumes, bool smoothed, bool stencilPass, TMatrix* extraMatrix,
                              bool toStencil, TCamera* camera) {
  // The base node has no picture of its own and only runs the callbacks, those with parameters
  // first. A callback here must not free the node, as the loop reads the list again after each
  // call.
  for (TRenderEventList* list : {m_OnRenderFunctionCallBack.get(), m_OnRenderFunctionCallBackNoParam.get()}) {
    if (list == nullptr) continue;
    for (size_t i = 0; i < list->size(); ++i) {
      (*list)[i]->Execute(width, height, alpha, lightness, renderBoundingVolumes, smoothed, stencilPass, extraMatrix,
                          toStencil, camera);
    }
  }
}

// Covers the whole branch, hidden and inactive nodes included, since neither flag is tested.
void TBaseSceneNode::UnloadImageFromVRAM() {
  for (TParticleEmitterGroup* group : m_ParticleEmitterGroups) group->UnloadImageFromVRAM();
  for (TBaseSceneNode* child : m_Children) child->UnloadImageFromVRAM();
}

void TBaseSceneNode::LoadImageIntoVRAM() {
  for (TParticleEmitterGroup* group : m_ParticleEmitterGroups) group->LoadImageIntoVRAM();
  for (TBaseSceneNode* child : m_Children) child->LoadImageIntoVRAM();
}

// ---------------------------------------------------------------------------------------
// Particle groups

TParticleEmitterGroup* TBaseSceneNode::AddParticleEmitter(TParticleEmitter* emitter, bool renderAbove,
                                                          bool inheritAlpha, bool start) {
  // The node owns the new group and deletes it in ClearParticleEmitterGroups; the returned pointer
  // is only for use meanwhile.
  if (emitter == nullptr) return nullptr;
  auto* group = new TParticleEmitterGroup(emitter, renderAbove, inheritAlpha);
  m_ParticleEmitterGroups.push_back(group);
  if (start) {
    // An update with zero time moves the groups to the node's current place before the start, so
    // that the new group does not begin at a stale position.
    UpdateParticleEmitterGroups(m_WorldMatrix.Transform(0, 0, 0), 0.0f);
    group->StartGroup();
  }
  return group;
}

TParticleEmitterGroup* TBaseSceneNode::AddParticleEmitter(TParticleEmitter* emitter, const TVec3& offset,
                                                          bool renderAbove, bool inheritAlpha, bool start) {
  TParticleEmitterGroup* group = AddParticleEmitter(emitter, renderAbove, inheritAlpha, start);
  if (group != nullptr) group->m_EmitterPositionOffset = offset;
  return group;
}

TParticleEmitterGroup* TBaseSceneNode::AddParticleEmitter(const std::string& baseEmitterName,
                                                          const std::string& newEmitterName, const TVec3* offset,
                                                          bool renderAbove, bool inheritAlpha, bool start) {
  // A null offset means no offset.
  const TVec3 at = offset != nullptr ? *offset : TVec3(0, 0, 0);
  if (ActiveParticleEngine == nullptr) return nullptr;
  // AddEmitter takes the new name before the base name, the reverse of this method's own order. A
  // null emitter is passed on and ends as a null result.
  TParticleEmitter* emitter = ActiveParticleEngine->AddEmitter(newEmitterName, baseEmitterName, true, false);
  return AddParticleEmitter(emitter, at, renderAbove, inheritAlpha, start);
}

// Ownership moves to the node, which deletes each entry once, so a group must not be added twice
// or to two nodes.
void TBaseSceneNode::AddParticleEmitterGroup(TParticleEmitterGroup* group, bool start) {
  if (group == nullptr) return;
  m_ParticleEmitterGroups.push_back(group);
  if (start) {
    UpdateParticleEmitterGroups(m_WorldMatrix.Transform(0, 0, 0), 0.0f);
    group->StartGroup();
  }
}

TParticleEmitterGroup* TBaseSceneNode::GetParticleEmitterGroup(int32_t index) const {
  if (index < 0 || index >= GetNumParticleEmitterGroups()) return nullptr;
  return m_ParticleEmitterGroups[static_cast<size_t>(index)];
}

namespace {

// A negative index means all groups, and one past the end does nothing. The action must not add or
// remove groups, because the list is being iterated.
template <class Action>
void OnGroups(const std::vector<TParticleEmitterGroup*>& groups, int32_t index, Action action) {
  if (index < 0) {
    for (TParticleEmitterGroup* group : groups) action(*group);
  } else if (index < static_cast<int32_t>(groups.size())) {
    action(*groups[static_cast<size_t>(index)]);
  }
}

}  // namespace

void TBaseSceneNode::StartParticleEmitterGroup(int32_t index) {
  OnGroups(m_ParticleEmitterGroups, index, [](TParticleEmitterGroup& g) { g.StartGroup(); });
}

void TBaseSceneNode::StopParticleEmitterGroup(int32_t index) {
  OnGroups(m_ParticleEmitterGroups, index, [](TParticleEmitterGroup& g) { g.StopGroup(); });
}

void TBaseSceneNode::PauseParticleEmitterGroup(int32_t index) {
  OnGroups(m_ParticleEmitterGroups, index, [](TParticleEmitterGroup& g) { g.PauseGroup(); });
}

// Each group leaves the list before it is deleted, so the list holds no freed pointer while the
// group's destructor runs.
void TBaseSceneNode::ClearParticleEmitterGroups() {
  while (!m_ParticleEmitterGroups.empty()) {
    TParticleEmitterGroup* group = m_ParticleEmitterGroups.front();
    m_ParticleEmitterGroups.erase(m_ParticleEmitterGroups.begin());
    delete group;
  }
}

// Called twice per frame by Render, with false before the node is drawn and true after its
// children.
void TBaseSceneNode::RenderParticleEmitterGroups(bool above, float alpha) {
  for (TParticleEmitterGroup* group : m_ParticleEmitterGroups) {
    if (group->m_RenderAboveSceneNode == above) group->Render(alpha);
  }
}

void TBaseSceneNode::UpdateParticleEmitterGroups(const TVec3& position, float frameTime) {
  for (TParticleEmitterGroup* group : m_ParticleEmitterGroups) {
    // Scale and rotation are the node's own and leave out those of its parents; only the position
    // is in world terms.
    group->Update(position, m_Transform->m_Scale, m_Transform->m_Rotation, frameTime);
  }
}

// ---------------------------------------------------------------------------------------
// Hit volumes

std::vector<TBoundingHierarchy*>* TBaseSceneNode::GetBoundingHierarchies() { return &m_BoundingHierarchies; }

// Index 0 is accepted even when the node has no hierarchy yet, and then creates the first one;
// with an empty list, index 1 is refused. On false the node has kept nothing, so the volume is
// still the caller's.
bool TBaseSceneNode::AddBoundingVolume(TBoundingVolume* volume, int32_t hierarchyIndex) {
  if (volume == nullptr) return false;
  const int32_t count = static_cast<int32_t>(m_BoundingHierarchies.size());
  if (hierarchyIndex != 0 && (hierarchyIndex < 0 || hierarchyIndex >= count)) return false;
  if (m_BoundingHierarchies.empty()) {
    m_BoundingHierarchies.push_back(new TBoundingHierarchy(volume, ""));
  } else {
    m_BoundingHierarchies[static_cast<size_t>(hierarchyIndex)]->AddBoundingVolume(volume);
  }
  return true;
}

// A negative parent index adds the hierarchy at the top level, and a valid one nests it under that
// entry. On false the hierarchy remains with the caller.
bool TBaseSceneNode::AddBoundingHierarchy(TBoundingHierarchy* hierarchy, int32_t parentIndex) {
  if (hierarchy == nullptr) return false;
  if (parentIndex < 0) {
    m_BoundingHierarchies.push_back(hierarchy);
    return true;
  }
  if (parentIndex < static_cast<int32_t>(m_BoundingHierarchies.size())) {
    m_BoundingHierarchies[static_cast<size_t>(parentIndex)]->AddBoundingHierarchy(hierarchy);
    return true;
  }
  return false;
}

// One intersecting pair is enough. Only the two nodes' own visible flags are tested, not those of
// their ancestors, and the overloads below test no visibility at all. Volumes stand where they
// were last updated.
bool TBaseSceneNode::CheckCollision(TBaseSceneNode* other) {
  if (other == nullptr || !m_Transform->m_Visible || !other->m_Transform->m_Visible) return false;
  std::vector<TBoundingHierarchy*>* own = GetBoundingHierarchies();
  std::vector<TBoundingHierarchy*>* theirs = other->GetBoundingHierarchies();
  if (own == nullptr || theirs == nullptr) return false;
  for (TBoundingHierarchy* a : *own) {
    for (TBoundingHierarchy* b : *theirs) {
      if (a->Intersect(b)) return true;
    }
  }
  return false;
}

bool TBaseSceneNode::CheckCollision(TBoundingHierarchy* hierarchy) {
  std::vector<TBoundingHierarchy*>* own = GetBoundingHierarchies();
  if (own == nullptr || hierarchy == nullptr) return false;
  for (TBoundingHierarchy* a : *own) {
    if (a->Intersect(hierarchy)) return true;
  }
  return false;
}

bool TBaseSceneNode::CheckCollision(const TVec3& point) { return CheckCollision(point.m_X, point.m_Y, point.m_Z); }

bool TBaseSceneNode::CheckCollision(float x, float y, float z) {
  std::vector<TBoundingHierarchy*>* own = GetBoundingHierarchies();
  if (own == nullptr) return false;
  for (TBoundingHierarchy* a : *own) {
    if (a->Intersect(x, y, z)) return true;
  }
  return false;
}

// The mouse position is in design units with z 0, the same point that ExecuteMouseEvents tests.
// Without a handler there is no hit.
bool TBaseSceneNode::CheckCollisionWithMouse() {
  if (MouseHandler == nullptr) return false;
  return CheckCollision(static_cast<float>(MouseHandler->GetCurrentMouseX()),
                        static_cast<float>(MouseHandler->GetCurrentMouseY()), 0.0f);
}

// Needs both matrices to be current, so Update calls it only after computing the world matrix and,
// for a node with hierarchies, its inverse.
void TBaseSceneNode::UpdateBoundingVolumes(TCamera* camera) {
  std::vector<TBoundingHierarchy*>* own = GetBoundingHierarchies();
  if (own == nullptr) return;
  for (TBoundingHierarchy* h : *own) h->UpdateBoundingVolumes(&m_WorldMatrix, &m_WorldInvertMatrix, camera);
}

void TBaseSceneNode::RenderBoundingVolumes() {
  std::vector<TBoundingHierarchy*>* own = GetBoundingHierarchies();
  if (own == nullptr) return;
  for (TBoundingHierarchy* h : *own) h->RenderBoundingVolumes();
}

// ---------------------------------------------------------------------------------------
// Mouse events

void TBaseSceneNode::AddMouseEventCallBack(TMouseEventType event, TMouseEventCallBack callBack) {
  // The list is created with the first callback, so most of the loops over events can stop at a
  // null pointer. The event indexes the array directly and must be below MouseEventCount.
  auto& list = m_MouseCallBacks[event];
  if (!list) list = std::make_unique<TMouseEventList>();
  list->push_back(std::make_unique<TMouseEventWrapper>(std::move(callBack)));
}

void TBaseSceneNode::AddMouseEventNoParamCallBack(TMouseEventType event, TNoParamCallBack callBack) {
  auto& list = m_MouseCallBacksNoParam[event];
  if (!list) list = std::make_unique<TMouseEventList>();
  list->push_back(std::make_unique<TMouseEventWrapper>(std::move(callBack)));
}

void TBaseSceneNode::AddRenderFunctionCallBack(TRenderEventCallBack callBack) {
  if (!m_OnRenderFunctionCallBack) m_OnRenderFunctionCallBack = std::make_unique<TRenderEventList>();
  m_OnRenderFunctionCallBack->push_back(std::make_unique<TRenderEventWrapper>(std::move(callBack)));
}

// Adds to the list like the methods above; callbacks set earlier stay and keep running.
void TBaseSceneNode::SetOnRenderCallBackFunction(TNoParamCallBack callBack) {
  if (!m_OnRenderFunctionCallBackNoParam) m_OnRenderFunctionCallBackNoParam = std::make_unique<TRenderEventList>();
  m_OnRenderFunctionCallBackNoParam->push_back(std::make_unique<TRenderEventWrapper>(std::move(callBack)));
}

// The list pointer and its size are read again on each pass, so a callback may add further ones,
// which then run in the same event. Once the token has expired the node is gone, and no member may
// be touched.
void TBaseSceneNode::ExecuteMouseEventCallBack(TMouseEventType event, TObject* sender) {
  const std::weak_ptr<char> alive = m_LifeToken;
  for (size_t i = 0; m_MouseCallBacks[event] && i < m_MouseCallBacks[event]->size(); ++i) {
    // Run a copy: a callback may free the node, and its wrapper with it.
    const TMouseEventWrapper wrapper(*(*m_MouseCallBacks[event])[i]);
    wrapper.Execute(sender);
    if (alive.expired()) return;
  }
}

void TBaseSceneNode::ExecuteMouseEventCallBackNoParam(TMouseEventType event) {
  const std::weak_ptr<char> alive = m_LifeToken;
  for (size_t i = 0; m_MouseCallBacksNoParam[event] && i < m_MouseCallBacksNoParam[event]->size(); ++i) {
    // Copied for the same reason as in ExecuteMouseEventCallBack: the stored wrapper may be
    // destroyed during its own call.
    const TMouseEventWrapper wrapper(*(*m_MouseCallBacksNoParam[event])[i]);
    wrapper.Execute(this);
    if (alive.expired()) return;
  }
}

// Callbacks with a sender run before those without. The token is checked in between because the
// first group may have freed the node.
void TBaseSceneNode::FireMouseEvent(TMouseEventType event, TObject* sender) {
  const std::weak_ptr<char> alive = m_LifeToken;
  ExecuteMouseEventCallBack(event, sender);
  if (alive.expired()) return;
  ExecuteMouseEventCallBackNoParam(event);
}

// This and the methods below are what TMouseHandler::ExecuteEvents calls, mostly through member
// pointers, and each one only names its event to FireMouseEvent.
void TBaseSceneNode::OnMouseOver(TObject* sender) { FireMouseEvent(MouseOverEvent, sender); }
void TBaseSceneNode::OnMouseOut(TObject* sender) { FireMouseEvent(MouseOutEvent, sender); }
void TBaseSceneNode::OnMouseLeftButtonDown(TObject* sender) { FireMouseEvent(MouseLeftButtonDownEvent, sender); }
void TBaseSceneNode::OnMouseLeftButtonPress(TObject* sender) { FireMouseEvent(MouseLeftButtonPressEvent, sender); }
void TBaseSceneNode::OnMouseLeftButtonRelease(TObject* sender) { FireMouseEvent(MouseLeftButtonReleaseEvent, sender); }
void TBaseSceneNode::OnMouseLeftButtonReleaseOutside(TObject* sender) {
  FireMouseEvent(MouseLeftButtonReleaseOutsideEvent, sender);
}
void TBaseSceneNode::OnMouseLeftButtonReleaseWithoutPress(TObject* sender) {
  FireMouseEvent(MouseLeftButtonReleaseWithoutPressEvent, sender);
}
void TBaseSceneNode::OnMouseRightButtonDown(TObject* sender) { FireMouseEvent(MouseRightButtonDownEvent, sender); }
void TBaseSceneNode::OnMouseRightButtonPress(TObject* sender) { FireMouseEvent(MouseRightButtonPressEvent, sender); }
void TBaseSceneNode::OnMouseRightButtonRelease(TObject* sender) {
  FireMouseEvent(MouseRightButtonReleaseEvent, sender);
}
void TBaseSceneNode::OnMouseRightButtonReleaseOutside(TObject* sender) {
  FireMouseEvent(MouseRightButtonReleaseOutsideEvent, sender);
}
void TBaseSceneNode::OnMouseRightButtonReleaseWithoutPress(TObject* sender) {
  FireMouseEvent(MouseRightButtonReleaseWithoutPressEvent, sender);
}
void TBaseSceneNode::OnMouseMiddleButtonDown(TObject* sender) { FireMouseEvent(MouseMiddleButtonDownEvent, sender); }
void TBaseSceneNode::OnMouseMiddleButtonPress(TObject* sender) {
  FireMouseEvent(MouseMiddleButtonPressEvent, sender);
}
void TBaseSceneNode::OnMouseMiddleButtonRelease(TObject* sender) {
  FireMouseEvent(MouseMiddleButtonReleaseEvent, sender);
}
void TBaseSceneNode::OnMouseMiddleButtonReleaseOutside(TObject* sender) {
  FireMouseEvent(MouseMiddleButtonReleaseOutsideEvent, sender);
}
void TBaseSceneNode::OnMouseMiddleButtonReleaseWithoutPress(TObject* sender) {
  FireMouseEvent(MouseMiddleButtonReleaseWithoutPressEvent, sender);
}

// The node's own m_ChildrenMouseEventsDisabled does not count, since it concerns only the nodes
// below it; the same flag on any ancestor bars this node. TMouseHandler::Update relies on this to
// end a mouse-over.
bool TBaseSceneNode::GetIsExecutingMouseEvents() const {
  if (!m_IsExecutingMouseEvents) return false;
  for (const TBaseSceneNode* n = m_Parent; n != nullptr; n = n->m_Parent) {
    if (n->m_ChildrenMouseEventsDisabled) return false;
  }
  return true;
}

void TBaseSceneNode::UpdateChildrenMouseEvents(TMouseHandler* handler) {
  // Goes from the last child to the first because the last is drawn on top and should have the
  // first claim on the mouse.
  for (size_t i = m_Children.size(); i-- > 0;) {
    if (i < m_Children.size()) m_Children[i]->UpdateMouseEvents(handler);
  }
}

void TBaseSceneNode::UpdateMouseEvents(TMouseHandler* handler) {
  if (handler == nullptr || !m_FirstUpdateCompleted || !m_Transform->m_Active) return;
  // Children are normally drawn over their parent and so are asked before it;
  // m_renderChildrenFirst turns the order round. The first node to claim an event keeps others
  // from it, so this order decides who gets it.
  if (!m_renderChildrenFirst && !m_ChildrenMouseEventsDisabled) UpdateChildrenMouseEvents(handler);
  ExecuteMouseEvents(handler);
  if (m_IsDragging) {
    TVec3 d(static_cast<float>(handler->m_NewMouseState.X - handler->m_OldMouseState.X),
            static_cast<float>(handler->m_NewMouseState.Y - handler->m_OldMouseState.Y), 0);
    if (NonZero(d)) {
      const TMatrix& m = m_Parent != nullptr ? m_Parent->GetWorldInvertMatrix() : TmpMatrix1;
      // Subtracting the transformed origin removes the matrix's translation and leaves only
      // rotation and scale. Under a parent scaled by 2, a mouse move of 10 shifts the node by 5,
      // which looks like 10 on the screen.
      d = m.GetTransform(d).Sub(m.Transform(0, 0, 0));  // the move in the parent's space
      m_Transform->m_Position.Add(d);
    }
  }
  if (m_renderChildrenFirst && !m_ChildrenMouseEventsDisabled) UpdateChildrenMouseEvents(handler);
}

void TBaseSceneNode::ExecuteMouseEvents(TMouseHandler* handler) {
  // Without hit volumes a node cannot be pointed at, so it takes no mouse events.
  const std::vector<TBoundingHierarchy*>* hierarchies = GetBoundingHierarchies();
  if (handler == nullptr || !m_Transform->m_Visible || !m_Transform->m_Active || !m_IsExecutingMouseEvents ||
      hierarchies == nullptr || hierarchies->empty())
    return;
  TMouseHandler& h = *handler;
  const float mx = static_cast<float>(h.m_NewMouseState.X);
  const float my = static_cast<float>(h.m_NewMouseState.Y);
  bool hit = false;
  for (TBoundingHierarchy* hierarchy : *hierarchies) {
    if (hierarchy->Intersect(mx, my, 0.0f)) {
      hit = true;
      break;
    }
  }

  // Only the first node hit in a frame may claim the mouse-over. If it already was the target
  // nothing is flagged, so over fires on entry and not on every frame.
  if (hit && !h.m_MouseOverAlreadyProcessed) {
    h.m_MouseOverAlreadyProcessed = true;
    if (h.m_CurrentMouseOverTarget == nullptr) {
      h.m_CurrentMouseOverTarget = this;
      h.m_ExecuteMouseOverEvent = true;
    } else if (h.m_CurrentMouseOverTarget != this) {
      // Moving straight from one node to another flags both events in one frame; the former
      // target's out is recorded here on its behalf.
      h.m_CurrentMouseOutTarget = h.m_CurrentMouseOverTarget;
      h.m_ExecuteMouseOutEvent = true;
      h.m_CurrentMouseOverTarget = this;
      h.m_ExecuteMouseOverEvent = true;
    }
  } else if (!hit && h.m_CurrentMouseOverTarget == this) {
    h.m_CurrentMouseOverTarget = nullptr;
    h.m_CurrentMouseOutTarget = this;
    h.m_ExecuteMouseOutEvent = true;
  }

  // Built after the over step, because the release test below reads the mouse-over target that
  // this step may just have changed.
  ButtonSlots buttons[3] = {
      {h.m_NewMouseState.Left, h.m_OldMouseState.Left, h.m_MouseLeftButtonDownAlreadyProccessed,
       h.m_MouseLeftButtonReleasedAlreadyProcessed, h.m_ExecuteMouseLeftButtonDownEvent,
       h.m_ExecuteMouseLeftButtonPressEvent, h.m_ExecuteMouseLeftButtonReleaseEvent,
       h.m_ExecuteMouseLeftButtonReleaseOutsideEvent, h.m_ExecuteMouseLeftButotnReleaseWithoutPressEvent,
       h.m_CurrentMouseLeftButtonDownTarget, h.m_CurrentMouseLeftButtonReleaseTarget,
       h.m_CurrentMouseLeftButtonReleaseWithoutPressTarget},
      {h.m_NewMouseState.Middle, h.m_OldMouseState.Middle, h.m_MouseMiddleButtonDownAlreadyProccessed,
       h.m_MouseMiddleButtonReleasedAlreadyProcessed, h.m_ExecuteMouseMiddleButtonDownEvent,
       h.m_ExecuteMouseMiddleButtonPressEvent, h.m_ExecuteMouseMiddleButtonReleaseEvent,
       h.m_ExecuteMouseMiddleButtonReleaseOutsideEvent, h.m_ExecuteMouseMiddleButotnReleaseWithoutPressEvent,
       h.m_CurrentMouseMiddleButtonDownTarget, h.m_CurrentMouseMiddleButtonReleaseTarget,
       h.m_CurrentMouseMiddleButtonReleaseWithoutPressTarget},
      {h.m_NewMouseState.Right, h.m_OldMouseState.Right, h.m_MouseRightButtonDownAlreadyProccessed,
       h.m_MouseRightButtonReleasedAlreadyProcessed, h.m_ExecuteMouseRightButtonDownEvent,
       h.m_ExecuteMouseRightButtonPressEvent, h.m_ExecuteMouseRightButtonReleaseEvent,
       h.m_ExecuteMouseRightButtonReleaseOutsideEvent, h.m_ExecuteMouseRightButotnReleaseWithoutPressEvent,
       h.m_CurrentMouseRightButtonDownTarget, h.m_CurrentMouseRightButtonReleaseTarget,
       h.m_CurrentMouseRightButtonReleaseWithoutPressTarget},
  };
  for (ButtonSlots& b : buttons) {
    // Down repeats on every frame while the button is held, even after the mouse has left the node
    // on which the press began.
    if (b.held && b.downTarget == this) b.downFlag = true;
    if (hit && b.held) {
      // A press needs the button to have been up in the last frame, so moving onto a node with the
      // button already held starts nothing. The first node hit takes the press, and those beneath
      // it get none.
      if (!b.wasHeld && !b.downAlreadyProcessed) {
        b.downAlreadyProcessed = true;
        b.downTarget = this;
        b.pressFlag = true;
        b.downFlag = true;
      }
    } else if (b.wasHeld && !b.held) {
      // The node where the press began gets the release wherever the mouse is now; hit only
      // decides between inside and outside.
      if (b.downTarget == this) {
        b.releaseTarget = this;
        b.downTarget = nullptr;
        (hit ? b.releaseFlag : b.releaseOutsideFlag) = true;
      } else if (h.m_CurrentMouseOverTarget == this && !b.releasedAlreadyProcessed) {
        // The button was pressed elsewhere and let go over this node. Pressing on A and releasing
        // over B thus gives A its release-outside and B this event in the same frame.
        b.releaseWithoutPressTarget = this;
        b.releaseWithoutPressFlag = true;
        b.releasedAlreadyProcessed = true;
      }
    }
  }
}
