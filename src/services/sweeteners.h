#pragma once
// Ambient sweeteners: short sounds dropped into a scene at random moments while the
// player is in it. Each screen set has a pool of sounds heard anywhere in it and sounds
// heard only at one of its locations; "data\Sweetners.ini" gives the pools and the range
// of the random pause between two sweeteners. A chosen sound plays once, under its own
// file path as sound id.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base_object.h"
#include "platform/hash_map.h"

// One sound of a pool.
class TSoundSweetnerItem {
 public:
  TSoundSweetnerItem(std::string filePath, float weight, int32_t screenID);

  std::string m_FilePath;  // also the sound id it plays under
  float m_Weight;
  int32_t m_ScreenID;  // the location it belongs to, -1 for the whole screen set
};

// The sounds of one location of a screen set.
class TSoundSweetnersLocation {
 public:
  explicit TSoundSweetnersLocation(int32_t id);

  void AddSweetnerSound(std::unique_ptr<TSoundSweetnerItem> item);
  // A sound drawn by weight, or null.
  TSoundSweetnerItem* GetRandomSweenter() const;

  int32_t m_ID;  // the screen set's location number
  std::vector<std::unique_ptr<TSoundSweetnerItem>> m_SweetnerSounds;
  float m_TotalWeight = 0.0f;
};

// One screen set's pool.
class TSoundSweetnersSceneSet : public TObject {
 public:
  explicit TSoundSweetnersSceneSet(std::string name);

  void AddSweetnerSound(std::unique_ptr<TSoundSweetnerItem> item);
  void AddLocation(std::unique_ptr<TSoundSweetnersLocation> location);
  // The first location with that id, or null.
  TSoundSweetnersLocation* GetLocation(int32_t id) const;
  // One draw over the screen-set-wide sounds and the location's own (id -1: no
  // location), each with the chance weight / (total weight + the location's).
  TSoundSweetnerItem* GetRandomSweenter(int32_t locationID) const;
  // Plays a drawn sound once at volume 1 (nothing when none is drawn).
  void PlayRandomSweetner(int32_t locationID) const;

  std::string m_Name;
  float m_TotalWeight = 0.0f;
  std::vector<std::unique_ptr<TSoundSweetnerItem>> m_SweetnerSounds;
  std::vector<std::unique_ptr<TSoundSweetnersLocation>> m_LocationSweetnerSounds;
};

class TSoundSweetnersManager {
 public:
  // Reads the pools of the world definition's screen sets (SweetenerHooks) from the INI
  // file, then starts the first pause. A missing file gives the default pause of
  // 5000 to 10000 ms and no pools.
  explicit TSoundSweetnersManager(const std::string& iniFile = "data\\Sweetners.ini");
  virtual ~TSoundSweetnersManager();
  TSoundSweetnersManager(const TSoundSweetnersManager&) = delete;
  TSoundSweetnersManager& operator=(const TSoundSweetnersManager&) = delete;

  // Counts the pause down by the frame time (ms); at its end plays a sweetener of the
  // current screen set and location and starts a new pause.
  virtual void Update(float frameTime);
  // A new pause in [m_MinDelay, m_MaxDelay).
  void ResetTimer();
  void PlaySweetner();
  // The pool of the screen set of that name (case-sensitive), or null.
  TSoundSweetnersSceneSet* GetSceneSet(const std::string& name);

  tStringHash m_SceneSetSweetners;  // screen-set name -> TSoundSweetnersSceneSet, owned
  float m_TimeLeft = 0.0f;
  float m_MinDelay = 5000.0f;
  float m_MaxDelay = 10000.0f;
};

// What the sweeteners read of the game core, installed by it at start-up.
struct TSweetenerHooks {
  // The screen-set names of the world definition, in its order.
  std::function<std::vector<std::string>()> ScreenSetNames;
  // The current screen set's name (empty while there is none).
  std::function<std::string()> CurrentScreenSetName;
  // The current screen set's current location.
  std::function<int32_t()> CurrentLocation;
};
extern TSweetenerHooks SweetenerHooks;
