/*
 * Builds the extras board as a hidden tree of pictures, buttons and labels, then lets two fades
 * drive it. Show starts the fade-in, whose end hides the title and opens the board to the mouse;
 * Hide brings the title back and starts the fade-out, whose end has the menu engine unload the
 * board. The rows ask the menu engine for another screen, except credits, which fills the
 * cut-scene globals and launches a transition. Show and OnHideFinished share the counted flag, so
 * the count taken on opening is given back on closing.
 */
#include "frontend/extras_menu.h"

#include "core/app_main.h"
#include "core/game_engine.h"
#include "core/game_settings.h"
#include "core/screen_codes.h"
#include "core/screen_state.h"
#include "core/transitions.h"
#include "frontend/main_menu.h"
#include "frontend/menu_count.h"
#include "frontend/menu_engine.h"
#include "frontend/menu_widgets.h"
#include "platform/localisation.h"
#include "platform/utilities.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/profile_api.h"
#include "services/music_manager.h"

namespace {

constexpr float kLabelWrap = 180.0f;
const char* const kCreditsCutscene = "DATA\\Cutscenes\\Credits.cutscene";
const char* const kRollover = "data\\Art\\UI\\rollover.png";

// May be null, so callers test the result before they use it.
TMenuEngine* Menus() { return ActiveMenuEngine; }

void HideStars() {
  if (TMenuEngine* menus = Menus()) menus->HideStars();
}

}  // namespace

// The base takes the parent's background, so the board has to build that picture before it makes
// this button.
TExtrasMenuCloseButton::TExtrasMenuCloseButton(TExtrasMenu* parent)
    : TBoardCloseButton(parent->m_background, "MenuUI_Back"), m_Parent(parent) {}

void TExtrasMenuCloseButton::CallBack() {
  m_Parent->Hide();
  HideStars();
}

TForumButton::TForumButton(TExtrasMenu* parent)
    : TRolloverButton(10, 76, "NormalResume", "OverResume", kRollover, -0.5f, BoxHit), m_Parent(parent) {
  parent->m_background->AddChild(this, true);
}

// The edition is looked up at the press, not when the button is built.
void TForumButton::CallBack() { OpenURL(IsCollectorsEdition() ? CEGameForumURL : GameForumURL); }

TExtrasMenu::TExtrasMenu() {
  Transform()->SetVisible(false);
  Transform()->m_Alpha = 0.0f;
  m_ChildrenMouseEventsDisabled = true;  // until the fade-in ends
  m_Root = new TBaseSceneNode(TVec3(0, 0, 0), this);
  m_blackArea = MenuBlackCover(m_Root);
  m_board = MenuImage(m_Root, "Board", "DATA\\Art\\UI\\Board.png", 329, 158);
  m_background = MenuImage(m_Root, "Background", GetLocalizationFolder() + "Art\\UI\\extras\\Extra_BG.png", 409, 185);
  m_background->Transform()->m_Alpha = 1.0f;
  m_background->m_IsExecutingMouseEvents = true;

  const bool collectors = IsCollectorsEdition();
  m_closeButton = new TExtrasMenuCloseButton(this);
  m_ForumButton = new TForumButton(this);
  // The forum row follows the last row of its edition. Without the collector's rows it takes 154,
  // the place that achievements has in the other edition; with them it goes below the sound track
  // at 273, to 315.
  m_ForumButton->Transform()->m_Position.SetVec(10, collectors ? 315 : 154, 0);

  // The rows light the rollover picture; each is hit over the rollover's size.
  const auto rowWidth = static_cast<float>(m_ForumButton->NormalNode()->GetCurrentVisualWidth());
  const auto rowHeight = static_cast<float>(m_ForumButton->NormalNode()->GetCurrentVisualHeight());
  // The press arrives long after this constructor has returned, so the callback keeps its own copy
  // of the member pointer and nothing from the stack.
  const auto row = [this, rowWidth, rowHeight](float y, void (TExtrasMenu::*press)(TObject*)) {
    auto* button = new TMenuButton("", kRollover, new TBoundingBox(TVec3(0, 0, 0), TVec3(rowWidth, rowHeight, 0), ""),
                                   [this, press](TObject* sender) { (this->*press)(sender); });
    button->Transform()->m_Position.SetVec(10, y, 0);
    m_background->AddChild(button, true);
    return button;
  };
  m_CreditsButton = row(76, &TExtrasMenu::OnCreditsButtonPressed);
  m_WODButton = row(115, &TExtrasMenu::OnUpsellButtonPressed);
  // In the standard edition these four button pointers, and the four label pointers further down,
  // stay null.
  if (collectors) {
    m_AchivementButton = row(154, &TExtrasMenu::OnAchivementButtonPressed);
    m_ConceptArtButton = row(193, &TExtrasMenu::OnConceptArtButtonPressed);
    m_WallpaperArtButton = row(232, &TExtrasMenu::OnWallPaperButtonPressed);
    m_SoundButton = row(273, &TExtrasMenu::OnSoundButtonPressed);
  }

  // The labels come after the buttons so that they lie above the rollover.
  const auto label = [this](const char* key, float y) {
    TTextSceneNode* text = MenuLabel(m_background, key, "UI_MenuItem", kLabelWrap, TCenterJustify, 105, y);
    text->m_Smoothed = true;
    return text;
  };
  m_CreditsText = label("UI_MAIN_MENU_CREDITS", 87);
  m_UpsellText = label("UI_MAIN_MENU_UPSELL", 127);
  if (collectors) {
    m_AchievementsText = label("ExtrasUI_Achievements", 165);
    m_ConceptArtText = label("ExtrasUI_ConceptArt", 204);
    m_WallpapersText = label("ExtrasUI_Wallpaper", 244);
    m_SoundtrackText = label("ExtrasUI_Soundtrack", 284);
  }
  m_ForumText = label("ExtrasUI_Forums", collectors ? 324 : 165);

  // The label hangs on the background and not on the button, so both have to be hidden. The button
  // is still built in other languages because the rows above take their hit size from it.
  if (CurrentLanguageCode != "EN") {
    m_ForumText->Transform()->SetVisible(false);
    m_ForumButton->Transform()->SetVisible(false);
  }

  // The fades have to exist before the listeners are attached. The two listeners do the second
  // half of opening and closing.
  MakeScreenFades(this, m_FadeIn, m_FadeOut);
  m_FadeIn->AddOnStopAnimationListener([this] { OnShowFinished(); });
  m_FadeOut->AddOnStopAnimationListener([this] { OnHideFinished(); });
}

// The fades' listeners call back into this board, so the fades are dropped before its members go.
TExtrasMenu::~TExtrasMenu() { DropScreenFades(m_FadeIn, m_FadeOut); }

// Visibility doubles as the open state. The board stays visible through its fade-out, so a request
// made then does nothing either, and the count is taken once per opening.
void TExtrasMenu::Show() {
  if (Transform()->Visible()) return;
  CountIn(m_Counted);
  Transform()->SetVisible(true);
  if (TMenuEngine* menus = Menus()) menus->ShowStars();
  m_FadeIn->StartAnimation();
}

// The title is made visible before the fade starts, so that it shows through the fading board. It
// gets the mouse back later, in OnHideFinished.
void TExtrasMenu::Hide() {
  TMenuEngine* menus = Menus();
  if (menus != nullptr && menus->MainMenu() != nullptr) menus->MainMenu()->Transform()->SetVisible(true);
  m_FadeOut->StartAnimation();
}

// Until now the title stayed visible under the half-transparent board. Once covered it need not be
// drawn, and the rows start to hear the mouse.
void TExtrasMenu::OnShowFinished() {
  TMenuEngine* menus = Menus();
  if (menus != nullptr && menus->MainMenu() != nullptr) menus->MainMenu()->Transform()->SetVisible(false);
  m_ChildrenMouseEventsDisabled = false;
}

// The count goes back first, while the flag still exists. The engine pointer is held in a local
// because the steps after the unload may not read a member.
void TExtrasMenu::OnHideFinished() {
  CountOut(m_Counted);
  m_Root->Transform()->SetVisible(false);
  TMenuEngine* menus = Menus();
  if (menus == nullptr) return;
  menus->UnloadExtrasMenu();  // the board is gone after this
  if (TMainMenu* title = menus->MainMenu()) title->m_ChildrenMouseEventsDisabled = false;
}

// The board is hidden here but neither unloaded nor counted out, and m_CreditsPlayed records why
// it went away.
void TExtrasMenu::OnCreditsButtonPressed(TObject*) {
  TGameEngine* engine = PublishedGameEngine();
  if (engine != nullptr && engine->MusicManager() != nullptr) engine->MusicManager()->StopSequence(true);
  m_CreditsPlayed = true;
  HideStars();
  Transform()->SetVisible(false);
  m_ChildrenMouseEventsDisabled = true;
  // The globals are filled before the transition is launched, so that the cut-scene screen finds
  // its file and the screen that follows it.
  CutsceneFile = kCreditsCutscene;
  CutsceneNextScreen = kTitleScreen;
  CutsceneStartX = 0;
  CutsceneStartY = 0;
  launchCloseTransition(kCutsceneScreen, 0, 0, 0, 500.0f, 0);
}

// Unlike the handlers below, this one makes the board deaf to the mouse at once.
void TExtrasMenu::OnUpsellButtonPressed(TObject*) {
  m_ChildrenMouseEventsDisabled = true;
  if (TMenuEngine* menus = Menus()) menus->ShowUpsellMenu();
  HideStars();
}

// This handler and the three after it leave the board visible and listening themselves, and take
// down just the stars.
void TExtrasMenu::OnAchivementButtonPressed(TObject*) {
  if (TMenuEngine* menus = Menus()) menus->ShowAchievementMenu();
  HideStars();
}

void TExtrasMenu::OnConceptArtButtonPressed(TObject*) {
  if (TMenuEngine* menus = Menus()) menus->ShowConceptArtMenu();
  HideStars();
}

void TExtrasMenu::OnWallPaperButtonPressed(TObject*) {
  if (TMenuEngine* menus = Menus()) menus->ShowWallPaperMenu();
  HideStars();
}

void TExtrasMenu::OnSoundButtonPressed(TObject*) {
  if (TMenuEngine* menus = Menus()) menus->ShowSoundMenu();
  HideStars();
}
