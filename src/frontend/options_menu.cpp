/*
 * Builds the options screen and runs its life from the first show request to the unload. The
 * constructor makes the pictures, then the controls and buttons, and last the two fades whose
 * listeners drive the rest. Closing, by Back or by a second show request, starts the fade-out: its
 * start saves the options, its end hides and unloads the screen. The menu engine may be absent, so
 * each use of it is guarded.
 */
#include "frontend/options_menu.h"

#include "core/game_settings.h"
#include "frontend/main_menu.h"
#include "frontend/menu_count.h"
#include "frontend/menu_engine.h"
#include "frontend/quit_menu.h"
#include "frontend/option_controls.h"
#include "platform/localisation.h"
#include "platform/render/renderer.h"
#include "platform/sound.h"
#include "scene/animation/appearance_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"

namespace {

constexpr int32_t kFullScreenDesktopHeight = 800;  // a desktop this high or lower keeps the window
constexpr float kLabelWrap = 180.0f;

TMenuEngine* Menus() { return ActiveMenuEngine; }

// The pause board shows the stars in its own Show and hides them in its own Close, so while it
// exists this screen leaves them alone.
bool PauseMenuExists() { return Menus() != nullptr && Menus()->PauseMenu() != nullptr; }

}  // namespace

TMenuCloseButton::TMenuCloseButton(TOptionsMenu* owner)
    : TBoardCloseButton(owner->m_background, "MenuUI_Back"), m_Parent(owner) {}

void TMenuCloseButton::CallBack() {
  m_Parent->m_FadeIn->StopAnimation();
  m_Parent->m_FadeOut->StartAnimation();
  if (!PauseMenuExists() && Menus() != nullptr) Menus()->HideStars();
}

TResetButton::TResetButton(TOptionsMenu* owner)
    : TRolloverButton(6, 321, "NormalResume", "OverResume", "data\\Art\\UI\\rollover.png", -0.5f, BoxHit),
      m_Parent(owner) {
  owner->m_background->AddChild(this, true);
}

// SetValue only moves the knob, so each slider also needs its UpdateCallback before the new value
// takes effect.
void TResetButton::CallBack() {
  TVolumeSlider* music = m_Parent->VolumeSlider();
  music->SetValue(0.6f);
  music->UpdateCallback();
  TSFXSlider* effects = m_Parent->SFXSlider();
  effects->SetValue(0.5f);
  effects->UpdateCallback();
  TBrightnessSlider* brightness = m_Parent->BrightnessSlider();
  brightness->SetValue(0.5f);
  brightness->UpdateCallback();
  // The element type is spelled out because the three pointers differ in class. The enabled state
  // is read just before each press, so a change made by the full-screen press counts for the boxes
  // after it.
  for (TCheckBoxControl* box : std::initializer_list<TCheckBoxControl*>{
           m_Parent->FullscreenCheckBox(), m_Parent->StretchCheckBox(), m_Parent->CustomCursorCheckBox()}) {
    // A disabled box ignores the press and keeps its mark as it was.
    if (!box->IsEnabled()) continue;
    // Clearing the state first makes the press start from the same point whatever the player had
    // chosen.
    box->checked = false;
    box->OnPress();
  }
}

// m_background must be set before the two buttons are made, because their constructors read it
// through the owner pointer.
TOptionsMenu::TOptionsMenu() {
  Transform()->SetVisible(false);
  Transform()->m_Alpha = 0.0f;
  m_Root = new TBaseSceneNode(TVec3(0, 0, 0), this);
  m_blackArea = MenuBlackCover(m_Root);
  m_board = MenuImage(m_Root, "Board", "DATA\\Art\\UI\\Board.png", 329, 158);
  m_background =
      MenuImage(m_Root, "Background", GetLocalizationFolder() + "Art\\UI\\options\\Options_BG.png", 409, 185);

  m_volumeSlider = std::make_unique<TVolumeSlider>(this);
  m_sfxSlider = std::make_unique<TSFXSlider>(this);
  m_brightnessSlider = std::make_unique<TBrightnessSlider>(this);
  m_fullscreenCheckbox = std::make_unique<TFullscreenCheckBox>(this);
  // A desktop 768 or 800 high disables the box; one 1080 high enables it.
  m_fullscreenCheckbox->Enable(DesktopHeight > kFullScreenDesktopHeight);
  m_stretchCheckBox = std::make_unique<TStretchCheckBox>(this);
  m_stretchCheckBox->Enable(IsFullScreen);
  m_CustomCursorCheckBox = std::make_unique<TCustomCursorCheckBox>(this);
  m_closeButton = new TMenuCloseButton(this);
  m_resetButton = new TResetButton(this);

  m_MusicText = MenuLabel(m_background, "OptionsUI_Music", "UI_MenuText", kLabelWrap, TCenterJustify, 105, 66);
  m_SoundText = MenuLabel(m_background, "OptionsUI_Sound", "UI_MenuText", kLabelWrap, TCenterJustify, 105, 127);
  m_BrightnessText =
      MenuLabel(m_background, "OptionsUI_Brightness", "UI_MenuText", kLabelWrap, TCenterJustify, 105, 191);
  m_FullScreenText = MenuLabel(m_background, "OptionsUI_FullScreen", "UI_MenuText", -1.0f, TLeftJustify, 49, 255);
  m_AspectRatioText = MenuLabel(m_background, "OptionsUI_AspectRatio", "UI_MenuText", -1.0f, TLeftJustify, 49, 279);
  m_CustomCursorText =
      MenuLabel(m_background, "OptionsUI_CustomCursor", "UI_MenuText", -1.0f, TLeftJustify, 49, 305);
  m_ResetText = MenuLabel(m_background, "OptionsUI_Reset", "UI_MenuText", kLabelWrap, TCenterJustify, 105, 333);

  MakeScreenFades(this, m_FadeIn, m_FadeOut);
  m_FadeIn->AddOnStartAnimationListener([this] { OnFadeInStart(); });
  m_FadeIn->AddOnStopAnimationListener([this] { OnFadeInStop(); });
  m_FadeOut->AddOnStartAnimationListener([this] { OnFadeOutStart(); });
  m_FadeOut->AddOnStopAnimationListener([this] { OnFadeOutStop(); });
}

// The fades go first because their listeners call into this object. The buttons are scene nodes
// whose pointers are only cleared, while the controls are owned here and are destroyed.
TOptionsMenu::~TOptionsMenu() {
  DropScreenFades(m_FadeIn, m_FadeOut);
  m_resetButton = nullptr;
  m_closeButton = nullptr;
  m_fullscreenCheckbox.reset();
  m_stretchCheckBox.reset();
  m_CustomCursorCheckBox.reset();
  m_volumeSlider.reset();
  m_sfxSlider.reset();
  m_brightnessSlider.reset();
}

void TOptionsMenu::Show() {
  TMenuEngine* menus = Menus();
  if (menus != nullptr && ScreenVisible(menus->QuitMenu())) return;
  m_volumeSlider->SetValue(GetSetMusicVolume());
  m_sfxSlider->SetValue(GetSampleVolume());
  // Visible includes a screen still fading in: alpha jumps to 1 and the fade-out runs. CountIn is
  // not reached, so one showing is counted once.
  if (ScreenVisible(this)) {
    Transform()->m_Alpha = 1.0f;
    m_FadeIn->StopAnimation();
    m_FadeOut->StartAnimation();
    return;
  }
  CountIn(m_Counted);
  Transform()->SetVisible(true);
  Transform()->m_Alpha = 0.0f;
  if (!PauseMenuExists() && menus != nullptr) menus->ShowStars();
  m_FadeIn->StartAnimation();
}

void TOptionsMenu::SetFullScreenValue(bool value) { m_fullscreenCheckbox->SetCheck(value); }

void TOptionsMenu::OnFadeOutStart() { SaveGameOptions(); }

// The members are used before the unload; after it only the local menus pointer is, to let the
// title screen's children take the mouse again.
void TOptionsMenu::OnFadeOutStop() {
  CountOut(m_Counted);
  Transform()->SetVisible(false);
  TMenuEngine* menus = Menus();
  if (menus == nullptr) return;
  menus->UnloadOptionsMenu();  // the screen is gone after this
  if (TMainMenu* title = menus->MainMenu()) title->m_ChildrenMouseEventsDisabled = false;
}
