#pragma once
// The profile creation panel of the profile selection screen: the player types a name and
// chooses a difficulty. Text entry reads the key-downs of the input layer's latest poll
// once per frame and acts once per key-down, in the order they came: a letter pressed
// twice within one frame is typed twice, a key held on is typed once, and a key-down of an
// earlier frame that the panel did not read (before it opened, or while the duplicate-name
// notice was up) types nothing.
//
// The panel creates nothing itself: the selection screen's OK reads TextEntered and
// DifficultyMode.
#include <cstdint>
#include <memory>
#include <string>

#include "scene/nodes/base_scene_node.h"

class TAlphaAnim;
class TBlinkAnim;
class TMenuButton;
class TProfileSelectMenu;
class TSceneNode;
class TTextSceneNode;

class TCreateNewProfileMenu : public TBaseSceneNode {
 public:
  static constexpr int32_t kMaxNameLength = 20;
  static constexpr float kMaxNameWidth = 183.0f;

  explicit TCreateNewProfileMenu(TProfileSelectMenu* owner);
  ~TCreateNewProfileMenu() override;

  void Show(bool fade);
  void Hide();
  bool IsVisible() const;
  void UpdateMenu(int32_t deltaTime);
  void AddChar(const std::u16string& ch);
  void OnEasyPressed();
  void OnMediumPressed();
  void OnOKPress();

  const std::u16string& TextEntered() const { return m_TextEntered; }
  void SetTextEntered(const std::u16string& text) { m_TextEntered = text; }
  int32_t DifficultyMode() const { return m_DifficultyMode; }

  // Fields in their order; the nodes belong to the panel's tree.
  TProfileSelectMenu* m_ProfileMenu = nullptr;
  TBaseSceneNode* m_Root = nullptr;
  TSceneNode* m_Background = nullptr;
  TTextSceneNode* m_ProfileNameNode = nullptr;
  TSceneNode* m_TextCursorNode = nullptr;
  TTextSceneNode* m_DifficultyText = nullptr;
  TTextSceneNode* m_EasyText = nullptr;
  TTextSceneNode* m_EasyDescription = nullptr;
  TTextSceneNode* m_MediumText = nullptr;
  TTextSceneNode* m_MediumDescription = nullptr;
  TMenuButton* m_EasyButton = nullptr;
  TMenuButton* m_MediumButton = nullptr;
  TSceneNode* m_SelectNode = nullptr;
  int32_t m_DifficultyMode = -1;  // -1 none, 0 Easy, 1 Medium
  std::unique_ptr<TAlphaAnim> m_FadeInAnim;
  std::unique_ptr<TAlphaAnim> m_FadeOutAnim;
  std::unique_ptr<TBlinkAnim> m_TextCursorBlinkAnim;
  uint32_t m_LastPressActed = 0;  // the number of the last key-down acted on
  std::u16string m_TextEntered;
  TTextSceneNode* m_MenuText = nullptr;
  TBaseSceneNode* m_OKArea = nullptr;

 private:
  // The character fits: fewer than the most characters, and the name with it no wider
  // than the entry.
  bool Fits(char16_t ch) const;
  void PlaceCursor();
  void ChooseDifficulty(int32_t mode, TTextSceneNode* label);
  void UpdateOkButton();
};
