/*
 * Plays area music as tracks of parallel layers and reads the definitions from XML.
 * LoadMusicSequences builds sequences that hold definitions alone; LoadAssets later decodes their
 * layer files into a map that owns the sounds. StartTrack looks a track's layers up in that map
 * and lends them to a TMusicTrack, which starts them silent and fades one up. Later layer and
 * track changes are fades on those sounds, so a stopped track is forgotten at once while it still
 * dies away. Emptying the map must also reset the track player, whose pointers are borrowed.
 */
#include "services/music_sequences.h"

#include <SDL_mixer.h>

#include <algorithm>

#include "platform/logger.h"
#include "platform/os/string_list.h"
#include "platform/os/xml_doc.h"
#include "platform/sound.h"
#include "platform/utilities.h"

namespace {

constexpr const char* kSource = "Music";

}  // namespace

// --- TMusicWrp ---------------------------------------------------------------------------

TMusicWrp::TMusicWrp(const std::string& fileName, float volume) : TSoundWrp(fileName, volume, true) {
  m_SoundType = EMusicWrp;
  m_soundID = fileName;
}

// SDL keeps just the latest error text, so after a failed play this has to run before another SDL
// call can replace it. The argument tells a failed start from a volume change on a layer without a
// channel.
void TMusicWrp::LogNoChannel(const char* what) const {
  LogError(std::string("MusicWrp: errorstring: ") + Mix_GetError(), kSource);
  LogError(std::string("MusicWrp no valid channel(") + what + "):" + m_FileName, kSource);
  LogError("MusicWrp: max channels in use:" + std::to_string(MaxChannelsInUse), kSource);
}

void TMusicWrp::PlaySound(float volume) {
  if (m_Sound == nullptr) return;
  // A fade-out that was to stop this layer belongs to the music it played before: left
  // running, its end would stop the restarted layer.
  if (m_SoundFader != nullptr && m_SoundFader->IsRunning()) {
    // The flag goes down first, so that it is already false when StopAnimation ends the fade.
    m_SoundFader->m_StopSoundOnStop = false;
    m_SoundFader->StopAnimation();
  }
  // The old channel is given up before a new one is taken; otherwise the earlier play would go on
  // with no wrapper holding its number.
  if (m_Channel != -1) StopSound();
  m_Channel = ::PlayMusic(m_Sound, volume);
  if (m_Channel == -1) {
    LogNoChannel("playback");
    return;
  }
  m_CurrentVolume = volume;
  m_IsPlaying = true;
  SetSoundChannel(m_Channel);
  if (m_OnStartSoundCallBackFunction) m_OnStartSoundCallBackFunction(this);
  // A high-water mark, printed by LogNoChannel: with 5 recorded and 3 channels playing it stays 5.
  MaxChannelsInUse = std::max(MaxChannelsInUse, ChannelsPlaying());
}

void TMusicWrp::SetCurrentVolume(float volume) {
  if (m_Sound == nullptr) return;
  // A request of 1.3 becomes 1.0 and one of -0.2 becomes 0.0. Without a channel m_CurrentVolume
  // keeps its old value.
  volume = std::clamp(volume, 0.0f, 1.0f);
  if (m_Channel == -1) {
    LogNoChannel("volume");
    return;
  }
  ::SetMusicVolume(m_Channel, volume);
  m_CurrentVolume = volume;
}

void TMusicWrp::StopSound() { TSoundWrp::StopSound(); }

// --- TMusicTrackDefinition ---------------------------------------------------------------

TMusicTrackDefinition::TMusicTrackDefinition(const TXNode& node) {
  if (node.GetName() != "Track") return;
  m_name = node.ReadString("name");
  m_isLooping = node.ReadBoolean("isLooping");
  const int32_t count = node.GetNumChildren();
  for (int32_t i = 0; i < count; ++i) {
    const std::unique_ptr<TXNode> layer = node.GetNode(i);
    // A null child is a comment and takes no layer id: with a comment between two files, the
    // second file is still layer 1.
    if (layer != nullptr) m_layers.push_back(layer->ReadString("fileName"));
  }
}

// --- TMusicTrack -------------------------------------------------------------------------

TMusicTrack::TMusicTrack() { Reset(); }

// Forgets the layers without stopping them, so a caller that wants silence must fade or stop them
// itself, as StopCurrentTrack does.
void TMusicTrack::Reset() {
  m_currLayerID = -1;
  m_playing = false;
  m_paused = false;
  m_soundLayers.clear();
}

void TMusicTrack::AddLayer(TMusicWrp* layer) { m_soundLayers.push_back(layer); }

// Expects a track fresh from Reset, whose current layer is -1, so SetLayer has nothing to fade
// out. With an id outside the layers the track runs silent but counts as playing until SetLayer
// gets a valid id.
void TMusicTrack::Start(float fadeMs, int32_t layerID) {
  if (m_playing) return;
  // Every layer runs from the first moment; only the audible one is raised.
  for (TMusicWrp* layer : m_soundLayers) layer->PlaySound(0.0f);
  SetLayer(layerID, fadeMs);
  m_playing = true;
}

void TMusicTrack::SetLayer(int32_t layerID, float fadeMs) {
  // This also lets -1 pass without a warning while no layer is current.
  if (layerID == m_currLayerID) return;
  if (layerID < 0 || layerID >= static_cast<int32_t>(m_soundLayers.size())) {
    LogWarning("TMusicTrack.SetLayer: Layer is out of Range:" + std::to_string(layerID), kSource);
    return;
  }
  const int32_t previous = m_currLayerID;
  m_currLayerID = layerID;
  if (previous != -1) FadeOutLayer(previous, fadeMs);
  FadeInLayer(layerID, fadeMs);
}

// Does not wrap: with three layers and layer 2 current it asks for 3, which SetLayer logs and
// ignores. DecLayer on layer 0 asks for -1, with the same result.
void TMusicTrack::IncLayer(float fadeMs) {
  if (m_currLayerID != -1) SetLayer(m_currLayerID + 1, fadeMs);
}

void TMusicTrack::DecLayer(float fadeMs) {
  if (m_currLayerID != -1) SetLayer(m_currLayerID - 1, fadeMs);
}

// The silent layers pause too; one left running would be ahead of the others after Resume, and a
// cross-fade to it would jump in the music.
void TMusicTrack::Pause() {
  if (!m_playing || m_paused) return;
  m_paused = true;
  for (TMusicWrp* layer : m_soundLayers) layer->PauseSound();
}

void TMusicTrack::Resume(float /*fadeMs*/) {
  if (!m_playing || !m_paused) return;
  m_paused = false;
  for (TMusicWrp* layer : m_soundLayers) layer->ResumeSound();
}

// With layers at 0.8 (current), 0.6 (still fading out) and 0.0, a volume of 0.5 gives 0.5, 0.5 and
// 0.0. A volume of 0.9 after that raises just the current layer.
void TMusicTrack::SetVolume(float volume) {
  for (TMusicWrp* layer : m_soundLayers) {
    if (layer->m_CurrentVolume > volume) layer->SetCurrentVolume(volume);
  }
  if (m_currLayerID != -1) m_soundLayers[static_cast<size_t>(m_currLayerID)]->SetCurrentVolume(volume);
}

void TMusicTrack::FadeInLayer(int32_t layerID, float fadeMs) {
  // The target is the master volume itself, which the channel scales by the master again.
  m_soundLayers[static_cast<size_t>(layerID)]->FadeTo(1.0f * GetMusicVolume(), fadeMs);
}

void TMusicTrack::FadeOutLayer(int32_t layerID, float fadeMs) {
  // The layer keeps playing silently, ready to come back without a restart.
  m_soundLayers[static_cast<size_t>(layerID)]->FadeTo(0.0f, fadeMs);
}

// --- TMusicSequence ----------------------------------------------------------------------

TMusicSequence::TMusicSequence(const TXNode& node) : m_currTrack(std::make_unique<TMusicTrack>()) {
  // The track player is created even for a node refused here, so the other methods use m_currTrack
  // without a null check.
  if (node.GetName() != "Sequence") return;
  m_name = node.ReadString("name");
  const int32_t count = node.GetNumChildren();
  for (int32_t i = 0; i < count; ++i) {
    const std::unique_ptr<TXNode> track = node.GetNode(i);
    // The position in this vector is the track id. An element that is not a Track still takes an
    // id, with an empty definition.
    if (track != nullptr) m_trackDefinitions.push_back(std::make_unique<TMusicTrackDefinition>(*track));
  }
}

TMusicSequence::~TMusicSequence() { ClearPreloadedLayers(); }

// The lock is recursive, so f and callers that already hold it may lock again. f must not add or
// remove map entries during the walk.
template <class F>
void TMusicSequence::ForEachLayer(F f) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  for (auto it = m_preLoadedLayers.getIterator(); it->validEntry(); it->next()) {
    f(static_cast<TMusicWrp*>(it->getValue()));
  }
}

// The pointer may be dead on return, so the caller must hold the lock until the map no longer
// contains it.
void TMusicSequence::DisposeLayer(TMusicWrp* layer) {
  if (layer->m_SoundFader != nullptr) {
    layer->m_SoundFader->m_StopSoundOnStop = false;
    layer->m_SoundFader->StopAnimation();
  }
  layer->StopSound();
  if (ActiveCleanUpManager != nullptr) {
    ActiveCleanUpManager->AddItemToDelete(layer);
  } else {
    delete layer;
  }
}

int32_t TMusicSequence::NumReferences() {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  return m_numReferences;
}

void TMusicSequence::LoadAssets() {
  {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // A second caller returns here while the first may still be loading, so a reference does not
    // prove that the layers are there; StartTrack checks the map instead.
    if (++m_numReferences != 1) return;
  }
  LoadLayers();
}

// Needs a matching LoadAssets: a drop from 0 gives -1, and the next LoadAssets would then reach 0
// and load nothing.
bool TMusicSequence::UnloadAssets() {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  if (--m_numReferences != 0) return false;
  ClearPreloadedLayers();
  return true;
}

void TMusicSequence::LoadLayers() {
  for (const std::unique_ptr<TMusicTrackDefinition>& definition : m_trackDefinitions) {
    for (const std::string& fileName : definition->m_layers) {
      // Decoded outside the lock: the main thread may meanwhile walk the loaded layers.
      auto layer = std::make_unique<TMusicWrp>(fileName, 0.0f);
      // Held just for the exchange of one map entry. When two tracks list the same file, both
      // later play through the copy that stays in the map.
      std::lock_guard<std::recursive_mutex> lock(m_Lock);
      TMusicWrp* replaced = static_cast<TMusicWrp*>(m_preLoadedLayers.getValue(fileName));
      m_preLoadedLayers.setValue(fileName, layer.release());
      // A file listed twice is loaded twice; the copy it replaces is not lost.
      if (replaced != nullptr) DisposeLayer(replaced);
    }
  }
}

void TMusicSequence::ClearPreloadedLayers() {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  // The map holds dead pointers between this walk and the clear, which drops entries without
  // deleting them. The outer lock hides that state from other threads.
  ForEachLayer([](TMusicWrp* layer) { DisposeLayer(layer); });
  m_preLoadedLayers.clear();
  // The track player must not keep the freed layers.
  m_currTrack->Reset();
}

TMusicWrp* TMusicSequence::GetPreloadedLayer(const std::string& fileName) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  return static_cast<TMusicWrp*>(m_preLoadedLayers.getValue(fileName));
}

// A definition without layers counts as loaded, since all_of is true for an empty range.
bool TMusicSequence::IsTrackDefPreloaded(const TMusicTrackDefinition& definition) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  return std::all_of(definition.m_layers.begin(), definition.m_layers.end(),
                     [this](const std::string& fileName) { return GetPreloadedLayer(fileName) != nullptr; });
}

// Does not silence an earlier track; SetTrack calls StopCurrentTrack first for that. The id is
// recorded before the checks, so a refused start leaves it current, and a retry has to come here
// because SetTrack ignores the current id.
bool TMusicSequence::StartTrack(int32_t trackID, int32_t layerID, float fadeMs) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  m_currTrack->Reset();
  m_currTrackDefID = trackID;
  if (trackID < 0 || trackID >= static_cast<int32_t>(m_trackDefinitions.size())) {
    LogWarning("TMusicSequence.StartTrack: Track is out of Range:" + std::to_string(trackID) + " in " + m_name,
               kSource);
    return false;
  }
  const TMusicTrackDefinition& definition = *m_trackDefinitions[static_cast<size_t>(trackID)];
  m_currTrack->m_isLooping = definition.m_isLooping;
  if (!IsTrackDefPreloaded(definition)) return false;
  for (const std::string& fileName : definition.m_layers) {
    // Not null, because the check above passed under the same lock.
    TMusicWrp* layer = GetPreloadedLayer(fileName);
    layer->m_Loop = m_currTrack->m_isLooping;
    m_currTrack->AddLayer(layer);
  }
  m_currTrack->Start(fadeMs, layerID);
  return true;
}

// Walks the loaded layers, not just those of the current track. The fades run on in the sounds
// after Reset has dropped the pointers.
void TMusicSequence::StopCurrentTrack(float fadeMs) {
  ForEachLayer([fadeMs](TMusicWrp* layer) {
    if (layer->m_IsPlaying) layer->FadeOutSound(fadeMs, 0.0f);
  });
  m_currTrack->Reset();
  m_currTrackDefID = -1;
}

// The range check also ends IncTrack and DecTrack at the edges: with three tracks, IncTrack on
// track 2 asks for 3 and nothing changes. The old track is already fading when StartTrack finds
// layers missing, so silence follows.
void TMusicSequence::SetTrack(int32_t trackID, int32_t layerID, float fadeMs) {
  if (trackID < 0 || trackID >= static_cast<int32_t>(m_trackDefinitions.size()) || trackID == m_currTrackDefID) return;
  StopCurrentTrack(fadeMs);
  StartTrack(trackID, layerID, fadeMs);
}

void TMusicSequence::SetTrack(const std::string& trackName, int32_t layerID, float fadeMs) {
  if (trackName.empty()) return;
  for (size_t i = 0; i < m_trackDefinitions.size(); ++i) {
    if (m_trackDefinitions[i]->m_name == trackName) {
      SetTrack(static_cast<int32_t>(i), layerID, fadeMs);
      return;
    }
  }
}

// After StopCurrentTrack the id is -1, so layers still fading out are not paused.
void TMusicSequence::Pause() {
  if (m_currTrackDefID != -1) m_currTrack->Pause();
}

void TMusicSequence::Resume(float fadeMs) {
  if (m_currTrackDefID != -1) m_currTrack->Resume(fadeMs);
}

void TMusicSequence::SetVolume(float volume) {
  // This pass reaches layers of an earlier track that are still fading out; the current track does
  // not list them.
  ForEachLayer([volume](TMusicWrp* layer) {
    if (layer->m_CurrentVolume > volume) layer->SetCurrentVolume(volume);
  });
  if (m_currTrackDefID != -1) m_currTrack->SetVolume(volume);
}

float TMusicSequence::GetVolume() {
  float loudest = 0.0f;
  ForEachLayer([&loudest](TMusicWrp* layer) { loudest = std::max(loudest, layer->m_CurrentVolume); });
  return loudest;
}

void TMusicSequence::DumpDebug(TStringList* lines) {
  const std::string line = "MusicSequence: " + m_name;
  if (lines != nullptr) {
    lines->Add(line);
  } else {
    LogStatus(line, kSource);
  }
  ForEachLayer([lines](TMusicWrp* layer) {
    if (layer->m_IsPlaying) layer->DumpDebug(lines);
  });
}

// --- The sequences file ------------------------------------------------------------------

void LoadMusicSequences(const std::string& fileName, tStringHash& sequences) {
  TXDoc document(fileName);
  const std::unique_ptr<TXNode> root = document.GetRootNode();
  if (root == nullptr) return;
  const int32_t count = root->GetNumChildren();
  for (int32_t i = 0; i < count; ++i) {
    const std::unique_ptr<TXNode> node = root->GetNode(i);
    if (node == nullptr) continue;
    // An element that is not a Sequence is stored as well, unnamed and without tracks.
    auto sequence = std::make_unique<TMusicSequence>(*node);
    const std::string name = sequence->Name();
    // The earlier sequence of the name has loaded nothing yet; it is simply freed.
    std::unique_ptr<TObject> replaced(sequences.getValue(name));
    // The map gets the new sequence before the old one is deleted at the end of this pass, so no
    // dead pointer stays behind.
    sequences.setValue(name, sequence.release());
  }
}
