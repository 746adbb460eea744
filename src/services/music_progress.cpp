/*
 * Remembers the last track and layer of each music sequence and converts that table to and from a
 * binary stream. SetProgress creates or updates an entry, and the getters answer from it when a
 * sequence starts again. The stream has no field labels, so encoding and decoding must keep the
 * same order.
 */
#include "services/music_progress.h"

#include "platform/binary_codec.h"

std::unique_ptr<TMusicProgress> TMusicProgress::CreateDecode(TBinaryReader& in) {
  auto entry = std::make_unique<TMusicProgress>();
  entry->Decode(in);
  return entry;
}

void TMusicProgress::Encode(TBinaryWriter& out) const {
  out.Name(m_sequenceID);
  out.I32(m_trackDefID);
  out.I32(m_layerID);
}

void TMusicProgress::Decode(TBinaryReader& in) {
  in.Name(m_sequenceID);
  in.I32(m_trackDefID);
  in.I32(m_layerID);
}

TMusicProgressManager::TMusicProgressManager() = default;

std::unique_ptr<TMusicProgressManager> TMusicProgressManager::CreateDecode(TBinaryReader& in) {
  auto table = std::make_unique<TMusicProgressManager>();
  table->Decode(in);
  return table;
}

// The map holds plain pointers, so the entries have to be freed explicitly.
TMusicProgressManager::~TMusicProgressManager() { ClearProgress(true); }

void TMusicProgressManager::ClearProgress(bool freeEntries) {
  if (freeEntries) {
    m_progressHash.deleteAll();
  } else {
    m_progressHash.clear();
  }
}

// The count goes first because Decode takes its number of rounds from it; two entries give 2, then
// name, track and layer twice.
void TMusicProgressManager::Encode(TBinaryWriter& out) {
  const int32_t count = m_progressHash.getCount();
  out.I32(count);
  for (auto it = m_progressHash.getIterator(); it->validEntry(); it->next()) {
    static_cast<const TMusicProgress*>(it->getValue())->Encode(out);
  }
}

// Adds to what the table already holds instead of clearing it first. A zero or negative count
// reads no entries.
void TMusicProgressManager::Decode(TBinaryReader& in) {
  int32_t count = 0;
  in.I32(count);
  // A count beyond the file ends with the reader's end-of-file error; the entries read
  // until then stay.
  for (int32_t i = 0; i < count; ++i) {
    std::unique_ptr<TMusicProgress> entry = TMusicProgress::CreateDecode(in);
    // Copied out because entry is null once release has handed the object to the map.
    const std::string name = entry->m_sequenceID;
    // A repeated name takes the place of the earlier entry, which is freed.
    std::unique_ptr<TObject> replaced(m_progressHash.getValue(name));
    m_progressHash.setValue(name, entry.release());
  }
}

TMusicProgress* TMusicProgressManager::GetProgress(const std::string& sequenceName) const {
  return static_cast<TMusicProgress*>(m_progressHash.getValue(sequenceName));
}

void TMusicProgressManager::SetProgress(const std::string& sequenceName, int32_t trackDefID, int32_t layerID) {
  TMusicProgress* entry = GetProgress(sequenceName);
  if (entry == nullptr) {
    entry = new TMusicProgress();
    m_progressHash.setValue(sequenceName, entry);
  }
  // The name is kept in the entry as well as in the key, since Encode writes it from the entry.
  entry->m_sequenceID = sequenceName;
  entry->m_trackDefID = trackDefID;
  entry->m_layerID = layerID;
}

// An unknown sequence gives 0 rather than -1, so its first start uses track 0.
int32_t TMusicProgressManager::GetTrackDefID(const std::string& sequenceName) const {
  const TMusicProgress* entry = GetProgress(sequenceName);
  return entry != nullptr ? entry->m_trackDefID : 0;
}

int32_t TMusicProgressManager::GetLayerID(const std::string& sequenceName) const {
  const TMusicProgress* entry = GetProgress(sequenceName);
  return entry != nullptr ? entry->m_layerID : 0;
}
