/*
 * Runs the sundial close-up in stages kept in the save record: disc taken, two pieces placed, four
 * rings upright. Presses on the disc and slots update the record and start animations, whose stop
 * listeners lead on: the first glow fade brings in the rings, and the end of the solved path
 * closes the close-up. A ring handles its own drag and snap, then reports to the vignette when it
 * locks. The constructor builds the tree as an untouched puzzle, then ApplySaveState lays the
 * record over it, so a change to a stage usually needs making both in its handler and there.
 */
#include "vignettes/sundial.h"

#include <cmath>
#include <string>

#include "core/cursor.h"
#include "core/game_engine.h"
#include "levels/inventory_item_scene_node.h"
#include "platform/logger.h"
#include "platform/vectors.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/mouse_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/item_state_api.h"
#include "script/api/level_api.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "services/glints.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/vignette_manager.h"

namespace {

const std::string kArt = "DATA\\ART\\Chapter2\\Windmill_City_Ptg\\Vignettes\\Sun_Dial_Vignette\\";
const char* const kDebugItem = "debug";
const char* const kSpinSound = "SFX_DialSpin";
const char* const kSundialTask = "TASK_COMPLETE_SUNDIAL";
constexpr float kRootX = 200.0f, kRootY = 100.0f;
constexpr float kSpinFadeMs = 150.0f;
constexpr float kSnapDegrees = 8.0f;
constexpr int32_t kPuzzleCursor = 13;
constexpr int32_t kHandCursor = 14;
constexpr float kPixelAlphaThreshold = 1.0f / 255.0f;

float Width(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualWidth()); }
float Height(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualHeight()); }

// Made before the close-up and without a parent, since the frame takes its size from this picture.
// A picture that cannot be read is logged and its node still returned, which leaves the frame with
// no area.
TSceneNode* NewDarkBackground() {
  TSceneNode* node = NewPicture("bg", kArt + "Bkg_Dark.png", nullptr, 0.0f, 0.0f);
  if (Width(node) <= 0.0f || Height(node) <= 0.0f)
    LogError("Close-up " + TVignetteManager::ConvertVignetteTypeToString(EWCSundial) + ": its background " + kArt +
             "Bkg_Dark.png could not be read");
  return node;
}

void Show(TBaseSceneNode* node, bool visible) { node->Transform()->SetVisible(visible); }

// Angles held by the transform lie in -180..180 already; a full turn of the drag lands
// there too, so the snap test sees the ring's real offset from upright.
float Normalised(float degrees) {
  // fmod keeps the sign of its first argument, so a negative remainder is moved up one turn before
  // the 180 comes off. 355 gives 175, then -5; -190 gives -10, then 350, then 170. Exactly 180
  // comes out as -180.
  float a = std::fmod(degrees + 180.0f, 360.0f);
  if (a < 0.0f) a += 360.0f;
  return a - 180.0f;
}

std::string PieceGlint(int32_t id) { return "PuzzlePiece" + std::to_string(id); }

}  // namespace

// ---------------------------------------------------------------------------------------
// A piece slot

TWCSundialVignettePiece::TWCSundialVignettePiece(int32_t id, TWCSundialVignette* vignette)
    : TBaseSceneNode(), m_WCSundialVignette(vignette), m_ID(id) {
  const std::string number = std::to_string(id);
  m_DarkPiece = new TSceneNode("Dark" + number, kArt + "piece-" + number + "_dark.png", TVec3(0, 0, 0), this, true);
  m_DarkPiece->SetAnchorToImageCenter();
  m_NormalPiece = new TSceneNode("Normal" + number, kArt + "piece-" + number + ".png", TVec3(0, 0, 0), this, true);
  m_NormalPiece->SetAnchorToImageCenter();
  m_NormalPiece->Transform()->SetVisible(false);
  m_NormalPiece->Transform()->m_Alpha = 0.0f;
  const float w = Width(m_NormalPiece), h = Height(m_NormalPiece);
  // The pictures are anchored at their centres, so the box lies around the node's origin as well:
  // 60 by 40 gives -30..30 by -20..20. A volume the node refuses is still ours to delete.
  auto* box = new TBoundingBox(TVec3(-w / 2.0f, -h / 2.0f, 0), TVec3(w / 2.0f, h / 2.0f, 0), "Piece");
  if (!AddBoundingVolume(box, 0)) delete box;
  m_IsExecutingMouseEvents = true;
  m_CursorID = kPuzzleCursor;
  Transform()->m_Alpha = 0.0f;  // nothing shows until placed
  SetName(number);
  m_AlphaAnim = std::make_unique<TAlphaAnim>(m_NormalPiece, 0.0f, 1.0f, 1.0f, true);
  m_AlphaAnim->AddOnStopAnimationListener([this] { OnFadedIn(); });
}

// The fade's listener calls back into this piece, so it is cleared first; a stop during
// destruction could otherwise reach OnFadedIn.
TWCSundialVignettePiece::~TWCSundialVignettePiece() {
  m_AlphaAnim->ClearOnStopAnimationListeners(true);
  m_AlphaAnim.reset();
}

// The dark picture stays up under the fade until OnFadedIn hides it, so the slot never goes blank
// between the two. The piece's own alpha is not raised here: the caller must already have set it
// to 1.
void TWCSundialVignettePiece::FadeIn() {
  Show(m_NormalPiece, true);
  m_AlphaAnim->StartAnimation();
}

void TWCSundialVignettePiece::OnFadedIn() { Show(m_DarkPiece, false); }

void TWCSundialVignettePiece::ShowNormal() {
  Show(m_DarkPiece, false);
  Show(m_NormalPiece, true);
  m_NormalPiece->Transform()->m_Alpha = 1.0f;
}

// ---------------------------------------------------------------------------------------
// A ring

TWCSundialRing::TWCSundialRing(TWCSundialVignette* vignette, int32_t id, const TVec3& position)
    : TSceneNode("Ring", kArt + "Ring" + std::to_string(id) + ".png", false, true),
      m_ID(id),
      m_SundialVignette(vignette) {
  SetName("Ring" + std::to_string(id));
  Transform()->m_Position = position;
  SetAnchorToImageCenter();
  // Measured across the picture, not around its anchor: 200 by 200 gets centre 100, 100 and radius
  // 100. The whole disc is covered, so the rings' areas overlap and their child order settles
  // which one is pressed.
  const float half = Width(this) / 2.0f;
  auto* circle = new TBoundingCircle(TVec3(half, Height(this) / 2.0f, 0), half, "Ring");
  if (!AddBoundingVolume(circle, 0)) delete circle;
  Transform()->m_Alpha = 0.0f;
  m_CursorID = kHandCursor;
  SetOnMouseLeftButtonPressCallBackFunction([this] { OnPress(); });
  SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnRelease(); });
  // A drag can end with the cursor off the ring, and that release must stop the turn and test the
  // snap too.
  SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { OnRelease(); });
  // About the ring's own centre, following the mouse's turn rather than its angle.
  m_RotationAnim = std::make_unique<TMouseRotationFixedPositionAnim>(this, TVec3(0, 0, 0), false, 0.0f, true);
  m_RotationAnim->AddOnFrameListener([this] { OnRotateFrame(); });
  m_AlphaAnim = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, 2.0f, true);
  m_AlphaAnim->AddOnStopAnimationListener([this] { OnFadeInFinished(); });
}

TWCSundialRing::~TWCSundialRing() {
  m_AlphaAnim->ClearOnStopAnimationListeners(true);
  m_AlphaAnim.reset();
  m_RotationAnim.reset();
}

void TWCSundialRing::FadeIn() { m_AlphaAnim->StartAnimation(); }

void TWCSundialRing::OnFadeInFinished() { m_IsExecutingMouseEvents = true; }

void TWCSundialRing::OnPress() {
  m_RotationAnim->StartAnimation();
  SetSoundEventVolumeWithFade(kSpinSound, 1.0f, kSpinFadeMs);
}

// The spin loop is already playing, so only its volume is worked here. A frame's turn of 1.5 or
// -1.5 sounds at full and 0.4 fades to silence, so a ring held still goes quiet with the button
// down.
void TWCSundialRing::OnRotateFrame() {
  const bool turning = std::fabs(m_RotationAnim->PrevFrameRotationDelta()) >= 1.0f;
  SetSoundEventVolumeWithFade(kSpinSound, turning ? 1.0f : 0.0f, kSpinFadeMs);
}

void TWCSundialRing::OnRelease() {
  m_RotationAnim->StopAnimation();
  const float rotation = Normalised(Transform()->Rotation());
  // The limit is inclusive: 367 normalises to 7 and snaps to 0, while -9 stays put and can be
  // dragged again. The mouse goes off before the report, so a locked ring is neither turned nor
  // reported a second time.
  if (std::fabs(rotation) <= kSnapDegrees) {
    Transform()->SetRotation(0.0f);
    m_IsExecutingMouseEvents = false;
    m_SundialVignette->OnRingPieceCompleted(m_ID);
  }
  SetSoundEventVolumeWithFade(kSpinSound, 0.0f, kSpinFadeMs);
}

// ---------------------------------------------------------------------------------------
// The sundial

TWCSundialVignette::TWCSundialVignette(TWCSundialSaveState* saveState)
    : TWCSundialVignette(saveState, NewDarkBackground()) {}

// The base class is initialised before the members, so the loaded background comes in as an
// argument to give the frame its far corner: 600 by 500 makes a frame from 200, 100 to 800, 600.
TWCSundialVignette::TWCSundialVignette(TWCSundialSaveState* saveState, TSceneNode* background)
    : TRectangleVignette(EWCSundial, kRootX, kRootY, kRootX + Width(background), kRootY + Height(background)),
      m_Background(background),
      m_SaveState(saveState) {
  // The pointer must be settled before ApplySaveState reads through it, and that in turn needs the
  // nodes and glints from CreateObjects.
  m_SaveState = RecordOrOwn(m_SaveState, m_ownRecord);
  m_Root = new TBaseSceneNode(TVec3(kRootX, kRootY, 0), nullptr);
  m_Root->SetName("root");
  m_Root->AddChild(m_Background, true);
  m_LitBackground = NewPicture("bg", kArt + "Bkg.png", m_Root, 0.0f, 0.0f);
  Show(m_LitBackground, false);
  m_VignetteRoot->AddChild(m_Root, true);
  CreateObjects();
  ApplySaveState();
}

TWCSundialVignette::~TWCSundialVignette() {
  // No effect may run from the paths' stops while the nodes go.
  for (TAnimationPath* path : {m_3PieceGlowAnim.get(), m_SolvedAnim.get()}) path->ClearOnStopAnimationListeners(true);
  // The paths own these fades, so their listeners are cleared before the resets below, while the
  // pointers are still good.
  for (TAlphaAnim* fade : {m_3PieceGlowFadeInAnim, m_3PieceGlowFadeOutAnim, m_SolvedLightAlphaAnim, m_SolvedLightFireAnim})
    fade->ClearOnStopAnimationListeners(true);
  m_3PieceGlowAnim.reset();
  m_SolvedAnim.reset();
}

// Children are added from back to front: slots, glow, rings, the two solved lights, the disc.
// Moving a block changes what covers what.
void TWCSundialVignette::CreateObjects() {
  for (int32_t id = 1; id <= 2; ++id) {
    auto* piece = new TWCSundialVignettePiece(id, this);
    piece->SetOnMouseLeftButtonPressCallBackFunction([this, piece] { OnPuzzlePiecePressed(piece); });
    m_Root->AddChild(piece, true);
    m_PuzzlePiece[static_cast<size_t>(id - 1)] = piece;
  }
  Piece(1)->Transform()->m_Position.SetVec(302.0f, 132.0f, 0.0f);
  Piece(2)->Transform()->m_Position.SetVec(382.0f, 373.0f, 0.0f);
  Piece(2)->m_IsExecutingMouseEvents = false;

  m_3PieceGlow = new TSceneNode("Glow", kArt + "3_piece_glow_add.png", TVec3(63, 32, 0), m_Root, true);
  m_3PieceGlow->Transform()->m_Alpha = 0.0f;
  Show(m_3PieceGlow, false);

  // Ring 0 last, so it is on top and hit first.
  const float startRotation[4] = {140.0f, -131.0f, 77.0f, -64.0f};
  for (int32_t id = 3; id >= 0; --id) {
    auto* ring = new TWCSundialRing(this, id, TVec3(286, 255, 0));
    // Each start angle is well outside the snap limit, the nearest being -64, so a new ring needs
    // a real turn. Angles are not recorded: an unfinished ring is back at this one when the
    // close-up is rebuilt.
    ring->Transform()->SetRotation(startRotation[id]);
    Show(ring, false);
    m_Root->AddChild(ring, true);
    m_Rings[static_cast<size_t>(id)] = ring;
  }

  m_SolvedFireGlow = new TSceneNode("Fire", kArt + "_0000_solved_firelight.png", TVec3(1, 0, 0), m_Root, true);
  m_SolvedFireGlow->Transform()->m_Alpha = 0.0f;
  Show(m_SolvedFireGlow, false);
  m_SolvedLightGlow =
      new TSceneNode("Light", kArt + "Solved_light_addtiive_50.png", TVec3(281, 251, 0), m_Root, true);
  m_SolvedLightGlow->SetAnchorToImageCenter();
  m_SolvedLightGlow->Transform()->m_Scale.SetVec(2.0f, 2.0f, 1.0f);
  m_SolvedLightGlow->Transform()->m_Alpha = 0.0f;
  Show(m_SolvedLightGlow, false);

  m_Symbol = new TInventoryItemSceneNode("TOOL_EyeSymbol", "EyeSymbol", kArt + "Eye_puzzle_piece.png", false);
  auto* pixels = new TPixelPerfectCollision(m_Symbol, kPixelAlphaThreshold, "");
  if (!m_Symbol->AddBoundingVolume(pixels, 0)) delete pixels;
  m_Symbol->Transform()->m_Position.SetVec(364.5f, 376.5f, 0.0f);
  m_Symbol->SetOnMouseLeftButtonPressCallBackFunction([this] { OnSymbolClick(); });
  m_Root->AddChild(m_Symbol, true);

  // The glow rises to full (additive), the rings appear, the glow goes; then the slots go.
  m_3PieceGlowFadeInAnim = new TAlphaAnim(m_3PieceGlow, -1.0f, 0.0f, 1.0f, false);
  m_3PieceGlowFadeOutAnim = new TAlphaAnim(m_3PieceGlow, -1.0f, 0.0f, 1.0f, true);
  m_3PieceGlowAnim = std::make_unique<TAnimationPath>(false);
  m_3PieceGlowAnim->AddPathNode(m_3PieceGlowFadeInAnim);
  // This attaches to the animation added last, so it must stay between the two AddPathNode calls;
  // after the second, the rings would wait for the glow to fade out.
  m_3PieceGlowAnim->AddOnStopListenerToLastAnimationAdded([this] { FadeInRings(); });
  m_3PieceGlowAnim->AddPathNode(m_3PieceGlowFadeOutAnim);
  m_3PieceGlowAnim->AddOnStopAnimationListener([this] { HidePuzzlePieces(); });

  m_SolvedLightFireAnim = new TAlphaAnim(m_SolvedLightGlow, -1.0f, 0.0f, 2.0f, false);
  m_SolvedLightAlphaAnim = new TAlphaAnim(m_SolvedFireGlow, 0.0f, 1.0f, 2.0f, true);
  m_SolvedAnim = std::make_unique<TAnimationPath>(false);
  m_SolvedAnim->AddPathNode(m_SolvedLightFireAnim);
  m_SolvedAnim->AddPathNode(m_SolvedLightAlphaAnim);
  m_SolvedAnim->AddPathNode(new TDelayAnim(false, 500.0f));
  m_SolvedAnim->AddOnStopAnimationListener([this] { OnSolvedAnimFinished(); });

  // Each slot has a glint group of its own, so one can stop while the other still glints. The
  // second starts off because the disc covers its slot.
  m_glintManager->AddVignetteGlint(PieceGlint(1), PieceGlint(1), m_Root, std::make_unique<TVec3>(287, 131, 0), false,
                                   nullptr);
  m_glintManager->AddVignetteGlint(PieceGlint(2), PieceGlint(2), m_Root, std::make_unique<TVec3>(356, 390, 0), false,
                                   nullptr);
  m_glintManager->SetGlintGroupActive(PieceGlint(2), false);
}

void TWCSundialVignette::ApplySaveState() {
  EnableSkip(m_SaveState);
  // This opens slot 2 even when its piece is in, and the branches below shut it again. Run after
  // them, it would leave a filled slot taking presses.
  if (m_SaveState->m_SymbolTaken) {
    Show(m_Symbol, false);
    m_Symbol->m_IsExecutingMouseEvents = false;
    Piece(2)->m_IsExecutingMouseEvents = true;
    m_glintManager->SetGlintGroupActive(PieceGlint(2), true);
  }
  if (!m_SaveState->GetAllPuzzlePiecesPlaced()) {
    for (int32_t id = 1; id <= 2; ++id) {
      if (!m_SaveState->GetPuzzlePiecePlaced(id)) continue;
      TWCSundialVignettePiece* piece = Piece(id);
      Show(piece, true);
      piece->Transform()->m_Alpha = 1.0f;
      piece->m_IsExecutingMouseEvents = false;
      piece->ShowNormal();
      m_glintManager->SetGlintGroupActive(PieceGlint(id), false);
    }
  } else {
    for (int32_t id = 1; id <= 2; ++id) {
      Show(Piece(id), false);
      Piece(id)->m_IsExecutingMouseEvents = false;
      m_glintManager->SetGlintGroupActive(PieceGlint(id), false);
    }
    for (TWCSundialRing* ring : m_Rings) {
      Show(ring, true);
      ring->Transform()->m_Alpha = 1.0f;
      ring->m_IsExecutingMouseEvents = true;
    }
    // The gauge charges again, as it did when the second piece went in.
    SetSkipActive(true);
  }
  // Must follow the branch that switches every ring on. With rings 0 and 2 recorded, those are set
  // upright and locked, while 1 and 3 come back at -131 and -64, ready to turn.
  for (TWCSundialRing* ring : m_Rings) {
    if (!m_SaveState->GetRingPieceCompleted(ring->ID())) continue;
    ring->Transform()->SetRotation(0.0f);
    ring->m_IsExecutingMouseEvents = false;
  }
  if (m_SaveState->GetAllRingsCompleted()) {
    Show(m_LitBackground, true);
    Show(m_Background, false);
  }
}

void TWCSundialVignette::OnVignetteOpened() {
  // The spin loop runs silently while open; a turning ring raises it.
  PlaySoundEvent(kSpinSound);
  SetSoundEventVolume(kSpinSound, 0.0f);
}

// The swap goes by the record, not by the solved path, so it also holds when the close-up is shut
// before the lights finish. Opening the same object again then shows the lit picture without the
// glows.
void TWCSundialVignette::OnVignetteClosed() {
  StopSoundEvent(kSpinSound);
  if (m_SaveState->GetAllRingsCompleted()) {
    Show(m_Background, false);
    Show(m_LitBackground, true);
    Show(m_SolvedLightGlow, false);
    Show(m_SolvedFireGlow, false);
  }
}

void TWCSundialVignette::OnSymbolClick() {
  // The pick-up node has added the disc and hidden itself.
  m_SaveState->m_SymbolTaken = true;
  Piece(2)->m_IsExecutingMouseEvents = true;
  SetItemActiveVisible("NIGHTEyePiece", false);
  SetTaskStepComplete("TASK_SOLVE_EYE_PUZZLE", "PICK_UP_DISC_3");
  m_glintManager->SetGlintGroupActive(PieceGlint(2), true);
}

void TWCSundialVignette::OnPuzzlePiecePressed(TWCSundialVignettePiece* sender) {
  const int32_t id = sender->ID();
  const std::string held = GetItemNameOnCursor();
  if (held.empty()) {
    ShowTip("TIP_SUN_DIAL_NEED_PIECE");
    return;
  }
  // Slot 1 takes TOOL_WCSundialPiece1 and refuses TOOL_WCSundialPiece2. The debug item fits either
  // slot while it is open and is used up like a real piece.
  const bool accepted =
      held == "TOOL_WCSundialPiece" + std::to_string(id) || (held == kDebugItem && !m_SaveState->GetPuzzlePiecePlaced(id));
  if (!accepted) {
    ShowTip("TIP_SUN_DIAL_WRONG_TOOL");  // the item stays on the cursor
    return;
  }
  RemoveItemFromPlayerInventory(held);
  Show(sender, true);
  sender->Transform()->m_Alpha = 1.0f;
  sender->m_IsExecutingMouseEvents = false;
  sender->FadeIn();
  m_SaveState->SetPuzzlePiecePlaced(id, true);
  // Must come before Show3PieceGlow, which hides both PiecePlaced items once the second piece is
  // in; the other way round, the last one would stay visible.
  SetItemActiveVisible("PiecePlaced" + std::to_string(id), true);
  m_glintManager->SetGlintGroupActive(PieceGlint(id), false);
  PlaySoundEvent("SFX_PlaceSundialPiece");
  if (m_SaveState->GetAllPuzzlePiecesPlaced()) Show3PieceGlow();
  SetTaskStepComplete(kSundialTask, id == 1 ? "PLACE_SUNDIAL_PIECE_1" : "PLACE_SUNDIAL_PIECE_2");
}

void TWCSundialVignette::Show3PieceGlow() {
  PlaySoundEvent("SFX_SundialTurnColor");
  SetItemActiveVisible("PiecePlaced1", false);
  SetItemActiveVisible("PiecePlaced2", false);
  SetItemActiveVisible("manhole", true);
  EnableSkip(m_SaveState);
  SetSkipActive(true);
  m_3PieceGlowAnim->StartPath(0);
  Show(m_3PieceGlow, true);
}

// Called when the glow's first fade stops. The rings still have alpha 0 here and come up through
// their own fades, each taking the mouse when its fade ends.
void TWCSundialVignette::FadeInRings() {
  for (TWCSundialRing* ring : m_Rings) {
    ring->FadeIn();
    Show(ring, true);
  }
}

void TWCSundialVignette::HidePuzzlePieces() {
  for (TWCSundialVignettePiece* piece : m_PuzzlePiece) Show(piece, false);
}

// Every call made with all four rings recorded runs the whole finish, IncMusicLayer included, so
// that state should be reported once.
void TWCSundialVignette::OnRingPieceCompleted(int32_t ringID) {
  m_SaveState->SetRingPieceCompleted(ringID, true);
  if (!m_SaveState->GetAllRingsCompleted()) return;
  PlaySoundEvent("SFX_SundialComplete");
  if (m_SaveState->m_SymbolTaken) m_SaveState->SetCompleted(true);
  SetTaskStepComplete(kSundialTask, "ORIENT_SUNDIAL_RINGS");
  Show(m_SolvedLightGlow, true);
  Show(m_SolvedFireGlow, true);
  m_SolvedAnim->StartPath(0);
  m_SaveState->m_ShowSparkle = false;
  SetGlobalFriendlyValue("gWindmillCityTurnedToDay", 1.0f);
  IncMusicLayer();
}

// The rings are already in the record by now, so without an engine or manager the close-up stays
// open but the solution is kept.
void TWCSundialVignette::OnSolvedAnimFinished() {
  if (TGameEngine* engine = PublishedGameEngine(); engine != nullptr && engine->VignetteManager() != nullptr)
    engine->VignetteManager()->CloseVignette(EWCSundial, false);
}

// The rings are recorded directly and a single report runs the finish. Calling
// OnRingPieceCompleted in the loop could repeat it: with just ring 0 open, all four calls would
// find the set complete. The rings' angles are not changed here.
void TWCSundialVignette::OnSkip() {
  for (int32_t ring = 0; ring <= 3; ++ring) m_SaveState->SetRingPieceCompleted(ring, true);
  OnRingPieceCompleted(0);
}
