#pragma once
// The achievements of a profile: the list defined in "data\Achievements.xml" with each
// one's completed flag, and the counters some of them wait for (20 red stars, 8 sketches
// done on the first try, the windows opened). The manager lives in the profile and is
// stored in its own file, achievement.save, in the profile folder.
//
// Completing an achievement shows its banner through the engine's pop-up manager
// (ActiveAchievementDisplayManager), which queues the name, never the object: a profile
// load replaces this manager while banners may still wait.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TAchievement {
 public:
  TAchievement(std::string name, std::string iconPath, bool hidden);
  // A record of achievement.save.
  static std::unique_ptr<TAchievement> CreateDecode(int32_t handle, int32_t& position);
  // Takes the other's name and completed flag only.
  void Copy(const TAchievement& other);
  // The name (256 bytes), then the completed flag.
  void Encode(int32_t handle, int32_t& position) const;
  void Decode(int32_t handle, int32_t& position);

  std::string m_Name;  // also the label key of its banner text
  bool m_Completed = false;
  std::string m_IconPath;
  bool m_DesciptionHidden = false;
};

class TAchievementManager {
 public:
  static constexpr int32_t kNumStars = 20;
  static constexpr int32_t kNumSketches = 8;

  // The achievements of "data\Achievements.xml", none complete; one window open.
  TAchievementManager();
  // The same, then the state stored in the file. A missing or short file raises the
  // file layer's "Error reading out of EOF", and no manager is made.
  static std::unique_ptr<TAchievementManager> CreateDecode(const std::string& path);
  TAchievementManager(const TAchievementManager&) = delete;
  TAchievementManager& operator=(const TAchievementManager&) = delete;

  // Appends one achievement per child of the file's root; comments are skipped.
  void Init();
  // The first whose name equals name with a-z upper-cased on both sides, or null.
  TAchievement* GetAchievement(const std::string& name) const;
  TAchievement* GetAchievement(int32_t index) const;
  int32_t Count() const { return static_cast<int32_t>(m_Achievements.size()); }
  // Completes and shows it, by the special rules of its stored name, then completes the
  // meta achievement once every other one is complete.
  void CompleteAchievement(const std::string& name);

  // Numbers outside the tables are ignored and read as false.
  void SetStarFound(int32_t n);
  bool GetStarFound(int32_t n) const;
  int32_t GetNumberStarsFound() const;
  void SetSketchDone(int32_t n);
  bool GetSketchDone(int32_t n) const;
  int32_t GetNumberSketchesDone() const;
  void OpenWindow();
  void CloseWindow();

  // Writes achievement.save beside the target and renames it over the old file; false
  // (logged, the old file kept) when it cannot be written.
  bool Encode(const std::string& path) const;
  // Applies the stored state to the achievements of the same name (the stored spelling
  // replaces the file's); stored names no longer defined are dropped.
  void Decode(const std::string& path);

  std::vector<std::unique_ptr<TAchievement>> m_Achievements;
  bool m_StarsFound[kNumStars] = {};
  int32_t m_WindowsOpen = 1;
  bool m_SketchesOnFirstTry[kNumSketches] = {};
};
