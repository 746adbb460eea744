#include "services/achievement_display.h"

#include "platform/localisation.h"
#include "platform/text/font_bank.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/listeners.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/transform.h"
#include "services/achievements.h"

TAchievementDisplayManager* ActiveAchievementDisplayManager = nullptr;

namespace {

TTextSceneNode* MakeText(TBaseSceneNode* parent, const std::u16string& text, const char* font, float y) {
  auto* node = new TTextSceneNode(text, getFont(font), -1.0f, TCenterJustify, TVeritcleCenterJustify, 1.0f, true,
                                  false);
  node->Transform()->m_Position.SetVec(0.0f, y, 0.0f);
  parent->AddChild(node, true);
  return node;
}

}  // namespace

TAchievementDisplayManager::TAchievementDisplayManager(TBaseSceneNode* layer) : m_Root(new TBaseSceneNode()) {
  m_Root->Transform()->m_Position.SetVec(512.0f, 0.0f, 0.0f);
  m_Root->Transform()->m_Alpha = 0.0f;
  m_Root->Transform()->SetVisible(false);
  if (layer != nullptr) layer->AddChild(m_Root, true);

  m_Background = new TSceneNode("AchievementBackground", "DATA\\ART\\UI\\Achievements\\Background.png", true, false);
  m_Background->SetName("AchievementBackground");
  m_Background->Transform()->m_Anchor.SetVec(static_cast<float>(m_Background->GetCurrentVisualWidth()) / 2.0f, 0.0f,
                                             0.0f);
  m_Root->AddChild(m_Background, true);

  m_AchievementComplete = MakeText(m_Root, GetLabel("UI_AchievementComplete"), "AchievementTitle", 18.0f);
  m_AchievementComplete->Transform()->m_Alpha = 0.6f;
  m_AchievementLabel = MakeText(m_Root, u"", "AchievementDescription", 40.0f);

  m_FadeIn = std::make_unique<TAlphaAnim>(m_Root, 0.0f, 1.0f, kFadeRatePerSec, true);
  m_PathDelayAnim = std::make_unique<TDelayAnim>(false, kHoldMs);
  m_FadeOut = std::make_unique<TAlphaAnim>(m_Root, 0.0f, 1.0f, kFadeRatePerSec, false);

  m_FadeIn->AddOnStartAnimationListener(new TShowSceneNodeListener(m_Root));
  // Each banner's sound plays as it starts, not when it is queued.
  m_FadeIn->AddOnStartAnimationListener(new TPlaySoundEventListener("SFX_AchievementGET"));
  // Each step hands over to the next only when it ran to its end.
  m_FadeIn->AddOnStopAnimationListener([this] {
    if (m_Closing) return;
    if (m_Root->Transform()->m_Alpha >= m_FadeIn->m_MaxAlpha) {
      m_PathDelayAnim->StartAnimation();
    } else {
      EndShow();
    }
  });
  m_PathDelayAnim->AddOnStopAnimationListener([this] {
    if (m_Closing) return;
    if (m_PathDelayAnim->m_TimeLeft <= 0.0f) {
      m_FadeOut->StartAnimation();
    } else {
      EndShow();
    }
  });
  m_FadeOut->AddOnStopAnimationListener([this] {
    if (m_Closing) return;
    const bool finished = m_Root->Transform()->m_Alpha <= m_FadeOut->m_MinAlpha;
    EndShow();
    if (finished) OnAchievementAnimationFinished();
  });
}

TAchievementDisplayManager::~TAchievementDisplayManager() {
  if (ActiveAchievementDisplayManager == this) ActiveAchievementDisplayManager = nullptr;
  m_Closing = true;
  m_FadeIn.reset();
  m_PathDelayAnim.reset();
  m_FadeOut.reset();
  if (TBaseSceneNode* parent = m_Root->GetParent()) parent->RemoveChild(m_Root, true);
  delete m_Root;
}

void TAchievementDisplayManager::ShowAchievement(const TAchievement& achievement) {
  if (m_Showing) {
    m_AchievementQueue.push_back(achievement.m_Name);
  } else {
    StartShow(achievement.m_Name);
  }
}

void TAchievementDisplayManager::StartShow(const std::string& name) {
  m_Showing = true;
  m_AchievementLabel->SetText(GetLabel(name), true, -1.0f);
  m_FadeIn->StartAnimation();
}

void TAchievementDisplayManager::EndShow() {
  THideSceneNodeListener(m_Root).Run();
  m_Showing = false;
}

void TAchievementDisplayManager::OnAchievementAnimationFinished() {
  if (m_AchievementQueue.empty()) return;
  const std::string name = m_AchievementQueue.front();
  m_AchievementQueue.pop_front();
  StartShow(name);
}

void TAchievementDisplayManager::OnLanguageChanged() {
  m_AchievementComplete->SetText(GetLabel("UI_AchievementComplete"), true, -1.0f);
  m_AchievementComplete->SetFont(getFont("AchievementTitle"));
  // The bank's fonts were freed and loaded again: the banner text keeps its words but
  // must take its font anew, or it would draw with a freed one.
  m_AchievementLabel->SetFont(getFont("AchievementDescription"));
}
