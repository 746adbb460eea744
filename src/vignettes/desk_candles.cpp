/*
 * Holds the stops of the two candle loops and the winning pattern, and runs the levers and candles
 * that move along them. A lever click blocks the buttons and starts the pull, whose start listener
 * sends each candle on that lever's stops to the next one. When a candle arrives it settles
 * exactly on its stop, asks the desk to check for a win and frees the buttons. Candles are found
 * by their coordinates and not by a stored stop index, so positions must match the tables exactly.
 */
#include "vignettes/desk_candles.h"

#include <cmath>
#include <string>

#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "services/sound_manager.h"
#include "vignettes/librarian_desk.h"

// Listed in the order candles travel, with the last stop leading back to the first; the dragon and
// griffin index into this order. The third number grows with y, from 0.5 at y 141 to 1.0 at y 446.
const TDeskStopPlace kFarLoopStops[kDeskStopsPerLoop] = {
    {242, 241, 0.7f}, {300, 273, 0.75f}, {360, 305, 0.8f},  {439, 347, 0.9f},  {527, 394, 1.0f}, {628, 446, 1.0f},
    {699, 390, 0.9f}, {772, 326, 0.8f},  {840, 263, 0.7f},  {753, 234, 0.65f}, {679, 207, 0.6f}, {603, 182, 0.6f},
    {537, 160, 0.55f}, {478, 141, 0.5f}, {417, 162, 0.55f}, {342, 193, 0.6f}};
// Four stops also belong to the far loop: (300, 273), (527, 394), (753, 234) and (537, 160).
// Candles pass between the loops there, so both tables must give these stops the same three
// numbers.
const TDeskStopPlace kFrontLoopStops[kDeskStopsPerLoop] = {
    {470, 189, 0.6f},  {391, 223, 0.65f}, {300, 273, 0.75f}, {188, 320, 0.85f}, {248, 360, 0.9f},  {321, 411, 0.95f},
    {413, 469, 1.0f},  {527, 394, 1.0f},  {616, 330, 0.9f},  {686, 280, 0.8f},  {753, 234, 0.65f}, {801, 195, 0.6f},
    {723, 170, 0.55f}, {653, 149, 0.55f}, {595, 133, 0.5f},  {537, 160, 0.55f}};
const TDeskSpot kDeskMustBeLit[kDeskLitCount] = {{300, 273}, {360, 305}, {439, 347}, {527, 394},
                                                 {391, 223}, {470, 189}, {616, 330}, {686, 280},
                                                 {537, 160}, {753, 234}, {603, 182}, {679, 207}};
// Together with kDeskMustBeLit this names each stop once: 16 + 16 - 4 shared = 28 places, 12 lit
// and 16 out. A stop moved in the loop tables must be moved here too.
const TDeskSpot kDeskMustBeOut[kDeskDarkCount] = {{242, 241}, {628, 446}, {699, 390}, {772, 326}, {840, 263}, {478, 141},
                                                  {417, 162}, {342, 193}, {188, 320}, {248, 360}, {321, 411}, {413, 469},
                                                  {801, 195}, {723, 170}, {653, 149}, {595, 133}};

namespace {
constexpr int32_t kHandCursor = 14;
constexpr float kPixelAlphaThreshold = 1.0f / 255.0f;
const char* const kDeskFolder = "data\\Art\\Chapter2\\Library_Desk\\";
}  // namespace

// ---------------------------------------------------------------------------------------
// The levers

TDeskTrack::TDeskTrack(TLLibrarianDeskVignette* desk, bool left)
    : TSceneNode("TrackSwitch",
                 std::string(kDeskFolder) + (left ? "AMB_Front_candle_control_handle.png" : "AMB_Far_candle_control_handle.png"),
                 true, true),
      m_Parent(desk),
      m_Left(left) {
  SetName("TrackSwitch");
  const float w = static_cast<float>(GetCurrentVisualWidth());
  const float h = static_cast<float>(GetCurrentVisualHeight());
  SetAnchorToImageCenter();
  if (left) {
    Transform()->m_Pivot.SetVec(w / 2.0f, h / 2.0f, 0.0f);
  } else {
    Transform()->m_Pivot.SetVec(w, h, 0.0f);
  }
  Transform()->SetRotation(left ? 33.0f : -7.0f);
  // A lever whose picture could not be read has no visual to hold the volume.
  auto* hit = new TPixelPerfectCollision(this, kPixelAlphaThreshold, "");
  if (!AddBoundingVolume(hit, 0)) delete hit;
  m_IsExecutingMouseEvents = true;
  m_CursorID = kHandCursor;
  SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnSwitchClick(); });
  // Pull and spring-back are equal and opposite turns, so the lever always returns to its rest
  // angle: 33 - 31 = 2, then 2 + 31 = 33. Unequal values would shift it a little with each click.
  m_Pull = std::make_unique<TRotateByTimeAnim>(this, left ? -31.0f : 7.0f, 500.0f, ELinear, false, false);
  m_SpringBack = std::make_unique<TRotateByTimeAnim>(this, left ? 31.0f : -7.0f, 250.0f, ELinear, false, false);
  // Despite the handler's name, this fires when the pull starts, so the candles travel during the
  // pull.
  m_Pull->AddOnStartAnimationListener([this] { OnSpringBackDone(); });
  m_Pull->AddOnStopAnimationListener([this] { OnPullDone(); });
}

// Stops OnPullDone from being called on a lever that is being destroyed.
TDeskTrack::~TDeskTrack() {
  m_Pull->ClearOnStopAnimationListeners(true);
  m_SpringBack->ClearOnStopAnimationListeners(true);
}

void TDeskTrack::OnSwitchClick() {
  PlaySoundEvent("SFX_Rotate");
  // Comes before the pull, whose start already sets the candles moving; the buttons are freed
  // again by the candles' OnMoveFinish.
  m_Parent->DisableButtons();
  m_Pull->StartAnimation();
  if (m_Left) {
    m_Parent->MetalBarOut()->StartAnimation();
    m_Parent->MetalBarMaskOut()->StartAnimation();
  }
}

// Shifts the lever's whole loop by one stop. With 16 stops, the candle on stop 3 goes to 4 and the
// one on 15 to (15 + 1) % 16 = 0.
void TDeskTrack::OnSpringBackDone() {
  const int32_t n = static_cast<int32_t>(m_Stops.size());
  // Without stops there is nothing to shift, and the modulo below would divide by zero.
  if (n == 0) return;
  // Every look-up reads the layout before the shift: the moves start now and change the
  // candles' positions only in the frames that follow.
  std::vector<TDeskCandle*> movers(static_cast<size_t>(n), nullptr);
  for (int32_t i = 0; i < n; ++i) {
    const TVec3& at = m_Stops[static_cast<size_t>(i)]->Pos();
    // An empty stop leaves null here and is passed over in the second loop.
    movers[static_cast<size_t>(i)] = m_Parent->GetCandle(at.m_X, at.m_Y);
  }
  for (int32_t i = 0; i < n; ++i)
    if (TDeskCandle* candle = movers[static_cast<size_t>(i)]) candle->Move(*m_Stops[static_cast<size_t>((i + 1) % n)]);
}

// The lever is back at rest 500 + 250 = 750 ms after the click, while the candles' own moves take
// 500 ms.
void TDeskTrack::OnPullDone() {
  m_SpringBack->StartAnimation();
  if (m_Left) {
    m_Parent->MetalBarIn()->StartAnimation();
    m_Parent->MetalBarMaskIn()->StartAnimation();
  }
}

// ---------------------------------------------------------------------------------------
// The candles

TDeskCandle::TDeskCandle(TLLibrarianDeskVignette* desk, int32_t id)
    : TSceneNode("Out", std::string(kDeskFolder) + "UnlitCandle.png", true, true), m_ID(id), m_Parent(desk) {
  SetName("Candle" + std::to_string(id));
  AddVisual("Lit", std::string(kDeskFolder) + "LitCandle.png");
  SetAnchorToImageCenter();
  m_Emitter = new TBaseSceneNode();
  m_Emitter->SetName("CandleFlameNode" + std::to_string(id));
  m_Emitter->Transform()->m_Position.SetVec(0.0f, -20.0f, 0.0f);
  m_Emitter->AddParticleEmitter("Tower_candleligh_Large", "CandleFlame" + std::to_string(id), nullptr, true, false, false);
  // The flame node is a child, so it moves and scales with the candle.
  AddChild(m_Emitter, true);
  // Move rewrites the end points of both animations each time, so the values given here are never
  // travelled.
  m_LineAnim = std::make_unique<TLinePathTimeAnim>(this, TVec3(0, 0, 0), TVec3(0, 0, 0), 500.0f, false, false);
  m_ScaleAnim = std::make_unique<TScaleTimeAnim>(this, TVec3(1, 1, 1), TVec3(1, 1, 1), 500.0f, false, false);
  // Only the line animation reports the end; the scale runs for the same 500 ms and is settled in
  // the same handler.
  m_LineAnim->AddOnStopAnimationListener([this] { OnMoveFinish(); });
}

TDeskCandle::~TDeskCandle() { m_LineAnim->ClearOnStopAnimationListeners(true); }

void TDeskCandle::Light() {
  SetCurrentVisualName("Lit");
  // The two pictures use different anchors, so Light and BlowOut each switch the picture and then
  // set its anchor. The position stays untouched, so the desk still finds the candle.
  Transform()->m_Anchor.SetVec(86.0f, 116.0f, 0.0f);
  m_Emitter->StartParticleEmitterGroup();
}

void TDeskCandle::BlowOut() {
  SetCurrentVisualName("Out");
  SetAnchorToImageCenter();
  m_Emitter->PauseParticleEmitterGroup();
}

// Starts from wherever the candle is now, in place and scale, so a move cut short continues
// without a jump.
void TDeskCandle::Move(const TLDeskStop& stop) {
  // Stopped before m_Target changes: should a stop listener run now, it still compares with the
  // old target.
  m_LineAnim->StopAnimation();
  m_ScaleAnim->StopAnimation();
  const TVec3& at = Transform()->m_Position;
  const TVec3& scale = Transform()->m_Scale;
  m_Target = stop.Pos();
  m_TargetScale = stop.Scale();
  m_LineAnim->m_Point1.SetVec(at.m_X, at.m_Y, at.m_Z);
  m_LineAnim->m_Point2.SetVec(m_Target.m_X, m_Target.m_Y, 0.0f);
  m_ScaleAnim->m_Scale1.SetVec(scale.m_X, scale.m_Y, 1.0f);
  m_ScaleAnim->m_Scale2.SetVec(m_TargetScale, m_TargetScale, 1.0f);
  m_LineAnim->StartAnimation();
  m_ScaleAnim->StartAnimation();
}

void TDeskCandle::OnMoveFinish() {
  // A move that ran to its end stands exactly on its stop, scale included, whatever the
  // float steps of the way left over; the desk finds candles by exact position.
  TVec3& at = Transform()->m_Position;
  // Tells an arrival from a move stopped on the way: x 300.004 for a target of 300 is snapped, x
  // 330 is left as it is.
  if (std::fabs(at.m_X - m_Target.m_X) < 0.01f && std::fabs(at.m_Y - m_Target.m_Y) < 0.01f) {
    at.SetVec(m_Target.m_X, m_Target.m_Y, 0.0f);
    // Otherwise a later step of the scale animation could overwrite the exact scale set next.
    m_ScaleAnim->StopAnimation();
    Transform()->m_Scale.SetVec(m_TargetScale, m_TargetScale, 1.0f);
  }
  // Runs once for each candle that moved, up to 16 times a pull, and after the snap, so that the
  // check finds this candle on its exact stop.
  m_Parent->CheckWin();
  m_Parent->EnableButtons();
}
