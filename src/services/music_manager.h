#pragma once
// The game's one entry point to music. It owns every sequence of
// "DATA\music\MusicSequences.xml", knows which one is current, switches sequences,
// tracks and layers with a fixed 500 ms cross-fade, and records the current track and
// layer in the player's music progress, so that a sequence started again resumes where
// the player left it.
//
// The loading thread takes a screen set's sequence with LoadSequenceAssets; everything
// else runs on the main thread.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/hash_map.h"

class TMusicSequence;
class TMusicProgressManager;
class TStringList;

// The current profile's music progress, or null without a profile; installed by the
// engine's assembly.
extern std::function<TMusicProgressManager*()> CurrentMusicProgress;
// The music sequence that the world definition names for the current screen set; empty
// when there is no current screen set. Installed by the engine's assembly.
extern std::function<std::string()> CurrentScreenSetMusicSequence;

class TMusicManager {
 public:
  // Reads the sequences, loads "MAIN_MENU" and starts it on track 0, layer 0 at once.
  TMusicManager();
  virtual ~TMusicManager();
  TMusicManager(const TMusicManager&) = delete;
  TMusicManager& operator=(const TMusicManager&) = delete;

  void LoadSequences();
  // Takes a reference on the named sequence (its first loads the layer files).
  void LoadSequenceAssets(const std::string& name);
  // Drops one; when that freed the layers, no sequence is current any more.
  void UnloadSequenceAssets(const std::string& name);

  // Makes the named sequence current, on the given track and layer, or with -1 on the
  // ones stored in the profile's music progress. The current sequence (any letter case)
  // goes on unchanged.
  void SetSequence(const std::string& name, int32_t trackID, int32_t layerID, bool fade);
  void StartSequence(const std::string& name, int32_t trackID, int32_t layerID, bool fade) {
    SetSequence(name, trackID, layerID, fade);
  }
  void StopSequence(bool fade);
  void StopAllSequences(bool fade);

  // The operations on the current sequence; each ends by recording the music progress.
  void PauseSequence();
  void ResumeSequence(bool fade);
  void IncTrack(bool fade);
  void DecTrack(bool fade);
  void SetTrack(const std::string& trackName, int32_t layerID, bool fade);
  void SetTrack(int32_t trackID, int32_t layerID, bool fade);
  void IncLayer(bool fade);
  void DecLayer(bool fade);
  void SetLayer(int32_t layerID, bool fade);

  // -1 when no sequence is current.
  int32_t GetCurrentTrackID();
  int32_t GetCurrentLayerID();
  void UpdateMusicProgress();
  // The new music master volume: the current sequence follows it, and any other sequence
  // still louder than it is lowered.
  void SetVolume(float volume);
  void DumpDebug(TStringList* lines);
  // Starts the sequence of the current screen set (resuming it from the music progress),
  // then writes the state to the log.
  void PlayCurrentLevelMusic();

  TMusicSequence* GetSequence(const std::string& name) const;
  TMusicSequence* CurrentSequence() const { return GetSequence(m_currSequenceID); }
  const std::string& CurrSequenceID() const { return m_currSequenceID; }
  const std::string& PrevSequenceID() const { return m_prevSequenceID; }
  float CrossFadeMS() const { return m_crossFadeMS; }

 private:
  float FadeTime(bool fade) const { return fade ? m_crossFadeMS : 0.0f; }
  // Acts on the current sequence, if any, then records the music progress.
  template <class F>
  void ActOnCurrent(F act);

  float m_crossFadeMS = 500.0f;
  // Sequence name (any letter case) -> TMusicSequence, owned.
  tStringHash m_sequences{false, 10};
  std::string m_currSequenceID;
  std::string m_prevSequenceID;
};
