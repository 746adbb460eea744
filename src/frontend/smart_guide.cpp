/*
 * Shows one guide picture under a tilted frame, with a dimming layer behind it that takes the
 * closing click. The constructor only builds the nodes; the fades are made at the first Show, so
 * Hide may run only after a Show. Show pauses the level animations and takes a menu count, Hide
 * returns the count, and the end of the fade-out lets the animations run again before the guide is
 * unloaded.
 */
#include "frontend/smart_guide.h"

#include <set>

#include "frontend/menu_count.h"
#include "frontend/menu_engine.h"
#include "frontend/menu_screen.h"
#include "platform/logger.h"
#include "platform/archive.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"

namespace {

constexpr float kFrameAngle = -10.0f;
constexpr float kGuideInsetX = 40.0f;
constexpr float kGuideInsetY = 36.0f;
constexpr float kDimAlpha = 0.6f;

// Missing pictures already reported, so a guide asked for again logs nothing more.
std::set<std::string>& ReportedMissing() {
  static std::set<std::string> names;
  return names;
}

}  // namespace

bool IsPlainGuideName(const std::string& name) {
  if (name.empty()) return false;
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
  // Two dots in a row are refused anywhere in the name, so "a..b" fails as well as "..", while
  // "a.b" passes.
  return name.find("..") == std::string::npos;
}

TSmartGuide::TSmartGuide(const std::string& name) {
  Transform()->SetVisible(false);
  Transform()->m_Alpha = 0.0f;
  m_Smoothed = true;
  m_Root = new TBaseSceneNode(TVec3(0, 0, 0), this);
  m_Black = MenuImage(m_Root, "Black", "DATA\\ART\\black.jpg", 0, 0);
  m_Black->AddFrameBoundingFrame(0, false);
  m_Black->Transform()->m_Scale.SetVec(128, 96, 1);
  m_Black->Transform()->m_Alpha = kDimAlpha;
  m_Black->SetOnMouseLeftButtonPressCallBackFunction(TNoParamCallBack([this] { OnBlackPressed(); }));
  m_Black->m_IsExecutingMouseEvents = false;  // from the end of the fade-in on

  m_Frame = MenuImage(m_Root, "Frame", "DATA\\ART\\UI\\SmartGuide\\Frame.png", 512, 384);
  m_Frame->SetAnchorToImageCenter();
  m_Frame->Transform()->SetRotation(kFrameAngle);
  m_Frame->m_renderChildrenFirst = true;  // the picture lies under the frame

  // Leaving here or after a refused name keeps m_Guide null; the frame and the closing click work
  // all the same.
  if (name.empty()) return;
  if (!IsPlainGuideName(name)) {
    LogError("Smart guide: refused the picture name \"" + name + "\"", "Menus");
    return;
  }
  const std::string file = "DATA\\ART\\SmartGuide\\" + name + ".png";
  // The set is touched only when the file is missing, and insert reports true just for the first
  // time a name goes in.
  if (!pck_FileExists(file) && ReportedMissing().insert(name).second) LogError("Smart guide: no picture " + file, "Menus");
  const float w = static_cast<float>(m_Frame->GetCurrentVisualWidth());
  const float h = static_cast<float>(m_Frame->GetCurrentVisualHeight());
  // The frame is anchored at its centre, so its top left corner lies at minus half its size. A
  // frame of 600 by 400 puts the picture at -300 + 40 = -260 and -200 + 36 = -164.
  m_Guide = MenuImage(m_Frame, "Guide", file, -w / 2 + kGuideInsetX, -h / 2 + kGuideInsetY);
}

TSmartGuide::~TSmartGuide() { DropScreenFades(m_FadeInAnim, m_FadeOutAnim); }

void TSmartGuide::Show() {
  PauseLevelAnimations();
  if (m_FadeInAnim == nullptr) {
    MakeScreenFades(this, m_FadeInAnim, m_FadeOutAnim);
    m_FadeInAnim->AddOnStopAnimationListener([this] { OnShowFinished(); });
    m_FadeOutAnim->AddOnStopAnimationListener([this] { OnHideFinished(); });
  }
  m_FadeOutAnim->StopAnimation();
  Transform()->SetVisible(true);
  m_FadeInAnim->StartAnimation();
  CountIn(m_Counted);
}

void TSmartGuide::OnShowFinished() { m_Black->m_IsExecutingMouseEvents = true; }

void TSmartGuide::Hide() {
  // Mouse events end with the first click, so that further clicks during the fade-out do not start
  // the closing again.
  m_ChildrenMouseEventsDisabled = true;
  m_FadeInAnim->StopAnimation();
  m_FadeOutAnim->StartAnimation();
  CountOut(m_Counted);
}

void TSmartGuide::OnHideFinished() {
  UnpauseLevelAnimations();
  if (TMenuEngine* menus = ActiveMenuEngine) menus->UnloadSmartGuide();
}
