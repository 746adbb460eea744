/*
 * Passes glyphs between the two lists of the vignette's letter manager and takes them out of play.
 * The iris tests its catching box against the falling list, m_Letters, and for each hit adds a
 * rising glyph with the same ID. The crows test themselves against the rising list, m_CalLetters;
 * a hit spends the glyph and hides the crow. Both sides only flag a letter through m_Dispose and
 * skip letters already flagged, so none is used twice. Each ring keeps its hidden crows in
 * m_InvisibleList, which eating crows refill and the ring's repeating delay draws from.
 */
#include "vignettes/scroll_crows.h"

#include <string>

#include "platform/random.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/listeners.h"
#include "scene/animation/mouse_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"
#include "vignettes/scroll_game.h"
#include "vignettes/scroll_letters.h"

namespace {

constexpr int32_t kHandCursor = 14;
const char* const kFolder = "data\\ART\\Chapter2\\Book_Bridge\\Scroll_Vignette\\";

}  // namespace

// ---------------------------------------------------------------------------------------
// A crow

TCrow::TCrow(TCrowCircle* circle, TLBScrollsVignette* vignette)
    : TSceneNode("Crow", std::string(kFolder) + "crow.png", true, true), m_Circle(circle), m_vignette(vignette) {
  SetName("Crow");
  Transform()->m_Alpha = 0.0f;
  SetAnchorToImageCenter();
  // The final true runs the fade up to 1. OnDelayDone starts it for a crow it takes off the ring's
  // m_InvisibleList.
  m_Appear = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, 2.0f, true);
  const float halfWidth = static_cast<float>(GetCurrentVisualWidth()) / 2.0f;
  const float halfHeight = static_cast<float>(GetCurrentVisualHeight()) / 2.0f;
  auto* circleVolume = new TBoundingCircle(TVec3(halfWidth, halfHeight, 0), 20.0f, "");
  // The node owns the volume only when AddBoundingVolume returns true; otherwise it must be freed
  // here.
  if (!AddBoundingVolume(circleVolume, 0)) delete circleVolume;
}

TCrow::~TCrow() { m_Appear.reset(); }

// The exact comparison holds because hiding stores 0 itself. Once a fade-in has lifted the alpha
// at all, the crow counts as visible and can eat.
bool TCrow::Hidden() const { return Transform()->m_Alpha == 0.0f; }

void TCrow::Update() {
  if (Hidden()) return;
  for (TScrollLetter* letter : m_vignette->m_LetterManager->m_CalLetters) {
    // A glyph already spent this frame (eaten by another crow, delivered) is not food.
    if (letter->m_Dispose || letter->GetParent() == nullptr) continue;
    if (!CheckCollision(letter)) continue;
    // The glyph is flagged, not removed, because the list is being walked; crows tested later see
    // the flag and leave it alone.
    letter->m_Dispose = true;
    // A crow still fading in stays hidden until it is brought back.
    m_Appear->StopAnimation();
    Transform()->m_Alpha = 0.0f;
    // No crow is listed twice: one that is visible enough to get here was taken off the list when
    // it was shown.
    m_Circle->m_InvisibleList.push_back(this);
    PlaySoundEvent("SFX_BirdEatSymbol");
    return;
  }
}

// ---------------------------------------------------------------------------------------
// A ring of crows

TCrowCircle::TCrowCircle(int32_t radius, int32_t visibleCount, int32_t count, TLBScrollsVignette* vignette,
                         int32_t direction)
    : m_Radius(radius), m_MaxCount(count), m_Vignette(vignette) {
  SetName("CrowRing" + std::to_string(radius));
  Transform()->m_Position.SetVec(210.0f, 590.0f, 0.0f);
  const float r = static_cast<float>(radius);
  // The mouse area is a band 40 to either side of the crows' path. Radius 200 gives 160 to 240 and
  // radius 300 gives 260 to 340, so a press falls on one ring at most.
  auto* ring = new TBoundingRing(TVec3(0, 0, 0), r + 40.0f, r - 40.0f, "");
  if (!AddBoundingVolume(ring, 0)) delete ring;
  m_IsExecutingMouseEvents = true;
  m_CursorID = kHandCursor;
  SetOnMouseLeftButtonPressCallBackFunction([this] { OnPress(); });
  SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnRelease(); });
  SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { OnRelease(); });

  for (int32_t i = 0; i < count; ++i) {
    auto* crow = new TCrow(this, vignette);
    // Position and pivot cancel out, which puts the turning point on the ring's centre. Rotation
    // alone then spreads the crows: with 20 of them, crow 5 stands at 90 degrees.
    crow->Transform()->m_Position.SetVec(0.0f, -r, 0.0f);
    crow->Transform()->m_Pivot.SetVec(0.0f, r, 0.0f);
    crow->Transform()->SetRotation(static_cast<float>(i) * 360.0f / static_cast<float>(count));
    AddChild(crow, true);
    m_Crows.push_back(crow);
    m_InvisibleList.push_back(crow);
  }
  // Every crow starts hidden and listed; this shows a random few and takes each off the list, so
  // none is picked twice. With 6 of 20, 14 stay listed.
  for (int32_t n = 0; n < visibleCount && !m_InvisibleList.empty(); ++n) {
    const int32_t k = Random(static_cast<int32_t>(m_InvisibleList.size()));
    m_InvisibleList[static_cast<size_t>(k)]->Transform()->m_Alpha = 1.0f;
    m_InvisibleList.erase(m_InvisibleList.begin() + k);
  }

  m_TLL = new TTriggerListenerListener(true, [this] { OnDelayDone(); }, false);
  m_DragAnim = std::make_unique<TMouseRotationFixedPositionAnim>(this, TVec3(0, 0, 0), false, 0.0f, true);
  m_Delay = std::make_unique<TDelayAnim>(m_TLL, static_cast<float>(m_MinRespawn), static_cast<float>(m_MaxRespawn),
                                         false);
  m_RotateAnim = std::make_unique<TRotationAnim>(this, static_cast<float>(m_Speed), direction > 0, false, 0.0f);
}

TCrowCircle::~TCrowCircle() {
  // Freeing a running delay would deliver its stop to OnDelayDone in a ring being destroyed, so
  // the listeners go first. The delay owns m_TLL, hence the pointer is only dropped.
  m_Delay->ClearOnStopAnimationListeners(true);
  m_TLL = nullptr;
  m_Delay.reset();
  m_DragAnim.reset();
  m_RotateAnim.reset();
}

void TCrowCircle::Start() {
  m_TLL->m_TriggerListener = true;
  m_Delay->StartAnimation();
  m_RotateAnim->StartAnimation();
}

void TCrowCircle::Stop() {
  // The listener is switched off before the delay is stopped; otherwise that stop would count as a
  // finished wait, bring back a crow and start the delay again.
  m_TLL->m_TriggerListener = false;
  m_Delay->StopAnimation();
  m_RotateAnim->StopAnimation();
}

void TCrowCircle::SetSpeed(int32_t degreesPerSec) {
  // m_Speed and the animation's own rate are set together, as the animation took only a copy of
  // the value when it was built.
  m_Speed = degreesPerSec;
  m_RotateAnim->m_DegreesPerSec = static_cast<float>(degreesPerSec);
}

void TCrowCircle::Update() {
  for (TCrow* crow : m_Crows) crow->Update();
}

void TCrowCircle::OnPress() {
  // Dragging and the ring's own turning both change its rotation, so one is stopped while the
  // other runs; OnRelease swaps them back.
  m_DragAnim->StartAnimation();
  m_RotateAnim->StopAnimation();
  PlaySoundEvent("SFX_BirdDrag");
}

void TCrowCircle::OnRelease() {
  m_DragAnim->StopAnimation();
  m_RotateAnim->StartAnimation();
  StopSoundEvent("SFX_BirdDrag");
}

void TCrowCircle::OnDelayDone() {
  // With every crow out there is nobody to bring back: only the wait starts again.
  if (m_InvisibleList.empty()) {
    m_Delay->StartAnimation();
    return;
  }
  const int32_t k = Random(static_cast<int32_t>(m_InvisibleList.size()));
  m_InvisibleList[static_cast<size_t>(k)]->m_Appear->StartAnimation();
  // Off the list as soon as its fade starts, so the next wait cannot choose the same crow again.
  m_InvisibleList.erase(m_InvisibleList.begin() + k);
  m_Delay->StartAnimation();
  PlaySoundEvent("SFX_BirdReturn");
}

// ---------------------------------------------------------------------------------------
// The iris

TScrollIris::TScrollIris(TLBScrollsVignette* vignette)
    : TSceneNode("ScrollIris", std::string(kFolder) + "Iris.png", true, true), m_ScrollVignette(vignette) {
  SetName("ScrollIris");
  Transform()->m_Position.SetVec(550.0f, 326.0f, 0.0f);
  AddFrameBoundingFrame(0, false);
  m_CursorID = kHandCursor;
  m_IsExecutingMouseEvents = true;
  SetOnMouseLeftButtonPressCallBackFunction([this] { OnPress(); });
  SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnRelease(); });
  SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { OnRelease(); });

  // The catching edge is a node of its own because the iris's own volume serves the mouse. With
  // the iris at 550, 326 the box covers x 555 to 620 and y 356 to 371 on the scroll.
  m_Book = new TBaseSceneNode();
  m_Book->SetName("IrisCatcher");
  m_Book->Transform()->m_Position.SetVec(5.0f, 30.0f, 0.0f);
  auto* box = new TBoundingBox(TVec3(0, 0, 0), TVec3(65, 15, 0), "");
  if (!m_Book->AddBoundingVolume(box, 0)) delete box;
  AddChild(m_Book, true);

  // Travel is limited to x 550 to 770; the iris starts at the left end.
  m_DragAnim = std::make_unique<THorizontalMouseDragAnim>(this, false, true, 550.0f, 770.0f, 0.0f);
}

TScrollIris::~TScrollIris() { m_DragAnim.reset(); }

void TScrollIris::OnPress() {
  m_DragAnim->StartAnimation();
  PlaySoundEvent("SFX_IrisDrag");
}

void TScrollIris::OnRelease() {
  m_DragAnim->StopAnimation();
  StopSoundEvent("SFX_IrisDrag");
}

void TScrollIris::Update() {
  TScrollsLetterManager* manager = m_ScrollVignette->m_LetterManager;
  // AddCalLetter adds to the other list: this one stays as it is during the visit.
  for (TScrollLetter* letter : manager->m_Letters) {
    if (letter->m_Dispose || letter->GetParent() == nullptr) continue;
    if (!m_Book->CheckCollision(letter)) continue;
    PlaySoundEvent("SFX_CatchSymbol");
    manager->AddCalLetter(letter->m_ID);
    letter->m_Dispose = true;
  }
}
