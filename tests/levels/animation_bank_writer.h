#pragma once
// Writes animation bank files (".sat") for the tests through the engine's own animation
// encoder: a 32-bit count, then per entry the 256-byte name buffer and the stored
// animation. The count may claim more entries than follow, and the file may be cut.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/binary_codec.h"
#include "platform/file_io.h"
#include "platform/os/content_path.h"
#include "scene/animation/base_animation.h"
#include "scene/animation/path_anims.h"
#include "test_support.h"

namespace bank_test {

struct TBankEntry {
  std::string name;
  std::unique_ptr<TBaseAnimation> animation;
};

// A flight through the points, in ms.
inline std::unique_ptr<TBaseAnimation> Flight(std::initializer_list<std::pair<float, float>> points, float ms) {
  auto spline = std::make_unique<TC1SplineAnimation>(nullptr, ms, false, false);
  for (const auto& [x, y] : points) spline->AddNode(new TVec3(x, y, 0), -1, 1.0f);
  return spline;
}

// Writes the bank at the content name (folders made as needed) and returns its bytes.
// count < 0 writes the number of entries; cutBytes > 0 drops that many bytes from the end.
inline std::string WriteBank(const std::string& root, const std::string& contentName,
                             const std::vector<TBankEntry>& entries, int32_t count = -1, size_t cutBytes = 0) {
  std::string host = contentName;
  for (char& c : host)
    if (c == '\\') c = '/';
  const std::filesystem::path path = std::filesystem::path(root) / host;
  std::filesystem::create_directories(path.parent_path());
  int32_t handle = -1, size = 0, position = 0;
  OpenFichier(path.string(), handle, size);
  EXPECT_GE(handle, 0) << path;
  if (handle < 0) return {};
  {
    TBinaryWriter out(handle, position, "bank");
    out.I32(count < 0 ? static_cast<int32_t>(entries.size()) : count);
    for (const TBankEntry& entry : entries) {
      out.Name(entry.name);
      EncodeAnim(*entry.animation, out);
    }
  }
  CloseFichier(handle);
  std::string bytes = ReadWholeFile(path.string());
  if (cutBytes > 0 && cutBytes <= bytes.size()) {
    bytes.resize(bytes.size() - cutBytes);
    WriteWholeFile(path.string(), bytes);
  }
  return bytes;
}

}  // namespace bank_test
