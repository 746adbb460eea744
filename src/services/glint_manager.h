#pragma once
// Hint sparkles of the scene.
//
// LEAST FORM: it holds its layer and shows no sparkle yet; the glints proper replace
// this file.
class TBaseSceneNode;

class TGlintManager {
 public:
  explicit TGlintManager(TBaseSceneNode* layer) : m_Layer(layer) {}
  virtual ~TGlintManager() = default;
  TGlintManager(const TGlintManager&) = delete;
  TGlintManager& operator=(const TGlintManager&) = delete;

  // mayShow: sparkles may appear in this frame.
  virtual void Update(bool /*mayShow*/) {}

  TBaseSceneNode* m_Layer;  // not owned
};
