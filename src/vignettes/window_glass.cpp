/*
 * Runs one window piece from the drop under the mouse to its final place. Mouse releases end the
 * turn or drag, then ask the puzzle for the win check, the record update and the placing check, in
 * that order. Slides run on one path that moves and turns the piece together, and their listeners
 * mute the mouse and report each frame to the puzzle. Once m_Snapped is set, the end of a slide
 * neither wakes the piece nor reports it.
 */
#include "vignettes/window_glass.h"

#include <algorithm>

#include "platform/random.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/mouse_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/mouse_handler.h"
#include "scene/transform.h"
#include "services/sound_manager.h"
#include "vignettes/window_puzzle.h"

namespace {

constexpr int32_t kRotateCursor = 17;
constexpr int32_t kHandCursor = 14;
constexpr float kTurnBorder = 20.0f;
constexpr float kSlideMs = 650.0f;
constexpr int32_t kMaxSlideTurn = 179;
constexpr float kGlowAlpha = -0.5f;

}  // namespace

TWindowPiece::TWindowPiece(int32_t id, EWindowPieceType type, const std::string& name, const std::string& toolName,
                           const std::string& filePath, TWindowPuzzleVignette* vignette)
    : TSceneNode(name, filePath, true, true), m_type(type), m_Vignette(vignette), m_ID(id), m_ToolName(toolName) {
  SetName(name);
  SetAnchorToImageCenter();
  const int32_t w = GetCurrentVisualWidth(), h = GetCurrentVisualHeight();
  // The test is on area: a 75 x 75 picture (5625) does not turn, a 75 x 76 one (5700) does.
  m_noRotate = w * h <= kNoRotateArea;
  if (!m_noRotate) {
    AddFrameBoundingFrame(0, false);
    m_IsExecutingMouseEvents = true;
    m_CursorID = kRotateCursor;
    SetOnMouseLeftButtonDownCallBackFunction([this] { OnRotatePress(); });
    SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnRotateRelease(); });
    // The release outside is bound as well, so a turn also ends when the button goes up off the
    // piece.
    SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { OnRotateRelease(); });
  }
  Transform()->SetVisible(false);

  // The border turns and the middle drags; a piece too small to turn drags from all of it.
  const float border = m_noRotate ? 0.0f : kTurnBorder;
  // Half sizes, because the piece is anchored at its centre: a 100 x 80 picture that turns gets a
  // drag box of 30 and 20 to each side, which leaves the 20-unit border free.
  const float hw = static_cast<float>(w) / 2.0f - border, hh = static_cast<float>(h) / 2.0f - border;
  m_DragCollision = new TBaseSceneNode(TVec3(0, 0, 0), this);
  m_DragCollision->SetName(name + "Drag");
  auto* box = new TBoundingBox(TVec3(-hw, -hh, 0), TVec3(hw, hh, 0), "");
  // The node owns the box only when it accepts it.
  if (!m_DragCollision->AddBoundingVolume(box, 0)) delete box;
  m_DragCollision->m_IsExecutingMouseEvents = true;
  m_DragCollision->m_CursorID = kHandCursor;
  m_DragCollision->SetOnMouseLeftButtonDownCallBackFunction([this] { OnDragPress(); });
  m_DragCollision->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnDragRelease(); });
  m_DragCollision->SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { OnDragRelease(); });

  // The glow is the piece's own picture again, drawn additively over it.
  m_snapGlow = new TSceneNode("snapGlow", filePath, true, true);
  m_snapGlow->SetName("snapGlow");
  m_snapGlow->SetAnchorToImageCenter();
  m_snapGlow->Transform()->m_Alpha = kGlowAlpha;
  AddChild(m_snapGlow, true);

  m_RotateAnim = std::make_unique<TMouseRotationFixedPositionAnim>(this, TVec3(0, 0, 0), false, 0.0f, true);
  m_FadeOut = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, 2.0f, false);
  m_FadeOut->AddOnStopAnimationListener([this] { OnFadeOutStop(); });
  m_snapGlowAnim =
      std::make_unique<TFadeHoldFadeAnim>(m_snapGlow, kGlowAlpha, -1.0f, 0.0f, 500.0f, 500.0f, 500.0f, false, false);
  m_snapGlowAnim->SetEaseType(EEaseOut);
  m_snapGlowAnim->AddOnStopAnimationListener([this] { m_snapGlow->Transform()->SetVisible(false); });

  m_scatterPath = std::make_unique<TAnimationPath>(false);
  // Both end points are placeholders; StartSlide fills them in before each run.
  m_scatterMove = new TLinePathTimeAnim(this, TVec3(0, 0, 0), TVec3(0, 0, 0), kSlideMs, false, false);
  m_scatterMove->SetEaseType(EEaseOut);
  m_scatterMove->AddOnFrameListener([this] { OnMoveFrame(); });
  m_scatterMove->AddOnStartAnimationListener([this] { OnMoveStart(); });
  m_scatterMove->AddOnStopAnimationListener([this] { OnMoveStop(); });
  m_scatterPath->AddPathNode(m_scatterMove);
  // The turn joins the move's path node and lasts as long, so both run together and the path stops
  // after both.
  m_scatterRot = new TRotateByTimeAnim(this, 0.0f, kSlideMs, EEaseOut, false, false);
  m_scatterPath->AddAnimationToLastNode(m_scatterRot);
  // The frame reports come before each step, so the slide's last place and turn are
  // stored once both have ended.
  m_scatterPath->AddOnStopAnimationListener([this] {
    if (!m_Snapped) m_Vignette->OnPieceMoveFrame(m_type, m_ID);
  });
}

TWindowPiece::~TWindowPiece() {
  // Nothing that still runs may call back into this half-freed piece.
  m_scatterMove->ClearOnStopAnimationListeners(true);
  m_scatterPath->ClearOnStopAnimationListeners(true);
  // This also frees the move and the turn, which the path owns, so neither pointer may be used
  // below.
  m_scatterPath.reset();
  m_FadeOut->ClearOnStopAnimationListeners(true);
  m_snapGlowAnim->ClearOnStopAnimationListeners(true);
}

bool TWindowPiece::IsSliding() const { return m_scatterMove->IsRunning(); }

float TWindowPiece::ScatterTurn() const { return m_scatterRot->m_RotateBy; }

// ---------------------------------------------------------------------------------------
// The mouse

void TWindowPiece::OnRotatePress() {
  // The button-down event repeats while the button is held; the turn starts once.
  if (!m_RotateAnim->IsRunning()) m_RotateAnim->StartAnimation();
}

// The win check reads the live place and angle, so on the last piece the win sequence starts
// before this piece has snapped or been marked complete.
void TWindowPiece::OnRotateRelease() {
  m_RotateAnim->StopAnimation();
  m_Vignette->CheckWinState();
  m_Vignette->OnPieceRotateRelease(m_type, m_ID);
  CheckPosRotation();
}

void TWindowPiece::OnDragPress() {
  m_Vignette->SetCurrDragPiece(this);
  StartDrag();
}

void TWindowPiece::OnDragRelease() {
  m_Vignette->SetCurrDragPiece(nullptr);
  StopDrag();
  m_Vignette->CheckWinState();
  m_Vignette->OnPieceDragRelease(m_type, m_ID);
  // When the piece lies in its place, the snap also stops a slide back that OnPieceDragRelease has
  // just started.
  CheckPosRotation();
}

// ---------------------------------------------------------------------------------------
// Placing

void TWindowPiece::AddToWindow() {
  Transform()->SetVisible(true);
  if (MouseHandler != nullptr)
    Transform()->m_Position.SetVec(static_cast<float>(MouseHandler->GetCurrentMouseX()),
                                   static_cast<float>(MouseHandler->GetCurrentMouseY()), 0.0f);
  // Comes after the move to the mouse, because the puzzle records the place the piece has now.
  m_Vignette->OnAddToWindow(m_type, m_ID);
}

// Also needs the record to say the piece is placed, so AddToWindow has to come first.
bool TWindowPiece::InCorrectPosition() const { return m_Vignette->IsPieceComplete(m_type, m_ID); }

void TWindowPiece::CheckPosRotation() {
  if (InCorrectPosition()) SnapToFinal(true);
}

void TWindowPiece::SnapToFinal(bool animate) {
  // A slide still running would carry the piece off its place again.
  m_scatterPath->StopAnimation();
  Transform()->m_Position = m_Vignette->GetPieceDesiredPos(m_type, m_ID);
  Transform()->SetRotation(0.0f);
  // Set after the path has stopped: the stop can run OnMoveStop, which would switch the mouse back
  // on if the lines below came earlier.
  m_Snapped = true;
  m_IsExecutingMouseEvents = false;
  m_DragCollision->m_IsExecutingMouseEvents = false;
  m_ChildrenMouseEventsDisabled = false;
  m_Vignette->OnSnapToFinal(m_type, m_ID);
  if (animate) {
    PlaySoundEvent("SFX_PlaceGlass");
    Glow(kGlowAlpha);
  } else {
    m_snapGlow->Transform()->m_Alpha = 0.0f;
    m_snapGlow->Transform()->SetVisible(false);
  }
}

void TWindowPiece::Glow(float alpha) {
  m_snapGlow->Transform()->SetVisible(true);
  m_snapGlow->Transform()->m_Alpha = alpha;
  // The fade starts from the same alpha the picture was just given, so the glow does not jump:
  // -0.5 for a snap, 0 when the whole window lights up.
  m_snapGlowAnim->m_alphaStart = alpha;
  m_snapGlowAnim->StartAnimation();
}

void TWindowPiece::SnapToSaveState(bool animate) {
  // The target is read back from the record, so the caller must store the new place first.
  const TVec3 target = m_Vignette->StoredPos(m_type, m_ID);
  if (animate) {
    StartSlide(target);
  } else {
    Transform()->m_Position = target;
  }
}

void TWindowPiece::Scatter(const TVec3& target) { StartSlide(target); }

void TWindowPiece::StartSlide(const TVec3& target) {
  // A piece the player cannot turn slides upright; a random turn could leave it beyond the 15
  // degrees with no way back.
  m_scatterRot->m_RotateBy = m_noRotate ? 0.0f : static_cast<float>(Random(kMaxSlideTurn + 1));
  m_scatterMove->m_Point1 = Transform()->m_Position;
  m_scatterMove->m_Point2 = target;
  m_scatterPath->StartAnimation();
}

void TWindowPiece::OnMoveStart() {
  m_IsExecutingMouseEvents = false;
  // Mutes the drag area through its parent and leaves the area's own flag as it was.
  m_ChildrenMouseEventsDisabled = true;
}

void TWindowPiece::OnMoveStop() {
  // A snapped piece must stay deaf, whatever ends its slide.
  if (m_Snapped) return;
  m_IsExecutingMouseEvents = !m_noRotate;
  m_ChildrenMouseEventsDisabled = false;
}

void TWindowPiece::OnMoveFrame() { m_Vignette->OnPieceMoveFrame(m_type, m_ID); }

void TWindowPiece::OnFadeOutStop() {
  m_IsExecutingMouseEvents = false;
  m_DragCollision->m_IsExecutingMouseEvents = false;
  Transform()->SetVisible(false);
}
