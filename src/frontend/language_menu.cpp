/*
 * Builds and runs the language picker that fades in over the title. The constructor makes the node
 * tree with one option per listed language; an option reports its click through the active menu
 * engine instead of holding a pointer to the screen. The end of the fade in hides the title. Hide
 * brings the title back before the fade out, whose end unloads the screen and gives the title its
 * mouse events back. A pick stores the new code and then tells the engine.
 */
#include "frontend/language_menu.h"

#include "core/app_main.h"
#include "core/game_engine.h"
#include "frontend/main_menu.h"
#include "frontend/menu_count.h"
#include "frontend/menu_engine.h"
#include "frontend/menu_screen.h"
#include "frontend/menu_widgets.h"
#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/text/font_bank.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"

namespace {

constexpr float kPixelThreshold = 1.0f / 255.0f;
constexpr float kOptionX = 183.0f;
constexpr float kFirstOptionY = 110.0f;
constexpr float kOptionStep = 28.0f;

// Looked up on each call and may be null, so callers test it before use.
TMenuEngine* Menus() { return ActiveMenuEngine; }

TMainMenu* Title() { return Menus() != nullptr ? Menus()->MainMenu() : nullptr; }

// Built on each call instead of being kept, so that after a switch it names the new language's
// picture.
std::string HeadingFile() { return GetLocalizationFolder() + "Art\\UI\\Menus\\Language.png"; }

TSceneNode* CentredImage(TBaseSceneNode* parent, const std::string& name, const std::string& file) {
  auto* node = new TSceneNode(name, file, true, true);
  node->SetName(name);
  node->SetAnchorToImageCenter();
  parent->AddChild(node, true);
  return node;
}

}  // namespace

TLanguageMenuOption::TLanguageMenuOption(const std::string& id, const TVec3& position) : m_ID(id) {
  Transform()->m_Position = position;
  m_IsExecutingMouseEvents = true;
  SetOnMouseOverCallBackFunction(TNoParamCallBack([this] { OnOver(); }));
  SetOnMouseOutCallBackFunction(TNoParamCallBack([this] { OnOut(); }));
  SetOnMouseLeftButtonPressCallBackFunction(TNoParamCallBack([this] { OnPressed(); }));
  m_Root = new TBaseSceneNode(TVec3(0, 0, 0), this);
  m_OverNode = CentredImage(m_Root, "Over", "DATA\\ART\\UI\\rollover.png");
  m_OverNode->Transform()->SetVisible(false);
  m_LanguageText = CentredImage(m_Root, id, "DATA\\ART\\UI\\Languages\\" + id + ".png");
  // The hit box takes the size of the rollover picture, not of the flag, so the options have equal
  // click areas. A rollover of 200 x 28 gives x from -100 to 100 and y from -14 to 14, which
  // matches its centred anchor.
  const float w = static_cast<float>(m_OverNode->GetCurrentVisualWidth());
  const float h = static_cast<float>(m_OverNode->GetCurrentVisualHeight());
  auto* box = new TBoundingBox(TVec3(-w / 2, -h / 2, 0), TVec3(w / 2, h / 2, 0), "");
  // The node takes the box over only when it accepts it; a refused box is still ours to free.
  if (!AddBoundingVolume(box, 0)) delete box;
}

void TLanguageMenuOption::OnOver() { m_OverNode->Transform()->SetVisible(true); }

void TLanguageMenuOption::OnOut() { m_OverNode->Transform()->SetVisible(false); }

void TLanguageMenuOption::OnPressed() {
  TMenuEngine* menus = Menus();
  if (menus != nullptr && menus->m_LanguageMenu != nullptr) menus->m_LanguageMenu->OnLanguageMenuOptionPressed(this);
}

TLanguageMenu::TLanguageMenu() {
  Transform()->SetVisible(false);
  Transform()->m_Alpha = 0.0f;
  m_Black = MenuImage(this, "Black", "DATA\\ART\\black.jpg", 0, 0);
  m_Black->Transform()->m_Scale.SetVec(128, 96, 1);
  m_Root = new TBaseSceneNode(TVec3(329, 158, 0), this);
  m_Board = MenuImage(m_Root, "Board", "DATA\\Art\\UI\\Board.png", 0, 0);
  m_Languages = CentredImage(m_Root, "Languages", HeadingFile());
  m_Languages->Transform()->m_Position.SetVec(190, 73, 0);
  // The codes become parts of picture paths; the language list keeps only plain ones.
  for (int32_t i = 0; i < GetNumLanguages(); ++i) {
    // Rows go down from 110 in steps of 28: the third language, i = 2, lands at y 166.
    auto* option = new TLanguageMenuOption(GetLanguage(i), TVec3(kOptionX, kFirstOptionY + kOptionStep * i, 0));
    m_Root->AddChild(option, true);
  }
  auto* over = new TSceneNode("Over", "DATA\\Art\\UI\\Back_HL.png", true, true);
  over->SetName("Over");
  auto* volume = new TPixelPerfectCollision(over, kPixelThreshold, "");
  m_CloseButton = new TMenuButton(nullptr, over, volume, [this](TObject*) { OnCloseButtonPressed(); });
  m_CloseButton->Transform()->m_Position.SetVec(102, 344, 0);
  m_Root->AddChild(m_CloseButton, true);
  m_BackText = MenuLabel(m_CloseButton, "MenuUI_Back", "UI_MenuHeading", -1.0f, TCenterJustify, 125, 72);
  MakeScreenFades(this, m_FadeIn, m_FadeOut);
  m_FadeIn->AddOnStopAnimationListener([this] { OnShowFinished(); });
  m_FadeOut->AddOnStopAnimationListener([this] { OnHideFinished(); });
}

TLanguageMenu::~TLanguageMenu() { DropScreenFades(m_FadeIn, m_FadeOut); }

void TLanguageMenu::Show() {
  if (ScreenVisible(this)) return;
  CountIn(m_Counted);
  if (TMenuEngine* menus = Menus()) menus->ShowStars();
  Transform()->SetVisible(true);
  m_FadeOut->StopAnimation();
  m_FadeIn->StartAnimation();
}

void TLanguageMenu::OnShowFinished() {
  if (TMainMenu* title = Title()) title->Transform()->SetVisible(false);
}

void TLanguageMenu::Hide() {
  m_ChildrenMouseEventsDisabled = true;
  m_FadeIn->StopAnimation();
  // The title was hidden when the fade in ended, so it has to be visible again before this screen
  // starts to thin out over it.
  if (TMainMenu* title = Title()) title->Transform()->SetVisible(true);
  m_FadeOut->StartAnimation();
  if (TMenuEngine* menus = Menus()) menus->HideStars();
}

void TLanguageMenu::OnHideFinished() {
  CountOut(m_Counted);
  Transform()->SetVisible(false);
  // The engine pointer is copied to a local because the unload destroys this object; the lines
  // after it may use locals but no members.
  TMenuEngine* menus = Menus();
  if (menus == nullptr) return;
  menus->UnloadLanguageMenu();  // the screen is gone after this
  if (TMainMenu* title = menus->MainMenu()) title->m_ChildrenMouseEventsDisabled = false;
}

void TLanguageMenu::OnLanguageMenuOptionPressed(TLanguageMenuOption* option) {
  // The code is stored before the engine is told, so that whatever reloads in response already
  // sees the new language.
  CurrentLanguageCode = option->ID();
  LogStatus("Language changed to " + CurrentLanguageCode, "Menus");
  if (TGameEngine* engine = PublishedGameEngine()) engine->OnLanguageChanged();
}

void TLanguageMenu::OnLanguageChanged() {
  m_Languages->ReplaceCurrentVisualAsset(HeadingFile(), true);
  // The font is fetched again before the text is set, so that the new words are laid out in the
  // new font.
  m_BackText->SetName("MenuUI_Back");
  m_BackText->SetFont(getFont("UI_MenuHeading"));
  m_BackText->SetText(GetLabel("MenuUI_Back"), true, -1.0f);
}
