/*
 * Builds the whole achievements page in the constructor: it picks the source of the achievements,
 * fills a grid with one item node each, and adds the exit button, the animated moon and the
 * emitters. Show and Hide only start the shared extras-page fades. The stop listeners of those
 * fades carry on to OnShowFinished and OnHideFinished, and the latter asks the menu engine to
 * unload the page. Nodes live in the page's tree, so the member pointers are borrowed, while the
 * fades are owned and dropped first.
 */
#include "frontend/achievement_menu.h"

#include "core/app_main.h"
#include "core/game_engine.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "frontend/extras_page.h"
#include "frontend/menu_engine.h"
#include "frontend/menu_screen.h"
#include "frontend/menu_widgets.h"
#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/sprite_wrappers.h"
#include "platform/text/font_bank.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/transform.h"
#include "services/achievements.h"

namespace {

constexpr int32_t kRows = 5;
constexpr float kDescriptionWrap = 160.0f;

TMenuEngine* Menus() { return ActiveMenuEngine; }

// Null without an engine, a profile engine or a current profile. The page's constructor then falls
// back to a set of its own.
TAchievementManager* ProfileAchievements() {
  TGameEngine* engine = PublishedGameEngine();
  TProfileEngine* profiles = engine != nullptr ? engine->ProfileEngine() : nullptr;
  if (profiles == nullptr || profiles->currProfile == nullptr) return nullptr;
  return profiles->currProfile->m_AchievementManager.get();
}

// The parent's tree keeps the node. The pointer returned is for further adjustment, not for
// deletion.
TTextSceneNode* Text(TBaseSceneNode* parent, const std::u16string& text, const char* font, float wrap,
                     TTextSceneNodeJustification justification, TTextSceneNodeVerticleJustification vertical, float x,
                     float y) {
  auto* node = new TTextSceneNode(text, getFont(font), wrap, justification, vertical, 1.0f, true, false);
  node->SetUseRenderToTexture(false, false);
  node->Transform()->m_Position.SetVec(x, y, 0);
  parent->AddChild(node, true);
  return node;
}

// The moon and its shadow share the frame prefix, frame duration, bounce and scale set here, so
// that both move alike. Only folder and position differ between the two calls.
TSceneNode* Moon(TBaseSceneNode* parent, const char* name, const char* folder, float x, float y) {
  auto* node = new TSceneNode(name, new TFrameSprite(folder, "HeartStairMoon", 12, ".png", 1, 2, true), 33, true);
  node->SetName(name);
  if (TVisual* visual = node->GetCurrentVisual()) {
    visual->SetFrameDuration(75);
    visual->m_Bounce = true;
  }
  node->m_Smoothed = true;
  node->Transform()->m_Scale.SetVec(0.5f, 0.5f, 1.0f);
  node->Transform()->m_Position.SetVec(x, y, 0);
  parent->AddChild(node, true);
  return node;
}

}  // namespace

std::string AchievementIconFile(const TAchievement& achievement) {
  if (achievement.m_Completed) return achievement.m_IconPath;
  // Cut at the first dot, a folder's included; without a dot nothing of the path is kept.
  const size_t dot = achievement.m_IconPath.find('.');
  // For example "Art\\Star.png" gives "Art\\Star_Off.png", but "Art.v2\\Star.png" gives
  // "Art_Off.png", and "Star" gives just "_Off.png". Icon paths should therefore have their only
  // dot before the extension.
  return (dot == std::string::npos ? std::string() : achievement.m_IconPath.substr(0, dot)) + "_Off.png";
}

TAchievementMenuItem::TAchievementMenuItem(const TAchievement& achievement) {
  m_Root = new TBaseSceneNode(TVec3(0, 0, 0), this);
  m_Icon = MenuImage(m_Root, "Icon", AchievementIconFile(achievement), 0, 0);
  m_AchievementLabel = Text(m_Root, GetLabel(achievement.m_Name), "AchievementTitle", -1.0f, TLeftJustify,
                            TVeritcleTopJustify, 86, 1);
  const float width = m_AchievementLabel->GetTextWidth();
  // Only a title that is too wide is scaled, never enlarged. A width of 250 gives 190 / 250 =
  // 0.76, used on both axes so that the letters keep their shape.
  if (width > kAchievementTitleWidth) {
    const float scale = kAchievementTitleWidth / width;
    m_AchievementLabel->Transform()->m_Scale.SetVec(scale, scale, 1.0f);
  }
  // Secrecy ends once the achievement is earned. Until then the common "HiddenDescription" label
  // stands in; otherwise the key is built from the name, so "Foo" looks up "Foo_Description".
  const bool hidden = achievement.m_DesciptionHidden && !achievement.m_Completed;
  m_AchievementDescription =
      Text(m_Root, GetLabel(hidden ? std::string("HiddenDescription") : achievement.m_Name + "_Description"),
           "AchievementDescription", kDescriptionWrap, TLeftJustify, TVeritcleTopJustify, 105, 21);
}

TAchievementMenu::TAchievementMenu() {
  Transform()->SetVisible(false);  // alpha stays 1: the page shows at once
  m_Root = new TBaseSceneNode(TVec3(0, 0, 0), this);

  m_Achievements = ProfileAchievements();
  // m_Achievements only borrows its target. The fallback set is held in a member so that it lives
  // as long as the page that reads it.
  if (m_Achievements == nullptr) {
    m_AchivementManager = std::make_unique<TAchievementManager>();
    m_Achievements = m_AchivementManager.get();
  }

  m_Background = MenuImage(m_Root, "Background", "DATA\\ART\\UI\\Achievements\\BKG.jpg", 0, 0);
  auto* frame = new TBoundingBox(TVec3(0, 0, 0),
                                 TVec3(static_cast<float>(m_Background->GetCurrentVisualWidth()),
                                       static_cast<float>(m_Background->GetCurrentVisualHeight()), 0),
                                 "");
  // A refused box stays with the caller, so it is deleted here. The box is sized from the picture,
  // which must already be set on the node.
  if (!m_Background->AddBoundingVolume(frame, 0)) delete frame;
  m_Background->m_IsExecutingMouseEvents = true;

  m_AchievementMenuTitle = MenuLabel(m_Root, "UI_Achievements", "AchievementMenuTitle", -1.0f, TLeftJustify, 66, 63);

  // Too few achievements are logged but do not stop the page; the places without one stay empty.
  if (m_Achievements->Count() < kAchievementPlaces)
    LogError("Achievements: " + std::to_string(m_Achievements->Count()) + " defined, the page has " +
                 std::to_string(kAchievementPlaces) + " places",
             "Menus");
  for (int32_t k = 0; k < kAchievementPlaces; ++k) {
    const TAchievement* achievement = m_Achievements->GetAchievement(k);
    // The place keeps its null in m_Items, so readers of that array must test each entry.
    if (achievement == nullptr) continue;
    auto* item = new TAchievementMenuItem(*achievement);
    // Places fill column by column: k / 5 is the column and k % 5 the row. For k = 7 that is
    // column 1, row 2, at x = 94 + 293 = 387 and y = 118 + 240 = 358.
    item->Transform()->m_Position.SetVec(94.0f + 293.0f * static_cast<float>(k / kRows),
                                         118.0f + 120.0f * static_cast<float>(k % kRows), 0);
    m_Root->AddChild(item, true);
    m_Items[k] = item;
  }

  m_BackButton = new TMenuButton("DATA\\ART\\UI\\exit_off.png", "DATA\\ART\\UI\\exit_on.png",
                                 new TBoundingBox(TVec3(0, 0, 0), TVec3(120, 73, 0), ""),
                                 [this](TObject*) { OnBackPressed(); });
  m_BackButton->Transform()->m_Position.SetVec(908, 701, 0);
  m_Root->AddChild(m_BackButton, true);
  // The exit text is a node of its own, set close to the middle of the button's box, which is at
  // 908 + 60 = 968 and 701 + 36.5 = 737.5. Moving the button means moving this too.
  m_Exit = Text(m_Root, GetLabel("UI_Exit"), "MainMenuOption", -1.0f, TCenterJustify, TVeritcleCenterJustify, 974, 741);
  m_Exit->Transform()->m_Scale.SetVec(0.65f, 0.65f, 1.0f);

  // The moons hang on the background, so their positions count from its corner and follow it if it
  // moves.
  m_Moon = Moon(m_Background, "Moon", "data\\Art\\UI\\HeartStairsMoon", 626, 70);
  m_MoonShadow = Moon(m_Background, "MoonShadow", "data\\Art\\UI\\MoonShadow", 593, 80);
  m_Motes = NewMenuEmitter(m_Root, "Achievement_motes", "AchievementMenuMotes", -38, 92);
  m_Fog = NewMenuEmitter(m_Root, "Fog_teal", "AchievementMenuFog", -128, 582);

  MakeScreenFades(this, m_FadeInAnim, m_FadeOutAnim);
  m_FadeInAnim->AddOnStopAnimationListener([this] { OnShowFinished(); });
  m_FadeOutAnim->AddOnStopAnimationListener([this] { OnHideFinished(); });
}

// The fades were made for this page and their listeners capture it, so they go before the base
// class takes the node down.
TAchievementMenu::~TAchievementMenu() { DropScreenFades(m_FadeInAnim, m_FadeOutAnim); }

void TAchievementMenu::Show() { ShowExtrasPage(this, *m_FadeInAnim, *m_FadeOutAnim); }

void TAchievementMenu::OnShowFinished() { OnExtrasPageShown(); }

void TAchievementMenu::OnBackPressed() {
  if (ExtrasPageMayClose(this)) Hide();
}

void TAchievementMenu::Hide() { HideExtrasPage(this, *m_FadeInAnim, *m_FadeOutAnim); }

void TAchievementMenu::OnHideFinished() {
  OnExtrasPageHidden();
  // Has to stay the last step: the extras board is restored first, because the page may be gone
  // once this returns.
  if (TMenuEngine* menus = Menus()) menus->UnloadAchievementMenu();
}
