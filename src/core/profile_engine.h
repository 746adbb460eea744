#pragma once
// The player profiles: the list of profiles and the current one.
//
// LEAST FORM: a profile holds its name, the level fields a new game writes, the tutorial
// nudge's fields, its play time and its inventory. No profile is stored yet, so loading
// one finds none. Progress files, snapshots and the profile list proper come with the
// profile units, which replace this file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/new_game.h"

class TInventoryManager;

class TProfile : public TProfileLevelState {
 public:
  explicit TProfile(std::string name);
  virtual ~TProfile();
  TProfile(const TProfile&) = delete;
  TProfile& operator=(const TProfile&) = delete;

  std::string m_Name;
  bool m_hasNoticedHint = false;
  int32_t m_DifficultyMode = 0;
  float m_GameTimePlayed = 0.0f;  // ms of scene time
  std::unique_ptr<TInventoryManager> m_Inventory;
};

class TProfileEngine {
 public:
  TProfileEngine() = default;
  virtual ~TProfileEngine();
  TProfileEngine(const TProfileEngine&) = delete;
  TProfileEngine& operator=(const TProfileEngine&) = delete;

  // Makes the named profile current; false when there is none of that name.
  virtual bool LoadProfile(const std::string& name, bool makeCurrent);

  std::unique_ptr<TProfile> currProfile;
  std::vector<std::string> m_ProfileNames;
};
