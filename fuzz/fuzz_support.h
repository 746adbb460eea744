#pragma once
// Shared by the fuzz targets: a private content folder for the files an input becomes, and
// a check that stops the run with a message when a round trip does not hold.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "platform/os/content_path.h"

namespace fuzz {

// A folder of this process, made the content root, removed at exit.
inline const std::string& Folder() {
  // Never destroyed: the clean-up at exit still needs it.
  static const std::string* const folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "scrivel-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    SetContentRoot(pattern);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Folder(), ec);
    });
    return new std::string(pattern);
  }();
  return *folder;
}

// Writes bytes to name in the folder; answers the name (a content name below the root).
inline std::string Put(const std::string& name, const std::string& bytes) {
  std::ofstream out(Folder() + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return name;
}

inline std::string Get(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An archive of the entries (name, contents) in the game's format: header, contents
// scrambled with the key, then the directory.
inline std::string PackArchive(const std::vector<std::pair<std::string, std::string>>& entries,
                               const std::string& key) {
  auto putU32 = [](std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  std::string body;
  std::vector<uint32_t> offsets;
  for (const auto& [name, contents] : entries) {
    offsets.push_back(static_cast<uint32_t>(15 + body.size()));
    for (size_t i = 0; i < contents.size(); ++i) body += static_cast<char>(contents[i] ^ key[i % key.size()]);
  }
  std::string archive = "BASPACK";
  putU32(archive, static_cast<uint32_t>(15 + body.size()));
  putU32(archive, static_cast<uint32_t>(entries.size() * 64));
  archive += body;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string name = entries[i].first;
    name.resize(255, '\0');
    archive += name;
    putU32(archive, offsets[i]);
    putU32(archive, static_cast<uint32_t>(entries[i].second.size()));
  }
  return archive;
}

// A property that must hold: a failure is reported like a crash, with the input kept.
#define FUZZ_CHECK(condition, ...)                                                   \
  do {                                                                               \
    if (!(condition)) {                                                              \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::fprintf(stderr, " " __VA_ARGS__);                                         \
      std::fprintf(stderr, "\n");                                                    \
      std::abort();                                                                  \
    }                                                                                \
  } while (false)

}  // namespace fuzz
