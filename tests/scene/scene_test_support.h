#pragma once
// Helpers for the scene tests: a node with a box hit volume, and one frame of the scene
// graph's share of the engine's update, in the engine's order.
#include <string>
#include <vector>

#include "platform/matrices.h"
#include "platform/render/renderer.h"
#include "scene/collision/bounding_volume.h"
#include "scene/mouse_handler.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/transform.h"

// A node at (x, y) whose box covers width x height from its top-left corner; it takes
// mouse events and records them in the log as "name:Event".
inline TBaseSceneNode* MakeBoxNode(const std::string& name, float x, float y, float w, float h,
                                   TBaseSceneNode* parent, std::vector<std::string>* log) {
  auto* node = new TBaseSceneNode(TVec3(x, y, 0), parent);
  node->SetName(name);
  node->m_IsExecutingMouseEvents = true;
  node->AddBoundingVolume(new TBoundingBox(TVec3(0, 0, 0), TVec3(w, h, 0), name), 0);
  if (log != nullptr) {
    const char* names[] = {"Over", "Out", "LDown", "LPress", "LRelease", "LReleaseOutside", "LReleaseWithoutPress",
                           "MDown", "MPress", "MRelease", "MReleaseOutside", "MReleaseWithoutPress",
                           "RDown", "RPress", "RRelease", "RReleaseOutside", "RReleaseWithoutPress"};
    for (int e = 0; e < MouseEventCount; ++e) {
      const std::string entry = name + ":" + names[e];
      node->AddMouseEventNoParamCallBack(static_cast<TMouseEventType>(e), [log, entry] { log->push_back(entry); });
    }
  }
  return node;
}

// Creates the two roots and puts the renderer globals to a plain 1024 x 768 window.
class SceneRoots {
 public:
  SceneRoots() {
    SceneRoot = new TBaseSceneNode(true);
    OverlayRoot = new TBaseSceneNode(true);
    PictureWidth = PictureHeight = 1.0f;
    TargetWidth = 1024;
    TargetHeight = 768;
    stack_.push_back(&base_);
  }
  ~SceneRoots() {
    delete SceneRoot;
    delete OverlayRoot;
    SceneRoot = OverlayRoot = nullptr;
    TargetWidth = TargetHeight = 0;
  }
  // The scene graph's part of one engine frame, in the engine's order.
  void Frame(TMouseHandler& handler, int32_t x, int32_t y, bool left, bool middle = false, bool right = false) {
    handler.Update(x, y, left, middle, right, 0);
    handler.ResetEvents();
    OverlayRoot->UpdateMouseEvents(&handler);
    SceneRoot->UpdateMouseEvents(&handler);
    handler.ExecuteEvents();
    UpdateTrees();
  }
  void UpdateTrees() {
    OverlayRoot->Update(stack_, nullptr, 16);
    SceneRoot->Update(stack_, nullptr, 16);
  }

 private:
  TMatrix base_;
  TMatrixStack stack_;
};
