#pragma once
// The music progress of a player profile: for every music sequence the player has heard,
// the track and the layer that were current last, so that the sequence resumes on them.
// The profile owns one table and stores it in its progress file as a count followed by
// one 264-byte record per entry.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/base_object.h"
#include "platform/hash_map.h"

class TBinaryReader;
class TBinaryWriter;

class TMusicProgress : public TObject {
 public:
  TMusicProgress() = default;
  // An entry read from the file at the position.
  static std::unique_ptr<TMusicProgress> CreateDecode(TBinaryReader& in);

  // The sequence name as a 256-byte name record (cut to 255 characters), then the
  // track id and the layer id.
  void Encode(TBinaryWriter& out) const;
  void Decode(TBinaryReader& in);

  std::string m_sequenceID;
  int32_t m_trackDefID = 0;
  int32_t m_layerID = 0;
};

class TMusicProgressManager {
 public:
  TMusicProgressManager();
  // An empty table that reads its piece from the file.
  static std::unique_ptr<TMusicProgressManager> CreateDecode(TBinaryReader& in);
  ~TMusicProgressManager();
  TMusicProgressManager(const TMusicProgressManager&) = delete;
  TMusicProgressManager& operator=(const TMusicProgressManager&) = delete;

  // Empties the table, freeing the entries when asked.
  void ClearProgress(bool freeEntries);
  // The count, then every entry in the map's iteration order.
  void Encode(TBinaryWriter& out);
  // The count, then that many records; a later record of a name replaces an earlier one.
  // A read past the end raises the reader's error with the entries read so far kept.
  void Decode(TBinaryReader& in);

  // The entry of the sequence (names compare without regard to ASCII case), or null.
  TMusicProgress* GetProgress(const std::string& sequenceName) const;
  void SetProgress(const std::string& sequenceName, int32_t trackDefID, int32_t layerID);
  // The stored ids; 0 for a sequence without an entry.
  int32_t GetTrackDefID(const std::string& sequenceName) const;
  int32_t GetLayerID(const std::string& sequenceName) const;
  int32_t Count() const { return m_progressHash.getCount(); }

 private:
  // Sequence name -> TMusicProgress, owned.
  tStringHash m_progressHash{false, 10};
};
