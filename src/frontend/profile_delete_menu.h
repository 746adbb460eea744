#pragma once
// Two small pages over the profile selection screen's board: the deletion question, which
// shows the marked profile's name struck through, and the notice that a typed name is
// already taken. Neither acts on profiles: the selection screen's OK and Back do, and ask
// IsVisible to learn which page is open. Their fade ends report to the screen.
#include <functional>
#include <memory>
#include <string>

#include "scene/nodes/base_scene_node.h"

class TAlphaAnim;
class TProfileSelectMenu;
class TSceneNode;
class TTextSceneNode;

class TDeleteProfileMenu : public TBaseSceneNode {
 public:
  explicit TDeleteProfileMenu(TProfileSelectMenu* owner);
  ~TDeleteProfileMenu() override;

  // Nothing for an empty name.
  void Show(const std::u16string& name);
  void Hide();
  bool IsVisible() const;

  TProfileSelectMenu* m_ProfileMenu = nullptr;
  TBaseSceneNode* m_Root = nullptr;
  TSceneNode* m_Underneath = nullptr;
  TSceneNode* m_Background = nullptr;
  TTextSceneNode* m_NameNode = nullptr;
  TSceneNode* m_StrikeThroughLine = nullptr;
  TTextSceneNode* m_MenuText = nullptr;
  std::unique_ptr<TAlphaAnim> m_FadeInAnim;
  std::unique_ptr<TAlphaAnim> m_FadeOutAnim;
};

class TProfileDuplicateNameError : public TBaseSceneNode {
 public:
  explicit TProfileDuplicateNameError(TProfileSelectMenu* owner);
  ~TProfileDuplicateNameError() override;

  void Show();
  void Hide();
  bool IsVisible() const;

  TProfileSelectMenu* m_ProfileMenu = nullptr;
  TBaseSceneNode* m_Root = nullptr;
  TSceneNode* m_Underneath = nullptr;
  TSceneNode* m_Background = nullptr;
  TTextSceneNode* m_MenuText = nullptr;
  std::unique_ptr<TAlphaAnim> m_FadeInAnim;
  std::unique_ptr<TAlphaAnim> m_FadeOutAnim;
};

// The fades every profile page uses: in and out between alpha 0 and 1 at 2 per second on
// the page node; the end of the fade-in calls fadedIn, the end of the fade-out hides the
// page and then calls fadedOut.
void MakeProfilePageFades(TBaseSceneNode* page, std::unique_ptr<TAlphaAnim>& fadeIn,
                          std::unique_ptr<TAlphaAnim>& fadeOut, std::function<void()> fadedIn,
                          std::function<void()> fadedOut);
// Stops both fades without their end handlers: for the destructors.
void DropProfilePageFades(std::unique_ptr<TAlphaAnim>& fadeIn, std::unique_ptr<TAlphaAnim>& fadeOut);
