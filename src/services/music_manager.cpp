/*
 * Switches the music between named sequences and passes pause, track, layer and volume changes to
 * the current one. A switch stops every sequence, settles the wanted track and layer, starts the
 * new sequence and only then makes it current. The current sequence is kept by name, so each
 * operation looks it up again in the table and copes with finding none. Changes to it go through
 * one helper that afterwards saves the position in the music progress, from which a later switch
 * with -1 reads it back.
 */
#include "services/music_manager.h"

#include <exception>

#include "platform/debug_text.h"
#include "platform/logger.h"
#include "platform/os/string_list.h"
#include "platform/os/utf16_reader.h"
#include "services/music_progress.h"
#include "services/music_sequences.h"

// Both hooks may be empty, so each use tests them first; calling an empty std::function throws.
std::function<TMusicProgressManager*()> CurrentMusicProgress;
std::function<std::string()> CurrentScreenSetMusicSequence;

namespace {

constexpr const char* kSource = "MusicManager";

std::string Ids(int32_t trackID, int32_t layerID) {
  return " trackID:" + std::to_string(trackID) + " layerID:" + std::to_string(layerID);
}

}  // namespace

// The table has to be filled first, since both later calls look the name up in it. The explicit
// zeros keep stored progress from choosing the opening track and layer.
TMusicManager::TMusicManager() {
  LoadSequences();
  LoadSequenceAssets("MAIN_MENU");
  StartSequence("MAIN_MENU", 0, 0, false);
}

TMusicManager::~TMusicManager() { m_sequences.deleteAll(); }

void TMusicManager::LoadSequences() {
  try {
    LoadMusicSequences("DATA\\music\\MusicSequences.xml", m_sequences);
  } catch (const std::exception& e) {
    // The error ends here, so the constructor still finishes; a name missing from the table is
    // then looked up as null, which the callers test for.
    LogError(std::string("Cannot read the music sequences: ") + e.what(), kSource);
  }
}

TMusicSequence* TMusicManager::GetSequence(const std::string& name) const {
  return static_cast<TMusicSequence*>(m_sequences.getValue(name));
}

void TMusicManager::LoadSequenceAssets(const std::string& name) {
  if (TMusicSequence* sequence = GetSequence(name)) sequence->LoadAssets();
}

void TMusicManager::UnloadSequenceAssets(const std::string& name) {
  TMusicSequence* sequence = GetSequence(name);
  if (sequence != nullptr && sequence->UnloadAssets()) m_currSequenceID.clear();
}

void TMusicManager::SetSequence(const std::string& name, int32_t trackID, int32_t layerID, bool fade) {
  DebugLog("MusicManager:SetSequence:seq:" + name + Ids(trackID, layerID));
  // Tested before anything is stopped, so a request for the running sequence does not restart it;
  // a different track or layer in that request is ignored.
  if (SameTextAscii(name, m_currSequenceID)) {
    LogStatus("MusicManager:SetSequence:" + name + " already playing", kSource);
    return;
  }
  LogStatus("MusicManager:SetSequence:" + name + " becoming active", kSource);
  // The log line in StopSequence reads m_prevSequenceID, so the outgoing name must be there before
  // the call. StopAllSequences then stores the same name again and clears the current one.
  m_prevSequenceID = m_currSequenceID;
  StopSequence(fade);
  TMusicSequence* sequence = GetSequence(name);
  if (sequence == nullptr) return;
  TMusicProgressManager* progress = CurrentMusicProgress ? CurrentMusicProgress() : nullptr;
  // Track and layer are settled separately: with trackID 2 and layerID -1, the 2 stays and only
  // the layer is looked up. Without a progress manager, or without an entry for this name, -1
  // becomes 0. A -1 left after the lookup was stored as such; it is logged and still passed to
  // Start.
  if (trackID == -1) {
    trackID = progress != nullptr ? progress->GetTrackDefID(name) : 0;
    if (trackID == -1) LogError("TMusicManager.SetSequence: No TrackDef data in profile", kSource);
  }
  if (layerID == -1) {
    layerID = progress != nullptr ? progress->GetLayerID(name) : 0;
    if (layerID == -1) LogError("TMusicManager.SetSequence: No TrackLayer data in profile", kSource);
  }
  // The old music has been stopped by now, so a failed start leaves no sequence current. The name
  // is set before the progress update, which saves under m_currSequenceID.
  if (sequence->Start(FadeTime(fade), trackID, layerID)) {
    m_currSequenceID = name;
    UpdateMusicProgress();
  }
}

void TMusicManager::StopSequence(bool fade) {
  LogStatus(m_prevSequenceID.empty() ? std::string("MusicManager:StopSequence: Stop all")
                                     : "MusicManager:StopSequence:" + m_prevSequenceID,
            kSource);
  StopAllSequences(fade);
}

void TMusicManager::StopAllSequences(bool fade) {
  DebugLog("MusicManager:StopAllSequences:ALL OF THEM");
  for (auto it = m_sequences.getIterator(); it->validEntry(); it->next()) {
    static_cast<TMusicSequence*>(it->getValue())->Stop(FadeTime(fade));
  }
  m_prevSequenceID = m_currSequenceID;
  m_currSequenceID.clear();
}

// The progress is read back from the sequence after the action, so it records the track and layer
// actually reached, for instance after IncTrack, rather than those asked for.
template <class F>
void TMusicManager::ActOnCurrent(F act) {
  if (TMusicSequence* sequence = CurrentSequence()) act(*sequence);
  UpdateMusicProgress();
}

void TMusicManager::PauseSequence() {
  DebugLog("MusicManager:PauseSequence:seq:" + m_currSequenceID);
  ActOnCurrent([&](TMusicSequence& sequence) { sequence.Pause(); });
}

void TMusicManager::ResumeSequence(bool fade) {
  DebugLog("MusicManager:ResumeSequence:seq:" + m_currSequenceID);
  ActOnCurrent([&](TMusicSequence& sequence) { sequence.Resume(FadeTime(fade)); });
}

void TMusicManager::IncTrack(bool fade) {
  ActOnCurrent([&](TMusicSequence& sequence) { sequence.IncTrack(FadeTime(fade)); });
}

void TMusicManager::DecTrack(bool fade) {
  ActOnCurrent([&](TMusicSequence& sequence) { sequence.DecTrack(FadeTime(fade)); });
}

void TMusicManager::SetTrack(const std::string& trackName, int32_t layerID, bool fade) {
  ActOnCurrent([&](TMusicSequence& sequence) { sequence.SetTrack(trackName, layerID, FadeTime(fade)); });
}

// Both numbers go to the sequence as they are; -1 is not replaced by the stored progress here,
// unlike in SetSequence.
void TMusicManager::SetTrack(int32_t trackID, int32_t layerID, bool fade) {
  DebugLog("MusicManager:SetTrack:seq:" + m_currSequenceID + Ids(trackID, layerID));
  ActOnCurrent([&](TMusicSequence& sequence) { sequence.SetTrack(trackID, layerID, FadeTime(fade)); });
}

void TMusicManager::IncLayer(bool fade) {
  ActOnCurrent([&](TMusicSequence& sequence) { sequence.IncLayer(FadeTime(fade)); });
}

void TMusicManager::DecLayer(bool fade) {
  ActOnCurrent([&](TMusicSequence& sequence) { sequence.DecLayer(FadeTime(fade)); });
}

void TMusicManager::SetLayer(int32_t layerID, bool fade) {
  DebugLog("MusicManager:SetLayer:seq:" + m_currSequenceID + " layerID:" + std::to_string(layerID));
  ActOnCurrent([&](TMusicSequence& sequence) { sequence.SetLayer(layerID, FadeTime(fade)); });
}

int32_t TMusicManager::GetCurrentTrackID() {
  const TMusicSequence* sequence = CurrentSequence();
  return sequence != nullptr ? sequence->GetCurrentTrackID() : -1;
}

int32_t TMusicManager::GetCurrentLayerID() {
  const TMusicSequence* sequence = CurrentSequence();
  return sequence != nullptr ? sequence->GetCurrentLayerID() : -1;
}

void TMusicManager::UpdateMusicProgress() {
  TMusicProgressManager* progress = CurrentMusicProgress ? CurrentMusicProgress() : nullptr;
  if (progress != nullptr) progress->SetProgress(m_currSequenceID, GetCurrentTrackID(), GetCurrentLayerID());
}

void TMusicManager::SetVolume(float volume) {
  TMusicSequence* current = CurrentSequence();
  if (current != nullptr) current->SetVolume(volume);
  // Sequences still fading out follow a lower volume too.
  for (auto it = m_sequences.getIterator(); it->validEntry(); it->next()) {
    if (it->getKey() == m_currSequenceID) continue;
    auto* sequence = static_cast<TMusicSequence*>(it->getValue());
    // Only lowers: with a new volume of 0.4, a sequence at 0.7 drops to 0.4 while one already at
    // 0.2 stays there, so a fading sequence does not become louder again.
    if (sequence->GetVolume() > volume) sequence->SetVolume(volume);
  }
}

void TMusicManager::DumpDebug(TStringList* lines) {
  const std::string line = "MusicManager: CurrSeq / PrevSeq: " + m_currSequenceID + "/" + m_prevSequenceID;
  if (lines != nullptr) {
    lines->Add(line);
  } else {
    LogStatus(line, kSource);
  }
  for (auto it = m_sequences.getIterator(); it->validEntry(); it->next()) {
    static_cast<TMusicSequence*>(it->getValue())->DumpDebug(lines);
  }
}

void TMusicManager::PlayCurrentLevelMusic() {
  const std::string name = CurrentScreenSetMusicSequence ? CurrentScreenSetMusicSequence() : std::string();
  // An empty name leaves the music playing as it is. The two -1 values ask for the stored track
  // and layer.
  if (!name.empty()) StartSequence(name, -1, -1, true);
  DumpDebug(nullptr);
}
