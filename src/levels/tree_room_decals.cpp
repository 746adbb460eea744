/*
 * Runs a season's decal from a symbol on the scene to a flying picture that can be caught with a
 * net. Activate starts a chain in which each animation's stop listener starts the next: the decal
 * fades in while the hole fades out, travels to the start of its season's curve, then follows the
 * curve. A click on the flying decal depends on the item held on the cursor. A catch puts the
 * decal in the inventory, marks it taken in the level's record and completes the season's task
 * step.
 */
#include "levels/tree_room_decals.h"

#include "core/cursor.h"
#include "levels/tree_room_common.h"
#include "levels/tree_room_level.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/curve_functions.h"
#include "scene/animation/path_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "script/api/path_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"

namespace {

const std::string kArt = "data\\Art\\Chapter2\\Tree_Room\\";

struct TFloatCurve {
  const char* season;  // null: any other
  TVec3 points[10];
};

// Each curve's last point repeats its first, so the flight ends where it began. The first point is
// also the target of the travel line, which lets the curve take over without a jump.
const TFloatCurve kCurves[4] = {
    {"Spring",
     {{426, 359, 0}, {353, 100, 0}, {505, 273, 0}, {499, 131, 0}, {519, 14, 0}, {851, 242, 0}, {505, 273, 0},
      {344, 236, 0}, {397, 579, 0}, {426, 359, 0}}},
    {"Summer",
     {{426, 359, 0}, {353, 100, 0}, {311, 336, 0}, {489, 117, 0}, {603, 37, 0}, {851, 242, 0}, {772, 377, 0},
      {720, 560, 0}, {397, 579, 0}, {426, 359, 0}}},
    {"Fall",
     {{225, 387, 0}, {164, 144, 0}, {311, 336, 0}, {489, 117, 0}, {603, 37, 0}, {577, 222, 0}, {714, 290, 0},
      {911, 313, 0}, {637, 636, 0}, {225, 387, 0}}},
    {nullptr,
     {{225, 387, 0}, {164, 144, 0}, {311, 336, 0}, {489, 117, 0}, {603, 37, 0}, {577, 222, 0}, {636, 530, 0},
      {397, 579, 0}, {637, 636, 0}, {225, 387, 0}}},
};

// The entry with the null season matches anything, so it must stay last or it would hide those
// after it. Winter has no entry of its own and gets that one. The null test comes first because a
// string cannot be compared with a null pointer.
const TFloatCurve& CurveOf(const std::string& season) {
  for (const TFloatCurve& curve : kCurves)
    if (curve.season == nullptr || season == curve.season) return curve;
  return kCurves[3];
}

}  // namespace

TDecal::TDecal(TLTreeRoomVignette* level, const std::string& season, const std::string& spineImage,
               const std::string& symbolImage, const TVec3& position)
    : TBaseSceneNode(TVec3(0, 0, 0), nullptr), m_Vignette(level), m_Season(season) {
  m_DecalMoving = false;
  m_Hole = tree_room::Image(season + "DecalHole", kArt + symbolImage + ".png", position, this);
  tree_room::AddFrameHitBox(m_Hole);
  m_Hole->m_IsExecutingMouseEvents = true;
  m_Hole->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnHoleClick(); });

  m_Decal = tree_room::Image(season + "Decal", kArt + spineImage + ".png", position, this);
  m_Decal->Transform()->m_Alpha = 0;
  const float w = static_cast<float>(m_Decal->GetCurrentVisualWidth());
  const float h = static_cast<float>(m_Decal->GetCurrentVisualHeight());
  // The hit box reaches 20 units past the picture on every side to make a moving target easier to
  // click. A 60 by 40 picture gets a box from (-20, -20) to (80, 60).
  m_Decal->AddBoundingVolume(new TBoundingBox(TVec3(-20, -20, 0), TVec3(w + 20, h + 20, 0), "Decal"), 0);
  // The decal lies unseen over the hole, so it takes no clicks until Activate turns them on.
  m_Decal->m_IsExecutingMouseEvents = false;
  m_Decal->m_CursorID = 13;
  m_Decal->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnDecalClick(); });

  m_DecalGlow = tree_room::Image(season + "Decal", kArt + spineImage + ".png", TVec3(0, 0, 0), m_Decal);
  m_DecalGlow->Transform()->m_Alpha = -1.0f;

  m_DecalFadeIn = std::make_unique<TAlphaAnim>(m_Decal, 0, 1, 2.0f, true);
  m_DecalFadeIn->AddOnStopAnimationListener([this] { OnFadeInDone(); });
  m_DecalFadeIn->AddOnStartAnimationListener([this] { OnFadeInStart(); });
  m_HoleFadeOut = std::make_unique<TAlphaAnim>(m_Hole, 0, 1, 2.0f, false);
  m_HoleFadeOut->AddOnStopAnimationListener([this] { OnHoleFadeOut(); });

  const TFloatCurve& curve = CurveOf(season);
  m_DecalTravelToPath = std::make_unique<TLinePathTimeAnim>(m_Decal, position, curve.points[0], 1000, false, false);
  m_DecalTravelToPath->AddOnStopAnimationListener([this] { OnTravelToPathDone(); });
  m_DecalPath = std::make_unique<TBezierPathAnim>(m_Decal, curve.points[0], curve.points[1], curve.points[2], 10000.0f,
                                                  true, false);
  for (int i = 3; i < 10; ++i)
    m_DecalPath->BezierFunction().AddNode(curve.points[i].m_X, curve.points[i].m_Y, curve.points[i].m_Z);
}

TDecal::~TDecal() { ReleaseAnimations(); }

void TDecal::ReleaseAnimations() {
  // The curve is freed before the travel line whose stop listener would start it. This order works
  // only because QuietFree clears the listeners before stopping.
  tree_room::QuietFree(m_HoleFadeOut);
  tree_room::QuietFree(m_DecalPath);
  tree_room::QuietFree(m_DecalTravelToPath);
  tree_room::QuietFree(m_DecalFadeIn);
}

bool TDecal::Activate() {
  // A decal flies once: the flag is not cleared here, so later calls return false and leave the
  // running flight alone.
  if (m_DecalMoving) return false;
  m_DecalMoving = true;
  if (TBaseSceneNode* parent = m_Decal->GetParent()) {
    // Taking the decal out and adding it again moves it behind its siblings in the parent's list.
    // The removal must not delete the node, since it goes straight back in.
    parent->RemoveChild(m_Decal, false);
    parent->AddChild(m_Decal, false);
  }
  m_DecalFadeIn->StartAnimation();
  m_Decal->m_IsExecutingMouseEvents = true;
  PlaySoundEvent("SFX_Float" + m_Season);
  return true;
}

void TDecal::OnFadeInStart() { m_HoleFadeOut->StartAnimation(); }

void TDecal::OnHoleFadeOut() { m_Hole->Transform()->SetVisible(false); }

void TDecal::OnFadeInDone() {
  // A stop listener also runs when an animation is cut short, so a level that is being left must
  // not start the next leg.
  if (m_Vignette->IsLeaving()) return;
  m_DecalTravelToPath->StartAnimation();
}

void TDecal::OnTravelToPathDone() {
  if (m_Vignette->IsLeaving()) return;
  m_DecalPath->StartAnimation();
}

void TDecal::OnHoleClick() { ShowTip("TIP_" + m_Season + "Decal"); }

void TDecal::OnDecalClick() {
  const std::string held = GetItemNameOnCursor();
  if (held == "TOOL_HoopNetStick" || held == "debug") {
    if (m_Decal->Transform()->Alpha() <= 0.0f) {
      // Not yet visible: nothing is caught, and the net is not used up.
      tree_room::ReturnHeldItem();
      return;
    }
    StopSoundEvent("SFX_Float" + m_Season);
    // The net is used up by the catch. The new item's name is built from the season, for example
    // "TOOL_CRSpringBookDecal", and it enters the inventory from the mouse position, where the
    // decal was clicked.
    RemoveItemFromPlayerInventoryNoDrop(held);
    AddItemToPlayerInventoryFromPos("TOOL_CR" + m_Season + "BookDecal", GetMouseX(), GetMouseY());
    m_Decal->Transform()->SetVisible(false);
    TLTreeRoomSaveState& r = *m_Vignette->SaveState();
    if (m_Season == "Spring") {
      r.m_SpringDecalTaken = true;
      SetTaskStepComplete("TASK_CREATE_SPRING", "PICK_UP_SPRING_DECAL");
    } else if (m_Season == "Summer") {
      r.m_SummerDecalTaken = true;
      SetTaskStepComplete("TASK_CREATE_SUMMER", "PICK_UP_SUMMER_DECAL");
    } else if (m_Season == "Fall") {
      // The season string is "Fall" while the record's field says Autumn; the sound, item and task
      // names use the string's form.
      r.m_AutumnDecalTaken = true;
      SetTaskStepComplete("TASK_CREATE_FALL", "PICK_UP_FALL_DECAL");
    } else if (m_Season == "Winter") {
      r.m_WinterDecalTaken = true;
      SetTaskStepComplete("TASK_CREATE_WINTER", "PICK_UP_WINTER_DECAL");
    }
  } else if (held.empty()) {
    ShowTip("TIP_DecalNeedNet");
  } else {
    // A wrong item goes back to the inventory and gets its own tip, unlike an empty hand.
    tree_room::ReturnHeldItem();
    ShowTip("TIP_DecalNeedNet_WrongItem");
  }
}
