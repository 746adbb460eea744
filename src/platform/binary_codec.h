#pragma once
// One description of a stored layout for both directions. TBinaryReader and
// TBinaryWriter offer the same operations with the same names and arguments, so a
// layout written once as a template over the codec type reads and writes the same
// bytes:
//
//   template <class IO> void PointBlock(IO& io, TPoint& p) { io.F32(p.x); io.F32(p.y); }
//
// Both work at a running position that the caller owns, through ReadVariable and
// WriteVariable (platform/file_io.h), so a record described here may sit inside any
// file written field by field. `kReading` tells a layout which way it runs, for the few
// steps that differ (a field filled in by the writer, a table rebuilt by the reader).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/file_io.h"

class TVec3;

// A stored value that breaks a limit of its layout (a count or a string length out of
// range). Unlike the end of the file, the reader's caller may refuse just the record.
class EBinaryFormatRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TBinaryReader {
 public:
  static constexpr bool kReading = true;

  // size: the length of the file, against which the counts of unbounded tables are
  // checked; a negative size leaves those counts to the end-of-file check of each read.
  TBinaryReader(int32_t handle, int32_t& position, int64_t size = -1) : fHandle(handle), fPos(position), fSize(size) {}

  void I8(int8_t& v) { ReadVariable(v, fHandle, fPos); }
  void U8(uint8_t& v) { ReadVariable(v, fHandle, fPos); }
  void Bool(bool& v) { ReadVariable(v, fHandle, fPos); }
  void U16(uint16_t& v) { ReadVariable(v, fHandle, fPos, DSmallInt); }
  void U32(uint32_t& v) { ReadVariable(v, fHandle, fPos, DInteger); }
  void I32(int32_t& v) { ReadVariable(v, fHandle, fPos, DInteger); }
  void F32(float& v) { ReadVariable(v, fHandle, fPos, DFloat); }
  // x, y, z as three F32.
  void Vec3(TVec3& v);
  void Bytes(uint8_t* data, int32_t count) {
    if (count > 0) ReadVariable(data, fHandle, fPos, DNoDecode, count);
  }
  // A fixed string buffer of capacity + 1 bytes (a length byte, then the characters);
  // a length byte above the capacity is refused.
  void Str(std::string& text, int32_t capacity);
  // The 256-byte name buffer of the stored objects.
  void Name(std::string& text) { Str(text, 255); }
  // A count of entries of a fixed table of limit entries; outside 0..limit it is refused.
  void Count(int32_t& count, int32_t limit, const char* what);
  // A count of entries of an unbounded table, each at least minBytes long in the file;
  // the table is resized to it.
  template <typename T>
  void Dynamic(int32_t& count, std::vector<T>& entries, int64_t minBytes, const char* what) {
    I32(count);
    CheckUnbounded(count, minBytes, what);
    entries.clear();
    entries.resize(static_cast<size_t>(count));
  }
  // A negative count is refused; one whose entries cannot fit in the rest of the file
  // raises "Error reading out of EOF" before anything is made for them.
  void CheckUnbounded(int32_t count, int64_t minBytes, const char* what);
  [[noreturn]] void Refuse(const std::string& why);

  int32_t Handle() const { return fHandle; }
  int32_t& Position() { return fPos; }

 private:
  int32_t fHandle;
  int32_t& fPos;
  int64_t fSize;
};

class TBinaryWriter {
 public:
  static constexpr bool kReading = false;

  // subject and logSource name what is written in the error logged for a count out of
  // its table ("Saving a <subject> with a <what> count of N").
  TBinaryWriter(int32_t handle, int32_t& position, const char* subject = "record", const char* logSource = "Codec")
      : fHandle(handle), fPos(position), fSubject(subject), fLogSource(logSource) {}

  void I8(const int8_t& v) { WriteVariable(v, fHandle, fPos); }
  void U8(const uint8_t& v) { WriteVariable(v, fHandle, fPos); }
  void Bool(const bool& v) { WriteVariable(v, fHandle, fPos); }
  void U16(const uint16_t& v) { WriteVariable(v, fHandle, fPos); }
  void U32(const uint32_t& v) { WriteVariable(v, fHandle, fPos); }
  void I32(const int32_t& v) { WriteVariable(v, fHandle, fPos); }
  void F32(const float& v) { WriteVariable(v, fHandle, fPos); }
  void Vec3(const TVec3& v);
  void Bytes(const uint8_t* data, int32_t count) {
    if (count > 0) WriteVariable(data, fHandle, fPos, count);
  }
  // Texts longer than the capacity are cut; unused bytes are zeros.
  void Str(const std::string& text, int32_t capacity) { EncodeFixedString(text, capacity, fHandle, fPos); }
  void Name(const std::string& text) { Str(text, 255); }
  // A count of a fixed table: a count outside the table is a fault of the caller; it is
  // logged and stored clamped, so the entries written always exist.
  void Count(int32_t& count, int32_t limit, const char* what);
  // The count of an unbounded table is the number of its entries.
  template <typename T>
  void Dynamic(int32_t& count, std::vector<T>& entries, int64_t, const char*) {
    count = static_cast<int32_t>(entries.size());
    I32(count);
  }

  int32_t Handle() const { return fHandle; }
  int32_t& Position() { return fPos; }

 private:
  int32_t fHandle;
  int32_t& fPos;
  const char* fSubject;
  const char* fLogSource;
};
