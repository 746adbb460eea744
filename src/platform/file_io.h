#pragma once
// Raw binary fields: the one primitive under every binary file of the game (screen sets,
// saved games, saved animations, particle files, the objects' Encode/Decode pairs).
//
// A file is a plain run of fields written one after another at a running position that
// the caller owns (it starts at 0 and every field operation advances it). A field is a
// number of bytes copied unchanged, so numbers are stored little-endian; no tags, no
// padding, no header. Every read is checked against the size the file had when it was
// opened: a read that starts at or after that end raises "Error reading out of EOF", a
// read that runs past it is cut short.
//
// File names go through ResolveFileName (platform/os/content_path.h): content names in
// any letter case and with backslashes, or host paths inside the engine's own folders.
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/hash_map.h"  // EEngineError

// What a reader names a field as; documents the field only, no conversion is applied.
enum TDecodeType : uint8_t { DNoDecode = 0, DInteger = 1, DLongInt = 2, DFloat = 3, DSmallInt = 4 };

// Creates the file, or empties an existing one, for reading and writing. handle < 0 and
// size 0 when it cannot be created; otherwise size 0 (and the read bound is 0).
void OpenFichier(const std::string& fileName, int32_t& handle, int32_t& size);
// Opens an existing file for reading; size := its length. handle < 0 and size 0 on failure.
void OpenFichierRead(const std::string& fileName, int32_t& handle, int32_t& size);
void CloseFichier(int32_t handle);

// Reads at most count bytes at position (cut at the read bound); returns the number read.
// Raises "Error reading out of EOF" when nothing is left to read. Position unchanged.
int32_t ReadFichier(void* buffer, int32_t handle, int32_t position, int32_t count);
// Writes count bytes at position; returns the number written. Position unchanged.
int32_t WriteFichier(const void* buffer, int32_t handle, int32_t position, int32_t count);

// Writes width bytes of the value at position, then position += width.
void WriteVariable(const void* value, int32_t handle, int32_t& position, int32_t width);
// Reads width bytes at position into the value (a read cut at the end fills only the
// first bytes), then position += width.
void ReadVariable(void* value, int32_t handle, int32_t& position, TDecodeType decode, int32_t width);

// Typed forms for scalar fields: the width is the type's size. A bool is one byte; any
// non-zero byte reads as true. An enumeration is stored with its underlying type, so
// give one-byte kinds and flags a uint8_t underlying type.
template <typename T>
  requires(std::is_arithmetic_v<T> || std::is_enum_v<T>)
void WriteVariable(const T& value, int32_t handle, int32_t& position) {
  if constexpr (std::is_same_v<T, bool>) {
    const uint8_t byte = value ? 1 : 0;
    WriteVariable(&byte, handle, position, 1);
  } else {
    WriteVariable(static_cast<const void*>(&value), handle, position, static_cast<int32_t>(sizeof(T)));
  }
}
template <typename T>
  requires(std::is_arithmetic_v<T> || std::is_enum_v<T>)
void ReadVariable(T& value, int32_t handle, int32_t& position, TDecodeType decode = DNoDecode) {
  if constexpr (std::is_same_v<T, bool>) {
    uint8_t byte = value ? 1 : 0;
    ReadVariable(&byte, handle, position, decode, 1);
    value = byte != 0;
  } else {
    ReadVariable(static_cast<void*>(&value), handle, position, decode, static_cast<int32_t>(sizeof(T)));
  }
}

// A fixed string buffer of capacity + 1 bytes: a length byte L, then L characters, the
// rest zero. Longer texts are cut to capacity characters. capacity is 1..255 (the game
// uses 255, 64 and 32). A length byte above the capacity reads as the capacity.
void EncodeFixedString(const std::string& text, int32_t capacity, int32_t handle, int32_t& position);
void DecodeFixedString(std::string& text, int32_t capacity, int32_t handle, int32_t& position);

// 256-byte fixed string buffers.
void EncodeString(const std::string& text, int32_t handle, int32_t& position);
void DecodeString(std::string& text, int32_t handle, int32_t& position);
// A signed 32-bit count, then each entry as a 256-byte buffer. Decoding appends.
void EncodeStringList(const std::vector<std::string>& list, int32_t handle, int32_t& position);
void DecodeStringList(std::vector<std::string>& list, int32_t handle, int32_t& position);

// Copies a file found on disk or in the data archive to the destination, replacing it
// (also a read-only one). The destination is written beside itself and renamed over the
// old file. Returns false when the source was not found or the copy failed, or when the
// data folder this process holds is no longer at its path (MayWritePlayerFile, in
// platform/os/held_folder.h: asked before the copy starts and before it takes its place).
bool FileCopy(const std::string& source, const std::string& destination);

// Writes a file of player data: write puts the fields into a new file beside the target
// (the running position starts at 0), which is flushed and renamed over the target, so
// that a failure at any point leaves the old file whole. False, logged under logSource,
// when the file cannot be written completely; nothing is then left beside the target.
// Refused (false, logged) when the data folder this process holds is no longer at its
// path: MayWritePlayerFile is asked before the file is made and before it takes its place.
// Inside an open TFileSaveBatch the finished file waits under its temporary name for
// the batch's commit instead of being renamed at once.
bool WriteFileBeside(const std::string& fileName, const std::function<void(int32_t handle, int32_t& position)>& write,
                     const char* logSource);

// A set of player files that must change together (one saved game). While a batch is
// open on a thread, WriteFileBeside on that thread leaves each complete file under its
// temporary name ("<target>.saving-XXXXXX") and hands it to the batch; Commit then makes
// them current all at once:
//  1. the list of (temporary, target) names is written to the commit record "save.commit"
//     in the batch's folder, itself beside and renamed into place (the commit point);
//  2. each temporary file is renamed over its target;
//  3. the record is deleted.
// A process that dies before step 1 leaves only temporary files: the old files stand.
// One that dies after it leaves the record: RecoverFileSaves at the next start finishes
// the renames. Either way no file ever holds a mix of two saves. A batch destroyed
// without a commit deletes its temporary files. The batch's folder is the first file's;
// a file written elsewhere is not batched (it is renamed at once).
class TFileSaveBatch {
 public:
  TFileSaveBatch();
  ~TFileSaveBatch();
  TFileSaveBatch(const TFileSaveBatch&) = delete;
  TFileSaveBatch& operator=(const TFileSaveBatch&) = delete;

  // Makes every file handed over current. False (logged under logSource) when the
  // commit record could not be written, or the data folder this process holds is no
  // longer at its path, in which case every target keeps its old bytes; a rename failing
  // after the commit point is logged and left to RecoverFileSaves.
  bool Commit(const char* logSource);

  // Called by WriteFileBeside: true when the batch took the finished temporary file.
  bool Take(const std::string& temp, const std::string& target);

 private:
  std::string folder_;
  TFileSaveBatch* outer_;
  std::vector<std::pair<std::string, std::string>> files_;
  bool committed_ = false;
};

// The name of the commit record of TFileSaveBatch.
inline constexpr const char* kSaveCommitRecord = "save.commit";

// Finishes or drops what a killed save left in the folder: a commit record has its
// renames carried out (then it goes); every temporary file of a save or copy
// ("*.saving-*") left after that is deleted. Only names in the folder itself are
// touched. Returns whether anything was left there. Nothing is touched (false, logged)
// when the data folder this process holds is no longer at its path.
bool RecoverFileSaves(const std::string& folder);

// The per-kind conversions of ReadVariable: files are stored in the reader's byte order,
// so there is nothing to convert.
inline void DecodeSmallInt(void*) {}
inline void DecodeInteger(void*) {}
inline void DecodeLongint(void*) {}
inline void DecodeFloat(void*) {}
