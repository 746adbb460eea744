/*
 * Moves dye between glass reservoirs through gates and empties it at the drains. A press on a
 * closed gate runs Flow, which has the two reservoirs Combine their colours and then calls Flow on
 * further open gates. When Combine reaches a drain it starts the gate's Drain, which empties the
 * joined reservoirs, and returns false to end that flow. Colour changes pass through SetColor,
 * which starts the fade, writes the record and asks the board for its win check. The searches
 * share the board's visited lists, so these must be cleared between searches. Reservoir animations
 * switch the board's gates off and on.
 */
#include "levels/dye_reservoirs.h"

#include <algorithm>

#include "core/cursor.h"
#include "core/world_inventory.h"
#include "scene/animation/appearance_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/glint_api.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "services/inventory.h"
#include "services/sound_manager.h"

namespace {

const std::string kPieces = "DATA\\ART\\Chapter3\\Beacon2\\Minigame\\Pieces\\";
const std::string kGates = "data\\ART\\Chapter3\\Beacon2\\Minigame\\";
const std::string kEarDrain = "data\\ART\\Chapter3\\Beacon2\\Minigame\\EarDrainFrames";
constexpr const char* kTask = "TASK_LIGHT_SECOND_BEACON";
constexpr const char* kDeveloperItem = "debug";
constexpr int32_t kPuzzleCursor = 13;
constexpr int32_t kHandCursor = 14;
constexpr float kFadeRate = 2.0f;  // alpha per second
// As long as a full fade: alpha 0 to 1 at 2 per second also takes 500 ms.
constexpr float kTintFadeMs = 500.0f;
constexpr int32_t kDrainFrames = 12;
// One run of the drain animation lasts 12 x 60 = 720 ms.
constexpr int32_t kDrainFrameMs = 60;
constexpr float kPixelAlphaThreshold = 1.0f / 255.0f;

using C = TColorType;

// Rows: current colour Red .. Empty; columns: incoming Red .. Orange.
constexpr C kMix[9][6] = {
    /* Red    */ {C::ERed, C::EOrange, C::EPurple, C::EGrey, C::EPurple, C::EOrange},
    /* Yellow */ {C::EOrange, C::EYellow, C::EGreen, C::EGreen, C::EGrey, C::EOrange},
    /* Blue   */ {C::EPurple, C::EGreen, C::EBlue, C::EGreen, C::EPurple, C::EGrey},
    /* Green  */ {C::EGrey, C::EGreen, C::EGreen, C::EGreen, C::EGrey, C::EGrey},
    /* Purple */ {C::EPurple, C::EGrey, C::EPurple, C::EGrey, C::EPurple, C::EGrey},
    /* Orange */ {C::EOrange, C::EOrange, C::EGrey, C::EGrey, C::EGrey, C::EOrange},
    /* Grey   */ {C::EGrey, C::EGrey, C::EGrey, C::EGrey, C::EGrey, C::EGrey},
    /* None   */ {C::ERed, C::EYellow, C::EBlue, C::EGreen, C::EPurple, C::EOrange},
    /* Empty  */ {C::ERed, C::EYellow, C::EBlue, C::EGreen, C::EPurple, C::EOrange},
};

struct TTint {
  float r, g, b;
};
// Indexed by TColorType in the row order of kMix, Red to None. EEmpty would be index 8, one past
// the end, which is how ColorTint comes to return false for it.
constexpr TTint kTints[8] = {{1, 0, 0},       {1, 1, 0},       {0, 0, 1},          {0, 0.55f, 0},
                             {0.55f, 0, 0.55f}, {1, 0.45f, 0}, {0.15f, 0.15f, 0.15f}, {0.5f, 0.5f, 0.5f}};

}  // namespace

bool ColorTint(TColorType color, float& red, float& green, float& blue) {
  const auto index = static_cast<size_t>(color);
  // On false the three outputs keep what the caller put in them.
  if (index >= std::size(kTints)) return false;
  red = kTints[index].r;
  green = kTints[index].g;
  blue = kTints[index].b;
  return true;
}

// The first six rows and columns are symmetric, so it does not matter which side flows into which:
// red with yellow and yellow with red both give orange. A mixture also absorbs its own parts, as
// orange with yellow stays orange. The None and Empty rows simply take the incoming colour.
TColorType MixColors(TColorType current, TColorType incoming) {
  if (incoming == C::EGrey) return C::EGrey;
  if (incoming == C::ENone) return C::ENone;
  const auto row = static_cast<size_t>(current);
  const auto column = static_cast<size_t>(incoming);
  // The table has no columns for grey, ENone and EEmpty. The first two are answered above, and
  // EEmpty ends here, leaving the current colour.
  if (row >= 9 || column >= 6) return current;
  return kMix[row][column];
}

// ---------------------------------------------------------------------------------------
// Board

bool TB2Board::HasVisited(const TB2Gate* gate) const {
  return std::find(m_Visited.begin(), m_Visited.end(), gate) != m_Visited.end();
}

bool TB2Board::HasDrainVisited(const TB2Gate* gate) const {
  return std::find(m_DrainVisited.begin(), m_DrainVisited.end(), gate) != m_DrainVisited.end();
}

void TB2Board::AddVisited(TB2Gate* gate) {
  if (!HasVisited(gate)) m_Visited.push_back(gate);
}

void TB2Board::AddDrainVisited(TB2Gate* gate) {
  if (!HasDrainVisited(gate)) m_DrainVisited.push_back(gate);
}

// ---------------------------------------------------------------------------------------
// Reservoir

TB2Reservoir::TB2Reservoir(int32_t id, TColorType winColor, TB2Board* board, float amplitude, int32_t grid)
    : TWarbleSceneNode("Reservoir" + std::to_string(id), kPieces + std::to_string(id) + ".png", grid, grid, amplitude,
                       amplitude),
      m_ID(id),
      m_WinColor(winColor),
      m_Vignette(board) {
  Transform()->m_Alpha = 0.0f;
  m_FadeIn = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, kFadeRate, true);
  m_FadeOut = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, kFadeRate, false);
  m_ColorAnim = std::make_unique<TColorFadeAnim>(this, kTintFadeMs, 1, 1, 1, 1, 1, 1);
  // The three animations share the same listeners: a start disables the gates and a stop enables
  // them, which keeps the player from opening a gate in the middle of a colour change.
  for (TBaseAnimation* anim : {static_cast<TBaseAnimation*>(m_FadeIn.get()), static_cast<TBaseAnimation*>(m_FadeOut.get()),
                               static_cast<TBaseAnimation*>(m_ColorAnim.get())}) {
    anim->AddOnStartAnimationListener([this] { OnStartAnim(); });
    anim->AddOnStopAnimationListener([this] { OnStopAnim(); });
  }
}

TB2Reservoir::~TB2Reservoir() {
  // Freed with the scene: the board's gates may be gone already, so no stop may reach it.
  for (TBaseAnimation* anim : {static_cast<TBaseAnimation*>(m_FadeIn.get()), static_cast<TBaseAnimation*>(m_FadeOut.get()),
                               static_cast<TBaseAnimation*>(m_ColorAnim.get())}) {
    anim->ClearOnStopAnimationListeners(true);
    anim->StopAnimation();
  }
}

// The order matters. SetColor ignores bases, so the grey ENone look has to be set before the flag
// goes up. After that, flows can read the base's colour but not change it.
void TB2Reservoir::SetBase(const std::string& itemName, TColorType color) {
  SetColor(C::ENone);
  m_IsBase = true;
  m_ToolID = itemName;
  m_BaseColor = color;
  AddBoundingVolume(new TPixelPerfectCollision(this, kPixelAlphaThreshold, ""), 0);
  m_IsExecutingMouseEvents = true;
  m_CursorID = kPuzzleCursor;
  SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnBaseClick(); });
}

// The animation plays once, without looping, and the end-of-frames listener hides it again. Both
// ears use the same frames; the right one is mirrored.
void TB2Reservoir::SetDrain(bool left) {
  m_IsDrain = true;
  m_DrainAnim = new TSceneNode("DrainAnim", kEarDrain, "EarDrain", kDrainFrames, "png", kDrainFrameMs, 1, 2, false, true);
  if (TVisual* visual = m_DrainAnim->GetCurrentVisual()) {
    visual->m_IsLoopingAnimation = false;
    visual->m_ResetAnimationOnEndFrame = false;
    visual->AddOnEndFrameListener([this] { OnDrainDone(); });
  }
  if (left) {
    m_DrainAnim->Transform()->m_Position = TVec3(171, 315, 0);
  } else {
    m_DrainAnim->Transform()->m_Position = TVec3(834, 316, 0);
    m_DrainAnim->Transform()->m_FlipX = true;
  }
  m_DrainAnim->Transform()->SetVisible(false);
  if (TBaseSceneNode* parent = m_Vignette->DrainParent()) {
    parent->AddChild(m_DrainAnim, true);
  } else {
    // With no parent to own the node it is freed here. The null pointer then tells SetDrainColor,
    // Combine and OnDrainDone to do without it.
    delete m_DrainAnim;
    m_DrainAnim = nullptr;
  }
}

// m_CurrentColor changes at once and the picture follows, so a flow or win check running in the
// same call already sees the new colour. In each branch the old animation is stopped before the
// new one starts; the other way round, the stop listener could enable the gates while the new fade
// runs.
void TB2Reservoir::SetColor(TColorType color) {
  if (m_IsBase || m_IsDrain || m_CurrentColor == color) return;
  m_CurrentColor = color;
  float r = 1, g = 1, b = 1;
  if (!ColorTint(color, r, g, b)) {
    // A fade-in still running would fight the fade-out.
    m_FadeIn->StopAnimation();
    m_FadeOut->StartAnimation();
  } else if (Transform()->m_Alpha == 0.0f || m_FadeOut->IsRunning()) {
    // Empty, or emptying: the colour shows as it fades (back) in.
    m_FadeOut->StopAnimation();
    m_ColorAnim->StopAnimation();
    Transform()->SetRGB(r, g, b);
    m_FadeIn->StartAnimation();
  } else {
    TTransform& t = *Transform();
    m_ColorAnim->StopAnimation();
    // Starts from the tint now on screen, not from the old colour's table entry, so a tint cut
    // short goes on without a jump.
    m_ColorAnim->m_StartColorR = t.Red();
    m_ColorAnim->m_StartColorG = t.Green();
    m_ColorAnim->m_StartColorB = t.Blue();
    m_ColorAnim->m_EndColorR = r;
    m_ColorAnim->m_EndColorG = g;
    m_ColorAnim->m_EndColorB = b;
    m_ColorAnim->StartAnimation();
  }
  // Recorded before the win check, so the check finds the record up to date.
  if (TSecondBeaconSaveState* record = m_Vignette->SaveState()) record->SetReservoirColor(m_ID, color);
  m_Vignette->CheckWinState();
}

// Leaves m_CurrentColor alone: a drain goes on counting as EEmpty for the searches, while its
// record entry holds the colour that last ran into it.
void TB2Reservoir::SetDrainColor(TColorType color) {
  if (m_DrainAnim != nullptr) {
    float r = 1, g = 1, b = 1;
    if (ColorTint(color, r, g, b)) {
      m_DrainAnim->Transform()->SetRGB(r, g, b);
    } else {
      m_DrainAnim->Transform()->SetVisible(false);
    }
  }
  if (TSecondBeaconSaveState* record = m_Vignette->SaveState()) record->SetReservoirColor(m_ID, color);
}

// ENone and grey overwrite whatever is here, and other colours go through the mixing table. The
// test for an equal colour must stay ahead of the one for EEmpty: a drain is itself EEmpty, so an
// empty flow matches it and goes on to the draining below, while a filled reservoir returns true
// unchanged.
bool TB2Reservoir::Combine(TColorType incoming, TB2Gate* gate) {
  if (incoming == C::ENone) {
    SetColor(C::ENone);
  } else if (incoming == C::EGrey) {
    SetColor(C::EGrey);
  } else if (incoming == m_CurrentColor) {
    // no change
  } else if (incoming == C::EEmpty) {
    return true;
  } else {
    const TColorType mixed = MixColors(m_CurrentColor, incoming);
    if (mixed != m_CurrentColor) SetColor(mixed);
  }
  if (!m_IsDrain) return true;
  // The drain animation takes its tint from the reservoir at the gate's other end. This has to
  // come before gate->Drain(), which empties that reservoir. An end whose neighbour is already
  // empty shows no animation.
  for (TB2Reservoir* end : {gate->Reservoir1(), gate->Reservoir2()}) {
    TB2Reservoir* other = end == gate->Reservoir1() ? gate->Reservoir2() : gate->Reservoir1();
    if (end == nullptr || other == nullptr || !end->IsDrain() || other->CurrentColor() == C::EEmpty) continue;
    if (TSceneNode* anim = end->DrainAnim()) {
      anim->Transform()->SetVisible(true);
      if (TVisual* visual = anim->GetCurrentVisual()) {
        visual->SetCurrentFrameIndex(0);
        visual->StartVisual();
      }
    }
    end->SetDrainColor(other->CurrentColor());
  }
  // Drain skips gates found in this list, so marks left from an earlier run would cut the new one
  // short.
  m_Vignette->DrainVisited().clear();
  gate->Drain();
  m_Vignette->DrainVisited().clear();
  return false;
}

// Walks open gates depth first and marks each before going on, so a ring of gates cannot loop
// forever. A reservoir that still holds colour blocks the path; a drain lets it through because
// its own colour stays EEmpty. The caller is responsible for clearing the visited list.
bool TB2Reservoir::IsConnectedDrain() {
  if (m_IsDrain) return true;
  bool found = false;
  for (TB2Gate* gate : m_Gates) {
    if (!gate->IsOpen() || m_Vignette->HasVisited(gate)) continue;
    m_Vignette->AddVisited(gate);
    for (TB2Reservoir* end : {gate->Reservoir1(), gate->Reservoir2()}) {
      if (end == nullptr || end->ID() == m_ID || end->CurrentColor() != C::EEmpty) continue;
      if (end->IsConnectedDrain()) found = true;
    }
  }
  return found;
}

// Three cases: the right tool fills the base, an empty cursor names the tool that is needed, and a
// wrong item brings a tip and is taken off the cursor.
void TB2Reservoir::OnBaseClick() {
  const std::string held = GetItemNameOnCursor();
  if (held == kDeveloperItem || (!held.empty() && held == m_ToolID)) {
    RemoveItemFromPlayerInventory(held);
    // A filled base takes no more clicks, so its powder cannot be placed twice.
    m_IsExecutingMouseEvents = false;
    // The flag is lowered for this one call because SetColor refuses bases, and raised again so
    // that later flows cannot alter the powder colour.
    m_IsBase = false;
    SetColor(m_BaseColor);
    m_IsBase = true;
    TSecondBeaconSaveState* record = m_Vignette->SaveState();
    // Both stay null for a base colour other than red, yellow or blue; the powder is then placed
    // without a task step or glint change.
    const char* step = nullptr;
    const char* glint = nullptr;
    if (m_BaseColor == C::ERed) {
      if (record != nullptr) record->m_RedPlaced = true;
      step = "PLACE_RED_DYE", glint = "RED";
    } else if (m_BaseColor == C::EYellow) {
      if (record != nullptr) record->m_YellowPlaced = true;
      step = "PLACE_YELLOW_DYE", glint = "YELLOW";
    } else if (m_BaseColor == C::EBlue) {
      if (record != nullptr) record->m_BluePlaced = true;
      step = "PLACE_BLUE_DYE", glint = "BLUE";
    }
    if (step != nullptr) {
      SetTaskStepComplete(kTask, step);
      RemoveGlintGroup(glint);
    }
    PlaySoundEvent("SFX_Powder");
    m_Vignette->EnableGates();
  } else if (held.empty()) {
    ShowTip("TIP_Need_" + m_ToolID);
  } else {
    ShowTip("TIP_Reservoir_WrongTool");
    if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->SetItemOnCursor(nullptr, true);
  }
}

void TB2Reservoir::OnDrainDone() {
  if (m_DrainAnim != nullptr) m_DrainAnim->Transform()->SetVisible(false);
}

void TB2Reservoir::OnStartAnim() {
  if (!m_Vignette->m_GatesDisabled) m_Vignette->DisableGates();
}

void TB2Reservoir::OnStopAnim() {
  if (m_Vignette->m_GatesDisabled) m_Vignette->EnableGates();
}

// ---------------------------------------------------------------------------------------
// Gate

TB2Gate::TB2Gate(int32_t id, int32_t firstReservoirID, int32_t secondReservoirID, TB2Board* board)
    : TBaseSceneNode(), m_ID(id), m_Vignette(board) {
  m_gateClosed = new TBaseSceneNode(TVec3(0, 0, 0), this);
  m_gateClosed->AddBoundingVolume(new TBoundingCircle(TVec3(0, 0, 0), 15.0f, "Gate"), 0);
  m_gateClosed->m_IsExecutingMouseEvents = true;
  m_gateClosed->m_CursorID = kHandCursor;
  m_gateClosed->SetOnMouseLeftButtonPressCallBackFunction([this] { OnGateClosedPress(); });

  m_gateOpen = new TSceneNode("GateOpen" + std::to_string(id), kGates + std::to_string(id) + ".png", false, true);
  m_gateOpen->SetAnchorToImageCenter();
  m_gateOpen->AddFrameBoundingFrame(0, false);
  m_gateOpen->m_IsExecutingMouseEvents = true;
  m_gateOpen->m_CursorID = kHandCursor;
  m_gateOpen->SetOnMouseLeftButtonPressCallBackFunction([this] { OnGateOpenPress(); });
  AddChild(m_gateOpen, true);

  // Starts closed, so that exactly one of the two parts is visible from the beginning.
  CloseGate();
  // The reservoirs must be on the board, with SetBase and SetDrain already called, because the two
  // gate flags are worked out here once. The gate does not enter itself in their Gates() lists,
  // which Flow, Drain and the drain search walk.
  m_Reservoir1 = board->GetReservoirByID(firstReservoirID);
  m_Reservoir2 = board->GetReservoirByID(secondReservoirID);
  for (TB2Reservoir* end : {m_Reservoir1, m_Reservoir2}) {
    if (end == nullptr) continue;
    m_IsSourceGate = m_IsSourceGate || end->IsBase();
    m_IsDrainGate = m_IsDrainGate || end->IsDrain();
  }
}

void TB2Gate::OpenGate() {
  m_gateOpen->Transform()->SetVisible(true);
  m_gateClosed->Transform()->SetVisible(false);
}

void TB2Gate::CloseGate() {
  m_gateOpen->Transform()->SetVisible(false);
  m_gateClosed->Transform()->SetVisible(true);
}

// The open picture's visibility is the gate's state; there is no separate flag. Hiding or showing
// that picture for any other reason would also change where dye can flow.
bool TB2Gate::IsOpen() const { return m_gateOpen->Transform()->Visible(); }

// A gate not yet walked is always worth a pass. One already walked gets another when a later mix
// has left its two ends different. Gates at a base or drain are excluded from that: those ends
// ignore SetColor, so the difference could last and the gate would keep asking for another pass.
bool TB2Gate::ShouldCheck() const {
  if (!m_Vignette->HasVisited(this)) return true;
  if (m_Reservoir1 == nullptr || m_Reservoir2 == nullptr) return false;
  return m_Reservoir1->CurrentColor() != m_Reservoir2->CurrentColor() && !m_Reservoir1->IsBase() &&
         !m_Reservoir1->IsDrain() && !m_Reservoir2->IsBase() && !m_Reservoir2->IsDrain();
}

// The first end takes the second's colour, then the second takes the result. With red and yellow
// the first turns orange, and yellow with orange also gives orange, so both match. With red and
// empty the first stays red and the second fills. A false from Combine means a drain has emptied
// the reservoirs, so nothing is passed on.
void TB2Gate::Flow() {
  TB2Reservoir* a = m_Reservoir1;
  TB2Reservoir* b = m_Reservoir2;
  if (a == nullptr || b == nullptr) return;
  if (!a->Combine(b->CurrentColor(), this)) return;
  if (!b->Combine(a->CurrentColor(), this)) return;
  for (TB2Reservoir* end : {a, b}) {
    // A copy: a flow further on never changes a gate list, but the loop must not care.
    const std::vector<TB2Gate*> gates = end->Gates();
    for (TB2Gate* gate : gates) {
      // Marked before another gate flows, so a ring that leads back here finds this gate in the
      // list.
      m_Vignette->AddVisited(this);
      if (gate->ID() != m_ID && gate->IsOpen() && gate->ShouldCheck()) gate->Flow();
    }
  }
}

// EEmpty leaves an ordinary reservoir's colour as it is, and the loop then lets its other open
// gates flow again. If the reservoir is a drain, Combine drains through this gate and the call
// ends there.
void TB2Gate::FlowEmpty(TB2Reservoir* reservoir) {
  if (reservoir == nullptr) return;
  if (!reservoir->Combine(TColorType::EEmpty, this)) return;
  if (!reservoir->Combine(TColorType::EEmpty, this)) return;
  const std::vector<TB2Gate*> gates = reservoir->Gates();
  for (TB2Gate* gate : gates) {
    m_Vignette->AddVisited(this);
    if (gate->ID() != m_ID && gate->IsOpen() && gate->ShouldCheck()) gate->Flow();
  }
}

// A gate at a drain shuts itself, so the player has to open it for each draining. Marking comes
// before the recursion, which keeps rings of open gates from running endlessly. Bases ignore the
// EEmpty and keep their powder colour.
void TB2Gate::Drain() {
  if (m_IsDrainGate) CloseGate();
  m_Vignette->AddDrainVisited(this);
  if (m_Reservoir1 != nullptr) m_Reservoir1->SetColor(TColorType::EEmpty);
  if (m_Reservoir2 != nullptr) m_Reservoir2->SetColor(TColorType::EEmpty);
  for (TB2Reservoir* end : {m_Reservoir1, m_Reservoir2}) {
    if (end == nullptr) continue;
    const std::vector<TB2Gate*> gates = end->Gates();
    for (TB2Gate* gate : gates)
      if (gate->IsOpen() && !m_Vignette->HasDrainVisited(gate)) gate->Drain();
  }
}

void TB2Gate::OnGateClosedPress() {
  if (m_Reservoir1 == nullptr || m_Reservoir2 == nullptr) return;
  // Taken before the flow, because afterwards the ends may match and the fill sound could not tell
  // whether anything had moved.
  const TColorType c1 = m_Reservoir1->CurrentColor();
  const TColorType c2 = m_Reservoir2->CurrentColor();
  m_Vignette->Visited().clear();
  // Opened before Flow, since gates further along test IsOpen on this one too.
  OpenGate();
  Flow();
  m_Vignette->Visited().clear();
  // Shut once the flow has returned, so a base gives one portion for each press.
  if (m_IsSourceGate) {
    CloseGate();
    PlaySoundEvent("SFX_CloseGate");
  } else {
    PlaySoundEvent("SFX_OpenGate");
  }
  if (m_Reservoir1->IsConnectedDrain() || m_Reservoir2->IsConnectedDrain()) {
    PlaySoundEvent("SFX_Drain");
  } else if (m_Reservoir1->CurrentColor() != TColorType::EEmpty && c1 != c2) {
    PlaySoundEvent("SFX_Fill");
  }
}

// The gate closes first, so the drain searches cannot pass through it. A side that still reaches a
// drain then starts FlowEmpty on the opposite side.
void TB2Gate::OnGateOpenPress() {
  PlaySoundEvent("SFX_CloseGate");
  CloseGate();
  if (m_Reservoir1 != nullptr && m_Reservoir1->IsConnectedDrain()) {
    // The search has just marked gates in the same list, and ShouldCheck would take them for gates
    // already flowed through.
    m_Vignette->Visited().clear();
    FlowEmpty(m_Reservoir2);
  }
  if (m_Reservoir2 != nullptr && m_Reservoir2->IsConnectedDrain()) {
    m_Vignette->Visited().clear();
    FlowEmpty(m_Reservoir1);
  }
}

// Both parts are set whichever is showing, so the setting still holds after the gate opens or
// closes.
void TB2Gate::SetTakesMouse(bool value) {
  m_IsExecutingMouseEvents = value;
  m_gateClosed->m_IsExecutingMouseEvents = value;
  m_gateOpen->m_IsExecutingMouseEvents = value;
}
