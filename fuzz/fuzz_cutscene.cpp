// Cut-scenes and subtitles: with the first byte even, the rest is a .cutscene file; a file
// the reader takes is written, read back and written again, and the two writes are the
// same bytes. With it odd, the rest is a subtitle file, loaded for a movie and stepped.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "scene/animation/animation_engine.h"
#include "services/cutscene_player.h"
#include "services/subtitles.h"

namespace {

bool Read(const std::string& name, TCutScene& cutscene) {
  try {
    ReadCutsceneFile(name, cutscene);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const bool ready = [] {
    std::filesystem::create_directories(fuzz::Folder() + "/data/Videos");
    return true;
  }();
  (void)ready;
  const std::string folder = fuzz::Folder();
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    fuzz::Put("in.cutscene", bytes);
    TCutScene read;
    if (!Read("in.cutscene", read)) return 0;
    FUZZ_CHECK(read.frame.size() == static_cast<size_t>(read.numberOfFrames));
    FUZZ_CHECK(WriteCutsceneFile(folder + "/first.cutscene", read));
    const std::string first = fuzz::Get(folder + "/first.cutscene");
    TCutScene again;
    FUZZ_CHECK(Read("first.cutscene", again), "a written cut-scene is not read back");
    FUZZ_CHECK(WriteCutsceneFile(folder + "/second.cutscene", again));
    FUZZ_CHECK(fuzz::Get(folder + "/second.cutscene") == first, "two writes differ");
    return 0;
  }
  fuzz::Put("data/Videos/movie.xml", bytes);
  TAnimationEngine animations;
  ActiveAnimationEngine = &animations;
  {
    TSubtitleEngine subtitles;
    subtitles.LoadSubtitle("data\\Videos\\movie.xml", 0, 128);
    FUZZ_CHECK(subtitles.m_Subtitles.size() == subtitles.m_SubtitleSceneNodes.size());
    for (float t : {0.0f, 500.0f, 5000.0f}) subtitles.Update(t, 500);
    subtitles.ClearSubtitles();
  }
  ActiveAnimationEngine = nullptr;
  return 0;
}
