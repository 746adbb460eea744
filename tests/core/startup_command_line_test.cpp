/*
 * Checks how start-up words replace the configured window mode, renderer and screen size, which
 * ApplyCommandLine writes to shared globals, and which renderer words NormalizeRendererWord lets
 * through unchanged.
 */
#include <gtest/gtest.h>

#include "core/app_main.h"
#include "core/game_settings.h"
#include "platform/render/renderer.h"

namespace {

TEST(StartupCommandLine, WordsOverrideTheSettingsByPosition) {
  struct Row {
    // Starts at the window mode, with no program name before it; the renderer and the size follow.
    std::vector<std::string> words;
    bool fullScreen;
    const char* renderer;
    int32_t width, height;
  };
  // The settings file said: windowed, "DIRECT3D", 1024 x 768.
  const std::vector<Row> rows = {
      {{}, false, "DIRECT3D", 1024, 768},
      {{"FULLSCREEN"}, true, "DIRECT3D", 1024, 768},
      {{"fullscreen", "opengl", "800x600"}, true, "OPENGL", 800, 600},
      {{"WINDOW", "SOFTWARE", "320X240"}, false, "SOFTWARE", 320, 240},
      {{"WINDOW", "DIRECT3D", "640X480"}, false, "DIRECT3D", 640, 480},
      {{"anything", "DIRECT3D7", "1280X1024"}, false, "DIRECT3D", 1024, 768},  // other words leave the settings
      {{"OPENGL"}, false, "DIRECT3D", 1024, 768},  // a renderer word only counts in position 2
      {{"LAUNCH_LEVEL", "Garden"}, false, "DIRECT3D", 1024, 768},  // tools keep the window mode
      {{"MIGRATE_LEVELS", "OPENGL", "800X600"}, false, "OPENGL", 800, 600},
  };
  for (const Row& row : rows) {
    // A word that is absent or unknown leaves its global as it was, so without this reset the
    // 1280X1024 row would find 640 x 480 from the row before it.
    ConfiguredFullScreen = false;
    ConfiguredRenderer = "DIRECT3D";
    ConfiguredScreenWidth = 1024;
    ConfiguredScreenHeight = 768;
    ApplyCommandLine(row.words);
    // An empty list has no first word to index.
    const std::string shown = row.words.empty() ? "(none)" : row.words[0];
    EXPECT_EQ(ConfiguredFullScreen, row.fullScreen) << shown;
    EXPECT_EQ(ConfiguredRenderer, row.renderer) << shown;
    EXPECT_EQ(ConfiguredScreenWidth, row.width) << shown;
    EXPECT_EQ(ConfiguredScreenHeight, row.height) << shown;
  }
}

TEST(StartupCommandLine, RendererWordsStartUpKeeps) {
  // Case matters here: "opengl" falls back to DIRECT3D, while ApplyCommandLine turns it into
  // OPENGL. DIRECT3D7 is kept, though as a command-line word it changes nothing.
  const std::pair<const char*, const char*> rows[] = {
      {"SOFTWARE", "SOFTWARE"}, {"OPENGL", "OPENGL"},     {"DIRECT3D", "DIRECT3D"}, {"DIRECT3D7", "DIRECT3D7"},
      {"VULKAN", "DIRECT3D"},   {"", "DIRECT3D"},         {"opengl", "DIRECT3D"},
  };
  for (const auto& [word, kept] : rows) EXPECT_EQ(NormalizeRendererWord(word), kept) << word;
}

}  // namespace
