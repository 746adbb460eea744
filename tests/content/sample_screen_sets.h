// What the tests that read the sample's screen sets share: the list of its `.level` files and
// a fixture that points the content root at the sample and leaves no screen set loaded behind.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/screen_set.h"
#include "platform/os/content_path.h"

namespace sample_screen_sets {

inline const std::filesystem::path& SourceFolder() {
  static const std::filesystem::path folder = ENGINE_SOURCE_DIR;
  return folder;
}

// The file names of the sample's screen sets (`Study.level`, ...), sorted.
inline std::vector<std::string> ScreenSetFiles() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(SourceFolder() / "sample/data"))
    if (entry.path().extension() == ".level") files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  return files;
}

class SampleScreenSetsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetContentRoot((SourceFolder() / "sample").string()); }
  void TearDown() override {
    CurrentScreenSet = TLevelCoreStuff();
    loadedScreenSetFile.clear();
    SetContentRoot("");
  }
};

}  // namespace sample_screen_sets
