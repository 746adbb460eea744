// Packs folders into a data archive: pack_archive <root> <archive> <key> <folder>...
//
// Every regular file below each named folder of the root (links followed) becomes one
// entry named "\" + its path below the root with backslashes, its contents scrambled by
// exclusive-or with the key, restarted at every entry. Layout, little-endian: "BASPACK",
// the directory offset (u32), the number of entries x 64 (u32), the contents one after
// another, then one 263-byte directory entry per file: the name (255 bytes, NUL-padded),
// the contents offset (u32) and size (u32).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Entry {
  std::string name;
  uint32_t offset = 0;
  uint32_t size = 0;
};

void PutU32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s <root> <archive> <key> <folder>...\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  const std::string archive = argv[2];
  const std::string key = argv[3];
  if (key.empty() || key.size() > 255) {
    std::fprintf(stderr, "the key must have 1 to 255 characters\n");
    return 2;
  }
  std::vector<fs::path> files;
  for (int i = 4; i < argc; ++i) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root / argv[i], fs::directory_options::follow_directory_symlink, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (fs::is_regular_file(it->path())) files.push_back(it->path());
    }
    if (ec) {
      std::fprintf(stderr, "cannot read %s\n", (root / argv[i]).c_str());
      return 1;
    }
  }
  std::sort(files.begin(), files.end());

  std::string out = "BASPACK";
  PutU32(out, 0);
  PutU32(out, static_cast<uint32_t>(files.size() * 64));
  std::vector<Entry> entries;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Entry entry;
    entry.name = "\\" + fs::relative(file, root).generic_string();
    std::replace(entry.name.begin(), entry.name.end(), '/', '\\');
    if (entry.name.size() > 255) {
      std::fprintf(stderr, "name too long: %s\n", entry.name.c_str());
      return 1;
    }
    entry.offset = static_cast<uint32_t>(out.size());
    entry.size = static_cast<uint32_t>(contents.size());
    for (size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<char>(contents[i] ^ key[i % key.size()]);
    out += contents;
    entries.push_back(entry);
  }
  const uint32_t directory = static_cast<uint32_t>(out.size());
  for (const Entry& entry : entries) {
    std::string name = entry.name;
    name.resize(255, '\0');
    out += name;
    PutU32(out, entry.offset);
    PutU32(out, entry.size);
  }
  for (int i = 0; i < 4; ++i) out[7 + i] = static_cast<char>((directory >> (8 * i)) & 0xFF);

  // A name of this run's own: two build folders may pack the sample at the same time.
  const std::string temporary = archive + "." + std::to_string(getpid()) + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!file) {
      std::fprintf(stderr, "cannot write %s\n", temporary.c_str());
      return 1;
    }
  }
  std::error_code ec;
  fs::rename(temporary, archive, ec);
  if (ec) {
    std::fprintf(stderr, "cannot write %s\n", archive.c_str());
    return 1;
  }
  std::printf("%zu entries packed into %s\n", entries.size(), archive.c_str());
  return 0;
}
