/*
 * Runs an item-placing close-up from one table row per colour, so the statues share the handlers
 * and differ in data and in whether there is a tool. The constructor places the background, builds
 * the nodes, then the fades that point at them, and last applies the saved flags. From there the
 * mouse callbacks carry the play: the clef's release starts the glow, the glow's end opens the
 * hand, and taking the tool, or the opening itself when there is none, wakes the plane spot.
 * Handlers write progress through pointers into the save record, and ApplySaveState rebuilds the
 * scene from them.
 */
#include "vignettes/child_statues.h"

#include <string>

#include "core/cursor.h"
#include "core/world_inventory.h"
#include "levels/inventory_item_scene_node.h"
#include "platform/logger.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/item_state_api.h"
#include "script/api/level_api.h"
#include "script/api/script_variables_api.h"
#include "services/glints.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/vignette_manager.h"

struct TPoint2 {
  float x, y;
};

// What tells one statue from another.
struct TChildStatueColour {
  int32_t kind;
  std::string colour;  // "Blue": the items', values' and tips' names
  std::string lower;   // "blue": the scene items' names
  // Where the middle of the background goes. The points after it are relative to the background's
  // top-left corner, because their nodes hang under it.
  TPoint2 centre;
  TPoint2 noteSpot, note, noteGlow, hand;
  // Goes with handFadesReversed: 0 when the opening fade raises the alpha, 1 when it lowers it.
  float handStartAlpha;
  bool handFadesReversed;  // the closed hand shown from the start fades out as the hand opens
  std::string toolImage, toolItem;  // empty: no tool in the hand
  TPoint2 tool, planeSpot, plane, emitter;
  std::string emitterName;
  std::string task, clefStep, toolStep, planeStep;
  std::string handImage;
};

namespace {

const char* const kFolder = "data\\ART\\Chapter3\\Violin_Door\\vignette\\";
const char* const kDebugItem = "debug";
constexpr int32_t kPuzzleCursor = 13;
constexpr float kNoteSpotRadius = 30.0f;
constexpr float kPlaneSpotRadius = 40.0f;

// Rows are filled by position, so a field added in the middle of the struct needs a value at the
// same place in each row. A row without a tool leaves toolImage, toolItem and toolStep empty
// together.
const TChildStatueColour kColours[] = {
    {EBlueChild, "Blue", "blue", {300, 500}, {294, 216}, {288, 192}, {218, 142}, {32, 84}, 0.0f, false,
     "blue_timpani.png", "TOOL_StoneTimpani", {80, 121}, {80, 120}, {-18, 74}, {82, 122}, "BLUE HAND POOF",
     "TASK_COMPLETE_BLUE_STATUE", "PLACE_BLUE_CLEF", "PICK_UP_TIMPANI", "PLACE_BLUE_PLANE", "blue_hand_close.png"},
    {EOrangeChild, "Orange", "orange", {350, 400}, {240, 210}, {228, 187}, {158, 120}, {61, 5}, 0.0f, false, "", "",
     {0, 0}, {110, 45}, {33, 12}, {107, 40}, "ORANGE HAND POOF", "TASK_OPEN_VIOLIN_DOOR", "PLACE_ORANGE_CLEF", "",
     "PLACE_ORANGE_PLANE", "orange_hand_open.png"},
    {EGreenChild, "Green", "green", {750, 500}, {260, 195}, {254, 171}, {213, 130}, {344, 15}, 1.0f, true,
     "gravekeeper.png", "TOOL_UndertakerScrap", {400, 52}, {385, 48}, {344, 24}, {389, 41}, "Greem HAND POOF",
     "TASK_COMPLETE_GREEN_STATUE", "PLACE_GREEN_CLEF", "PICK_UP_UNDERTAKER_PIECE", "PLACE_GREEN_PLANE",
     "green_hand_close.png"},
    {ERedChild, "Red", "red", {650, 400}, {280, 222}, {267, 200}, {218, 133}, {392, 92}, 0.0f, false,
     "red_billboard.png", "TOOL_BillboardPiece", {429, 138}, {429, 115}, {384, 87}, {428, 121}, "reed HAND POOF",
     "TASK_COMPLETE_RED_STATUE", "PLACE_RED_CLEF", "PICK_UP_BILLBOARD_PIECE", "PLACE_RED_PLANE", "red_hand_open.png"},
};

// A kind that is not in the table gets the first row, blue. The reference points into the static
// table, which is why a statue can keep it as m_Colour for its whole life.
const TChildStatueColour& ColourOf(int32_t kind) {
  for (const TChildStatueColour& colour : kColours)
    if (colour.kind == kind) return colour;
  return kColours[0];
}

std::string Path(const std::string& file) { return kFolder + file; }
std::string Clef(const TChildStatueColour& c) { return "TOOL_" + c.colour + "Clef"; }
std::string Plane(const TChildStatueColour& c) { return "TOOL_" + c.colour + "Plane"; }

float Width(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualWidth()); }
float Height(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualHeight()); }

// Built before the statue itself, since the base class needs the picture's corner and size for its
// rectangle. A 400 by 300 picture centred on (300, 500) gets its corner at (100, 350). A picture
// without a size is only logged, and construction goes on.
TSceneNode* NewStatueBackground(const TChildStatueColour& colour) {
  const std::string path = Path(colour.lower + "_bkg.png");
  TSceneNode* node = NewPicture("BG", path, nullptr, 0.0f, 0.0f);
  if (Width(node) <= 0.0f || Height(node) <= 0.0f)
    LogError("Close-up " + TVignetteManager::ConvertVignetteTypeToString(colour.kind) + ": its background " + path +
             " could not be read");
  node->Transform()->m_Position.SetVec(colour.centre.x - Width(node) / 2.0f, colour.centre.y - Height(node) / 2.0f,
                                       0.0f);
  return node;
}

// An invisible round spot that takes a held item on a release.
TBaseSceneNode* NewSpot(const std::string& name, TBaseSceneNode* parent, TPoint2 at, float radius) {
  auto* spot = new TBaseSceneNode();
  spot->SetName(name);
  spot->Transform()->m_Position.SetVec(at.x, at.y, 0.0f);
  auto* circle = new TBoundingCircle(TVec3(0, 0, 0), radius, "");
  // The circle is still ours when the node does not accept it, so it is freed here.
  if (!spot->AddBoundingVolume(circle, 0)) delete circle;
  spot->m_CursorID = kPuzzleCursor;
  parent->AddChild(spot, true);
  return spot;
}

// Stops the spot from answering, so a step that is done cannot take a second item.
void SpotDone(TBaseSceneNode* spot) {
  spot->m_IsExecutingMouseEvents = false;
  spot->Transform()->SetVisible(false);
}

// The held item's answer at a spot: true for the item or "debug"; otherwise the tip (and a
// held item of another name goes back to the toolbar).
bool TakesItem(const std::string& item, const std::string& tip) {
  const std::string held = GetItemNameOnCursor();
  if (held == item || held == kDebugItem) return true;
  if (held.empty()) {
    ShowTip(tip);
  } else {
    // With the tip "TIP_NeedBlueClef", a wrong item shows "TIP_NeedBlueClef_WrongItem", so both
    // names must exist as tips.
    ShowTip(tip + "_WrongItem");
    PutdownTool();
  }
  return false;
}

}  // namespace

TChildStatueVignette::TChildStatueVignette(int32_t kind, TVignetteBaseSaveState* saveState, bool* clefPlaced,
                                           bool* toolTaken, bool* planePlaced)
    : TChildStatueVignette(ColourOf(kind), saveState, clefPlaced, toolTaken, planePlaced,
                           NewStatueBackground(ColourOf(kind))) {}

TChildStatueVignette::TChildStatueVignette(const TChildStatueColour& colour, TVignetteBaseSaveState* saveState,
                                           bool* clefPlaced, bool* toolTaken, bool* planePlaced,
                                           TSceneNode* background)
    : TRectangleVignette(colour.kind, background->Transform()->m_Position.m_X, background->Transform()->m_Position.m_Y,
                         background->Transform()->m_Position.m_X + Width(background),
                         background->Transform()->m_Position.m_Y + Height(background)),
      m_Background(background),
      m_SaveState(saveState),
      m_Colour(colour),
      m_ClefPlaced(clefPlaced),
      m_ToolTaken(toolTaken),
      m_PlanePlaced(planePlaced) {
  // The order matters: the fades take the node pointers that CreateObjects sets, and
  // ApplySaveState changes those nodes and may start a fade.
  m_root = NewCloseUpRoot(m_VignetteRoot, m_Background);
  CreateObjects();
  CreateAnimation();
  ApplySaveState();
}

// Has to be defined in this file: the header only forward-declares TAlphaAnim, and the unique_ptr
// members need the full type to delete it.
TChildStatueVignette::~TChildStatueVignette() {
  // A glow still running must not open the hand while the statue goes.
  if (m_NoteGlowFadeIn) m_NoteGlowFadeIn->ClearOnStopAnimationListeners(true);
  // The glow goes first because its listener, OnNoteFadeIn, uses the hand and tool fades released
  // after it.
  m_NoteGlowFadeIn.reset();
  m_HandOpenFadeIn.reset();
  m_ToolFadeIn.reset();
  m_HandOpenFadeOut.reset();
}

bool TChildStatueVignette::Update(float frameTime) { return TRectangleVignette::Update(frameTime); }

void TChildStatueVignette::OnVignetteOpened() { TRectangleVignette::OnVignetteOpened(); }

void TChildStatueVignette::CreateObjects() {
  const TChildStatueColour& c = m_Colour;
  m_NoteSpot = NewSpot("NoteSpot", m_Background, c.noteSpot, kNoteSpotRadius);
  m_NoteSpot->m_IsExecutingMouseEvents = true;
  m_NoteSpot->SetOnMouseLeftButtonReleaseCallBackFunction([this](TObject*) { OnNoteSpotClick(); });

  m_Note = NewPicture("Note", Path(c.lower + "_note.png"), m_Background, c.note.x, c.note.y);
  m_Note->Transform()->SetVisible(false);
  m_NoteGlow = NewPicture("NoteGlow", Path(c.lower + "_note_add.png"), m_Background, c.noteGlow.x, c.noteGlow.y, 0.0f);
  m_HandOpen = NewPicture("HandOpen", Path(c.handImage), m_Background, c.hand.x, c.hand.y, c.handStartAlpha);

  if (!c.toolItem.empty()) {
    m_Tool = new TInventoryItemSceneNode(c.toolItem, "Tool", Path(c.toolImage), true);
    m_Tool->SetName("Tool");
    m_Tool->Transform()->m_Position.SetVec(c.tool.x, c.tool.y, 0.0f);
    // The tool is in place from the start but unseen and deaf to the mouse; OnNoteFadeIn or a
    // saved clef turns both round.
    m_Tool->Transform()->m_Alpha = 0.0f;
    m_Tool->m_IsExecutingMouseEvents = false;
    m_Tool->SetOnMouseLeftButtonPressCallBackFunction([this](TObject*) { OnToolClick(); });
    m_Background->AddChild(m_Tool, true);
  }

  m_PlaneSpot = NewSpot("PlaneSpot", m_Background, c.planeSpot, kPlaneSpotRadius);
  // Kept closed so that the plane cannot go in before the tool is taken or, without a tool, before
  // the hand opens.
  m_PlaneSpot->m_IsExecutingMouseEvents = false;
  m_PlaneSpot->SetOnMouseLeftButtonReleaseCallBackFunction([this](TObject*) { OnPlaneSpotClick(); });

  m_Plane = NewPicture("Plane", Path(c.lower + "_plane.png"), m_Background, c.plane.x, c.plane.y, 0.0f);

  m_emitterHand = new TBaseSceneNode();
  m_emitterHand->SetName("EmitterHand");
  m_emitterHand->Transform()->m_Position.SetVec(c.emitter.x, c.emitter.y, 0.0f);
  m_emitterHand->AddParticleEmitter("Violin_handopen", c.emitterName, nullptr, true, false, false);
  m_Background->AddChild(m_emitterHand, true);
}

void TChildStatueVignette::CreateAnimation() {
  // The last argument picks the direction: true raises the alpha from 0 to 1, false lowers it. A
  // normal hand opens with true and closes with false. A reversed one starts at 1, opens by
  // falling to 0 and closes by rising to 1 again, so the two hand fades must always get opposite
  // values.
  const bool reversed = m_Colour.handFadesReversed;
  m_NoteGlowFadeIn = std::make_unique<TAlphaAnim>(m_NoteGlow, -1.0f, 0.0f, 2.0f, false);
  m_NoteGlowFadeIn->AddOnStopAnimationListener([this] { OnNoteFadeIn(); });
  m_HandOpenFadeIn = std::make_unique<TAlphaAnim>(m_HandOpen, 0.0f, 1.0f, 2.0f, !reversed);
  if (m_Tool != nullptr) m_ToolFadeIn = std::make_unique<TAlphaAnim>(m_Tool, 0.0f, 1.0f, 2.0f, true);
  m_HandOpenFadeOut = std::make_unique<TAlphaAnim>(m_HandOpen, 0.0f, 1.0f, 2.0f, reversed);
}

void TChildStatueVignette::AddPlaneGlint(bool loadNow) {
  m_glintManager->AddVignetteGlint(Plane(m_Colour), m_PlaneSpot, std::make_unique<TVec3>(0.0f, 0.0f, 0.0f), loadNow,
                                   nullptr);
}

void TChildStatueVignette::ApplySaveState() {
  // What shows only: no sound, no task step, no puff, no script value.
  if (*m_ClefPlaced) {
    SpotDone(m_NoteSpot);
    m_Note->Transform()->SetVisible(true);
    m_NoteGlow->Transform()->m_Alpha = -1.0f;
    // The alpha at which the opening fade would have ended, so the closing fade can start from it.
    m_HandOpen->Transform()->m_Alpha = m_Colour.handFadesReversed ? 0.0f : 1.0f;
    if (m_Tool != nullptr) {
      m_Tool->Transform()->m_Alpha = 1.0f;
      m_Tool->m_IsExecutingMouseEvents = true;
    } else {
      m_PlaneSpot->m_IsExecutingMouseEvents = true;
    }
  } else {
    m_glintManager->AddVignetteGlint(Clef(m_Colour), m_NoteSpot, std::make_unique<TVec3>(0.0f, 0.0f, 0.0f), false,
                                     nullptr);
  }
  // Comes after the clef's block, which has just shown the tool and made it clickable; this undoes
  // that for a tool already taken.
  if (m_ToolTaken != nullptr && *m_ToolTaken) {
    m_Tool->m_IsExecutingMouseEvents = false;
    m_Tool->Transform()->SetVisible(false);
    m_PlaneSpot->m_IsExecutingMouseEvents = true;
  }
  // Must follow the blocks above, since either of them may have opened the plane spot that is
  // closed for good here. The hand was set open there, and the fade closes it again.
  if (*m_PlanePlaced) {
    SpotDone(m_PlaneSpot);
    m_Plane->Transform()->m_Alpha = 1.0f;
    m_HandOpenFadeOut->StartAnimation();
  }
  // The glint marks the next thing to do. With a tool the plane waits for the tool: clef placed
  // but tool not taken gives false. Without one, the placed clef is enough.
  const bool planeNext = m_ToolTaken != nullptr ? *m_ToolTaken : *m_ClefPlaced;
  if (!*m_PlanePlaced && planeNext) AddPlaneGlint(false);
}

void TChildStatueVignette::OnNoteSpotClick() {
  const TChildStatueColour& c = m_Colour;
  if (!TakesItem(Clef(c), "TIP_Need" + c.colour + "Clef")) return;
  // Removes what is really on the cursor, not the clef by name, because TakesItem also accepts
  // "debug".
  RemoveItemFromPlayerInventory(GetItemNameOnCursor());
  SpotDone(m_NoteSpot);
  m_Note->Transform()->SetVisible(true);
  // The rest of the opening hangs on this fade: when it stops, its listener calls OnNoteFadeIn.
  // The flag is written without waiting for that, so a statue rebuilt in between shows the hand
  // already open.
  m_NoteGlowFadeIn->StartAnimation();
  *m_ClefPlaced = true;
  SetGlobalFriendlyValue("G_" + c.colour + "ClefPlaced", 1.0f);
  SetItemActiveVisible("Note2_" + c.lower + "_add", true);
  SetTaskStepComplete(c.task, c.clefStep);
  if (m_Tool != nullptr) {
    m_glintManager->RemoveGlintGroup(Clef(c));
  } else {
    // Nothing to take: the plane is next.
    AddPlaneGlint(true);
  }
  PlaySoundEvent("SFX_PlaceClef");
}

void TChildStatueVignette::OnNoteFadeIn() {
  m_HandOpenFadeIn->StartAnimation();
  if (m_Tool != nullptr) {
    // The tool can be clicked as soon as its fade begins, not when it ends.
    m_Tool->m_IsExecutingMouseEvents = true;
    m_ToolFadeIn->StartAnimation();
  } else {
    m_PlaneSpot->m_IsExecutingMouseEvents = true;
  }
  SetGlobalFriendlyValue("G_" + m_Colour.colour + "HandOpened", 1.0f);
  m_emitterHand->StartParticleEmitterGroup();
}

// The only way to the plane spot during play for a statue with a tool. The flag set here is what
// ApplySaveState later reads to hide the tool and open the spot.
void TChildStatueVignette::OnToolClick() {
  m_PlaneSpot->m_IsExecutingMouseEvents = true;
  if (m_ToolTaken != nullptr) *m_ToolTaken = true;
  SetTaskStepComplete(m_Colour.task, m_Colour.toolStep);
  AddPlaneGlint(true);
}

void TChildStatueVignette::OnPlaneSpotClick() {
  const TChildStatueColour& c = m_Colour;
  if (!TakesItem(Plane(c), "TIP_Need" + c.colour + "Plane")) return;
  RemoveItemFromPlayerInventory(GetItemNameOnCursor());
  SpotDone(m_PlaneSpot);
  m_Plane->Transform()->m_Alpha = 1.0f;
  m_HandOpenFadeOut->StartAnimation();
  *m_PlanePlaced = true;
  SetGlobalFriendlyValue("G_" + c.colour + "PlanePlaced", 1.0f);
  // The hand counts as open for the scripts only from the end of the glow until the plane is
  // placed, so the value set in OnNoteFadeIn is taken back here.
  SetGlobalFriendlyValue("G_" + c.colour + "HandOpened", 0.0f);
  SetItemActiveVisible("Note_" + c.lower + "_add", true);
  SetTaskStepComplete(c.task, c.planeStep);
  m_glintManager->RemoveGlintGroup(Plane(c));
  m_SaveState->SetCompleted(true);
  PlaySoundEvent("SFX_PlaceAirplane");
}
