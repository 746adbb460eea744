/*
 * Swaps the extras board with a page opened from it, by switching visibility and mouse hearing
 * around the page's two fades.
 */
#include "frontend/extras_page.h"

#include "frontend/extras_menu.h"
#include "frontend/menu_engine.h"
#include "scene/animation/appearance_anims.h"
#include "scene/transform.h"

namespace {

// Null without a menu engine or a loaded board; the page's own fades still run then.
TBaseSceneNode* ExtrasBoard() {
  return ActiveMenuEngine != nullptr ? ActiveMenuEngine->ExtrasMenu() : nullptr;
}

}  // namespace

void ShowExtrasPage(TBaseSceneNode* page, TAlphaAnim& fadeIn, TAlphaAnim& fadeOut) {
  fadeOut.StopAnimation();
  page->Transform()->SetVisible(true);
  fadeIn.StartAnimation();
}

void OnExtrasPageShown() {
  if (TBaseSceneNode* board = ExtrasBoard()) board->Transform()->SetVisible(false);
}

void HideExtrasPage(TBaseSceneNode* page, TAlphaAnim& fadeIn, TAlphaAnim& fadeOut) {
  if (TBaseSceneNode* board = ExtrasBoard()) {
    board->Transform()->SetVisible(true);
    board->m_ChildrenMouseEventsDisabled = true;
  }
  page->m_ChildrenMouseEventsDisabled = true;
  fadeIn.StopAnimation();
  fadeOut.StartAnimation();
  if (ActiveMenuEngine != nullptr) ActiveMenuEngine->ShowStars();
}

void OnExtrasPageHidden() {
  if (TBaseSceneNode* board = ExtrasBoard()) board->m_ChildrenMouseEventsDisabled = false;
}

// The comparison is exact: at an alpha of 0.98, near the end of the fade-in or the start of the
// fade-out, the press is still refused.
bool ExtrasPageMayClose(const TBaseSceneNode* page) { return page->Transform()->Alpha() == 1.0f; }
