#pragma once
// The achievement pop-up.
//
// LEAST FORM: it holds its layer and shows nothing yet; the pop-up proper replaces this
// file.
class TBaseSceneNode;

class TAchievementDisplayManager {
 public:
  explicit TAchievementDisplayManager(TBaseSceneNode* layer) : m_Layer(layer) {}
  virtual ~TAchievementDisplayManager() = default;
  TAchievementDisplayManager(const TAchievementDisplayManager&) = delete;
  TAchievementDisplayManager& operator=(const TAchievementDisplayManager&) = delete;

  virtual void OnLanguageChanged() {}

  TBaseSceneNode* m_Layer;  // not owned
};
