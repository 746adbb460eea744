#pragma once
// The in-game pause board: Resume game, Options, Help, Main menu and Quit game, and Back.
// It is a counted screen: while it is up the world stands still and the current level's
// animations are paused, and once it is fully shown the scene below is not drawn. Options
// and Help open over it; Quit game saves and asks the quit question over it; Main menu
// saves and leaves for the title while the board fades out.
#include <memory>

#include "frontend/menu_screen.h"

class TAlphaAnim;
class TPauseMenu;
class TSceneNode;
class TTextSceneNode;

// The five entries share one look: an invisible hit picture and a half-strength additive
// rollover from "data\Art\UI\rollover.png".
class TPauseMenuEntryButton : public TRolloverButton {
 public:
  TPauseMenuEntryButton(TPauseMenu* parent, float y, const char* normalName, const char* overName);

  TPauseMenu* m_Parent = nullptr;
};

class TPauseMenuCloseButton : public TBoardCloseButton {
 public:
  explicit TPauseMenuCloseButton(TPauseMenu* parent);
  void CallBack() override;

  TPauseMenu* m_Parent = nullptr;
};

class TResumeGameButton : public TPauseMenuEntryButton {
 public:
  explicit TResumeGameButton(TPauseMenu* parent) : TPauseMenuEntryButton(parent, 108, "NormalResume", "OverResume") {}
  void CallBack() override;
};

class TOptionsButton : public TPauseMenuEntryButton {
 public:
  explicit TOptionsButton(TPauseMenu* parent) : TPauseMenuEntryButton(parent, 149, "NormalOptions", "OverOptions") {}
  void CallBack() override;
};

class THelpButton : public TPauseMenuEntryButton {
 public:
  explicit THelpButton(TPauseMenu* parent) : TPauseMenuEntryButton(parent, 188, "NormalResume", "OverResume") {}
  void CallBack() override;
};

class TTitleButton : public TPauseMenuEntryButton {
 public:
  explicit TTitleButton(TPauseMenu* parent) : TPauseMenuEntryButton(parent, 228, "NormalResume", "OverResume") {}
  // Back to the title: the script video stops before the profile is saved.
  void CallBack() override;
};

class TQuitButton : public TPauseMenuEntryButton {
 public:
  explicit TQuitButton(TPauseMenu* parent) : TPauseMenuEntryButton(parent, 269, "NormalResume", "OverResume") {}
  void CallBack() override;
};

class TPauseMenu : public TBaseSceneNode {
 public:
  TPauseMenu();
  ~TPauseMenu() override;

  // Nothing while the quit question or the board itself is visible.
  void Show();
  void DisableButtons();
  void EnableButtons();
  bool IsActiveVisible() const { return ScreenActiveVisible(this); }
  // Resume and Back: the fade-in stops where it is and the fade-out runs from there.
  void Close();

  void OnFadeInStart();
  void OnFadeInStop() {}
  void OnFadeOutStart();
  // May unload the screen: nothing touches it after that.
  void OnFadeOutStop();

  TBaseSceneNode* m_Root = nullptr;
  TSceneNode* m_blackArea = nullptr;
  TSceneNode* m_background = nullptr;
  TSceneNode* m_board = nullptr;
  TPauseMenuCloseButton* m_closeButton = nullptr;
  TResumeGameButton* m_ResumeGameButton = nullptr;
  TOptionsButton* m_OptionsButton = nullptr;
  THelpButton* m_HelpButton = nullptr;
  TTitleButton* m_TitleButton = nullptr;
  TQuitButton* m_QuitButton = nullptr;
  std::unique_ptr<TAlphaAnim> m_FadeOut;
  std::unique_ptr<TAlphaAnim> m_FadeIn;
  TTextSceneNode* m_ResumeGameText = nullptr;
  TTextSceneNode* m_OptionsText = nullptr;
  TTextSceneNode* m_HelpText = nullptr;
  TTextSceneNode* m_MainMenuText = nullptr;
  TTextSceneNode* m_QuitGameText = nullptr;
  bool m_Counted = false;
};
