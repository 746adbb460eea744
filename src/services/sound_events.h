#pragma once
// Sound events: a named sound that content asks for without knowing which file sounds.
// An event owns one or more sources (audio files), picks one at random by weight on each
// play and draws its volume at random inside the event's range and again inside the
// file's. The definition files are XML; the sound manager keeps the lists read from them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base_object.h"

// The name, volume range and preload flag shared by events and files.
class TSoundProperties {
 public:
  std::string m_name;
  float m_minVolume = 1.0f;  // volume factors 0..1
  float m_maxVolume = 1.0f;
  bool m_preLoad = false;
};

// One playable source of an event.
class TSoundSource {
 public:
  TSoundSource();
  virtual ~TSoundSource();
  TSoundSource(const TSoundSource&) = delete;
  TSoundSource& operator=(const TSoundSource&) = delete;

  virtual void Start(const std::string& eventName, float volume, bool looping);
  virtual void Stop();
  virtual void Pause(bool flag);
  // A source paused on its own keeps that state through a global pause.
  virtual void GloballyPause(bool flag);
  virtual std::unique_ptr<TSoundSource> Clone() const = 0;

  float m_weight = 1.0f;
  float m_processedWeight = 0.0f;  // running sum of the weights up to this source
  std::unique_ptr<TSoundProperties> m_soundProperties;
  bool m_paused = false;
  bool m_globallyPaused = false;
  float m_fadeInMS = 0.0f;  // fade-in of a looping play
};

// A source that is one audio file.
class TSoundFile : public TSoundSource {
 public:
  explicit TSoundFile(std::string fileName);

  // Plays the file under the event's name, at volume x a second random draw in the
  // file's own range: looping through PlayLoopingSoundEffect (fade-in in whole
  // milliseconds), otherwise once through PlaySoundEffect.
  void Start(const std::string& eventName, float volume, bool looping) override;
  std::unique_ptr<TSoundSource> Clone() const override;

  std::string m_fileName;
};

class TSoundEvent {
 public:
  TSoundEvent();
  ~TSoundEvent();
  TSoundEvent(const TSoundEvent&) = delete;
  TSoundEvent& operator=(const TSoundEvent&) = delete;

  void AddSoundSource(std::unique_ptr<TSoundSource> source);
  void RecalculateWeights();
  // The source at the index, or null outside 0 .. count - 1.
  TSoundSource* GetSoundSource(int32_t index) const;
  // A source index drawn by weight; -1 when none can be drawn (no sources, or all
  // weights 0).
  int32_t GetNextSoundSourceID() const;
  // Plays one source: index -1 draws one by weight, another index outside the list
  // plays nothing. The volume is scaled by a random factor in the event's range.
  void Play(const std::string& eventName, int32_t index, float volume);

  int32_t m_id = -1;  // number of the last play, set by the sound manager
  int32_t m_numFiles = 0;
  bool m_looping = false;
  float m_weightSum = 0.0f;
  std::unique_ptr<TSoundProperties> m_soundProperties;
  std::vector<std::unique_ptr<TSoundSource>> m_soundSources;
};

// The events of one definition file, in file order (a map value of the sound manager).
class TSoundEventList : public TObject {
 public:
  std::vector<std::unique_ptr<TSoundEvent>> m_events;
};

// Appends the events of the definition file to the list. An absent or empty file adds
// nothing. A file that is not well-formed, or an event or file entry whose numeric
// attribute is missing or not a number, ends the reading with a logged error naming the
// file (and the attribute); the events read before it stay. Comments are skipped.
void LoadLevelEventDefinitions(const std::string& fileName, TSoundEventList& list);
