#pragma once
// The hanging stars: three stars and a moon on wires that slide down over the menu
// screens and back up. The node starts hidden above the screen; Show plays the stars'
// sound and lets them down, Hide pulls them up and hides them at the top. Either call
// during the other's motion turns it around from where the stars are.
#include <memory>

#include "scene/nodes/base_scene_node.h"

class TFrameSprite;
class TLinePathAnim;
class TSceneNode;

class TMenuStars : public TBaseSceneNode {
 public:
  TMenuStars();
  ~TMenuStars() override;

  void Show();
  void Hide();
  // The descent stops a little above its target, so the wires stay out of the screens'
  // headings.
  void OnPathDownEnd();
  void OnPathUpEnd();

  // Fields in their order; the nodes are children of the stars node.
  TSceneNode* m_LeftStar = nullptr;
  TSceneNode* m_LeftStarString = nullptr;
  TSceneNode* m_Moon = nullptr;
  TSceneNode* m_MoonString = nullptr;
  TSceneNode* m_MidStar = nullptr;
  TSceneNode* m_MidStarString = nullptr;
  TSceneNode* m_RightStar = nullptr;
  TSceneNode* m_RightStarString = nullptr;
  std::unique_ptr<TLinePathAnim> m_PathDown;
  std::unique_ptr<TLinePathAnim> m_PathUp;

 private:
  // Built with the engine on the loading thread, the images are uploaded by the first
  // Show, on the main thread.
  bool m_ImagesInVRAM = false;
};
