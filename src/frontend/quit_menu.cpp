/*
 * Builds the quit question hidden and drives it through two fades. Show starts the fade-in, whose
 * end opens the buttons to the mouse and hides the title behind. Hide brings the title back and
 * starts the fade-out, whose end gives the menu count back and has the menu engine unload the
 * screen. The title and the pause board are looked up afresh on each use, and either may be
 * absent.
 */
#include "frontend/quit_menu.h"

#include "core/world.h"
#include "platform/utilities.h"
#include "frontend/main_menu.h"
#include "frontend/menu_count.h"
#include "frontend/menu_engine.h"
#include "frontend/menu_widgets.h"
#include "platform/localisation.h"
#include "scene/animation/appearance_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"

namespace {

TMenuEngine* Menus() { return ActiveMenuEngine; }

TMainMenu* Title() { return Menus() != nullptr ? Menus()->MainMenu() : nullptr; }

bool PauseMenuExists() { return Menus() != nullptr && Menus()->PauseMenu() != nullptr; }

}  // namespace

TQuitMenuCloseButton::TQuitMenuCloseButton(TQuitMenu* parent)
    : TBoardCloseButton(parent->m_background, "MenuUI_Cancel"), m_Parent(parent) {}

// The stars are turned off under the same test by which Show turned them on, so over a pause board
// they are left as they are. The title's mouse events are given back here, not in Hide.
void TQuitMenuCloseButton::CallBack() {
  m_Parent->Hide();
  if (!PauseMenuExists() && Menus() != nullptr) Menus()->HideStars();
  if (TMainMenu* title = Title()) title->m_ChildrenMouseEventsDisabled = false;
}

TQuitMenu::TQuitMenu() {
  Transform()->SetVisible(false);
  Transform()->m_Alpha = 0.0f;
  m_ChildrenMouseEventsDisabled = true;
  m_Root = new TBaseSceneNode(TVec3(0, 0, 0), this);
  m_blackArea = MenuBlackCover(m_Root);
  m_board = MenuImage(m_Root, "Board", "DATA\\Art\\UI\\Board.png", 329, 158);
  m_background = MenuImage(m_Root, "Background", GetLocalizationFolder() + "Art\\UI\\quit\\Quit_BG.png", 409, 185);
  m_background->Transform()->m_Alpha = 1.0f;
  m_background->m_IsExecutingMouseEvents = true;
  m_MenuText = MenuLabel(m_background, "QuitUI_YouSure", "UI_MenuText", 180.0f, TCenterJustify, 105, 189);
  m_closeButton = new TQuitMenuCloseButton(this);
  m_OKButton = new TMenuOkButton([this](TObject*) { OnOKClick(); });
  m_OKButton->Transform()->m_Position.SetVec(192, -158, 0);
  m_background->AddChild(m_OKButton, true);
  MakeScreenFades(this, m_FadeIn, m_FadeOut);
  m_FadeIn->AddOnStopAnimationListener([this] { OnShowFinished(); });
  m_FadeOut->AddOnStopAnimationListener([this] { OnHideFinished(); });
}

TQuitMenu::~TQuitMenu() { DropScreenFades(m_FadeIn, m_FadeOut); }

void TQuitMenu::Show() {
  if (ScreenVisible(this)) return;
  m_OKButton->SetActive(true);
  CountIn(m_Counted);
  Transform()->SetVisible(true);
  if (!PauseMenuExists() && Menus() != nullptr) Menus()->ShowStars();
  Transform()->m_Alpha = 0.0f;
  m_FadeIn->StartAnimation();
}

void TQuitMenu::OnShowFinished() {
  if (TMainMenu* title = Title()) title->Transform()->SetVisible(false);
  m_ChildrenMouseEventsDisabled = false;
}

// The title is made visible before the fade-out starts, so that it already stands behind the
// question while that turns transparent.
void TQuitMenu::Hide() {
  if (TMainMenu* title = Title()) title->Transform()->SetVisible(true);
  m_FadeOut->StartAnimation();
}

void TQuitMenu::OnHideFinished() {
  CountOut(m_Counted);
  Transform()->SetVisible(false);
  if (TMenuEngine* menus = Menus()) menus->UnloadQuitMenu();
}

void TQuitMenu::OnOKClick() {
  // Inactive first, so that a second press cannot ask for the end again; Show makes the button
  // active for the next time.
  m_OKButton->SetActive(false);
  if (TMainMenu* title = Title()) {
    title->QuitGame();
  } else {
    GameRunning = false;
  }
}
