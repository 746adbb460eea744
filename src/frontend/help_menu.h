#pragma once
// The help screen: one picture that explains the game's interface, with swinging star and
// moon ornaments, a pulsing glint and a sparkle. A second show request while it is up
// closes it. While it is up the script video and the cut-scene video are paused and the
// level's animations stand still. It gives its count back as soon as it starts closing; a
// show request during that fade-out turns it round and counts it again.
#include <memory>

#include "frontend/menu_screen.h"

class TAlphaAnim;
class TAlphaPulsateAnim;
class THelpMenu;
class TSceneNode;

class THelpMenuCloseButton : public TRolloverButton {
 public:
  explicit THelpMenuCloseButton(THelpMenu* parent);
  // Nothing while the fade-out runs.
  void CallBack() override;

  THelpMenu* m_Parent = nullptr;
};

class THelpMenu : public TBaseSceneNode {
 public:
  THelpMenu();
  ~THelpMenu() override;

  void Show();
  bool IsActiveVisible() const { return ScreenActiveVisible(this); }
  void Close();

  void OnFadeInStart();
  void OnFadeInStop() {}
  void OnFadeOutStart();
  // Unloads the screen unless a show request turned it round: nothing touches it after.
  void OnFadeOutStop();

  TBaseSceneNode* m_Root = nullptr;
  TSceneNode* m_blackArea = nullptr;
  TSceneNode* m_background = nullptr;
  std::unique_ptr<TAlphaAnim> m_FadeOut;
  std::unique_ptr<TAlphaAnim> m_FadeIn;
  THelpMenuCloseButton* m_BackButton = nullptr;
  TSceneNode* m_LeftStar = nullptr;
  TSceneNode* m_Moon = nullptr;
  TSceneNode* m_MoonShadow = nullptr;
  TSceneNode* m_RightStar = nullptr;
  TSceneNode* m_Glint = nullptr;
  std::unique_ptr<TAlphaPulsateAnim> m_GlintPulse;
  TBaseSceneNode* m_VignetteSparkle = nullptr;
  TSceneNode* m_CollectorsEditionHelp = nullptr;
  bool visible = false;
  bool m_Counted = false;
};
