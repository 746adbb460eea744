#pragma once
// Expected stored bytes spelled out a field at a time, and a check that names the first
// field whose bytes differ.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "test_support.h"

struct StoredField {
  std::string name;
  std::string bytes;
};

inline std::string LE32(int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                     static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
}

inline std::string Byte(uint8_t value) { return std::string(1, static_cast<char>(value)); }

// A 256-byte string record: length byte, characters, zero tail.
inline std::string Str256(const std::string& text) {
  std::string record(256, '\0');
  record[0] = static_cast<char>(text.size());
  record.replace(1, text.size(), text);
  return record;
}

inline void ExpectFields(const std::string& actual, const std::vector<StoredField>& fields) {
  size_t at = 0;
  for (const StoredField& field : fields) {
    ASSERT_LE(at + field.bytes.size(), actual.size()) << "file ends inside " << field.name;
    EXPECT_EQ(actual.substr(at, field.bytes.size()), field.bytes) << field.name << " at byte " << at;
    at += field.bytes.size();
  }
  EXPECT_EQ(actual.size(), at) << "bytes after the last field";
}

// The bytes that write(handle, position) puts into a new file in the folder (content
// root); the position reached must be the file's length.
template <class Write>
std::string WrittenBytes(const TempDir& dir, Write&& write) {
  int32_t handle = -1, size = 0, position = 0;
  OpenFichier("written.bin", handle, size);
  EXPECT_GE(handle, 0);
  write(handle, position);
  CloseFichier(handle);
  const std::string bytes = ReadWholeFile(dir / "written.bin");
  EXPECT_EQ(static_cast<int32_t>(bytes.size()), position);
  return bytes;
}

// Lets read(handle, position) read the bytes from a file in the folder (content root);
// the position reached. The file is closed also when the read raises.
template <class Read>
int32_t ReadBytes(const TempDir& dir, const std::string& bytes, Read&& read) {
  WriteWholeFile(dir / "read.bin", bytes);
  int32_t handle = -1, size = 0, position = 0;
  OpenFichierRead("read.bin", handle, size);
  try {
    read(handle, position);
  } catch (...) {
    CloseFichier(handle);
    throw;
  }
  CloseFichier(handle);
  return position;
}
