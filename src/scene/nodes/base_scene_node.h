#pragma once
// The base of everything visible: a node owns a transform, an ordered list of children
// (first rendered first, the last on top), its world, texture and inverse world
// matrices, its hit-volume hierarchies, its particle emitter groups and the callback
// lists of its 17 mouse events and of its render event.
//
// Per frame (driven by the game core): UpdateMouseEvents on the trees (hit tests with the
// previous frame's matrices), the mouse handler fires the recorded events, then Update
// computes the matrices (children last to first) and Render draws (children first to
// last). Updates, hit tests and mouse delivery walk the children last to first, so the
// top-most node is served first.
//
// Nothing in a node is locked: a tree may be built on the loading thread, but it must not
// be attached to the live roots (SceneRoot, OverlayRoot) until it is complete.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base_object.h"
#include "platform/matrices.h"

class TBoundingHierarchy;
class TBoundingVolume;
class TCamera;
class TMouseHandler;
class TParticleEmitter;
class TParticleEmitterGroup;
class TTransform;
class TVec3;

// The 17 mouse events in the order of the node's callback fields (over, out, then the
// left, middle and right buttons' five events each). The virtual operations run over,
// out, left, right, middle instead.
enum TMouseEventType : int32_t {
  MouseOverEvent = 0,
  MouseOutEvent,
  MouseLeftButtonDownEvent,
  MouseLeftButtonPressEvent,
  MouseLeftButtonReleaseEvent,
  MouseLeftButtonReleaseOutsideEvent,
  MouseLeftButtonReleaseWithoutPressEvent,
  MouseMiddleButtonDownEvent,
  MouseMiddleButtonPressEvent,
  MouseMiddleButtonReleaseEvent,
  MouseMiddleButtonReleaseOutsideEvent,
  MouseMiddleButtonReleaseWithoutPressEvent,
  MouseRightButtonDownEvent,
  MouseRightButtonPressEvent,
  MouseRightButtonReleaseEvent,
  MouseRightButtonReleaseOutsideEvent,
  MouseRightButtonReleaseWithoutPressEvent,
  MouseEventCount
};

// Callbacks are functions bound to their objects.
using TMouseEventCallBack = std::function<void(TObject* sender)>;
using TNoParamCallBack = std::function<void()>;
// The ten render arguments: target width and height, alpha, lightness,
// render-bounding-volumes, smoothed, stencil pass, extra matrix (or none), to-stencil,
// camera (or none).
using TRenderEventCallBack = std::function<void(int32_t width, int32_t height, float alpha, float lightness,
                                                bool renderBoundingVolumes, bool smoothed, bool stencilPass,
                                                TMatrix* extraMatrix, bool toStencil, TCamera* camera)>;

class TMouseEventWrapper : public TObject {
 public:
  explicit TMouseEventWrapper(TMouseEventCallBack callBack) : m_MouseEventFunctionCallBack(std::move(callBack)) {}
  explicit TMouseEventWrapper(TNoParamCallBack callBack) : m_MouseEventFunctionCallBackNoParam(std::move(callBack)) {}
  TMouseEventWrapper(const TMouseEventWrapper& source) = default;
  std::unique_ptr<TMouseEventWrapper> Clone() const { return std::make_unique<TMouseEventWrapper>(*this); }
  // The method with the sender when set, then the parameterless one when set.
  void Execute(TObject* sender) const;

  TMouseEventCallBack m_MouseEventFunctionCallBack;
  TNoParamCallBack m_MouseEventFunctionCallBackNoParam;
};

class TRenderEventWrapper : public TObject {
 public:
  explicit TRenderEventWrapper(TRenderEventCallBack callBack) : m_RenderEventFunctionCallBack(std::move(callBack)) {}
  explicit TRenderEventWrapper(TNoParamCallBack callBack) : m_RenderEventFunctionCallBackNoParam(std::move(callBack)) {}
  void Execute(int32_t width, int32_t height, float alpha, float lightness, bool renderBoundingVolumes, bool smoothed,
               bool stencilPass, TMatrix* extraMatrix, bool toStencil, TCamera* camera) const;

  TRenderEventCallBack m_RenderEventFunctionCallBack;
  TNoParamCallBack m_RenderEventFunctionCallBackNoParam;
};

// The matrix stack handed to Update: the last entry is the top. The caller's stack holds
// at least one matrix (the game core's base matrix).
using TMatrixStack = std::vector<TMatrix*>;

using TMouseEventList = std::vector<std::unique_ptr<TMouseEventWrapper>>;
using TRenderEventList = std::vector<std::unique_ptr<TRenderEventWrapper>>;

class TBaseSceneNode : public TObject {
 public:
  // A default transform, not smoothed.
  TBaseSceneNode();
  explicit TBaseSceneNode(bool smoothed);
  // A transform at the position; with a parent the node is appended to it.
  TBaseSceneNode(const TVec3& position, TBaseSceneNode* parent);
  // Takes the transform over.
  TBaseSceneNode(bool smoothed, TTransform* transform);
  // Clears the mouse handler's references to the node, frees the callbacks, frees the
  // children (or detaches them while DisposeChildrenOnDestroy is false), frees the
  // hierarchies and leaves the parent.
  ~TBaseSceneNode() override;
  TBaseSceneNode& operator=(const TBaseSceneNode&) = delete;

  // --- virtual operations, in slot order --------------------------------------------
  virtual void PrepDestroy();
  // A deep copy under no parent; render callbacks are not copied.
  virtual std::unique_ptr<TBaseSceneNode> Clone() const;
  virtual std::vector<TBoundingHierarchy*>* GetBoundingHierarchies();
  // With index 0 on a node without hierarchies, a first hierarchy is made for the
  // volume. An index that is neither 0 nor valid takes nothing: false, and the caller
  // keeps the volume.
  virtual bool AddBoundingVolume(TBoundingVolume* volume, int32_t hierarchyIndex);
  // parentIndex < 0 appends; a valid index adds it as a child of that hierarchy;
  // otherwise nothing (false, the caller keeps it).
  virtual bool AddBoundingHierarchy(TBoundingHierarchy* hierarchy, int32_t parentIndex);
  virtual bool CheckCollision(TBaseSceneNode* other);
  virtual bool CheckCollision(TBoundingHierarchy* hierarchy);
  virtual bool CheckCollision(const TVec3& point);
  virtual bool CheckCollision(float x, float y, float z);
  virtual void UpdateBoundingVolumes(TCamera* camera);
  virtual void Update(TMatrixStack& stack, TCamera* camera, float frameTime);
  virtual void Render(int32_t width, int32_t height, float alpha, float lightness, bool renderBoundingVolumes,
                      bool smoothed, bool stencilPass, TMatrix* extraMatrix, bool toStencil, TCamera* camera);
  virtual void RenderBoundingVolumes();
  virtual void OnRender(int32_t width, int32_t height, float alpha, float lightness, bool renderBoundingVolumes,
                        bool smoothed, bool stencilPass, TMatrix* extraMatrix, bool toStencil, TCamera* camera);
  // Each particle group's, then each child's.
  virtual void UnloadImageFromVRAM();
  virtual void LoadImageIntoVRAM();
  // None for no emitter; otherwise a new group holding it is appended and returned. With
  // start, every group is updated once with frame time 0 at the node's world origin and
  // the new group is started.
  virtual TParticleEmitterGroup* AddParticleEmitter(TParticleEmitter* emitter, bool renderAbove, bool inheritAlpha,
                                                    bool start);
  // The same, then the group's position offset := offset.
  virtual TParticleEmitterGroup* AddParticleEmitter(TParticleEmitter* emitter, const TVec3& offset,
                                                    bool renderAbove, bool inheritAlpha, bool start);
  // Clones the particle engine's base emitter under the new name (image upload deferred)
  // and attaches it as above; none when there is no particle engine or the clone is
  // refused. A null offset is (0, 0, 0).
  virtual TParticleEmitterGroup* AddParticleEmitter(const std::string& baseEmitterName,
                                                    const std::string& newEmitterName, const TVec3* offset,
                                                    bool renderAbove, bool inheritAlpha, bool start);
  // Takes the group over; with start, updates every group once and starts this one.
  virtual void AddParticleEmitterGroup(TParticleEmitterGroup* group, bool start);
  virtual void ExecuteMouseEvents(TMouseHandler* handler);
  virtual void OnMouseOver(TObject* sender);
  virtual void OnMouseOut(TObject* sender);
  virtual void OnMouseLeftButtonDown(TObject* sender);
  virtual void OnMouseLeftButtonPress(TObject* sender);
  virtual void OnMouseLeftButtonRelease(TObject* sender);
  virtual void OnMouseLeftButtonReleaseOutside(TObject* sender);
  virtual void OnMouseLeftButtonReleaseWithoutPress(TObject* sender);
  virtual void OnMouseRightButtonDown(TObject* sender);
  virtual void OnMouseRightButtonPress(TObject* sender);
  virtual void OnMouseRightButtonRelease(TObject* sender);
  virtual void OnMouseRightButtonReleaseOutside(TObject* sender);
  virtual void OnMouseRightButtonReleaseWithoutPress(TObject* sender);
  virtual void OnMouseMiddleButtonDown(TObject* sender);
  virtual void OnMouseMiddleButtonPress(TObject* sender);
  virtual void OnMouseMiddleButtonRelease(TObject* sender);
  virtual void OnMouseMiddleButtonReleaseOutside(TObject* sender);
  virtual void OnMouseMiddleButtonReleaseWithoutPress(TObject* sender);
  // The per-frame hook of subclasses.
  virtual void OnUpdate(float frameTime);

  // --- particle groups ------------------------------------------------------------------
  // None when out of range.
  TParticleEmitterGroup* GetParticleEmitterGroup(int32_t index) const;
  int32_t GetNumParticleEmitterGroups() const { return static_cast<int32_t>(m_ParticleEmitterGroups.size()); }
  // A negative index acts on every group; an index past the list does nothing.
  void StartParticleEmitterGroup(int32_t index = -1);
  void StopParticleEmitterGroup(int32_t index = -1);
  void PauseParticleEmitterGroup(int32_t index = -1);
  // Removes and frees every group.
  void ClearParticleEmitterGroups();

  // --- tree ---------------------------------------------------------------------------
  // Nothing for itself, none or a child already in the list. With setParent the child
  // leaves its old parent and this node becomes its parent; it is appended (top-most).
  void AddChild(TBaseSceneNode* child, bool setParent);
  void RemoveChild(TBaseSceneNode* child, bool clearParent);
  void ChangeParent(TBaseSceneNode* newParent);
  TBaseSceneNode* GetParent() const { return m_Parent; }
  // Removes every child (first to last, each cleared first when recursive), clears its
  // parent link and frees it when dispose is set.
  void ClearChildren(bool dispose, bool recursive);
  void ChangeLayer(int32_t index);
  void MoveToTopLayer();
  void MoveToBottomLayer();
  bool IsGloballyVisible() const;
  // The top-most ancestor is SceneRoot or OverlayRoot.
  bool IsAttachedToRoot() const;
  float GetCumulativeRotation() const;
  void StartDrag() { m_IsDragging = true; }
  void StopDrag() { m_IsDragging = false; }

  // --- matrices -----------------------------------------------------------------------
  TMatrix& GetWorldInvertMatrix();
  // Recomputes the world matrices of the node and its ancestors now, in the scratch
  // matrices; the result (the children's base) stays valid until TmpMatrix2's next use.
  TMatrix& ForceUpdateWorldMatrix();
  void PlaceSceneNode(const TCamera* camera, float x, float y, float z, float width, float height);
  // The node's matrix composition onto the parent matrix, into result (from identity).
  void ConcatTransform(const TMatrix& parent, TMatrix& result) const;

  bool CheckCollisionWithMouse();

  // --- events ---------------------------------------------------------------------------
  void AddMouseEventCallBack(TMouseEventType event, TMouseEventCallBack callBack);
  void AddMouseEventNoParamCallBack(TMouseEventType event, TNoParamCallBack callBack);
  void AddRenderFunctionCallBack(TNoParamCallBack callBack) { SetOnRenderCallBackFunction(std::move(callBack)); }
  void AddRenderFunctionCallBack(TRenderEventCallBack callBack);
  void SetOnRenderCallBackFunction(TNoParamCallBack callBack);
  void ExecuteMouseEventCallBack(TMouseEventType event, TObject* sender);
  void ExecuteMouseEventCallBackNoParam(TMouseEventType event);
  // The setters append; callbacks accumulate and run in the order added.
  void SetOnMouseOverCallBackFunction(TMouseEventCallBack f) { AddMouseEventCallBack(MouseOverEvent, std::move(f)); }
  void SetOnMouseOutCallBackFunction(TMouseEventCallBack f) { AddMouseEventCallBack(MouseOutEvent, std::move(f)); }
  void SetOnMouseLeftButtonPressCallBackFunction(TMouseEventCallBack f) {
    AddMouseEventCallBack(MouseLeftButtonPressEvent, std::move(f));
  }
  void SetOnMouseLeftButtonReleaseCallBackFunction(TMouseEventCallBack f) {
    AddMouseEventCallBack(MouseLeftButtonReleaseEvent, std::move(f));
  }
  void SetOnMouseLeftButtonReleaseOutsideCallBackFunction(TMouseEventCallBack f) {
    AddMouseEventCallBack(MouseLeftButtonReleaseOutsideEvent, std::move(f));
  }
  void SetOnMouseRightButtonPressCallBackFunction(TMouseEventCallBack f) {
    AddMouseEventCallBack(MouseRightButtonPressEvent, std::move(f));
  }
  void SetOnMouseOverCallBackFunction(TNoParamCallBack f) { AddMouseEventNoParamCallBack(MouseOverEvent, std::move(f)); }
  void SetOnMouseOutCallBackFunction(TNoParamCallBack f) { AddMouseEventNoParamCallBack(MouseOutEvent, std::move(f)); }
  void SetOnMouseLeftButtonDownCallBackFunction(TNoParamCallBack f) {
    AddMouseEventNoParamCallBack(MouseLeftButtonDownEvent, std::move(f));
  }
  void SetOnMouseLeftButtonPressCallBackFunction(TNoParamCallBack f) {
    AddMouseEventNoParamCallBack(MouseLeftButtonPressEvent, std::move(f));
  }
  void SetOnMouseLeftButtonReleaseCallBackFunction(TNoParamCallBack f) {
    AddMouseEventNoParamCallBack(MouseLeftButtonReleaseEvent, std::move(f));
  }
  void SetOnMouseLeftButtonReleaseOutsideCallBackFunction(TNoParamCallBack f) {
    AddMouseEventNoParamCallBack(MouseLeftButtonReleaseOutsideEvent, std::move(f));
  }
  // False when the node's flag is off or an ancestor disables its children's events.
  bool GetIsExecutingMouseEvents() const;
  // The hit-test walk of one frame (see the file comment).
  void UpdateMouseEvents(TMouseHandler* handler);

  // --- properties ---------------------------------------------------------------------
  TTransform* Transform() const { return m_Transform.get(); }
  const std::vector<TBaseSceneNode*>& Children() const { return m_Children; }
  const TMatrix& WorldMatrix() const { return m_WorldMatrix; }
  const TMatrix& UVMatrix() const { return m_UVMatrix; }
  TBaseSceneNode* Parent() const { return m_Parent; }
  const std::string& Name() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  bool FirstUpdateCompleted() const { return m_FirstUpdateCompleted; }
  const TMouseEventList* MouseEventList(TMouseEventType event) const { return m_MouseCallBacks[event].get(); }
  const TMouseEventList* MouseEventNoParamList(TMouseEventType event) const {
    return m_MouseCallBacksNoParam[event].get();
  }

  // Fields in their declared order (the 34 mouse lists are two arrays indexed by event).
  std::unique_ptr<TTransform> m_Transform;
  std::vector<TBaseSceneNode*> m_Children;  // owned while m_DisposeChildrenOnDestroy holds
  bool m_Smoothed = false;
  bool m_IsRenderingBoundingVolumes = false;
  TMatrix m_WorldMatrix;
  TMatrix m_UVMatrix;
  TMatrix m_WorldInvertMatrix;
  bool m_IsExecutingMouseEvents = false;
  bool m_ChildrenMouseEventsDisabled = false;
  int32_t m_CursorID = 0;
  TObject* m_UserData = nullptr;  // not owned
  std::array<std::unique_ptr<TMouseEventList>, MouseEventCount> m_MouseCallBacks;  // created on first use
  std::array<std::unique_ptr<TMouseEventList>, MouseEventCount> m_MouseCallBacksNoParam;
  std::unique_ptr<TRenderEventList> m_OnRenderFunctionCallBackNoParam;
  std::unique_ptr<TRenderEventList> m_OnRenderFunctionCallBack;
  bool m_IsDragging = false;
  TBaseSceneNode* m_Parent = nullptr;  // not owned
  std::vector<TBoundingHierarchy*> m_BoundingHierarchies;  // owned
  std::vector<TParticleEmitterGroup*> m_ParticleEmitterGroups;  // owned
  int32_t m_StencilRenderType = 0;  // 0 always, 1 skipped in stencil passes, 2 only there
  bool m_FirstUpdateCompleted = false;
  bool m_WorldInvertMatrixValid = false;
  bool m_DisposeChildrenOnDestroy = true;
  bool m_UseRotationMatrix = false;
  std::string m_name;
  bool m_renderChildrenFirst = false;
  int32_t m_LevelZOrder = 0;

 protected:
  // The copy used by Clone (see there).
  TBaseSceneNode(const TBaseSceneNode& source);
  // Whether the node draws in this pass: type 0 always, 1 outside stencil passes, 2 only
  // in them.
  bool StencilRuleAllows(bool stencilPass) const;
  // The groups that render below (above false) or above the node, first to last.
  void RenderParticleEmitterGroups(bool above, float alpha);
  // Each group updated at the point (world position), with the node's scale and rotation.
  void UpdateParticleEmitterGroups(const TVec3& position, float frameTime);

 private:
  void Init(bool smoothed, TTransform* transform);
  void UpdateChildrenMouseEvents(TMouseHandler* handler);
  // Runs one event's two lists; stops when a callback frees the node.
  void FireMouseEvent(TMouseEventType event, TObject* sender);

  // Expires when the node is freed, so that a loop over its callbacks can tell whether
  // a callback freed it.
  std::shared_ptr<char> m_LifeToken;
};

// The two root nodes, created by the engine's initialisation: the scene root with its
// ten layer nodes (two of them the cursor layers), and the overlay root, which is not
// its child and is rendered after the cursor. Null until they exist.
extern TBaseSceneNode* SceneRoot;
extern TBaseSceneNode* OverlayRoot;
// Whether the node is a root node of the current level's layers, which count as attached
// to the scene; the game core installs it (unset: none is).
extern std::function<bool(const TBaseSceneNode* node)> IsLevelRootNode;
