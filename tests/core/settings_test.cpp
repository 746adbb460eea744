#include "core/game_settings.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include "platform/render/d3d9_setup.h"
#include "platform/render/renderer.h"
#include "platform/localisation.h"
#include "platform/os/content_path.h"
#include "platform/render/cursor_gamma.h"
#include "platform/render_test_support.h"
#include "platform/sound.h"
#include "test_support.h"

namespace {

// A program folder with a language list, a per-user data folder in the test's temporary
// folder, and the sound output open on the dummy driver.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedFolder = std::filesystem::current_path();
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr) savedXdg = xdg, hadXdg = true;
    program = dir / "program";
    appData = dir / "xdg";
    std::filesystem::create_directories(program);
    setenv("XDG_DATA_HOME", appData.c_str(), 1);
    BaseFolder = program;
    SetContentRoot(program);
    AddHostFolder(dir.path());
    WriteLanguages("[Language 0]\r\nLanguage=EN\r\n[Language 1]\r\nLanguage=DE\r\n");
    DefaultLanguageCode = "EN";
    CurrentLanguageCode = "EN";
    SavedMusicVolume = 0.0f;
    InitSound("autodetect");
    ASSERT_TRUE(SoundEnabled) << "the dummy audio driver should open";
  }
  void TearDown() override {
    EndSound();
    UninitializeLanguages();
    SetContentRoot("");
    RemoveHostFolder(dir.path());
    std::filesystem::current_path(savedFolder);
    if (hadXdg) {
      setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    SavedMusicVolume = 0.0f;
  }
  void WriteLanguages(const std::string& ini) {
    WriteWholeFile(program + "/data_i18n/Languages.ini", ini);
    InitializeLanguages();
  }
  void Load(const std::string& setup) {
    WriteWholeFile(dir / "GameSettings.ini", "[Setup]\r\n" + setup);
    LoadGameOptionsFrom(dir / "GameSettings.ini", 1920, 1080);
  }

  TempDir dir;
  std::string program, appData, savedXdg;
  bool hadXdg = false;
  std::filesystem::path savedFolder;
};

TEST_F(SettingsTest, NoFilesAtAllGiveTheDefaults) {
  GetStorageFolder();
  const std::string expected = appData + "/Tarnwick Games/ScrivelII-CE/";
  EXPECT_EQ(StorageFolder, expected);
  EXPECT_TRUE(std::filesystem::is_directory(expected + "profile"));
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(program));
  EXPECT_FALSE(DebugMode);
  EXPECT_FALSE(EnableIntelGMAFix);  // only a properties.ini without the key switches it on
  EXPECT_FALSE(UseIntelGMAFix);
  EXPECT_EQ(CEGameForumURL, "");
  EXPECT_EQ(GameForumURL, "");
  EXPECT_EQ(DefaultLanguageCode, "EN");

  LoadGameOptionsFrom(StorageFolder + "GameSettings.ini", 1920, 1080);
  EXPECT_TRUE(ConfiguredFullScreen);
  EXPECT_EQ(ConfiguredRenderer, "DIRECT3D");
  EXPECT_EQ(ConfiguredScreenWidth, 1024);
  EXPECT_EQ(ConfiguredScreenHeight, 768);
  EXPECT_EQ(ConfiguredWindowX, 448);
  EXPECT_EQ(ConfiguredWindowY, 156);
  EXPECT_FLOAT_EQ(GameGamma, 1.0f);
  EXPECT_FALSE(Force16BitMode);
  EXPECT_EQ(SoundDriver, "autodetect");
  EXPECT_EQ(StartProfileName, "");
  EXPECT_FLOAT_EQ(GetMusicVolume(), 0.5f);
  EXPECT_FLOAT_EQ(GetSampleVolume(), 0.7f);
  EXPECT_FLOAT_EQ(GetStreamVolume(), 0.7f);
  EXPECT_EQ(CurrentLanguageCode, "EN");
  EXPECT_TRUE(GetStretchMode());
  EXPECT_FALSE(HardwareCursorOption);
}

// Every key written with a value other than its default; then each key left out in turn
// must fall back to its default while every other key keeps its value.
TEST_F(SettingsTest, EachMissingKeyFallsBackToItsDefaultAlone) {
  struct Row {
    const char* key;
    const char* value;
    std::function<bool()> isDefault;
  };
  const std::vector<Row> rows = {
      {"Fullscreen", "0", [] { return ConfiguredFullScreen; }},
      {"RenderingDriver", "OPENGL", [] { return ConfiguredRenderer == "DIRECT3D"; }},
      {"Resolution", "640X480", [] { return ConfiguredScreenWidth == 1024 && ConfiguredScreenHeight == 768; }},
      {"WindowX", "7", [] { return ConfiguredWindowX == (1920 - ConfiguredScreenWidth) / 2; }},
      {"WindowY", "9", [] { return ConfiguredWindowY == (1080 - ConfiguredScreenHeight) / 2; }},
      {"Gamma", "1.5", [] { return GameGamma == 1.0f; }},
      {"Force16BitMode", "1", [] { return !Force16BitMode; }},
      {"SoundDriver", "NULL", [] { return SoundDriver == "autodetect"; }},
      {"StartProfile", "Ada", [] { return StartProfileName.empty(); }},
      {"MusicVolume", "10", [] { return GetMusicVolume() == 0.5f; }},
      {"SampleVolume", "20", [] { return GetSampleVolume() == 0.7f; }},
      {"StreamVolume", "30", [] { return GetStreamVolume() == 0.7f; }},
      {"Language", "DE", [] { return CurrentLanguageCode == "EN"; }},
      {"AspectRatio", "0", [] { return GetStretchMode(); }},
      {"HardwareCursor", "1", [] { return !HardwareCursorOption; }},
  };
  for (size_t missing = 0; missing < rows.size(); ++missing) {
    std::string setup;
    for (size_t i = 0; i < rows.size(); ++i)
      if (i != missing) setup += std::string(rows[i].key) + "=" + rows[i].value + "\r\n";
    Load(setup);
    for (size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(rows[i].isDefault(), i == missing) << "key " << rows[i].key << " with " << rows[missing].key
                                                   << " missing";
  }
}

TEST_F(SettingsTest, BadAndOddValues) {
  struct Row {
    const char* setup;
    std::function<bool()> holds;
    const char* what;
  };
  const std::vector<Row> rows = {
      {"Fullscreen=true\r\n", [] { return ConfiguredFullScreen; }, "a word reads as the default, true"},
      {"Fullscreen=0\r\n", [] { return !ConfiguredFullScreen; }, "0 is windowed"},
      {"Fullscreen=-3\r\n", [] { return ConfiguredFullScreen; }, "any non-zero integer is true"},
      {"Resolution=  800x600  \r\n", [] { return ConfiguredScreenWidth == 800 && ConfiguredScreenHeight == 600; },
       "trimmed, any case"},
      {"Resolution=320X240\r\n", [] { return ConfiguredScreenWidth == 320 && ConfiguredScreenHeight == 240; },
       "320 x 240"},
      {"Resolution=1280X1024\r\n", [] { return ConfiguredScreenWidth == 1024 && ConfiguredScreenHeight == 768; },
       "unknown sizes give 1024 x 768"},
      {"Resolution=800X600\r\n", [] { return ConfiguredWindowX == 560 && ConfiguredWindowY == 240; },
       "the default position centres the size just read"},
      {"RenderingDriver= opengl \r\n", [] { return ConfiguredRenderer == "OPENGL"; }, "trimmed and upper-cased"},
      {"RenderingDriver=vulkan\r\n", [] { return ConfiguredRenderer == "VULKAN"; }, "kept for start-up to replace"},
      {"WindowX=left\r\nWindowY=0x20\r\n", [] { return ConfiguredWindowX == 448 && ConfiguredWindowY == 32; },
       "no number gives the default; 0x is hexadecimal"},
      {"Gamma=1,5\r\n", [] { return GameGamma == 1.0f; }, "a comma is no decimal separator"},
      {"Gamma=0.75\r\n", [] { return GameGamma == 0.75f; }, "a point is"},
      {"MusicVolume=loud\r\nSampleVolume=35\r\n",
       [] { return GetMusicVolume() == 0.5f && GetSampleVolume() == 0.35f; }, "volumes are percentages"},
      {"Language=-\r\n", [] { return CurrentLanguageCode == "EN"; }, "- means not yet chosen"},
      {"Language=XX\r\n", [] { return CurrentLanguageCode == "EN"; }, "unsupported gives the default"},
      {"Language=de\r\n", [] { return CurrentLanguageCode == "de"; }, "the list compares without case"},
  };
  for (const Row& row : rows) {
    Load(row.setup);
    EXPECT_TRUE(row.holds()) << row.what << ": " << row.setup;
  }
}

TEST_F(SettingsTest, UnsupportedLanguageAndDefaultTakeTheFirstOfTheList) {
  WriteLanguages("[Language 0]\r\nLanguage=FR\r\n[Language 1]\r\nLanguage=DE\r\n");
  DefaultLanguageCode = "EN";
  Load("Language=XX\r\n");
  EXPECT_EQ(CurrentLanguageCode, "FR");
}

TEST_F(SettingsTest, EmptyLanguageListKeepsTheDefaultInsteadOfFailing) {
  WriteLanguages("");
  EXPECT_NO_THROW(Load("Language=XX\r\n"));
  EXPECT_EQ(CurrentLanguageCode, "EN");
}

TEST_F(SettingsTest, PropertiesAndStorageFolders) {
  struct Row {
    std::string properties;
    std::string expected;
    bool created = true;
  };
  const std::vector<Row> rows = {
      {"StorageFolder=Local\r\n", program + "/Local/"},  // only exactly "local" is special
      // One level is created; a deeper missing folder is not.
      {"StorageFolder=saves\\player\r\n", program + "/saves/player/", false},
      {"StorageFolder=saves/\r\n", program + "/saves/"},
      {"StorageFolder=" + dir / "abs" + "\r\n", dir / "abs/"},
      {"StorageFolder=" + dir / "abs2/" + "\r\n", dir / "abs2/"},
      {"DefaultLanguage=DE\r\n", appData + "/Tarnwick Games/ScrivelII-CE/"},
  };
  for (const Row& row : rows) {
    WriteWholeFile(program + "/properties.ini", "[Settings]\r\n" + row.properties);
    // The folder the single-instance lock goes in, before the log opens: the same one.
    std::string problem;
    EXPECT_EQ(PrepareStorageFolder(&problem), row.expected) << row.properties;
    EXPECT_EQ(std::filesystem::is_directory(row.expected), row.created) << row.properties;
    // A folder that is not there says why (the start is refused with it).
    const std::string missing =
        "the data folder " + row.expected.substr(0, row.expected.size() - 1) + " cannot be made (No such file or directory)";
    EXPECT_EQ(problem, row.created ? std::string() : missing) << row.properties;
    std::error_code removed;
    std::filesystem::remove_all(row.expected, removed);  // GetStorageFolder makes it again
    GetStorageFolder();
    EXPECT_EQ(StorageFolder, row.expected) << row.properties;
    EXPECT_EQ(std::filesystem::is_directory(row.expected), row.created) << row.properties;
    EXPECT_TRUE(EnableIntelGMAFix) << "an existing file without the key switches the fix on";
  }
  EXPECT_EQ(DefaultLanguageCode, "DE");

  WriteWholeFile(program + "/properties.ini",
                 "[Settings]\r\nDebugMode=1\r\nEnableIntelGMAFix=0\r\nUseIntelGMAFix=1\r\n"
                 "CEGameForumURL=https://example.org/f\r\nGameForumURL=https://example.org/g\r\nArchiveKey=k3y\r\n");
  GetStorageFolder();
  EXPECT_TRUE(DebugMode);
  EXPECT_FALSE(EnableIntelGMAFix);
  EXPECT_TRUE(UseIntelGMAFix);
  EXPECT_EQ(CEGameForumURL, "https://example.org/f");
  EXPECT_EQ(GameForumURL, "https://example.org/g");
  EXPECT_EQ(ReadArchiveKey(), "k3y");
  DefaultLanguageCode = "EN";
}

// A data folder that cannot be made is refused for that cause, the first folder on its
// way that could not be made and the system's reason, rather than for the lock it then
// cannot take ("cannot be opened (No such file or directory)").
TEST_F(SettingsTest, ADataFolderThatCannotBeMadeSaysWhy) {
  struct Row {
    const char* what;
    std::function<std::string()> arrange;  // the properties' folder value
    std::function<std::string(const std::string& folder)> problem;
  };
  const std::vector<Row> rows = {
      {"a file in its place",
       [&] {
         WriteWholeFile(dir / "taken", "a file");
         return dir / "taken";
       },
       [](const std::string& folder) { return "the data folder " + folder + " cannot be made (File exists)"; }},
      {"a file on the way of the per-user folder",
       [&] {
         WriteWholeFile(appData + "/Tarnwick Games", "a file");
         return std::string("local");
       },
       [&](const std::string& folder) {
         return "the data folder " + folder + " cannot be made: " + appData + "/Tarnwick Games/ (File exists)";
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string value = row.arrange();
    WriteWholeFile(program + "/properties.ini", "[Settings]\r\nStorageFolder=" + value + "\r\n");
    std::string problem;
    std::string folder = PrepareStorageFolder(&problem);
    ASSERT_FALSE(folder.empty());
    folder.pop_back();
    EXPECT_EQ(problem, row.problem(folder));
  }
}

TEST_F(SettingsTest, SaveWritesTheKeysInOrderAndKeepsOtherLines) {
  const std::string file = dir / "GameSettings.ini";
  WriteWholeFile(file, "; mine\r\n[Other]\r\nx=1\r\n");
  ConfiguredFullScreen = false;
  ConfiguredRenderer = "OPENGL";
  SoundDriver = "autodetect";
  ConfiguredScreenWidth = 800;
  ConfiguredScreenHeight = 600;
  ConfiguredWindowX = 12;
  ConfiguredWindowY = 34;
  GameGamma = 1.25f;
  SetMusicVolume(0.5f);
  SetSampleVolume(0.3f);
  SetStreamVolume(0.125f);
  SetStretchMode(false);
  HardwareCursorOption = true;
  CurrentLanguageCode = "DE";
  SaveGameOptionsTo(file);
  EXPECT_EQ(ReadWholeFile(file),
            "; mine\r\n[Other]\r\nx=1\r\n[Setup]\r\nFullscreen=0\r\nRenderingDriver=OPENGL\r\n"
            "SoundDriver=autodetect\r\nStartProfile=\r\nResolution=800X600\r\nWindowX=12\r\nWindowY=34\r\n"
            "Gamma=1.25\r\nMusicVolume=50\r\nSampleVolume=30\r\nStreamVolume=12\r\nAspectRatio=0\r\n"
            "HardwareCursor=1\r\nLanguage=DE\r\n");
  EXPECT_FALSE(std::filesystem::exists(file + ".saving"));

  // What was saved reads back as it was.
  SetStretchMode(true);
  LoadGameOptionsFrom(file, 1920, 1080);
  EXPECT_FALSE(ConfiguredFullScreen);
  EXPECT_EQ(ConfiguredScreenWidth, 800);
  EXPECT_EQ(ConfiguredWindowY, 34);
  EXPECT_FLOAT_EQ(GameGamma, 1.25f);
  EXPECT_FALSE(GetStretchMode());
  EXPECT_EQ(CurrentLanguageCode, "DE");
  SetStretchMode(true);
  HardwareCursorOption = false;
}

// A key the file names twice: the first is read, and the save writes the key once (with
// the value read), also when a second section of the same name holds it again.
TEST_F(SettingsTest, AKeyWrittenTwiceIsReadFirstAndSavedOnce) {
  const std::string file = dir / "GameSettings.ini";
  WriteWholeFile(file,
                 "[Setup]\r\nGamma=1.5\r\nFullscreen=0\r\ngamma=0.5\r\nLanguage=DE\r\nFULLSCREEN=1\r\n"
                 "[Other]\r\nGamma=7\r\n[setup]\r\nLanguage=EN\r\nMine=kept\r\n");
  LoadGameOptionsFrom(file, 1920, 1080);
  EXPECT_FLOAT_EQ(GameGamma, 1.5f);
  EXPECT_FALSE(ConfiguredFullScreen);
  EXPECT_EQ(CurrentLanguageCode, "DE");
  ASSERT_TRUE(SaveGameOptionsTo(file));
  const std::string saved = ReadWholeFile(file);
  const auto lines = [&saved](const std::string& start) {
    int count = 0;
    for (size_t at = 0; (at = saved.find("\n" + start, at)) != std::string::npos; ++at) ++count;
    return count;
  };
  EXPECT_EQ(lines("Gamma=1.5\r"), 1) << saved;
  EXPECT_EQ(lines("gamma="), 0) << saved;
  EXPECT_EQ(lines("Fullscreen=0\r"), 1) << saved;
  EXPECT_EQ(lines("FULLSCREEN="), 0) << saved;
  EXPECT_EQ(lines("Language=DE\r"), 1) << saved;
  EXPECT_EQ(lines("Language=EN"), 0) << saved;
  EXPECT_EQ(lines("Gamma=7\r"), 1) << "another section's key of the same name stays\n" << saved;
  EXPECT_EQ(lines("Mine=kept\r"), 1) << saved;
  LoadGameOptionsFrom(file, 1920, 1080);
  EXPECT_FLOAT_EQ(GameGamma, 1.5f);
  EXPECT_FALSE(ConfiguredFullScreen);
  EXPECT_EQ(CurrentLanguageCode, "DE");
  CurrentLanguageCode = "EN";
}

TEST_F(SettingsTest, MusicVolumeSavedIsTheLargerOfNowAndBeforeFocusLoss) {
  const std::string file = dir / "GameSettings.ini";
  const auto value = [&](const std::string& key) {
    const std::string text = ReadWholeFile(file);
    const size_t at = text.find("\n" + key + "=");
    return text.substr(at + key.size() + 2, text.find('\r', at + 1) - at - key.size() - 2);
  };
  SetSampleVolume(0.7f);
  SetStreamVolume(0.7f);
  // Window inactive: music muted, the volume from before the focus loss kept.
  SetMusicVolume(0.0f);
  SavedMusicVolume = 0.8f;
  SaveGameOptionsTo(file);
  EXPECT_EQ(value("MusicVolume"), "80");
  SetMusicVolume(0.9f);
  SaveGameOptionsTo(file);
  EXPECT_EQ(value("MusicVolume"), "90");

  // Sound off: the game hears music and stream at 0, but the settings keep the volumes
  // as set, so that the next start with a sound device is not muted.
  SavedMusicVolume = 0.0f;
  EndSound();
  EXPECT_FLOAT_EQ(GetMusicVolume(), 0.0f);
  SaveGameOptionsTo(file);
  EXPECT_EQ(value("MusicVolume"), "90");
  EXPECT_EQ(value("StreamVolume"), "70");
  EXPECT_EQ(value("SampleVolume"), "70");
  InitSound("autodetect");
}

// Hand-edited volumes outside 0..100 (or no numbers at all) are read into their range:
// that is what the mixer gets and what a save writes back.
TEST_F(SettingsTest, HostileVolumesAreReadIntoTheirRangeAndSavedAsRead) {
  struct Row {
    const char* value;
    int used;  // the percentage in force after the read
  };
  const std::vector<Row> rows = {
      {"2147483647", 100}, {"-2147483648", 0}, {"-1", 0},   {"1000000", 100}, {"101", 100},
      {"100", 100},        {"0", 0},           {"37", 37},  {"0x7FFFFFFF", 100}, {"-0x80000000", 0},
      {"0xFFFFFFFF", 0},   {"2147483648", -1},  {"99999999999999999999", -1}, {"", -1}, {"1e3", -1},
  };
  const std::string file = dir / "GameSettings.ini";
  const auto saved = [&](const std::string& key) {
    const std::string text = ReadWholeFile(file);
    const size_t at = text.find("\n" + key + "=");
    return at == std::string::npos ? std::string("none")
                                   : text.substr(at + key.size() + 2, text.find('\r', at + 1) - at - key.size() - 2);
  };
  struct Key {
    const char* name;
    int fallback;  // the default, for values that are no number
    float (*get)();
  };
  const Key keys[] = {{"MusicVolume", 50, GetMusicVolume},
                      {"SampleVolume", 70, GetSampleVolume},
                      {"StreamVolume", 70, GetStreamVolume}};
  for (const Key& key : keys) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(key.name) + "=" + row.value);
      const int used = row.used < 0 ? key.fallback : row.used;
      SetMusicVolume(0.5f);
      SetSampleVolume(0.5f);
      SetStreamVolume(0.5f);
      WriteWholeFile(file, std::string("[Setup]\r\n") + key.name + "=" + row.value + "\r\n");
      LoadGameOptionsFrom(file, 1920, 1080);
      EXPECT_FLOAT_EQ(key.get(), used / 100.0f);
      if (std::string(key.name) == "MusicVolume") {
        EXPECT_EQ(Mix_VolumeMusic(-1), MixerVolume(used / 100.0f, 1.0f));
      }
      SaveGameOptionsTo(file);
      EXPECT_EQ(saved(key.name), std::to_string(used));
    }
  }
}

// A hand-edited gamma beyond the brightness slider's span (0 to 2) is read as the nearest
// end, so a huge value neither becomes infinity nor is saved back as "INF"; text that is
// no number (NaN and infinity among it) gives the default.
TEST_F(SettingsTest, GammaIsReadIntoItsRangeAndSavedAsRead) {
  struct Row {
    const char* value;
    float used;
    const char* saved;
  };
  const Row rows[] = {
      {"1e308", 2.0f, "2"},    {"3.5e38", 2.0f, "2"},   {"2.5", 2.0f, "2"},       {"2", 2.0f, "2"},
      {"-1e308", 0.0f, "0"},   {"-0.5", 0.0f, "0"},     {"0", 0.0f, "0"},         {"0.25", 0.25f, "0.25"},
      {"1.5", 1.5f, "1.5"},    {"NAN", 1.0f, "1"},      {"nan", 1.0f, "1"},       {"INF", 1.0f, "1"},
      {"-INF", 1.0f, "1"},     {"Infinity", 1.0f, "1"}, {"1e309", 1.0f, "1"},     {"", 1.0f, "1"},
  };
  const std::string file = dir / "GameSettings.ini";
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("Gamma=") + row.value);
    WriteWholeFile(file, std::string("[Setup]\r\nGamma=") + row.value + "\r\n");
    LoadGameOptionsFrom(file, 1920, 1080);
    EXPECT_EQ(GameGamma, row.used);
    ASSERT_TRUE(SaveGameOptionsTo(file));
    EXPECT_NE(ReadWholeFile(file).find(std::string("\r\nGamma=") + row.saved + "\r\n"), std::string::npos)
        << ReadWholeFile(file);
  }
  GameGamma = 1.0f;
}

// A start without a sound device reads the saved volumes and writes them back unchanged.
TEST_F(SettingsTest, AStartWithoutSoundKeepsTheSavedVolumes) {
  EndSound();
  InitSound("null");
  ASSERT_FALSE(SoundEnabled);
  const std::string file = dir / "GameSettings.ini";
  WriteWholeFile(file, "[Setup]\r\nMusicVolume=35\r\nSampleVolume=45\r\nStreamVolume=60\r\n");
  LoadGameOptionsFrom(file, 1920, 1080);
  SaveGameOptionsTo(file);
  const std::string saved = ReadWholeFile(file);
  for (const char* line : {"MusicVolume=35\r\n", "SampleVolume=45\r\n", "StreamVolume=60\r\n"})
    EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
  EndSound();
  InitSound("autodetect");
}

// A saved window position is used while the window's centre lies on the desktop; one that
// puts the centre off it, or on its edge, gives the centred window. Without a known desktop
// size the window opens at the corner instead of a centre computed from 0.
TEST_F(SettingsTest, AWindowSavedOffTheDesktopOpensCentred) {
  struct Row {
    int32_t desktopW, desktopH;
    const char* saved;
    int32_t x, y;
  };
  const Row rows[] = {
      {1280, 1024, "WindowX=100\r\nWindowY=50\r\n", 100, 50},      // on the desktop
      {1280, 1024, "WindowX=-300\r\nWindowY=-200\r\n", -300, -200},  // partly off, centre on
      {1280, 1024, "WindowX=-512\r\nWindowY=-384\r\n", 128, 128},    // centre on the corner
      {1280, 1024, "WindowX=-2000\r\nWindowY=100\r\n", 128, 128},    // far left
      {1280, 1024, "WindowX=100\r\nWindowY=900\r\n", 128, 128},      // below
      {1280, 1024, "WindowX=800\r\nWindowY=100\r\n", 128, 128},      // centre past the right edge
      {1280, 1024, "", 128, 128},                                     // none saved
      {0, 0, "", 0, 0},                                                // desktop unknown
      {0, 0, "WindowX=-512\r\nWindowY=-384\r\n", 0, 0},
      {0, 0, "WindowX=40\r\nWindowY=30\r\n", 40, 30},
  };
  const std::string file = dir / "GameSettings.ini";
  for (const Row& r : rows) {
    WriteWholeFile(file, std::string("[Setup]\r\nResolution=1024X768\r\n") + r.saved);
    LoadGameOptionsFrom(file, r.desktopW, r.desktopH);
    EXPECT_EQ(ConfiguredWindowX, r.x) << r.desktopW << " " << r.saved;
    EXPECT_EQ(ConfiguredWindowY, r.y) << r.desktopW << " " << r.saved;
  }
  // The centred position is what the next start finds.
  WriteWholeFile(file, "[Setup]\r\nResolution=1024X768\r\nWindowX=-512\r\nWindowY=-384\r\n");
  LoadGameOptionsFrom(file, 1280, 1024);
  SaveGameOptionsTo(file);
  EXPECT_NE(ReadWholeFile(file).find("WindowX=128\r\nWindowY=128\r\n"), std::string::npos) << ReadWholeFile(file);
}

// A save that cannot be written says so, and leaves nothing beside its file.
TEST_F(SettingsTest, ASaveThatCannotBeWrittenFailsWithoutHarm) {
  const std::string missing = dir / "missing/GameSettings.ini";
  EXPECT_FALSE(SaveGameOptionsTo(missing));
  EXPECT_FALSE(std::filesystem::exists(missing));

  // A folder in the file's way: the new copy cannot take its place.
  TempDir storage;
  AddHostFolder(storage.path());
  const std::string blocked = storage / "GameSettings.ini";
  std::filesystem::create_directories(blocked + "/inside");
  // Read first, as a start does: the folder gives the defaults and says so, instead of
  // ending the start with a read error.
  {
    TestLog log;
    Load("Fullscreen=0\r\nGamma=1.5\r\n");
    ASSERT_NO_THROW(LoadGameOptionsFrom(blocked, 1920, 1080));
    EXPECT_TRUE(ConfiguredFullScreen);
    EXPECT_FLOAT_EQ(GameGamma, 1.0f);
    EXPECT_TRUE(log.Has("The options file " + blocked + " is not a file: the default options are used"))
        << log.Text();
  }
  EXPECT_FALSE(SaveGameOptionsTo(blocked));
  EXPECT_TRUE(std::filesystem::is_directory(blocked + "/inside"));
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(storage.path()))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"GameSettings.ini"}) << "no temporary copy is left";
  RemoveHostFolder(storage.path());
}

TEST_F(SettingsTest, PortalValueIsTheSizeOfItsFile) {
  std::filesystem::current_path(program);
  GetPortalKey();
  EXPECT_EQ(PortalValue, 0);
  WriteWholeFile(program + "/data_portal/opening.jpg", std::string(1234, 'x'));
  GetPortalKey();
  EXPECT_EQ(PortalValue, 1234);
}

}  // namespace
