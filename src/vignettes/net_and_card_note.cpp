/*
 * Builds two close-ups around a single item and records when that item is taken. In both, the
 * public constructor first loads the background and passes it to a private one, because the base
 * class needs the picture or its size for its frame. The private constructor then settles which
 * record to use, hangs the nodes into the tree and connects the item's press callback. That
 * callback reports the task step and marks the record completed. The net also restores its taken
 * state when built, which the note has no need for.
 */
#include "vignettes/net_and_card_note.h"

#include <string>

#include "levels/inventory_item_scene_node.h"
#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/text/font_bank.h"
#include "platform/vectors.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/transform.h"
#include "script/api/level_api.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/vignette_manager.h"

namespace {

// One step of an 8-bit alpha channel, so that even faint pixels count as part of the picture.
constexpr float kPixelAlphaThreshold = 1.0f / 255.0f;

float Width(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualWidth()); }
float Height(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualHeight()); }

// The node takes the volume over when it accepts it; a refused one still belongs to this function
// and is deleted.
void AddPixelHit(TSceneNode* node) {
  auto* volume = new TPixelPerfectCollision(node, kPixelAlphaThreshold, "");
  if (!node->AddBoundingVolume(volume, 0)) delete volume;
}

// Only logs: the close-up is still built around a picture without size. For the net that means a
// circle of radius 0.
void ReportMissing(int32_t kind, const std::string& path, const TSceneNode* node) {
  if (Width(node) <= 0.0f || Height(node) <= 0.0f)
    LogError("Close-up " + TVignetteManager::ConvertVignetteTypeToString(kind) + ": its background " + path +
             " could not be read");
}

// ---- the card note ----
const char* const kNotePath = "data\\ART\\Chapter1\\Pirate_Card\\Vignette\\Note\\Bkg.png";

TSceneNode* NewNote() {
  TSceneNode* node = NewPicture("Background", kNotePath, nullptr, 0.0f, 0.0f);
  ReportMissing(EPirateCardNote, kNotePath, node);
  // The hit volume is added before the note reaches TCustomCollisionVignette, which uses this node
  // as the frame's shape.
  AddPixelHit(node);
  return node;
}

// ---- the net ----
const char* const kNetBackground = "data\\ART\\Chapter2\\Library_Main_Floor\\vignette\\net\\BKG.png";
constexpr float kNetCentreX = 300.0f, kNetCentreY = 420.0f;

TSceneNode* NewNetBackground() {
  TSceneNode* node = NewPicture("bg", kNetBackground, nullptr, 0.0f, 0.0f);
  ReportMissing(ELNet, kNetBackground, node);
  // Puts the middle of the picture on the centre of the circular frame. A picture 400 wide starts
  // at x 100, and the radius of 200 then reaches exactly to its left and right edges.
  node->Transform()->m_Position.SetVec(kNetCentreX - Width(node) / 2.0f, kNetCentreY - Height(node) / 2.0f, 0.0f);
  return node;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The pirate card note

TPirateCardNoteVignette::TPirateCardNoteVignette(TPirateCardNoteVignetteSaveState* saveState)
    : TPirateCardNoteVignette(saveState, NewNote()) {}

TPirateCardNoteVignette::TPirateCardNoteVignette(TPirateCardNoteVignetteSaveState* saveState, TSceneNode* note)
    : TCustomCollisionVignette(note, EPirateCardNote), m_SaveState(saveState), m_Note(note) {
  m_SaveState = RecordOrOwn(m_SaveState, m_ownRecord);
  m_Root = NewCloseUpRoot(m_VignetteRoot, m_Note);
  // Moves the root rather than the note. The text and the tear are children of the root too, so
  // their positions count from this point and the parts stay together.
  m_Root->Transform()->m_Position.SetVec(492.0f, 112.0f, 0.0f);

  // Without the font the note opens with no text: the error is logged and m_Text stays null, which
  // later code has to allow for.
  if (TFont* font = getFont("FrankJournal")) {
    m_Text = new TTextSceneNode(GetLabel("PIRATE_CARD_NOTE", "Shipwreck.txt"), font, 318.0f, TLeftJustify,
                                TVeritcleTopJustify, 1.0f, true, false);
    m_Text->SetName("PIRATE_CARD_NOTE");
    m_Text->Transform()->m_Position.SetVec(89.0f, 55.0f, 0.0f);
    m_Text->Transform()->SetRotation(9.8f);
    m_Root->AddChild(m_Text, true);
  } else {
    LogError("Close-up EPirateCardNote: no font FrankJournal for its text PIRATE_CARD_NOTE");
  }

  m_Tear = new TInventoryItemSceneNode("TOOL_SCrystalTear", "Tear",
                                       "data\\ART\\Chapter1\\Pirate_Card\\Vignette\\Note\\TOOL_Crystal_tear.png", true);
  m_Tear->Transform()->m_Position.SetVec(326.0f, 368.0f, 0.0f);
  m_Tear->SetOnMouseLeftButtonPressCallBackFunction([this] { OnTearPressed(); });
  m_Root->AddChild(m_Tear, true);
}

TPirateCardNoteVignette::~TPirateCardNoteVignette() = default;

// The base class opens first. The flag limits the caching to one run however often the note is
// opened, and the null test covers the missing font.
void TPirateCardNoteVignette::OnVignetteOpened() {
  TCustomCollisionVignette::OnVignetteOpened();
  if (m_TextCached || m_Text == nullptr) return;
  m_TextCached = true;
  m_Text->SetUseRenderToTexture(true, true);
}

void TPirateCardNoteVignette::OnTearPressed() {
  SetTaskStepComplete("TASK_GET_LION_TEARS", "PICK_UP_TEAR_IN_NOTE");
  m_SaveState->m_TearTaken = true;
  // Nothing to restore: a completed note is not built again.
  m_SaveState->SetCompleted(true);
}

// ---------------------------------------------------------------------------------------
// The net

TLNetVignette::TLNetVignette(TLNetSaveState* saveState) : TLNetVignette(saveState, NewNetBackground()) {}

// The radius is half the background's width, so the picture must be loaded before this base class
// is built.
TLNetVignette::TLNetVignette(TLNetSaveState* saveState, TSceneNode* background)
    : TCircleVignette(ELNet, kNetCentreX, kNetCentreY, Width(background) / 2.0f),
      m_background(background),
      m_saveState(saveState) {
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  m_root = NewCloseUpRoot(m_VignetteRoot, m_background);
  CreateObjects();
  ApplySaveState();
}

TLNetVignette::~TLNetVignette() = default;

void TLNetVignette::CreateObjects() {
  m_Net = new TInventoryItemSceneNode("TOOL_HoopNetStick", "Net",
                                      "data\\ART\\Chapter2\\Library_Main_Floor\\vignette\\net\\Net.png", false);
  // Presses count on the drawn parts of the net, not on the whole rectangle of its picture.
  AddPixelHit(m_Net);
  m_Net->SetOnMouseLeftButtonPressCallBackFunction([this] { OnNetClick(); });
  m_Net->Transform()->m_Position.SetVec(258.0f, 126.0f, 0.0f);
  m_background->AddChild(m_Net, true);
}

// CreateObjects makes the net each time, so one that was already taken is hidden and cut off from
// the mouse here; otherwise it could be picked up twice.
void TLNetVignette::ApplySaveState() {
  if (!m_saveState->m_NetTaken) return;
  m_Net->Transform()->SetVisible(false);
  m_Net->m_IsExecutingMouseEvents = false;
}

void TLNetVignette::OnNetClick() {
  // Must be set before CheckComplete, which does nothing while the flag is false.
  m_saveState->m_NetTaken = true;
  SetTaskStepComplete("TASK_SOLVE_EYE_PUZZLE", "PICK_UP_NET");
  CheckComplete();
}

// Turns the sparkle flag off together with completing, and leaves the record untouched as long as
// the net is there.
void TLNetVignette::CheckComplete() {
  if (!m_saveState->m_NetTaken) return;
  m_saveState->m_ShowSparkle = false;
  m_saveState->SetCompleted(true);
}
