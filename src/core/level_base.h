#pragma once
// The base of the hand-written levels: three depth layers of root scene nodes drawn
// among the screen set's items, the hooks the game calls as the level is loaded,
// entered, left and updated, the by-name access that scripts use, and the base of the
// level save records.
//
// Everything here runs on the main thread, except that level objects (and their
// records) are constructed on the loading thread when their screen set is loaded.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/hash_map.h"
#include "core/save_state_registries.h"
#include "scene/nodes/base_scene_node.h"

class TBaseAnimation;
class TBinaryReader;
class TBinaryWriter;
class TMouseHandler;

// One ordered layer of root nodes, ascending by each node's m_LevelZOrder; equal values
// keep their adding order. The layer owns its nodes.
class TLevelSceneGraphLayer {
 public:
  TLevelSceneGraphLayer() = default;
  ~TLevelSceneGraphLayer();
  TLevelSceneGraphLayer(const TLevelSceneGraphLayer&) = delete;
  TLevelSceneGraphLayer& operator=(const TLevelSceneGraphLayer&) = delete;

  // Placed after every node whose m_LevelZOrder is at most the node's; the place is
  // fixed when the node is added.
  void AddNode(TBaseSceneNode* node);
  void ResetIndexIterator() { m_IndexIterator = 0; }
  // Moves on and answers true while a further node exists; false leaves the iterator.
  bool IncrementIterator();
  // The node at the iterator; null for an empty layer.
  TBaseSceneNode* GetCurrentNode() const;
  void SetRenderBoundingVolumes(bool value);
  void LoadLevelIntoVRAM();
  void UnloadLevelFromVRAM();
  void Update(TMatrixStack& matrixStack, float dt);
  // Hit-tests the nodes strictly above zOrder, from the top; true when there was one.
  bool UpdateMouseEvents(TMouseHandler* handler, int32_t zOrder);
  // The first node of that exact name, or null.
  TBaseSceneNode* GetNode(const std::string& name) const;
  bool IsBaseSceneNodeARoot(const TBaseSceneNode* node) const;

  const std::vector<TBaseSceneNode*>& Nodes() const { return m_Nodes; }

 private:
  std::vector<TBaseSceneNode*> m_Nodes;  // owned
  int32_t m_IndexIterator = 0;
};

class TBaseLevelSceneGraph {
 public:
  TBaseLevelSceneGraph(const std::string& locationName, EBaseLevelEnum levelKind);
  virtual ~TBaseLevelSceneGraph();
  TBaseLevelSceneGraph(const TBaseLevelSceneGraph&) = delete;
  TBaseLevelSceneGraph& operator=(const TBaseLevelSceneGraph&) = delete;

  // --- hooks, empty in the base, in slot order -----------------------------------------
  virtual void PrepDestroy() {}
  virtual void OnLevelLoaded() {}
  virtual void OnLevelUnloaded() {}
  virtual void OnScreenEnter() {}
  virtual void OnScreenExit() {}
  virtual void OnPauseAllAnimations() {}
  virtual void OnUnpauseAllAnimations() {}
  virtual void OnUpdate(float /*dt*/) {}
  virtual void OnDialogClicked(const std::string& /*dialogLabel*/) {}
  virtual void OnVignetteClosed(const std::string& /*vignetteName*/) {}
  // Updates the foreground, main ground and background layers, then OnUpdate.
  virtual void Update(TMatrixStack& matrixStack, float dt);
  // result is emptied first; the base knows "TESTFUNCTION" only. Level classes handle
  // their own upper-case names and pass every other one on to this.
  virtual void ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                               std::string& result);

  // Layers: 0 background, 1 main ground, 2 foreground. A node given another layer
  // number is freed with a warning, so that it is never left owned by nobody.
  void AddNode(TBaseSceneNode* node, int32_t layer);
  void AddNode(int32_t zOrder, TBaseSceneNode* node, int32_t layer);
  void ResetIndexIterator(int32_t layer);
  bool IncrementIterator(int32_t layer);
  TBaseSceneNode* GetCurrentNode(int32_t layer);
  // Foreground first, then main ground, then background.
  TBaseSceneNode* GetNode(const std::string& name) const;
  void SetRenderBoundingVolumes(bool value);
  TBaseAnimation* GetAnimation(const std::string& name) const;
  void LoadLevelIntoVRAM();
  void UnloadLevelFromVRAM();
  // Lets the level's nodes in front of an item (layer and z-order) take the mouse first.
  bool UpdateMouseEvents(TMouseHandler* handler, int32_t itemZOrder, int32_t itemLayer);
  // Splits params at commas (and blanks; a quoted piece stays whole) and runs
  // ExecuteFunction.
  void CallFunction(const std::string& functionName, const std::string& params, std::string& result);
  bool IsBaseSceneNodeARoot(const TBaseSceneNode* node) const;

  // --- by-name access for scripts; an unknown name is ignored or gives the default ----
  void SetNodeVisible(const std::string& name, bool visible);
  bool GetNodeVisible(const std::string& name) const;
  void SetNodePosition(const std::string& name, float x, float y);
  float GetNodeXPosition(const std::string& name) const;
  float GetNodeYPosition(const std::string& name) const;
  void SetNodeRotation(const std::string& name, float angle);
  float GetNodeRotation(const std::string& name) const;
  void SetNodeScale(const std::string& name, float sx, float sy);
  float GetNodeXScale(const std::string& name) const;
  float GetNodeYScale(const std::string& name) const;
  // Only image nodes (TSceneNode) have visuals; other nodes are left alone.
  void SetNodeCurrentVisual(const std::string& name, const std::string& visualName);
  std::string GetNodeCurrentVisual(const std::string& name) const;
  void StartAnimation(const std::string& name);
  void StopAnimation(const std::string& name);
  bool IsAnimationRunning(const std::string& name) const;

  const std::string& LocationName() const { return m_LocationName; }
  EBaseLevelEnum LevelKind() const { return m_BaseLevelEnum; }
  const std::vector<std::string>& ParamList() const { return m_ParamList; }

  std::string m_LocationName;

 protected:
  TLevelSceneGraphLayer* Layer(int32_t layer);

  EBaseLevelEnum m_BaseLevelEnum;
  TLevelSceneGraphLayer m_BackgroundLayer;
  TLevelSceneGraphLayer m_MaingroundLayer;
  TLevelSceneGraphLayer m_ForegroundLayer;
  std::vector<std::string> m_ParamList;
  // Animations scripts may start and stop by name (not owned); nothing registers any yet.
  tStringHash m_AnimationList{false, 10};
};

