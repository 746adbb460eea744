/*
 * Shows numbered pictures as pages of thumbnails and opens the pressed one in an image viewer. An
 * arrow press changes m_CurrentPage, locks the arrows and starts the fade-out; its end calls
 * RefreshPageView, which swaps the thumbnails and starts the fade-in, whose end unlocks the
 * arrows. m_Thumbnails owns the thumbnails for the gallery's whole life, and the slot nodes only
 * borrow those of the current page. They must therefore leave the slots without being freed, on a
 * page turn as well as in the destructor.
 */
#include "frontend/concept_art_menu.h"

#include "frontend/extras_menu.h"
#include "frontend/extras_page.h"
#include "frontend/image_viewer.h"
#include "frontend/menu_engine.h"
#include "frontend/menu_screen.h"
#include "platform/archive.h"
#include "platform/localisation.h"
#include "platform/text/font_bank.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/transform.h"

namespace {

TMenuEngine* Menus() { return ActiveMenuEngine; }

// One position for each slot, counted from the thumbnail root at (0, 0). If kConceptArtPerPage
// grows, add positions too: C++ fills missing ones with zeros, which would put those slots in the
// top left corner.
const float kSlots[kConceptArtPerPage][2] = {{254, 165}, {487, 245}, {679, 140}, {318, 365}, {655, 396},
                                             {823, 283}, {230, 553}, {477, 535}, {741, 576}};

// Makes the picture's whole rectangle respond to the mouse. The size comes from the current
// visual, so the picture has to be set first, and a refused box is freed here.
void AddPictureBox(TSceneNode* node) {
  auto* box = new TBoundingBox(TVec3(0, 0, 0),
                               TVec3(static_cast<float>(node->GetCurrentVisualWidth()),
                                     static_cast<float>(node->GetCurrentVisualHeight()), 0),
                               "");
  if (!node->AddBoundingVolume(box, 0)) delete box;
}

}  // namespace

std::string ConceptArtFile(int32_t n) { return "DATA\\ART\\ConceptArt\\Concept" + std::to_string(n) + ".jpg"; }

// The gallery tests only for the full picture, so each one needs a thumbnail under the same
// number.
std::string ConceptArtThumbFile(int32_t n) {
  return "DATA\\ART\\ConceptArt\\Thumbs\\Concept" + std::to_string(n) + ".jpg";
}

// --- a thumbnail ------------------------------------------------------------------------

TConceptArtThumbnail::TConceptArtThumbnail(int32_t id) : TMenuThumbnail(id, ConceptArtThumbFile(id)) {}

// The thumbnail keeps no pointer to its gallery but looks it up at each press, and does nothing
// when no gallery is loaded.
void TConceptArtThumbnail::OnThumbnailPressed() {
  TMenuEngine* menus = Menus();
  if (menus != nullptr && menus->m_ConceptArt != nullptr) menus->m_ConceptArt->OnThumbnailPressed(this);
}

// --- the gallery -------------------------------------------------------------------------

TConceptArtMenu::TConceptArtMenu() {
  m_Smoothed = true;
  auto* all = new TBoundingBox(TVec3(0, 0, 0), TVec3(1024, 768, 0), "");
  if (!AddBoundingVolume(all, 0)) delete all;
  m_IsExecutingMouseEvents = true;  // the screen swallows every click

  m_Root = new TBaseSceneNode(TVec3(0, 0, 0), this);
  m_Background = MenuImage(m_Root, "Background", "DATA\\ART\\UI\\ConceptArt\\bkg.png", 0, 0);
  // Thumbnails get a root of their own so that the page fades act on them alone, while the
  // background, arrows and back label stay visible.
  m_ThumbnailRoot = new TBaseSceneNode(TVec3(0, 0, 0), m_Root);
  for (int32_t s = 0; s < kConceptArtPerPage; ++s)
    m_ThumbnailRoots[s] = new TBaseSceneNode(TVec3(kSlots[s][0], kSlots[s][1], 0), m_ThumbnailRoot);

  // The gallery ends at the first missing number.
  for (int32_t n = 0; pck_FileExists(ConceptArtFile(n)); ++n) m_Thumbnails.push_back(std::make_unique<TConceptArtThumbnail>(n));
  // Division rounded up: with 9 per page, 18 pictures give 26 / 9 = 2 pages, 20 give 28 / 9 = 3,
  // and none give 8 / 9 = 0.
  m_MaxPageCount = (ThumbnailCount() + kConceptArtPerPage - 1) / kConceptArtPerPage;

  m_LeftArrow = MenuImage(m_Root, "LeftArrow", "DATA\\ART\\UI\\ConceptArt\\LeftArrow.png", 388, 720);
  m_RightArrow = MenuImage(m_Root, "RightArrow", "DATA\\ART\\UI\\ConceptArt\\RightArrow.png", 567, 721);
  for (TSceneNode* arrow : {m_LeftArrow, m_RightArrow}) {
    // The arrows start invisible yet still take mouse events, because hovering is what reveals
    // them.
    arrow->Transform()->m_Alpha = 0.0f;
    AddPictureBox(arrow);
    arrow->m_IsExecutingMouseEvents = true;
  }
  m_LeftArrow->SetOnMouseOverCallBackFunction(TNoParamCallBack([this] { OnLeftArrowMouseOver(); }));
  m_LeftArrow->SetOnMouseOutCallBackFunction(TNoParamCallBack([this] { OnLeftArrowMouseOut(); }));
  m_LeftArrow->SetOnMouseLeftButtonPressCallBackFunction(TNoParamCallBack([this] { OnLeftArrowPressed(); }));
  m_RightArrow->SetOnMouseOverCallBackFunction(TNoParamCallBack([this] { OnRightArrowMouseOver(); }));
  m_RightArrow->SetOnMouseOutCallBackFunction(TNoParamCallBack([this] { OnRightArrowMouseOut(); }));
  m_RightArrow->SetOnMouseLeftButtonPressCallBackFunction(TNoParamCallBack([this] { OnRightArrowPressed(); }));

  m_BackButton = MenuLabel(m_Root, "ConceptUI_Back", "MusicMenuHeading", -1.0f, TCenterJustify, 490, 724);
  m_BackButton->m_Smoothed = true;
  m_BackButton->AddFrameBoundingVolume();
  m_BackButton->m_IsExecutingMouseEvents = true;
  m_BackButton->SetOnMouseLeftButtonReleaseCallBackFunction(TNoParamCallBack([this] { OnBackButtonPressed(); }));
  m_BackButton->SetOnMouseOverCallBackFunction(TNoParamCallBack([this] { OnBackButtonMouseOver(); }));
  m_BackButton->SetOnMouseOutCallBackFunction(TNoParamCallBack([this] { OnBackButtonMouseOut(); }));

  m_ImageViewer = new TImageViewer(nullptr);
  ConnectViewer(m_ImageViewer);
  m_Root->AddChild(m_ImageViewer, true);

  m_ThumbnailFadeInAnim = std::make_unique<TAlphaAnim>(m_ThumbnailRoot, 0.0f, 1.0f, 4.0f, true);
  m_ThumbnailFadeInAnim->AddOnStopAnimationListener([this] { OnThumbnailsFadeIn(); });
  // Both fades span the same range at the same speed and differ in the last argument, which sets
  // the direction.
  m_ThumbnailFadeOutAnim = std::make_unique<TAlphaAnim>(m_ThumbnailRoot, 0.0f, 1.0f, 4.0f, false);
  m_ThumbnailFadeOutAnim->AddOnStopAnimationListener([this] { OnThumbnailsFadeOut(); });

  // Comes last because it needs the slots, the thumbnails and the fade-in to exist.
  RefreshPageView();
}

TConceptArtMenu::~TConceptArtMenu() {
  // The fades act on the thumbnail root, so they are dropped while it is still there.
  DropScreenFades(m_ThumbnailFadeInAnim, m_ThumbnailFadeOutAnim);
  // The thumbnails of the page shown leave their slots before the tree frees the slots.
  for (TBaseSceneNode* slot : m_ThumbnailRoots) slot->ClearChildren(false, false);
}

void TConceptArtMenu::RefreshPageView() {
  for (int32_t s = 0; s < kConceptArtPerPage; ++s) {
    TBaseSceneNode* slot = m_ThumbnailRoots[s];
    // The old page's images are released through the slot, so this has to happen while its
    // thumbnail is still attached.
    slot->UnloadImageFromVRAM();
    slot->ClearChildren(false, false);
    // With 9 per page, slot 3 of page 2 shows picture 2 * 9 + 3 = 21. On a last page that is not
    // full, the remaining slots stay empty.
    const int32_t n = m_CurrentPage * kConceptArtPerPage + s;
    if (n < ThumbnailCount()) {
      slot->AddChild(m_Thumbnails[static_cast<size_t>(n)].get(), true);
      // Loads through the slot as well, hence after the new thumbnail is attached.
      slot->LoadImageIntoVRAM();
    }
  }
  m_ThumbnailFadeInAnim->StartAnimation();
}

// Keeps a second press from changing the page again while a fade is under way. Only the response
// to the mouse changes, not the arrows' visibility.
void TConceptArtMenu::SetArrowsActive(bool active) {
  m_LeftArrow->m_IsExecutingMouseEvents = active;
  m_RightArrow->m_IsExecutingMouseEvents = active;
}

void TConceptArtMenu::OnLeftArrowMouseOver() {
  if (!OnFirstPage()) m_LeftArrow->Transform()->m_Alpha = 1.0f;
}

void TConceptArtMenu::OnLeftArrowMouseOut() {
  if (!OnFirstPage()) m_LeftArrow->Transform()->m_Alpha = 0.0f;
}

void TConceptArtMenu::OnLeftArrowPressed() {
  if (OnFirstPage()) return;
  --m_CurrentPage;
  OnPageThumbnail();
  // The arrow is hidden here because the mouse-out handler ignores it on the first page. Going
  // from page 1 to page 0 would otherwise leave it lit with nothing to turn to.
  m_LeftArrow->Transform()->m_Alpha = 0.0f;
}

void TConceptArtMenu::OnRightArrowMouseOver() {
  if (BeforeLastPage()) m_RightArrow->Transform()->m_Alpha = 1.0f;
}

void TConceptArtMenu::OnRightArrowMouseOut() {
  if (BeforeLastPage()) m_RightArrow->Transform()->m_Alpha = 0.0f;
}

void TConceptArtMenu::OnRightArrowPressed() {
  if (!BeforeLastPage()) return;
  ++m_CurrentPage;
  OnPageThumbnail();
  // The same need at the other end: on the last page the mouse-out handler no longer hides this
  // arrow.
  m_RightArrow->Transform()->m_Alpha = 0.0f;
}

// The page number has already changed, but the old thumbnails stay in their slots until the
// fade-out ends.
void TConceptArtMenu::OnPageThumbnail() {
  SetArrowsActive(false);
  m_ThumbnailFadeOutAnim->StartAnimation();
}

void TConceptArtMenu::OnThumbnailsFadeOut() { RefreshPageView(); }

void TConceptArtMenu::OnThumbnailsFadeIn() { SetArrowsActive(true); }

void TConceptArtMenu::OnBackButtonMouseOver() {
  TTransform* look = m_BackButton->Transform();
  look->m_Red = 47.0f / 255.0f;
  look->m_Green = 175.0f / 255.0f;
  look->m_Blue = 165.0f / 255.0f;
  m_BackButton->Transform()->m_Alpha = -1.0f;
}

// Has to restore everything the mouse-over handler sets: the three colour parts and the alpha.
void TConceptArtMenu::OnBackButtonMouseOut() {
  TTransform* look = m_BackButton->Transform();
  look->m_Red = look->m_Green = look->m_Blue = 1.0f;
  m_BackButton->Transform()->m_Alpha = 1.0f;
}

void TConceptArtMenu::OnBackButtonPressed() {
  if (ExtrasPageMayClose(this)) Hide();
}

// The thumbnail's id is also the number of the full picture, so no lookup is needed.
void TConceptArtMenu::OnThumbnailPressed(TConceptArtThumbnail* thumbnail) {
  m_CurrentThumbnailShown = thumbnail->ID();
  m_ImageViewer->Show(ConceptArtFile(m_CurrentThumbnailShown), "");
}

// Leaves the second string as the caller passed it. The number is not checked, so the caller must
// keep it within the gallery.
void TConceptArtMenu::GalleryItem(int32_t n, std::string& imageFile, std::string&) const {
  imageFile = ConceptArtFile(n);
}

void TConceptArtMenu::Unload() {
  if (TMenuEngine* menus = Menus()) menus->UnloadConceptArtMenu();
}
