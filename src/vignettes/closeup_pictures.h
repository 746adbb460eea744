#pragma once
// The picture node every close-up builds its scene from: named, placed by its top-left
// corner and hung under its parent when one is given.
#include <string>

#include "scene/nodes/base_scene_node.h"
#include "scene/nodes/scene_node.h"

inline TSceneNode* NewPicture(const std::string& name, const std::string& path, TBaseSceneNode* parent, float x, float y,
                              float alpha = 1.0f) {
  auto* node = new TSceneNode(name, path, true, true);
  node->SetName(name);
  node->Transform()->m_Position.SetVec(x, y, 0.0f);
  node->Transform()->m_Alpha = alpha;
  if (parent != nullptr) parent->AddChild(node, true);
  return node;
}
