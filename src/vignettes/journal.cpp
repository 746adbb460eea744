/*
 * Builds the close-up of a three-page journal and runs its page turning, with a scrap to pick up
 * on the first page and a clickable hint on the second. The constructor measures the background
 * picture, gives its rectangle to the base class, then creates pages, pictures, fades and buttons
 * and applies the saved state. A button press moves the page number held in the save record and
 * starts the matching fades for text, scrap and hint. Whether the scrap and the hint take a click
 * follows from those fades, not from the page number alone.
 */
#include "vignettes/journal.h"

#include <string>

#include "core/cursor.h"
#include "core/world_inventory.h"
#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/text/font_bank.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/vignette_manager.h"

namespace {

const char* const kFolder = "DATA\\ART\\Chapter1\\DozidazisRoom\\Vignette\\Journal\\";
const char* const kLabelFile = "Underground1.txt";
const char* const kFont = "FrankJournal";
constexpr float kFadePerSec = 4.0f;
constexpr float kTextWidth = 300.0f;
constexpr int32_t kHandCursor = 14;
// Index of the last page. It has to agree with the size of m_page and with the tables in
// CreatePages, because OnButtonPress uses it as the limit before indexing m_page.
constexpr int32_t kLastPage = 2;

float Width(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualWidth()); }
float Height(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualHeight()); }

TSceneNode* NewJournal() {
  const std::string path = std::string(kFolder) + "Journal.png";
  TSceneNode* node = NewPicture("bg", path, nullptr, 0.0f, 0.0f);
  if (Width(node) <= 0.0f || Height(node) <= 0.0f)
    LogError("Close-up " + TVignetteManager::ConvertVignetteTypeToString(EFrankJournal) + ": its background " + path +
             " could not be read");
  // Centres the picture on (512, 300): one 600 wide and 400 high gets its corner at (212, 100). A
  // picture of size 0 is logged but still gives a node, placed at the centre point itself, so the
  // close-up's rectangle is then empty.
  node->Transform()->m_Position.SetVec(512.0f - Width(node) / 2.0f, 300.0f - Height(node) / 2.0f, 0.0f);
  return node;
}

float Left(const TSceneNode* n) { return n->Transform()->m_Position.m_X; }
float Top(const TSceneNode* n) { return n->Transform()->m_Position.m_Y; }

// A node whose picture could not be read has no visual to hold the volume.
void AddHit(TSceneNode* node, TBoundingVolume* volume) {
  if (!node->AddBoundingVolume(volume, 0)) delete volume;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Pages

TFrankJournalPage::TFrankJournalPage()
    : m_fadeInAnim(std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, kFadePerSec, true)),
      m_fadeOutAnim(std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, kFadePerSec, false)) {
  Transform()->m_Alpha = 0.0f;
}

TFrankJournalPage::~TFrankJournalPage() {
  // Both animations were given this node, so they are destroyed while it is still whole, before
  // the base destructor takes it down.
  m_fadeInAnim.reset();
  m_fadeOutAnim.reset();
}

void TFrankJournalPage::FadeIn(bool animate) {
  if (!animate) {
    Transform()->m_Alpha = 1.0f;
    return;
  }
  // Both fades drive the same alpha, so the opposite one is stopped too; a quick turn back would
  // otherwise leave two fades pulling against each other. The immediate path above stops neither
  // and suits a page at rest, as in CreatePages.
  m_fadeInAnim->StopAnimation();
  m_fadeOutAnim->StopAnimation();
  m_fadeInAnim->StartAnimation();
}

void TFrankJournalPage::FadeOut(bool animate) {
  if (!animate) {
    Transform()->m_Alpha = 0.0f;
    return;
  }
  m_fadeInAnim->StopAnimation();
  m_fadeOutAnim->StopAnimation();
  m_fadeOutAnim->StartAnimation();
}

TFrankJournalPageText::TFrankJournalPageText(const std::string& label, float x, float y) {
  SetName(label);
  Transform()->m_Position.SetVec(x, y, 0.0f);
  TFont* font = getFont(kFont);
  // Without the font the page stays an empty node with m_text null. It can still be faded and
  // turned like the others, so the journal needs no special case for it.
  if (font == nullptr) {
    LogError("Close-up FrankJournal: no font " + std::string(kFont) + " for its page " + label);
    return;
  }
  m_text = new TTextSceneNode(GetLabel(label, kLabelFile), font, kTextWidth, TLeftJustify, TVeritcleTopJustify, 1.0f,
                              true, false);
  m_text->SetName(label);
  m_text->SetUseRenderToTexture(true, false);
  AddChild(m_text, true);
}

// ---------------------------------------------------------------------------------------
// Buttons

TFrankJournalButton::TFrankJournalButton(TFrankJournalVignette* vignette, int32_t id, const std::string& idle,
                                         const std::string& over, float x, float y)
    : m_vignette(vignette), m_id(id) {
  SetName(id == 0 ? "leftButton" : "rightButton");
  Transform()->m_Position.SetVec(x, y, 0.0f);
  m_image = new TSceneNode("Idle", std::string(kFolder) + idle, true, true);
  m_image->SetName("image");
  m_image->AddVisual("MouseOver", std::string(kFolder) + over);
  // The box serves both pictures, so the rolled-over button still takes the press.
  auto* box = new TBoundingBox(TVec3(0, 0, 0), TVec3(Width(m_image), Height(m_image), 0), "");
  if (!m_image->AddBoundingVolume(box, 0, true)) delete box;
  m_image->m_CursorID = kHandCursor;
  m_image->m_IsExecutingMouseEvents = true;
  m_image->SetOnMouseOverCallBackFunction([this] { m_image->SetCurrentVisualName("MouseOver"); });
  m_image->SetOnMouseOutCallBackFunction([this] { m_image->SetCurrentVisualName("Idle"); });
  // The button only reports its id; the page limits are checked in OnButtonPress. The raw
  // m_vignette pointer is used here unchecked, so the journal must outlive its buttons.
  m_image->SetOnMouseLeftButtonPressCallBackFunction([this] { m_vignette->OnButtonPress(m_id); });
  AddChild(m_image, true);
}

TFrankJournalButton::~TFrankJournalButton() = default;

// ---------------------------------------------------------------------------------------
// The journal

TFrankJournalVignette::TFrankJournalVignette(TFrankJournalSaveState* saveState)
    : TFrankJournalVignette(saveState, NewJournal()) {}

// The background comes in as an argument because the base class needs the rectangle, and that can
// only be measured once the picture exists.
TFrankJournalVignette::TFrankJournalVignette(TFrankJournalSaveState* saveState, TSceneNode* background)
    : TRectangleVignette(EFrankJournal, Left(background), Top(background), Left(background) + Width(background),
                         Top(background) + Height(background)),
      m_saveState(saveState),
      m_background(background) {
  // Done in the body because m_ownRecord is declared after m_saveState and is not yet constructed
  // when m_saveState is initialised. From here on the record is used without a null check.
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  // The record keeps the page for the whole run, but a journal built anew shows the first
  // page: the buttons must turn from the page that shows.
  m_saveState->m_pageNumber = 0;
  m_root = NewCloseUpRoot(m_VignetteRoot, m_background);
  CreateObjects();
  ApplySaveState();
}

TFrankJournalVignette::~TFrankJournalVignette() {
  // A fade still running must not reach this half-freed close-up.
  if (m_ComboAlphaAnim != nullptr) m_ComboAlphaAnim->ClearOnStopAnimationListeners(true);
  m_ComboAlphaAnim.reset();
  m_InkHintAlphaAnim.reset();
}

void TFrankJournalVignette::CreateObjects() {
  CreatePages();
  const std::string folder = kFolder;
  m_combo = NewPicture("combo", folder + "Scrap_partial_combo.png", m_background, 151.0f, 230.0f);
  AddHit(m_combo, new TPixelPerfectCollision(m_combo, 1.0f / 255.0f, ""));
  m_combo->m_IsExecutingMouseEvents = true;
  m_combo->m_CursorID = kHandCursor;
  m_combo->SetOnMouseLeftButtonPressCallBackFunction([this] { OnComboPress(); });
  m_InkHint = NewPicture("inkhint", folder + "ink_hint.png", m_background, 237.0f, 320.0f, 0.0f);
  m_InkHint->AddFrameBoundingFrame(0, false);
  m_InkHint->m_IsExecutingMouseEvents = true;
  m_InkHint->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnHintClick(); });
  // The scrap and the hint have one animation each, turned round by Fade, while a page keeps a
  // separate one for each direction. Only the scrap needs a stop listener, which makes it
  // clickable again after it has faded in.
  m_ComboAlphaAnim = std::make_unique<TAlphaAnim>(m_combo, 0.0f, 1.0f, kFadePerSec, true);
  m_ComboAlphaAnim->AddOnStopAnimationListener([this] { OnComboAnimFinished(); });
  m_InkHintAlphaAnim = std::make_unique<TAlphaAnim>(m_InkHint, 0.0f, 1.0f, kFadePerSec, true);
  CreateButtons();
}

void TFrankJournalVignette::CreatePages() {
  const char* const labels[3] = {"FRANK_JOURNAL_P1", "FRANK_JOURNAL_P2", "FRANK_JOURNAL_P3"};
  const float tops[3] = {59.0f, 56.9f, 58.0f};
  for (size_t i = 0; i < m_page.size(); ++i) {
    m_page[i] = new TFrankJournalPageText(labels[i], 81.5f, tops[i]);
    m_background->AddChild(m_page[i], true);
  }
  // The pages start at alpha 0, so just the first is raised, at once, to match the page number 0
  // set in the constructor.
  m_page[0]->FadeIn(false);
}

void TFrankJournalVignette::CreateButtons() {
  m_leftButton = new TFrankJournalButton(this, 0, "Left_button.png", "Left_button_rollover.png", 15.0f, 212.0f);
  m_background->AddChild(m_leftButton, true);
  m_rightButton = new TFrankJournalButton(this, 1, "Right_button.png", "Right_button_rollover.png", 385.0f, 211.0f);
  m_background->AddChild(m_rightButton, true);
}

void TFrankJournalVignette::ApplySaveState() {
  if (m_saveState->m_comboTaken) TakeCombo();
}

void TFrankJournalVignette::Fade(TAlphaAnim& anim, bool in) {
  anim.StopAnimation();
  // The direction is changed between stop and start, so a running fade never switches direction
  // midway.
  anim.m_IsFadingIn = in;
  anim.StartAnimation();
}

void TFrankJournalVignette::OnButtonPress(int32_t id) {
  // A reference into the save record: assigning it below is what stores the new page. It must keep
  // the old number until that page has been told to fade out. From page 2, the right button gives
  // 3, which is over kLastPage, and nothing happens.
  int32_t& page = m_saveState->m_pageNumber;
  const int32_t turned = id == 0 ? page - 1 : page + 1;
  // Nothing before the first page or after the last, not even a sound.
  if (turned < 0 || turned > kLastPage || page < 0 || page > kLastPage) return;
  m_page[static_cast<size_t>(page)]->FadeOut(true);
  m_page[static_cast<size_t>(turned)]->FadeIn(true);
  page = turned;
  if (page == 0) {
    Fade(*m_ComboAlphaAnim, true);
  } else {
    Fade(*m_ComboAlphaAnim, false);
    // Cut off as the fade starts, so a half-faded scrap cannot be taken. It comes after Fade so
    // that it has the last word even if stopping the animation runs OnComboAnimFinished with the
    // alpha still at 1.
    m_combo->m_IsExecutingMouseEvents = false;
  }
  Fade(*m_InkHintAlphaAnim, page == 1);
  PlaySoundEvent("SFX_JournalPageTurn");
}

// Runs when the scrap's fade stops, in either direction, so the alpha tells which end was reached:
// 1 means fully shown, anything less leaves the mouse off.
void TFrankJournalVignette::OnComboAnimFinished() {
  // A taken scrap stays out of reach whatever its fade does.
  if (m_combo->Transform()->m_Alpha == 1.0f && !m_saveState->m_comboTaken) m_combo->m_IsExecutingMouseEvents = true;
}

void TFrankJournalVignette::OnComboPress() {
  // With an item on the cursor the press only puts that item down; taking the scrap needs another
  // press with an empty cursor.
  if (!GetItemNameOnCursor().empty()) {
    PutdownTool();
    return;
  }
  AddItemToPlayerInventoryFromNode("TOOL_U1ComboPiece", m_combo, Width(m_combo) / 2.0f, Height(m_combo) / 2.0f);
  m_saveState->m_comboTaken = true;
  TakeCombo();
  SetTaskStepComplete("TASK_OPEN_CARGO_HOLD", "PICK_UP_COMBO_NOTE");
}

// Shared by a fresh pickup and by ApplySaveState, so it only hides the scrap and clears the
// sparkle. The inventory and task changes stay in OnComboPress and are not repeated when the
// journal is rebuilt.
void TFrankJournalVignette::TakeCombo() {
  m_combo->Transform()->SetVisible(false);
  m_combo->m_IsExecutingMouseEvents = false;
  m_saveState->m_ShowSparkle = false;
}

void TFrankJournalVignette::OnHintClick() {
  // The hint node takes the mouse on all pages, so its alpha is the gate: while it is faded out or
  // still fading, the click does nothing.
  if (m_InkHint->Transform()->m_Alpha == 1.0f) ShowTip("TIP_FrankJournalPhoenix");
}
