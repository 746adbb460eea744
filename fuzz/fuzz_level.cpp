// .level screen-set files: any bytes read by both readers. A file the reader takes is
// saved, read back and saved again: the two saves are the same bytes.
#include <cstdint>
#include <exception>
#include <string>

#include "core/loaded_screen_set.h"
#include "core/level_file.h"
#include "core/screen_set.h"
#include "fuzz_support.h"

namespace {

bool Read(const std::string& name) {
  loadedScreenSetFile.clear();
  nextLocationName.clear();
  try {
    return LoadScreenSetFromFile(name);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name = fuzz::Put("in.level", std::string(reinterpret_cast<const char*>(data), size));
  CurrentScreenSet = TLevelCoreStuff();
  try {
    TLevelCoreStuffPrevious previous;
    LoadPreviousScreenSetFromFile(name, previous);
  } catch (const std::exception&) {
  }
  if (Read(name)) {
    FUZZ_CHECK(SaveScreenSetToFile(fuzz::Folder() + "/first.level"));
    const std::string first = fuzz::Get(fuzz::Folder() + "/first.level");
    CurrentScreenSet = TLevelCoreStuff();
    FUZZ_CHECK(Read("first.level"), "a saved screen set is not read back");
    FUZZ_CHECK(SaveScreenSetToFile(fuzz::Folder() + "/second.level"));
    FUZZ_CHECK(fuzz::Get(fuzz::Folder() + "/second.level") == first, "two saves differ");
  }
  CurrentScreenSet = TLevelCoreStuff();
  loadedScreenSetFile.clear();
  ScreenSetLoadPending = false;
  ScenePrecacheRequested = false;
  return 0;
}
