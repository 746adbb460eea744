// The data archive: any bytes opened as an archive, and archives built from the input's
// entries. Every entry that the directory lists inside the file unpacks to its stored
// bytes unscrambled, and every entry packed comes back byte for byte.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "fuzz_support.h"
#include "platform/archive.h"

namespace {

const std::string kKey = "fuzz-Key!";

uint32_t U32(const std::string& s, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(s[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}

std::string Scramble(std::string bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ kKey[i % kKey.size()]);
  return bytes;
}

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// The input as an archive: the directory read here independently, every first entry of a
// name that lies inside the file must extract to its bytes.
void OpenAsArchive(const std::string& bytes) {
  const std::string name = fuzz::Put("raw.pak", bytes);
  if (!pck_SetDataSource(name, kKey)) return;
  const std::string out = fuzz::Folder() + "/out.bin";
  const uint64_t directory = U32(bytes, 7), count = U32(bytes, 11) / 64;
  std::unordered_set<std::string> seen;
  for (uint64_t i = 0; i < count && i < 64; ++i) {
    const uint64_t at = directory + i * 263;
    FUZZ_CHECK(at + 263 <= bytes.size(), "an archive whose directory runs past its end was opened");
    std::string entry = bytes.substr(at, 255);
    entry.resize(entry.find('\0') == std::string::npos ? entry.size() : entry.find('\0'));
    const uint64_t offset = U32(bytes, at + 255), size = U32(bytes, at + 259);
    if (offset + size > bytes.size()) continue;  // left out with a logged error
    if (!seen.insert(Upper(entry)).second) continue;  // the first of a name wins
    if (Trim(entry) != entry || entry.empty()) continue;  // not reachable by its stored name
    FUZZ_CHECK(PAK_ExtractFileSize(entry) == size, "entry %s", entry.c_str());
    FUZZ_CHECK(PAK_ExtractFile(entry, out), "entry %s", entry.c_str());
    FUZZ_CHECK(fuzz::Get(out) == Scramble(bytes.substr(offset, size)), "entry %s", entry.c_str());
  }
}

// Entries cut from the input, packed, opened and read back through both look-ups.
void PackAndUnpack(const std::string& bytes) {
  std::vector<std::pair<std::string, std::string>> entries;
  size_t at = 0;
  while (at < bytes.size() && entries.size() < 16) {
    const size_t length = static_cast<unsigned char>(bytes[at]) * 4u;
    const std::string contents = bytes.substr(at + 1, length);
    entries.emplace_back("\\data\\f" + std::to_string(entries.size()) + ".bin", contents);
    at += 1 + length;
  }
  const std::string archive = fuzz::PackArchive(entries, kKey);
  FUZZ_CHECK(pck_SetDataSource(fuzz::Put("packed.pak", archive), kKey));
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string content = "data/F" + std::to_string(i) + ".BIN";
    FUZZ_CHECK(pck_FileExists(content), "%s", content.c_str());
    FUZZ_CHECK(pck_getFileSize(content) == static_cast<int32_t>(entries[i].second.size()), "%s", content.c_str());
    const std::string path = pck_LoadFile(content, i % 2 == 0);
    FUZZ_CHECK(!path.empty() && fuzz::Get(path) == entries[i].second, "%s", content.c_str());
    pck_EndFile(path);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) OpenAsArchive(bytes);
  else PackAndUnpack(bytes);
  return 0;
}
