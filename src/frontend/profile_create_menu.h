#pragma once
// The profile creation panel of the profile selection screen: the player types a name and
// chooses a difficulty. Text entry polls the typed-character table once per frame (codes 0
// to 255) and acts once per key press: a key still down from an earlier frame does nothing
// until it has been released, also across closing and reopening the panel.
//
// The panel creates nothing itself: the selection screen's OK reads TextEntered and
// DifficultyMode.
#include <array>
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
  std::array<bool, 256> m_KeyPersistance{};
  std::array<uint32_t, 256> m_ActedPressOrder{};  // the key-down each key last acted on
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
