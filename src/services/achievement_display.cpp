#include "services/achievement_display.h"

#include "platform/localisation.h"
#include "platform/text/font_bank.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/listeners.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/transform.h"
#include "services/achievements.h"
#include "services/sound_manager.h"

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

  m_ShowAnim = std::make_unique<TAnimationPath>(false);
  m_FadeIn = new TAlphaAnim(m_Root, 0.0f, 1.0f, kFadeRatePerSec, true);
  m_PathDelayAnim = new TDelayAnim(false, kHoldMs);
  m_FadeOut = new TAlphaAnim(m_Root, 0.0f, 1.0f, kFadeRatePerSec, false);
  m_ShowAnim->AddPathNode(m_FadeIn);
  m_ShowAnim->AddPathNode(m_PathDelayAnim);
  m_ShowAnim->AddPathNode(m_FadeOut);
  m_ShowAnim->AddOnStartAnimationListener(new TShowSceneNodeListener(m_Root));
  m_ShowAnim->AddOnStopAnimationListener(new THideSceneNodeListener(m_Root));
  m_ShowAnim->AddOnStopAnimationListener([this] { OnAchievementAnimationFinished(); });
}

TAchievementDisplayManager::~TAchievementDisplayManager() {
  if (ActiveAchievementDisplayManager == this) ActiveAchievementDisplayManager = nullptr;
  // Freeing a running sequence stops it, and its stop would start the next queued banner
  // on the very sequence being freed: with the queue gone first, the stop only hides the
  // banner, which is freed after the sequence.
  m_AchievementQueue.clear();
  m_ShowAnim.reset();
  if (TBaseSceneNode* parent = m_Root->GetParent()) parent->RemoveChild(m_Root, true);
  delete m_Root;
}

bool TAchievementDisplayManager::IsShowing() const { return m_ShowAnim->IsRunning(); }

void TAchievementDisplayManager::ShowAchievement(const TAchievement& achievement) { ShowNamed(achievement.m_Name); }

void TAchievementDisplayManager::ShowNamed(const std::string& name) {
  if (m_ShowAnim->IsRunning()) {
    m_AchievementQueue.push_back(name);
    return;
  }
  m_AchievementLabel->SetText(GetLabel(name), true, -1.0f);
  m_ShowAnim->StartAnimation();
  // Each banner's sound plays as it starts, not when it is queued.
  PlaySoundEvent("SFX_AchievementGET");
}

void TAchievementDisplayManager::OnAchievementAnimationFinished() {
  if (m_AchievementQueue.empty()) return;
  const std::string name = m_AchievementQueue.front();
  m_AchievementQueue.pop_front();
  ShowNamed(name);
}

void TAchievementDisplayManager::OnLanguageChanged() {
  // The font first: the old one was freed with the bank, and laying out the new text
  // reads the font.
  m_AchievementComplete->SetFont(getFont("AchievementTitle"));
  m_AchievementComplete->SetText(GetLabel("UI_AchievementComplete"), true, -1.0f);
  // The bank's fonts were freed and loaded again: the banner text keeps its words but
  // must take its font anew, or it would draw with a freed one.
  m_AchievementLabel->SetFont(getFont("AchievementDescription"));
}
