#pragma once
// Expected stored bytes spelled out a field at a time, and a check that names the first
// field whose bytes differ.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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
