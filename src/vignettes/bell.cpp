/*
 * Runs a close-up in which a press with the right item starts a timed chain that lights three
 * flames for the player to take. OnHotSpotPress places the phoenix, its glow path ends in
 * OnPhoenixFadeIn, and from there the end of one flame's glow path starts the next through
 * OnFlameFadeIn. The save record is the shared state: presses write to it, ApplySaveState rebuilds
 * the picture from it without animation, and Update reads it to decide when to close.
 */
#include "vignettes/bell.h"

#include <string>

#include "core/cursor.h"
#include "core/game_engine.h"
#include "core/world_inventory.h"
#include "platform/logger.h"
#include "platform/vectors.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/vignette_manager.h"

namespace {

const char* const kFolder = "DATA\\ART\\Chapter1\\Bell\\Vignette\\";
const char* const kDial = "TOOL_U1PhoenixDial";
const char* const kDebugItem = "debug";
constexpr float kCentreX = 689.0f, kCentreY = 274.0f;
constexpr float kPlaceDelayMs = 500.0f;
constexpr float kFlameGlowDelayMs = 50.0f;
constexpr float kPhoenixRadius = 79.0f;
constexpr int32_t kPuzzleCursor = 13;
constexpr int32_t kHandCursor = 14;

float Width(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualWidth()); }
float Height(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualHeight()); }

// Subtracting half the size puts the picture's middle on 689, 274; a picture 600 wide would start
// at x = 689 - 300 = 389. A picture that cannot be read is only logged: its node is still returned
// and the close-up is built around it.
TSceneNode* NewBell() {
  const std::string path = "data\\ART\\Chapter1\\Bell\\Vignette\\Bell_vignette.png";
  TSceneNode* node = NewPicture("Background", path, nullptr, 0.0f, 0.0f);
  if (Width(node) <= 0.0f || Height(node) <= 0.0f)
    LogError("Close-up " + TVignetteManager::ConvertVignetteTypeToString(EBellVignette) + ": its background " + path +
             " could not be read");
  node->Transform()->m_Position.SetVec(kCentreX - Width(node) / 2.0f, kCentreY - Height(node) / 2.0f, 0.0f);
  return node;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The phoenix

TBellPhoenix::TBellPhoenix(TBellVignette* vignette, float x, float y) : m_vignette(vignette) {
  SetName("phoenixSpot");
  Transform()->m_Position.SetVec(x, y, 0.0f);
  // The circle sits on the node's origin. The dial is anchored at its centre and placed at 0, 0,
  // so the two share a middle.
  AddBoundingVolume(new TBoundingCircle(TVec3(0, 0, 0), kPhoenixRadius, ""), 0);
  m_CursorID = kPuzzleCursor;
  m_IsExecutingMouseEvents = true;
  SetOnMouseLeftButtonPressCallBackFunction([this] { m_vignette->OnHotSpotPress(); });
  m_phoenix = NewPicture("phoenix", std::string(kFolder) + "Phoenix_Dial.png", this, 0.0f, 0.0f, 0.0f);
  m_phoenix->SetAnchorToImageCenter();
  // 80.5, 52 is counted from the dial picture's top left corner, but the dial is anchored at its
  // centre, so half its size is taken off. With a dial 160 wide the glow's x would be 80.5 - 80 =
  // 0.5.
  m_glow = NewPicture("phoenixGlow", std::string(kFolder) + "Phoenix_glow.png", this,
                      80.5f - Width(m_phoenix) / 2.0f, 52.0f - Height(m_phoenix) / 2.0f, 0.0f);
  m_glow->SetAnchorToImageCenter();
  // The nodes run in the order they are added: half a second of waiting, then the glow's fade. The
  // listener fires when the whole path stops, so the first flame waits for both.
  m_placePath = std::make_unique<TAnimationPath>(false);
  m_placeDelay = new TDelayAnim(false, kPlaceDelayMs);
  m_placePath->AddPathNode(m_placeDelay);
  m_glowFadeIn = new TAlphaAnim(m_glow, 0.0f, 1.0f, 2.0f, true);
  m_placePath->AddPathNode(m_glowFadeIn);
  m_placePath->AddOnStopAnimationListener([this] { m_vignette->OnPhoenixFadeIn(); });
}

// The listener calls into m_vignette, so it is cleared before the path is destroyed; otherwise a
// path stopped in mid-run could call a close-up that is itself being torn down.
TBellPhoenix::~TBellPhoenix() {
  if (m_placePath != nullptr) m_placePath->ClearOnStopAnimationListeners(true);
  m_placePath.reset();
}

// The dial appears at once in both cases; only the glow is animated. Without animation the path
// never starts, so OnPhoenixFadeIn is not called and the caller has to set the flames itself, as
// ApplySaveState does.
void TBellPhoenix::PlacePhoenix(bool animate) {
  m_IsExecutingMouseEvents = false;
  m_phoenix->Transform()->m_Alpha = 1.0f;
  if (animate) {
    m_placePath->StartAnimation();
  } else {
    m_glow->Transform()->m_Alpha = 1.0f;
  }
  m_CursorID = 0;
}

// ---------------------------------------------------------------------------------------
// A flame

TBellFlame::TBellFlame(TBellVignette* vignette, int32_t id, float x, float y) : m_vignette(vignette), m_id(id) {
  SetName("flame" + std::to_string(id));
  Transform()->m_Position.SetVec(x, y, 0.0f);
  m_flame = NewPicture("flame", std::string(kFolder) + "Flame.png", this, 0.0f, 0.0f, 0.0f);
  m_flame->m_CursorID = kHandCursor;
  m_flame->AddFrameBoundingFrame(0, false);
  // The mouse stays off while the flame is transparent or the chain is still running.
  // OnFlameFadeIn turns it on through FadeOutGlow, and ApplySaveState does so directly.
  m_flame->m_IsExecutingMouseEvents = false;
  m_flame->SetOnMouseLeftButtonPressCallBackFunction([this] { m_vignette->OnFlamePress(m_id); });
  m_glow = NewPicture("glow", std::string(kFolder) + "Flame_glow.png", this, -58.0f, -44.0f, 0.0f);
  // The glow fades in, then 50 ms pass, and the stop listener reports this flame's id so that the
  // close-up can light the next one. The flame picture has a fade of its own, which has to be
  // started separately.
  m_fadeInPath = std::make_unique<TAnimationPath>(false);
  m_glowFadeIn = new TAlphaAnim(m_glow, 0.0f, 1.0f, 2.0f, true);
  m_fadeInPath->AddPathNode(m_glowFadeIn);
  m_glowDelay = new TDelayAnim(false, kFlameGlowDelayMs);
  m_fadeInPath->AddPathNode(m_glowDelay);
  m_fadeInPath->AddOnStopAnimationListener([this] { m_vignette->OnFlameFadeIn(m_id); });
  m_glowFadeOut = std::make_unique<TAlphaAnim>(m_glow, 0.0f, 1.0f, 1.0f, false);
  m_glowFadeOut->AddOnStopAnimationListener([this] { EnableMouse(true); });
  m_flameFadeIn = std::make_unique<TAlphaAnim>(m_flame, 0.0f, 1.0f, 1.0f, true);
}

TBellFlame::~TBellFlame() {
  // Running fades must not reach the half-freed close-up.
  if (m_fadeInPath != nullptr) m_fadeInPath->ClearOnStopAnimationListeners(true);
  if (m_glowFadeOut != nullptr) m_glowFadeOut->ClearOnStopAnimationListeners(true);
  m_fadeInPath.reset();
  m_glowFadeOut.reset();
  m_flameFadeIn.reset();
}

void TBellFlame::FadeInFlame(bool animate) {
  if (animate) {
    m_flameFadeIn->StartAnimation();
  } else {
    m_flame->Transform()->m_Alpha = 1.0f;
  }
}

void TBellFlame::FadeInGlow(bool animate) {
  if (animate) {
    m_fadeInPath->StartAnimation();
  } else {
    m_glow->Transform()->m_Alpha = 1.0f;
  }
}

void TBellFlame::FadeOutGlow(bool animate) {
  if (animate) {
    m_glowFadeOut->StartAnimation();
  } else {
    m_glow->Transform()->m_Alpha = 0.0f;
  }
  EnableMouse(true);
}

void TBellFlame::EnableMouse(bool flag) { m_flame->m_IsExecutingMouseEvents = flag; }

void TBellFlame::PickupFlame() {
  Transform()->SetVisible(false);
  EnableMouse(false);
}

// ---------------------------------------------------------------------------------------
// The bell

TBellVignette::TBellVignette(TBellVignetteSaveState* saveState) : TBellVignette(saveState, NewBell()) {}

TBellVignette::TBellVignette(TBellVignetteSaveState* saveState, TSceneNode* background)
    : TEllipseVignette(EBellVignette, kCentreX, kCentreY, Width(background) / 2.0f, Height(background) / 2.0f),
      m_SaveState(saveState),
      m_Background(background) {
  // From here on m_SaveState can be used without a null check. m_ownRecord is the fallback when
  // the caller passes no record.
  m_SaveState = RecordOrOwn(m_SaveState, m_ownRecord);
  m_root = NewCloseUpRoot(m_VignetteRoot, m_Background);
  CreateObjects();
  ApplySaveState();
}

TBellVignette::~TBellVignette() = default;

void TBellVignette::CreateObjects() {
  const float places[3][2] = {{58.0f, 202.0f}, {223.0f, 67.0f}, {391.0f, 180.0f}};
  for (int32_t i = 0; i < 3; ++i) {
    m_bellFlame[static_cast<size_t>(i)] = new TBellFlame(this, i, places[i][0], places[i][1]);
    m_Background->AddChild(m_bellFlame[static_cast<size_t>(i)], true);
  }
  m_phoenix = new TBellPhoenix(this, 254.0f, 217.0f);
  m_Background->AddChild(m_phoenix, true);
}

// Until the phoenix is placed there is nothing to restore. After that the flames are shown
// straight away, even if the close-up was left halfway through the chain: untaken ones are lit and
// can be pressed, taken ones are hidden. Their glows keep the zero alpha they were built with.
void TBellVignette::ApplySaveState() {
  if (!m_SaveState->m_phoenixPlaced) return;
  m_phoenix->m_IsExecutingMouseEvents = false;
  m_phoenix->PlacePhoenix(false);
  for (int32_t i = 0; i < 3; ++i) {
    TBellFlame* flame = m_bellFlame[static_cast<size_t>(i)];
    if (m_SaveState->GetFlameGrabbed(i)) {
      flame->PickupFlame();
    } else {
      flame->FadeInFlame(false);
      flame->EnableMouse(true);
    }
  }
}

// The grabs are polled here, so a record restored with all three taken but not yet completed also
// finishes on its first frame. m_Completed is set before the close is requested, which keeps later
// frames from asking again.
bool TBellVignette::Update(float frameTime) {
  const bool result = TEllipseVignette::Update(frameTime);
  if (m_SaveState->GetFlameGrabbed(0) && m_SaveState->GetFlameGrabbed(1) && m_SaveState->GetFlameGrabbed(2) &&
      !m_SaveState->m_Completed) {
    m_SaveState->SetCompleted(true);
    if (TGameEngine* engine = PublishedGameEngine(); engine != nullptr && engine->VignetteManager() != nullptr)
      engine->VignetteManager()->CloseVignette(m_VignetteType, false);
  }
  return result;
}

void TBellVignette::OnHotSpotPress() {
  const std::string held = GetItemNameOnCursor();
  // The record's flag is set before the animation starts, so leaving during the fades does not
  // lose the placement. The debug item works like the dial but is not removed from the inventory.
  if ((held == kDial || held == kDebugItem) && !m_SaveState->m_phoenixPlaced) {
    m_SaveState->m_phoenixPlaced = true;
    m_phoenix->PlacePhoenix(true);
    if (held != kDebugItem) RemoveItemFromPlayerInventory(held);
  } else if (held.empty()) {
    ShowTip("PUZZLE_BellVignette");
  } else {
    ShowTip("PUZZLE_BellVignette_WrongItem");
    PutdownTool();
  }
}

void TBellVignette::OnFlamePress(int32_t id) {
  // Whatever is on the cursor blocks the pick-up, the debug item included.
  if (!GetItemNameOnCursor().empty()) {
    ShowTip("PUZZLE_BellFlame_WrongItem");
    PutdownTool();
    return;
  }
  TBellFlame* flame = m_bellFlame[static_cast<size_t>(id)];
  // The item is created from the flame's picture, with half its size giving the middle, while the
  // flame is still visible; PickupFlame hides it only afterwards.
  AddItemToPlayerInventoryFromNode("TOOL_U1Flame", flame->m_flame, Width(flame->m_flame) / 2.0f,
                                   Height(flame->m_flame) / 2.0f);
  m_SaveState->SetFlameGrabbed(id, true);
  flame->PickupFlame();
}

void TBellVignette::OnPhoenixFadeIn() {
  m_bellFlame[0]->FadeInGlow(true);
  m_bellFlame[0]->FadeInFlame(true);
}

// Flame 0 starts 1 and flame 1 starts 2. Id 2 has no successor, so it ends the chain by fading out
// all three glows, which is also what makes the flames pressable. The test id < 2 keeps id + 1
// inside the array of three.
void TBellVignette::OnFlameFadeIn(int32_t id) {
  if (id < 2) {
    m_bellFlame[static_cast<size_t>(id + 1)]->FadeInGlow(true);
    m_bellFlame[static_cast<size_t>(id + 1)]->FadeInFlame(true);
    return;
  }
  for (TBellFlame* flame : m_bellFlame) flame->FadeOutGlow(true);
}
