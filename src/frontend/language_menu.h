#pragma once
// The language screen over the title: one flag per listed language; a click switches the
// game's language at once (the engine reloads the labels, fonts and localised pictures)
// and relabels the open screens. The screen stays open until Back. A counted screen.
#include <memory>
#include <string>

#include "scene/nodes/base_scene_node.h"

class TAlphaAnim;
class TMenuButton;
class TSceneNode;
class TTextSceneNode;
class TVec3;

class TLanguageMenuOption : public TBaseSceneNode {
 public:
  TLanguageMenuOption(const std::string& id, const TVec3& position);

  const std::string& ID() const { return m_ID; }
  void OnOver();
  void OnOut();
  void OnPressed();

  std::string m_ID;
  TBaseSceneNode* m_Root = nullptr;
  TSceneNode* m_LanguageText = nullptr;  // the flag
  TSceneNode* m_OverNode = nullptr;
};

class TLanguageMenu : public TBaseSceneNode {
 public:
  TLanguageMenu();
  ~TLanguageMenu() override;

  // Nothing while visible.
  void Show();
  void Hide();
  void OnShowFinished();
  // Unloads the screen: nothing touches it after that.
  void OnHideFinished();
  void OnCloseButtonPressed() { Hide(); }
  void OnLanguageMenuOptionPressed(TLanguageMenuOption* option);
  // The heading picture and the Back label in the new language.
  void OnLanguageChanged();

  TBaseSceneNode* m_Root = nullptr;
  TSceneNode* m_Black = nullptr;
  TSceneNode* m_Board = nullptr;
  TSceneNode* m_Languages = nullptr;
  TMenuButton* m_CloseButton = nullptr;
  std::unique_ptr<TAlphaAnim> m_FadeOut;
  std::unique_ptr<TAlphaAnim> m_FadeIn;
  TTextSceneNode* m_BackText = nullptr;
  bool m_Counted = false;
};
