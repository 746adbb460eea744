/*
 * Builds two pages that lie over the profile list and fades them in and out, with helpers that
 * both share. A page is built hidden; Show stops its fade-out, makes it visible and starts the
 * fade-in, and Hide swaps the fades. Both switch the screen's OK and Back off at once, and the end
 * of the fade reports to the screen, which decides what to switch on again, so both buttons stay
 * off in mid-fade. The fade handlers hold the page, so each destructor must drop them.
 */
#include "frontend/profile_delete_menu.h"

#include "frontend/menu_widgets.h"
#include "frontend/profile_select_menu.h"
#include "platform/localisation.h"
#include "platform/text/font_bank.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/listeners.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/transform.h"

namespace {

constexpr float kFadePerSecond = 2.0f;
constexpr float kPixelThreshold = 1.0f / 255.0f;
const char* const kBoard = "DATA\\Art\\UI\\Board.png";

TSceneNode* Image(TBaseSceneNode* parent, const std::string& name, const std::string& file, float x, float y) {
  auto* node = new TSceneNode(name, file, true, true);
  node->SetName(name);
  node->Transform()->m_Position.SetVec(x, y, 0);
  parent->AddChild(node, true);
  return node;
}

// The localised page: it takes the clicks that land on its painted part, so they do not
// reach the selection screen below.
TSceneNode* Page(TBaseSceneNode* parent, const std::string& localFile) {
  TSceneNode* page = Image(parent, "Create Profile Menu", GetLocalizationFolder() + localFile, 80, 27);
  auto* volume = new TPixelPerfectCollision(page, kPixelThreshold, "");
  // A refused volume has no owner, so it is freed here.
  if (!page->AddBoundingVolume(volume, 0)) delete volume;
  page->m_IsExecutingMouseEvents = true;
  return page;
}

// x and y count from the parent: text at 105, 207 on a page at 80, 27 stands at 185, 234 in the
// panel.
TTextSceneNode* PageText(TBaseSceneNode* parent, const std::u16string& text, const char* font, float wrap,
                         TTextSceneNodeVerticleJustification vertical, float x, float y) {
  auto* node = new TTextSceneNode(text, getFont(font), wrap, TCenterJustify, vertical, 1.0f, true, false);
  node->SetUseRenderToTexture(false, false);
  node->Transform()->m_Position.SetVec(x, y, 0);
  parent->AddChild(node, true);
  return node;
}

void HiddenPage(TBaseSceneNode* page) {
  // Alpha starts at 0 as well, so a page made visible by Show does not flash before the fade's
  // first step.
  page->Transform()->m_Alpha = 0.0f;
  page->Transform()->SetVisible(false);
}

}  // namespace

void MakeProfilePageFades(TBaseSceneNode* page, std::unique_ptr<TAlphaAnim>& fadeIn,
                          std::unique_ptr<TAlphaAnim>& fadeOut, std::function<void()> fadedIn,
                          std::function<void()> fadedOut) {
  // The last argument picks the direction, true for 0 to 1; a full run at 2 per second takes half
  // a second.
  fadeIn = std::make_unique<TAlphaAnim>(page, 0.0f, 1.0f, kFadePerSecond, true);
  fadeIn->AddOnStopAnimationListener(std::move(fadedIn));
  fadeOut = std::make_unique<TAlphaAnim>(page, 0.0f, 1.0f, kFadePerSecond, false);
  // Added before fadedOut, so a handler that asks IsVisible finds the page already hidden.
  fadeOut->AddOnStopAnimationListener(new THideSceneNodeListener(page));
  fadeOut->AddOnStopAnimationListener(std::move(fadedOut));
}

void DropProfilePageFades(std::unique_ptr<TAlphaAnim>& fadeIn, std::unique_ptr<TAlphaAnim>& fadeOut) {
  // A fade still running when the screen goes must not report to a screen being freed.
  for (std::unique_ptr<TAlphaAnim>* fade : {&fadeIn, &fadeOut}) {
    if (*fade == nullptr) continue;
    (*fade)->ClearOnStopAnimationListeners(true);
    fade->reset();
  }
}

// --- the deletion question ------------------------------------------------------------------

TDeleteProfileMenu::TDeleteProfileMenu(TProfileSelectMenu* owner) : m_ProfileMenu(owner) {
  m_Root = new TBaseSceneNode(TVec3(0, 0, 0), this);
  m_Underneath = Image(m_Root, "Blank Board", kBoard, 0, 0);  // covers the rows
  m_Background = Page(m_Root, "Art\\UI\\delete\\Delete_BG.png");
  m_MenuText = PageText(m_Background, GetLabel("ProfileUI_DeleteQuestion"), "UI_MenuText", 180.0f,
                        TVeritcleTopJustify, 105, 207);
  m_NameNode = PageText(this, u"", "Profile", -1.0f, TVeritcleCenterJustify, 183, 265);
  m_StrikeThroughLine = Image(this, "Strike Through", "data\\Art\\UI\\options\\Options_ChalkLine.png", 183, 262);
  // Centred like the name, the line crosses a name of any length at its middle, 3 units above the
  // name's anchor (262 against 265).
  m_StrikeThroughLine->SetAnchorToImageCenter();
  m_StrikeThroughLine->Transform()->m_Alpha = 0.6f;
  HiddenPage(this);
  MakeProfilePageFades(this, m_FadeInAnim, m_FadeOutAnim, [this] { m_ProfileMenu->OnSubMenuFadeIn(); },
                       [this] { m_ProfileMenu->OnSubMenuFadeOut(); });
}

TDeleteProfileMenu::~TDeleteProfileMenu() { DropProfilePageFades(m_FadeInAnim, m_FadeOutAnim); }

void TDeleteProfileMenu::Show(const std::u16string& name) {
  if (name.empty()) return;
  m_NameNode->SetText(name, true, -1.0f);
  // Stopped before the page is made visible: if the stop runs the fade-out's end handlers, they
  // hide the page, and the next line must win.
  m_FadeOutAnim->StopAnimation();
  Transform()->SetVisible(true);
  m_FadeInAnim->StartAnimation();
  // Hide takes this back with HideCancel, so the two must stay paired.
  m_ProfileMenu->BackButton()->ShowCancel();
  m_ProfileMenu->SetOkButtonActive(false);
  m_ProfileMenu->SetBackButtonActive(false);
}

void TDeleteProfileMenu::Hide() {
  // Stopped before OK and Back are switched off, as the fade-in's end handler would switch them
  // on.
  m_FadeInAnim->StopAnimation();
  m_FadeOutAnim->StartAnimation();
  m_ProfileMenu->BackButton()->HideCancel();
  m_ProfileMenu->SetOkButtonActive(false);
  m_ProfileMenu->SetBackButtonActive(false);
}

// Stays true through the fade-out, since only its end hides the page.
bool TDeleteProfileMenu::IsVisible() const { return Transform()->Visible(); }

// --- the duplicate-name notice --------------------------------------------------------------

TProfileDuplicateNameError::TProfileDuplicateNameError(TProfileSelectMenu* owner) : m_ProfileMenu(owner) {
  m_Root = new TBaseSceneNode(TVec3(0, 0, 0), this);
  m_Underneath = Image(m_Root, "Blank Board", kBoard, 0, 0);
  m_Background = Page(m_Root, "Art\\UI\\error\\Error_BG.png");
  m_MenuText = PageText(m_Background, GetLabel("ProfileUI_NameError"), "UI_MenuText", 180.0f, TVeritcleTopJustify,
                        105, 110);
  HiddenPage(this);
  MakeProfilePageFades(this, m_FadeInAnim, m_FadeOutAnim, [this] { m_ProfileMenu->OnSubMenuFadeIn(); },
                       [this] { m_ProfileMenu->OnSubMenuFadeOut(); });
}

TProfileDuplicateNameError::~TProfileDuplicateNameError() { DropProfilePageFades(m_FadeInAnim, m_FadeOutAnim); }

// The creation panel stays open below, so the player comes back to the typed name.
void TProfileDuplicateNameError::Show() {
  m_FadeOutAnim->StopAnimation();
  Transform()->SetVisible(true);
  m_FadeInAnim->StartAnimation();
  m_ProfileMenu->SetOkButtonActive(false);
  m_ProfileMenu->SetBackButtonActive(false);
}

void TProfileDuplicateNameError::Hide() {
  m_FadeInAnim->StopAnimation();
  m_FadeOutAnim->StartAnimation();
  m_ProfileMenu->SetOkButtonActive(false);
  m_ProfileMenu->SetBackButtonActive(false);
}

bool TProfileDuplicateNameError::IsVisible() const { return Transform()->Visible(); }
