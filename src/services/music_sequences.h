#pragma once
// Layered music. A sequence (one per area of the game, plus "MAIN_MENU") is a list of
// tracks; a track is a set of layers, audio files that start together and repeat
// endlessly in parallel, of which one is audible at a time. Changing the layer
// cross-fades between two running layers, so the music never restarts; changing the
// track fades the old layers out and starts the new ones.
//
// A sequence's layer files are loaded while somebody holds a reference on it (the music
// manager for "MAIN_MENU", the loading thread for each loaded screen set that names it).
// The loading thread loads them through LoadAssets; every other operation runs on the
// main thread. The lock of a sequence guards its reference count and its map of loaded
// layers between the two.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base_object.h"
#include "platform/hash_map.h"
#include "services/sound_wrp.h"

class TXNode;
class TStringList;

// One layer file: a sound on a mixer channel of its own that repeats endlessly, at its
// volume scaled by the music master volume instead of the sample master volume.
class TMusicWrp : public TSoundWrp {
 public:
  // Loads the file at once; kind EMusicWrp, id = the file name.
  TMusicWrp(const std::string& fileName, float volume);

  using TSoundWrp::PlaySound;
  // Restarts the sample on a free channel, endlessly repeated, at volume x the music
  // master volume; without a channel it logs the three "MusicWrp" errors.
  void PlaySound(float volume) override;
  // Clamped to 0..1 and applied to the channel with the music master volume; without a
  // channel it logs the three "MusicWrp" errors.
  void SetCurrentVolume(float volume) override;
  void StopSound() override;

 private:
  void LogNoChannel(const char* what) const;
};

// One "Track" element: its name, its looping flag and its layer files in order.
class TMusicTrackDefinition {
 public:
  TMusicTrackDefinition() = default;
  // Filled from the node; a node that is not a "Track" gives an empty definition.
  explicit TMusicTrackDefinition(const TXNode& node);

  std::string m_name;
  bool m_isLooping = false;
  std::vector<std::string> m_layers;
};

// The player of a sequence's current track. The layers belong to the sequence.
class TMusicTrack {
 public:
  TMusicTrack();

  // No current layer, not playing, not paused, no layers (the layers are left as they are).
  void Reset();
  void AddLayer(TMusicWrp* layer);
  // When not yet playing: starts every layer silent, then makes the layer audible.
  void Start(float fadeMs, int32_t layerID);
  // Cross-fades from the current layer to this one; an id outside the layers is logged
  // and changes nothing.
  void SetLayer(int32_t layerID, float fadeMs);
  void IncLayer(float fadeMs);
  void DecLayer(float fadeMs);
  void Pause();
  void Resume(float fadeMs);
  // Lowers every layer louder than the volume to it, then sets the audible layer to it.
  void SetVolume(float volume);
  void FadeInLayer(int32_t layerID, float fadeMs);
  void FadeOutLayer(int32_t layerID, float fadeMs);

  std::string m_name;
  bool m_isLooping = true;
  bool m_playing = false;
  bool m_paused = false;
  int32_t m_currLayerID = -1;
  std::vector<TMusicWrp*> m_soundLayers;  // not owned
};

class TMusicSequence : public TObject {
 public:
  // Filled from the node: a "Sequence" element gives its name and tracks, any other
  // element an unnamed sequence without tracks.
  explicit TMusicSequence(const TXNode& node);
  // Stops and queues for freeing every loaded layer.
  ~TMusicSequence() override;
  TMusicSequence(const TMusicSequence&) = delete;
  TMusicSequence& operator=(const TMusicSequence&) = delete;

  // Takes a reference; the first one loads every layer file of every track.
  void LoadAssets();
  // Drops a reference; the last one frees the layers, and the result is then true.
  bool UnloadAssets();
  void LoadLayers();
  // Stops every loaded layer, queues it for freeing and empties the map.
  void ClearPreloadedLayers();
  TMusicWrp* GetPreloadedLayer(const std::string& fileName);
  bool IsTrackDefPreloaded(const TMusicTrackDefinition& definition);
  int32_t NumReferences();

  // Starts the track on the layer; false (nothing plays) when its layers are not all
  // loaded, or when the id names no track.
  bool StartTrack(int32_t trackID, int32_t layerID, float fadeMs);
  bool Start(float fadeMs, int32_t trackID, int32_t layerID) { return StartTrack(trackID, layerID, fadeMs); }
  // Fades every playing layer out and stops it at the end; no track is current after.
  void StopCurrentTrack(float fadeMs);
  void Stop(float fadeMs) { StopCurrentTrack(fadeMs); }
  // Switches to another track; the current one, or an id outside the tracks, does nothing.
  void SetTrack(int32_t trackID, int32_t layerID, float fadeMs);
  // The first track of exactly that name; an empty or unknown name does nothing.
  void SetTrack(const std::string& trackName, int32_t layerID, float fadeMs);
  void IncTrack(float fadeMs) { SetTrack(m_currTrackDefID + 1, 0, fadeMs); }
  void DecTrack(float fadeMs) { SetTrack(m_currTrackDefID - 1, 0, fadeMs); }
  void IncLayer(float fadeMs) { m_currTrack->IncLayer(fadeMs); }
  void DecLayer(float fadeMs) { m_currTrack->DecLayer(fadeMs); }
  void SetLayer(int32_t layerID, float fadeMs) { m_currTrack->SetLayer(layerID, fadeMs); }
  int32_t GetCurrentTrackID() const { return m_currTrackDefID; }
  int32_t GetCurrentLayerID() const { return m_currTrack->m_currLayerID; }
  void Pause();
  void Resume(float fadeMs);
  void SetVolume(float volume);
  // The loudest current volume among the loaded layers.
  float GetVolume();
  void DumpDebug(TStringList* lines);

  const std::string& Name() const { return m_name; }
  const std::vector<std::unique_ptr<TMusicTrackDefinition>>& TrackDefinitions() const { return m_trackDefinitions; }
  TMusicTrack& CurrentTrack() { return *m_currTrack; }

 private:
  // Calls f for every loaded layer, holding the lock.
  template <class F>
  void ForEachLayer(F f);
  // Stops the layer and hands it to the clean-up manager (freed at once without one).
  static void DisposeLayer(TMusicWrp* layer);

  std::recursive_mutex m_Lock;
  int32_t m_numReferences = 0;
  // Layer file path (any letter case) -> loaded TMusicWrp, owned.
  tStringHash m_preLoadedLayers{false, 10};
  std::string m_name;
  std::vector<std::unique_ptr<TMusicTrackDefinition>> m_trackDefinitions;
  int32_t m_currTrackDefID = -1;
  std::unique_ptr<TMusicTrack> m_currTrack;
};

// Reads every sequence of the XML file into the map under its name (a later sequence of
// a name replaces an earlier one, which is freed). Comments among the elements are skipped.
void LoadMusicSequences(const std::string& fileName, tStringHash& sequences);
