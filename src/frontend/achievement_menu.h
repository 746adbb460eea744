#pragma once
// The achievements page that the extras board opens: the game's fifteen achievements in
// three columns of five, each with its icon (the "_Off" picture until earned), its title
// and its description, which a hidden achievement keeps to itself until earned. The page
// reads the current profile's achievements; with no profile loaded it makes and owns a
// fresh set in which nothing is earned. It is not a counted screen: it hides the extras
// board while it is up and shows it again as it closes.
#include <memory>

#include "scene/nodes/base_scene_node.h"

class TAchievement;
class TAchievementManager;
class TAlphaAnim;
class TMenuButton;
class TSceneNode;
class TTextSceneNode;

// The places of the page.
constexpr int32_t kAchievementPlaces = 15;
constexpr float kAchievementTitleWidth = 190.0f;

// The icon shown for the achievement: its own when earned, else the path up to its first
// dot followed by "_Off.png".
std::string AchievementIconFile(const TAchievement& achievement);

class TAchievementMenuItem : public TBaseSceneNode {
 public:
  explicit TAchievementMenuItem(const TAchievement& achievement);

  TBaseSceneNode* m_Root = nullptr;
  TSceneNode* m_Icon = nullptr;
  TTextSceneNode* m_AchievementLabel = nullptr;
  TTextSceneNode* m_AchievementDescription = nullptr;
};

class TAchievementMenu : public TBaseSceneNode {
 public:
  TAchievementMenu();
  ~TAchievementMenu() override;

  void Show();
  void Hide();
  void OnShowFinished();
  // Unloads the page: nothing touches it after.
  void OnHideFinished();
  // Only when fully shown: a press during the fade-out does nothing.
  void OnBackPressed();

  // The achievements shown: the profile's, or the page's own.
  TAchievementManager* Achievements() const { return m_Achievements; }

  TBaseSceneNode* m_Root = nullptr;
  TSceneNode* m_Background = nullptr;
  std::unique_ptr<TAchievementManager> m_AchivementManager;  // only without a profile
  TTextSceneNode* m_AchievementMenuTitle = nullptr;
  TBaseSceneNode* m_Motes = nullptr;
  TBaseSceneNode* m_Fog = nullptr;
  TSceneNode* m_Moon = nullptr;
  TSceneNode* m_MoonShadow = nullptr;
  TTextSceneNode* m_Exit = nullptr;
  TMenuButton* m_BackButton = nullptr;
  std::unique_ptr<TAlphaAnim> m_FadeInAnim;
  std::unique_ptr<TAlphaAnim> m_FadeOutAnim;
  TAchievementMenuItem* m_Items[kAchievementPlaces] = {};  // null where nothing is defined

 private:
  TAchievementManager* m_Achievements = nullptr;
};
