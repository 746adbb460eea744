// achievement.save: any bytes as the file, applied to the achievements of a fixed
// definition file. A file the reader takes is saved, read back and saved again: the two
// saves are the same bytes.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "services/achievements.h"

namespace {

std::unique_ptr<TAchievementManager> Read(const std::string& path) {
  try {
    return TAchievementManager::CreateDecode(path);
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    std::filesystem::create_directories(fuzz::Folder() + "/data");
    fuzz::Put("data/Achievements.xml",
              "<Achievements><A Name=\"Explorer\"/><A Name=\"Collector\"/><!-- c --><A Name=\"Finisher\"/>"
              "</Achievements>");
    return true;
  }();
  (void)ready;
  const std::string folder = fuzz::Folder();
  fuzz::Put("achievement.save", std::string(reinterpret_cast<const char*>(data), size));
  std::unique_ptr<TAchievementManager> read = Read(folder + "/achievement.save");
  if (read == nullptr) return 0;
  FUZZ_CHECK(read->Encode(folder + "/first.save"));
  const std::string first = fuzz::Get(folder + "/first.save");
  std::unique_ptr<TAchievementManager> again = Read(folder + "/first.save");
  FUZZ_CHECK(again != nullptr, "a saved achievement file is not read back");
  FUZZ_CHECK(again->Encode(folder + "/second.save"));
  FUZZ_CHECK(fuzz::Get(folder + "/second.save") == first, "two saves differ");
  return 0;
}
