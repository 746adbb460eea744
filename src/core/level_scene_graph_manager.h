#pragma once
// The level objects of the screen sets with hand-written behaviour, and the current one.
//
// LEAST FORM: no level class exists yet, so there is never a current level; the base
// class carries only what the engine and the screens call. The level base class and
// the level manager proper replace this file.
#include <string>

#include "scene/nodes/base_scene_node.h"

class TBaseLevelSceneGraph {
 public:
  virtual ~TBaseLevelSceneGraph() = default;
  virtual void Update(TMatrixStack& /*stack*/, float /*frameTime*/) {}
  virtual void OnScreenEnter() {}
  virtual void OnScreenExit() {}

  std::string m_LocationName;
};

class TLevelSceneGraphManager {
 public:
  TLevelSceneGraphManager() = default;
  virtual ~TLevelSceneGraphManager() = default;
  TLevelSceneGraphManager(const TLevelSceneGraphManager&) = delete;
  TLevelSceneGraphManager& operator=(const TLevelSceneGraphManager&) = delete;

  virtual void PrepDestroy() {}
  virtual TBaseLevelSceneGraph* GetCurrentLevel() { return nullptr; }
  virtual void ProcessLevelUnloadEventOnCurrentLevel() {}
};
