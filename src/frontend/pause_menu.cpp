/*
 * Runs the in-game pause board from showing it to unloading it. Show makes it visible and starts
 * the fade-in, whose start pauses the level's animations. Resume and Back go through Close, while
 * Main menu starts the fade-out itself along with the transition to the title. Either way the
 * fade-out's start turns the buttons off, and its end lets the level move again and asks the menu
 * engine to unload the board.
 */
#include "frontend/pause_menu.h"

#include "core/app_main.h"
#include "core/engine_interfaces.h"
#include "core/game_engine.h"
#include "core/profile_engine.h"
#include "core/screen_codes.h"
#include "core/transitions.h"
#include "frontend/menu_count.h"
#include "frontend/menu_engine.h"
#include "frontend/quit_menu.h"
#include "platform/localisation.h"
#include "scene/animation/appearance_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "services/sound_manager.h"
#include "services/video.h"

namespace {

constexpr float kTransitionMs = 500.0f;
constexpr float kSoundFadeMs = 500.0f;
constexpr float kLabelWrap = 180.0f;

TMenuEngine* Menus() { return ActiveMenuEngine; }

// Does nothing when no game engine is published or it has no profile engine, so callers need no
// check of their own.
void SaveCurrentProfile() {
  TGameEngine* engine = PublishedGameEngine();
  if (engine != nullptr && engine->ProfileEngine() != nullptr) engine->ProfileEngine()->SaveCurrentProfile();
}

}  // namespace

// The button adds itself to the board's background, so m_background must be set before an entry is
// made.
TPauseMenuEntryButton::TPauseMenuEntryButton(TPauseMenu* parent, float y, const char* normalName, const char* overName)
    : TRolloverButton(10, y, normalName, overName, "data\\Art\\UI\\rollover.png", -0.5f, BoxHit), m_Parent(parent) {
  parent->m_background->AddChild(this, true);
}

TPauseMenuCloseButton::TPauseMenuCloseButton(TPauseMenu* parent)
    : TBoardCloseButton(parent->m_background, "MenuUI_Back"), m_Parent(parent) {}

void TPauseMenuCloseButton::CallBack() {
  m_Parent->Close();
  m_IsExecutingMouseEvents = false;
}

void TResumeGameButton::CallBack() { m_Parent->Close(); }

// The board is not closed here: the options screen opens over it and, finding a pause board,
// leaves the stars running.
void TOptionsButton::CallBack() {
  if (TMenuEngine* menus = Menus()) menus->ShowOptionsMenu();
}

void THelpButton::CallBack() {
  if (TMenuEngine* menus = Menus()) menus->ShowHelpMenu();
}

// The profile is saved before the transition is launched. The sounds get the same 500 ms as the
// transition, so the two lengths should be changed together.
void TTitleButton::CallBack() {
  if (GlobalVideo != nullptr && GlobalVideo->IsPlaying()) GlobalVideo->Stop();
  m_Parent->m_FadeOut->StartAnimation();
  TMenuEngine* menus = Menus();
  if (menus != nullptr) menus->HideStars();
  TGameEngine* engine = PublishedGameEngine();
  if (engine != nullptr && engine->VignetteManager() != nullptr) engine->VignetteManager()->UnloadVignettes();
  SaveCurrentProfile();
  launchCloseTransition(kTitleScreen, 0, 0, 0, kTransitionMs, 0);
  if (engine != nullptr && engine->SoundManager() != nullptr) engine->SoundManager()->GlobalStopAll(kSoundFadeMs);
}

// Saving comes before the question, so the profile is stored even when the player then decides to
// stay.
void TQuitButton::CallBack() {
  SaveCurrentProfile();
  if (TMenuEngine* menus = Menus()) menus->ShowQuitMenu();
}

TPauseMenu::TPauseMenu() {
  Transform()->SetVisible(false);
  Transform()->m_Alpha = 0.0f;
  m_Root = new TBaseSceneNode(TVec3(0, 0, 0), this);
  m_blackArea = MenuBlackCover(m_Root);
  m_board = MenuImage(m_Root, "Board", "DATA\\Art\\UI\\Board.png", 329, 158);
  m_background = MenuImage(m_Root, "Background", GetLocalizationFolder() + "Art\\UI\\main\\Main_BG.png", 409, 185);
  m_background->Transform()->m_Alpha = 1.0f;
  m_background->m_IsExecutingMouseEvents = true;

  m_closeButton = new TPauseMenuCloseButton(this);
  m_ResumeGameButton = new TResumeGameButton(this);
  m_OptionsButton = new TOptionsButton(this);
  m_HelpButton = new THelpButton(this);
  m_TitleButton = new TTitleButton(this);
  m_QuitButton = new TQuitButton(this);

  // Each label stands 9 or 10 units below the y its button passes in its constructor (108 and 118,
  // 149 and 158), so moving a row means changing both.
  m_ResumeGameText = MenuLabel(m_background, "MainUI_ResumeGame", "UI_MenuItem", kLabelWrap, TCenterJustify, 105, 118);
  m_OptionsText = MenuLabel(m_background, "MainUI_Options", "UI_MenuItem", kLabelWrap, TCenterJustify, 105, 158);
  m_HelpText = MenuLabel(m_background, "MainUI_Help", "UI_MenuItem", kLabelWrap, TCenterJustify, 105, 198);
  m_MainMenuText = MenuLabel(m_background, "MainUI_MainMenu", "UI_MenuItem", kLabelWrap, TCenterJustify, 105, 238);
  m_QuitGameText = MenuLabel(m_background, "MainUI_QuitGame", "UI_MenuItem", kLabelWrap, TCenterJustify, 105, 278);

  MakeScreenFades(this, m_FadeIn, m_FadeOut);
  m_FadeIn->AddOnStartAnimationListener([this] { OnFadeInStart(); });
  m_FadeIn->AddOnStopAnimationListener([this] { OnFadeInStop(); });
  m_FadeOut->AddOnStartAnimationListener([this] { OnFadeOutStart(); });
  m_FadeOut->AddOnStopAnimationListener([this] { OnFadeOutStop(); });
}

// The fade listeners captured this, so the fades are dropped while the object is still whole.
TPauseMenu::~TPauseMenu() { DropScreenFades(m_FadeIn, m_FadeOut); }

void TPauseMenu::Show() {
  TMenuEngine* menus = Menus();
  if (menus != nullptr && ScreenVisible(menus->QuitMenu())) return;
  // The board stays visible until its fade-out ends, so a request during that fade is ignored and
  // the board is not counted in twice.
  if (ScreenVisible(this)) return;
  CountIn(m_Counted);
  Transform()->SetVisible(true);
  Transform()->m_Alpha = 0.0f;
  if (menus != nullptr) menus->ShowStars();
  m_FadeIn->StartAnimation();
  EnableButtons();
}

void TPauseMenu::DisableButtons() {
  for (TBaseSceneNode* button : std::initializer_list<TBaseSceneNode*>{
           m_closeButton, m_ResumeGameButton, m_OptionsButton, m_HelpButton, m_TitleButton, m_QuitButton})
    button->m_IsExecutingMouseEvents = false;
}

void TPauseMenu::EnableButtons() {
  for (TBaseSceneNode* button : std::initializer_list<TBaseSceneNode*>{
           m_closeButton, m_ResumeGameButton, m_OptionsButton, m_HelpButton, m_TitleButton, m_QuitButton})
    button->m_IsExecutingMouseEvents = true;
}

void TPauseMenu::Close() {
  m_FadeIn->StopAnimation();
  m_FadeOut->StartAnimation();
  if (TMenuEngine* menus = Menus()) menus->HideStars();
}

// Paired with UnpauseLevelAnimations in OnFadeOutStop, so the level stays still until the board is
// wholly gone.
void TPauseMenu::OnFadeInStart() {
  PauseLevelAnimations();
  m_closeButton->m_IsExecutingMouseEvents = true;
  m_ResumeGameButton->m_IsExecutingMouseEvents = true;
  m_TitleButton->m_IsExecutingMouseEvents = true;
}

// With the mouse off from the start of the fade, a second click cannot start the fade-out or the
// transition again.
void TPauseMenu::OnFadeOutStart() {
  m_closeButton->m_IsExecutingMouseEvents = false;
  m_ResumeGameButton->m_IsExecutingMouseEvents = false;
  m_TitleButton->m_IsExecutingMouseEvents = false;
  DisableButtons();
}

void TPauseMenu::OnFadeOutStop() {
  UnpauseLevelAnimations();
  CountOut(m_Counted);
  Transform()->SetVisible(false);
  if (TMenuEngine* menus = Menus()) menus->UnloadPauseMenu();
}
