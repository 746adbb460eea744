/*
 * Clicks change a save record and the pictures then follow it. A press on a pedestal or socket
 * updates m_saveState; UpdatePedestals reads the heights back, blocks the mouse and starts the
 * moves. Update notices when the moves have ended, gives the mouse back and lets CheckCompleted
 * decide whether the closing sequence starts. The pedestal and socket nodes hold no puzzle rules:
 * they show what they are told and pass clicks on by id. Construction runs objects, animations,
 * saved state, because the later stages use nodes made by the first.
 */
#include "vignettes/pedestal_panic.h"

#include <algorithm>
#include <string>

#include "core/game_engine.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "core/world_inventory.h"
#include "platform/logger.h"
#include "platform/vectors.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/stencil_scene_node.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "script/api/sound_music_api.h"
#include "services/glints.h"
#include "services/inventory.h"
#include "services/sound_manager.h"
#include "vignettes/vignette_manager.h"
#include "core/cursor.h"
#include "vignettes/closeup_pictures.h"

namespace {

const char* const kFolder = "DATA\\ART\\Chapter1\\Antichamber\\Vignette\\Pedestal_Vignette\\";
// The sockets' pictures are named with a lower-case "data".
const char* const kSocketFolder = "data\\ART\\Chapter1\\Antichamber\\Vignette\\Pedestal_Vignette\\";
const char* const kDebugItem = "debug";
// Indexed by TWisp: entry n is the inventory item of disc n. OnWispPressed uses the list both
// ways, from a disc to the item it hands back and from the held item to its disc. The same
// numbers, as text, name the visuals of pedestals and sockets, so the order must match them too.
const char* const kDiscItems[ENUM_WISPS] = {"TOOL_U2Disc0", "TOOL_U2DiskKey", "TOOL_U2Disc2"};

constexpr int32_t kPointerCursor = 0;
constexpr int32_t kPuzzleCursor = 13;
constexpr int32_t kHandCursor = 14;
constexpr float kPixelAlphaThreshold = 1.0f / 255.0f;
constexpr float kCentreX = 512.0f, kCentreY = 315.0f;
constexpr float kMoveMs = 1000.0f, kMovePauseMs = 150.0f;
constexpr float kMossFadePerSec = 2.0f;
constexpr float kSocketBox = 50.0f;
constexpr float kGlintOffset = 25.0f;

void ReturnHeldItem() {
  if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->SetItemOnCursor(nullptr, true);
}

void AskToClose(int32_t kind) {
  TGameEngine* engine = PublishedGameEngine();
  if (engine != nullptr && engine->VignetteManager() != nullptr) engine->VignetteManager()->CloseVignette(kind, false);
}

float Width(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualWidth()); }
float Height(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualHeight()); }

// A node whose picture could not be read has no visual to hold the volume.
void AddPixelHit(TSceneNode* node, bool allVisuals = false) {
  auto* volume = new TPixelPerfectCollision(node, kPixelAlphaThreshold, "");
  if (!node->AddBoundingVolume(volume, 0, allVisuals)) delete volume;
}

// Built ahead of the close-up object, because the base class takes the background in its
// initialiser. An unreadable picture is logged but does not stop the construction.
TSceneNode* NewBackground() {
  const std::string path = std::string(kFolder) + "Bkg.png";
  TSceneNode* node = NewPicture("background", path, nullptr, 0.0f, 0.0f);
  if (Width(node) <= 0.0f || Height(node) <= 0.0f)
    LogError("Close-up " + TVignetteManager::ConvertVignetteTypeToString(EPedestalPanic) + ": its background " + path +
             " could not be read");
  // The position is the top left corner, so half the size comes off the wanted centre: a 700 by
  // 500 picture would go to (162, 65).
  node->Transform()->m_Position.SetVec(kCentreX - Width(node) / 2.0f, kCentreY - Height(node) / 2.0f, 0.0f);
  AddPixelHit(node);
  return node;
}

TVec3 PositionOf(TBaseSceneNode* node) {
  const TVec3& p = node->Transform()->m_Position;
  return TVec3(p.m_X, p.m_Y, p.m_Z);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// A pedestal

TPedestalPanicPedestal::TPedestalPanicPedestal(TPedestalPanicVignette* vignette, int32_t id, float x, float y,
                                               const std::string& prefix)
    : m_id(id), m_vignette(vignette), m_yInit(y) {
  SetName("pedestal" + std::to_string(id));
  Transform()->m_Position.SetVec(x, y, 0.0f);
  // The pedestal without a disc, then with disc 0, 1 or 2 in its socket.
  m_pedestal = new TSceneNode("-1", prefix + "_E.png", true, true);
  m_pedestal->SetName("pedestal");
  AddChild(m_pedestal, true);
  m_pedestal->AddVisual("0", prefix + "_0.png");
  m_pedestal->AddVisual("1", prefix + "_1.png");
  m_pedestal->AddVisual("2", prefix + "_2.png");
  m_pedestal->SetCurrentVisualName("-1");
  AddPixelHit(m_pedestal, true);
  m_pedestal->m_CursorID = kHandCursor;
  m_pedestal->m_IsExecutingMouseEvents = true;
  m_pedestal->SetOnMouseLeftButtonPressCallBackFunction([this] { m_vignette->OnPedestalPressed(m_id); });
  m_pedestal->SetOnMouseOverCallBackFunction([this] { m_vignette->OnPedestalMouseOver(m_id); });

  const bool right = id == 2;
  m_slime = NewPicture("slime", prefix + "_Moss.png", this, right ? 13.0f : 0.0f, right ? -5.0f : 0.0f);
  const float glistenAt[3][2] = {{50.0f, -32.0f}, {-19.0f, -32.0f}, {-3.0f, -31.0f}};
  const size_t at = static_cast<size_t>(std::clamp(id, 0, 2));
  m_glisten = NewPicture("glisten", prefix + "T_Additive.png", this, glistenAt[at][0], glistenAt[at][1], -1.0f);
  // Stays null on the other two pedestals, so code that uses it must check first.
  if (id == 0) m_glistenLeft = NewPicture("glistenLeft", prefix + "_Additive.png", this, -68.0f, -38.0f, -0.5f);
  m_slimeAnim = std::make_unique<TAlphaAnim>(m_slime, 0.0f, 1.0f, kMossFadePerSec, false);

  m_movePath = std::make_unique<TAnimationPath>(false);
  // MoveTo writes both ends before it starts the path, so the positions given here are not
  // travelled. The pause belongs to the same path, so the stop listener, and with it m_moving,
  // waits for 1000 + 150 ms.
  m_moveAnim = new TLinePathTimeAnim(this, PositionOf(this), PositionOf(this), kMoveMs, false, false);
  m_movePath->AddPathNode(m_moveAnim);
  m_moveDelay = new TDelayAnim(false, kMovePauseMs);
  m_movePath->AddPathNode(m_moveDelay);
  m_movePath->AddOnStopAnimationListener([this] { OnMoveStop(); });
}

TPedestalPanicPedestal::~TPedestalPanicPedestal() {
  // The path's stop listener captures this node, so the path has to go while the node is still
  // whole.
  FreeQuietly(m_movePath);
  m_slimeAnim.reset();
}

// The target is the step 0 height plus a table offset, not a change to the present position, so an
// interrupted move leaves no error behind. Screen y grows downwards: the left pedestal, with
// m_yInit 410, stands at 410 - 184 = 226 on step 2. A step outside 0 to 4 is stored as given but
// shown at the nearest end.
void TPedestalPanicPedestal::MoveTo(int32_t step, bool animate) {
  m_currHeightID = step;
  const size_t at = static_cast<size_t>(std::clamp(step, 0, TPedestalPanicSaveState::kSteps - 1));
  TVec3& position = Transform()->m_Position;
  const TVec3 target(position.m_X, m_yInit + m_heightOffset[at], position.m_Z);
  if (!animate) {
    position.SetVec(target.m_X, target.m_Y, target.m_Z);
    return;
  }
  // A move asked for while one runs starts over from where the pedestal is.
  if (m_movePath->IsRunning()) m_movePath->StopAllAnimation();
  m_moveAnim->m_Point1 = PositionOf(this);
  m_moveAnim->m_Point2 = target;
  m_movePath->StartAnimation();
  // Comes after the stop above, which can fire the listener that clears m_moving. Set earlier, the
  // flag could be lost and Update would take this pedestal for settled while it travels.
  OnMoveStart();
}

void TPedestalPanicPedestal::DeSlime(bool animate) {
  if (!m_hasSlime) return;
  if (animate) {
    m_slimeAnim->StartAnimation();
  } else {
    m_slime->Transform()->m_Alpha = 0.0f;
  }
  m_hasSlime = false;
}

void TPedestalPanicPedestal::ChangeTexture(TWisp disc) { m_pedestal->SetCurrentVisualName(std::to_string(disc)); }

void TPedestalPanicPedestal::EnableMouse(bool flag) { m_pedestal->m_IsExecutingMouseEvents = flag; }

void TPedestalPanicPedestal::SetPedCursor(int32_t cursor) { m_pedestal->m_CursorID = cursor; }

// ---------------------------------------------------------------------------------------
// A socket

TPedestalPanicWisp::TPedestalPanicWisp(TPedestalPanicVignette* vignette, int32_t id) : m_id(id), m_vignette(vignette) {
  SetName("wisp" + std::to_string(id));
  // The box is 50 by 50 from the socket's own corner, so the glint offset of 25 lands in its
  // middle.
  AddBoundingVolume(new TBoundingBox(TVec3(0, 0, 0), TVec3(kSocketBox, kSocketBox, 0), "WispBox"), 0);
  m_IsExecutingMouseEvents = true;
  SetOnMouseLeftButtonPressCallBackFunction([this] { m_vignette->OnWispPressed(m_id); });
  const std::string folder = kSocketFolder;
  m_wisp = new TSceneNode("0", folder + "GL_0.png", true, true);
  m_wisp->SetName("wisp");
  AddChild(m_wisp, true);
  m_wisp->AddVisual("1", folder + "GL_1.png");
  m_wisp->AddVisual("2", folder + "GL_2.png");
  m_wisp->SetCurrentVisualName("0");
  m_wisp->Transform()->SetVisible(false);
  // The key runs from "Wisp0" to "Wisp2". AddWeight, RemoveWeight and the close-up's
  // ApplySaveState build the same string, so its spelling must change in all of them together.
  m_vignette->m_glintManager->AddVignetteGlint("Wisp" + std::to_string(id), this,
                                               std::make_unique<TVec3>(kGlintOffset, kGlintOffset, 0.0f), false, nullptr);
  m_glow = NewPicture("glow", folder + "glow_ring.png", this, -10.0f, -11.0f, 0.0f);
  m_glowPath = std::make_unique<TAnimationPath>(false);
  // The ring is fully lit at alpha -1 and gone at 0, so the fade in runs downwards (last argument
  // false) and the fade out upwards (true). At 10 and 2.5 units per second the flash takes 100 +
  // 180 + 400 = 680 ms.
  m_glowFadeIn = new TAlphaAnim(m_glow, -1.0f, 0.0f, 10.0f, false);
  m_glowPath->AddPathNode(m_glowFadeIn);
  m_glowHold = new TDelayAnim(false, 180.0f);
  m_glowPath->AddPathNode(m_glowHold);
  m_glowFadeOut = new TAlphaAnim(m_glow, -1.0f, 0.0f, 2.5f, true);
  m_glowPath->AddPathNode(m_glowFadeOut);
}

TPedestalPanicWisp::~TPedestalPanicWisp() { FreeQuietly(m_glowPath); }

void TPedestalPanicWisp::AddWeight(TWisp disc) {
  m_wisp->SetCurrentVisualName(std::to_string(disc));
  m_wisp->Transform()->SetVisible(true);
  m_CursorID = kHandCursor;
  m_vignette->m_glintManager->SetGlintActive("Wisp" + std::to_string(m_id), "", false);
  m_glowPath->StartAnimation();
}

// ApplySaveState also calls this on sockets that are already empty, to set their starting cursor
// and glint, so it must not rely on a disc being there.
void TPedestalPanicWisp::RemoveWeight() {
  m_wisp->Transform()->SetVisible(false);
  m_CursorID = kPuzzleCursor;
  m_vignette->m_glintManager->SetGlintActive("Wisp" + std::to_string(m_id), "", true);
}

// ---------------------------------------------------------------------------------------
// The close-up

TPedestalPanicVignette::TPedestalPanicVignette(TPedestalPanicSaveState* saveState)
    : TPedestalPanicVignette(saveState, NewBackground()) {}

TPedestalPanicVignette::TPedestalPanicVignette(TPedestalPanicSaveState* saveState, TSceneNode* background)
    : TCustomCollisionVignette(background, EPedestalPanic), m_background(background), m_saveState(saveState) {
  // Everything below reads m_saveState without a null check, so the record is settled first.
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  // The background masks itself: what stands on it shows only over its opaque pixels.
  m_root = NewCloseUpRoot(m_VignetteRoot, nullptr);
  m_stencil = new TStencilSceneNode(std::string(kFolder) + "Bkg.png", m_background);
  // The mask is a node of its own, so it must stand exactly where the background does, or the
  // clipping edge would drift away from the visible one.
  m_stencil->MaskSceneNode()->Transform()->m_Position = m_background->Transform()->m_Position;
  m_root->AddChild(m_stencil, true);
  CreateObjects();
  CreateAnimations();
  ApplySaveState();
}

TPedestalPanicVignette::~TPedestalPanicVignette() {
  // This path's listener asks the manager to close the close-up, which must not happen from a
  // half-destroyed object, so the path goes first.
  FreeQuietly(m_finalAnim);
  m_shakeAnim.reset();
}

void TPedestalPanicVignette::CreateObjects() {
  const std::string folder = kFolder;
  // Added before the pedestals, so they draw in front of it. Its clicks stay off here; Update
  // turns them on when the disc can be reached.
  m_weight = NewPicture("Weight", folder + "GL_2.png", m_background, 0.0f, 0.0f);
  m_weight->SetAnchorToImageCenter();
  m_weight->Transform()->m_Position.SetVec(355.5f, 352.0f, 0.0f);
  m_weight->AddFrameBoundingFrame(0, false);
  m_weight->m_CursorID = kHandCursor;
  m_weight->m_IsExecutingMouseEvents = false;
  m_weight->SetOnMouseLeftButtonPressCallBackFunction([this] { OnWeightPressed(); });
  const char* const shadows[3] = {"PL_Shadow.png", "PM_Shadow.png", "PR_Shadow.png"};
  for (size_t i = 0; i < 3; ++i) m_shadow[i] = NewPicture("shadow", folder + shadows[i], m_background, 0.0f, 0.0f);
  CreatePedestals();
  m_crack = NewPicture("crack", folder + "crack.png", m_background, 331.0f, 200.0f, 0.0f);
  m_crackedMiddle = NewPicture("crackedMiddle", folder + "cracked pedestal.png", m_background, 279.0f, 215.0f, 0.0f);
  m_bottomMask = NewPicture("MaskBottom", folder + "base.png", m_background, 76.0f, 414.0f);
  AddPixelHit(m_bottomMask);
  m_bottomMask->m_IsExecutingMouseEvents = true;  // it covers the pedestals' feet and swallows clicks there
  CreateWisps();
  m_chisel = NewPicture("Chisel", folder + "TOOL_Chisel.png", m_background, 300.0f, 498.0f);
  m_chisel->AddFrameBoundingFrame(0, false);
  m_chisel->m_CursorID = kHandCursor;
  m_chisel->m_IsExecutingMouseEvents = true;
  m_chisel->SetOnMouseLeftButtonPressCallBackFunction([this] { OnChiselPress(); });
  m_lightLayer = NewPicture("Light", folder + "Additive.png", m_background, 0.0f, 0.0f, -1.0f);
  // Hangs on m_root and not on the background, so the stencil does not cut the flare off at the
  // frame. Its place is therefore worked out from the background's corner, while the other
  // pictures here are placed relative to the background.
  m_phoenix = NewPicture("phoenix", folder + "Phoenix_Additive.png", m_root, 0.0f, 0.0f, 0.0f);
  m_phoenix->SetAnchorToImageCenter();
  const TVec3& corner = m_background->Transform()->m_Position;
  m_phoenix->Transform()->m_Position.SetVec(corner.m_X + 354.5f, corner.m_Y + 286.5f, 0.0f);
}

void TPedestalPanicVignette::CreatePedestals() {
  const std::string folder = kFolder;
  struct Place {
    int32_t id;
    float x, y;
    const char* prefix;
  };
  // Created left, right, middle: the middle one draws over its neighbours.
  for (const Place& p : {Place{0, 132.0f, 410.0f, "PL"}, Place{2, 399.0f, 408.0f, "PR"}, Place{1, 290.0f, 410.0f, "PM"}}) {
    auto* pedestal = new TPedestalPanicPedestal(this, p.id, p.x, p.y, folder + p.prefix);
    m_background->AddChild(pedestal, true);
    // Stored by id and not by order of creation, so indices 0, 1 and 2 stay left, middle and
    // right.
    m_pedestal[static_cast<size_t>(p.id)] = pedestal;
  }
}

void TPedestalPanicVignette::CreateWisps() {
  const float places[3][2] = {{178.0f, 463.0f}, {327.0f, 463.0f}, {470.0f, 463.0f}};
  for (int32_t i = 0; i < 3; ++i) {
    auto* wisp = new TPedestalPanicWisp(this, i);
    wisp->Transform()->m_Position.SetVec(places[i][0], places[i][1], 0.0f);
    m_background->AddChild(wisp, true);
    m_wisps[static_cast<size_t>(i)] = wisp;
  }
}

void TPedestalPanicVignette::CreateAnimations() {
  m_shakeAnim = std::make_unique<TShakeAnim>(m_root, TVec3(1, 1, 0), TVec3(-1, -1, 0), 0.0f, true, true, 1000.0f);
  TPedestalPanicPedestal* left = m_pedestal[0];
  TPedestalPanicPedestal* middle = m_pedestal[1];
  TPedestalPanicPedestal* right = m_pedestal[2];
  m_finalAnim = std::make_unique<TAnimationPath>(false);
  // AddPathNode adds a step that follows the one before; AddAnimationToLastNode runs beside the
  // step added last. The crack appears over one second, then at 4 units per second the middle
  // pedestal gives way to its broken picture in 250 ms while the outer ones are pushed. The
  // phoenix hangs for 200 ms, fades in 500 ms, and a last 200 ms pass before the listener runs.
  m_crackFadeIn = new TAlphaAnim(m_crack, 0.0f, 1.0f, 1.0f, true);
  m_finalAnim->AddPathNode(m_crackFadeIn);
  // Together; the crack's fade leads.
  m_crackFadeOut = new TAlphaAnim(m_crack, 0.0f, 1.0f, 4.0f, false);
  m_finalAnim->AddPathNode(m_crackFadeOut);
  m_middleFadeOut = new TAlphaAnim(middle, 0.0f, 1.0f, 4.0f, false);
  m_finalAnim->AddAnimationToLastNode(m_middleFadeOut);
  m_crackMiddleFadeIn = new TAlphaAnim(m_crackedMiddle, 0.0f, 1.0f, 4.0f, true);
  m_finalAnim->AddAnimationToLastNode(m_crackMiddleFadeIn);
  m_pedLeftRotate = new TRotateByAnim(left, 4.4f, false, 0.0f);
  m_finalAnim->AddAnimationToLastNode(m_pedLeftRotate);
  // The start read here is the place at step 0, as the saved heights are not applied yet;
  // InitiateFinalSequence replaces it. The 10 ms duration makes this a jolt, against 1000 ms for
  // an ordinary move.
  m_pedLeftMove = new TLinePathTimeAnim(left, PositionOf(left), TVec3(79.9f, 40.1f, 0.0f), 10.0f, false, false);
  m_finalAnim->AddAnimationToLastNode(m_pedLeftMove);
  m_pedRightRotate = new TRotateByAnim(right, 3.6f, true, 0.0f);
  m_finalAnim->AddAnimationToLastNode(m_pedRightRotate);
  m_pedRightMove = new TLinePathTimeAnim(right, PositionOf(right), TVec3(444.2f, 115.1f, 0.0f), 10.0f, false, false);
  m_finalAnim->AddAnimationToLastNode(m_pedRightMove);
  m_phoenixFadeIn = new TAlphaAnim(m_phoenix, -1.0f, 0.0f, 4.0f, false);
  m_finalAnim->AddAnimationToLastNode(m_phoenixFadeIn);
  m_violentShake = new TShakeAnim(m_root, TVec3(10, 10, 0), TVec3(-10, -10, 0), 0.0f, true, true, 500.0f);
  m_finalAnim->AddAnimationToLastNode(m_violentShake);
  m_phoenixHang = new TDelayAnim(false, 200.0f);
  m_finalAnim->AddPathNode(m_phoenixHang);
  m_phoenixFadeOut = new TAlphaAnim(m_phoenix, -1.0f, 0.0f, 2.0f, true);
  m_finalAnim->AddPathNode(m_phoenixFadeOut);
  m_finalDelay = new TDelayAnim(false, 200.0f);
  m_finalAnim->AddPathNode(m_finalDelay);
  m_finalAnim->AddOnStopAnimationListener([this] { OnFinalSequenceComplete(); });
}

// Brings the new objects in line with the record without moves or sounds. A solved record does not
// replay the closing sequence: UpdatePedestals(false) leaves m_isMoving false, and Update calls
// CheckCompleted only at the end of a move.
void TPedestalPanicVignette::ApplySaveState() {
  EnableSkip(m_saveState);
  if (m_saveState->m_weightTaken) {
    m_weight->Transform()->SetVisible(false);
    m_weight->m_IsExecutingMouseEvents = false;
  }
  if (m_saveState->m_chiselTaken) {
    m_chisel->Transform()->SetVisible(false);
    m_chisel->m_IsExecutingMouseEvents = false;
  } else {
    m_chisel->m_IsExecutingMouseEvents = true;
  }
  for (int32_t i = 0; i < 3; ++i) {
    TPedestalPanicWisp* wisp = m_wisps[static_cast<size_t>(i)];
    if (m_saveState->HasWeight(i)) {
      // As the socket's own AddWeight, without the ring's flash: this runs on the loading
      // thread, long before the close-up shows.
      const TWisp disc = m_saveState->GetWeight(i);
      wisp->m_wisp->SetCurrentVisualName(std::to_string(disc));
      wisp->m_wisp->Transform()->SetVisible(true);
      wisp->m_CursorID = kHandCursor;
      m_glintManager->SetGlintActive("Wisp" + std::to_string(i), "", false);
      m_pedestal[static_cast<size_t>(i)]->ChangeTexture(disc);
    } else {
      wisp->RemoveWeight();
    }
  }
  // Moves without animation leave the moss alone, so the saved moss flags are applied separately
  // afterwards.
  UpdatePedestals(false);
  for (int32_t i = 0; i < 3; ++i)
    if (m_saveState->GetHasDemossed(i)) m_pedestal[static_cast<size_t>(i)]->DeSlime(false);
}

bool TPedestalPanicVignette::MouseOverBackground() { return m_background->CheckCollisionWithMouse(); }

// The shadows are children of the background, not of the pedestals, so they do not follow by
// themselves. With the left pedestal at (132, 410) its shadow goes to (261, 548).
void TPedestalPanicVignette::PlaceShadows() {
  const float offsets[3][2] = {{129.0f, 138.0f}, {125.0f, 138.0f}, {132.0f, 137.0f}};
  for (size_t i = 0; i < 3; ++i) {
    const TVec3& p = m_pedestal[i]->Transform()->m_Position;
    m_shadow[i]->Transform()->m_Position.SetVec(p.m_X + offsets[i][0], p.m_Y + offsets[i][1], 0.0f);
  }
}

bool TPedestalPanicVignette::Update(float frameTime) {
  const bool anyMoving = std::any_of(m_pedestal.begin(), m_pedestal.end(), [](auto* p) { return p->m_moving; });
  if (m_isMoving) {
    // Also runs on the frame that finds the moves ended, so the shadows finish at the final
    // positions.
    PlaceShadows();
    if (!anyMoving) {
      // The mouse comes back before CheckCompleted, because a solved puzzle turns it off again
      // there. In the other order the pedestals could be clicked during the closing sequence.
      EnableMouse(true);
      m_isMoving = false;
      CheckCompleted();
    }
  }
  // Worked out afresh on each call, since EnableMouse does not cover the loose disc. Without the
  // m_weightTaken test, the hidden disc would become clickable again on the next frame.
  m_weight->m_IsExecutingMouseEvents = !anyMoving && !m_saveState->m_weightTaken && m_saveState->GetColHeight(1) == 0;
  return TCustomCollisionVignette::Update(frameTime);
}

void TPedestalPanicVignette::OnVignetteOpened() {
  PlaceShadows();
  TCustomCollisionVignette::OnVignetteOpened();
}

void TPedestalPanicVignette::OnPedestalPressed(int32_t id) {
  const std::string held = GetItemNameOnCursor();
  if (!MouseOverBackground()) {
    // An outside press with an item in hand only frees the cursor; it takes an empty-handed one to
    // close.
    if (!held.empty()) {
      ReturnHeldItem();
    } else {
      AskToClose(m_VignetteType);
    }
    return;
  }
  const int32_t raised = std::clamp(id, 0, 2);
  // The remainder wraps the neighbour round: pressing 0 lowers 1, pressing 1 lowers 2, and
  // pressing 2 lowers (2 + 1) % 3 = 0.
  m_saveState->IncCol(raised);
  m_saveState->DecCol((raised + 1) % 3);
  if (held == kDebugItem) ForceComplete();
  UpdatePedestals(true);
}

void TPedestalPanicVignette::OnPedestalMouseOver(int32_t id) {
  m_pedestal[static_cast<size_t>(std::clamp(id, 0, 2))]->SetPedCursor(MouseOverBackground() ? kHandCursor : kPointerCursor);
}

void TPedestalPanicVignette::OnWispPressed(int32_t id) {
  const std::string held = GetItemNameOnCursor();
  if (held.empty()) {
    if (m_saveState->HasWeight(id)) {
      // The disc is read before RemoveWeight clears the socket, and the HasWeight test keeps
      // ENoWisp from being used as an index.
      const TWisp disc = m_saveState->GetWeight(id);
      AddItemToPlayerInventoryFromNode(kDiscItems[disc], m_wisps[static_cast<size_t>(id)], kGlintOffset, kGlintOffset);
      RemoveWeight(id);
      UpdatePedestals(true);
    } else {
      ShowTip("PUZZLE_PedestalPanic_SkullGoesHere");
    }
    return;
  }
  if (held == kDebugItem) {
    ForceComplete();
    UpdatePedestals(true);
    return;
  }
  // An empty socket takes whichever disc is held; whether it belongs there is left to the record's
  // IsComplete. At an occupied socket the disc stays on the cursor.
  for (int32_t disc = 0; disc < ENUM_WISPS; ++disc) {
    if (held != kDiscItems[disc]) continue;
    if (m_saveState->HasWeight(id)) {
      ShowTip("PUZZLE_PedestalPanic_SkullAlreadyPlacedHere");
      return;
    }
    RemoveItemFromPlayerInventory(held);
    AddWeight(id, static_cast<TWisp>(disc));
    UpdatePedestals(true);
    PlaySoundEvent("SFX_OrbPlace");
    return;
  }
  ReturnHeldItem();
  ShowTip("PUZZLE_PedestalPanic_WrongItem");
}

// Updates the record and the pictures, but the change of height shows only when the caller goes on
// to UpdatePedestals. The socket must be empty: OnWispPressed checks HasWeight, and ForceComplete
// clears the sockets first.
void TPedestalPanicVignette::AddWeight(int32_t socket, TWisp disc) {
  m_saveState->AddWeight(socket, disc);
  m_wisps[static_cast<size_t>(socket)]->AddWeight(disc);
  m_pedestal[static_cast<size_t>(socket)]->ChangeTexture(disc);
  if (m_saveState->HasWeight(0) && m_saveState->HasWeight(1) && m_saveState->HasWeight(2)) {
    // The gauge starts charging the first time all three discs are in, and keeps charging.
    EnableSkip(m_saveState);
    SetSkipActive(true);
  }
}

void TPedestalPanicVignette::RemoveWeight(int32_t socket) {
  m_saveState->RemoveWeight(socket);
  m_wisps[static_cast<size_t>(socket)]->RemoveWeight();
  m_pedestal[static_cast<size_t>(socket)]->ChangeTexture(ENoWisp);
}

void TPedestalPanicVignette::UpdatePedestals(bool animate) {
  if (animate) {
    // With animation the three pedestals all run their path, even one whose height is unchanged.
    // m_isMoving tells Update that the mouse has to be given back once they stop; blocking the
    // mouse here without setting it would leave the puzzle dead.
    EnableMouse(false);
    m_shakeAnim->StartAnimation();
    m_isMoving = true;
    PlaySoundEvent("SFX_PillarMove");
    // The record already holds the final heights, so the crack is heard while the last move still
    // runs.
    if (m_saveState->IsComplete()) PlaySoundEvent("SFX_PillarCrack");
  }
  for (int32_t i = 0; i < 3; ++i) {
    TPedestalPanicPedestal* pedestal = m_pedestal[static_cast<size_t>(i)];
    const int32_t height = m_saveState->GetColHeight(i);
    // m_currHeightID keeps the old step until MoveTo below overwrites it, so this test must come
    // first.
    if (animate && height != pedestal->m_currHeightID) {
      pedestal->DeSlime(true);
      m_saveState->SetHasDemossed(i, true);
    }
    pedestal->MoveTo(height, animate);
  }
}

void TPedestalPanicVignette::CheckCompleted() {
  // m_glyphComplete, not the completed mark, keeps the sequence from running twice: ForceComplete
  // sets the completed mark before the move has ended, and the sequence must still follow.
  if (!m_saveState->IsComplete() || m_saveState->m_glyphComplete) return;
  SetSkipActive(false);
  InitiateFinalSequence();
  m_saveState->SetCompleted(true);
  m_saveState->m_glyphComplete = true;
}

void TPedestalPanicVignette::InitiateFinalSequence() {
  SetSkipActive(false);
  EnableMouse(false);
  // The outer pedestals start from where they now stand. At the solved heights the left one goes
  // from (132, 410 - 369 = 41) to (79.9, 40.1), the right one from (399, 408 - 278 = 130) to
  // (444.2, 115.1).
  m_pedLeftMove->m_Point1 = PositionOf(m_pedestal[0]);
  m_pedRightMove->m_Point1 = PositionOf(m_pedestal[2]);
  m_shakeAnim->StartAnimation();
  m_finalAnim->StartAnimation();
  PlaySoundEvent("SFX_ZOMGTieIn");
  PlaySoundEvent("SFX_WallSting");
  StopMusicSequence();
  m_saveState->SetCompleted(true);
}

void TPedestalPanicVignette::ForceComplete() {
  // The sockets are emptied first so that AddWeight meets empty ones. Cheat() follows the discs,
  // because putting them in and out shifts the pedestals too. The pedestals move on screen only
  // when the caller runs UpdatePedestals(true), and the end of that move leads to the closing
  // sequence.
  for (int32_t i = 0; i < 3; ++i) RemoveWeight(i);
  for (int32_t i = 0; i < 3; ++i) AddWeight(i, static_cast<TWisp>(i));
  m_saveState->Cheat();
  m_saveState->SetCompleted(true);
}

// Covers pedestals and sockets; the chisel keeps its own state.
void TPedestalPanicVignette::EnableMouse(bool flag) {
  for (TPedestalPanicPedestal* pedestal : m_pedestal) pedestal->EnableMouse(flag);
  for (TPedestalPanicWisp* wisp : m_wisps) wisp->m_IsExecutingMouseEvents = flag;
}

void TPedestalPanicVignette::OnFinalSequenceComplete() { AskToClose(m_VignetteType); }

void TPedestalPanicVignette::OnSkip() {
  ForceComplete();
  UpdatePedestals(true);
  // Needed after ForceComplete, which switches the skip on when it fills the third socket.
  SetSkipActive(false);
  for (const char* item : kDiscItems) RemoveItemFromPlayerInventory(item);
  TCustomCollisionVignette::OnSkip();
}

void TPedestalPanicVignette::OnWeightPressed() {
  m_saveState->m_weightTaken = true;
  // This is disc 2 of kDiscItems, the one the solution wants in the right-hand socket.
  AddItemToPlayerInventoryFromNode("TOOL_U2Disc2", m_weight, Width(m_weight) / 2.0f, Height(m_weight) / 2.0f);
  m_weight->m_IsExecutingMouseEvents = false;
  m_weight->Transform()->SetVisible(false);
}

void TPedestalPanicVignette::OnChiselPress() {
  AddItemToPlayerInventoryFromNode("TOOL_U2Chisel", m_chisel, Width(m_chisel) / 2.0f, Height(m_chisel) / 2.0f);
  m_chisel->m_IsExecutingMouseEvents = false;
  m_chisel->Transform()->SetVisible(false);
  m_saveState->m_chiselTaken = true;
  // The crest close-up reports its steps under this same task name.
  SetTaskStepComplete("TASK_CREATE_PIE_WHOLE", "PICK_UP_CHISEL");
}
