#include "frontend/menu_stars.h"

#include "platform/sprite_wrappers.h"
#include "platform/vectors.h"
#include "scene/animation/path_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "services/sound_manager.h"

namespace {

constexpr float kStarsSpeed = 500.0f;  // pixels per second, both ways
constexpr float kForcingDistance = 5.0f;
constexpr float kDescentStopY = 280.0f;  // the descent's target is 299

// The images are read here (the manager is built on the loading thread) and uploaded by
// the first Show on the main thread.
TSceneNode* Wire(TBaseSceneNode* parent, const char* name, float x, float y) {
  auto* node = new TSceneNode(name, "data\\Art\\UI\\Wire.png", false, true);
  node->SetName(name);
  node->Transform()->m_Position.SetVec(x, y, 0.0f);
  parent->AddChild(node, true);
  return node;
}

TSceneNode* Ornament(TBaseSceneNode* parent, const char* name, bool moon, int32_t frameTime, float x, float y) {
  auto* frames = moon ? new TFrameSprite("data\\Art\\UI\\HeartStairsMoon", "HeartStairMoon", 12, ".png", 1, 2, true)
                      : new TFrameSprite("data\\Art\\UI\\HeartStairs5ptStar", "HeartStair5ptStar", 16, ".png", 1, 2, true);
  auto* node = new TSceneNode(name, frames, 33, false);
  node->SetName(name);
  if (TVisual* visual = node->GetCurrentVisual()) {
    visual->m_Bounce = true;
    visual->SetFrameDuration(frameTime);
  }
  node->m_Smoothed = true;
  node->Transform()->m_Position.SetVec(x, y, 0.0f);
  parent->AddChild(node, true);
  return node;
}

}  // namespace

TMenuStars::TMenuStars() {
  Transform()->SetVisible(false);
  // A wire before its ornament, so the ornament hangs over its wire.
  m_LeftStarString = Wire(this, "LeftStarString", 347, -300);
  m_LeftStar = Ornament(this, "LeftStar", false, 33, 328, -38);
  m_MoonString = Wire(this, "MoonString", 408, -510);
  m_Moon = Ornament(this, "Moon", true, 75, 378, -248);
  m_MidStarString = Wire(this, "MidStarString", 628, -538);
  m_MidStar = Ornament(this, "MidStar", false, 53, 609, -274);
  m_RightStarString = Wire(this, "RightStarString", 681, -462);
  m_RightStar = Ornament(this, "RightStar", false, 45, 662, -200);

  m_PathDown = std::make_unique<TLinePathAnim>(this, TVec3(0, 299, 0), kStarsSpeed, false, kForcingDistance);
  m_PathUp = std::make_unique<TLinePathAnim>(this, TVec3(0, -38, 0), kStarsSpeed, false, kForcingDistance);
  m_PathDown->AddOnStopAnimationListener([this] { OnPathDownEnd(); });
  m_PathUp->AddOnStopAnimationListener([this] { OnPathUpEnd(); });
}

TMenuStars::~TMenuStars() {
  // The paths go first: a running one would otherwise stop on a freed node.
  if (m_PathDown) m_PathDown->ClearOnStopAnimationListeners(true);
  if (m_PathUp) m_PathUp->ClearOnStopAnimationListeners(true);
  m_PathDown.reset();
  m_PathUp.reset();
}

void TMenuStars::Show() {
  if (!m_ImagesInVRAM) {
    LoadImageIntoVRAM();
    m_ImagesInVRAM = true;
  }
  PlaySoundEvent("SFX_MenuStars");
  m_PathUp->StopAnimation();
  Transform()->SetVisible(true);
  m_PathDown->StartAnimation();
}

void TMenuStars::Hide() {
  m_PathDown->StopAnimation();
  m_PathUp->StartAnimation();
}

// Every end of the descent, a Hide on the way included, leaves the stars at the stop; an
// ascent then starts from there.
void TMenuStars::OnPathDownEnd() { Transform()->m_Position.SetY(kDescentStopY); }

void TMenuStars::OnPathUpEnd() { Transform()->SetVisible(false); }
