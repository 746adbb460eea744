#pragma once
// The tip banner at the top of the screen.
//
// LEAST FORM: it holds its layer and shows no tip yet; the tip banner proper replaces
// this file.
class TBaseSceneNode;

class TTopBar {
 public:
  explicit TTopBar(TBaseSceneNode* layer) : m_Layer(layer) {}
  virtual ~TTopBar() = default;
  TTopBar(const TTopBar&) = delete;
  TTopBar& operator=(const TTopBar&) = delete;

  virtual void Update() {}

  TBaseSceneNode* m_Layer;  // not owned
};
