#pragma once
// The options screen: music and effects volumes, brightness, full screen, keeping the
// aspect ratio and the custom cursor, each applied at once, and a reset to fixed values.
// The settings file is written when the screen starts to fade out. A counted screen; a
// second show request closes it.
#include <memory>

#include "frontend/menu_screen.h"

class TAlphaAnim;
class TBrightnessSlider;
class TCustomCursorCheckBox;
class TFullscreenCheckBox;
class TOptionsMenu;
class TSFXSlider;
class TSceneNode;
class TStretchCheckBox;
class TTextSceneNode;
class TVolumeSlider;

class TMenuCloseButton : public TBoardCloseButton {
 public:
  explicit TMenuCloseButton(TOptionsMenu* owner);
  void CallBack() override;

  TOptionsMenu* m_Parent = nullptr;
};

// Music 0.6, effects 0.5, brightness 0.5 (gamma 1), then a press on each enabled box.
class TResetButton : public TRolloverButton {
 public:
  explicit TResetButton(TOptionsMenu* owner);
  void CallBack() override;

  TOptionsMenu* m_Parent = nullptr;
};

class TOptionsMenu : public TBaseSceneNode {
 public:
  TOptionsMenu();
  ~TOptionsMenu() override;

  // Nothing over a visible quit question; the sliders show the current volumes; a second
  // request while visible starts the fade-out.
  void Show();
  bool IsActiveVisible() const { return ScreenActiveVisible(this); }
  // The full-screen mark only, when the mode changed elsewhere (Alt+Enter).
  void SetFullScreenValue(bool value);

  void OnFadeInStart() {}
  void OnFadeInStop() {}
  void OnFadeOutStart();
  // Unloads the screen: nothing touches it after that.
  void OnFadeOutStop();

  TSceneNode* Background() const { return m_background; }
  TStretchCheckBox* StretchCheckBox() const { return m_stretchCheckBox.get(); }
  TAlphaAnim* FadeOut() const { return m_FadeOut.get(); }
  TAlphaAnim* FadeIn() const { return m_FadeIn.get(); }
  TVolumeSlider* VolumeSlider() const { return m_volumeSlider.get(); }
  TSFXSlider* SFXSlider() const { return m_sfxSlider.get(); }
  TBrightnessSlider* BrightnessSlider() const { return m_brightnessSlider.get(); }
  TFullscreenCheckBox* FullscreenCheckBox() const { return m_fullscreenCheckbox.get(); }
  TCustomCursorCheckBox* CustomCursorCheckBox() const { return m_CustomCursorCheckBox.get(); }

  TBaseSceneNode* m_Root = nullptr;
  TSceneNode* m_blackArea = nullptr;
  TSceneNode* m_background = nullptr;
  TSceneNode* m_board = nullptr;
  std::unique_ptr<TFullscreenCheckBox> m_fullscreenCheckbox;
  std::unique_ptr<TStretchCheckBox> m_stretchCheckBox;
  std::unique_ptr<TCustomCursorCheckBox> m_CustomCursorCheckBox;
  std::unique_ptr<TVolumeSlider> m_volumeSlider;
  std::unique_ptr<TSFXSlider> m_sfxSlider;
  std::unique_ptr<TBrightnessSlider> m_brightnessSlider;
  TMenuCloseButton* m_closeButton = nullptr;
  TResetButton* m_resetButton = nullptr;
  std::unique_ptr<TAlphaAnim> m_FadeOut;
  std::unique_ptr<TAlphaAnim> m_FadeIn;
  TTextSceneNode* m_MusicText = nullptr;
  TTextSceneNode* m_SoundText = nullptr;
  TTextSceneNode* m_BrightnessText = nullptr;
  TTextSceneNode* m_FullScreenText = nullptr;
  TTextSceneNode* m_AspectRatioText = nullptr;
  TTextSceneNode* m_CustomCursorText = nullptr;
  TTextSceneNode* m_ResetText = nullptr;
  bool m_Counted = false;
};
