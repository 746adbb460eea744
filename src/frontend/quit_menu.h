#pragma once
// The question before the game ends, over the title screen or over the pause board. OK
// ends the game (through the title's fade-out, or at once from the pause board, which has
// saved already); Cancel closes the question. A counted screen whose buttons answer only
// once its fade-in has ended.
#include <memory>

#include "frontend/menu_screen.h"

class TAlphaAnim;
class TMenuOkButton;
class TQuitMenu;
class TSceneNode;
class TTextSceneNode;

class TQuitMenuCloseButton : public TBoardCloseButton {
 public:
  explicit TQuitMenuCloseButton(TQuitMenu* parent);
  void CallBack() override;

  TQuitMenu* m_Parent = nullptr;
};

class TQuitMenu : public TBaseSceneNode {
 public:
  TQuitMenu();
  ~TQuitMenu() override;

  // Nothing while visible.
  void Show();
  void Hide();
  void OnShowFinished();
  // Unloads the screen: nothing touches it after that.
  void OnHideFinished();
  void OnOKClick();

  TBaseSceneNode* m_Root = nullptr;
  TSceneNode* m_blackArea = nullptr;
  TSceneNode* m_background = nullptr;
  TSceneNode* m_board = nullptr;
  TQuitMenuCloseButton* m_closeButton = nullptr;
  TMenuOkButton* m_OKButton = nullptr;
  std::unique_ptr<TAlphaAnim> m_FadeOut;
  std::unique_ptr<TAlphaAnim> m_FadeIn;
  TTextSceneNode* m_MenuText = nullptr;
  bool m_Counted = false;
};
