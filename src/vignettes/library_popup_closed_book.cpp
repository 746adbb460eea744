/*
 * Builds the closed book's pictures and drives the glow that leads into the video. Control passes
 * along stop listeners: OpenBook starts the phoenix fade, its end starts the wider glow, and the
 * end of that calls LaunchVideo on the vignette. The eye symbol stands apart from this chain and
 * only records that it was taken.
 */
#include "vignettes/library_popup_closed_book.h"

#include <string>

#include "core/cursor.h"
#include "levels/inventory_item_scene_node.h"
#include "scene/animation/appearance_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/level_api.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"
#include "vignettes/library_popup_book.h"

using namespace lbpopup;

TLBPopupClosedBookScene::TLBPopupClosedBookScene(TLBPopupVignette* vignette) : m_vignette(vignette) {
  SetName("ClosedBook");
  m_Book = NewBookPicture("book_close", "book_close.png", this, 249.0f, 322.0f);
  AddPixelHit(m_Book);
  m_Book->m_IsExecutingMouseEvents = true;
  m_Book->SetOnMouseLeftButtonPressCallBackFunction([this] { OnBookPress(); });

  m_bookLightRoot = NewHolder("bookLight", this);
  // Both light pictures hang under this holder, so one alpha change in LightBook shows them
  // together.
  m_bookLightRoot->Transform()->m_Alpha = 0.0f;
  m_BookLeftLight = NewBookPicture("book2b_add50", "book2b_add50.png", m_bookLightRoot, 271.0f, 328.0f);
  m_BookBotLight = NewBookPicture("book2_add50", "book2_add50.png", m_bookLightRoot, 265.0f, 579.0f);
  m_BookBotLight->Transform()->m_Scale.SetVec(2.0f, 2.0f, 1.0f);

  m_Phoenix = NewBookPicture("phoenix_add.png", "phoenix_add.png", this, 405.0f, 353.0f, 0.0f);
  m_phoenixAddRoot = NewHolder("phoenixGlow", this);
  m_phoenixAddRoot->Transform()->m_Alpha = 0.0f;
  m_PhoenixAdd2 = NewBookPicture("phoenix2_add50", "phoenix2_add50.png", m_phoenixAddRoot, 373.0f, 87.0f);
  m_PhoenixAdd2->Transform()->m_Scale.SetVec(2.0f, 2.0f, 1.0f);
  m_PhoenixAdd3 = NewBookPicture("phoenix3_add50", "phoenix3_add50.png", m_phoenixAddRoot, 377.0f, 74.0f);
  m_PhoenixAdd3->Transform()->m_Scale.SetVec(2.0f, 2.0f, 1.0f);

  m_EyeSymbol = new TInventoryItemSceneNode("TOOL_EyeSymbol", "TOOL_EyeSymbol",
                                            "data\\ART\\Chapter2\\Pop_up_Book\\TOOL_EyeSymbol5.png", true);
  // The symbol is a child of the book, so this position counts from the book's own place and not
  // from the scene's corner.
  m_EyeSymbol->Transform()->m_Position.SetVec(259.0f, 106.0f, 0.0f);
  m_EyeSymbol->SetOnMouseLeftButtonPressCallBackFunction([this] { OnSymbolClick(); });
  m_Book->AddChild(m_EyeSymbol, true);
  CreateAnimations();
}

TLBPopupClosedBookScene::~TLBPopupClosedBookScene() {
  // The listeners go first: a stop that still reached them would start the next fade or launch the
  // video from a half-destroyed scene.
  for (TFadeHoldFadeAnim* a : {m_phoenixFadeIn.get(), m_phoenixAddFadeIn.get()}) {
    a->ClearOnStopAnimationListeners(true);
    a->StopAnimation();
  }
}

void TLBPopupClosedBookScene::CreateAnimations() {
  // Fades from 0 to -1 and also ends at -1, so the phoenix stays lit while the second glow comes
  // up.
  m_phoenixFadeIn = std::make_unique<TFadeHoldFadeAnim>(m_Phoenix, 0.0f, -1.0f, -1.0f, 250.0f, 50.0f, 0.0f, false, false);
  m_phoenixFadeIn->AddOnStopAnimationListener([this] { OnPhoenixFadeInStop(); });
  m_phoenixAddFadeIn =
      std::make_unique<TFadeHoldFadeAnim>(m_phoenixAddRoot, 0.0f, -1.0f, -1.0f, 700.0f, 0.0f, 0.0f, false, false);
  m_phoenixAddFadeIn->SetEaseType(EEaseIn);
  m_phoenixAddFadeIn->AddOnStopAnimationListener([this] { OnPhoenixAddFadeInStop(); });
}

// Additive pictures here use negative alpha: 0 is dark and -1 is fully lit.
void TLBPopupClosedBookScene::LightBook() { m_bookLightRoot->Transform()->m_Alpha = -1.0f; }

void TLBPopupClosedBookScene::OpenBook() {
  PlaySoundEvent("SFX_PhoenixAppear");
  m_phoenixFadeIn->StartAnimation();
  // Further presses are shut out, so the fade cannot be restarted while the chain to the video is
  // running.
  m_Book->m_IsExecutingMouseEvents = false;
}

// A press opens the book only with the "debug" item on the cursor; with anything else, or an empty
// cursor, it gives the tip.
void TLBPopupClosedBookScene::OnBookPress() {
  if (GetItemNameOnCursor() == "debug")
    OpenBook();
  else
    ShowTip("PUZZLE_LBPopupBook_NeedMouthFire");
}

void TLBPopupClosedBookScene::OnPhoenixFadeInStop() { m_phoenixAddFadeIn->StartAnimation(); }

void TLBPopupClosedBookScene::OnPhoenixAddFadeInStop() { m_vignette->LaunchVideo(); }

// The taking is noted in the saved record, in a global script value and in the task list; each is
// set separately, so a change to one must be matched in the others.
void TLBPopupClosedBookScene::OnSymbolClick() {
  m_vignette->SaveState()->m_SymbolTaken = true;
  SetGlobalFriendlyValue("G_LBBookEyePieceTaken", 1.0f);
  SetTaskStepComplete("TASK_SOLVE_EYE_PUZZLE", "PICK_UP_DISC_4");
}
