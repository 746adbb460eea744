/*
 * Turns two dragged controls into movements of felt scenery and food, and writes their settings to
 * the level's save record. A press starts the drag animation and its sound; the release stops
 * both, stores the position or angle, picks a band, moves the pieces and then has the level check
 * its seasons. A piece falls by a drop path that ends on a spring and rises by a separate line
 * animation. The end of a food's spring sends its animal. Restoring puts the pieces at their
 * resting heights without playing a drop.
 */
#include "levels/tree_room_controls.h"

#include "levels/tree_room_actors.h"
#include "levels/tree_room_common.h"
#include "levels/tree_room_level.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/mouse_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/physical_anims.h"
#include "scene/nodes/stencil_scene_node.h"
#include "scene/transform.h"
#include "script/api/debug_api.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"

namespace {

const std::string kArt = "data\\Art\\Chapter2\\Tree_Room\\";

enum class TBand { Hot, Mild, Cold };

// Works on the indicator's screen height, so a smaller value is hotter. The upper bounds belong to
// their band: 102 is still hot and 206 still mild. The drag line runs from y 38 to y 268, so all
// three bands can be reached.
TBand BandOf(float t) {
  if (t <= 102.0f) return TBand::Hot;
  if (t <= 206.0f) return TBand::Mild;
  return TBand::Cold;
}

// A drop: a 300 ms ease-in line move, then a 100 ms timer with a spring alongside.
std::unique_ptr<TAnimationPath> Drop(TSceneNode* item, const TVec3& from, const TVec3& to, float anchor,
                                     TLinePathTimeAnim*& line, TSpringAnim*& spring) {
  // The path owns both animations. The raw pointers handed back let the caller change the start
  // point or listen to the spring, and they dangle once the path is freed. The anchor is the
  // height where the piece comes to rest, a little above the end of the line: the sun falls to 130
  // and settles at 114.
  line = new TLinePathTimeAnim(item, from, to, 300, false, false);
  line->SetEaseType(EEaseIn);
  auto path = std::make_unique<TAnimationPath>(line, false);
  path->AddPathNode(new TDelayAnim(false, 100.0f));
  spring = new TSpringAnim(item, EYAxis, 0.25f, 2.0f, 30.0f, anchor, -30.0f, 0);
  path->AddAnimationToLastNode(spring);
  return path;
}

// Stops every step of a drop; with quiet, the spring's stop listener does not run.
void StopDrop(TAnimationPath* path, TSpringAnim* spring, bool quiet) {
  // A null path means the drop was already released. Quiet suits a final release only, because the
  // cleared listener is not put back and a later run of the same path would end without it.
  if (path == nullptr) return;
  if (quiet && spring != nullptr) spring->ClearOnStopAnimationListeners(true);
  path->StopAllAnimation();
}

// The lower bound is inside and the upper one outside, so neighbouring bands never overlap: an
// angle of exactly 63 drops the carrot, not the acorn.
bool InFoodBand(float r, float low, float high) { return r >= low && r < high; }

}  // namespace

// =========================================================================================
// Thermometer

TThermometer::TThermometer(TLTreeRoomVignette* level) : TBaseSceneNode(TVec3(0, 0, 0), nullptr), m_Vignette(level) {
  m_TempIndicator = tree_room::Image("TempIndicator", kArt + "pointer.png", TVec3(133, 268, 0), this);
  m_TempIndicator->SetAnchorToImageCenter();
  tree_room::AddFrameHitBox(m_TempIndicator);
  m_TempIndicator->m_IsExecutingMouseEvents = true;
  m_TempIndicator->m_CursorID = 14;
  m_TempIndicator->SetOnMouseLeftButtonPressCallBackFunction([this] { OnTempIndicatorDown(); });
  m_TempIndicator->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnTempIndicatorRelease(); });
  // The mouse may have left the pointer by the time the button comes up. Without this second
  // callback the drag and its sound would go on.
  m_TempIndicator->SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { OnTempIndicatorRelease(); });

  m_TempPathAnim =
      std::make_unique<TMouseDragOnLineAnim>(m_TempIndicator, TVec3(75, 38, 0), TVec3(133, 268, 0), true, true, 1000.0f);
  m_TempPathAnim->SetUseMouseXPos(false);

  // The sun is created without a parent because the stencil node that wraps it is what joins this
  // node. The mask scale of 125 makes the window 250 high.
  m_Sun = tree_room::Image("Sun", "DATA\\ART\\Chapter2\\Tree_Room\\felt_sun.png", TVec3(243, 15, 0), nullptr);
  m_SunStencil = tree_room::MaskWindow(m_Sun, this, TVec3(243, 160, 0), 125.0f);
  m_SunDown = Drop(m_Sun, TVec3(243, 15, 0), TVec3(243, 130, 0), 114.0f, m_SunDownLinePath, m_SunDownSpringAnim);
  m_SunUp = std::make_unique<TLinePathTimeAnim>(m_Sun, TVec3(243, 124, 0), TVec3(243, 15, 0), 300, false, false);

  m_Cloud = tree_room::Image("Cloud", "DATA\\ART\\Chapter2\\Tree_Room\\felt_cloud1.png", TVec3(568, 35, 0), nullptr);
  m_CloudStencil = tree_room::MaskWindow(m_Cloud, this, TVec3(568, 140, 0), 100.0f);
  m_CloudDown =
      Drop(m_Cloud, TVec3(568, 35, 0), TVec3(568, 140, 0), 125.0f, m_CloudDownLinePath, m_CloudDownSpringAnim);
  m_CloudUp = std::make_unique<TLinePathTimeAnim>(m_Cloud, TVec3(568, 125, 0), TVec3(568, 35, 0), 300, false, false);

  m_fireEmitter = new TBaseSceneNode(TVec3(91, 31, 0), this);
  m_fireEmitter->AddParticleEmitter("TR_ThermoFire", "FIRE SPLT", nullptr, true, false, false);
  m_iceEmitter = new TBaseSceneNode(TVec3(142, 275, 0), this);
  m_iceEmitter->AddParticleEmitter("TR_ThermoIce", "ICE SPLT", nullptr, true, false, false);
}

TThermometer::~TThermometer() { ReleaseAnimations(); }

void TThermometer::ReleaseAnimations() {
  // The drops must be stopped before they are freed, and their raw pointers cleared afterwards
  // because the paths owned those animations. A second call, as from the destructor after the
  // level has already released them, finds only null pointers and does nothing.
  StopDrop(m_SunDown.get(), m_SunDownSpringAnim, true);
  StopDrop(m_CloudDown.get(), m_CloudDownSpringAnim, true);
  m_SunDown.reset();
  m_CloudDown.reset();
  m_SunDownSpringAnim = m_CloudDownSpringAnim = nullptr;
  m_SunDownLinePath = m_CloudDownLinePath = nullptr;
  tree_room::QuietFree(m_SunUp);
  tree_room::QuietFree(m_CloudUp);
  tree_room::QuietFree(m_TempPathAnim);
}

TLTreeRoomSaveState& TThermometer::Record() const { return *m_Vignette->SaveState(); }

void TThermometer::OnTempIndicatorDown() {
  m_TempPathAnim->StartAnimation();
  PlaySoundEvent("SFX_TempSlider");
}

// The temperature and the record are updated before anything reads them, since the sun and cloud,
// the emitter and the level's checks follow the new value. With the curtain down the setting is
// still stored and checked, but nothing moves and no band sound plays.
void TThermometer::OnTempIndicatorRelease() {
  StopSoundEvent("SFX_TempSlider");
  m_TempPathAnim->StopAnimation();
  const TVec3& at = m_TempIndicator->Transform()->Position();
  m_Temperature = at.m_Y;
  Record().m_ThermostatX = at.m_X;
  Record().m_ThermostatY = at.m_Y;
  SetUserDebugValue(tree_room::OneDecimal(m_Temperature));
  if (Record().m_CurtainUp) {
    MoveSunAndCloud(true);
    switch (BandOf(m_Temperature)) {
      case TBand::Hot:
        PlaySoundEvent("SFX_TempHot");
        break;
      case TBand::Mild:
        PlaySoundEvent("SFX_TempMid");
        break;
      case TBand::Cold:
        PlaySoundEvent("SFX_TempCold");
        break;
    }
    StartBandEmitter();
  }
  m_Vignette->CheckSeasons();
  m_Vignette->CheckParticles();
}

// Reads the indicator's position, not the record, so the indicator must already stand at its saved
// place when this runs.
void TThermometer::RestoreFromIndicator() {
  m_Temperature = m_TempIndicator->Transform()->Position().m_Y;
  if (Record().m_CurtainUp) MoveSunAndCloud(false);
}

// The mild band starts neither emitter. The curtain is tested again here because the level also
// calls this directly.
void TThermometer::StartBandEmitter() {
  if (!Record().m_CurtainUp) return;
  const TBand band = BandOf(m_Temperature);
  if (band == TBand::Hot) m_fireEmitter->StartParticleEmitterGroup();
  if (band == TBand::Cold) m_iceEmitter->StartParticleEmitterGroup();
}

// Hot wants the sun down and the cloud up, mild wants both down, and cold wants the sun up and the
// cloud down. Only a piece on the wrong side moves. Going from cold to mild, for example, drops
// the sun and leaves the cloud where it hangs.
void TThermometer::MoveSunAndCloud(bool animate) {
  const TBand band = BandOf(m_Temperature);
  // A piece counts as up only at its exact top height or above it, so one that is still travelling
  // or hanging on its spring counts as down.
  const bool sunTop = m_Sun->Transform()->Position().m_Y <= 15.0f;
  const bool cloudTop = m_Cloud->Transform()->Position().m_Y <= 35.0f;
  auto sunDown = [&] {
    if (!animate) {
      m_Sun->Transform()->m_Position.m_Y = 114.0f;  // where its spring rests
      return;
    }
    m_SunDown->StartAnimation();
    PlaySoundEvent("SFX_SunCloudMove");
  };
  auto sunUp = [&] {
    if (!animate) {
      m_Sun->Transform()->m_Position.m_Y = 15.0f;
      return;
    }
    // The drop may still be running and would move the sun at the same time as the rise. The rise
    // then starts from wherever the sun is now, so an interrupted fall does not jump.
    StopDrop(m_SunDown.get(), m_SunDownSpringAnim, false);
    m_SunUp->m_Point1 = m_Sun->Transform()->Position();
    m_SunUp->StartAnimation();
    PlaySoundEvent("SFX_SunCloudMove");
  };
  auto cloudDown = [&] {
    if (!animate) {
      m_Cloud->Transform()->m_Position.m_Y = 125.0f;
      return;
    }
    m_CloudDown->StartAnimation();
    PlaySoundEvent("SFX_SunCloudMove");
  };
  auto cloudUp = [&] {
    if (!animate) {
      m_Cloud->Transform()->m_Position.m_Y = 35.0f;
      return;
    }
    StopDrop(m_CloudDown.get(), m_CloudDownSpringAnim, false);
    m_CloudUp->m_Point1 = m_Cloud->Transform()->Position();
    m_CloudUp->StartAnimation();
    PlaySoundEvent("SFX_SunCloudMove");
  };
  switch (band) {
    case TBand::Hot:
      if (sunTop) sunDown();
      if (!cloudTop) cloudUp();
      break;
    case TBand::Mild:
      if (sunTop) sunDown();
      if (cloudTop) cloudDown();
      break;
    case TBand::Cold:
      if (!sunTop) sunUp();
      if (cloudTop) cloudDown();
      break;
  }
}

// =========================================================================================
// Food dial

TFoodDial::TFoodDial(TLTreeRoomVignette* level) : TBaseSceneNode(TVec3(0, 0, 0), nullptr), m_Vignette(level) {
  m_Arrow = tree_room::Image("WindArrow", kArt + "WindArrow.png", TVec3(786, 324, 0), this);
  m_Arrow->Transform()->m_Anchor = TVec3(3, 2, 0);
  // This starting angle lies outside both food bands, which agrees with both foods starting hidden
  // above.
  m_Arrow->Transform()->SetRotation(-120.0f);
  tree_room::AddFrameHitBox(m_Arrow);
  m_Arrow->m_IsExecutingMouseEvents = true;
  m_Arrow->m_CursorID = 14;
  m_Arrow->SetOnMouseLeftButtonPressCallBackFunction([this] { OnArrowDown(); });
  m_Arrow->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnArrowRelease(); });
  m_Arrow->SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { OnArrowRelease(); });

  m_ArrowMask = tree_room::Image("ArrowMask", kArt + "WindArrow_center.png", TVec3(777, 317, 0), this);

  m_Carrot = tree_room::Image("Carrot", "data\\ART\\Chapter2\\Tree_Room\\carrot.png", TVec3(554, -46, 0), nullptr);
  m_CarrotStencil = tree_room::MaskWindow(m_Carrot, this, TVec3(554, 140, 0), 215.0f);
  m_CarrotDown =
      Drop(m_Carrot, TVec3(554, -46, 0), TVec3(554, 160, 0), 145.0f, m_CarrotDownLinePath, m_CarrotDownSpringAnim);
  // The rabbit is sent when the spring stops, not when the carrot starts to fall. The listener
  // also runs when the drop is cut short, which is why m_Withdrawing exists.
  m_CarrotDownSpringAnim->AddOnStopAnimationListener([this] { SendRabbit(); });
  m_CarrotUp = std::make_unique<TLinePathTimeAnim>(m_Carrot, TVec3(554, 145, 0), TVec3(554, -46, 0), 300, false, false);

  m_Acorn = tree_room::Image("Acorn", "data\\ART\\Chapter2\\Tree_Room\\acorn.png", TVec3(349, -73, 0), nullptr);
  m_AcornStencil = tree_room::MaskWindow(m_Acorn, this, TVec3(349, 150, 0), 215.0f);
  m_AcornDown =
      Drop(m_Acorn, TVec3(349, -73, 0), TVec3(349, 163, 0), 145.0f, m_AcornDownLinePath, m_AcornDownSpringAnim);
  m_AcornDownSpringAnim->AddOnStopAnimationListener([this] { SendSquirrel(); });
  m_AcornUp = std::make_unique<TLinePathTimeAnim>(m_Acorn, TVec3(349, 163, 0), TVec3(349, -73, 0), 300, false, false);

  m_ArrowPathAnim = std::make_unique<TMouseRotationFixedPositionAnim>(m_Arrow, m_Arrow->Transform()->Position(), false,
                                                                       0.0f, false);
  m_acornHidden = true;
  m_carrotHidden = true;
}

TFoodDial::~TFoodDial() { ReleaseAnimations(); }

void TFoodDial::ReleaseAnimations() {
  StopDrop(m_AcornDown.get(), m_AcornDownSpringAnim, true);
  StopDrop(m_CarrotDown.get(), m_CarrotDownSpringAnim, true);
  m_AcornDown.reset();
  m_CarrotDown.reset();
  m_AcornDownSpringAnim = m_CarrotDownSpringAnim = nullptr;
  m_AcornDownLinePath = m_CarrotDownLinePath = nullptr;
  tree_room::QuietFree(m_AcornUp);
  tree_room::QuietFree(m_CarrotUp);
  tree_room::QuietFree(m_ArrowPathAnim);
}

TLTreeRoomSaveState& TFoodDial::Record() const { return *m_Vignette->SaveState(); }

void TFoodDial::ApplySaveState() {
  // Both foods start hidden, so an angle outside the two bands needs no further work. For a
  // restored food the hidden flag must be cleared along with the move, or the next release could
  // not withdraw it.
  m_Arrow->Transform()->SetRotation(Record().m_DialAngle);
  // Restored without the drop: the food of the arrow's band rests where its spring does.
  const float r = m_Arrow->Transform()->Rotation();
  if (InFoodBand(r, -53.0f, 63.0f)) {
    m_Acorn->Transform()->m_Position.m_Y = 145.0f;
    m_acornHidden = false;
  } else if (InFoodBand(r, 63.0f, 178.0f)) {
    m_Carrot->Transform()->m_Position.m_Y = 145.0f;
    m_carrotHidden = false;
  }
}

void TFoodDial::OnArrowDown() {
  m_ArrowPathAnim->StartAnimation();
  PlaySoundEvent("SFX_Dial");
}

// The angle is stored first, then one food at most is left down: the acorn from -53 up to 63, the
// carrot from 63 up to 178, none elsewhere. Releasing again in the same band changes nothing,
// because the show and hide methods return early when their food is already in place.
void TFoodDial::OnArrowRelease() {
  StopSoundEvent("SFX_Dial");
  m_ArrowPathAnim->StopAnimation();
  const float r = m_Arrow->Transform()->Rotation();
  Record().m_DialAngle = r;
  if (InFoodBand(r, -53.0f, 63.0f)) {
    ShowAcorn();
    HideCarrot();
  } else if (InFoodBand(r, 63.0f, 178.0f)) {
    ShowCarrot();
    HideAcorn();
  } else {
    HideAcorn();
    HideCarrot();
  }
  m_Vignette->CheckSeasons();
}

void TFoodDial::ShowAcorn() {
  // The food must be both flagged hidden and back at its top height. One that is still rising is
  // left to finish, so two animations never pull on it at once.
  if (m_Acorn->Transform()->Position().m_Y > -73.0f || !m_acornHidden) return;
  m_acornHidden = false;
  m_AcornDownLinePath->m_Point1 = m_Acorn->Transform()->Position();
  m_AcornDown->StartAnimation();
  // The sound plays only when the animal can really come for the food: the boat global is 1, the
  // squirrel is not yet stuck and the autumn cloth is the current one.
  if (GetGlobalFriendlyValue("G_BoatAtTwee") == 1.0f && !Record().m_SquirrelStuck &&
      Record().m_CurrentBackdrop == "Autumn")
    PlaySoundEvent("SFX_SquirrelGetsAcorn");
}

void TFoodDial::ShowCarrot() {
  if (m_Carrot->Transform()->Position().m_Y > -46.0f || !m_carrotHidden) return;
  m_carrotHidden = false;
  m_CarrotDownLinePath->m_Point1 = m_Carrot->Transform()->Position();
  m_CarrotDown->StartAnimation();
  if (GetGlobalFriendlyValue("G_BoatAtTwee") == 1.0f && !Record().m_RabbitStuck &&
      Record().m_CurrentBackdrop == "Spring")
    PlaySoundEvent("SFX_RabbitGetsCarrot");
}

void TFoodDial::HideAcorn() {
  if (m_Acorn->Transform()->Position().m_Y <= -73.0f || m_acornHidden) return;
  // Stopping the drop runs the spring's listener, which would send the squirrel after an acorn
  // that is being taken away. The flag blocks that for the length of the call. Clearing the
  // listener instead would lose it for the next drop, since the path is reused.
  m_Withdrawing = true;
  StopDrop(m_AcornDown.get(), m_AcornDownSpringAnim, false);
  m_Withdrawing = false;
  m_acornHidden = true;
  m_AcornUp->StartAnimation();
}

void TFoodDial::HideCarrot() {
  if (m_Carrot->Transform()->Position().m_Y <= -46.0f || m_carrotHidden) return;
  m_Withdrawing = true;
  StopDrop(m_CarrotDown.get(), m_CarrotDownSpringAnim, false);
  m_Withdrawing = false;
  m_carrotHidden = true;
  m_CarrotUp->StartAnimation();
}

void TFoodDial::SendRabbit() {
  // Beyond a withdrawn carrot, this covers a spring that ends while the level is being left and a
  // level that has no rabbit at the time.
  if (m_Withdrawing || m_Vignette->IsLeaving() || m_Vignette->Rabbit() == nullptr) return;
  m_Vignette->Rabbit()->GetCarrot();
}

void TFoodDial::SendSquirrel() {
  if (m_Withdrawing || m_Vignette->IsLeaving() || m_Vignette->Squirrel() == nullptr) return;
  m_Vignette->Squirrel()->GetAcorn();
}
