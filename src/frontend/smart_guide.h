#pragma once
// The smart guide: one explanatory picture for the player's current task step, in a
// tilted frame over the dimmed game; a click on the dimmed area closes it once it has
// faded in. A counted screen that gives its count back as soon as it starts closing; the
// level's animations stand still while it is up.
//
// The name becomes part of a picture path: a name with a path separator or a ".."
// shows no picture and is logged; a picture that is missing is logged once and leaves
// the frame empty.
#include <memory>
#include <string>

#include "scene/nodes/base_scene_node.h"

class TAlphaAnim;
class TSceneNode;

class TSmartGuide : public TBaseSceneNode {
 public:
  explicit TSmartGuide(const std::string& name);
  ~TSmartGuide() override;

  void Show();
  void Hide();
  void OnShowFinished();
  // Unloads the guide: nothing touches it after that.
  void OnHideFinished();
  void OnBlackPressed() { Hide(); }

  TBaseSceneNode* m_Root = nullptr;
  TSceneNode* m_Black = nullptr;
  TSceneNode* m_Frame = nullptr;
  TSceneNode* m_Guide = nullptr;  // null without a usable name
  std::unique_ptr<TAlphaAnim> m_FadeInAnim;
  std::unique_ptr<TAlphaAnim> m_FadeOutAnim;
  bool m_Counted = false;
};

// A guide name usable as a file name: not empty, no path separator, no "..".
bool IsPlainGuideName(const std::string& name);
